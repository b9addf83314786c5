/*
 * Starts the runtime, runs the program, then releases module objects and the menu bar.
 */
#include "app/Menu.h"
#include "app/Startup.h"
#include "framework/Framework.h"

int main(int argc, char** argv) {
  fw::RuntimeInit(argc, argv);
  talvenor::Main();
  fw::ReleaseModuleObjects();
  talvenor::ReleaseMenu();
  return fw::RuntimeExit();
}
