#include "framework/Application.h"

#include <map>

#include "framework/Menu.h"
#include "framework/Services.h"
#include "framework/Window.h"

namespace fw {
namespace {

std::shared_ptr<Application>& AppObject() {
  static std::shared_ptr<Application> app;
  return app;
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
  std::shared_ptr<MenuItem> item;
  if (menuBar_) {
    AutoEnable(*menuBar_);
    item = menuBar_->Lookup(itemName);
  }
  // A window may show a menu bar of its own.
  for (const auto& window : OpenWindows()) {
    if (auto bar = window->MenuBar(); bar && bar != menuBar_) {
      AutoEnable(*bar);
      if (!item) item = bar->Lookup(itemName);
    }
  }
  Event_EnableMenuItems();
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
}  // namespace detail

}  // namespace fw
