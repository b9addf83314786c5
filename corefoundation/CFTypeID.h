#pragma once

#include "platform/CFPlatform.h"

namespace CoreFoundation {

// A platform type identifier; the zero record stands for no type. The identifier keeps the
// platform's full width (64 bits here), so no two types can be confused by truncation.
struct CFTypeID {
  ::CFTypeID value = 0;

  constexpr CFTypeID() = default;
  constexpr explicit CFTypeID(::CFTypeID v) : value(v) {}

  friend constexpr bool operator==(CFTypeID a, CFTypeID b) = default;
};

}  // namespace CoreFoundation
