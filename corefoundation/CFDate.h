#pragma once

#include <memory>

#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFType.h"
#include "framework/core/Date.h"

namespace CoreFoundation {

// A platform date: one point in time, held as an absolute time in seconds since the platform's
// reference date. Converts to and from the framework's Date through the platform's 1904 offset,
// with no time zone applied either way.
class CFDate : public CFType, public CFPropertyList {
 public:
  // A date of the current time.
  static std::shared_ptr<CFDate> New();
  // A date of d's point in time; nil d means a new Date, now.
  static std::shared_ptr<CFDate> New(const std::shared_ptr<fw::Date>& d);
  static std::shared_ptr<CFDate> New(double absoluteTime);
  // A wrapper of a platform date (the ownership rule of CFType::New).
  static std::shared_ptr<CFDate> New(CFTypeRef ref, bool hasOwnership);

  CFTypeID Event_ClassID() const override;
  // A Variant holding a new Date of the object's time; nil where Operator_ConvertToDate is.
  fw::Variant Event_VariantValue() const override;
  // The platform's absolute time of the date; NaN (no time) when the object holds null, which
  // never reaches the platform.
  virtual double AbsoluteTime() const;
  using CFType::Constructor;
  virtual void Constructor(const std::shared_ptr<fw::Date>& d);
  virtual void Constructor(double absoluteTime);
  // A new Date at every call. Nil when there is no time that a Date can hold: the object holds
  // null, or its absolute time is NaN, infinite or beyond Date's range.
  // (CFType's Operator_Convert already answers the conversion to a bare reference.)
  virtual std::shared_ptr<fw::Date> Operator_ConvertToDate() const;

  void Constructor();

  static CFTypeID ClassID();
  static double CurrentAbsoluteTime();

  CFTypeRef Reference() const override { return CFType::Reference(); }

 protected:
  friend class CFType;
  CFDate() = default;

 private:
  // Seconds from 1904-01-01 to the platform's reference date; 0.0 when the platform's constant
  // is missing.
  static double AbsoluteTimeIntervalSince1904();
};

}  // namespace CoreFoundation
