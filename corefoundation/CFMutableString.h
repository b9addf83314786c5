#pragma once

#include <memory>

#include "corefoundation/CFString.h"

namespace CoreFoundation {

// A mutable platform string, edited in place. The edits are defined for a mutable platform
// string; on a wrapper holding null they do nothing.
class CFMutableString : public CFString {
 public:
  // A new mutable string with the text of `s`, without a length limit.
  static std::shared_ptr<CFMutableString> New(const fw::String& s);
  // A new, empty mutable string of at most `capacity` UTF-16 units (0: no limit).
  static std::shared_ptr<CFMutableString> New(CFIndex capacity);
  static std::shared_ptr<CFMutableString> New(CFTypeRef ref, bool hasOwnership);

  using CFString::Constructor;
  void Constructor(const fw::String& s) override;
  virtual void Constructor(CFIndex capacity);

  virtual void Append(const fw::String& s);
  // Case mapping by the rules of the system locale.
  virtual void ToLowercase();
  virtual void ToUppercase();

 protected:
  friend class CFType;
  CFMutableString() = default;

 private:
  CFMutableStringRef MutableReference() const;
};

}  // namespace CoreFoundation
