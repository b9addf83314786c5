/*
 * Exercises the framework's containers through their public calls: Array indexing and bounds,
 * Dictionary keys that match by value across numeric kinds and by identity for objects, removal,
 * and a Variant that carries either container. Each test builds its own container, so no state
 * passes between tests.
 */
#include <gtest/gtest.h>

#include "framework/core/Array.h"
#include "framework/core/Dictionary.h"
#include "framework/core/Exceptions.h"

namespace {

TEST(FrameworkArray, BoundsAreCheckedOnBothSides) {
  auto array = fw::CreateArray<fw::Variant>();
  // The lambda turns each indexed read into a single call expression that EXPECT_THROW can wrap.
  auto kindAt = [&](int64_t index) { return (*array)(index).Type(); };
  // An empty array reports an upper bound of -1, so valid indices run from 0 through Ubound and
  // index 0 is already out of range.
  EXPECT_EQ(array->Ubound(), -1);
  EXPECT_THROW(kindAt(0), fw::OutOfBoundsException);
  array->Append(1);
  array->Append("two");
  EXPECT_EQ(array->Ubound(), 1);
  EXPECT_EQ((*array)(1).StringValue(), "two");
  EXPECT_THROW(kindAt(2), fw::OutOfBoundsException);
  EXPECT_THROW(kindAt(-1), fw::OutOfBoundsException);
  (*array)(0) = 5;
  EXPECT_EQ((*array)(0).IntegerValue(), 5);
}

TEST(FrameworkDictionary, NumbersAreOneKeyAcrossTheirKinds) {
  auto dictionary = fw::Dictionary::New();
  dictionary->Value(3) = "three";
  // 3 and 3.0 are one key, so this overwrites "three" instead of adding an entry; with the 4
  // below, the count is 2.
  dictionary->Value(3.0) = "replaced";
  dictionary->Value(int64_t{4}) = "four";
  EXPECT_EQ(dictionary->Count(), 2);
  EXPECT_EQ(fw::Variant(dictionary->Value(3.0f)).StringValue(), "replaced");
  EXPECT_EQ(fw::Variant(dictionary->Value(4)).StringValue(), "four");
  // The key first set stays.
  EXPECT_EQ((*dictionary->Keys())(0).Type(), fw::Variant::TypeInteger);
}

TEST(FrameworkDictionary, KeysCompareByValueNotByKindAlone) {
  fw::Dictionary dictionary;
  dictionary.Value("a") = 1;
  dictionary.Value("A") = 2;
  dictionary.Value(true) = 3;
  dictionary.Value(fw::Variant()) = 4;
  auto object = fw::CreateArray<fw::Variant>();
  dictionary.Value(object) = 5;
  EXPECT_EQ(dictionary.Count(), 5);
  EXPECT_EQ(dictionary.Lookup(std::string("a"), 0).IntegerValue(), 1);
  EXPECT_EQ(dictionary.Lookup(fw::Variant(), 0).IntegerValue(), 4);
  // Objects are keys by identity: an equal-looking array is another key.
  EXPECT_EQ(dictionary.Lookup(object, 0).IntegerValue(), 5);
  EXPECT_EQ(dictionary.Lookup(fw::CreateArray<fw::Variant>(), 0).IntegerValue(), 0);
  EXPECT_FALSE(dictionary.HasKey("b"));
  // std::as_const selects the const Value, which raises on a missing key; the non-const form above
  // made new entries for "a" and the others, so it cannot serve as a lookup.
  EXPECT_THROW(std::as_const(dictionary).Value("b"), fw::KeyNotFoundException);
  EXPECT_THROW(dictionary.Remove("b"), fw::KeyNotFoundException);
}

TEST(FrameworkDictionary, RemoveKeepsTheOtherEntriesReachable) {
  fw::Dictionary dictionary{{"a", 1}, {"b", 2}, {"c", 3}};
  dictionary.Remove("a");
  EXPECT_EQ(dictionary.Count(), 2);
  EXPECT_EQ(std::as_const(dictionary).Value("c").IntegerValue(), 3);
  // After "a" is removed, "b" is first, so the remaining entries keep their insertion order.
  EXPECT_EQ((*dictionary.Values())(0).IntegerValue(), 2);
  dictionary.RemoveAll();
  EXPECT_EQ(dictionary.Count(), 0);
  EXPECT_EQ(dictionary.Keys()->Ubound(), -1);
}

TEST(FrameworkVariant, HoldsArraysAndDictionaries) {
  auto array = fw::CreateArray<fw::Variant>({1, "x"});
  auto dictionary = fw::Dictionary::New({{"k", array}});
  const fw::Variant held(dictionary);
  EXPECT_EQ(held.Type(), fw::Variant::TypeObject);
  auto back = held.ObjectValue<fw::Dictionary>();
  ASSERT_EQ(back, dictionary);
  EXPECT_EQ(std::as_const(*back).Value("k").ObjectValue<fw::Array<fw::Variant>>(), array);
  EXPECT_EQ(held.ObjectValue<fw::Array<fw::Variant>>(), nullptr);
  EXPECT_EQ(fw::Variant(array).Type(), fw::Variant::TypeArray);
}

}  // namespace
