/*
 * Checks the number wrapper against the platform number. The tests cover which framework Variant
 * kinds it accepts and the platform type each one makes, and the Variant kind read back for each
 * platform type code. They also cover the truncating and saturating integer getters, and behaviour
 * when the wrapper holds null or platform functions are hidden. Further checks cover value
 * equality across types and the kept special-value constants. BytesOf comparisons are bitwise, so
 * 0.1f and 0.1 differ and identical NaNs match. The death test runs in a fresh process so that no
 * earlier test has already fetched the special constants.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LayerTest.h"
#include "corefoundation/CFNumber.h"
#include "framework/core/Date.h"
#include "framework/core/Exceptions.h"
#include "framework/core/MemoryBlock.h"
#include "tests/corefoundation/FreshProcess.h"

namespace {

using CoreFoundation::CFNumber;

using Numbers = LayerTest;

// Each Variant kind the constructor takes, with the platform number type and value it makes.
struct MadeCase {
  const char* name;
  fw::Variant value;
  // The platform type code the wrapper must pick; the value cases below name each code.
  int32_t type;
  std::vector<uint8_t> stored;  // the platform's value, read back in `type`
  friend void PrintTo(const MadeCase& c, std::ostream* os) { *os << c.name; }
};

template <class T>
std::vector<uint8_t> BytesOf(T value) {
  // Copies the object representation, so comparisons are bitwise: a widened single differs from a
  // double, and a NaN equals itself.
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

class NumbersMade : public LayerTest, public ::testing::WithParamInterface<MadeCase> {};

TEST_P(NumbersMade, FromEachKindWithItsOwnTypeAndBytes) {
  const MadeCase& c = GetParam();
  const auto number = CFNumber::New(c.value);
  ASSERT_FALSE(number->IsNULL());
  EXPECT_EQ(number->Type(), c.type);
  EXPECT_EQ(number->TypeID(), CFNumber::ClassID());
  // The buffer is sized from the expected bytes, so reading back in the case's type fills it
  // exactly.
  std::vector<uint8_t> stored(c.stored.size());
  // CFNumberGetValue returns true only for a lossless read, so this also checks that the stored
  // value fits the type.
  EXPECT_TRUE(
      CFNumberGetValue(static_cast<CFNumberRef>(number->Reference()), c.type, stored.data()));
  EXPECT_EQ(stored, c.stored);
}

// A double gets type 6 (Float64 below) and a single gets type 5 (Float32). Both 7 and -7 get the
// 32-bit type 3, while 1 << 40 needs 64 bits and gets type 4.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NumbersMade,
    ::testing::Values(MadeCase{"Double", fw::Variant(0.1), 6, BytesOf(0.1)},
                      MadeCase{"Single", fw::Variant(0.1f), 5, BytesOf(0.1f)},
                      MadeCase{"Integer", fw::Variant(7), 3, BytesOf<int32_t>(7)},
                      MadeCase{"NegativeInteger", fw::Variant(-7), 3, BytesOf<int32_t>(-7)},
                      MadeCase{"Int64", fw::Variant(int64_t{1} << 40), 4,
                               BytesOf<int64_t>(int64_t{1} << 40)}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  fw::Variant value;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class NumbersRefused : public LayerTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each refused kind raises before CFNumberCreate has been looked up, so no platform number is ever
// made.
TEST_P(NumbersRefused, OtherKindsRaiseBeforeAnyPlatformCall) {
  EXPECT_THROW(CFNumber::New(GetParam().value), fw::TypeMismatchException);
  EXPECT_EQ(Lookups({"CFNumberCreate"}), 0);
}

// A string that reads as a number, such as "7", is refused like the other kinds that are not
// numeric.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NumbersRefused,
    ::testing::Values(RefusedCase{"Nil", fw::Variant()}, RefusedCase{"Boolean", fw::Variant(true)},
                      RefusedCase{"String", fw::Variant("7")},
                      RefusedCase{"Date", fw::Variant(std::make_shared<fw::Date>(2001, 1, 1))},
                      RefusedCase{"Object", fw::Variant(fw::MemoryBlock::New(8))}),
    [](const auto& info) { return std::string(info.param.name); });

// Value for a platform number of every type code, made directly on the platform.
struct ValueCase {
  const char* name;
  CFNumberType type;
  std::vector<uint8_t> bytes;
  fw::Variant expected;
  friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

class NumbersValue : public LayerTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(NumbersValue, HasTheKindOfItsPlatformType) {
  const ValueCase& c = GetParam();
  // The number is made directly with CFNumberCreate, so every type code is exercised, including
  // codes the Variant constructor never chooses.
  const auto number = CFNumber::New(CFNumberCreate(nullptr, c.type, c.bytes.data()), true);
  const fw::Variant value = number->Value();
  // The kind is checked separately from the value, so a right magnitude in the wrong kind still
  // fails.
  EXPECT_EQ(fw::VarType(value), fw::VarType(c.expected));
  EXPECT_EQ(value, c.expected);
  EXPECT_EQ(fw::VarType(number->VariantValue()), fw::VarType(c.expected));
}

// Equals 1099511627779; the +3 sets low bits, so a cut to 32 bits would give 3 rather than fail
// silently as 0.
constexpr int64_t kBig = (int64_t{1} << 40) + 3;  // beyond 32 bits

// Types of up to 32 bits come back as 32-bit integers, and 64-bit types come back as int64. Every
// floating type becomes a double, so Float yields 0.1f widened, not 0.1. NSInteger's -2147483648
// fits in 32 bits yet is expected as int64, so the kind follows the type code, not the magnitude.
INSTANTIATE_TEST_SUITE_P(
    TypeCodes, NumbersValue,
    ::testing::Values(ValueCase{"SInt8", 1, BytesOf<int8_t>(-8), fw::Variant(int32_t{-8})},
                      ValueCase{"SInt16", 2, BytesOf<int16_t>(-1600), fw::Variant(int32_t{-1600})},
                      ValueCase{"SInt32", 3, BytesOf<int32_t>(-320000),
                                fw::Variant(int32_t{-320000})},
                      ValueCase{"SInt64", 4, BytesOf<int64_t>(kBig), fw::Variant(kBig)},
                      ValueCase{"Float32", 5, BytesOf(1.5f), fw::Variant(1.5)},
                      ValueCase{"Float64", 6, BytesOf(0.1), fw::Variant(0.1)},
                      ValueCase{"Char", 7, BytesOf<signed char>(-7), fw::Variant(int32_t{-7})},
                      ValueCase{"Short", 8, BytesOf<short>(800), fw::Variant(int32_t{800})},
                      ValueCase{"Int", 9, BytesOf<int>(90000), fw::Variant(int32_t{90000})},
                      ValueCase{"Long", 10, BytesOf<long>(kBig), fw::Variant(kBig)},
                      ValueCase{"LongLong", 11, BytesOf<long long>(-kBig), fw::Variant(-kBig)},
                      ValueCase{"Float", 12, BytesOf(0.1f), fw::Variant(double{0.1f})},
                      ValueCase{"Double", 13, BytesOf(-2.5), fw::Variant(-2.5)},
                      ValueCase{"CFIndex", 14, BytesOf<CFIndex>(-kBig), fw::Variant(-kBig)},
                      ValueCase{"NSInteger", 15, BytesOf<long>(int64_t{-1} << 31),
                                fw::Variant(int64_t{-1} << 31)},
                      ValueCase{"CGFloat", 16, BytesOf(1e300), fw::Variant(1e300)}),
    [](const auto& info) { return std::string(info.param.name); });

// The getters return what the platform stored, also where it reports a loss.
struct GetterCase {
  const char* name;
  fw::Variant made;
  // The expected results of DoubleValue, Int64Value and IntegerValue for the value that was made.
  double asDouble;
  int64_t asInt64;
  int32_t asInteger;
  friend void PrintTo(const GetterCase& c, std::ostream* os) { *os << c.name; }
};

class NumbersGetters : public LayerTest, public ::testing::WithParamInterface<GetterCase> {};

TEST_P(NumbersGetters, ReturnWhatThePlatformStored) {
  const GetterCase& c = GetParam();
  const auto number = CFNumber::New(c.made);
  // The values are compared as bytes because NaN never equals itself under ==.
  EXPECT_EQ(BytesOf(number->DoubleValue()), BytesOf(c.asDouble));
  EXPECT_EQ(number->Int64Value(), c.asInt64);
  EXPECT_EQ(number->IntegerValue(), c.asInteger);
  // IsFloat is expected to be true exactly when the input Variant was a double.
  EXPECT_EQ(number->IsFloat(), fw::VarType(c.made) == fw::Variant::TypeDouble);
}

// -3.75 truncates toward zero to -3. kBig fits in 64 bits, but IntegerValue saturates at the
// 32-bit maximum. -1e300 gives the minimum of each integer width, and NaN gives 0 from both
// integer getters.
INSTANTIATE_TEST_SUITE_P(
    Values, NumbersGetters,
    ::testing::Values(GetterCase{"Exact", fw::Variant(42), 42.0, 42, 42},
                      GetterCase{"FractionCut", fw::Variant(-3.75), -3.75, -3, -3},
                      GetterCase{"Int64BeyondInteger", fw::Variant(kBig), static_cast<double>(kBig),
                                 kBig, std::numeric_limits<int32_t>::max()},
                      GetterCase{"HugeDouble", fw::Variant(-1e300), -1e300,
                                 std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int32_t>::min()},
                      GetterCase{"NaN", fw::Variant(std::numeric_limits<double>::quiet_NaN()),
                                 std::numeric_limits<double>::quiet_NaN(), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrapper holding null answers zeros, false, type 0 and a null Variant without looking up any of
// the three platform functions.
TEST_F(Numbers, HoldingNullGivesZerosWithoutAPlatformCall) {
  const auto number = CFNumber::New(nullptr, false);
  EXPECT_EQ(number->DoubleValue(), 0.0);
  EXPECT_EQ(number->Int64Value(), 0);
  EXPECT_EQ(number->IntegerValue(), 0);
  EXPECT_FALSE(number->IsFloat());
  EXPECT_EQ(number->Type(), 0);
  EXPECT_TRUE(number->Value().IsNull());
  EXPECT_EQ(Lookups({"CFNumberGetValue", "CFNumberGetType", "CFNumberIsFloatType"}), 0);
}

TEST_F(Numbers, WrappersAcceptOnlyNumbers) {
  const fw::CFStringRef text = PlatformString("7");
  // A platform string passed to the number wrapper is refused by its type check.
  EXPECT_THROW(CFNumber::New(text.Get(), false), fw::TypeMismatchException);
}

TEST_F(Numbers, MissingFunctionsRaise) {
  // With create and get hidden, construction from a Variant raises. Wrapping an existing constant
  // does not raise, but reading its value does.
  Hide({"CFNumberCreate", "CFNumberGetValue"});
  EXPECT_THROW(CFNumber::New(fw::Variant(1)), fw::FunctionNotFoundException);
  const auto number = CFNumber::New(kCFNumberPositiveInfinity, false);
  EXPECT_THROW(number->DoubleValue(), fw::FunctionNotFoundException);
  EXPECT_THROW(number->Value(), fw::FunctionNotFoundException);
}

TEST_F(Numbers, EqualByValueAcrossTypes) {
  // 3 and 3.0 get different platform types (3 and 6), yet they compare equal and hash alike.
  const auto three = CFNumber::New(fw::Variant(3));
  const auto threePointZero = CFNumber::New(fw::Variant(3.0));
  EXPECT_TRUE(three->Equals(threePointZero));
  EXPECT_EQ(three->Hash(), threePointZero->Hash());
  EXPECT_FALSE(three->Equals(CFNumber::New(fw::Variant(3.5))));
}

TEST_F(Numbers, SpecialValuesAreSharedPlatformConstants) {
  struct Special {
    std::shared_ptr<CFNumber> (*get)();
    CFNumberRef constant;
    double value;
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // For each constant, a second call returns the same wrapper without another retain. The wrapper
  // also refers to the platform constant itself and reads back bitwise-equal.
  for (const Special& s : {Special{CFNumber::NaN, kCFNumberNaN, std::nan("")},
                           Special{CFNumber::NegativeInfinity, kCFNumberNegativeInfinity, -kInf},
                           Special{CFNumber::PositiveInfinity, kCFNumberPositiveInfinity, kInf}}) {
    const auto number = s.get();
    ASSERT_TRUE(number);
    // The retain count is read after the first call, so the second call must leave it unchanged.
    const CFIndex retains = CFGetRetainCount(s.constant);
    EXPECT_EQ(s.get(), number);
    EXPECT_EQ(CFGetRetainCount(s.constant), retains) << "one retain, taken once";
    EXPECT_EQ(number->Reference(), static_cast<CFTypeRef>(s.constant));
    EXPECT_EQ(BytesOf(number->DoubleValue()), BytesOf(s.value));
    EXPECT_EQ(fw::VarType(number->Value()), fw::Variant::TypeDouble);
  }
}

TEST(NumbersDeathTest, MissingSpecialValueStaysNil) {
  ExpectInFreshProcess([] {
    const CFIndex retains = CFGetRetainCount(kCFNumberPositiveInfinity);
    // NaN is fetched while its symbol is hidden and comes back nil, and it stays nil after the
    // reset. Infinity, fetched for the first time in this process, adds exactly one retain.
    CFPlatformTestSetDataSymbolHidden("kCFNumberNaN", true);
    const bool missing = !CFNumber::NaN();
    CFPlatformTestResetHidden();
    const auto infinity = CFNumber::PositiveInfinity();
    return missing && !CFNumber::NaN() && infinity &&
           CFGetRetainCount(kCFNumberPositiveInfinity) == retains + 1;
  });
}

}  // namespace
