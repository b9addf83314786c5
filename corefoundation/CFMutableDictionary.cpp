/*
 * Creates and edits mutable platform dictionaries, reusing CFDictionary's callback tables and
 * ReferenceOf. Each edit quietly skips a wrapper holding null and any nil or null key or value
 * instead of raising, so no null reference reaches the platform.
 */
#include "corefoundation/CFMutableDictionary.h"

namespace CoreFoundation {

std::shared_ptr<CFMutableDictionary> CFMutableDictionary::New() {
  return Construct<CFMutableDictionary>();
}

std::shared_ptr<CFMutableDictionary> CFMutableDictionary::New(
    const std::shared_ptr<CFDictionary>& other) {
  return Construct<CFMutableDictionary>(other);
}

std::shared_ptr<CFMutableDictionary> CFMutableDictionary::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFMutableDictionary>(ref, hasOwnership);
}

CFMutableDictionaryRef CFMutableDictionary::MutableReference() const {
  return static_cast<CFMutableDictionaryRef>(const_cast<void*>(Reference()));
}

void CFMutableDictionary::Constructor() {
  // A missing callback table raises before any dictionary is created.
  const auto* keyCallbacks = static_cast<const CFDictionaryKeyCallBacks*>(
      DefaultCallbacks("kCFTypeDictionaryKeyCallBacks"));
  const auto* valueCallbacks = static_cast<const CFDictionaryValueCallBacks*>(
      DefaultCallbacks("kCFTypeDictionaryValueCallBacks"));
  // Capacity 0 puts no limit on the number of entries.
  CFType::Constructor(CFDictionaryCreateMutable(nullptr, 0, keyCallbacks, valueCallbacks), true);
}

void CFMutableDictionary::Constructor(const std::shared_ptr<CFDictionary>& other) {
  const CFTypeRef source = ReferenceOf(other);
  // A nil or null source leaves the wrapper holding null, unlike New() without arguments, which
  // gives an empty dictionary.
  if (!source) return;
  CFType::Constructor(
      CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(source)), true);
}

void CFMutableDictionary::Clear() {
  if (IsNULL()) return;
  CFDictionaryRemoveAllValues(MutableReference());
}

void CFMutableDictionary::Remove(const std::shared_ptr<CFType>& key) {
  const CFTypeRef ref = ReferenceOf(key);
  if (IsNULL() || !ref) return;
  // Removing a key the dictionary lacks changes nothing.
  CFDictionaryRemoveValue(MutableReference(), ref);
}

void CFMutableDictionary::Value(const std::shared_ptr<CFType>& key,
                                const std::shared_ptr<CFType>& value) {
  const CFTypeRef keyRef = ReferenceOf(key);
  const CFTypeRef valueRef = ReferenceOf(value);
  // A nil value is ignored rather than treated as a removal; Remove is the only way to drop an
  // entry.
  if (IsNULL() || !keyRef || !valueRef) return;
  // An equal key already present keeps its place and takes the new value; otherwise the entry is
  // added.
  CFDictionarySetValue(MutableReference(), keyRef, valueRef);
}

}  // namespace CoreFoundation
