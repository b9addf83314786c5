/*
 * Tests the reference-counting runtime that all platform objects share. It covers retain and
 * release counts, the live-object and double-release counters from the testing hooks, null
 * references, type IDs and their names, equality and hashing, descriptions and CFShow. Most tests
 * hold references through the support helpers and compare the live-object count before and after,
 * to show that objects are freed. The table-driven suites label each case by its name, through
 * PrintTo and the naming lambda.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

// Creating a string adds one live object and starts the retain count at 1. A retain and a matching
// release leave the object alive. Only the release that brings the count to zero frees it, and the
// live count returns to liveBefore. The string is not touched after that last release.
TEST(PlatformRuntime, RetainAndReleaseCountAndFreeAtZero) {
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  CFStringRef string = CFStringCreateWithCString(nullptr, "counted", kCFStringEncodingUTF8);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(CFGetRetainCount(string), 1);
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore + 1);

  EXPECT_EQ(CFRetain(string), string);
  EXPECT_EQ(CFGetRetainCount(string), 2);
  CFRelease(string);
  EXPECT_EQ(CFGetRetainCount(string), 1);
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore + 1);

  CFRelease(string);
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);
}

// Every entry point accepts null: retain gives null back, release does nothing, and the queries
// answer 0 or null. CFEqual counts two nulls as equal, but never a null and an object, in either
// order.
TEST(PlatformRuntime, NullReferencesAreHarmless) {
  EXPECT_EQ(CFRetain(nullptr), nullptr);
  CFRelease(nullptr);
  EXPECT_EQ(CFGetRetainCount(nullptr), 0);
  EXPECT_EQ(CFGetTypeID(nullptr), 0u);
  EXPECT_EQ(CFHash(nullptr), 0u);
  EXPECT_EQ(CFCopyDescription(nullptr), nullptr);
  EXPECT_TRUE(CFEqual(nullptr, nullptr));
  auto string = MakeString("x");
  EXPECT_FALSE(CFEqual(nullptr, string.get()));
  EXPECT_FALSE(CFEqual(string.get(), nullptr));
}

// Retain counts are atomic: concurrent retains and releases balance exactly.
TEST(PlatformRuntime, RetainCountSurvivesConcurrentUse) {
  // Four threads each run 20000 retain-and-release pairs, and each pair nets zero. Once the
  // threads are joined, the count must be back at the one reference string holds. The captured raw
  // pointer stays valid because string outlives the joins.
  auto string = MakeString("shared");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([ref = string.get()] {
      for (int i = 0; i < 20000; ++i) {
        CFRetain(ref);
        CFRelease(ref);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(CFGetRetainCount(string.get()), 1);
}

// name is both the expected description of the type and the test label; typeID reports the ID.
struct TypeCase {
  const char* name;
  CFTypeID (*typeID)();
  friend void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformTypeIDs : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PlatformTypeIDs, AreStableNamedAndDistinct) {
  const TypeCase& type = GetParam();
  const CFTypeID id = type.typeID();
  EXPECT_NE(id, 0u);
  EXPECT_EQ(type.typeID(), id);
  auto description = Adopt(CFCopyTypeIDDescription(id));
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(Utf8Of(description.get()), type.name);
  // Each other known type must report a different ID; comparing function pointers skips the type
  // under test.
  for (CFTypeID (*other)() : {CFStringGetTypeID, CFLocaleGetTypeID, CFBundleGetTypeID}) {
    if (other != type.typeID) {
      EXPECT_NE(other(), id);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, PlatformTypeIDs,
                         ::testing::Values(TypeCase{"CFString", CFStringGetTypeID},
                                           TypeCase{"CFLocale", CFLocaleGetTypeID},
                                           TypeCase{"CFBundle", CFBundleGetTypeID}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformRuntime, ObjectsReportTheirTypeAndUnknownIDsHaveNoName) {
  auto string = MakeString("s");
  auto mutableString = MakeMutableString("s");
  auto locale = Adopt(CFLocaleCreate(nullptr, CFSTR("de")));
  EXPECT_EQ(CFGetTypeID(string.get()), CFStringGetTypeID());
  EXPECT_EQ(CFGetTypeID(mutableString.get()), CFStringGetTypeID());
  EXPECT_EQ(CFGetTypeID(CFSTR("constant")), CFStringGetTypeID());
  EXPECT_EQ(CFGetTypeID(locale.get()), CFLocaleGetTypeID());
  EXPECT_EQ(CFGetTypeID(CFBundleGetMainBundle()), CFBundleGetTypeID());
  // Zero and an ID no type uses both have no description, so the call gives null.
  EXPECT_EQ(CFCopyTypeIDDescription(0), nullptr);
  EXPECT_EQ(CFCopyTypeIDDescription(12345), nullptr);
}

// first and second each create a fresh reference that the test takes over; equal is the answer
// CFEqual must give in both orders.
struct EqualityCase {
  const char* name;
  std::function<CFTypeRef()> first;
  std::function<CFTypeRef()> second;
  bool equal;
  friend void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.name; }
};

CFTypeRef NewString(const char* text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// The helper's owner gives up its reference, so Owned in the test holds it alone.
CFTypeRef NewMutable(const char* text) { return MakeMutableString(text).release(); }

CFTypeRef NewLocale(CFStringRef identifier) { return CFLocaleCreate(nullptr, identifier); }

// The bundle lookup hands over no reference, so one is taken here, like the reference the Create
// calls return.
CFTypeRef RetainedBundle(const char* identifier) {
  return CFRetain(CFBundleGetBundleWithIdentifier(MakeString(identifier).get()));
}

class PlatformEquality : public ::testing::TestWithParam<EqualityCase> {};

// CFEqual must be symmetric and reflexive. Hashes must match only when the objects are equal,
// because unequal objects may share a hash.
TEST_P(PlatformEquality, EqualMeansEqualHash) {
  const EqualityCase& c = GetParam();
  Owned<CFTypeRef> a(c.first());
  Owned<CFTypeRef> b(c.second());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(CFEqual(a.get(), b.get()) != 0, c.equal);
  EXPECT_EQ(CFEqual(b.get(), a.get()) != 0, c.equal);
  EXPECT_TRUE(CFEqual(a.get(), a.get()));
  if (c.equal) {
    EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  }
}

// Objects of different types never compare equal, even a string holding a locale's identifier
// text. Locales whose identifiers differ only in the separator do compare equal.
INSTANTIATE_TEST_SUITE_P(
    Objects, PlatformEquality,
    ::testing::Values(EqualityCase{"SameText", [] { return NewString("Grüße"); },
                                   [] { return NewString("Grüße"); }, true},
                      EqualityCase{"MutableAndImmutable", [] { return NewString("Grüße"); },
                                   [] { return NewMutable("Grüße"); }, true},
                      EqualityCase{"EmptyTexts", [] { return NewString(""); },
                                   [] { return NewMutable(""); }, true},
                      EqualityCase{"OtherText", [] { return NewString("abc"); },
                                   [] { return NewString("abd"); }, false},
                      EqualityCase{"OtherCase", [] { return NewString("abc"); },
                                   [] { return NewString("ABC"); }, false},
                      EqualityCase{"PrefixOnly", [] { return NewString("abc"); },
                                   [] { return NewString("abcd"); }, false},
                      EqualityCase{"StringAndLocaleOfSameText", [] { return NewString("de"); },
                                   [] { return NewLocale(CFSTR("de")); }, false},
                      EqualityCase{"LocaleSpellings", [] { return NewLocale(CFSTR("tr-TR")); },
                                   [] { return NewLocale(CFSTR("tr_TR")); }, true},
                      EqualityCase{"OtherLocales", [] { return NewLocale(CFSTR("tr")); },
                                   [] { return NewLocale(CFSTR("de")); }, false},
                      EqualityCase{"CarbonAndCocoa",
                                   [] { return RetainedBundle("com.apple.Carbon"); },
                                   [] { return RetainedBundle("com.apple.Cocoa"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A string describes itself as its own text, in a separate object. Locales and bundles give their
// type name and identifier, and the locale shows the underscore form although it was created with
// a hyphen.
TEST(PlatformRuntime, DescriptionsNameTypeAndValue) {
  auto string = MakeString("Grüße 東京");
  auto description = Adopt(CFCopyDescription(string.get()));
  EXPECT_EQ(Utf8Of(description.get()), "Grüße 東京");
  EXPECT_NE(description.get(), string.get()) << "a copy is a new string";

  auto locale = Adopt(CFLocaleCreate(nullptr, CFSTR("tr-TR")));
  std::string localeText = Utf8Of(Adopt(CFCopyDescription(locale.get())).get());
  EXPECT_NE(localeText.find("CFLocale"), std::string::npos) << localeText;
  EXPECT_NE(localeText.find("tr_TR"), std::string::npos) << localeText;

  CFBundleRef carbon = CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon"));
  std::string bundleText = Utf8Of(Adopt(CFCopyDescription(carbon)).get());
  EXPECT_NE(bundleText.find("CFBundle"), std::string::npos) << bundleText;
  EXPECT_NE(bundleText.find("com.apple.Carbon"), std::string::npos) << bundleText;
}

// Each call prints one line to standard error; a null reference prints as (null).
TEST(PlatformRuntime, ShowWritesTheDescriptionToStandardError) {
  auto string = MakeString("Grüße");
  ::testing::internal::CaptureStderr();
  CFShow(string.get());
  CFShow(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Grüße\n(null)\n");
}

// Quarantine is on for the whole run (see the leak check), so these faults are caught safely.
class PlatformDoubleRelease : public ::testing::Test {
 protected:
  // Starting from zero lets each test expect exact small double-release counts.
  void SetUp() override { ASSERT_EQ(CFPlatformTestDoubleReleaseCount(), 0); }
  // Starts a fresh count so that the deliberate faults do not fail the run's own check.
  void TearDown() override { CFPlatformTestSetQuarantine(true); }
};

// The first release frees the string and lowers the live count. With quarantine on, the freed
// pointer can still be passed in. The extra release and the retain each add one to the
// double-release count and change nothing else, and the retain count reads 0.
TEST_F(PlatformDoubleRelease, ReleaseAndRetainOfAFreedObjectAreCountedAndIgnored) {
  CFStringRef string = CFStringCreateWithCString(nullptr, "once", kCFStringEncodingUTF8);
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  CFRelease(string);
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore - 1);
  EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), 0);

  CFRelease(string);
  EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), 1);
  CFRetain(string);
  EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), 2);
  EXPECT_EQ(CFGetRetainCount(string), 0);
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore - 1);
}

// The starting count of 1 belongs to the platform. A release that would take the count below it is
// counted as a double release and ignored, so the constant keeps its text.
TEST_F(PlatformDoubleRelease, PermanentObjectsKeepThePlatformsOwnRetain) {
  CFStringRef constant = CFSTR("permanent");
  const CFIndex base = CFGetRetainCount(constant);
  ASSERT_EQ(base, 1);
  CFRetain(constant);
  EXPECT_EQ(CFGetRetainCount(constant), 2);
  CFRelease(constant);
  CFRelease(constant);  // one too many
  EXPECT_EQ(CFGetRetainCount(constant), 1);
  EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), 1);
  EXPECT_EQ(Utf8Of(constant), "permanent");
}

// The same literal always yields the same object and a different literal a different one;
// constants never count as live objects.
TEST(PlatformRuntime, ConstantStringsAreSharedAndNotLive) {
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  CFStringRef a = CFSTR("a constant text");
  EXPECT_EQ(CFSTR("a constant text"), a);
  EXPECT_NE(CFSTR("another constant"), a);
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);
}

}  // namespace
