/*
 * Tests CFNumber across every type code: values round-trip in their own type, read back in other
 * types with clamping and an exactness flag, bad arguments are refused, the three special values
 * are permanent, and equality, hashing and ordering work by value across types. Each parameterized
 * suite holds its values as raw byte vectors made by BytesOf, so one table can mix types and every
 * check compares bits exactly. The creating type comes from the case, and the test body reads the
 * number back and compares the bytes. A second anonymous namespace adds more cases to the same
 * equality suite.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the object representation, so a BytesOf<int16_t>(42) vector has two bytes, and
// comparisons are bitwise: 0.0 and -0.0 differ, and a NaN matches only the same NaN bit pattern.
template <class T>
Bytes BytesOf(T value) {
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// The pointer handed to CFNumberCreate points at the by-value parameter, which lives only until
// this call returns.
template <class T>
Owned<CFNumberRef> Number(CFNumberType type, T value) {
  return Adopt(CFNumberCreate(nullptr, type, &value));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// 2^53: past it doubles skip odd integers, so the int64 2^53+1 rounds to this value when
// converted.
constexpr double kTwoTo53 = 9007199254740992.0;
// 2^63: one past INT64_MAX. INT64_MAX converts to exactly this double, and its negation equals
// INT64_MIN.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Every type code, made from 42 in its own representation and read back the same way.
struct TypeCase {
  // A raw code from 1 to 16, not a named constant; the suite's name string must match the code,
  // since the description is searched for it.
  CFNumberType type;
  const char* name;
  // Its size is also the expected CFNumberGetByteSize, and it is the value that must come back
  // unchanged.
  Bytes fortyTwo;
  bool isFloat;
  friend void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformNumberTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PlatformNumberTypes, KeepTheirTypeSizeAndValue) {
  const TypeCase& c = GetParam();
  auto number = Adopt(CFNumberCreate(nullptr, c.type, c.fortyTwo.data()));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(CFGetTypeID(number.get()), CFNumberGetTypeID());
  EXPECT_EQ(CFNumberGetType(number.get()), c.type);
  EXPECT_EQ(CFNumberGetByteSize(number.get()), static_cast<CFIndex>(c.fortyTwo.size()));
  EXPECT_EQ(CFNumberIsFloatType(number.get()) != 0, c.isFloat);
  // Filling with 0xEE rather than zero means a read that writes too few bytes cannot pass by
  // accident.
  Bytes back(c.fortyTwo.size(), 0xEE);
  EXPECT_TRUE(CFNumberGetValue(number.get(), c.type, back.data()));
  EXPECT_EQ(back, c.fortyTwo);
  double asDouble = 0.0;
  // Every code, integer or float, must also read as exactly 42.0 and report the read as exact.
  EXPECT_TRUE(CFNumberGetValue(number.get(), kCFNumberFloat64Type, &asDouble));
  EXPECT_EQ(asDouble, 42.0);
  const std::string description = Utf8Of(Adopt(CFCopyDescription(number.get())).get());
  EXPECT_NE(description.find(c.name), std::string::npos) << description;
  EXPECT_NE(description.find("42"), std::string::npos) << description;
}

// substr(9) drops the nine characters of "kCFNumber", so the test names read like "SInt8Type".
INSTANTIATE_TEST_SUITE_P(
    AllCodes, PlatformNumberTypes,
    ::testing::Values(TypeCase{1, "kCFNumberSInt8Type", BytesOf<int8_t>(42), false},
                      TypeCase{2, "kCFNumberSInt16Type", BytesOf<int16_t>(42), false},
                      TypeCase{3, "kCFNumberSInt32Type", BytesOf<int32_t>(42), false},
                      TypeCase{4, "kCFNumberSInt64Type", BytesOf<int64_t>(42), false},
                      TypeCase{5, "kCFNumberFloat32Type", BytesOf<float>(42), true},
                      TypeCase{6, "kCFNumberFloat64Type", BytesOf<double>(42), true},
                      TypeCase{7, "kCFNumberCharType", BytesOf<signed char>(42), false},
                      TypeCase{8, "kCFNumberShortType", BytesOf<short>(42), false},
                      TypeCase{9, "kCFNumberIntType", BytesOf<int>(42), false},
                      TypeCase{10, "kCFNumberLongType", BytesOf<long>(42), false},
                      TypeCase{11, "kCFNumberLongLongType", BytesOf<long long>(42), false},
                      TypeCase{12, "kCFNumberFloatType", BytesOf<float>(42), true},
                      TypeCase{13, "kCFNumberDoubleType", BytesOf<double>(42), true},
                      TypeCase{14, "kCFNumberCFIndexType", BytesOf<CFIndex>(42), false},
                      TypeCase{15, "kCFNumberNSIntegerType", BytesOf<long>(42), false},
                      TypeCase{16, "kCFNumberCGFloatType", BytesOf<double>(42), true}),
    [](const auto& info) { return std::string(info.param.name).substr(9); });

// A read in another type: what is stored, and whether the call calls it exact.
struct ConversionCase {
  const char* name;
  CFNumberType fromType;
  Bytes from;
  CFNumberType toType;
  Bytes stored;
  // The expected return of CFNumberGetValue: true only when the stored value equals the number
  // exactly.
  bool exact;
  friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformNumberConversions : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(PlatformNumberConversions, StoreTheNearestValueAndReportLoss) {
  const ConversionCase& c = GetParam();
  auto number = Adopt(CFNumberCreate(nullptr, c.fromType, c.from.data()));
  ASSERT_NE(number, nullptr);
  // Eight bytes covers the widest target type, so the tail checked below is always inside the
  // buffer.
  Bytes buffer(8, 0xEE);
  EXPECT_EQ(CFNumberGetValue(number.get(), c.toType, buffer.data()) != 0, c.exact);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.stored.size()), c.stored);
  // Nothing past the target type's own size is written.
  for (size_t i = c.stored.size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
}

// For example, 3.5 read as int32 stores 3 and returns false, and 1e300 clamps to INT32_MAX. -2^63
// is exact in int64 because it is INT64_MIN, while +2^63 clamps to INT64_MAX and reports loss.
// Infinity read as float stays infinity and counts as exact.
INSTANTIATE_TEST_SUITE_P(
    Reads, PlatformNumberConversions,
    ::testing::Values(
        ConversionCase{"IntegerToDouble", 3, BytesOf<int32_t>(7), 6, BytesOf(7.0), true},
        ConversionCase{"FractionCutTowardZero", 6, BytesOf(3.5), 3, BytesOf<int32_t>(3), false},
        ConversionCase{"NegativeFractionCutTowardZero", 6, BytesOf(-3.5), 3, BytesOf<int32_t>(-3),
                       false},
        ConversionCase{"WholeDoubleToShort", 6, BytesOf(4.0), 2, BytesOf<int16_t>(4), true},
        ConversionCase{"NaNToIntegerIsZero", 6, BytesOf(kNaN), 4, BytesOf<int64_t>(0), false},
        ConversionCase{"HugeDoubleClampedToInt32", 6, BytesOf(1e300), 3,
                       BytesOf(std::numeric_limits<int32_t>::max()), false},
        ConversionCase{"NegativeInfinityClampedToInt64", 6, BytesOf(-kInf), 4,
                       BytesOf(std::numeric_limits<int64_t>::min()), false},
        ConversionCase{"TwoTo63ClampedToInt64", 6, BytesOf(kTwoTo63), 4,
                       BytesOf(std::numeric_limits<int64_t>::max()), false},
        ConversionCase{"MinusTwoTo63FitsInt64", 6, BytesOf(-kTwoTo63), 4,
                       BytesOf(std::numeric_limits<int64_t>::min()), true},
        ConversionCase{"Int64ClampedToInt32", 4, BytesOf<int64_t>(int64_t{1} << 40), 3,
                       BytesOf(std::numeric_limits<int32_t>::max()), false},
        ConversionCase{"Int64ClampedToInt8", 4, BytesOf<int64_t>(-300), 1, BytesOf<int8_t>(-128),
                       false},
        ConversionCase{"Int32ToLongIsWide", 3, BytesOf<int32_t>(-5), 10, BytesOf<long>(-5), true},
        ConversionCase{"Int64BeyondDoublePrecision", 4, BytesOf<int64_t>((int64_t{1} << 53) + 1), 6,
                       BytesOf(kTwoTo53), false},
        ConversionCase{"Int64MaxToDouble", 4, BytesOf(std::numeric_limits<int64_t>::max()), 6,
                       BytesOf(kTwoTo63), false},
        ConversionCase{"DoubleToFloatLosesDigits", 6, BytesOf(0.1), 5, BytesOf(0.1f), false},
        ConversionCase{"DoubleToFloatExact", 6, BytesOf(1.5), 12, BytesOf(1.5f), true},
        ConversionCase{"HugeDoubleClampedToFloat", 6, BytesOf(1e300), 5, BytesOf(FLT_MAX), false},
        ConversionCase{"InfinityToFloat", 6, BytesOf(kInf), 5,
                       BytesOf(std::numeric_limits<float>::infinity()), true},
        ConversionCase{"FloatToDouble", 5, BytesOf(0.1f), 6, BytesOf(double(0.1f)), true},
        ConversionCase{"FloatToIntegerCut", 5, BytesOf(-2.75f), 9, BytesOf<int>(-2), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformNumber, RefusesBadArgumentsWithoutTouchingTheBuffer) {
  const int32_t seven = 7;
  // Codes 0 and 17 fall just outside the 1 to 16 range covered above, and a null value pointer
  // must also be refused.
  EXPECT_EQ(CFNumberCreate(nullptr, 0, &seven), nullptr);
  EXPECT_EQ(CFNumberCreate(nullptr, 17, &seven), nullptr);
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);

  auto number = Number<int32_t>(kCFNumberSInt32Type, 7);
  auto string = MakeString("7");
  // A string passed as a number checks that the calls look at the object's type and do not read it
  // as a number.
  const auto notANumber = reinterpret_cast<CFNumberRef>(string.get());
  // -1 is a sentinel: every failed read below must leave it as it was.
  int64_t buffer = -1;
  EXPECT_FALSE(CFNumberGetValue(nullptr, kCFNumberSInt64Type, &buffer));
  EXPECT_FALSE(CFNumberGetValue(notANumber, kCFNumberSInt64Type, &buffer));
  EXPECT_FALSE(CFNumberGetValue(number.get(), 0, &buffer));
  EXPECT_FALSE(CFNumberGetValue(number.get(), 17, &buffer));
  EXPECT_FALSE(CFNumberGetValue(number.get(), kCFNumberSInt64Type, nullptr));
  EXPECT_EQ(buffer, -1);
  EXPECT_EQ(CFNumberGetType(nullptr), 0);
  EXPECT_EQ(CFNumberGetType(notANumber), 0);
  EXPECT_EQ(CFNumberGetByteSize(nullptr), 0);
  EXPECT_FALSE(CFNumberIsFloatType(nullptr));
  EXPECT_FALSE(CFNumberIsFloatType(notANumber));
}

TEST(PlatformNumber, SpecialValuesArePermanentFloat64Numbers) {
  struct Case {
    const char* name;
    CFNumberRef number;
    double value;
  };
  // The bundle is looked up before the count is taken, so objects made by the lookup do not skew
  // the comparison at the end.
  CFBundleRef carbon = CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon"));
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  for (const Case& c : {Case{"kCFNumberNaN", kCFNumberNaN, kNaN},
                        Case{"kCFNumberNegativeInfinity", kCFNumberNegativeInfinity, -kInf},
                        Case{"kCFNumberPositiveInfinity", kCFNumberPositiveInfinity, kInf}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.number, nullptr);
    void* address = CFBundleGetDataPointerForName(carbon, MakeString(c.name).get());
    ASSERT_NE(address, nullptr);
    // The exported data symbol must hold the very same object, not an equal copy.
    EXPECT_EQ(*static_cast<CFNumberRef*>(address), c.number);
    EXPECT_EQ(CFNumberGetType(c.number), kCFNumberFloat64Type);
    EXPECT_TRUE(CFNumberIsFloatType(c.number));
    double value = 0.0;
    EXPECT_TRUE(CFNumberGetValue(c.number, kCFNumberFloat64Type, &value));
    // The values are compared as bytes because NaN never compares equal to itself with ==.
    EXPECT_EQ(BytesOf(value), BytesOf(c.value));
    // A balanced retain and release on each special value must not free or create a counted
    // object, which the live count check after the loop confirms.
    CFRelease(CFRetain(c.number));
  }
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);
}

// Equal by value across types, with equal hashes; compared exactly, never through a rounding.
struct EqualityCase {
  const char* name;
  CFNumberType typeA;
  Bytes a;
  CFNumberType typeB;
  Bytes b;
  // Equality is derived from this: only kCFCompareEqualTo means CFEqual must hold and the hashes
  // must match.
  CFComparisonResult order;  // of a against b
  friend void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformNumberEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(PlatformNumberEquality, ComparesByValue) {
  const EqualityCase& c = GetParam();
  auto a = Adopt(CFNumberCreate(nullptr, c.typeA, c.a.data()));
  auto b = Adopt(CFNumberCreate(nullptr, c.typeB, c.b.data()));
  const bool equal = c.order == kCFCompareEqualTo;
  EXPECT_EQ(CFEqual(a.get(), b.get()) != 0, equal);
  EXPECT_EQ(CFEqual(b.get(), a.get()) != 0, equal);
  if (equal) {
    EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  }
  EXPECT_EQ(CFNumberCompare(a.get(), b.get(), nullptr), c.order);
  // Swapping the operands must negate the result, which relies on the table using the values -1, 0
  // and 1.
  EXPECT_EQ(CFNumberCompare(b.get(), a.get(), nullptr), -c.order);
}

// Comparison is exact: the int64 2^53+1 is greater than the double 2^53 even though converting it
// to double would make them equal, and 0.1f sits above 0.1. NaN equals NaN and sorts below
// INT64_MIN, and 0.0 equals -0.0.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PlatformNumberEquality,
    ::testing::Values(
        EqualityCase{"IntegerAndDouble", 3, BytesOf<int32_t>(3), 6, BytesOf(3.0), 0},
        EqualityCase{"Int8AndInt64", 1, BytesOf<int8_t>(-1), 4, BytesOf<int64_t>(-1), 0},
        EqualityCase{"FloatAndDouble", 5, BytesOf(1.5f), 13, BytesOf(1.5), 0},
        EqualityCase{"ZeroAndNegativeZero", 6, BytesOf(0.0), 6, BytesOf(-0.0), 0},
        EqualityCase{"NegativeZeroAndIntegerZero", 6, BytesOf(-0.0), 3, BytesOf<int32_t>(0), 0},
        EqualityCase{"NaNAndNaN", 6, BytesOf(kNaN), 16, BytesOf(kNaN), 0},
        EqualityCase{"IntegerBelowFraction", 3, BytesOf<int32_t>(3), 6, BytesOf(3.5), -1},
        EqualityCase{"NegativeFractionBelowInteger", 6, BytesOf(-3.5), 3, BytesOf<int32_t>(-3), -1},
        EqualityCase{"FloatTenthIsNotDoubleTenth", 5, BytesOf(0.1f), 6, BytesOf(0.1), 1},
        EqualityCase{"LargeIntegerNotRoundedToDouble", 4, BytesOf<int64_t>((int64_t{1} << 53) + 1),
                     6, BytesOf(kTwoTo53), 1},
        EqualityCase{"Int64MaxBelowTwoTo63", 4, BytesOf(std::numeric_limits<int64_t>::max()), 6,
                     BytesOf(kTwoTo63), -1},
        EqualityCase{"NaNBelowEverything", 6, BytesOf(kNaN), 4,
                     BytesOf(std::numeric_limits<int64_t>::min()), -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformNumber, NumbersAreNeverEqualToOtherTypes) {
  // Neither kCFBooleanTrue nor a date made from 1.0 equals the number 1, despite the matching
  // value.
  auto one = Number<int32_t>(kCFNumberSInt32Type, 1);
  EXPECT_FALSE(CFEqual(one.get(), kCFBooleanTrue));
  auto date = Adopt(CFDateCreate(nullptr, 1.0));
  EXPECT_FALSE(CFEqual(one.get(), date.get()));
}

}  // namespace

namespace {

// The one double at the low end of the 64-bit range: -2^63 is exactly INT64_MIN, so the two are
// equal and hash alike, while 2^63 is just past INT64_MAX.
INSTANTIATE_TEST_SUITE_P(
    RangeEnds, PlatformNumberEquality,
    ::testing::Values(EqualityCase{"Int64MinIsMinusTwoTo63", 4,
                                   BytesOf(std::numeric_limits<int64_t>::min()), 6,
                                   BytesOf(-kTwoTo63), 0},
                      EqualityCase{"Int64MinAboveTheDoubleBelowMinusTwoTo63", 4,
                                   BytesOf(std::numeric_limits<int64_t>::min()), 6,
                                   BytesOf(std::nextafter(-kTwoTo63, -kInf)), 1},
                      EqualityCase{"Int64MinBelowTheDoubleAboveMinusTwoTo63", 4,
                                   BytesOf(std::numeric_limits<int64_t>::min()), 6,
                                   BytesOf(std::nextafter(-kTwoTo63, 0.0)), -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
