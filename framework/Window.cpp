#include "framework/Window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <map>

#include "framework/Application.h"
#include "framework/Controls.h"
#include "framework/Internal.h"
#include "framework/Runtime.h"
#include "framework/Screen.h"
#include "framework/Services.h"
#include "framework/core/Exceptions.h"

namespace fw {
namespace {

struct Registry {
  std::map<std::string, std::shared_ptr<Window>> implicit;
  std::vector<std::shared_ptr<Window>> open;
};

Registry& Windows() {
  static Registry registry;
  return registry;
}

void Unlist(Window& window) {
  Registry& registry = Windows();
  auto found = registry.implicit.find(window.ImplicitName());
  if (found != registry.implicit.end() && found->second.get() == &window) {
    registry.implicit.erase(found);
  }
  std::erase_if(registry.open, [&window](const auto& w) { return w.get() == &window; });
}

}  // namespace

// The Qt window behind a Window: a main window, so that the menu bar sits above the controls.
class HostWindow : public QMainWindow {
 public:
  explicit HostWindow(Window* owner) : owner_(owner) {}
  void Disown() { owner_ = nullptr; }

 protected:
  bool event(QEvent* event) override {
    if (!owner_) return QMainWindow::event(event);
    std::shared_ptr<Window> window = owner_->weak_from_this().lock();
    switch (event->type()) {
      case QEvent::Move:
        if (event->spontaneous() && isVisible()) {
          owner_->impl().left = geometry().x();
          owner_->impl().top = geometry().y();
        }
        break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        bool down = event->type() == QEvent::KeyPress;
        if (!key->isAutoRepeat() || down) detail::RecordKey(key->key(), down);
        if (!down) break;
        detail::RecordModifiers(key->modifiers());
        std::string text = key->text().toStdString();
        detail::QtCallbackScope scope;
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
    if (!owner_ || event->type() != QEvent::MouseButtonPress) return false;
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

Window::Window(std::string implicitName) : impl_(std::make_unique<Impl>()) {
  impl_->implicitName = std::move(implicitName);
  detail::CreateHost(*this);
}

Window::~Window() { detail::DestroyHost(*this); }

bool Window::Event_KeyDown(const std::string&) { return false; }
bool Window::Event_MouseDown(int32_t, int32_t) { return false; }

void Window::Constructor() {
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
      int32_t areaWidth = screen->AvailableWidth() - screen->AvailableLeft();
      int32_t areaHeight = screen->AvailableHeight();
      if (impl_->placement == 2 || impl_->placement == 3) {
        impl_->left = screen->AvailableLeft() + std::max(0, (areaWidth - impl_->width) / 2);
        impl_->top = screen->AvailableTop() + std::max(0, (areaHeight - impl_->height) / 3);
      } else {
        impl_->left = screen->AvailableLeft() + 20;
        impl_->top = screen->AvailableTop() + 20;
      }
      detail::ApplyGeometry(*this);
    }
  }
  std::vector<std::shared_ptr<Control>> controls;
  for (const auto& entry : impl_->controls) controls.push_back(entry.second);
  for (const auto& control : controls) control->RaiseOpen();
  Event_Open();
}

void Window::Show() {
  if (impl_->closed) return;
  impl_->visible = true;
  if (!impl_->host) return;
  detail::ApplyFlags(*this);
  detail::ApplyGeometry(*this);
  if (impl_->fullScreen) {
    impl_->host->showFullScreen();
  } else {
    impl_->host->show();
  }
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) impl_->host->raise();
}

void Window::ShowModal() {
  if (impl_->closed) return;
  if (impl_->host && !impl_->host->isVisible()) {
    impl_->host->setWindowModality(Qt::ApplicationModal);
  }
  Show();
  std::shared_ptr<Window> keep = weak_from_this().lock();
  Window* self = this;
  Services::Current().RunModal([self] { return self->Visible() && !self->IsClosed(); });
  if (impl_->host && !impl_->visible) impl_->host->setWindowModality(Qt::NonModal);
}

void Window::Hide() {
  impl_->visible = false;
  if (impl_->host) impl_->host->hide();
}

void Window::Close() {
  if (impl_->closed) return;
  std::shared_ptr<Window> keep = weak_from_this().lock();  // alive to the end of this call
  impl_->closed = true;
  impl_->visible = false;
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
  impl_->positionSet = true;
  detail::ApplyGeometry(*this);
}

void Window::SetTop(int32_t top) {
  impl_->top = top;
  impl_->positionSet = true;
  detail::ApplyGeometry(*this);
}

void Window::SetWidth(int32_t width) {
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
  detail::ApplyGeometry(*this);
}

void Window::AddControl(const std::string& name, std::shared_ptr<Control> control) {
  NotNil(control);
  control->SetName(name);
  impl_->controls.emplace_back(name, control);
  control->AttachTo(weak_from_this().lock());
  if (impl_->closed) control->Close();
}

std::shared_ptr<Control> Window::ControlByName(const std::string& name) const {
  for (const auto& entry : impl_->controls) {
    if (entry.first == name) return entry.second;
  }
  return nullptr;
}

size_t Window::ControlCount() const { return impl_->controls.size(); }

std::shared_ptr<Control> Window::ControlAt(size_t index) const {
  return index < impl_->controls.size() ? impl_->controls[index].second : nullptr;
}

const std::string& Window::ImplicitName() const { return impl_->implicitName; }

void Window::SetProperty(const std::string& name, const PropertyValue& value) {
  Impl& w = *impl_;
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
    w.placement = asInt();
  } else if (name == "Frame") {
    w.frame = asInt();
  } else if (name == "Title") {
    SetTitle(PropertyAsString(value));
  } else if (name == "Visible") {
    // Shown by the caller's Show, never while the window is being built.
    w.visibleAtShow = PropertyAsBool(value);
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
  return found == registry.implicit.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<Window>> OpenWindows() { return Windows().open; }

namespace detail {

void ReleaseWindows() {
  Registry& registry = Windows();
  // Moved out first: a window's destructor must not find itself half-listed.
  auto implicit = std::move(registry.implicit);
  auto open = std::move(registry.open);
  registry.implicit.clear();
  registry.open.clear();
  // Closed, so that no timer of theirs fires while the process winds down.
  for (const auto& window : open) window->Close();
}

QWidget* ClientWidget(const Window& window) { return window.impl().client; }

namespace {

// Rebuilds the menu bars of the open windows once the current handler is over.
void ScheduleMenuRebuild() {
  static bool scheduled = false;
  if (scheduled || !QCoreApplication::instance()) return;
  scheduled = true;
  QTimer::singleShot(0, [] {
    scheduled = false;
    for (const auto& window : OpenWindows()) {
      if (window->MenuBar()) {
        RebuildMenuBar(*window);
        ApplyGeometry(*window);
      }
    }
  });
}

}  // namespace

void CreateHost(Window& window) {
  if (!HaveWidgets()) return;
  menuStructureChanged = &ScheduleMenuRebuild;
  Window::Impl& w = window.impl();
  w.host = new HostWindow(&window);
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
  w.actions.clear();
  if (!w.host) return;
  auto* host = static_cast<HostWindow*>(w.host.data());
  w.host = nullptr;
  w.client = nullptr;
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
  int barHeight = showBar ? bar->sizeHint().height() : 0;
  // A minimum larger than the size the window was given must not enlarge it.
  int minW = std::min(w.minWidth, w.width), minH = std::min(w.minHeight, w.height);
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
  if (w.host->windowFlags() != flags) w.host->setWindowFlags(flags);
}

namespace {

void AddItems(Window& window, const std::shared_ptr<MenuItem>& item, QWidget* into);

void AddItem(Window& window, const std::shared_ptr<MenuItem>& item, QWidget* into) {
  Window::Impl& w = window.impl();
  QString text = QString::fromStdString(item->Text());
  if (item->Count() > 0) {
    auto* menu = new QMenu(text, into);
    std::weak_ptr<Window> weak = window.weak_from_this();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [weak] {
      // As a menu bar does when it opens: let the application enable its items first.
      std::shared_ptr<Window> self = weak.lock();
      if (!self) return;
      QtCallbackScope scope;
      if (auto app = GetAppObject()) RunHandler([&app] { app->Event_EnableMenuItems(); });
      RefreshMenuActions(*self);
    });
    into->addAction(menu->menuAction());
    w.actions.emplace_back(menu->menuAction(), item);
    AddItems(window, item, menu);
    return;
  }
  if (text == "-") {
    QAction* separator = new QAction(into);
    separator->setSeparator(true);
    into->addAction(separator);
    return;
  }
  auto* action = new QAction(text, into);
  if (!item->KeyboardShortcut().empty()) {
    action->setShortcut(QKeySequence(QString::fromStdString(item->KeyboardShortcut())));
  }
  std::string name = item->Name();
  QObject::connect(action, &QAction::triggered, action, [name] {
    QtCallbackScope scope;
    if (auto app = GetAppObject()) RunHandler([&app, &name] { app->HandleMenuItem(name); });
  });
  into->addAction(action);
  w.actions.emplace_back(action, item);
}

void AddItems(Window& window, const std::shared_ptr<MenuItem>& item, QWidget* into) {
  for (size_t i = 0; i < item->Count(); ++i) AddItem(window, item->Item(i), into);
}

}  // namespace

void RebuildMenuBar(Window& window) {
  Window::Impl& w = window.impl();
  if (!w.host) return;
  QMenuBar* bar = w.host->menuBar();
  bar->clear();
  w.actions.clear();
  if (w.menuBar) AddItems(window, w.menuBar, bar);
  RefreshMenuActions(window);
}

void RefreshMenuActions(Window& window) {
  for (auto& [action, weakItem] : window.impl().actions) {
    std::shared_ptr<MenuItem> item = weakItem.lock();
    if (!action || !item) continue;
    action->setText(QString::fromStdString(item->Text()));
    action->setEnabled(item->Enabled());
  }
}

void MouseDownInWindow(Window& window, int32_t x, int32_t y, bool contextual,
                       Qt::KeyboardModifiers modifiers) {
  std::shared_ptr<Window> keep = window.weak_from_this().lock();
  RecordModifiers(modifiers);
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
