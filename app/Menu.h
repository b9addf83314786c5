#pragma once

#include <memory>

#include "framework/Framework.h"

namespace talvenor::app {

// The menu bar, shared by the application and the time window. No item has a keyboard shortcut:
// Command-Q reaches us only through the key-state poll of the time window.
class Menu : public fw::MenuBar {
 public:
  void Constructor();
  void Untitled2();
};

}  // namespace talvenor::app

namespace talvenor {

// The one menu bar, built on the first call.
std::shared_ptr<app::Menu> Menu();
// Drops the menu bar when the process finalises.
void ReleaseMenu();

// The Help items, looked up by name in the application's menu bar.
std::shared_ptr<fw::QuitMenuItem> HelpQuit();
std::shared_ptr<fw::AppleMenuItem> HelpVisitOurWebsite();
std::shared_ptr<fw::AppleMenuItem> HelpFollowusonTwitter();
std::shared_ptr<fw::AppleMenuItem> HelpAboutTalvenor();

}  // namespace talvenor
