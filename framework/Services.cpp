/*
 * Implements the Services interface over Qt and the operating system, and picks which
 * implementation the framework uses. RealServices starts single-shot QTimers that it keeps in a
 * map by a rising id until they fire or are cancelled. Its modal loop, menus, message boxes and
 * screen list do nothing, or return empty, when no application object exists. Services::Current
 * returns the installed services when there are any, and otherwise a RealServices made on first
 * use and never destroyed. A static initializer calls InstallDateEnvironment while this unit is
 * loaded.
 */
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

namespace fw {
namespace {

class RealServices : public Services {
 public:
  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }

  // An id is handed out even when no timer is made, so ids stay unique; nextId_ starts at 1, so 0
  // is free for callers to mean "none".
  uint64_t StartTimer(int ms, std::function<void()> fire) override {
    uint64_t id = nextId_++;
    if (!QCoreApplication::instance()) return id;  // no event loop: it could never fire
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fire = std::move(fire)] {
      // The entry is dropped before fire runs, so fire may start or cancel timers freely.
      // deleteLater keeps the QTimer alive until this slot has returned.
      CancelTimer(id);
      // While the scope is open, RunHandler keeps a foreign exception for RuntimeRun instead of
      // letting it unwind into Qt.
      detail::QtCallbackScope scope;
      fire();
    });
    timers_[id] = timer;
    // A negative delay is clamped to 0, so the timer fires on the next pass of the loop.
    timer->start(ms < 0 ? 0 : ms);
    return id;
  }

  // An unknown id, or one that already fired or was cancelled, is ignored, so cancelling twice is
  // harmless.
  void CancelTimer(uint64_t id) override {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    QTimer* timer = found->second;
    timers_.erase(found);
    timer->stop();
    timer->deleteLater();
  }

  // One QTimer is reused for every start instead of one StartTimer call per start.
  std::unique_ptr<ServiceTimer> NewTimer(std::function<void()> fire) override {
    return detail::NewQtTimer(std::move(fire));
  }

  void Sleep(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void RunModal(const std::function<bool()>& stillShown) override {
    if (!QCoreApplication::instance()) return;
    // The condition is checked again after each batch of events. WaitForMoreEvents blocks until
    // something arrives, so the loop does not spin.
    while (stillShown() && !detail::QuitRequested()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
  }

  // Ends the main loop and every nested QEventLoop (menus, message boxes); RunModal watches the
  // quit that Quit recorded.
  void Quit(int exitCode) override { QCoreApplication::exit(exitCode); }

  ShellOutput RunShell(const std::string& commandLine) override {
    // The default limits bound the command's running time.
    return RunCommand(commandLine, CommandLimits{});
  }

  bool AsyncCommandKey() override { return detail::MacKeyDown(detail::kMacCommandKey); }
  bool AsyncKeyDown(int macKeyCode) override { return detail::MacKeyDown(macKeyCode); }

  bool IsFrontmost() override {
    return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
  }

  void SetFrontmost() override {
    if (!qApp) return;
    // Every visible top-level window is raised and activated, not only one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible() || !widget->isWindow()) continue;
      widget->raise();
      widget->activateWindow();
    }
  }

  void OpenURL(const std::string& url) override {
    // Tolerant, as a browser's address bar is: a stray blank or bracket does not lose the link.
    QUrl target(QString::fromStdString(url), QUrl::TolerantMode);
    // A URL that is still invalid after tolerant parsing is dropped silently.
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
    // The primary screen is moved to the front so that index 0 is the main screen; the others keep
    // Qt's order.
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
      // Stored as the right edge, not as a width. With an available area at x 100 that is 1820
      // wide, this is 1920; Window works the width back as 1920 - 100.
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
        // Qt reads a single & as a mnemonic marker. "Save & Quit" is therefore shown as "Save &&
        // Quit", while the data keeps the caption returned to the caller.
        QAction* action = menu.addAction(QString(caption).replace('&', "&&"));
        action->setData(caption);
      }
    }
    // Blocks at the mouse position until a row is chosen or the menu is dismissed. Rows with the
    // same caption return the same string.
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen) return std::nullopt;
    return chosen->data().toString().toStdString();
  }

 private:
  // Timers that have not yet fired or been cancelled; each one is owned here until then.
  std::map<uint64_t, QTimer*> timers_;
  uint64_t nextId_ = 1;
};

// The installed and the real services are never destroyed: a command run through the Shell from
// a static destructor at exit still reaches them. The static pointers keep them reachable, which
// leak checkers accept.
std::shared_ptr<Services>& Installed() {
  // An empty pointer means no services are installed.
  static auto* const installed = new std::shared_ptr<Services>;
  return *installed;
}

}  // namespace

namespace {
[[maybe_unused]] const bool dateEnvironmentInstalled = (InstallDateEnvironment(), true);
}  // namespace

// The reference comes from the shared pointer. It can dangle once Install replaces the last owner
// of the installed services.
Services& Services::Current() {
  if (auto& installed = Installed()) return *installed;
  static auto* const real = new RealServices;
  return *real;
}

void Services::Install(std::shared_ptr<Services> services) { Installed() = std::move(services); }

}  // namespace fw
