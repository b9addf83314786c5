// Numbers: each keeps its value exactly as made (a 64-bit integer or a double) and the type code
// it was made with. Reading converts, reporting every conversion that loses value or range.
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/Boundary.h"
#include "platform/Runtime.h"

// Only the field that isFloat selects holds the value; type records the code the number was made
// with, for GetType, GetByteSize and descriptions, and takes no part in conversion.
struct CFPlatformNumber : cfp::Object {
  CFNumberType type = 0;
  bool isFloat = false;
  SInt64 integer = 0;  // the value of an integer type
  Float64 real = 0.0;  // the value of a floating type
};

namespace cfp {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The three special values are built at compile time with their double already in place, and are
// handed out as kCFNumberNaN and the two infinity constants.
constinit CFPlatformNumber nanObject{{kNumberTypeID, 1, true}, kCFNumberFloat64Type, true, 0, kNaN};
constinit CFPlatformNumber negativeInfinityObject{
    {kNumberTypeID, 1, true}, kCFNumberFloat64Type, true, 0, -kInfinity};
constinit CFPlatformNumber positiveInfinityObject{
    {kNumberTypeID, 1, true}, kCFNumberFloat64Type, true, 0, kInfinity};

enum class Kind { Integer, Float32, Float64 };

struct TypeInfo {
  const char* name;
  Kind kind;
  CFIndex size;
};

// Indexed by type code; 10, 14 and 15 are long-sized (64 bits here), 16 a double.
constexpr TypeInfo kTypes[] = {
    {nullptr, Kind::Integer, 0},
    {"kCFNumberSInt8Type", Kind::Integer, 1},
    {"kCFNumberSInt16Type", Kind::Integer, 2},
    {"kCFNumberSInt32Type", Kind::Integer, 4},
    {"kCFNumberSInt64Type", Kind::Integer, 8},
    {"kCFNumberFloat32Type", Kind::Float32, 4},
    {"kCFNumberFloat64Type", Kind::Float64, 8},
    {"kCFNumberCharType", Kind::Integer, 1},
    {"kCFNumberShortType", Kind::Integer, 2},
    {"kCFNumberIntType", Kind::Integer, 4},
    {"kCFNumberLongType", Kind::Integer, sizeof(long)},
    {"kCFNumberLongLongType", Kind::Integer, 8},
    {"kCFNumberFloatType", Kind::Float32, 4},
    {"kCFNumberDoubleType", Kind::Float64, 8},
    {"kCFNumberCFIndexType", Kind::Integer, sizeof(CFIndex)},
    {"kCFNumberNSIntegerType", Kind::Integer, sizeof(long)},
    {"kCFNumberCGFloatType", Kind::Float64, 8},
};

// Code 0 and codes past kCFNumberMaxType have no entry, so creating or reading with them fails
// before kTypes is indexed.
const TypeInfo* FindType(CFNumberType type) {
  return type >= 1 && type <= kCFNumberMaxType ? &kTypes[type] : nullptr;
}

const CFPlatformNumber* AsNumber(CFTypeRef cf) {
  // An object of any other type reads as no number, so the public calls answer their zero value
  // for it.
  if (cf == nullptr || AsObject(cf)->typeID != kNumberTypeID) return nullptr;
  return static_cast<const CFPlatformNumber*>(cf);
}

// 2^63: the first double past the range of a 64-bit integer.
constexpr double kTwoTo63 = 9223372036854775808.0;

// The double equal to a 64-bit integer, when there is one.
bool ExactInteger(double value, SInt64& integer) {
  // The negated range test also rejects NaN, whose comparisons are all false; -2^63 passes but
  // 2^63 does not, and 3.5 fails because truncation changes it.
  if (!(value >= -kTwoTo63 && value < kTwoTo63) || std::trunc(value) != value) return false;
  integer = static_cast<SInt64>(value);
  return true;
}

// memcpy places no alignment demand on at; each size is read as a signed integer and widened to 64
// bits, and any size other than 1, 2 or 4 is read as 8.
SInt64 ReadInteger(const void* at, CFIndex size) {
  switch (size) {
    case 1: {
      int8_t v;
      std::memcpy(&v, at, 1);
      return v;
    }
    case 2: {
      int16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
    default: {
      int64_t v;
      std::memcpy(&v, at, 8);
      return v;
    }
  }
}

template <class Int>
bool StoreInteger(SInt64 value, void* at) {
  constexpr SInt64 low = std::numeric_limits<Int>::min();
  constexpr SInt64 high = std::numeric_limits<Int>::max();
  // Clamps to the target range and reports whether the value fitted: 300 as int8_t stores 127 and
  // returns false.
  const Int stored = static_cast<Int>(value < low ? low : (value > high ? high : value));
  std::memcpy(at, &stored, sizeof stored);
  return value >= low && value <= high;
}

bool StoreInteger(SInt64 value, CFIndex size, void* at) {
  switch (size) {
    case 1:
      return StoreInteger<int8_t>(value, at);
    case 2:
      return StoreInteger<int16_t>(value, at);
    case 4:
      return StoreInteger<int32_t>(value, at);
    default:
      return StoreInteger<int64_t>(value, at);
  }
}

// A double as an integer: the fraction cut toward zero, the range's nearer end beyond it, 0 for
// NaN. Never converts a value the integer cannot hold (undefined behaviour).
bool StoreRealAsInteger(double value, CFIndex size, void* at) {
  if (std::isnan(value)) {
    StoreInteger(0, size, at);
    return false;
  }
  // The 64-bit limit passed on here is clamped again by StoreInteger when the target is narrower.
  if (value >= kTwoTo63 || value < -kTwoTo63) {
    StoreInteger(
        value > 0 ? std::numeric_limits<SInt64>::max() : std::numeric_limits<SInt64>::min(), size,
        at);
    return false;
  }
  const double whole = std::trunc(value);
  const bool inRange = StoreInteger(static_cast<SInt64>(whole), size, at);
  // Exact only if no fraction was cut and the whole part fitted: -2.7 stores -2 and returns false.
  return inRange && whole == value;
}

bool StoreRealAsFloat32(double value, void* at) {
  float stored;
  bool exact;
  // NaN and infinities have float counterparts and count as exact; finite values beyond the float
  // range clamp to FLT_MAX with their sign.
  if (std::isnan(value) || std::isinf(value)) {
    stored = static_cast<float>(value);
    exact = true;
  } else if (value > FLT_MAX || value < -FLT_MAX) {
    stored = value > 0 ? FLT_MAX : -FLT_MAX;
    exact = false;
  } else {
    stored = static_cast<float>(value);
    // Rounding shows on widening back: 0.1 does not survive the trip to float, so it reads as
    // inexact.
    exact = static_cast<double>(stored) == value;
  }
  std::memcpy(at, &stored, sizeof stored);
  return exact;
}

bool StoreIntegerAsReal(SInt64 value, Kind kind, void* at) {
  SInt64 back = 0;
  if (kind == Kind::Float32) {
    const float stored = static_cast<float>(value);
    std::memcpy(at, &stored, sizeof stored);
    // Exact only when the stored real converts back to the same integer: 16777217 rounds to
    // 16777216 as a float, and INT64_MAX rounds to 2^63 as a double, which ExactInteger refuses.
    return ExactInteger(stored, back) && back == value;
  }
  const double stored = static_cast<double>(value);
  std::memcpy(at, &stored, sizeof stored);
  return ExactInteger(stored, back) && back == value;
}

// -1, 0 or 1; NaN below everything else and equal to NaN, so that equality and hashing agree.
CFComparisonResult CompareNumbers(const CFPlatformNumber* a, const CFPlatformNumber* b) {
  auto order = [](auto x, auto y) -> CFComparisonResult { return x < y ? -1 : (x > y ? 1 : 0); };
  if (!a->isFloat && !b->isFloat) return order(a->integer, b->integer);
  if (a->isFloat && b->isFloat) {
    const bool nanA = std::isnan(a->real), nanB = std::isnan(b->real);
    if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? -1 : 1);
    return order(a->real, b->real);
  }
  // One integer, one double: compared exactly, without rounding the integer to a double.
  const bool aIsFloat = a->isFloat;
  // The double and the integer are picked out so realToInteger compares real against integer; the
  // sign is flipped at the end when a was the integer.
  const double real = aIsFloat ? a->real : b->real;
  const SInt64 integer = aIsFloat ? b->integer : a->integer;
  CFComparisonResult realToInteger;
  if (std::isnan(real)) {
    realToInteger = -1;
  } else if (real >= kTwoTo63) {
    realToInteger = 1;
  } else if (real < -kTwoTo63) {
    realToInteger = -1;
  } else {
    const double whole = std::trunc(real);
    // Inside the range the whole part converts exactly and decides first, the fraction only on a
    // tie: 2.5 against 2 gives whole 2, a tie, then 2.5 > 2, so 1.
    realToInteger = order(static_cast<SInt64>(whole), integer);
    if (realToInteger == 0) realToInteger = order(real, whole);
  }
  return aIsFloat ? realToInteger : -realToInteger;
}

bool NumbersEqual(const Object* a, const Object* b) {
  return CompareNumbers(static_cast<const CFPlatformNumber*>(a),
                        static_cast<const CFPlatformNumber*>(b)) == 0;
}

CFHashCode Mix(uint64_t value) {
  // Scrambles the 64 bits with two xor-shifts and a multiply before they become the hash.
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  return value;
}

// Equal values hash alike across types: a whole double hashes as the integer it equals.
CFHashCode HashNumber(const Object* object) {
  const auto* number = static_cast<const CFPlatformNumber*>(object);
  if (!number->isFloat) return Mix(static_cast<uint64_t>(number->integer));
  SInt64 integer = 0;
  if (ExactInteger(number->real, integer)) return Mix(static_cast<uint64_t>(integer));
  // Every NaN gets one fixed hash, since CompareNumbers makes all NaNs equal; other doubles hash
  // their bits.
  if (std::isnan(number->real)) return 0x7ff8;
  uint64_t bits;
  std::memcpy(&bits, &number->real, sizeof bits);
  return Mix(bits);
}

std::u16string DescribeNumber(const Object* object) {
  const auto* number = static_cast<const CFPlatformNumber*>(object);
  char value[64];
  if (!number->isFloat) {
    // Integers print with an explicit sign and doubles with 17 significant digits, enough to tell
    // any two doubles apart.
    std::snprintf(value, sizeof value, "%+" PRId64, number->integer);
  } else if (std::isnan(number->real)) {
    std::snprintf(value, sizeof value, "nan");
  } else if (std::isinf(number->real)) {
    std::snprintf(value, sizeof value, number->real > 0 ? "+infinity" : "-infinity");
  } else {
    std::snprintf(value, sizeof value, "%+.17g", number->real);
  }
  // The name shown is the type code's own, so a number made as kCFNumberIntType says so though it
  // stores 64 bits.
  return u"<CFNumber " + AddressText(object) + u">{value = " + Widen(value) + u", type = " +
         Widen(kTypes[number->type].name) + u"}";
}

const TypeClass kNumberClass{kNumberTypeID,    "CFNumber", DestroyAs<CFPlatformNumber>,
                             NumbersEqual,     HashNumber, DescribeNumber,
                             Holds::kNoObjects};
PLATFORM_REGISTER_TYPE(kNumberClass)

}  // namespace
}  // namespace cfp

extern "C" {

const CFNumberRef kCFNumberNaN = &cfp::nanObject;
const CFNumberRef kCFNumberNegativeInfinity = &cfp::negativeInfinityObject;
const CFNumberRef kCFNumberPositiveInfinity = &cfp::positiveInfinityObject;

CFTypeID CFNumberGetTypeID(void) { return cfp::kNumberTypeID; }

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr) {
  (void)allocator;
  const cfp::TypeInfo* type = cfp::FindType(theType);
  if (type == nullptr || valuePtr == nullptr) return nullptr;
  // Allocation goes through Guarded; on a null result nothing is filled and null is returned.
  auto* number = cfp::Guarded([] { return cfp::NewObject<CFPlatformNumber>(cfp::kNumberTypeID); });
  if (number == nullptr) return nullptr;
  number->type = theType;
  number->isFloat = type->kind != cfp::Kind::Integer;
  if (type->kind == cfp::Kind::Integer) {
    // Integers are widened to 64 bits with their sign and floats to double, both exactly, so the
    // stored value loses nothing.
    number->integer = cfp::ReadInteger(valuePtr, type->size);
  } else if (type->kind == cfp::Kind::Float32) {
    float value;
    std::memcpy(&value, valuePtr, sizeof value);
    number->real = value;
  } else {
    std::memcpy(&number->real, valuePtr, sizeof number->real);
  }
  return number;
}

CFNumberType CFNumberGetType(CFNumberRef number) {
  const CFPlatformNumber* n = cfp::AsNumber(number);
  return n != nullptr ? n->type : 0;
}

CFIndex CFNumberGetByteSize(CFNumberRef number) {
  const CFPlatformNumber* n = cfp::AsNumber(number);
  // The size of the type the number was made with, not of what is stored: a number made as an int
  // reports 4.
  return n != nullptr ? cfp::kTypes[n->type].size : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  const CFPlatformNumber* n = cfp::AsNumber(number);
  return n != nullptr && n->isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  const CFPlatformNumber* n = cfp::AsNumber(number);
  const cfp::TypeInfo* type = cfp::FindType(theType);
  // Past this check each conversion writes a value even when it loses something; the result only
  // says whether the value arrived exact.
  if (n == nullptr || type == nullptr || valuePtr == nullptr) return false;
  if (!n->isFloat) {
    if (type->kind == cfp::Kind::Integer)
      return cfp::StoreInteger(n->integer, type->size, valuePtr);
    return cfp::StoreIntegerAsReal(n->integer, type->kind, valuePtr);
  }
  switch (type->kind) {
    case cfp::Kind::Integer:
      return cfp::StoreRealAsInteger(n->real, type->size, valuePtr);
    case cfp::Kind::Float32:
      return cfp::StoreRealAsFloat32(n->real, valuePtr);
    case cfp::Kind::Float64:
      // A double read as a double is copied unchanged, NaN and infinities included, and is always
      // exact.
      std::memcpy(valuePtr, &n->real, sizeof n->real);
      return true;
  }
  return false;
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void* context) {
  (void)context;
  const CFPlatformNumber* a = cfp::AsNumber(number);
  const CFPlatformNumber* b = cfp::AsNumber(otherNumber);
  // A missing number sorts first, as NULL does wherever the platform orders references.
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  return cfp::CompareNumbers(a, b);
}

}  // extern "C"
