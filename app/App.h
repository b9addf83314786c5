#pragma once

#include <memory>

#include "framework/Framework.h"

namespace talvenor::app {

// The application object: shows the time window and answers the Help menu.
class App : public fw::Application {
 public:
  void Event_Open() override;
  void Event_EnableMenuItems() override;
  bool HelpTalvenorHelp_Action();
  bool HelpAboutTalvenor_Action();
  bool HelpFollowusonTwitter_Action();
  bool HelpVisitOurWebsite_Action();
  bool HelpQuit_Action();
  void Constructor();
};

}  // namespace talvenor::app

namespace talvenor {

// The one registered application object.
std::shared_ptr<app::App> App();

}  // namespace talvenor
