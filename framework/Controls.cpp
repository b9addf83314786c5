/*
 * Control keeps its own geometry, visibility and enabled state, and pushes each change to its
 * view's widget only once a view exists, counting every push. Attaching to a window whose client
 * widget exists calls CreateView and pushes all three at once. Timer arms a clock made by the
 * current services and raises Action once or repeatedly by mode. ContextualMenu collects rows and
 * raises Action with the caption the pop-up returns.
 */
#include "framework/Controls.h"

#include "framework/Internal.h"
#include "framework/Runtime.h"
#include "framework/Window.h"

namespace fw {

// ---- Control

Control::Control() = default;

Control::~Control() {
  // deleteLater leaves the widget to be destroyed by the event loop rather than during this
  // destructor.
  if (view_ && view_->widget) view_->widget->deleteLater();
}

void Control::SetLeft(int32_t left) {
  // An unchanged value returns early, so no push is made and no push is counted.
  if (left == left_) return;
  left_ = left;
  ApplyGeometry();
}

void Control::SetTop(int32_t top) {
  if (top == top_) return;
  top_ = top;
  ApplyGeometry();
}

void Control::SetWidth(int32_t width) {
  if (width == width_) return;
  width_ = width;
  ApplyGeometry();
}

void Control::SetHeight(int32_t height) {
  if (height == height_) return;
  height_ = height;
  ApplyGeometry();
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  ApplyVisible();
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  ApplyEnabled();
}

void Control::SetProperty(const std::string& name, const PropertyValue& value) {
  // Names not listed here are ignored; Timer passes its own unknown names on to this method.
  if (name == "Name") {
    SetName(PropertyAsString(value));
  } else if (name == "Left") {
    SetLeft(static_cast<int32_t>(PropertyAsInt(value)));
  } else if (name == "Top") {
    SetTop(static_cast<int32_t>(PropertyAsInt(value)));
  } else if (name == "Width") {
    SetWidth(static_cast<int32_t>(PropertyAsInt(value)));
  } else if (name == "Height") {
    SetHeight(static_cast<int32_t>(PropertyAsInt(value)));
  } else if (name == "Visible") {
    SetVisible(PropertyAsBool(value));
  } else if (name == "Enabled") {
    SetEnabled(PropertyAsBool(value));
  }
}

void Control::AttachTo(const std::shared_ptr<fw::Window>& window) {
  window_ = window;
  // The window is stored even when closed or without a client widget, but then no view is made.
  if (closed_ || !window || !detail::ClientWidget(*window)) return;
  CreateView();
  Refresh();
}

void Control::Close() {
  closed_ = true;
  if (view_ && view_->widget) {
    view_->widget->hide();
    view_->widget->deleteLater();
  }
  // closed_ stays set, so a later AttachTo never makes a new view.
  view_.reset();
}

void Control::Refresh() {
  ApplyGeometry();
  ApplyVisible();
  ApplyEnabled();
}

void Control::ApplyGeometry() {
  if (!view_ || !view_->widget) return;
  ++view_->pushes.geometry;
  view_->widget->setGeometry(left_, top_, width_, height_);
}

void Control::ApplyVisible() {
  if (!view_ || !view_->widget) return;
  ++view_->pushes.visible;
  view_->widget->setVisible(visible_);
}

void Control::ApplyEnabled() {
  if (!view_ || !view_->widget) return;
  ++view_->pushes.enabled;
  view_->widget->setEnabled(enabled_);
}

void Control::CreateView() {}

// ---- Timer

Timer::~Timer() { Disarm(); }

void Timer::SetPeriod(int32_t ms) { period_ = ms; }

void Timer::SetMode(int32_t mode) {
  mode_ = mode;
  // Disarming first means a change of mode never leaves the old schedule running; mode 0, or a
  // closed timer, stays disarmed.
  Disarm();
  if (mode_ != 0 && !IsClosed()) Arm();
}

void Timer::SetProperty(const std::string& name, const PropertyValue& value) {
  if (name == "Period") {
    SetPeriod(static_cast<int32_t>(PropertyAsInt(value)));
  } else if (name == "Mode") {
    SetMode(static_cast<int32_t>(PropertyAsInt(value)));
  } else {
    Control::SetProperty(name, value);
  }
}

void Timer::Close() {
  Disarm();
  Control::Close();
}

void Timer::Arm() {
  Services& services = Services::Current();
  // A new clock is made when the services instance has changed. Its callback holds only a weak
  // pointer, so a destroyed timer is neither kept alive nor fired.
  if (!clock_ || clockServices_ != &services) {
    std::weak_ptr<Timer> weak = std::static_pointer_cast<Timer>(shared_from_this());
    clock_ = services.NewTimer([weak] {
      if (auto timer = weak.lock()) timer->Fire();
    });
    clockServices_ = &services;
  }
  armed_ = true;
  // A negative period starts the clock at 0, e.g. -5 gives 0.
  clock_->Start(period_ < 0 ? 0 : period_);
}

void Timer::Disarm() {
  if (armed_ && clock_) clock_->Stop();
  armed_ = false;
}

void Timer::Fire() {
  // A cancelled timer whose callback was already on its way must stay silent.
  if (!armed_ || IsClosed()) return;
  armed_ = false;
  // Mode 1 fires once and drops to 0; mode 2 rearms before raising; any other mode raises nothing.
  if (mode_ == 1) {
    mode_ = 0;
  } else if (mode_ == 2) {
    Arm();
  } else {
    return;
  }
  // self keeps the timer alive while its handler runs.
  auto self = std::static_pointer_cast<Timer>(shared_from_this());
  RunHandler([&self] { self->Action.Raise(self); });
}

// ---- ContextualMenu

ContextualMenu::~ContextualMenu() = default;

void ContextualMenu::AddRow(const std::string& caption) {
  rows_.push_back(MenuRow{caption, false});
}

void ContextualMenu::AddSeparator() { rows_.push_back(MenuRow{std::string(), true}); }

void ContextualMenu::Open() {
  std::optional<std::string> choice = Services::Current().PopUpMenu(rows_);
  // A dismissed menu gives no choice and raises nothing.
  if (!choice) return;
  auto self = std::static_pointer_cast<ContextualMenu>(shared_from_this());
  Action.Raise(self, *choice);
}

void ContextualMenu::RaiseOpen() {
  auto self = std::static_pointer_cast<ContextualMenu>(shared_from_this());
  OpenEvent.Raise(self);
}

}  // namespace fw
