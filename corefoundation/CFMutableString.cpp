/*
 * Creates and edits mutable platform strings. The string constructor first builds an empty mutable
 * string without a length limit and then appends s to it, so both constructors share one creation
 * path. Case changes work in place with the platform's system locale.
 */
#include "corefoundation/CFMutableString.h"

namespace CoreFoundation {

std::shared_ptr<CFMutableString> CFMutableString::New(const fw::String& s) {
  return Construct<CFMutableString>(s);
}

std::shared_ptr<CFMutableString> CFMutableString::New(CFIndex capacity) {
  return Construct<CFMutableString>(capacity);
}

std::shared_ptr<CFMutableString> CFMutableString::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFMutableString>(ref, hasOwnership);
}

void CFMutableString::Constructor(CFIndex capacity) {
  CFType::Constructor(CFStringCreateMutable(nullptr, capacity), true);
}

void CFMutableString::Constructor(const fw::String& s) {
  // Capacity 0 puts no limit on the length, so any s fits in the following Append.
  Constructor(CFIndex{0});
  Append(s);
}

CFMutableStringRef CFMutableString::MutableReference() const {
  return static_cast<CFMutableStringRef>(const_cast<void*>(Reference()));
}

void CFMutableString::Append(const fw::String& s) {
  // The conversion runs before the null-wrapper test, but its result is used only once both checks
  // pass.
  const fw::CFStringRef appended = fw::StringToCFString(s);
  // Neither a null wrapper nor a string the framework could not convert reaches the platform.
  if (IsNULL() || appended.IsNull()) return;
  CFStringAppend(MutableReference(), appended.Get());
}

void CFMutableString::ToLowercase() {
  // Case mapping uses the system locale; a null locale or a null wrapper leaves the string
  // unchanged.
  CFLocaleRef locale = CFLocaleGetSystem();
  if (!locale || IsNULL()) return;
  CFStringLowercase(MutableReference(), locale);
}

void CFMutableString::ToUppercase() {
  // ToUppercase follows the same locale and null rules as ToLowercase.
  CFLocaleRef locale = CFLocaleGetSystem();
  if (!locale || IsNULL()) return;
  CFStringUppercase(MutableReference(), locale);
}

}  // namespace CoreFoundation
