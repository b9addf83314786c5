/*
 * Delivers synthetic user input to windows and labels. Each function first looks for a Qt widget:
 * if the window's host or the control's widget exists, it builds the matching Qt event and sends
 * it there, so the widget's own handling runs. Without a widget, it calls the framework's handlers
 * directly through RunHandler, so tests without a QApplication still reach the same code.
 */
#include "framework/EventInjection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "framework/Application.h"
#include "framework/Internal.h"
#include "framework/Runtime.h"

namespace fw {
namespace {

// Left, and any value not listed, falls through to Qt::LeftButton.
Qt::MouseButton ToQt(MouseButton button) {
  switch (button) {
    case MouseButton::Right:
      return Qt::RightButton;
    case MouseButton::Middle:
      return Qt::MiddleButton;
    case MouseButton::Left:
      break;
  }
  return Qt::LeftButton;
}

// sendEvent delivers the event at once, so the widget's handlers have finished when RethrowPending
// re-raises any exception they left behind.
void Send(QObject* target, QEvent* event) {
  QCoreApplication::sendEvent(target, event);
  detail::RethrowPending();
}

}  // namespace

void DispatchMouseDown(Window& window, Control* over, int32_t x, int32_t y, MouseButton button,
                       Modifiers modifiers) {
  QWidget* target =
      over && over->view() ? over->view()->widget.data() : detail::ClientWidget(window);
  Qt::KeyboardModifiers mods = detail::ToQt(modifiers);
  bool contextual = button == MouseButton::Right;
  // A control without a view cannot take the event even if the window's client widget exists. Its
  // coordinates are shifted into window space: x = 5 over a control at Left 10 reaches
  // MouseDownInWindow as 15.
  if (!target || (over && !over->view())) {
    // No widgets to go through: the same dispatch the widgets would reach.
    if (auto* label = dynamic_cast<Label*>(over)) {
      detail::MouseDownOnLabel(*label, x, y, contextual, mods);
    } else if (over) {
      detail::MouseDownInWindow(window, x + over->Left(), y + over->Top(), contextual, mods);
    } else {
      detail::MouseDownInWindow(window, x, y, contextual, mods);
    }
    return;
  }
  QPointF local(x, y);
  // The pressed button is given as both the event's button and the set of held buttons.
  QMouseEvent event(QEvent::MouseButtonPress, local, target->mapToGlobal(local), ToQt(button),
                    ToQt(button), mods);
  Send(target, &event);
}

void DispatchKeyDown(Window& window, const std::string& key, Modifiers modifiers) {
  QString text = QString::fromStdString(key);
  // The key text is uppercased before parsing, so "a" and "A" both give Qt::Key_A; empty text
  // gives Key_unknown.
  int code = text.isEmpty() ? Qt::Key_unknown : QKeySequence(text.toUpper())[0].key();
  Qt::KeyboardModifiers mods = detail::ToQt(modifiers);
  if (auto* host = window.impl().host.data()) {
    QKeyEvent event(QEvent::KeyPress, code, mods, text);
    Send(host, &event);
    return;
  }
  // Recorded first, so keyboard queries made inside Event_KeyDown see the injected modifiers.
  detail::RecordModifiers(mods);
  Window* target = &window;
  RunHandler([target, &key] { target->Event_KeyDown(key); });
}

void DispatchMouseEnter(Label& label) {
  if (label.view() && label.view()->widget) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    Send(label.view()->widget, &event);
    return;
  }
  auto self = std::static_pointer_cast<Label>(label.shared_from_this());
  RunHandler([&self] { self->MouseEnter.Raise(self); });
}

void DispatchMouseExit(Label& label) {
  if (label.view() && label.view()->widget) {
    QEvent event(QEvent::Leave);
    Send(label.view()->widget, &event);
    return;
  }
  auto self = std::static_pointer_cast<Label>(label.shared_from_this());
  RunHandler([&self] { self->MouseExit.Raise(self); });
}

void DispatchActivate(Window& window, bool active) {
  if (auto* host = window.impl().host.data()) {
    QEvent event(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    Send(host, &event);
    return;
  }
  Window* target = &window;
  RunHandler([target, active] {
    if (active) {
      target->Event_Activate();
    } else {
      target->Event_Deactivate();
    }
  });
}

// Returns false when there is no application object; otherwise it returns whatever HandleMenuItem
// returned.
bool ChooseMenuItem(const std::string& name) {
  auto app = GetAppObject();
  if (!app) return false;
  bool result = false;
  RunHandler([&app, &name, &result] { result = app->HandleMenuItem(name); });
  return result;
}

void CloseByUser(Window& window) {
  if (auto* host = window.impl().host.data()) {
    QCloseEvent event;
    Send(host, &event);
    return;
  }
  // Without a host, a window that has no close box ignores the click, as a user could not have
  // clicked it.
  if (!window.HasCloseButton()) return;
  Window* target = &window;
  RunHandler([target] { target->Close(); });
}

}  // namespace fw
