/*
 * Tests the array and dictionary containers: how their callback tables decide retaining, equality
 * and hashing, how mutable and immutable forms accept or refuse changes, how capacity limits the
 * count, and how keys are found by content and removed. Every test runs under
 * GivesBackEveryObject, so each must release everything it makes. Containers retain what they
 * store when given the kCFType tables and keep plain pointers when the table is null. The helpers
 * below make mutable containers with the standard tables. Later tests put dictionary lookup
 * through many removals and compare keys across number types.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

CFBundleRef Carbon() { return CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon")); }

// Each test must give back every object it made.
class PlatformContainers : public GivesBackEveryObject {};

// With capacity 0 the tests add any number of elements, up to 2000 keys later on; a negative
// capacity gives null, and a positive one caps the count.
Owned<CFMutableArrayRef> NewMutableArray(CFIndex capacity = 0) {
  return Adopt(CFArrayCreateMutable(nullptr, capacity, &kCFTypeArrayCallBacks));
}

Owned<CFMutableDictionaryRef> NewMutableDictionary(CFIndex capacity = 0) {
  return Adopt(CFDictionaryCreateMutable(nullptr, capacity, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
}

// The data symbols for the callback tables are the tables' own addresses, and the kCFType tables
// use CFHash and CFEqual.
TEST_F(PlatformContainers, CallbackTablesAreExportedAsTheStructuresThemselves) {
  const std::pair<const char*, const void*> tables[] = {
      {"kCFTypeArrayCallBacks", &kCFTypeArrayCallBacks},
      {"kCFTypeDictionaryKeyCallBacks", &kCFTypeDictionaryKeyCallBacks},
      {"kCFTypeDictionaryValueCallBacks", &kCFTypeDictionaryValueCallBacks}};
  for (const auto& [name, table] : tables) {
    EXPECT_EQ(CFBundleGetDataPointerForName(Carbon(), MakeString(name).get()), table) << name;
  }
  EXPECT_EQ(kCFTypeDictionaryKeyCallBacks.hash, &CFHash);
  EXPECT_EQ(kCFTypeArrayCallBacks.equal, &CFEqual);
}

// Two slots holding one string retain it twice, and the immutable copy retains each element again,
// giving before + 4. Leaving the block releases both containers, and the count returns to before.
TEST_F(PlatformContainers, ArrayRetainsItsElementsUntilItGoes) {
  Owned<CFStringRef> text = MakeString("element");
  const CFIndex before = CFGetRetainCount(text.get());
  const void* values[] = {text.get(), text.get()};
  {
    auto array = Adopt(CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(CFGetTypeID(array.get()), CFArrayGetTypeID());
    EXPECT_EQ(CFArrayGetCount(array.get()), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 1), text.get());
    EXPECT_EQ(CFGetRetainCount(text.get()), before + 2);
    auto copy = Adopt(CFArrayCreateCopy(nullptr, array.get()));
    EXPECT_NE(copy.get(), array.get());
    EXPECT_EQ(CFGetRetainCount(text.get()), before + 4);
  }
  EXPECT_EQ(CFGetRetainCount(text.get()), before);
}

// With a null table, pointers to plain ints are stored without a retain and compared by address.
// Two arrays of the same pointers are therefore equal, and &b is no key because only &a was set.
TEST_F(PlatformContainers, NullTableStoresPlainPointers) {
  int a = 1, b = 2;
  const void* values[] = {&a, &b};
  auto array = Adopt(CFArrayCreate(nullptr, values, 2, nullptr));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 0), &a);
  auto other = Adopt(CFArrayCreate(nullptr, values, 2, nullptr));
  EXPECT_TRUE(CFEqual(array.get(), other.get()));

  auto dictionary = Adopt(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  CFDictionarySetValue(dictionary.get(), &a, &b);
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), &a), &b);
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), &b), nullptr);
}

// A count of 0 with null values gives an empty array, and an index past the end reads null.
TEST_F(PlatformContainers, EmptyArraysAndRefusedArguments) {
  auto empty = Adopt(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFArrayGetCount(empty.get()), 0);
  EXPECT_EQ(CFArrayGetValueAtIndex(empty.get(), 0), nullptr);

  Owned<CFStringRef> text = MakeString("x");
  const void* withNull[] = {text.get(), nullptr};
  // Refused: null values with a positive count, a null element, and a negative count.
  EXPECT_EQ(CFArrayCreate(nullptr, nullptr, 1, &kCFTypeArrayCallBacks), nullptr);
  EXPECT_EQ(CFArrayCreate(nullptr, withNull, 2, &kCFTypeArrayCallBacks), nullptr);
  EXPECT_EQ(CFArrayCreate(nullptr, withNull, -1, &kCFTypeArrayCallBacks), nullptr);
  EXPECT_EQ(CFArrayCreateMutable(nullptr, -1, &kCFTypeArrayCallBacks), nullptr);
  EXPECT_EQ(CFArrayCreateCopy(nullptr, nullptr), nullptr);
  // A null array reads as empty.
  EXPECT_EQ(CFArrayGetCount(nullptr), 0);
  EXPECT_EQ(CFArrayGetValueAtIndex(nullptr, 0), nullptr);
  // A string is not an array: nothing reads it as one.
  EXPECT_EQ(CFArrayGetCount(reinterpret_cast<CFArrayRef>(text.get())), 0);
  // Changes to a null array, or to a string cast as an array, are ignored, and the string keeps
  // its text.
  CFArrayAppendValue(nullptr, text.get());
  CFArraySetValueAtIndex(nullptr, 0, text.get());
  CFArrayAppendValue(reinterpret_cast<CFMutableArrayRef>(const_cast<void*>(CFTypeRef(text.get()))),
                     text.get());
  EXPECT_EQ(Utf8Of(text.get()), "x");
}

// Casting away const does not make an array mutable: append and set are both ignored, so the count
// stays 1.
TEST_F(PlatformContainers, ImmutableArrayIsNeverChanged) {
  Owned<CFStringRef> text = MakeString("x");
  const void* values[] = {text.get()};
  auto array = Adopt(CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks));
  auto asMutable = const_cast<CFMutableArrayRef>(array.get());
  CFArrayAppendValue(asMutable, text.get());
  CFArraySetValueAtIndex(asMutable, 0, MakeString("y").get());
  EXPECT_EQ(CFArrayGetCount(array.get()), 1);
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 0), text.get());
}

// Set replaces at an index below the count, appends at an index equal to the count, and ignores
// larger or negative indexes. Trace: after one append the count is 1; setting index 0 puts second
// in place of first and gives back one retain of first; index 1 equals the count and appends
// first; indexes 5 and -1 leave the count at 2.
TEST_F(PlatformContainers, SetReplacesOrAppendsAtTheEndOnly) {
  auto array = NewMutableArray();
  Owned<CFStringRef> first = MakeString("first");
  Owned<CFStringRef> second = MakeString("second");
  CFArrayAppendValue(array.get(), first.get());
  CFArrayAppendValue(array.get(), nullptr);  // refused
  const CFIndex held = CFGetRetainCount(first.get());
  CFArraySetValueAtIndex(array.get(), 0, second.get());
  EXPECT_EQ(CFGetRetainCount(first.get()), held - 1);   // the replaced element is given back
  CFArraySetValueAtIndex(array.get(), 1, first.get());  // at the count: appends
  CFArraySetValueAtIndex(array.get(), 5, first.get());  // past it: nothing
  CFArraySetValueAtIndex(array.get(), -1, first.get());
  ASSERT_EQ(CFArrayGetCount(array.get()), 2);
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 0), second.get());
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 1), first.get());
  // Replacing an element by itself must not free it on the way.
  CFArraySetValueAtIndex(array.get(), 0, CFArrayGetValueAtIndex(array.get(), 0));
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get(), 0), second.get());
}

// Capacity 2 keeps the third append out.
TEST_F(PlatformContainers, CapacityLimitsTheCount) {
  auto array = NewMutableArray(2);
  Owned<CFStringRef> text = MakeString("x");
  for (int i = 0; i < 3; ++i) CFArrayAppendValue(array.get(), text.get());
  EXPECT_EQ(CFArrayGetCount(array.get()), 2);

  // Capacity 1 keeps key b out, but setting a again only replaces a value and needs no room, so a
  // takes the new value.
  auto dictionary = NewMutableDictionary(1);
  CFDictionarySetValue(dictionary.get(), CFSTR("a"), text.get());
  CFDictionarySetValue(dictionary.get(), CFSTR("b"), text.get());
  CFDictionarySetValue(dictionary.get(), CFSTR("a"), CFSTR("replaced"));  // not a new entry
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 1);
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), CFSTR("a")), CFSTR("replaced"));
}

// Arrays compare element by element with CFEqual, so separately made strings with the same text
// give equal arrays with equal hashes. A different count or a different element makes them
// unequal. The strings are temporaries, so the arrays hold their only retains.
TEST_F(PlatformContainers, EqualArraysAreEqualAndHashAlike) {
  auto a = NewMutableArray();
  auto b = NewMutableArray();
  CFArrayAppendValue(a.get(), MakeString("same").get());
  CFArrayAppendValue(b.get(), MakeString("same").get());
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  CFArrayAppendValue(b.get(), MakeString("more").get());
  EXPECT_FALSE(CFEqual(a.get(), b.get()));
  CFArrayAppendValue(a.get(), MakeString("other").get());
  EXPECT_FALSE(CFEqual(a.get(), b.get()));
}

// A container of plain pointers may hold what is no object: compared with one of objects, the
// answer is the same either way round and never reads such a pointer as an object.
TEST_F(PlatformContainers, EqualityIsSymmetricAcrossCallbackTables) {
  // A static byte array serves as a pointer that is no object; the plain array holding it must
  // compare unequal to the typed array without reading it as an object.
  static const char notAnObject[] = "x";
  auto text = MakeString("text");
  auto sameText = MakeString("text");
  const void* objects[] = {text.get()};
  const void* equalObjects[] = {sameText.get()};
  const void* plain[] = {notAnObject};
  auto typedArray = Adopt(CFArrayCreate(nullptr, objects, 1, &kCFTypeArrayCallBacks));
  auto plainEqual = Adopt(CFArrayCreate(nullptr, equalObjects, 1, nullptr));
  auto plainOther = Adopt(CFArrayCreate(nullptr, plain, 1, nullptr));
  auto typedDictionary =
      Adopt(CFDictionaryCreate(nullptr, objects, objects, 1, &kCFTypeDictionaryKeyCallBacks,
                               &kCFTypeDictionaryValueCallBacks));
  auto plainDictionary =
      Adopt(CFDictionaryCreate(nullptr, equalObjects, objects, 1, nullptr, nullptr));
  // Each pair is compared both ways. Every pair must be unequal, even the first, whose elements
  // are equal strings but whose callback tables differ.
  const std::pair<CFTypeRef, CFTypeRef> pairs[] = {{typedArray.get(), plainEqual.get()},
                                                   {typedArray.get(), plainOther.get()},
                                                   {typedDictionary.get(), plainDictionary.get()}};
  for (const auto& [a, b] : pairs) {
    EXPECT_EQ(CFEqual(a, b), CFEqual(b, a));
    EXPECT_FALSE(CFEqual(a, b));
  }
}

// Two arrays that each hold themselves: comparing them must end, not exhaust the stack.
TEST_F(PlatformContainers, ComparingSelfContainingArraysEnds) {
  // Each array retains itself, forming a cycle; comparing the two must finish and give false.
  auto a = NewMutableArray();
  auto b = NewMutableArray();
  CFArrayAppendValue(a.get(), a.get());
  CFArrayAppendValue(b.get(), b.get());
  EXPECT_FALSE(CFEqual(a.get(), b.get()));
  // Break the cycles so that both go.
  CFArraySetValueAtIndex(a.get(), 0, CFSTR("end"));
  CFArraySetValueAtIndex(b.get(), 0, CFSTR("end"));
}

// Setting with an equal but distinct key replaces the value, giving back one retain of one, yet
// keeps the first key object stored: storedKey is key, not sameText. Lookups by content find the
// entry even with a freshly made string.
TEST_F(PlatformContainers, KeysAreFoundByContentAndKeepTheFirstStoredKey) {
  auto dictionary = NewMutableDictionary();
  Owned<CFStringRef> key = MakeString("key");
  Owned<CFStringRef> sameText = MakeString("key");
  Owned<CFStringRef> one = MakeString("one");
  Owned<CFStringRef> two = MakeString("two");
  CFDictionarySetValue(dictionary.get(), key.get(), one.get());
  const CFIndex oneHeld = CFGetRetainCount(one.get());
  CFDictionarySetValue(dictionary.get(), sameText.get(), two.get());
  EXPECT_EQ(CFGetRetainCount(one.get()), oneHeld - 1);
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 1);
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), MakeString("key").get()), two.get());
  const void* storedKey = nullptr;
  CFDictionaryGetKeysAndValues(dictionary.get(), &storedKey, nullptr);
  EXPECT_EQ(storedKey, key.get());
  EXPECT_TRUE(CFDictionaryContainsKey(dictionary.get(), sameText.get()));
  EXPECT_TRUE(CFDictionaryContainsValue(dictionary.get(), MakeString("two").get()));
  EXPECT_FALSE(CFDictionaryContainsValue(dictionary.get(), one.get()));
  const void* value = nullptr;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(dictionary.get(), key.get(), &value));
  EXPECT_EQ(value, two.get());
  // one is a value, not a key, so a lookup by it fails.
  EXPECT_FALSE(CFDictionaryGetValueIfPresent(dictionary.get(), one.get(), &value));
}

// value is held by two entries. Removing by a new, equal key gives back the key's retain and one
// of value's, leaving valueBefore + 1; removing all entries gives back the other.
TEST_F(PlatformContainers, RemovingGivesBackKeyAndValue) {
  auto dictionary = NewMutableDictionary();
  Owned<CFStringRef> key = MakeString("key");
  Owned<CFStringRef> value = MakeString("value");
  const CFIndex keyBefore = CFGetRetainCount(key.get());
  const CFIndex valueBefore = CFGetRetainCount(value.get());
  CFDictionarySetValue(dictionary.get(), key.get(), value.get());
  CFDictionarySetValue(dictionary.get(), CFSTR("other"), value.get());
  CFDictionaryRemoveValue(dictionary.get(), MakeString("key").get());
  EXPECT_EQ(CFGetRetainCount(key.get()), keyBefore);
  EXPECT_EQ(CFGetRetainCount(value.get()), valueBefore + 1);
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 1);
  CFDictionaryRemoveAllValues(dictionary.get());
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 0);
  EXPECT_EQ(CFGetRetainCount(value.get()), valueBefore);
}

// Keys a, b, aAgain with values b, a, b: aAgain equals a, so two entries remain. The a entry keeps
// the a object as its key and takes b as its value, and the b entry maps to a.
TEST_F(PlatformContainers, DictionaryFromArraysAndRefusedArguments) {
  Owned<CFStringRef> a = MakeString("a");
  Owned<CFStringRef> b = MakeString("b");
  Owned<CFStringRef> aAgain = MakeString("a");
  const void* keys[] = {a.get(), b.get(), aAgain.get()};
  const void* values[] = {b.get(), a.get(), b.get()};
  auto dictionary = Adopt(CFDictionaryCreate(
      nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  // The key given twice keeps its first stored key and takes its last value.
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 2);
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), CFSTR("b")), a.get());
  // The order of entries is not fixed, so a may be in either slot.
  const void* stored[2] = {};
  CFDictionaryGetKeysAndValues(dictionary.get(), stored, nullptr);
  EXPECT_TRUE(stored[0] == a.get() || stored[1] == a.get());
  EXPECT_TRUE(stored[0] != aAgain.get() && stored[1] != aAgain.get());

  auto empty = Adopt(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, nullptr, nullptr));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(empty.get()), 0);
  const void* withNull[] = {a.get(), nullptr};
  // Refused: null values with a positive count, a null key, a null value, and a negative count.
  EXPECT_EQ(CFDictionaryCreate(nullptr, keys, nullptr, 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(CFDictionaryCreate(nullptr, withNull, values, 2, nullptr, nullptr), nullptr);
  EXPECT_EQ(CFDictionaryCreate(nullptr, keys, withNull, 2, nullptr, nullptr), nullptr);
  EXPECT_EQ(CFDictionaryCreate(nullptr, keys, values, -1, nullptr, nullptr), nullptr);
  EXPECT_EQ(CFDictionaryCreateCopy(nullptr, nullptr), nullptr);
  // A mutable copy with capacity 1 of a two-entry dictionary is refused, because the capacity is
  // below the source's count.
  EXPECT_EQ(CFDictionaryCreateMutableCopy(nullptr, 1, dictionary.get()), nullptr);
  EXPECT_EQ(CFDictionaryGetValue(nullptr, a.get()), nullptr);
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), nullptr), nullptr);
  EXPECT_FALSE(CFDictionaryContainsKey(nullptr, a.get()));
  EXPECT_FALSE(CFDictionaryContainsValue(dictionary.get(), nullptr));
  EXPECT_EQ(CFDictionaryGetCount(nullptr), 0);
  // Calls with null outputs must return without writing anything.
  CFDictionaryGetKeysAndValues(nullptr, nullptr, nullptr);
  CFDictionaryGetKeysAndValues(dictionary.get(), nullptr, nullptr);

  // Immutable: every change is refused.
  auto asMutable = const_cast<CFMutableDictionaryRef>(dictionary.get());
  CFDictionarySetValue(asMutable, CFSTR("c"), a.get());
  CFDictionaryRemoveValue(asMutable, a.get());
  CFDictionaryRemoveAllValues(asMutable);
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 2);
}

// Null keys, null values and a null dictionary are all ignored, as is removing a null key, so the
// dictionary stays empty.
TEST_F(PlatformContainers, NullKeysAndValuesAreRefused) {
  auto dictionary = NewMutableDictionary();
  CFDictionarySetValue(dictionary.get(), nullptr, CFSTR("v"));
  CFDictionarySetValue(dictionary.get(), CFSTR("k"), nullptr);
  CFDictionarySetValue(nullptr, CFSTR("k"), CFSTR("v"));
  CFDictionaryRemoveValue(dictionary.get(), nullptr);
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 0);
}

// Each copy takes the entries as they are when it is made. Later changes to source or mutableCopy
// reach neither of the others, so each compared pair ends up unequal.
TEST_F(PlatformContainers, CopiesAreIndependentOfTheirSource) {
  auto source = NewMutableDictionary();
  CFDictionarySetValue(source.get(), CFSTR("k"), CFSTR("v"));
  auto copy = Adopt(CFDictionaryCreateCopy(nullptr, source.get()));
  auto mutableCopy = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, source.get()));
  EXPECT_TRUE(CFEqual(copy.get(), source.get()));
  EXPECT_EQ(CFHash(copy.get()), CFHash(source.get()));
  CFDictionarySetValue(mutableCopy.get(), CFSTR("k"), CFSTR("changed"));
  CFDictionarySetValue(source.get(), CFSTR("new"), CFSTR("v"));
  EXPECT_EQ(CFDictionaryGetValue(source.get(), CFSTR("k")), CFSTR("v"));
  EXPECT_EQ(CFDictionaryGetCount(copy.get()), 1);
  EXPECT_FALSE(CFEqual(copy.get(), mutableCopy.get()));
  EXPECT_FALSE(CFEqual(copy.get(), source.get()));
  // An immutable copy stays immutable.
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(copy.get()), CFSTR("x"), CFSTR("y"));
  EXPECT_EQ(CFDictionaryGetCount(copy.get()), 1);
}

// Fifty distinct pairs, keyN to valueN. Whatever order the entries come out in, index i of keys
// and of values belongs to one entry: substr(3) of key12 and substr(5) of value12 both give 12.
// Asking for values alone gives them in the same order.
TEST_F(PlatformContainers, KeysAndValuesComeOutInPairs) {
  auto dictionary = NewMutableDictionary();
  std::vector<Owned<CFStringRef>> texts;
  for (int i = 0; i < 50; ++i) {
    texts.push_back(MakeString("key" + std::to_string(i)));
    texts.push_back(MakeString("value" + std::to_string(i)));
    CFDictionarySetValue(dictionary.get(), texts[texts.size() - 2].get(), texts.back().get());
  }
  std::vector<const void*> keys(50), values(50);
  CFDictionaryGetKeysAndValues(dictionary.get(), keys.data(), values.data());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(Utf8Of(static_cast<CFStringRef>(keys[i])).substr(3),
              Utf8Of(static_cast<CFStringRef>(values[i])).substr(5));
  }
  std::vector<const void*> valuesOnly(50);
  CFDictionaryGetKeysAndValues(dictionary.get(), nullptr, valuesOnly.data());
  EXPECT_EQ(valuesOnly, values);
}

}  // namespace

namespace {

// Many removals leave the table full of removed slots; every remaining key must still be found
// and every removed one not.
TEST_F(PlatformContainers, KeysStayFindableThroughRemovalsAndGrowth) {
  // Three rounds of setting all 2000 keys and then removing those whose index is not a multiple of
  // 7 leave indexes 0, 7, ..., 1995. That is 286 keys: 1999 / 7 rounds down to 285, plus index 0.
  auto dictionary = NewMutableDictionary();
  std::vector<Owned<CFStringRef>> keys;
  for (int i = 0; i < 2000; ++i) keys.push_back(MakeString("k" + std::to_string(i)));
  for (int round = 0; round < 3; ++round) {
    for (const auto& key : keys) CFDictionarySetValue(dictionary.get(), key.get(), key.get());
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i % 7 != 0) CFDictionaryRemoveValue(dictionary.get(), keys[i].get());
    }
  }
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 286);
  for (size_t i = 0; i < keys.size(); ++i) {
    // Each probe is a new string, so it must be found by content, past the slots left by removed
    // entries.
    const auto probe = MakeString("k" + std::to_string(i));
    EXPECT_EQ(CFDictionaryContainsKey(dictionary.get(), probe.get()), i % 7 == 0) << i;
  }
}

}  // namespace

namespace {

// Keys compare by value across number types: 3.0 finds what was stored under 3.
TEST_F(PlatformContainers, NumberKeysAreFoundByValue) {
  // The int 3 and the float64 3.0 are distinct objects of different number types, yet a key stored
  // as one is found with the other. kCFBooleanTrue is not equal to that key, so it adds a second
  // entry.
  const int three = 3;
  const double threePointZero = 3.0;
  auto integer = Adopt(CFNumberCreate(nullptr, kCFNumberIntType, &three));
  auto real = Adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &threePointZero));
  auto dictionary = NewMutableDictionary();
  CFDictionarySetValue(dictionary.get(), integer.get(), CFSTR("three"));
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), real.get()), CFSTR("three"));
  CFDictionarySetValue(dictionary.get(), kCFBooleanTrue, CFSTR("yes"));
  EXPECT_EQ(CFDictionaryGetCount(dictionary.get()), 2);
}

}  // namespace
