#pragma once

#include <utility>

#include "framework/core/String.h"
#include "platform/CFPlatform.h"

namespace fw {

// Holds one retain of a platform reference, or nothing. The two ways in say who paid for the
// retain: Adopt takes over the caller's (a Create or Copy result), Retain takes one of its own
// (a Get result). A copy takes another retain; destroying or overwriting gives one back.
template <class Ref>
class PlatformRef {
 public:
  PlatformRef() = default;
  PlatformRef(std::nullptr_t) {}

  static PlatformRef Adopt(Ref ref) { return PlatformRef(ref); }
  static PlatformRef Retain(Ref ref) {
    if (ref) CFRetain(ref);
    return PlatformRef(ref);
  }

  PlatformRef(const PlatformRef& other) : ref_(other.ref_) {
    if (ref_) CFRetain(ref_);
  }
  PlatformRef(PlatformRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  PlatformRef& operator=(PlatformRef other) noexcept {
    std::swap(ref_, other.ref_);
    return *this;
  }
  ~PlatformRef() {
    if (ref_) CFRelease(ref_);
  }

  Ref Get() const { return ref_; }
  bool IsNull() const { return ref_ == nullptr; }
  explicit operator bool() const { return ref_ != nullptr; }

  // Hands the retain to the caller, who must give it back.
  [[nodiscard]] Ref Detach() { return std::exchange(ref_, nullptr); }

  friend bool operator==(const PlatformRef& a, const PlatformRef& b) { return a.ref_ == b.ref_; }

 private:
  explicit PlatformRef(Ref ref) : ref_(ref) {}
  Ref ref_ = nullptr;
};

// The framework's value for a platform string reference.
using CFStringRef = PlatformRef<::CFStringRef>;

// A new platform string with the text of `s`, read by its encoding tag (a string without one
// is read as UTF-8 when it is valid UTF-8, else as ISO Latin 1). The null reference when the
// bytes are not valid in the tagged encoding or the platform does not know that encoding.
CFStringRef StringToCFString(const String& s);

// The text of a platform string as a new UTF-8 string; the caller keeps its retain. The null
// reference gives the empty string.
String StringFromCFString(::CFStringRef ref);
inline String StringFromCFString(const CFStringRef& ref) { return StringFromCFString(ref.Get()); }

}  // namespace fw
