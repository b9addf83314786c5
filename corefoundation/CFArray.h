#pragma once

#include <memory>

#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFType.h"
#include "framework/core/Array.h"
#include "framework/core/MemoryBlock.h"

namespace CoreFoundation {

// An immutable platform array of platform objects.
class CFArray : public CFType, public CFPropertyList {
 public:
  using Values = fw::ArrayPtr<std::shared_ptr<CFType>>;

  // A new immutable platform array of the values' platform objects, in index order.
  static std::shared_ptr<CFArray> New(const Values& values);
  static std::shared_ptr<CFArray> New(CFTypeRef ref, bool hasOwnership);

  static CFTypeID ClassID();

  CFTypeID Event_ClassID() const override;
  // A framework array of the elements' values, nested containers converted in turn. A container
  // met again inside its own conversion (one that holds itself) gives nil there. Containers nested
  // deeper than ConversionGuard::kMaxDepth (512) raise fw::StackOverflowException.
  fw::Variant Event_VariantValue() const override;

  // An immutable copy, a CFArray also for a mutable array; holds null when this does.
  virtual std::shared_ptr<CFArray> Clone() const;
  using CFType::Constructor;
  // Raises NilObjectException for a nil array, a nil element or one holding null, and when the
  // platform's callback table cannot be found: no platform array is made then.
  virtual void Constructor(const Values& values);

 protected:
  // The platform's callback table for arrays of platform objects; NilObjectException when the
  // Carbon bundle is nil or the table cannot be found, since without it the platform array
  // would neither retain its elements nor compare them by content.
  virtual const void* DefaultCallbacks() const;

 public:
  // The element at `index` as an object of its own class; OutOfBoundsException outside
  // 0 to Count - 1, checked first.
  virtual std::shared_ptr<CFType> Value(CFIndex index) const;

  CFIndex Count() const;

  CFTypeRef Reference() const override { return CFType::Reference(); }

 protected:
  friend class CFType;
  CFArray() = default;

  // The C array of the values' references, a pointer-sized slot each (8 bytes here): element i
  // at byte offset 8 * i. Nil for an empty array.
  static std::shared_ptr<fw::MemoryBlock> GetValuesAsCArray(const Values& values);
  // The reference of an element that goes to the platform: NilObjectException for nil or null.
  static CFTypeRef ElementReference(const std::shared_ptr<CFType>& element);
  CFArrayRef ArrayReference() const;
};

}  // namespace CoreFoundation
