/*
 * Tests the platform's boolean and null singletons. Each constant must be a pointer variable,
 * found by name both through a bundle and through the platform's resolver. True, false and null
 * must be distinct objects of two types. Reading a boolean from null or from another type gives
 * false. Retains and releases change neither a singleton's count nor the live-object count, and
 * descriptions name both type and value.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

// The layer reads one pointer-sized word at a constant's address: the symbol must hold the
// object's reference, and the bundle must find it under its name.
TEST(PlatformBooleanNull, ConstantsArePointerVariablesFoundByName) {
  CFBundleRef carbon = CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon"));
  struct Symbol {
    const char* name;
    CFTypeRef object;
  };
  for (const Symbol& symbol :
       {Symbol{"kCFBooleanTrue", kCFBooleanTrue}, Symbol{"kCFBooleanFalse", kCFBooleanFalse},
        Symbol{"kCFNull", kCFNull}}) {
    SCOPED_TRACE(symbol.name);
    // The address returned is that of the variable, not of the object, so reading one
    // pointer-sized word there must give the constant itself.
    void* address = CFBundleGetDataPointerForName(carbon, MakeString(symbol.name).get());
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(*static_cast<CFTypeRef*>(address), symbol.object);
    // The resolver must reach the very same variable as the bundle lookup, not just a variable
    // holding the same value.
    EXPECT_EQ(CFPlatformResolveSymbol(symbol.name), address);
  }
}

TEST(PlatformBooleanNull, OneTrueOneFalseOneNull) {
  ASSERT_NE(kCFBooleanTrue, nullptr);
  ASSERT_NE(kCFBooleanFalse, nullptr);
  ASSERT_NE(kCFNull, nullptr);
  // Only true and false are compared by pointer, since null is of another type and is told apart
  // by type ID below.
  EXPECT_NE(static_cast<CFTypeRef>(kCFBooleanTrue), static_cast<CFTypeRef>(kCFBooleanFalse));
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  EXPECT_EQ(CFGetTypeID(kCFBooleanFalse), CFBooleanGetTypeID());
  EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
  EXPECT_NE(CFBooleanGetTypeID(), CFNullGetTypeID());
  EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
  EXPECT_FALSE(CFEqual(kCFNull, kCFBooleanFalse));
  // Unequal is not enough: their hashes must differ too.
  EXPECT_NE(CFHash(kCFBooleanTrue), CFHash(kCFBooleanFalse));
}

TEST(PlatformBooleanNull, ValueOfNullOrOtherTypesIsFalse) {
  // A null reference, the null singleton and a string whose text is "true" all read as false, so
  // nothing is taken by its text.
  EXPECT_FALSE(CFBooleanGetValue(nullptr));
  EXPECT_FALSE(CFBooleanGetValue(reinterpret_cast<CFBooleanRef>(kCFNull)));
  auto string = MakeString("true");
  EXPECT_FALSE(CFBooleanGetValue(reinterpret_cast<CFBooleanRef>(string.get())));
}

// The singletons are permanent: retains and balanced releases change nothing that lives, and
// none of them counts as a live object.
TEST(PlatformBooleanNull, RetainAndReleaseAreHarmless) {
  // Taken before any retain, so that three retains and three releases on each singleton must leave
  // the live-object count where it was.
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  for (CFTypeRef object :
       {CFTypeRef(kCFBooleanTrue), CFTypeRef(kCFBooleanFalse), CFTypeRef(kCFNull)}) {
    // Only required to be at least 1 and to come back unchanged; its exact value is not tested.
    const CFIndex count = CFGetRetainCount(object);
    EXPECT_GE(count, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CFRetain(object), object);
    for (int i = 0; i < 3; ++i) CFRelease(object);
    EXPECT_EQ(CFGetRetainCount(object), count);
  }
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);
}

TEST(PlatformBooleanNull, DescriptionsNameTypeAndValue) {
  struct Case {
    CFTypeRef object;
    const char* type;
    const char* value;
  };
  for (const Case& c :
       {Case{kCFBooleanTrue, "CFBoolean", "true"}, Case{kCFBooleanFalse, "CFBoolean", "false"},
        Case{kCFNull, "CFNull", "CFNull"}}) {
    const std::string text = Utf8Of(Adopt(CFCopyDescription(c.object)).get());
    // A substring match: the description need only contain the type name and the value, and for
    // null both are "CFNull".
    EXPECT_NE(text.find(c.type), std::string::npos) << text;
    EXPECT_NE(text.find(c.value), std::string::npos) << text;
  }
  // Unlike object descriptions, type-ID descriptions must be exactly the type name.
  EXPECT_EQ(Utf8Of(Adopt(CFCopyTypeIDDescription(CFBooleanGetTypeID())).get()), "CFBoolean");
  EXPECT_EQ(Utf8Of(Adopt(CFCopyTypeIDDescription(CFNullGetTypeID())).get()), "CFNull");
}

}  // namespace
