#include "app/App.h"

#include "app/Maker.h"
#include "app/Menu.h"
#include "app/ModuleCarbonBridge.h"
#include "app/windows/AboutWindow.h"
#include "app/windows/Console.h"
#include "plugins/Plugins.h"

namespace talvenor::app {

void App::Event_Open() { fw::NotNil(talvenor::Console()).Show(); }

void App::Event_EnableMenuItems() {
  fw::NotNil(HelpAboutTalvenor()).SetEnabled(true);
  fw::NotNil(HelpVisitOurWebsite()).SetEnabled(true);
  fw::NotNil(HelpFollowusonTwitter()).SetEnabled(true);
  fw::NotNil(HelpQuit()).SetEnabled(true);
}

// Opens the user manual. Whatever goes wrong on the way is told to the user in one message; a
// resources folder that simply lacks the manual opens nothing.
bool App::HelpTalvenorHelp_Action() {
  try {
    auto resources = plugins::BundleResourceFolderMBS(fw::NotNil(talvenor::App()));
    auto manual = fw::NotNil(resources).Child("Users Manual.pdf");
    if (manual && manual->Exists()) manual->Launch(true);
  } catch (...) {
    fw::MsgBox("Talvenor Users Manual is not available.");
  }
  return false;
}

bool App::HelpAboutTalvenor_Action() {
  fw::NotNil(talvenor::AboutWindow()).Show();
  ModuleCarbonBridge::bringallWindowsToFront();
  return true;
}

bool App::HelpFollowusonTwitter_Action() {
  fw::ShowURL(maker::kSocialPage);
  return true;
}

bool App::HelpVisitOurWebsite_Action() {
  fw::ShowURL(maker::kHomePage);
  return true;
}

bool App::HelpQuit_Action() {
  fw::Quit(0);
  return true;
}

void App::Constructor() {}

}  // namespace talvenor::app

namespace talvenor {

std::shared_ptr<app::App> App() { return std::dynamic_pointer_cast<app::App>(fw::GetAppObject()); }

}  // namespace talvenor
