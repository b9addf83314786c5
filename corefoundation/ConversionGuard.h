#pragma once

#include "framework/core/Exceptions.h"
#include "platform/CFPlatform.h"

namespace CoreFoundation {

// Marks a container as being converted to a framework value on this thread. A container that
// holds itself, directly or further down, is met again while its own conversion runs: such a
// repeat converts to nil instead of recursing without end.
//
// Each nested container converts in a call of its own, so the nesting is bounded: a container
// nested deeper than kMaxDepth containers raises StackOverflowException, which the caller can
// catch, instead of running the stack out. That is twice what a property list file may nest. A
// level takes some 300 bytes of stack, and some 1.5 KiB in the sanitizer build: the deepest
// conversion takes about 150 KiB, and 750 KiB there, under 1 MiB and well inside a thread's stack.
//
// The guards of a thread are linked through the stack, innermost first; the thread keeps only a
// plain pointer to the innermost, which has no destructor. So a conversion from a thread-local
// destructor at the thread's end, or from a static destructor at exit, finds nothing destroyed.
class ConversionGuard {
 public:
  static constexpr int kMaxDepth = 512;

  explicit ConversionGuard(CFTypeRef container)
      : container_(container), outer_(innermost), depth_(outer_ ? outer_->depth_ + 1 : 1) {
    repeated_ = IsOpen(container);
    if (repeated_) return;
    if (depth_ > kMaxDepth) throw fw::StackOverflowException();
    innermost = this;
  }
  ~ConversionGuard() {
    if (!repeated_) innermost = outer_;
  }
  ConversionGuard(const ConversionGuard&) = delete;
  ConversionGuard& operator=(const ConversionGuard&) = delete;

  // True when the container is already being converted further up.
  bool Repeated() const { return repeated_; }

 private:
  static bool IsOpen(CFTypeRef container) {
    for (const ConversionGuard* guard = innermost; guard != nullptr; guard = guard->outer_) {
      if (guard->container_ == container) return true;
    }
    return false;
  }

  static inline constinit thread_local const ConversionGuard* innermost = nullptr;

  CFTypeRef container_;
  const ConversionGuard* outer_;
  int depth_;
  bool repeated_ = false;
};

}  // namespace CoreFoundation
