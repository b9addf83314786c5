/*
 * Checks how Variant classifies and converts values: the type code for each C++ kind, unsigned
 * 64-bit values that must fit an Int64, numeric and string conversions, equality, and typed object
 * access. Objects are held as shared pointers and compared by identity, and an empty shared
 * pointer of any listed type is nil, not an object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "framework/core/Date.h"
#include "framework/core/Exceptions.h"
#include "framework/core/MemoryBlock.h"
#include "framework/core/Variant.h"

namespace {

struct KindCase {
  const char* name;
  fw::Variant value;
  int32_t type;
  friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class VariantKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(VariantKinds, ReportsFrameworkTypeCode) {
  EXPECT_EQ(fw::VarType(GetParam().value), GetParam().type);
}

// Int16 7 gets code 2, the same as an Integer, while UInt32 4000000000 is past 2147483647 and gets
// 3, the same as Int64. A Date has its own code 7, but a MemoryBlock gets the object code 9.
INSTANTIATE_TEST_SUITE_P(
    All, VariantKinds,
    ::testing::Values(KindCase{"Nil", fw::Variant(), 0}, KindCase{"NilPointer", nullptr, 0},
                      KindCase{"Integer", 7, 2}, KindCase{"Int16", int16_t{7}, 2},
                      KindCase{"UInt32", uint32_t{4000000000u}, 3},
                      KindCase{"Int64", int64_t{1} << 40, 3}, KindCase{"Single", 1.5f, 4},
                      KindCase{"Double", 1.5, 5}, KindCase{"String", "text", 8},
                      KindCase{"Object", std::make_shared<int>(3), 9},
                      KindCase{"Date", std::make_shared<fw::Date>(2001, 1, 1), 7},
                      KindCase{"MemoryBlock", fw::MemoryBlock::New(8), 9},
                      KindCase{"NilDate", std::shared_ptr<fw::Date>(), 0},
                      KindCase{"NilObject", std::shared_ptr<int>(), 0},
                      KindCase{"Boolean", true, 11}),
    [](const auto& info) { return std::string(info.param.name); });

struct Unsigned64Case {
  const char* name;
  uint64_t value;
  bool fits;  // in an Int64
  friend void PrintTo(const Unsigned64Case& c, std::ostream* os) { *os << c.name; }
};

class VariantFromUnsigned64 : public ::testing::TestWithParam<Unsigned64Case> {};

// An unsigned 64-bit value is an Int64 when it fits and refused when it does not, from every
// unsigned 64-bit type: it never turns into a negative number.
TEST_P(VariantFromUnsigned64, IsInt64OrRefused) {
  const Unsigned64Case& c = GetParam();
  if (!c.fits) {
    // unsigned long long and size_t are refused in the same way as uint64_t.
    EXPECT_THROW(fw::Variant{c.value}, fw::OutOfBoundsException);
    EXPECT_THROW(fw::Variant{static_cast<unsigned long long>(c.value)}, fw::OutOfBoundsException);
    EXPECT_THROW(fw::Variant{static_cast<size_t>(c.value)}, fw::OutOfBoundsException);
    return;
  }
  // The listed values that fit, up to INT64_MAX, come back unchanged and typed Int64.
  for (const fw::Variant& v : {fw::Variant(c.value), fw::Variant(static_cast<size_t>(c.value))}) {
    EXPECT_EQ(fw::VarType(v), fw::Variant::TypeInt64);
    EXPECT_EQ(v.Int64Value(), static_cast<int64_t>(c.value));
  }
}

// 2^63 = 9223372036854775808 is INT64_MAX + 1, the first value that is refused.
INSTANTIATE_TEST_SUITE_P(Values, VariantFromUnsigned64,
                         ::testing::Values(Unsigned64Case{"Zero", 0, true},
                                           Unsigned64Case{"Int64Max", uint64_t{INT64_MAX}, true},
                                           Unsigned64Case{"TwoToThe63", uint64_t{1} << 63, false},
                                           Unsigned64Case{"UInt64Max", UINT64_MAX, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, NumbersConvertAmongKinds) {
  fw::Variant wide = int64_t{1} << 40;
  EXPECT_EQ(wide.Int64Value(), int64_t{1} << 40);
  EXPECT_EQ(wide.DoubleValue(), 1099511627776.0);
  // Doubles convert to integers by truncating toward zero: 2.75 gives 2 and -2.75 gives -2.
  EXPECT_EQ(fw::Variant(2.75).IntegerValue(), 2);
  EXPECT_EQ(fw::Variant(-2.75).Int64Value(), -2);
  EXPECT_FLOAT_EQ(fw::Variant(1.5).SingleValue(), 1.5f);
  EXPECT_EQ(fw::Variant(true).IntegerValue(), 1);
  EXPECT_EQ(fw::Variant("42").IntegerValue(), 42);
  EXPECT_EQ(fw::Variant("2.5").DoubleValue(), 2.5);
  // Numeric text in exponent form converts in either case, so "1e3" and "1E3" are both 1000.
  EXPECT_EQ(fw::Variant("1e3").Int64Value(), 1000);
  EXPECT_EQ(fw::Variant("1E3").IntegerValue(), 1000);
  // 9007199254740993 is 2^53 + 1, which no double can hold (it would round to 9007199254740992),
  // so the exact result shows the text is not read through a double.
  EXPECT_EQ(fw::Variant("9007199254740993").Int64Value(), int64_t{9007199254740993});
  EXPECT_EQ(fw::Variant().IntegerValue(), 0);
  EXPECT_EQ(fw::Variant(7).StringValue(), fw::String("7"));
  // false becomes the text "False".
  EXPECT_EQ(fw::Variant(false).StringValue(), fw::String("False"));
}

TEST(Variant, EqualityByValueAndIdentity) {
  EXPECT_EQ(fw::Variant(3), fw::Variant(int64_t{3}));
  EXPECT_EQ(fw::Variant(1.5f), fw::Variant(1.5));
  // Text "3" and integer 3 are unequal, even though "3" converts to a number elsewhere.
  EXPECT_FALSE(fw::Variant("3") == fw::Variant(3));
  auto a = std::make_shared<int>(1);
  EXPECT_EQ(fw::Variant(a), fw::Variant(a));
  // Two objects with equal contents are unequal, because equality compares the pointers.
  EXPECT_FALSE(fw::Variant(a) == fw::Variant(std::make_shared<int>(1)));
  EXPECT_EQ(fw::Variant(), fw::Variant(nullptr));
}

TEST(Variant, ObjectValueOnlyForItsOwnType) {
  auto number = std::make_shared<int>(5);
  fw::Variant v = number;
  EXPECT_EQ(v.ObjectValue<int>(), number);
  // ObjectValue gives null when the requested type is not the stored one, and for a Variant that
  // holds no object.
  EXPECT_EQ(v.ObjectValue<double>(), nullptr);
  EXPECT_EQ(fw::Variant(5).ObjectValue<int>(), nullptr);
  auto date = std::make_shared<fw::Date>(2001, 1, 1);
  EXPECT_EQ(fw::Variant(date).ObjectValue<fw::Date>(), date);
  EXPECT_EQ(fw::Variant(date).ObjectValue<fw::MemoryBlock>(), nullptr);
}

}  // namespace
