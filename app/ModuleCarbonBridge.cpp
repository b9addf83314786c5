#include "app/ModuleCarbonBridge.h"

#include <memory>

#include "app/App.h"
#include "plugins/Plugins.h"

namespace talvenor::ModuleCarbonBridge {

bool GetIsAppFrontmost() { return plugins::FrontmostMBS(fw::NotNil(App())); }

void SetAppToFrontmost() { plugins::SetFrontmostMBS(fw::NotNil(App()), true); }

void bringallWindowsToFront() { SetAppToFrontmost(); }

int32_t GetGMTOffset() {
  // A new zone object reads the zone's current offsets; keeping one would miss a change.
  auto zone = std::make_shared<plugins::TimeZoneMBS>();
  return zone->GmtDeltaHours();
}

}  // namespace talvenor::ModuleCarbonBridge
