#pragma once

#include <memory>

#include "corefoundation/CFType.h"

namespace CoreFoundation {

// The platform's null object. Whatever reference an object was made with, it answers with the one
// platform null reference, read once from the platform's constant; the reference it was made with
// is still the one it owns and gives back.
class CFNull : public CFType {
 public:
  // A wrapper of a platform null (the ownership rule of CFType::New).
  static std::shared_ptr<CFNull> New(CFTypeRef ref, bool hasOwnership);

  CFTypeID Event_ClassID() const override;
  // Nil: null has no framework value.
  fw::Variant Event_VariantValue() const override;

  static CFTypeID ClassID();

  // The shared platform null reference; null when the platform's constant is missing.
  CFTypeRef Reference() const override;

 protected:
  friend class CFType;
  CFNull() = default;

 private:
  static CFTypeRef NewCFNullRef();
  static CFTypeRef CFNullRef();
};

}  // namespace CoreFoundation
