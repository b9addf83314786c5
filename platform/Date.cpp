// Dates: a point in time as seconds since 2001-01-01 00:00:00 GMT.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/Boundary.h"
#include "platform/Runtime.h"

// Stores a date as a double of seconds and registers it with the runtime's type table, whose
// callbacks give date equality, hashing and description. CFDateCreate allocates through Guarded
// and sets the time afterwards, returning nullptr if allocation yields nothing.
// CFDateGetAbsoluteTime reads the time back. NaN dates compare equal to each other and -0.0 hashes
// like 0.0, so equal dates hash alike.
struct CFPlatformDate : cfp::Object {
  CFAbsoluteTime time = 0.0;
};

namespace cfp {
namespace {

const CFPlatformDate* AsDate(CFTypeRef cf) {
  // Null or any object of another type yields nullptr, which callers turn into a default.
  if (cf == nullptr || AsObject(cf)->typeID != kDateTypeID) return nullptr;
  return static_cast<const CFPlatformDate*>(cf);
}

// NaN equals NaN, so that a date equals itself and equal dates hash alike.
bool DatesEqual(const Object* a, const Object* b) {
  const double x = static_cast<const CFPlatformDate*>(a)->time;
  const double y = static_cast<const CFPlatformDate*>(b)->time;
  return x == y || (std::isnan(x) && std::isnan(y));
}

CFHashCode HashDate(const Object* object) {
  double time = static_cast<const CFPlatformDate*>(object)->time;
  if (std::isnan(time)) return 0x7ff8;
  if (time == 0.0) time = 0.0;  // -0.0 equals 0.0
  uint64_t bits;
  std::memcpy(&bits, &time, sizeof bits);
  // Folds high bits into low ones, so exponent and upper mantissa bits still count if the hash is
  // narrowed.
  return static_cast<CFHashCode>(bits ^ (bits >> 29));
}

// The calendar form is given for times a calendar can show; the seconds always.
std::u16string DescribeDate(const Object* object) {
  const double time = static_cast<const CFPlatformDate*>(object)->time;
  char text[96];
  std::snprintf(text, sizeof text, "%.17g", time);
  std::u16string description = u"<CFDate " + AddressText(object) + u">{time = " + Widen(text);
  // The bound keeps the shifted seconds small enough for time_t and gmtime_r; beyond it, and for
  // NaN or infinity, only the seconds are shown.
  if (std::isfinite(time) && std::fabs(time) < 1e15) {
    // floor rounds down, not toward zero, so -0.5 becomes -1, the second before the epoch; the
    // offset rebases onto gmtime_r's 1970 count.
    const auto seconds = static_cast<std::time_t>(std::floor(time)) + 978307200;
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) != nullptr &&
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc) != 0) {
      description += u", date = " + Widen(text);
    }
  }
  return description + u"}";
}

const TypeClass kDateClass{kDateTypeID, "CFDate",     DestroyAs<CFPlatformDate>, DatesEqual,
                           HashDate,    DescribeDate, Holds::kNoObjects};
PLATFORM_REGISTER_TYPE(kDateClass)

}  // namespace
}  // namespace cfp

extern "C" {

CFTypeID CFDateGetTypeID(void) { return cfp::kDateTypeID; }

CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at) {
  (void)allocator;
  auto* date = cfp::Guarded([] { return cfp::NewObject<CFPlatformDate>(cfp::kDateTypeID); });
  if (date == nullptr) return nullptr;
  date->time = at;
  return date;
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
  const CFPlatformDate* date = cfp::AsDate(theDate);
  // A non-date gives 0.0, indistinguishable from a date at the epoch.
  return date != nullptr ? date->time : 0.0;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count() - kCFAbsoluteTimeIntervalSince1970;
}

}  // extern "C"
