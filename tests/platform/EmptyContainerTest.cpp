// Equality of containers made with different callback tables. An empty container holds nothing
// that its callbacks could compare: any two empty containers of one type are equal, arrays and
// dictionaries alike. With entries, dictionaries whose keys hash or compare differently are not.
#include <gtest/gtest.h>

#include <string>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

// Plain pointers compared by address, but with a key hash callback of their own: another table.
CFHashCode HashByAddress(const void* key) { return reinterpret_cast<uintptr_t>(key) >> 3; }
const CFDictionaryKeyCallBacks kAddressKeys{0, nullptr, nullptr, nullptr, nullptr, HashByAddress};

CFTypeRef EmptyTypeArray() { return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks); }
CFTypeRef EmptyPlainArray() { return CFArrayCreate(nullptr, nullptr, 0, nullptr); }
CFTypeRef EmptyMutablePlainArray() { return CFArrayCreateMutable(nullptr, 0, nullptr); }

CFTypeRef EmptyTypeDictionary() {
  return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}
CFTypeRef EmptyPlainDictionary() {
  return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, nullptr, nullptr);
}
CFTypeRef EmptyAddressKeyDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kAddressKeys, nullptr);
}

// The same one entry (a constant string key and value), with the given key callbacks.
CFTypeRef OneEntry(const CFDictionaryKeyCallBacks* keys) {
  const void* key = CFSTR("key");
  const void* value = CFSTR("value");
  return CFDictionaryCreate(nullptr, &key, &value, 1, keys, &kCFTypeDictionaryValueCallBacks);
}
CFTypeRef OneTypeKeyEntry() { return OneEntry(&kCFTypeDictionaryKeyCallBacks); }
CFTypeRef OnePlainKeyEntry() { return OneEntry(nullptr); }

struct PairCase {
  const char* name;
  CFTypeRef (*first)();
  CFTypeRef (*second)();
  bool equal;
  friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformContainerPairs : public ::testing::TestWithParam<PairCase> {};

// Either way round, with hashes that agree whenever the answer is "equal".
TEST_P(PlatformContainerPairs, EqualityDoesNotDependOnOrder) {
  const PairCase& c = GetParam();
  Owned<CFTypeRef> a = Adopt(c.first());
  Owned<CFTypeRef> b = Adopt(c.second());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(CFEqual(a.get(), b.get()), c.equal);
  EXPECT_EQ(CFEqual(b.get(), a.get()), c.equal);
  if (c.equal) {
    EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, PlatformContainerPairs,
    ::testing::Values(
        PairCase{"EmptyArraysTypeAndPlain", EmptyTypeArray, EmptyPlainArray, true},
        PairCase{"EmptyArraysImmutableAndMutable", EmptyTypeArray, EmptyMutablePlainArray, true},
        PairCase{"EmptyDictionariesTypeAndPlain", EmptyTypeDictionary, EmptyPlainDictionary, true},
        PairCase{"EmptyDictionariesTypeAndOwnHash", EmptyTypeDictionary, EmptyAddressKeyDictionary,
                 true},
        PairCase{"EmptyDictionariesPlainAndOwnHash", EmptyPlainDictionary,
                 EmptyAddressKeyDictionary, true},
        PairCase{"EmptyArrayAndEmptyDictionary", EmptyTypeArray, EmptyTypeDictionary, false},
        PairCase{"EntryWithTypeKeysAndPlainKeys", OneTypeKeyEntry, OnePlainKeyEntry, false},
        PairCase{"EntryWithTypeKeysTwice", OneTypeKeyEntry, OneTypeKeyEntry, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
