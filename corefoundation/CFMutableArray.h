#pragma once

#include <memory>

#include "corefoundation/CFArray.h"

namespace CoreFoundation {

// A mutable platform array. The edits are defined on a mutable platform array; on an immutable
// one the platform refuses them and nothing changes.
class CFMutableArray : public CFArray {
 public:
  // A new empty mutable array of at most `capacity` elements (0: no limit).
  static std::shared_ptr<CFMutableArray> New(CFIndex capacity);
  static std::shared_ptr<CFMutableArray> New(CFTypeRef ref, bool hasOwnership);

  // Adds `value`'s platform object at the end. NilObjectException for a nil value or one holding
  // null; nothing on a wrapper holding null.
  virtual void Append(const std::shared_ptr<CFType>& value);
  using CFArray::Constructor;
  virtual void Constructor(CFIndex capacity);
  using CFArray::Value;
  // The assigning form of Value: replaces the element at `index`. The bounds check comes first
  // (OutOfBoundsException), then the value's (NilObjectException); it never appends.
  virtual void Value(CFIndex index, const std::shared_ptr<CFType>& value);

 protected:
  friend class CFType;
  CFMutableArray() = default;

 private:
  CFMutableArrayRef MutableReference() const;
};

}  // namespace CoreFoundation
