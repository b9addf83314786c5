/*
 * Tests the bundle wrapper's shared bundles, its lookups by identifier and its symbol access
 * against the platform's reference counts. Application, CarbonFramework and CocoaFramework return
 * cached objects. NewCFBundleFromID and New make a new wrapper each time, which takes its own
 * retain of the platform bundle and gives it back when destroyed. Retain counts are read straight
 * from the platform around each scope to prove that balance. Hide makes a platform function
 * disappear, so the order of lookups and conversions becomes visible.
 */
#include <cstring>

#include "LayerTest.h"
#include "corefoundation/CFBundle.h"
#include "framework/core/Exceptions.h"
#include "tests/corefoundation/PlatformCallCounts.h"

namespace {

using CoreFoundation::CFBundle;

using Bundles = LayerTest;

TEST_F(Bundles, SharedBundlesAreTheSameObjectEveryTime) {
  ASSERT_TRUE(CFBundle::Application());
  ASSERT_TRUE(CFBundle::CarbonFramework());
  ASSERT_TRUE(CFBundle::CocoaFramework());
  EXPECT_EQ(CFBundle::Application(), CFBundle::Application());
  EXPECT_EQ(CFBundle::CarbonFramework(), CFBundle::CarbonFramework());
  EXPECT_EQ(CFBundle::CocoaFramework(), CFBundle::CocoaFramework());
  EXPECT_EQ(CFBundle::CarbonFramework()->Identifier(), fw::String("com.apple.Carbon"));
  EXPECT_EQ(CFBundle::CocoaFramework()->Identifier(), fw::String("com.apple.Cocoa"));
}

TEST_F(Bundles, EachLookupByIdentifierIsANewObjectWithItsOwnRetain) {
  auto carbon = CFBundle::CarbonFramework();
  // The baseline is taken from the shared wrapper, which shares its platform bundle with the
  // wrappers below, so their retains show in its count.
  const CFIndex before = carbon->RefCount();
  {
    auto first = CFBundle::NewCFBundleFromID("com.apple.Carbon");
    auto second = CFBundle::NewCFBundleFromID("com.apple.Carbon");
    // The two wrappers over one platform bundle are distinct objects, yet == compares what they
    // hold and finds them equal.
    EXPECT_NE(first, second);
    EXPECT_TRUE(*first == *second);
    EXPECT_TRUE(*first == *carbon);
    // Two live wrappers mean two extra retains, and both are given back when the scope ends.
    EXPECT_EQ(carbon->RefCount(), before + 2);
  }
  EXPECT_EQ(carbon->RefCount(), before);
}

// The lookup comes first: with the function missing, the identifier is never converted into a
// platform string.
TEST_F(Bundles, MissingLookupComesBeforeTheIdentifiersConversion) {
  CFIndex made = platformcalls::StringCreations();
  CFBundle::NewCFBundleFromID("com.apple.Carbon");
  // Exactly one string creation happens: the identifier's conversion.
  EXPECT_EQ(platformcalls::StringCreations(), made + 1);
  Hide({"CFBundleGetBundleWithIdentifier"});
  made = platformcalls::StringCreations();
  EXPECT_THROW(CFBundle::NewCFBundleFromID("com.apple.Carbon"), fw::FunctionNotFoundException);
  // No string was created, so the missing function was detected before the identifier would have
  // been converted.
  EXPECT_EQ(platformcalls::StringCreations(), made);
}

// The identifier string is permanent, so a retain kept of it would not show as a leak.
TEST_F(Bundles, IdentifierKeepsNoRetain) {
  auto carbon = CFBundle::CarbonFramework();
  // Reference returns a const pointer, so the const is cast away to pass it to the platform
  // getter.
  auto* bundle = static_cast<CFBundleRef>(const_cast<void*>(carbon->Reference()));
  const CFStringRef identifier = CFBundleGetIdentifier(bundle);
  const CFIndex before = CFGetRetainCount(identifier);
  EXPECT_EQ(carbon->Identifier(), fw::String("com.apple.Carbon"));
  EXPECT_EQ(CFGetRetainCount(identifier), before);
}

TEST_F(Bundles, MainBundleObjectHoldsOneRetain) {
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  const CFIndex before = CFGetRetainCount(main);
  {
    auto bundle = CFBundle::New();
    EXPECT_EQ(bundle->Reference(), main);
    // Each New call adds one retain; both are given back when the scope closes.
    EXPECT_EQ(CFGetRetainCount(main), before + 1);
    auto another = CFBundle::New();
    EXPECT_EQ(CFGetRetainCount(main), before + 2);
  }
  EXPECT_EQ(CFGetRetainCount(main), before);
}

// Without CFRetain the main bundle must not be stored: a stored reference without its retain
// would be released once too often when the wrapper goes.
TEST_F(Bundles, MainBundleWithoutRetainIsNotAdopted) {
  CFBundleRef main = CFBundleGetMainBundle();
  const CFIndex before = CFGetRetainCount(main);
  Hide({"CFRetain"});
  // New throws before storing the reference, so the count is untouched.
  EXPECT_THROW(CFBundle::New(), fw::FunctionNotFoundException);
  EXPECT_EQ(CFGetRetainCount(main), before);
}

TEST_F(Bundles, UnknownIdentifierGivesBundleHoldingNull) {
  auto none = CFBundle::NewCFBundleFromID("org.example.nothing");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->IsNULL());
  // With both functions hidden, the answers below can come only from the null check, which Lookups
  // staying at 0 confirms.
  Hide({"CFBundleGetDataPointerForName", "CFBundleGetIdentifier"});
  EXPECT_EQ(none->DataPointerNotRetained("kCFAbsoluteTimeIntervalSince1904"), nullptr);
  EXPECT_EQ(none->FunctionPointerForName("CFRetain"), nullptr);
  EXPECT_TRUE(none->StringPointerRetained("anything").IsNull());
  EXPECT_FALSE(none->Load());
  // A bundle holding null reports the empty string as its identifier instead of throwing.
  EXPECT_EQ(none->Identifier(), fw::String(""));
  EXPECT_EQ(Lookups({"CFBundleGetDataPointerForName", "CFBundleGetIdentifier"}), 0);
}

TEST_F(Bundles, PlatformConstantsAreDataSymbolsOfTheCarbonBundle) {
  auto carbon = CFBundle::CarbonFramework();
  void* interval = carbon->DataPointerNotRetained("kCFAbsoluteTimeIntervalSince1904");
  ASSERT_NE(interval, nullptr);
  // The symbol's value, read as a double, is the same offset the date tests use.
  EXPECT_EQ(*static_cast<const double*>(interval), 3061152000.0);
  EXPECT_EQ(carbon->DataPointerNotRetained("kNoSuchConstant"), nullptr);
  CFPlatformTestSetDataSymbolHidden("kCFAbsoluteTimeIntervalSince1904", true);
  EXPECT_EQ(carbon->DataPointerNotRetained("kCFAbsoluteTimeIntervalSince1904"), nullptr);
}

TEST_F(Bundles, FunctionPointersByName) {
  auto carbon = CFBundle::CarbonFramework();
  EXPECT_EQ(carbon->FunctionPointerForName("CFGetRetainCount"),
            reinterpret_cast<void*>(&CFGetRetainCount));
  EXPECT_EQ(carbon->FunctionPointerForName("NoSuchFunction"), nullptr);
  // A data symbol's name is not a function, so the function lookup gives nil.
  EXPECT_EQ(carbon->FunctionPointerForName("kCFAbsoluteTimeIntervalSince1904"), nullptr);
  EXPECT_TRUE(carbon->Load());
}

// The value handed out holds a retain of its own of the constant, given back when it goes.
TEST_F(Bundles, StringConstantIsHandedOutWithARetainOfItsOwn) {
  auto carbon = CFBundle::CarbonFramework();
  const CFIndex before = CFGetRetainCount(kCFBundleIdentifierKey);
  {
    fw::CFStringRef key = carbon->StringPointerRetained("kCFBundleIdentifierKey");
    // The value wraps the platform constant itself.
    ASSERT_EQ(key.Get(), kCFBundleIdentifierKey);
    EXPECT_EQ(CFGetRetainCount(kCFBundleIdentifierKey), before + 1);
    EXPECT_EQ(fw::StringFromCFString(key), fw::String("CFBundleIdentifier"));
  }
  EXPECT_EQ(CFGetRetainCount(kCFBundleIdentifierKey), before);
}

// Without a main bundle the object holds null, takes no retain and gives neutral answers.
TEST_F(Bundles, NoMainBundleGivesBundleHoldingNull) {
  // Absence is switched off again at once so later tests see a main bundle.
  CFPlatformTestSetMainBundleAbsent(true);
  auto none = CFBundle::New();
  CFPlatformTestSetMainBundleAbsent(false);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->IsNULL());
  EXPECT_EQ(none->Identifier(), fw::String(""));
  EXPECT_FALSE(none->Load());
}

TEST_F(Bundles, StringConstantsMissingOrUnreachable) {
  auto carbon = CFBundle::CarbonFramework();
  // An unknown name gives a null string, while a missing lookup function throws, so a missing
  // symbol and a missing function are told apart.
  EXPECT_TRUE(carbon->StringPointerRetained("kNoSuchString").IsNull());
  Hide({"CFBundleGetDataPointerForName"});
  EXPECT_THROW(carbon->StringPointerRetained("kNoSuchString"), fw::FunctionNotFoundException);
}

TEST_F(Bundles, TypeAndValue) {
  auto carbon = CFBundle::CarbonFramework();
  EXPECT_EQ(carbon->TypeID(), CFBundle::ClassID());
  EXPECT_EQ(CFBundle::ClassID(), CoreFoundation::CFTypeID(CFBundleGetTypeID()));
  // A bundle has no variant form, so its value is null.
  EXPECT_TRUE(carbon->VariantValue().IsNull());
  Hide({"CFBundleGetIdentifier"});
  EXPECT_THROW(carbon->Identifier(), fw::FunctionNotFoundException);
}

}  // namespace
