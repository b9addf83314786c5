#pragma once

#include <memory>

#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFType.h"
#include "framework/core/CFStringRef.h"

namespace CoreFoundation {

// An immutable platform string; carries text between framework strings and platform strings.
class CFString : public CFType, public CFPropertyList {
 public:
  // A new platform string with the text of `s`.
  static std::shared_ptr<CFString> New(const fw::String& s);
  // A wrapper of a platform string (the ownership rule of CFType::New).
  static std::shared_ptr<CFString> New(CFTypeRef ref, bool hasOwnership);
  // A wrapper over the same platform string as `ref`, with a retain of its own.
  static std::shared_ptr<CFString> From(const fw::CFStringRef& ref);

  static CFTypeID ClassID();

  CFTypeID Event_ClassID() const override;
  fw::Variant Event_VariantValue() const override;

  using CFType::Constructor;
  virtual void Constructor(const fw::String& s);
  // Conversion from the framework value: adopts a retain of its own of `ref`'s string. The
  // null reference gives a wrapper holding null, without a platform call.
  virtual void Operator_Convert(const fw::CFStringRef& ref);
  using CFType::Operator_Convert;
  // Conversion to the framework value, which holds a retain of its own; null when IsNULL.
  // (CFType's Operator_Convert already answers the conversion to a bare reference, and C++
  // cannot overload on the result alone.)
  virtual fw::CFStringRef Operator_ConvertToCFStringRef() const;

  operator fw::CFStringRef() const { return Operator_ConvertToCFStringRef(); }

  fw::String StringValue() const;

  CFTypeRef Reference() const override { return CFType::Reference(); }

 protected:
  friend class CFType;
  CFString() = default;

 private:
  fw::String GetStringValue() const;
};

}  // namespace CoreFoundation
