// The Qt side of a window: the top-level widget, its client area, and the user's actions on them.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <algorithm>

#include "framework/Controls.h"
#include "framework/Internal.h"
#include "framework/Runtime.h"
#include "framework/Window.h"

namespace fw {

// The Qt window behind a Window: a main window, so that the menu bar sits above the controls.
class HostWindow : public QMainWindow {
 public:
  explicit HostWindow(Window* owner) : owner_(owner) {}
  void Disown() { owner_ = nullptr; }

 protected:
  // Events reach the Window only while it owns the host; after Disown they go straight to Qt. The
  // lock holds the Window for the length of the call, so a handler that closes it does not free it
  // under this frame.
  bool event(QEvent* event) override {
    if (!owner_) return QMainWindow::event(event);
    std::shared_ptr<Window> window = owner_->weak_from_this().lock();
    switch (event->type()) {
      case QEvent::Move:
        // Only moves the window system reports for a shown window are copied into left and top, so
        // moves made from code or while hidden leave the stored position as it was.
        if (event->spontaneous() && isVisible()) {
          owner_->impl().left = geometry().x();
          owner_->impl().top = geometry().y();
        }
        break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        bool down = event->type() == QEvent::KeyPress;
        // Every press is recorded, but auto-repeat releases are not, so a held key stays recorded
        // as down between repeats.
        if (!key->isAutoRepeat() || down) detail::RecordKey(key->key(), down);
        if (!down) break;
        detail::RecordModifiers(key->modifiers());
        std::string text = key->text().toStdString();
        detail::QtCallbackScope scope;
        // A copy of the pointer, so the handler still reaches the Window if something it calls
        // disowns this host.
        Window* owner = owner_;
        RunHandler([owner, &text] { owner->Event_KeyDown(text); });
        return true;
      }
      case QEvent::WindowActivate: {
        detail::QtCallbackScope scope;
        Window* owner = owner_;
        RunHandler([owner] { owner->Event_Activate(); });
        break;
      }
      case QEvent::WindowDeactivate: {
        // Keys released while another window has focus never reach this one, so the recorded keys
        // are forgotten as focus leaves.
        detail::ForgetKeys();
        detail::QtCallbackScope scope;
        Window* owner = owner_;
        RunHandler([owner] { owner->Event_Deactivate(); });
        break;
      }
      default:
        break;
    }
    return QMainWindow::event(event);
  }

  void closeEvent(QCloseEvent* event) override {
    // Qt is never left to close the widget itself: closing always goes through Window::Close, and
    // only when the window has a close button.
    event->ignore();
    if (!owner_ || !owner_->HasCloseButton()) return;  // no close box: nothing to close with
    std::shared_ptr<Window> keep = owner_->weak_from_this().lock();
    detail::QtCallbackScope scope;
    Window* owner = owner_;
    RunHandler([owner] { owner->Close(); });
  }

 private:
  Window* owner_;
};

namespace {

// Mouse-downs on the window's own area (not on a label).
class ClientEvents : public QObject {
 public:
  ClientEvents(QObject* parent, Window* owner) : QObject(parent), owner_(owner) {}
  void Disown() { owner_ = nullptr; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The second click of a double click comes as a double-click event: still a mouse-down.
    bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // Only presses, double clicks included, are taken and consumed; every other event passes on to
    // the client widget.
    if (!owner_ || !press) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QPoint at = mouse->position().toPoint();
    detail::QtCallbackScope scope;
    detail::MouseDownInWindow(*owner_, at.x(), at.y(), mouse->button() == Qt::RightButton,
                              mouse->modifiers());
    return true;
  }

 private:
  Window* owner_;
};

}  // namespace

namespace detail {

void CreateHost(Window& window) {
  // Without widgets no host is made, and the other functions here return early when the host is
  // null.
  if (!HaveWidgets()) return;
  UseLeanStyle();
  Window::Impl& w = window.impl();
  w.host = new HostWindow(&window);
  // Qt does not delete the host when it closes; DestroyHost alone ends it.
  w.host->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* client = new QWidget(w.host);
  auto* events = new ClientEvents(client, &window);
  client->installEventFilter(events);
  w.clientEvents = events;
  w.host->setCentralWidget(client);
  w.client = client;
  w.host->menuBar()->setVisible(false);
}

void DestroyHost(Window& window) {
  Window::Impl& w = window.impl();
  // Cleared before the host check, so the action list is empty after every call.
  w.actions.clear();
  if (!w.host) return;
  auto* host = static_cast<HostWindow*>(w.host.data());
  w.host = nullptr;
  w.client = nullptr;
  // Both event objects are disowned before the host goes, so events still queued for them no
  // longer reach the Window.
  host->Disown();
  if (w.clientEvents) static_cast<ClientEvents*>(w.clientEvents.data())->Disown();
  w.clientEvents = nullptr;
  host->hide();
  if (QCoreApplication::instance()) {
    host->deleteLater();  // we may be inside one of its own events
  } else {
    delete host;
  }
}

void ApplyGeometry(Window& window) {
  Window::Impl& w = window.impl();
  if (!w.host) return;
  QMenuBar* bar = w.host->menuBar();
  bool showBar = w.menuBar && w.menuBarVisible && !w.actions.empty();
  bar->setVisible(showBar);
  // The bar's height is added to the host so the client area keeps the window's size: a height of
  // 300 with a 22-pixel bar gives a 322-pixel host.
  int barHeight = showBar ? bar->sizeHint().height() : 0;
  // A minimum larger than the size the window was given must not enlarge it.
  int minW = std::min(w.minWidth, w.width), minH = std::min(w.minHeight, w.height);
  // Likewise a maximum below the given size is raised to it: MaxWidth 300 with Width 400 allows
  // 400.
  int maxW = std::max(w.maxWidth, w.width), maxH = std::max(w.maxHeight, w.height);
  if (w.resizeable) {
    w.client->setMinimumSize(0, 0);
    w.client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w.host->setMinimumSize(minW, minH + barHeight);
    w.host->setMaximumSize(std::min(maxW, QWIDGETSIZE_MAX),
                           std::min(maxH + barHeight, QWIDGETSIZE_MAX));
  } else {
    w.client->setFixedSize(w.width, w.height);
    w.host->setFixedSize(w.width, w.height + barHeight);
  }
  w.host->setGeometry(w.left, w.top, w.width, w.height + barHeight);
}

void ApplyFlags(Window& window) {
  Window::Impl& w = window.impl();
  if (!w.host) return;
  Qt::WindowFlags flags = Qt::Window;
  // Frames 4, 5 and 6 are boxes; one without a close button loses its title bar entirely.
  bool box = w.frame == 4 || w.frame == 5 || w.frame == 6;
  if (box && !w.closeButton) {
    // A plain box without a close box: nothing but its contents.
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (w.closeButton) flags |= Qt::WindowCloseButtonHint;
    if (w.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
    if (w.maximizeButton && w.resizeable) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (w.frame == 3) flags |= Qt::Tool;
  if (w.frame == 7) flags |= Qt::WindowStaysOnTopHint;
  // Flags are set only when they change, since setting them on a shown Qt window hides it.
  if (w.host->windowFlags() != flags) w.host->setWindowFlags(flags);
}

void MouseDownInWindow(Window& window, int32_t x, int32_t y, bool contextual,
                       Qt::KeyboardModifiers modifiers) {
  std::shared_ptr<Window> keep = window.weak_from_this().lock();
  RecordModifiers(modifiers);
  // Modifiers and the right-button flag are recorded before the handler runs, so it can read them
  // from the current event.
  CurrentEvent().contextual = contextual;
  Window* target = &window;
  RunHandler([target, x, y] { target->Event_MouseDown(x, y); });
}

void MouseDownOnLabel(Label& label, int32_t x, int32_t y, bool contextual,
                      Qt::KeyboardModifiers modifiers) {
  auto self = std::static_pointer_cast<Label>(label.shared_from_this());
  std::shared_ptr<Window> window = label.Window();
  RecordModifiers(modifiers);
  CurrentEvent().contextual = contextual;
  // The label's own MouseDown handler takes the click first; without one the window gets it in its
  // own coordinates, so a click at 5,3 on a label at 100,40 reaches the window as 105,43.
  RunHandler([&self, &window, x, y] {
    if (self->MouseDown.IsSet()) {
      self->MouseDown.Raise(self, x, y);
    } else if (window) {
      // A label without a handler of its own passes the click to its window.
      window->Event_MouseDown(x + self->Left(), y + self->Top());
    }
  });
}

}  // namespace detail
}  // namespace fw
