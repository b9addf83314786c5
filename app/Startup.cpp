/*
 * Main installs the exception helper, has the framework run Startup, then runs the event loop, and
 * hands any exception that escapes to UnhandledException. Startup creates the application with its
 * menu bar and registers it before adding one menu handler per table row. That order matters
 * because each handler is bound to what App() returns, and App() returns the new object only once
 * it is registered.
 */
#include "app/Startup.h"

#include <exception>

#include "app/App.h"
#include "app/Menu.h"
#include "framework/Framework.h"
#include "plugins/Plugins.h"

namespace talvenor {
namespace {

struct MenuHandler {
  const char* itemName;
  bool (app::App::*command)();
};

// Registered in this order, each under the name of the item it answers.
constexpr MenuHandler kMenuHandlers[] = {
    {"HelpTalvenorHelp", &app::App::HelpTalvenorHelp_Action},
    {"HelpAboutTalvenor", &app::App::HelpAboutTalvenor_Action},
    {"HelpFollowusonTwitter", &app::App::HelpFollowusonTwitter_Action},
    {"HelpVisitOurWebsite", &app::App::HelpVisitOurWebsite_Action},
    {"HelpQuit", &app::App::HelpQuit_Action},
};

}  // namespace

void Main() {
  try {
    fw::RuntimeSetExceptionHelper(&fw::CallFunctionWithExceptionHandling);
    fw::RunFrameworkInitialization(&Startup);
    fw::RuntimeRun();
  } catch (...) {
    fw::UnhandledException(std::current_exception());
  }
}

void Startup() {
  fw::RuntimeInitExternalClasses();
  plugins::InitPluginEntrypoints();
  InitFileTypes();
  NewAppInstance();
  ApplicationAddMenuHandlers();
}

void InitFileTypes() {}

void NewAppInstance() {
  auto instance = std::make_shared<app::App>();
  instance->Constructor();
  instance->SetMenuBar(Menu());
  fw::RuntimeRegisterAppObject(instance);
}

void ApplicationAddMenuHandlers() {
  for (const MenuHandler& handler : kMenuHandlers) {
    // App() is read afresh for each row, and each delegate binds that registered application to
    // the row's member function.
    auto application = App();
    fw::NotNil(application)
        .AddMenuHandler(handler.itemName, fw::RuntimeCreateDelegate(application, handler.command));
  }
}

}  // namespace talvenor
