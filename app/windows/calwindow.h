#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Framework.h"

namespace talvenor::windows {

// Last month, this month and next month as /usr/bin/cal prints them. Built once: the window is
// only ever hidden, so a later Shift-click shows the same text.
class calwindow : public fw::Window {
 public:
  calwindow();

  void Layout() override;
  void CreateControls() override;
  void CreateControls0();
  std::shared_ptr<fw::Timer> Timer1();
  std::shared_ptr<fw::Label> StaticText1();
  void Timer1_Action(const std::shared_ptr<fw::Timer>& sender);
  bool StaticText1_MouseDown(const std::shared_ptr<fw::Label>& sender, int32_t x, int32_t y);
  void Event_Open() override;
  bool Event_KeyDown(const std::string& key) override;
};

}  // namespace talvenor::windows

namespace talvenor {

// The calendar window's one instance, created on first use.
std::shared_ptr<windows::calwindow> calwindow();

}  // namespace talvenor
