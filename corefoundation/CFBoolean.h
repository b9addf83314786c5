#pragma once

#include <memory>

#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFType.h"

namespace CoreFoundation {

// The platform's true and false objects. There is no constructor of its own: the layer hands out
// one shared object for each value, made on first use from the platform's constant.
class CFBoolean : public CFType, public CFPropertyList {
 public:
  // A wrapper of a platform Boolean (the ownership rule of CFType::New).
  static std::shared_ptr<CFBoolean> New(CFTypeRef ref, bool hasOwnership);

  CFTypeID Event_ClassID() const override;
  fw::Variant Event_VariantValue() const override;
  // The object as a Boolean: false when it holds null. (CFType's Operator_Convert already
  // answers the conversion to a bare reference, and C++ cannot overload on the result alone.)
  virtual bool Operator_ConvertToBoolean() const;

  explicit operator bool() const { return Operator_ConvertToBoolean(); }

  static CFTypeID ClassID();
  // The same object at every call; it holds null when the platform's constant is missing, and
  // is nil only when its first computation raised.
  static std::shared_ptr<CFBoolean> GetFalse();
  static std::shared_ptr<CFBoolean> GetTrue();

  CFTypeRef Reference() const override { return CFType::Reference(); }

 protected:
  friend class CFType;
  CFBoolean() = default;

 private:
  static std::shared_ptr<CFBoolean> Get(bool value);
};

}  // namespace CoreFoundation
