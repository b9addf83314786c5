#pragma once

#include "platform/CFPlatform.h"

namespace CoreFoundation {

// A range of a platform sequence, start then length, laid out as the platform's own range
// (two CFIndex values, 64 bits each here) so that it can be handed over by value.
struct CFRange {
  CFIndex start = 0;
  CFIndex length = 0;

  ::CFRange ToPlatform() const { return ::CFRange{start, length}; }
  friend constexpr bool operator==(const CFRange& a, const CFRange& b) = default;
};

constexpr CFRange CFRangeMake(CFIndex start, CFIndex length) { return CFRange{start, length}; }

static_assert(sizeof(CFRange) == sizeof(::CFRange));

}  // namespace CoreFoundation
