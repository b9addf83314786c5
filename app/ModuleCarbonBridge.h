#pragma once

#include <cstdint>

// The few platform facts the windows need: whether we are the front-most application, bringing us
// to the front, and the local offset from GMT.
namespace talvenor::ModuleCarbonBridge {

bool GetIsAppFrontmost();
void SetAppToFrontmost();
void bringallWindowsToFront();
// Whole hours; local time = GMT + this value. Asked afresh each time so that a change of zone or of
// daylight-saving time shows at once.
int32_t GetGMTOffset();

}  // namespace talvenor::ModuleCarbonBridge
