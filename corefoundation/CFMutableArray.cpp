/*
 * Adds creation and in-place editing to the platform array wrapper, working through a mutable
 * reference obtained by casting const away from the held reference.
 */
#include "corefoundation/CFMutableArray.h"

#include "framework/core/Exceptions.h"

namespace CoreFoundation {

std::shared_ptr<CFMutableArray> CFMutableArray::New(CFIndex capacity) {
  return Construct<CFMutableArray>(capacity);
}

std::shared_ptr<CFMutableArray> CFMutableArray::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFMutableArray>(ref, hasOwnership);
}

CFMutableArrayRef CFMutableArray::MutableReference() const {
  return static_cast<CFMutableArrayRef>(const_cast<void*>(Reference()));
}

void CFMutableArray::Constructor(CFIndex capacity) {
  // The callback table comes from CFArray's DefaultCallbacks and is passed to the platform with
  // the capacity.
  const auto* callbacks = static_cast<const CFArrayCallBacks*>(DefaultCallbacks());
  CFType::Constructor(CFArrayCreateMutable(nullptr, capacity, callbacks), true);
}

void CFMutableArray::Append(const std::shared_ptr<CFType>& value) {
  const CFMutableArrayRef array = MutableReference();
  // ElementReference runs before the null-wrapper test, so an unusable value is rejected even when
  // the wrapper holds null.
  const CFTypeRef element = ElementReference(value);
  if (!array) return;
  CFArrayAppendValue(array, element);
}

void CFMutableArray::Value(CFIndex index, const std::shared_ptr<CFType>& value) {
  // With three elements only indexes 0 to 2 pass, so an empty array rejects every index and this
  // form never appends.
  if (index < 0 || index >= Count()) throw fw::OutOfBoundsException();
  CFArraySetValueAtIndex(MutableReference(), index, ElementReference(value));
}

}  // namespace CoreFoundation
