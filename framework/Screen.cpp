/*
 * Looks up one screen from the services' list by index and wraps it in a ScreenInfo, or gives
 * nullptr for an index out of range.
 */
#include "framework/Screen.h"

namespace fw {

std::shared_ptr<ScreenInfo> Screen(int32_t index) {
  std::vector<ScreenGeometry> screens = Services::Current().Screens();
  if (index < 0 || static_cast<size_t>(index) >= screens.size()) return nullptr;
  return std::make_shared<ScreenInfo>(screens[static_cast<size_t>(index)]);
}

}  // namespace fw
