// Containers nested far deeper than a machine stack could follow level by level: releasing and
// comparing them must work all the same, fast, in the sanitizer build too (whose stack frames are
// larger).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

constexpr int kDeep = 100000;

// Each test must give back every object it made.
class DeepContainers : public GivesBackEveryObject {};

// How one level holds the next.
enum class Nesting { kArray, kDictionaryValue, kDictionaryKey, kArrayAndDictionary };

std::string NameOf(Nesting nesting) {
  switch (nesting) {
    case Nesting::kArray:
      return "Arrays";
    case Nesting::kDictionaryValue:
      return "DictionaryValues";
    case Nesting::kDictionaryKey:
      return "DictionaryKeys";
    case Nesting::kArrayAndDictionary:
      return "ArraysAndDictionaries";
  }
  return "Unknown";
}

// CTest names a test with its parameter printed.
void PrintTo(Nesting nesting, std::ostream* out) { *out << NameOf(nesting); }

CFTypeRef NewArrayOf(const void* inner) {
  return CFArrayCreate(nullptr, &inner, 1, &kCFTypeArrayCallBacks);
}

CFTypeRef NewDictionaryOf(const void* key, const void* value) {
  return CFDictionaryCreate(nullptr, &key, &value, 1, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}

CFTypeRef NewLevel(Nesting nesting, int level, CFTypeRef inner) {
  static const CFStringRef other = CFSTR("other");
  switch (nesting) {
    case Nesting::kArray:
      return NewArrayOf(inner);
    case Nesting::kDictionaryValue:
      return NewDictionaryOf(other, inner);
    case Nesting::kDictionaryKey:
      return NewDictionaryOf(inner, other);
    case Nesting::kArrayAndDictionary:
      return level % 2 == 0 ? NewArrayOf(inner) : NewDictionaryOf(other, inner);
  }
  return nullptr;
}

// `levels` containers around `innermost`, each holding the only retain of the next.
Owned<CFTypeRef> Nest(Nesting nesting, int levels, Owned<CFTypeRef> innermost) {
  CFTypeRef inner = innermost.release();
  for (int level = 0; level < levels; ++level) {
    CFTypeRef outer = NewLevel(nesting, level, inner);
    CFRelease(inner);
    inner = outer;
  }
  return Adopt(inner);
}

Owned<CFTypeRef> Text(const std::string& text) {
  return Owned<CFTypeRef>(MakeString(text).release());
}

class DeepNests : public DeepContainers, public ::testing::WithParamInterface<Nesting> {};

// Each container gave back its elements through CFRelease, one level inside the other: 100,000
// levels overflowed the stack.
TEST_P(DeepNests, AreFreed) {
  Owned<CFTypeRef> nest = Nest(GetParam(), kDeep, Text("leaf"));
  nest.reset();
}

// Past 512 levels the comparison used to give up and answer "not equal".
TEST_P(DeepNests, WithEqualContentAreEqual) {
  Owned<CFTypeRef> a = Nest(GetParam(), kDeep, Text("leaf"));
  Owned<CFTypeRef> b = Nest(GetParam(), kDeep, Text("leaf"));
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_TRUE(CFEqual(b.get(), a.get()));
}

// The answer from the bottom must reach the top, through every level.
TEST_P(DeepNests, DifferingOnlyAtTheBottomAreNotEqual) {
  Owned<CFTypeRef> a = Nest(GetParam(), kDeep, Text("leaf"));
  Owned<CFTypeRef> b = Nest(GetParam(), kDeep, Text("other"));
  EXPECT_FALSE(CFEqual(a.get(), b.get()));
  EXPECT_FALSE(CFEqual(b.get(), a.get()));
}

TEST_P(DeepNests, OneLevelApartAreNotEqual) {
  Owned<CFTypeRef> a = Nest(GetParam(), kDeep, Text("leaf"));
  Owned<CFTypeRef> shallower = Nest(GetParam(), kDeep - 1, Text("leaf"));
  EXPECT_FALSE(CFEqual(a.get(), shallower.get()));
  EXPECT_FALSE(CFEqual(shallower.get(), a.get()));
}

INSTANTIATE_TEST_SUITE_P(Nesting, DeepNests,
                         ::testing::Values(Nesting::kArray, Nesting::kDictionaryValue,
                                           Nesting::kDictionaryKey, Nesting::kArrayAndDictionary),
                         [](const ::testing::TestParamInfo<Nesting>& info) {
                           return NameOf(info.param);
                         });

// The callbacks a C caller writes for itself: they retain and release through the C calls, so
// each release of a level runs outside the free, as any callback of the caller's does.
const void* RetainOwn(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseOwn(CFAllocatorRef, const void* value) { CFRelease(value); }

const CFArrayCallBacks kOwnArrayCallBacks{0, RetainOwn, ReleaseOwn, nullptr, CFEqual};
const CFDictionaryKeyCallBacks kOwnKeyCallBacks{0, RetainOwn, ReleaseOwn, nullptr, CFEqual, CFHash};
const CFDictionaryValueCallBacks kOwnValueCallBacks{0, RetainOwn, ReleaseOwn, nullptr, CFEqual};

CFTypeRef OwnArrayOf(CFTypeRef inner) {
  return CFArrayCreate(nullptr, &inner, 1, &kOwnArrayCallBacks);
}

CFTypeRef OwnDictionaryOf(CFTypeRef inner) {
  const void* key = CFSTR("other");
  return CFDictionaryCreate(nullptr, &key, &inner, 1, &kOwnKeyCallBacks, &kOwnValueCallBacks);
}

// The levels of a nest, innermost first: one kind throughout, or two taking turns.
struct OwnNesting {
  const char* name;
  CFTypeRef (*even)(CFTypeRef inner);
  CFTypeRef (*odd)(CFTypeRef inner);
  friend void PrintTo(const OwnNesting& nesting, std::ostream* out) { *out << nesting.name; }
};

class DeepNestsOfOwnCallbacks : public DeepContainers,
                                public ::testing::WithParamInterface<OwnNesting> {};

// Each level's release callback started a free of its own, one level inside the last: about
// 35,000 levels overflowed the stack. A million is far past what any stack takes level by level,
// in the sanitizer build too.
TEST_P(DeepNestsOfOwnCallbacks, AreFreed) {
  constexpr int kMillion = 1000000;
  CFTypeRef inner = MakeString("leaf").release();
  for (int level = 0; level < kMillion; ++level) {
    CFTypeRef outer = (level % 2 == 0 ? GetParam().even : GetParam().odd)(inner);
    ASSERT_NE(outer, nullptr) << "at level " << level;
    CFRelease(inner);
    inner = outer;
  }
  CFRelease(inner);
}

// Dictionaries take turns with arrays: a million dictionaries alone would take 600 MB.
INSTANTIATE_TEST_SUITE_P(
    Nesting, DeepNestsOfOwnCallbacks,
    ::testing::Values(OwnNesting{"Arrays", OwnArrayOf, OwnArrayOf},
                      OwnNesting{"ArraysAndDictionaryValues", OwnArrayOf, OwnDictionaryOf}),
    [](const ::testing::TestParamInfo<OwnNesting>& info) { return info.param.name; });

// The innermost arrays' tables decide as in a shallow comparison: their elements compare through
// the equal callback only when both arrays have the same one.
const CFArrayCallBacks kOwnTable{0, kCFTypeArrayCallBacks.retain, kCFTypeArrayCallBacks.release,
                                 nullptr, CFEqual};

struct InnermostTables {
  const char* name;
  const CFArrayCallBacks* left;
  const CFArrayCallBacks* right;
  bool equal;
};

void PrintTo(const InnermostTables& tables, std::ostream* out) { *out << tables.name; }

class DeepNestsOfTables : public DeepContainers,
                          public ::testing::WithParamInterface<InnermostTables> {};

TEST_P(DeepNestsOfTables, CompareTheInnermostElementsByTheirOwnCallbacks) {
  auto text = MakeString("leaf");
  auto sameText = MakeString("leaf");
  const void* texts[] = {text.get()};
  const void* sameTexts[] = {sameText.get()};
  Owned<CFTypeRef> a = Nest(Nesting::kArray, kDeep,
                            Adopt<CFTypeRef>(CFArrayCreate(nullptr, texts, 1, GetParam().left)));
  Owned<CFTypeRef> b =
      Nest(Nesting::kArray, kDeep,
           Adopt<CFTypeRef>(CFArrayCreate(nullptr, sameTexts, 1, GetParam().right)));
  EXPECT_EQ(CFEqual(a.get(), b.get()), GetParam().equal);
  EXPECT_EQ(CFEqual(b.get(), a.get()), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DeepNestsOfTables,
    ::testing::Values(InnermostTables{"TypeTables", &kCFTypeArrayCallBacks, &kCFTypeArrayCallBacks,
                                      true},
                      InnermostTables{"TypeAndOwnTable", &kCFTypeArrayCallBacks, &kOwnTable, true},
                      InnermostTables{"TypeAndNullTable", &kCFTypeArrayCallBacks, nullptr, false},
                      InnermostTables{"NullTables", nullptr, nullptr, false}),
    [](const ::testing::TestParamInfo<InnermostTables>& info) { return info.param.name; });

int answersAsked = 0;

Boolean AnswersEqual(const void*, const void*) {
  ++answersAsked;
  return true;
}

// An equal callback of the caller's is asked about nested containers too, not passed by.
TEST_F(DeepContainers, OwnEqualCallbackIsAskedAboutNestedContainers) {
  const CFArrayCallBacks everythingEqual{0, kCFTypeArrayCallBacks.retain,
                                         kCFTypeArrayCallBacks.release, nullptr, AnswersEqual};
  Owned<CFTypeRef> one = Adopt<CFTypeRef>(NewArrayOf(CFSTR("one")));
  Owned<CFTypeRef> two = Adopt<CFTypeRef>(NewArrayOf(CFSTR("two")));
  const void* first = one.get();
  const void* second = two.get();
  auto a = Adopt(CFArrayCreate(nullptr, &first, 1, &everythingEqual));
  auto b = Adopt(CFArrayCreate(nullptr, &second, 1, &everythingEqual));
  answersAsked = 0;
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_EQ(answersAsked, 1);
}

// Arrays that hold each other in a ring. A comparison meets a pair again only when the rings
// never end, and then answers "not equal"; a pair whose comparison is still going on is not met
// again just because one side is.
class Rings : public DeepContainers {
 protected:
  // `length` mutable arrays, each holding the next and the last the first.
  std::vector<Owned<CFMutableArrayRef>> Ring(int length) {
    std::vector<Owned<CFMutableArrayRef>> ring;
    for (int i = 0; i < length; ++i) {
      ring.push_back(Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)));
    }
    for (int i = 0; i < length; ++i) {
      CFArrayAppendValue(ring[static_cast<size_t>(i)].get(),
                         ring[static_cast<size_t>((i + 1) % length)].get());
    }
    rings_.push_back(ring.front().get());
    return ring;
  }
  // Broken so that every array goes.
  void TearDown() override {
    for (CFMutableArrayRef start : rings_) CFArraySetValueAtIndex(start, 0, CFSTR("end"));
    DeepContainers::TearDown();
  }

 private:
  std::vector<CFMutableArrayRef> rings_;
};

TEST_F(Rings, ComparingTwoRingsEnds) {
  for (const auto& [first, second] : {std::pair(1, 1), std::pair(20, 20), std::pair(20, 21)}) {
    auto a = Ring(first);
    auto b = Ring(second);
    EXPECT_FALSE(CFEqual(a.front().get(), b.front().get())) << first << " and " << second;
  }
}

// Reached through more containers than a comparison looks along for a repeat.
TEST_F(Rings, ComparingTwoRingsReachedDeepEnds) {
  auto a = Ring(3);
  auto b = Ring(3);
  Owned<CFTypeRef> holdsA = Nest(Nesting::kArray, 100, Adopt<CFTypeRef>(CFRetain(a.front().get())));
  Owned<CFTypeRef> holdsB = Nest(Nesting::kArray, 100, Adopt<CFTypeRef>(CFRetain(b.front().get())));
  EXPECT_FALSE(CFEqual(holdsA.get(), holdsB.get()));
}

// [x] against [[x]], where x = [x]: inside, x meets [x], whose element is x itself.
TEST_F(Rings, ARingAgainstWhatHoldsItIsComparedToTheEnd) {
  auto x = Ring(1);
  Owned<CFTypeRef> holdsX = Adopt<CFTypeRef>(NewArrayOf(x.front().get()));
  Owned<CFTypeRef> holdsThat = Adopt<CFTypeRef>(NewArrayOf(holdsX.get()));
  EXPECT_TRUE(CFEqual(x.front().get(), holdsX.get()));
  EXPECT_TRUE(CFEqual(x.front().get(), holdsThat.get()));
}

// A pair whose comparison has ended is compared anew when met again, however deep it lies: a
// comparison that still took it for open would answer "not equal" for two equal arrays.
TEST_F(DeepContainers, APairMetAgainAfterItsComparisonEndedIsComparedAnew) {
  for (int depth : {0, 15, 16, 17, 100}) {
    auto shared = [](CFTypeRef inner) {
      const void* twice[] = {inner, inner};
      return Adopt<CFTypeRef>(CFArrayCreate(nullptr, twice, 2, &kCFTypeArrayCallBacks));
    };
    Owned<CFTypeRef> a =
        Nest(Nesting::kArray, depth, shared(Nest(Nesting::kArray, 3, Text("leaf")).get()));
    Owned<CFTypeRef> b =
        Nest(Nesting::kArray, depth, shared(Nest(Nesting::kArray, 3, Text("leaf")).get()));
    EXPECT_TRUE(CFEqual(a.get(), b.get())) << "at depth " << depth;
  }
}

}  // namespace
