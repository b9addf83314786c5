#include "framework/Services.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Command.h"
#include "framework/Internal.h"

#if defined(TALVENOR_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace fw {
namespace {

// Mac virtual key codes of the letter keys (ANSI layout), with their letters.
struct MacKey {
  int code;
  char letter;
};
constexpr MacKey kMacLetters[] = {{0, 'A'},  {1, 'S'},  {2, 'D'},  {3, 'F'},  {4, 'H'},  {5, 'G'},
                                  {6, 'Z'},  {7, 'X'},  {8, 'C'},  {9, 'V'},  {11, 'B'}, {12, 'Q'},
                                  {13, 'W'}, {14, 'E'}, {15, 'R'}, {16, 'Y'}, {17, 'T'}, {31, 'O'},
                                  {32, 'U'}, {34, 'I'}, {35, 'P'}, {37, 'L'}, {38, 'J'}, {40, 'K'},
                                  {45, 'N'}, {46, 'M'}};
constexpr int kMacCommand = 55, kMacShift = 56, kMacOption = 58, kMacControl = 59;

char LetterOf(int macKeyCode) {
  for (const MacKey& key : kMacLetters) {
    if (key.code == macKeyCode) return key.letter;
  }
  return 0;
}

#if defined(TALVENOR_HAVE_X11)
// The X display of the running application, or one of our own when Qt runs on X11 without
// handing its display out. Looked up once per application: the quit check asks several times a
// second.
Display* LookUpXDisplay() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    if (Display* display = x11->display()) return display;
  }
  static Display* own = XOpenDisplay(nullptr);
  return own;
}

struct XKeyCache {
  QGuiApplication* app = nullptr;  // the application the display belongs to
  Display* display = nullptr;
  // Key codes by key symbol. Nothing here handles the display's events, so the key symbol
  // table the display loads on its first question is the one it keeps answering from: the
  // codes asked once stay its answers.
  std::vector<std::pair<KeySym, KeyCode>> codes;
};

XKeyCache& KeyCache() {
  static XKeyCache cache;
  return cache;
}

Display* XDisplay() {
  if (!qGuiApp) return nullptr;
  XKeyCache& cache = KeyCache();
  if (cache.app != qGuiApp) {
    cache = XKeyCache{qGuiApp, LookUpXDisplay(), {}};
    // A later application may come up at the same address with a display of its own.
    QObject::connect(qGuiApp, &QObject::destroyed, [] { KeyCache() = XKeyCache{}; });
  }
  return cache.display;
}

KeyCode XKeyCode(Display* display, KeySym symbol) {
  XKeyCache& cache = KeyCache();
  for (const auto& [known, code] : cache.codes) {
    if (known == symbol) return code;
  }
  KeyCode code = XKeysymToKeycode(display, symbol);
  cache.codes.emplace_back(symbol, code);
  return code;
}

bool XKeysDown(std::initializer_list<KeySym> symbols) {
  Display* display = XDisplay();
  if (!display) return false;
  char keys[32] = {};
  if (!detail::ReadKeymapFromEvents(DisplayString(display), keys)) XQueryKeymap(display, keys);
  for (KeySym symbol : symbols) {
    KeyCode code = XKeyCode(display, symbol);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) return true;
  }
  return false;
}

std::optional<bool> X11KeyDown(int macKeyCode) {
  if (!XDisplay()) return std::nullopt;
  switch (macKeyCode) {
    case kMacCommand:
    case kMacControl:
      return XKeysDown({XK_Control_L, XK_Control_R});
    case kMacShift:
      return XKeysDown({XK_Shift_L, XK_Shift_R});
    case kMacOption:
      return XKeysDown({XK_Alt_L, XK_Alt_R});
    default:
      break;
  }
  char letter = LetterOf(macKeyCode);
  if (letter == 0) return false;
  return XKeysDown({static_cast<KeySym>(XK_a + (letter - 'A'))});
}
#else
std::optional<bool> X11KeyDown(int) { return std::nullopt; }
#endif

bool SeenKeyDown(int macKeyCode) {
  switch (macKeyCode) {
    case kMacCommand:
    case kMacControl:
      return detail::KeySeenDown(Qt::Key_Control);
    case kMacShift:
      return detail::KeySeenDown(Qt::Key_Shift);
    case kMacOption:
      return detail::KeySeenDown(Qt::Key_Alt);
    default:
      break;
  }
  char letter = LetterOf(macKeyCode);
  return letter != 0 && detail::KeySeenDown(Qt::Key_A + (letter - 'A'));
}

class RealServices : public Services {
 public:
  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }

  uint64_t StartTimer(int ms, std::function<void()> fire) override {
    uint64_t id = nextId_++;
    if (!QCoreApplication::instance()) return id;  // no event loop: it could never fire
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fire = std::move(fire)] {
      CancelTimer(id);
      detail::QtCallbackScope scope;
      fire();
    });
    timers_[id] = timer;
    timer->start(ms < 0 ? 0 : ms);
    return id;
  }

  void CancelTimer(uint64_t id) override {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    QTimer* timer = found->second;
    timers_.erase(found);
    timer->stop();
    timer->deleteLater();
  }

  std::unique_ptr<ServiceTimer> NewTimer(std::function<void()> fire) override {
    return detail::NewQtTimer(std::move(fire));
  }

  void Sleep(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void RunModal(const std::function<bool()>& stillShown) override {
    if (!QCoreApplication::instance()) return;
    while (stillShown() && !detail::QuitRequested()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
  }

  // Ends the main loop and every nested QEventLoop (menus, message boxes); RunModal watches the
  // quit that Quit recorded.
  void Quit(int exitCode) override { QCoreApplication::exit(exitCode); }

  ShellOutput RunShell(const std::string& commandLine) override {
    return RunCommand(commandLine, CommandLimits{});
  }

  bool AsyncCommandKey() override { return AsyncKeyDown(kMacCommand); }

  bool AsyncKeyDown(int macKeyCode) override {
    if (std::optional<bool> down = X11KeyDown(macKeyCode)) return *down;
    return SeenKeyDown(macKeyCode);
  }

  bool IsFrontmost() override {
    return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
  }

  void SetFrontmost() override {
    if (!qApp) return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible() || !widget->isWindow()) continue;
      widget->raise();
      widget->activateWindow();
    }
  }

  void OpenURL(const std::string& url) override {
    // Tolerant, as a browser's address bar is: a stray blank or bracket does not lose the link.
    QUrl target(QString::fromStdString(url), QUrl::TolerantMode);
    if (target.isValid()) QDesktopServices::openUrl(target);
  }

  void OpenDocument(const std::string& path) override {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  }

  void MessageBox(const std::string& text) override {
    if (!qApp) return;
    QMessageBox::information(nullptr, QCoreApplication::applicationName(),
                             QString::fromStdString(text));
  }

  std::vector<ScreenGeometry> Screens() override {
    std::vector<ScreenGeometry> out;
    if (!qGuiApp) return out;
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
      screens.removeAll(primary);
      screens.prepend(primary);
    }
    for (QScreen* screen : screens) {
      QRect all = screen->geometry();
      QRect avail = screen->availableGeometry();
      ScreenGeometry g;
      g.left = all.x();
      g.top = all.y();
      g.width = all.width();
      g.height = all.height();
      g.availLeft = avail.x();
      g.availTop = avail.y();
      g.availWidth = avail.x() + avail.width();
      g.availHeight = avail.height();
      out.push_back(g);
    }
    return out;
  }

  std::optional<std::string> PopUpMenu(const std::vector<MenuRow>& rows) override {
    if (!qApp) return std::nullopt;
    QMenu menu;
    for (const MenuRow& row : rows) {
      if (row.separator) {
        menu.addSeparator();
      } else {
        // The caption is kept beside the shown text, which must double its ampersands.
        QString caption = QString::fromStdString(row.caption);
        QAction* action = menu.addAction(QString(caption).replace('&', "&&"));
        action->setData(caption);
      }
    }
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen) return std::nullopt;
    return chosen->data().toString().toStdString();
  }

 private:
  std::map<uint64_t, QTimer*> timers_;
  uint64_t nextId_ = 1;
};

// The installed and the real services are never destroyed: a command run through the Shell from
// a static destructor at exit still reaches them. The static pointers keep them reachable, which
// leak checkers accept.
std::shared_ptr<Services>& Installed() {
  static auto* const installed = new std::shared_ptr<Services>;
  return *installed;
}

}  // namespace

namespace {
[[maybe_unused]] const bool dateEnvironmentInstalled = (InstallDateEnvironment(), true);
}  // namespace

Services& Services::Current() {
  if (auto& installed = Installed()) return *installed;
  static auto* const real = new RealServices;
  return *real;
}

void Services::Install(std::shared_ptr<Services> services) { Installed() = std::move(services); }

}  // namespace fw
