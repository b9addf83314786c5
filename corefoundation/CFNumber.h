#pragma once

#include <cstdint>
#include <memory>

#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFType.h"
#include "framework/core/Variant.h"

namespace CoreFoundation {

// A platform number: made from a Double, Single, Integer or Int64 Variant, read back as a Double,
// a 64- or 32-bit integer or a Variant whose kind follows the platform's number type.
class CFNumber : public CFType, public CFPropertyList {
 public:
  // A new platform number of the Variant's value; TypeMismatchException for any other kind.
  static std::shared_ptr<CFNumber> New(const fw::Variant& value);
  // A wrapper of a platform number (the ownership rule of CFType::New).
  static std::shared_ptr<CFNumber> New(CFTypeRef ref, bool hasOwnership);

  CFTypeID Event_ClassID() const override;
  // Value.
  fw::Variant Event_VariantValue() const override;
  using CFType::Constructor;
  virtual void Constructor(const fw::Variant& value);

  static CFTypeID ClassID();
  // The platform's special numbers: the same object at every call; nil when the platform's
  // constant is missing or the first computation raised.
  static std::shared_ptr<CFNumber> NaN();
  static std::shared_ptr<CFNumber> NegativeInfinity();
  static std::shared_ptr<CFNumber> PositiveInfinity();

  // The number converted by the platform; what it stored also when it reports the conversion
  // as inexact (a fraction cut toward zero, a value clamped to the range). 0 when IsNULL.
  double DoubleValue() const;
  int64_t Int64Value() const;
  int32_t IntegerValue() const;
  bool IsFloat() const;
  // The platform's number type code; 0 when IsNULL.
  int32_t Type() const;
  // Double for the floating types, Int64 for the 64-bit integer types (long, CFIndex and
  // NSInteger are 64 bits wide here), Integer for the narrower ones; nil when IsNULL or when
  // the platform cannot give the number exactly in that kind.
  fw::Variant Value() const;

  CFTypeRef Reference() const override { return CFType::Reference(); }

 protected:
  friend class CFType;
  CFNumber() = default;

 private:
  static std::shared_ptr<CFNumber> SpecialValue(const fw::String& name);

  double GetDoubleValue() const;
  int64_t GetInt64Value() const;
  int32_t GetIntegerValue() const;
  bool GetIsFloat() const;
  int32_t GetType() const;
  fw::Variant GetValue() const;
  CFNumberRef NumberReference() const;
};

}  // namespace CoreFoundation
