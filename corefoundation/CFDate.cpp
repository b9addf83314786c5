/*
 * Converts between platform dates and framework Dates. A platform date counts seconds from the
 * platform's reference date, while a Date's TotalSeconds is shifted from it by the interval read
 * from the Carbon bundle's kCFAbsoluteTimeIntervalSince1904 constant, so each direction adds or
 * subtracts that interval. Every constructor ends in Constructor(double), the only place a
 * platform date is created.
 */
#include "corefoundation/CFDate.h"

#include <cmath>
#include <limits>

#include "corefoundation/CFBundle.h"
#include "corefoundation/SharedValue.h"
#include "framework/core/Exceptions.h"

namespace CoreFoundation {

std::shared_ptr<CFDate> CFDate::New() {
  std::shared_ptr<CFDate> date = Create<CFDate>();
  date->Constructor();
  return date;
}

std::shared_ptr<CFDate> CFDate::New(const std::shared_ptr<fw::Date>& d) {
  return Construct<CFDate>(d);
}

std::shared_ptr<CFDate> CFDate::New(double absoluteTime) { return Construct<CFDate>(absoluteTime); }

std::shared_ptr<CFDate> CFDate::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFDate>(ref, hasOwnership);
}

CFTypeID CFDate::Event_ClassID() const { return ClassID(); }

fw::Variant CFDate::Event_VariantValue() const { return fw::Variant(Operator_ConvertToDate()); }

double CFDate::AbsoluteTime() const {
  const CFTypeRef ref = Reference();
  // A null reference is answered with NaN instead of being passed to the platform.
  if (!ref) return std::numeric_limits<double>::quiet_NaN();
  return CFDateGetAbsoluteTime(static_cast<CFDateRef>(ref));
}

void CFDate::Constructor() { Constructor(CurrentAbsoluteTime()); }

void CFDate::Constructor(const std::shared_ptr<fw::Date>& d) {
  const std::shared_ptr<fw::Date> date = d ? d : std::make_shared<fw::Date>();
  const double totalSeconds = date->TotalSeconds();
  Constructor(totalSeconds - AbsoluteTimeIntervalSince1904());
}

void CFDate::Constructor(double absoluteTime) {
  // The created platform date is handed over with ownership (true).
  CFType::Constructor(CFDateCreate(nullptr, absoluteTime), true);
}

std::shared_ptr<fw::Date> CFDate::Operator_ConvertToDate() const {
  auto date = std::make_shared<fw::Date>();
  const double absoluteTime = AbsoluteTime();
  // The NaN from a null object stays NaN after the addition, and NaN fails the range test below
  // because every comparison with it is false, so the result is nil.
  const double totalSeconds = absoluteTime + AbsoluteTimeIntervalSince1904();
  // Tested before Date converts the seconds to whole ones, where NaN, an infinity or a value
  // past every 64-bit integer would be undefined behaviour.
  if (!(std::fabs(totalSeconds) <= fw::Date::kTotalSecondsLimit)) return nullptr;
  date->SetTotalSeconds(totalSeconds);
  return date;
}

CFTypeID CFDate::ClassID() {
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFDateGetTypeID()); });
}

double CFDate::CurrentAbsoluteTime() { return CFAbsoluteTimeGetCurrent(); }

double CFDate::AbsoluteTimeIntervalSince1904() {
  // The interval is computed once per process by the lambda and reused afterwards.
  static auto& interval = NewProcessValue<double>();
  return interval.Get([] {
    const std::shared_ptr<CFBundle> carbon = CFBundle::CarbonFramework();
    // A nil Carbon bundle raises inside the computation.
    if (!carbon) throw fw::NilObjectException();
    void* address = carbon->DataPointerNotRetained("kCFAbsoluteTimeIntervalSince1904");
    // The symbol's address holds the double itself, read in place; a missing symbol gives 0.0,
    // which leaves both conversions unshifted.
    return address ? *static_cast<const double*>(address) : 0.0;
  });
}

}  // namespace CoreFoundation
