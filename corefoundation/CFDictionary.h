#pragma once

#include <memory>

#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFType.h"
#include "framework/core/Array.h"
#include "framework/core/String.h"

namespace CoreFoundation {

// An immutable platform dictionary of platform objects. A wrapper holding null and nil arguments
// give neutral results (false, 0, nil, the caller's default, an empty array), as do key and
// value objects that hold null: the platform is never handed a null reference.
class CFDictionary : public CFType, public CFPropertyList {
 public:
  using Objects = fw::ArrayPtr<std::shared_ptr<CFType>>;

  // An immutable copy of `other`; holds null when other is nil or holds null.
  static std::shared_ptr<CFDictionary> New(const std::shared_ptr<CFDictionary>& other);
  // keys(i) mapped to values(i). NilObjectException for a nil array, a nil element or one
  // holding null, and when the platform's callback tables cannot be found;
  // OutOfBoundsException, first, when the arrays differ in length.
  static std::shared_ptr<CFDictionary> New(const Objects& keys, const Objects& values);
  static std::shared_ptr<CFDictionary> New(CFTypeRef ref, bool hasOwnership);

  static CFTypeID ClassID();

  CFTypeID Event_ClassID() const override;
  // A framework Dictionary of the entries' values, nested containers converted in turn. A
  // container met again inside its own conversion (one that holds itself) gives nil there.
  // Containers nested deeper than ConversionGuard::kMaxDepth (512) raise
  // fw::StackOverflowException.
  fw::Variant Event_VariantValue() const override;

  using CFType::Constructor;
  virtual void Constructor(const std::shared_ptr<CFDictionary>& other);
  virtual void Constructor(const Objects& keys, const Objects& values);
  virtual bool HasKey(const std::shared_ptr<CFType>& key) const;
  virtual bool HasValue(const std::shared_ptr<CFType>& value) const;
  // The keys as objects of their own classes, in the platform's order; never nil.
  virtual Objects Keys() const;
  // The value of `key`, or the very object `defaultValue` when there is none.
  virtual std::shared_ptr<CFType> Lookup(const std::shared_ptr<CFType>& key,
                                         const std::shared_ptr<CFType>& defaultValue) const;
  virtual std::shared_ptr<CFType> Value(const std::shared_ptr<CFType>& key) const;

  CFIndex Count() const;

  CFTypeRef Reference() const override { return CFType::Reference(); }

 protected:
  friend class CFType;
  CFDictionary() = default;

  // The platform's callback table of that name; NilObjectException when the Carbon bundle is
  // nil or the table cannot be found, since without it the platform dictionary would neither
  // retain its entries nor find keys by content.
  static const void* DefaultCallbacks(const fw::String& name);
  // The reference of a key or value, null for nil.
  static CFTypeRef ReferenceOf(const std::shared_ptr<CFType>& object);
  CFDictionaryRef DictionaryReference() const;
};

}  // namespace CoreFoundation
