// Callbacks of the caller's that throw, on every path of arrays and dictionaries that calls one:
// the process goes on, the first exception reaches the caller, a retain that throws leaves the
// container as it was, and every token taken is given back once the containers are released.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

// The callbacks a row may make throw. An array's are the value ones.
enum Callback { kValueRetain, kValueRelease, kKeyRetain, kKeyRelease, kKeyHash, kKeyEqual, kAll };

// What the callbacks throw: the order-th exception of the call under test.
struct CallbackError {
  int order;
};

// A callback throwing from its `from`-th call on.
struct Throw {
  Callback which;
  int from;
};

// What the callbacks have been through. Tokens are not objects: only these counts say whether
// each retain was given back.
struct Ledger {
  std::array<int, kAll> calls{};
  std::array<int, kAll> throwFrom{};  // 0: never
  long held = 0;                      // retains taken minus retains given back
  int thrown = 0;

  void Arm(const std::vector<Throw>& throws) {
    calls = {};
    for (const Throw& armed : throws) throwFrom[armed.which] = armed.from;
  }
  void Disarm() { throwFrom = {}; }
  void Call(Callback which) {
    const int call = ++calls[which];
    if (throwFrom[which] != 0 && call >= throwFrom[which]) throw CallbackError{++thrown};
  }
};

Ledger ledger;

// A retain that throws takes nothing; a release that throws has given its token back.
const void* Retain(CFAllocatorRef, const void* value) {
  ledger.Call(kValueRetain);
  ++ledger.held;
  return value;
}
void Release(CFAllocatorRef, const void*) {
  --ledger.held;
  ledger.Call(kValueRelease);
}
const void* RetainKey(CFAllocatorRef, const void* key) {
  ledger.Call(kKeyRetain);
  ++ledger.held;
  return key;
}
void ReleaseKey(CFAllocatorRef, const void*) {
  --ledger.held;
  ledger.Call(kKeyRelease);
}
// One hash for every key, so that each lookup among several keys asks the equal callback.
CFHashCode HashKey(const void*) {
  ledger.Call(kKeyHash);
  return 7;
}
Boolean KeysEqual(const void* a, const void* b) {
  ledger.Call(kKeyEqual);
  return a == b;
}

const CFArrayCallBacks kArrayCallBacks{0, Retain, Release, nullptr, nullptr};
const CFDictionaryKeyCallBacks kKeyCallBacks{0, RetainKey, ReleaseKey, nullptr, KeysEqual, HashKey};
const CFDictionaryValueCallBacks kValueCallBacks{0, Retain, Release, nullptr, nullptr};

const int kTokens[8] = {};
const void* Token(int index) { return &kTokens[index]; }

// The containers a row works on, made while no callback throws.
struct Scene {
  Owned<CFMutableArrayRef> array;            // tokens 0, 1, 2
  Owned<CFMutableDictionaryRef> dictionary;  // tokens 0, 1, 2 to 3, 4, 5
  Owned<CFTypeRef> made;                     // what a create under test made, if it made one

  Scene()
      : array(Adopt(CFArrayCreateMutable(nullptr, 0, &kArrayCallBacks))),
        dictionary(Adopt(CFDictionaryCreateMutable(nullptr, 0, &kKeyCallBacks, &kValueCallBacks))) {
    for (int i = 0; i < 3; ++i) {
      CFArrayAppendValue(array.get(), Token(i));
      CFDictionarySetValue(dictionary.get(), Token(i), Token(i + 3));
    }
  }
};

// The container whose count a row checks after the call.
enum class Changed { kNone, kArray, kDictionary };

struct ThrowingPath {
  const char* name;
  std::vector<Throw> throws;
  void (*call)(Scene& scene);
  Changed changed = Changed::kNone;
  CFIndex countAfter = 0;
  friend void PrintTo(const ThrowingPath& path, std::ostream* out) { *out << path.name; }
};

void CreateArrayOfFour(Scene& scene) {
  const void* values[] = {Token(0), Token(1), Token(2), Token(3)};
  scene.made.reset(CFArrayCreate(nullptr, values, 4, &kArrayCallBacks));
}

void CreateDictionaryOfThree(Scene& scene) {
  const void* keys[] = {Token(0), Token(1), Token(2)};
  const void* values[] = {Token(3), Token(4), Token(5)};
  scene.made.reset(CFDictionaryCreate(nullptr, keys, values, 3, &kKeyCallBacks, &kValueCallBacks));
}

void CreateDictionaryWithAKeyTwice(Scene& scene) {
  const void* keys[] = {Token(0), Token(1), Token(0)};
  const void* values[] = {Token(3), Token(4), Token(5)};
  scene.made.reset(CFDictionaryCreate(nullptr, keys, values, 3, &kKeyCallBacks, &kValueCallBacks));
}

void CopyArray(Scene& scene) { scene.made.reset(CFArrayCreateCopy(nullptr, scene.array.get())); }
void CopyDictionary(Scene& scene) {
  scene.made.reset(CFDictionaryCreateCopy(nullptr, scene.dictionary.get()));
}
void MutableCopyDictionary(Scene& scene) {
  scene.made.reset(CFDictionaryCreateMutableCopy(nullptr, 0, scene.dictionary.get()));
}
void Append(Scene& scene) { CFArrayAppendValue(scene.array.get(), Token(6)); }
void SetPastTheEnd(Scene& scene) { CFArraySetValueAtIndex(scene.array.get(), 3, Token(6)); }
void ReplaceElement(Scene& scene) { CFArraySetValueAtIndex(scene.array.get(), 1, Token(6)); }
// Not through reset(), which may not throw.
void ReleaseArray(Scene& scene) { CFRelease(scene.array.release()); }
void AddEntry(Scene& scene) { CFDictionarySetValue(scene.dictionary.get(), Token(6), Token(7)); }
void ReplaceValue(Scene& scene) {
  CFDictionarySetValue(scene.dictionary.get(), Token(1), Token(7));
}
void RemoveEntry(Scene& scene) { CFDictionaryRemoveValue(scene.dictionary.get(), Token(1)); }
void RemoveAllEntries(Scene& scene) { CFDictionaryRemoveAllValues(scene.dictionary.get()); }
void ReleaseDictionary(Scene& scene) { CFRelease(scene.dictionary.release()); }

class ThrowingCallbacks : public GivesBackEveryObject,
                          public ::testing::WithParamInterface<ThrowingPath> {
 protected:
  void TearDown() override {
    ledger.Disarm();
    GivesBackEveryObject::TearDown();
  }
};

TEST_P(ThrowingCallbacks, TheFirstExceptionGoesOnAndEveryTokenIsGivenBack) {
  const ThrowingPath& path = GetParam();
  ledger.held = 0;
  ledger.thrown = 0;
  std::optional<Scene> scene(std::in_place);
  std::optional<int> caught;
  ledger.Arm(path.throws);
  try {
    path.call(*scene);
  } catch (const CallbackError& error) {
    caught = error.order;
  }
  ledger.Disarm();
  ASSERT_TRUE(caught.has_value()) << "no exception reached the caller";
  EXPECT_EQ(*caught, 1) << "a later exception went on instead of the first";
  EXPECT_EQ(scene->made, nullptr) << "a create or copy that threw made something";
  if (path.changed == Changed::kArray) {
    EXPECT_EQ(CFArrayGetCount(scene->array.get()), path.countAfter);
  } else if (path.changed == Changed::kDictionary) {
    EXPECT_EQ(CFDictionaryGetCount(scene->dictionary.get()), path.countAfter);
  }
  scene.reset();
  EXPECT_EQ(ledger.held, 0) << "retains taken and never given back";
}

// Each row: the path, which callbacks throw from which of their calls on, and for an edit the
// count it leaves. Rows with a release throwing too give back a partial container while the first
// exception is on its way out.
INSTANTIATE_TEST_SUITE_P(
    Paths, ThrowingCallbacks,
    ::testing::Values(
        ThrowingPath{"ArrayCreateRetainAtThird", {{kValueRetain, 3}}, CreateArrayOfFour},
        ThrowingPath{"ArrayCreateRetainAtThirdAndEveryRelease",
                     {{kValueRetain, 3}, {kValueRelease, 1}},
                     CreateArrayOfFour},
        ThrowingPath{"ArrayCopyRetainAtSecondAndEveryRelease",
                     {{kValueRetain, 2}, {kValueRelease, 1}},
                     CopyArray},
        ThrowingPath{"ArrayAppendRetain", {{kValueRetain, 1}}, Append, Changed::kArray, 3},
        ThrowingPath{
            "ArraySetPastTheEndRetain", {{kValueRetain, 1}}, SetPastTheEnd, Changed::kArray, 3},
        ThrowingPath{"ArrayReplaceRetain", {{kValueRetain, 1}}, ReplaceElement, Changed::kArray, 3},
        ThrowingPath{
            "ArrayReplaceRelease", {{kValueRelease, 1}}, ReplaceElement, Changed::kArray, 3},
        ThrowingPath{"ArrayReleaseEveryRelease", {{kValueRelease, 1}}, ReleaseArray},
        ThrowingPath{"DictionaryCreateKeyTwiceValueRelease",
                     {{kValueRelease, 1}},
                     CreateDictionaryWithAKeyTwice},
        ThrowingPath{
            "DictionaryCreateKeyRetainAtSecond", {{kKeyRetain, 2}}, CreateDictionaryOfThree},
        ThrowingPath{"DictionaryCreateValueRetainAtSecondAndEveryKeyRelease",
                     {{kValueRetain, 2}, {kKeyRelease, 1}},
                     CreateDictionaryOfThree},
        ThrowingPath{"DictionaryCreateEqualAndEveryRelease",
                     {{kKeyEqual, 1}, {kKeyRelease, 1}, {kValueRelease, 1}},
                     CreateDictionaryOfThree},
        ThrowingPath{"DictionaryCopyKeyRetainAtSecondAndEveryValueRelease",
                     {{kKeyRetain, 2}, {kValueRelease, 1}},
                     CopyDictionary},
        ThrowingPath{"DictionaryCopyHashAtSecondAndEveryRelease",
                     {{kKeyHash, 2}, {kKeyRelease, 1}, {kValueRelease, 1}},
                     CopyDictionary},
        ThrowingPath{"DictionaryMutableCopyValueRetainAtSecondAndEveryKeyRelease",
                     {{kValueRetain, 2}, {kKeyRelease, 1}},
                     MutableCopyDictionary},
        ThrowingPath{
            "DictionaryAddKeyRetain", {{kKeyRetain, 1}}, AddEntry, Changed::kDictionary, 3},
        ThrowingPath{"DictionaryAddValueRetainAndKeyRelease",
                     {{kValueRetain, 1}, {kKeyRelease, 1}},
                     AddEntry,
                     Changed::kDictionary,
                     3},
        ThrowingPath{"DictionaryAddHash", {{kKeyHash, 1}}, AddEntry, Changed::kDictionary, 3},
        ThrowingPath{"DictionaryReplaceValueRetain",
                     {{kValueRetain, 1}},
                     ReplaceValue,
                     Changed::kDictionary,
                     3},
        ThrowingPath{"DictionaryReplaceValueRelease",
                     {{kValueRelease, 1}},
                     ReplaceValue,
                     Changed::kDictionary,
                     3},
        ThrowingPath{
            "DictionaryRemoveKeyRelease", {{kKeyRelease, 1}}, RemoveEntry, Changed::kDictionary, 2},
        ThrowingPath{"DictionaryRemoveValueRelease",
                     {{kValueRelease, 1}},
                     RemoveEntry,
                     Changed::kDictionary,
                     2},
        ThrowingPath{"DictionaryRemoveAllEveryRelease",
                     {{kKeyRelease, 1}, {kValueRelease, 1}},
                     RemoveAllEntries,
                     Changed::kDictionary,
                     0},
        ThrowingPath{"DictionaryReleaseEveryRelease",
                     {{kKeyRelease, 1}, {kValueRelease, 1}},
                     ReleaseDictionary}),
    [](const ::testing::TestParamInfo<ThrowingPath>& info) { return info.param.name; });

}  // namespace
