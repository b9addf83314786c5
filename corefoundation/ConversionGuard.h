#pragma once

#include <algorithm>
#include <vector>

#include "platform/CFPlatform.h"

namespace CoreFoundation {

// Marks a container as being converted to a framework value on this thread. A container that
// holds itself, directly or further down, is met again while its own conversion runs: such a
// repeat converts to nil instead of recursing without end.
class ConversionGuard {
 public:
  explicit ConversionGuard(CFTypeRef container) : container_(container) {
    std::vector<CFTypeRef>& open = Open();
    repeated_ = std::find(open.begin(), open.end(), container) != open.end();
    if (!repeated_) open.push_back(container);
  }
  ~ConversionGuard() {
    if (!repeated_) Open().pop_back();
  }
  ConversionGuard(const ConversionGuard&) = delete;
  ConversionGuard& operator=(const ConversionGuard&) = delete;

  // True when the container is already being converted further up.
  bool Repeated() const { return repeated_; }

 private:
  static std::vector<CFTypeRef>& Open() {
    thread_local std::vector<CFTypeRef> open;
    return open;
  }

  CFTypeRef container_;
  bool repeated_ = false;
};

}  // namespace CoreFoundation
