#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Framework.h"

namespace talvenor::windows {

// The About window: logo, name, version, the maker's notices and two links that underline under
// the mouse. It closes itself eight seconds after it was made.
class AboutWindow : public fw::Window {
 public:
  AboutWindow();

  void Layout() override;
  void CreateControls() override;
  void CreateControls0();
  std::shared_ptr<fw::Label> StaticText1();
  std::shared_ptr<fw::Label> StaticText2();
  std::shared_ptr<fw::Label> StaticText5();
  std::shared_ptr<fw::Label> webtext();
  std::shared_ptr<fw::Label> mailtext();
  std::shared_ptr<fw::Label> StaticText6();
  std::shared_ptr<fw::Label> StaticText7();
  std::shared_ptr<fw::Canvas> LogoCanvas();
  std::shared_ptr<fw::Label> StaticText8();
  std::shared_ptr<fw::Label> StaticText9();
  std::shared_ptr<fw::Label> StaticText11();
  std::shared_ptr<fw::Timer> Timer1();
  void webtext_MouseExit(const std::shared_ptr<fw::Label>& sender);
  void webtext_MouseEnter(const std::shared_ptr<fw::Label>& sender);
  void mailtext_MouseExit(const std::shared_ptr<fw::Label>& sender);
  void mailtext_MouseEnter(const std::shared_ptr<fw::Label>& sender);
  void Timer1_Action(const std::shared_ptr<fw::Timer>& sender);
  bool Event_MouseDown(int32_t x, int32_t y) override;
  void Event_Deactivate() override;
  void Event_Activate() override;
  bool Event_KeyDown(const std::string& key) override;

  bool webflag = false;   // the mouse is over the home-page link
  bool mailflag = false;  // the mouse is over the mail link
};

}  // namespace talvenor::windows

namespace talvenor {

// The About window's one instance, created on first use and gone once it closes.
std::shared_ptr<windows::AboutWindow> AboutWindow();

}  // namespace talvenor
