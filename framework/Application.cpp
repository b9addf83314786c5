#include "framework/Application.h"

#include <map>

#include "framework/Internal.h"
#include "framework/Menu.h"
#include "framework/Services.h"
#include "framework/Window.h"

namespace fw {
namespace {

// Never destroyed: GetAppObject from a static destructor at exit still finds it. The static
// pointer keeps it reachable, which leak checkers accept.
std::shared_ptr<Application>& AppObject() {
  static auto* const app = new std::shared_ptr<Application>;
  return *app;
}

// Autoenabled items start out enabled whenever a menu is about to be used; the application's
// EnableMenuItems may then change them.
void AutoEnable(MenuItem& item) {
  if (item.AutoEnable() && !item.Enabled()) item.SetEnabled(true);
  for (size_t i = 0; i < item.Count(); ++i) AutoEnable(*item.Item(i));
}

}  // namespace

struct Application::Handlers {
  std::map<std::string, std::function<bool()>> byName;
  std::vector<std::string> order;
};

Application::Application() : handlers_(std::make_unique<Handlers>()) {}
Application::~Application() = default;

void Application::SetMenuBar(std::shared_ptr<fw::MenuBar> menuBar) {
  menuBar_ = std::move(menuBar);
}

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  if (!handlers_->byName.contains(itemName)) handlers_->order.push_back(itemName);
  handlers_->byName[itemName] = std::move(handler);
}

std::vector<std::string> Application::MenuHandlerNames() const { return handlers_->order; }

bool Application::HandleMenuItem(const std::string& itemName) {
  detail::PrepareMenus(*this);
  std::shared_ptr<MenuItem> item = menuBar_ ? menuBar_->Lookup(itemName) : nullptr;
  // A window may show a menu bar of its own.
  for (const auto& window : OpenWindows()) {
    if (item) break;
    if (auto bar = window->MenuBar()) item = bar->Lookup(itemName);
  }
  if (item && !item->Enabled()) return false;
  auto found = handlers_->byName.find(itemName);
  if (found == handlers_->byName.end() || !found->second) return false;
  std::function<bool()> handler = found->second;
  return handler();
}

void Application::SleepCurrentThread(int ms) { Services::Current().Sleep(ms); }

void RuntimeRegisterAppObject(std::shared_ptr<Application> app) { AppObject() = std::move(app); }

std::shared_ptr<Application> GetAppObject() { return AppObject(); }

namespace detail {

void ReleaseAppObject() { AppObject().reset(); }

void PrepareMenus(Application& app) {
  if (auto bar = app.MenuBar()) AutoEnable(*bar);
  for (const auto& window : OpenWindows()) {
    if (auto bar = window->MenuBar(); bar && bar != app.MenuBar()) AutoEnable(*bar);
  }
  app.Event_EnableMenuItems();
}

}  // namespace detail

}  // namespace fw
