#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {

class MenuBar;

class Application : public std::enable_shared_from_this<Application> {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Raised once when the event loop starts.
  virtual void Event_Open() {}
  // Raised before a menu shows and before a chosen menu command runs.
  virtual void Event_EnableMenuItems() {}

  std::shared_ptr<fw::MenuBar> MenuBar() const { return menuBar_; }
  void SetMenuBar(std::shared_ptr<fw::MenuBar> menuBar);

  // The command run when the item of that name is chosen; a later one for the same name wins.
  void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
  // Raises Event_EnableMenuItems, then runs the handler of the item if the item is enabled.
  // Returns the handler's result; false when there is none or the item is disabled.
  bool HandleMenuItem(const std::string& itemName);
  // The item names that have a command, in the order their commands were first added.
  std::vector<std::string> MenuHandlerNames() const;

  // Blocks the main thread.
  void SleepCurrentThread(int ms);

 private:
  struct Handlers;
  std::shared_ptr<fw::MenuBar> menuBar_;
  std::unique_ptr<Handlers> handlers_;
};

void RuntimeRegisterAppObject(std::shared_ptr<Application> app);
std::shared_ptr<Application> GetAppObject();

}  // namespace fw
