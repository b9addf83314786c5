/*
 * Checks the dictionary wrappers over the platform dictionary using the shared LayerTest fixture.
 * The tests cover building from parallel key and value arrays, refusing mismatched or nil input,
 * and giving neutral results when the wrapper or an argument holds null. They also cover setting,
 * removing and clearing entries, copying, and recursive conversion to framework dictionaries. Keys
 * match by content, so a separately made string with the same text finds an entry. Tests that hide
 * platform data symbols reset the hiding before the next case, so later code sees the full
 * platform.
 */
#include <functional>
#include <memory>

#include "LayerTest.h"
#include "Objects.h"
#include "corefoundation/CFArray.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFMutableDictionary.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFString.h"
#include "framework/core/Dictionary.h"
#include "framework/core/Exceptions.h"

namespace {

using CoreFoundation::CFArray;
using CoreFoundation::CFDictionary;
using CoreFoundation::CFMutableDictionary;
using CoreFoundation::CFString;
using CoreFoundation::CFType;

// Reads a stored value back as framework text; it assumes the object is a CFString and is used
// only on values the tests stored as strings.
fw::String TextOf(const std::shared_ptr<CFType>& object) {
  return std::dynamic_pointer_cast<CFString>(object)->StringValue();
}

class Dictionaries : public LayerTest {};

TEST_F(Dictionaries, MadeFromKeyAndValueArrays) {
  // Keys and values pair by position: "a" maps to "1" and "b" maps to "2".
  auto dictionary = CFDictionary::New(Texts({"a", "b"}), Texts({"1", "2"}));
  ASSERT_FALSE(dictionary->IsNULL());
  EXPECT_EQ(dictionary->Count(), 2);
  // A key made elsewhere with the same text finds the entry.
  EXPECT_EQ(TextOf(dictionary->Value(CFString::New("b"))), fw::String("2"));
  EXPECT_TRUE(dictionary->HasKey(CFString::New("a")));
  EXPECT_TRUE(dictionary->HasValue(CFString::New("1")));
  // HasValue looks only at values: "1" is stored as a value, while "a" appears only as a key.
  EXPECT_FALSE(dictionary->HasValue(CFString::New("a")));
  EXPECT_EQ(dictionary->Keys()->Count(), 2);

  // Two empty arrays are accepted and give a real, empty platform dictionary rather than a wrapper
  // holding null.
  auto empty = CFDictionary::New(Texts({}), Texts({}));
  EXPECT_FALSE(empty->IsNULL());
  EXPECT_EQ(empty->Count(), 0);
}

// One input pair that CFDictionary::New must reject. Keys and values are factories, so each run
// builds fresh arrays.
struct RefusedCase {
  const char* name;
  std::function<Objects()> keys;
  std::function<Objects()> values;
  bool outOfBounds;  // else NilObjectException
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class DictionaryRefused : public LayerTest, public ::testing::WithParamInterface<RefusedCase> {};

// Only the exception type is checked; the case's flag chooses between the length error and the nil
// error.
TEST_P(DictionaryRefused, RaisesAndMakesNoPlatformDictionary) {
  const RefusedCase& c = GetParam();
  if (c.outOfBounds) {
    EXPECT_THROW(CFDictionary::New(c.keys(), c.values()), fw::OutOfBoundsException);
  } else {
    EXPECT_THROW(CFDictionary::New(c.keys(), c.values()), fw::NilObjectException);
  }
}

// Appends a nil entry after the given texts, so the array's count includes one position that holds
// nothing.
Objects WithNil(Objects objects) {
  objects->Append(nullptr);
  return objects;
}

// Only TwoKeysThreeValues has unequal lengths (2 against 3). In the nil cases the counts match
// once the nil is appended, such as "a" plus nil against "1" and "2", so the nil itself must
// raise.
INSTANTIATE_TEST_SUITE_P(
    Arrays, DictionaryRefused,
    ::testing::Values(
        RefusedCase{"TwoKeysThreeValues",
                    [] {
                      return Texts({"a", "b"});
                    },
                    [] {
                      return Texts({"1", "2", "3"});
                    },
                    true},
        RefusedCase{"NilKeys", [] { return Objects(); }, [] { return Texts({}); }, false},
        RefusedCase{"NilValues", [] { return Texts({}); }, [] { return Objects(); }, false},
        RefusedCase{"NilKey", [] { return WithNil(Texts({"a"})); },
                    [] {
                      return Texts({"1", "2"});
                    },
                    false},
        RefusedCase{"NilValue",
                    [] {
                      return Texts({"a", "b"});
                    },
                    [] { return WithNil(Texts({"1"})); }, false},
        RefusedCase{"KeyHoldingNull",
                    [] {
                      auto keys = Texts({});
                      // A wrapper whose platform reference is null, which differs from a missing
                      // object; as a key it is refused like nil.
                      keys->Append(CFString::New(nullptr, false));
                      return keys;
                    },
                    [] { return Texts({"1"}); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrapper holding null, nil arguments and arguments holding null give neutral results and never
// reach the platform.
TEST_F(Dictionaries, NeutralResultsForNilAndNull) {
  // A wrapper holding null and a fresh, empty mutable dictionary must answer every query below the
  // same way.
  auto dictionaries = {CFDictionary::New(nullptr, false),
                       std::shared_ptr<CFDictionary>(CFMutableDictionary::New())};
  auto nullKey = CFString::New(nullptr, false);
  auto fallback = CFString::New("default");
  for (const auto& dictionary : dictionaries) {
    EXPECT_EQ(dictionary->Count(), 0);
    EXPECT_FALSE(dictionary->HasKey(nullptr));
    EXPECT_FALSE(dictionary->HasKey(nullKey));
    EXPECT_FALSE(dictionary->HasValue(nullptr));
    EXPECT_EQ(dictionary->Value(nullptr), nullptr);
    EXPECT_EQ(dictionary->Value(nullKey), nullptr);
    // An absent key makes Lookup return the very fallback object passed in, which is compared here
    // by pointer.
    EXPECT_EQ(dictionary->Lookup(CFString::New("absent"), fallback), fallback);
    EXPECT_EQ(dictionary->Lookup(nullptr, nullptr), nullptr);
    // Keys is never nil here, even for a wrapper holding null; an empty key array reports an upper
    // bound of -1.
    ASSERT_TRUE(dictionary->Keys());
    EXPECT_EQ(dictionary->Keys()->Ubound(), -1);
    // Conversion still gives an empty framework dictionary rather than nil.
    auto converted = dictionary->VariantValue().ObjectValue<fw::Dictionary>();
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->Count(), 0);
  }
  // Copying from a nil dictionary, or from one holding null, gives a wrapper holding null instead
  // of raising.
  EXPECT_TRUE(CFDictionary::New(std::shared_ptr<CFDictionary>())->IsNULL());
  EXPECT_TRUE(CFMutableDictionary::New(CFDictionary::New(nullptr, false))->IsNULL());
  // Set, remove and clear on a mutable wrapper holding null are ignored without raising, and the
  // count stays 0.
  auto holdingNull = CFMutableDictionary::New(nullptr, false);
  holdingNull->Value(CFString::New("k"), CFString::New("v"));
  holdingNull->Remove(CFString::New("k"));
  holdingNull->Clear();
  EXPECT_EQ(holdingNull->Count(), 0);
}

TEST_F(Dictionaries, SetRemoveAndClear) {
  auto dictionary = CFMutableDictionary::New();
  auto key = CFString::New("k");
  auto value = CFString::New("v");
  dictionary->Value(key, value);
  EXPECT_TRUE(dictionary->HasKey(key));
  EXPECT_TRUE(dictionary->HasValue(value));
  EXPECT_EQ(dictionary->Count(), 1);
  // A nil key adds no entry.
  dictionary->Value(nullptr, value);
  dictionary->Value(key, nullptr);  // assigning nil never removes
  EXPECT_EQ(TextOf(dictionary->Value(key)), fw::String("v"));
  // A different string object with the same text replaces the entry: the count stays 1 and the
  // value becomes "w".
  dictionary->Value(CFString::New("k"), CFString::New("w"));
  EXPECT_EQ(dictionary->Count(), 1);
  EXPECT_EQ(TextOf(dictionary->Value(key)), fw::String("w"));
  // Removal also matches by text rather than by object identity.
  dictionary->Remove(CFString::New("k"));
  EXPECT_EQ(dictionary->Count(), 0);
  // The same strings can serve as keys or values; Clear then drops both entries.
  dictionary->Value(key, value);
  dictionary->Value(value, key);
  dictionary->Clear();
  EXPECT_EQ(dictionary->Count(), 0);
}

TEST_F(Dictionaries, CopiesAreIndependentOfTheirSource) {
  auto source = CFMutableDictionary::New();
  source->Value(CFString::New("k"), CFString::New("v"));
  // Both copies are snapshots. Changing the mutable copy leaves the source at "v", and the
  // source's later addition leaves each copy with one entry.
  auto copy = CFDictionary::New(source);
  auto mutableCopy = CFMutableDictionary::New(std::shared_ptr<CFDictionary>(source));
  mutableCopy->Value(CFString::New("k"), CFString::New("changed"));
  source->Value(CFString::New("new"), CFString::New("v"));
  EXPECT_EQ(TextOf(source->Value(CFString::New("k"))), fw::String("v"));
  EXPECT_EQ(copy->Count(), 1);
  EXPECT_EQ(mutableCopy->Count(), 1);
  EXPECT_EQ(TextOf(copy->Value(CFString::New("k"))), fw::String("v"));
}

TEST_F(Dictionaries, MissingCallbackTablesAreRefused) {
  // Hiding either callback table alone makes both the empty mutable constructor and the array
  // constructor raise instead of creating a dictionary.
  for (const char* table : {"kCFTypeDictionaryKeyCallBacks", "kCFTypeDictionaryValueCallBacks"}) {
    CFPlatformTestSetDataSymbolHidden(table, true);
    EXPECT_THROW(CFMutableDictionary::New(), fw::NilObjectException) << table;
    EXPECT_THROW(CFDictionary::New(Texts({"a"}), Texts({"1"})), fw::NilObjectException) << table;
    // Restores every hidden symbol so the next table is tested alone and later tests see the whole
    // platform.
    CFPlatformTestResetHidden();
  }
}

// Conversion is recursive: the inner platform dictionary becomes a nested framework dictionary,
// and its platform array becomes a framework array of variants.
TEST_F(Dictionaries, NestedContainersConvertToNestedFrameworkValues) {
  auto inner = CFMutableDictionary::New();
  inner->Value(CFString::New("list"), CFArray::New(Texts({"x", "y"})));
  auto outer = CFMutableDictionary::New();
  outer->Value(CFString::New("inner"), inner);
  outer->Value(CFString::New("name"), CFString::New("Talvenor"));
  auto converted = outer->VariantValue().ObjectValue<fw::Dictionary>();
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->Count(), 2);
  // std::as_const selects the const overload of Value for reading.
  EXPECT_EQ(std::as_const(*converted).Value("name").StringValue(), fw::String("Talvenor"));
  auto nested = std::as_const(*converted).Value("inner").ObjectValue<fw::Dictionary>();
  ASSERT_TRUE(nested);
  auto list = std::as_const(*nested).Value("list").ObjectValue<fw::Array<fw::Variant>>();
  ASSERT_TRUE(list);
  // Index 1 holds "y", the second text, so this array is read from index 0.
  EXPECT_EQ((*list)(1).StringValue(), fw::String("y"));
}

TEST_F(Dictionaries, StringKeyAndNumberValueConvert) {
  auto dictionary = CoreFoundation::CFMutableDictionary::New();
  dictionary->Value(CFString::New("answer"), CoreFoundation::CFNumber::New(fw::Variant(42)));
  // The key and value roles are swapped here: the key is a number and the value is a string.
  dictionary->Value(CoreFoundation::CFNumber::New(fw::Variant(3)), CFString::New("three"));
  auto converted = dictionary->VariantValue().ObjectValue<fw::Dictionary>();
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->Count(), 2);
  EXPECT_EQ(std::as_const(*converted).Value("answer").IntegerValue(), 42);
  // A number key converts to a number key: 3.0 finds it.
  EXPECT_EQ(std::as_const(*converted).Value(3.0).StringValue(), fw::String("three"));
}

// A dictionary holding itself converts without endless recursion; the repeated occurrence becomes
// a null variant.
TEST_F(Dictionaries, SelfContainingDictionaryConvertsWithNilForTheRepeat) {
  auto dictionary = CFMutableDictionary::New();
  dictionary->Value(CFString::New("self"), dictionary);
  auto converted = dictionary->VariantValue().ObjectValue<fw::Dictionary>();
  ASSERT_TRUE(converted);
  EXPECT_TRUE(std::as_const(*converted).Value("self").IsNull());
  dictionary->Clear();  // break the cycle so that the dictionary goes
}

}  // namespace
