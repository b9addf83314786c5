// What a container's release callback of the caller's does while the container is freed: the
// objects it makes and drops go back at once, and an exception it throws goes on to the caller
// with everything still freed. And objects that hold nothing are freed at once, not put aside
// for the outermost free.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

// What the callbacks below are handed: no objects, so that they are neither retained nor
// released by anyone else.
const int kTokens[3] = {};
constexpr int kTokenCount = 3;

const void* Token(int index) { return &kTokens[index]; }

// A string inside an array: an object that holds another, which a free inside another free would
// put aside.
void MakeAndDropHolder() {
  Owned<CFStringRef> text = MakeString("temporary");
  const void* element = text.get();
  Owned<CFArrayRef> holder = Adopt(CFArrayCreate(nullptr, &element, 1, &kCFTypeArrayCallBacks));
}

// The most objects that were still alive after a callback had made and dropped its temporaries.
CFIndex temporariesLeft = 0;

void MakesAndDropsTemporaries(CFAllocatorRef, const void*) {
  const CFIndex before = CFPlatformTestLiveObjectCount();
  for (int i = 0; i < 10; ++i) {
    MakeAndDropHolder();
    MakeString("temporary");
  }
  temporariesLeft = std::max(temporariesLeft, CFPlatformTestLiveObjectCount() - before);
}

int timesThrown = 0;

void Throws(CFAllocatorRef, const void*) {
  ++timesThrown;
  throw std::runtime_error("release callback");
}

using ReleaseCallBack = void (*)(CFAllocatorRef, const void*);

CFTypeRef ArrayReleasing(ReleaseCallBack release) {
  const CFArrayCallBacks callBacks{0, nullptr, release, nullptr, nullptr};
  const void* values[] = {Token(0), Token(1), Token(2)};
  return CFArrayCreate(nullptr, values, kTokenCount, &callBacks);
}

CFTypeRef DictionaryReleasing(ReleaseCallBack keyRelease, ReleaseCallBack valueRelease) {
  const CFDictionaryKeyCallBacks keyCallBacks{0, nullptr, keyRelease, nullptr, nullptr, nullptr};
  const CFDictionaryValueCallBacks valueCallBacks{0, nullptr, valueRelease, nullptr, nullptr};
  const void* keys[] = {Token(0), Token(1), Token(2)};
  const void* values[] = {Token(2), Token(1), Token(0)};
  return CFDictionaryCreate(nullptr, keys, values, kTokenCount, &keyCallBacks, &valueCallBacks);
}

CFTypeRef DictionaryReleasingKeys(ReleaseCallBack release) {
  return DictionaryReleasing(release, nullptr);
}

CFTypeRef DictionaryReleasingValues(ReleaseCallBack release) {
  return DictionaryReleasing(nullptr, release);
}

// Arrays nested a few deep around a string: what waits for the outermost free.
CFTypeRef SmallNest() {
  Owned<CFTypeRef> inner = Adopt<CFTypeRef>(MakeString("leaf").release());
  for (int level = 0; level < 3; ++level) {
    const void* element = inner.get();
    inner = Adopt<CFTypeRef>(CFArrayCreate(nullptr, &element, 1, &kCFTypeArrayCallBacks));
  }
  return inner.release();
}

// Callbacks a C caller writes for itself, through the C calls: each array holding the next with
// them frees it from a callback of the caller's, in a free of its own one level deeper.
const void* RetainOwn(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseOwn(CFAllocatorRef, const void* value) { CFRelease(value); }
const CFArrayCallBacks kOwnCallBacks{0, RetainOwn, ReleaseOwn, nullptr, nullptr};

// The deepest level of such a nest whose release callback still frees what it releases at once.
constexpr int kDeepestLevelFreeingAtOnce = 15;

// Where a container whose release callback is the caller's sits when it is freed.
struct CallbackPlace {
  const char* name;
  CFTypeRef (*make)(ReleaseCallBack release);  // a container handing each token to `release`
  bool heldByAnother;      // held, between two nests, by an array that is released instead
  int ownLevelsAbove = 0;  // held through that many arrays with the callbacks above
  friend void PrintTo(const CallbackPlace& place, std::ostream* out) { *out << place.name; }
};

class ReleaseCallbacks : public GivesBackEveryObject,
                         public ::testing::WithParamInterface<CallbackPlace> {
 protected:
  // The container, alone or under arrays with the callbacks above, perhaps held by an outer
  // array; the one retain to release.
  Owned<CFTypeRef> Make(ReleaseCallBack release) const {
    Owned<CFTypeRef> container = Adopt(GetParam().make(release));
    for (int level = 0; level < GetParam().ownLevelsAbove; ++level) {
      const void* element = container.get();
      container = Adopt<CFTypeRef>(CFArrayCreate(nullptr, &element, 1, &kOwnCallBacks));
    }
    if (!GetParam().heldByAnother) return container;
    Owned<CFTypeRef> before = Adopt(SmallNest());
    Owned<CFTypeRef> after = Adopt(SmallNest());
    const void* elements[] = {before.get(), container.get(), after.get()};
    return Adopt<CFTypeRef>(CFArrayCreate(nullptr, elements, 3, &kCFTypeArrayCallBacks));
  }
};

// Each temporary stayed alive until the outermost free ended: a callback making 100,000 strings
// of 4 KB held on to 791 MB.
TEST_P(ReleaseCallbacks, WhatTheCallbackReleasesIsFreedAtOnce) {
  Owned<CFTypeRef> container = Make(MakesAndDropsTemporaries);
  temporariesLeft = 0;
  container.reset();
  EXPECT_EQ(temporariesLeft, 0);
}

// The exception left the thread's list of objects waiting to be freed pointing into the frame of
// the free it came out of; the next release on the thread wrote there. Everything the container
// and its holder held must be freed all the same, every token handed to the callback.
TEST_P(ReleaseCallbacks, AnExceptionFromTheCallbackGoesOnAndAllIsFreed) {
  Owned<CFTypeRef> container = Make(Throws);
  timesThrown = 0;
  EXPECT_THROW(CFRelease(container.release()), std::runtime_error);
  EXPECT_EQ(timesThrown, kTokenCount);

  const CFIndex live = CFPlatformTestLiveObjectCount();
  Owned<CFTypeRef> nest = Adopt(SmallNest());
  nest.reset();
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReleaseCallbacks,
    ::testing::Values(CallbackPlace{"Array", ArrayReleasing, false},
                      CallbackPlace{"ArrayInAnArray", ArrayReleasing, true},
                      CallbackPlace{"DictionaryKeys", DictionaryReleasingKeys, false},
                      CallbackPlace{"DictionaryKeysInAnArray", DictionaryReleasingKeys, true},
                      CallbackPlace{"DictionaryValues", DictionaryReleasingValues, false},
                      CallbackPlace{"DictionaryValuesInAnArray", DictionaryReleasingValues, true},
                      CallbackPlace{"ArrayAtTheDeepestLevelFreeingAtOnce", ArrayReleasing, false,
                                    kDeepestLevelFreeingAtOnce - 1}),
    [](const ::testing::TestParamInfo<CallbackPlace>& info) { return info.param.name; });

// Objects of one type that hold no other object.
struct Contents {
  const char* name;
  CFTypeRef (*make)(int index);
  friend void PrintTo(const Contents& contents, std::ostream* out) { *out << contents.name; }
};

CFTypeRef NewNumber(int index) { return CFNumberCreate(nullptr, kCFNumberIntType, &index); }
CFTypeRef NewString(int) { return MakeString("element").release(); }
CFTypeRef NewDate(int index) { return CFDateCreate(nullptr, index); }
CFTypeRef NewData(int) {
  const UInt8 bytes[] = {1, 2, 3};
  return CFDataCreate(nullptr, bytes, sizeof bytes);
}

// The live count each time a probe's callback ran.
std::vector<CFIndex> liveWhenProbed;

void Probe(CFAllocatorRef, const void*) {
  liveWhenProbed.push_back(CFPlatformTestLiveObjectCount());
}

class ObjectsHoldingNothing : public GivesBackEveryObject,
                              public ::testing::WithParamInterface<Contents> {};

// Every element of an array used to wait for the end of the array's free: releasing ten million
// numbers took 128 MB for the list alone. A probe at either end of the array is freed after the
// others, whichever order the waiting objects are taken in; by then none of the others may be
// left.
TEST_P(ObjectsHoldingNothing, AreFreedWithoutWaiting) {
  constexpr int kElements = 1000;
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  const CFArrayCallBacks probing{0, nullptr, Probe, nullptr, nullptr};
  const void* token = Token(0);
  Owned<CFArrayRef> firstProbe = Adopt(CFArrayCreate(nullptr, &token, 1, &probing));
  Owned<CFArrayRef> lastProbe = Adopt(CFArrayCreate(nullptr, &token, 1, &probing));
  Owned<CFMutableArrayRef> array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(array.get(), firstProbe.get());
  for (int i = 0; i < kElements; ++i) {
    Owned<CFTypeRef> element = Adopt(GetParam().make(i));
    CFArrayAppendValue(array.get(), element.get());
  }
  CFArrayAppendValue(array.get(), lastProbe.get());
  firstProbe.reset();
  lastProbe.reset();

  liveWhenProbed.clear();
  array.reset();
  ASSERT_EQ(liveWhenProbed.size(), 2u);
  for (CFIndex live : liveWhenProbed) EXPECT_LE(live - liveBefore, 2) << "objects left waiting";
}

INSTANTIATE_TEST_SUITE_P(Types, ObjectsHoldingNothing,
                         ::testing::Values(Contents{"Numbers", NewNumber},
                                           Contents{"Strings", NewString},
                                           Contents{"Dates", NewDate}, Contents{"Data", NewData}),
                         [](const ::testing::TestParamInfo<Contents>& info) {
                           return info.param.name;
                         });

}  // namespace
