/*
 * Manages top-level windows. Each keeps its state in an Impl and drives a Qt host that the detail
 * functions make, update and destroy. A registry that is never destroyed holds strong references
 * to the open windows and maps each implicit name to the first window built under it. Constructor
 * lists the window, lays it out, makes its controls, places it on the main screen, then raises
 * Open on each control and on the window. Setters store into Impl and then apply the geometry
 * again. Close closes the controls, unlists the window and destroys its host, and ReleaseWindows
 * closes every listed window at exit.
 */
#include "framework/Window.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <algorithm>
#include <map>

#include "framework/Controls.h"
#include "framework/Internal.h"
#include "framework/Screen.h"
#include "framework/Services.h"
#include "framework/core/Exceptions.h"

namespace fw {
namespace {

// Every window in implicit is also in open, since Constructor adds each window to both. The strong
// references keep listed windows alive until Close or ReleaseWindows.
struct Registry {
  std::map<std::string, std::shared_ptr<Window>> implicit;
  std::vector<std::shared_ptr<Window>> open;
};

// Never destroyed: a window closed or looked up from a static destructor at exit still finds
// it, and the windows left in it are not destroyed after their QApplication. The static pointer
// keeps it reachable, which leak checkers accept.
Registry& Windows() {
  static auto* const registry = new Registry;
  return *registry;
}

void Unlist(Window& window) {
  Registry& registry = Windows();
  auto found = registry.implicit.find(window.ImplicitName());
  // Only an entry that points at this window is removed. A later window with the same name was
  // never mapped, so it does not take the name over.
  if (found != registry.implicit.end() && found->second.get() == &window) {
    registry.implicit.erase(found);
  }
  std::erase_if(registry.open, [&window](const auto& w) { return w.get() == &window; });
}

}  // namespace

Window::Window(std::string implicitName) : impl_(std::make_unique<Impl>()) {
  impl_->implicitName = std::move(implicitName);
  detail::CreateHost(*this);
}

Window::~Window() { detail::DestroyHost(*this); }

bool Window::Event_KeyDown(const std::string&) { return false; }
bool Window::Event_MouseDown(int32_t, int32_t) { return false; }

void Window::Constructor() {
  // The lock is empty when the window is not owned by a shared_ptr. Such a window is not listed,
  // but it is still laid out and opened.
  std::shared_ptr<Window> self = weak_from_this().lock();
  if (self) {
    Registry& registry = Windows();
    registry.open.push_back(self);
    registry.implicit.emplace(impl_->implicitName, self);  // the first one stays the implicit one
  }
  Layout();
  CreateControls();
  // Where the properties asked to be placed; the window's own Open may still move it.
  if (!impl_->positionSet) {
    if (auto screen = Screen(0)) {
      // AvailableWidth is the right edge, so subtracting the left edge gives the area's width.
      int32_t areaWidth = screen->AvailableWidth() - screen->AvailableLeft();
      int32_t areaHeight = screen->AvailableHeight();
      // For an area at 0,0 that is 1920 by 1050 and an 800 by 600 window, values 2 and 3 give left
      // 560 and top 150. A window larger than the area is pinned to its top-left corner by the
      // max.
      if (impl_->placement == 2 || impl_->placement == 3) {
        impl_->left = screen->AvailableLeft() + std::max(0, (areaWidth - impl_->width) / 2);
        impl_->top = screen->AvailableTop() + std::max(0, (areaHeight - impl_->height) / 3);
      } else {
        // Any other value places the window 20 pixels in from the area's top-left corner.
        impl_->left = screen->AvailableLeft() + 20;
        impl_->top = screen->AvailableTop() + 20;
      }
      // Skipped when no screen is reported, leaving the stored position as it was.
      detail::ApplyGeometry(*this);
    }
  }
  std::vector<std::shared_ptr<Control>> controls;
  // Copied first, because an Open handler may add controls and invalidate an iterator into
  // impl_->controls.
  for (const auto& entry : impl_->controls) controls.push_back(entry.second);
  for (const auto& control : controls) control->RaiseOpen();
  Event_Open();
}

void Window::Show() {
  if (impl_->closed) return;
  // The visible flag is set even without a host, so Visible reflects the request.
  impl_->visible = true;
  if (!impl_->host) return;
  detail::ApplyFlags(*this);
  detail::ApplyGeometry(*this);
  if (impl_->fullScreen) {
    impl_->host->showFullScreen();
  } else {
    impl_->host->show();
  }
  // Raising is skipped on the offscreen platform.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) impl_->host->raise();
}

void Window::ShowModal() {
  if (impl_->closed) return;
  // Modality is set only while the host is hidden; a window that is already shown enters the loop
  // without becoming application-modal.
  if (impl_->host && !impl_->host->isVisible()) {
    impl_->host->setWindowModality(Qt::ApplicationModal);
  }
  Show();
  // Holds a strong reference, so the window outlives the loop even if its last owner lets go
  // during it. The lambda therefore uses the raw pointer.
  std::shared_ptr<Window> keep = weak_from_this().lock();
  Window* self = this;
  // Returns once the window is hidden or closed, or the application quits.
  Services::Current().RunModal([self] { return self->Visible() && !self->IsClosed(); });
  // Modality is reset only when the window was hidden; a window still shown after a quit stays
  // modal.
  if (impl_->host && !impl_->visible) impl_->host->setWindowModality(Qt::NonModal);
}

void Window::Hide() {
  impl_->visible = false;
  // Hiding does not unlist the window; it stays among the open windows.
  if (impl_->host) impl_->host->hide();
}

void Window::Close() {
  if (impl_->closed) return;
  // Unlist may drop the last strong reference, which would destroy this window in the middle of
  // the call.
  std::shared_ptr<Window> keep = weak_from_this().lock();  // alive to the end of this call
  impl_->closed = true;
  impl_->visible = false;
  // Controls are closed before the window leaves the registry and loses its host.
  for (const auto& entry : impl_->controls) entry.second->Close();
  Unlist(*this);
  detail::DestroyHost(*this);
}

bool Window::Visible() const { return impl_->visible; }
bool Window::IsClosed() const { return impl_->closed; }

int32_t Window::Left() const { return impl_->left; }
int32_t Window::Top() const { return impl_->top; }
int32_t Window::Width() const { return impl_->width; }
int32_t Window::Height() const { return impl_->height; }

void Window::SetLeft(int32_t left) {
  impl_->left = left;
  // Marks the position as chosen, so Constructor's placement leaves it alone.
  impl_->positionSet = true;
  detail::ApplyGeometry(*this);
}

void Window::SetTop(int32_t top) {
  impl_->top = top;
  impl_->positionSet = true;
  detail::ApplyGeometry(*this);
}

void Window::SetWidth(int32_t width) {
  // Negative sizes are clamped to 0. Size does not count as a chosen position.
  impl_->width = std::max(0, width);
  detail::ApplyGeometry(*this);
}

void Window::SetHeight(int32_t height) {
  impl_->height = std::max(0, height);
  detail::ApplyGeometry(*this);
}

std::string Window::Title() const { return impl_->title; }

void Window::SetTitle(const std::string& title) {
  impl_->title = title;
  if (impl_->host) impl_->host->setWindowTitle(QString::fromStdString(title));
}

std::shared_ptr<fw::MenuBar> Window::MenuBar() const { return impl_->menuBar; }

void Window::SetMenuBar(std::shared_ptr<fw::MenuBar> menuBar) {
  impl_->menuBar = std::move(menuBar);
  detail::RebuildMenuBar(*this);
  // Geometry is applied again after the menu bar is rebuilt.
  detail::ApplyGeometry(*this);
}

void Window::AddControl(const std::string& name, std::shared_ptr<Control> control) {
  NotNil(control);
  control->SetName(name);
  impl_->controls.emplace_back(name, control);
  control->AttachTo(weak_from_this().lock());
  // A control added to a closed window is closed at once, like the controls Close already closed.
  if (impl_->closed) control->Close();
}

std::shared_ptr<Control> Window::ControlByName(const std::string& name) const {
  for (const auto& entry : impl_->controls) {
    // Names are not checked for uniqueness; the first control added under a name wins.
    if (entry.first == name) return entry.second;
  }
  return nullptr;
}

size_t Window::ControlCount() const { return impl_->controls.size(); }

std::shared_ptr<Control> Window::ControlAt(size_t index) const {
  // An index out of range gives nullptr.
  return index < impl_->controls.size() ? impl_->controls[index].second : nullptr;
}

const std::string& Window::ImplicitName() const { return impl_->implicitName; }

void Window::SetProperty(const std::string& name, const PropertyValue& value) {
  Impl& w = *impl_;
  // The four setters below also mark the position and apply geometry. The other values are stored
  // without clamping.
  auto asInt = [&value] { return static_cast<int32_t>(PropertyAsInt(value)); };
  if (name == "Width") {
    SetWidth(asInt());
  } else if (name == "Height") {
    SetHeight(asInt());
  } else if (name == "Left") {
    SetLeft(asInt());
  } else if (name == "Top") {
    SetTop(asInt());
  } else if (name == "MinWidth") {
    w.minWidth = asInt();
  } else if (name == "MinHeight") {
    w.minHeight = asInt();
  } else if (name == "MaxWidth") {
    w.maxWidth = asInt();
  } else if (name == "MaxHeight") {
    w.maxHeight = asInt();
  } else if (name == "Placement") {
    // Placement has an effect only when it is set before Constructor runs.
    w.placement = asInt();
  } else if (name == "Frame") {
    w.frame = asInt();
  } else if (name == "Title") {
    SetTitle(PropertyAsString(value));
  } else if (name == "FullScreen") {
    w.fullScreen = PropertyAsBool(value);
  } else if (name == "MenuBarVisible") {
    w.menuBarVisible = PropertyAsBool(value);
  } else if (name == "CloseButton") {
    w.closeButton = PropertyAsBool(value);
  } else if (name == "Resizeable") {
    w.resizeable = PropertyAsBool(value);
  } else if (name == "MaximizeButton") {
    w.maximizeButton = PropertyAsBool(value);
  } else if (name == "MinimizeButton") {
    w.minimizeButton = PropertyAsBool(value);
  } else {
    // An unknown name changes nothing and applies no geometry.
    return;
  }
  detail::ApplyGeometry(*this);
}

int32_t Window::Frame() const { return impl_->frame; }
int32_t Window::Placement() const { return impl_->placement; }
bool Window::HasCloseButton() const { return impl_->closeButton; }
bool Window::Resizeable() const { return impl_->resizeable; }
bool Window::HasMinimizeButton() const { return impl_->minimizeButton; }
bool Window::HasMaximizeButton() const { return impl_->maximizeButton; }
bool Window::FullScreen() const { return impl_->fullScreen; }
bool Window::MenuBarVisible() const { return impl_->menuBarVisible; }
int32_t Window::MinWidth() const { return impl_->minWidth; }
int32_t Window::MinHeight() const { return impl_->minHeight; }
int32_t Window::MaxWidth() const { return impl_->maxWidth; }
int32_t Window::MaxHeight() const { return impl_->maxHeight; }

std::shared_ptr<Window> GetImplicitWindow(const std::string& implicitName) {
  Registry& registry = Windows();
  auto found = registry.implicit.find(implicitName);
  // Gives nullptr once the first window of that name has closed, even if another window with that
  // name is open.
  return found == registry.implicit.end() ? nullptr : found->second;
}

// A copy, so the caller may close windows while looping over it.
std::vector<std::shared_ptr<Window>> OpenWindows() { return Windows().open; }

namespace detail {

void ReleaseWindows() {
  Registry& registry = Windows();
  // Moved out first: a window's destructor must not find itself half-listed.
  auto implicit = std::move(registry.implicit);
  auto open = std::move(registry.open);
  // Moved-from containers are valid but unspecified, so they are cleared to make sure they are
  // empty.
  registry.implicit.clear();
  registry.open.clear();
  // Closed, so that no timer of theirs fires while the process winds down.
  for (const auto& window : open) window->Close();
}

// Gives the host's client widget straight from Impl.
QWidget* ClientWidget(const Window& window) { return window.impl().client; }

}  // namespace detail
}  // namespace fw
