#pragma once

#include <cstdint>
#include <memory>

#include "framework/Services.h"

namespace fw {

class ScreenInfo {
 public:
  explicit ScreenInfo(const ScreenGeometry& geometry) : g_(geometry) {}
  int32_t Left() const { return g_.left; }
  int32_t Top() const { return g_.top; }
  int32_t Width() const { return g_.width; }
  int32_t Height() const { return g_.height; }
  // The part of the screen windows may use (without panels and docks). AvailableWidth is the
  // right edge of that area, so a window of width w at AvailableWidth - w touches it.
  int32_t AvailableLeft() const { return g_.availLeft; }
  int32_t AvailableTop() const { return g_.availTop; }
  int32_t AvailableWidth() const { return g_.availWidth; }
  int32_t AvailableHeight() const { return g_.availHeight; }

 private:
  ScreenGeometry g_;
};

// nullptr when there is no such screen; 0 is the main screen.
std::shared_ptr<ScreenInfo> Screen(int32_t index);

}  // namespace fw
