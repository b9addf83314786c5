#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Framework.h"

namespace talvenor::windows {

// The time window: the current UTC hours and minutes at the top right of the main screen.
class Console : public fw::Window {
 public:
  Console();

  void Layout() override;
  void CreateControls() override;
  void CreateControls0();
  std::shared_ptr<fw::Timer> timerMain();
  std::shared_ptr<fw::ContextualMenu> ContextualMenu1();
  std::shared_ptr<fw::Label> textTime();
  void timerMain_Action(const std::shared_ptr<fw::Timer>& sender);
  void ContextualMenu1_Open(const std::shared_ptr<fw::ContextualMenu>& sender);
  void ContextualMenu1_Action(const std::shared_ptr<fw::ContextualMenu>& sender,
                              const std::string& item);
  bool textTime_MouseDown(const std::shared_ptr<fw::Label>& sender, int32_t x, int32_t y);
  void Event_Open() override;
  bool Event_KeyDown(const std::string& key) override;
  void Update();
  void PositionMe();
};

}  // namespace talvenor::windows

namespace talvenor {

// The time window's one instance, created on first use.
std::shared_ptr<windows::Console> Console();

// Command-Q quits while we are front-most. No menu item carries the shortcut, so the refresh and
// every window's key-down ask the keyboard directly.
void PollCommandQ();

}  // namespace talvenor
