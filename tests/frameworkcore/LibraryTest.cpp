/*
 * Checks LoadFunctionPointerFromLibrary against a test build of the platform library, whose
 * exported controls count lookups by name and hide functions. "Carbon.framework" resolves only to
 * that library's interface functions, and other library names are opened by name and searched.
 * Names arrive as C strings, std::string or framework Strings in several encodings, and a name
 * with an embedded NUL finds nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/core/Library.h"
#include "framework/core/TextEncoding.h"
#include "platform/CFPlatformTesting.h"

namespace {

class LoadFunctionPointer : public ::testing::Test {
 protected:
  // Counts restart before each test, so a test compares a count only against the lookups it made
  // itself.
  void SetUp() override { CFPlatformTestResetLookupCounts(); }
  // Hidden functions are restored after each test, so a test that fails midway does not leave
  // CFEqual hidden for the next one.
  void TearDown() override { CFPlatformTestResetHidden(); }
};

TEST_F(LoadFunctionPointer, CarbonFrameworkIsThePlatformLibrary) {
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("CFGetRetainCount", "Carbon.framework"),
            reinterpret_cast<void*>(&CFGetRetainCount));
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary(fw::String("CFStringUppercase"),
                                               fw::String("Carbon.framework")),
            reinterpret_cast<void*>(&CFStringUppercase));
}

TEST_F(LoadFunctionPointer, EveryCallIsANewLookup) {
  fw::LoadFunctionPointerFromLibrary("CFHash", "Carbon.framework");
  fw::LoadFunctionPointerFromLibrary(fw::String("CFHash"), fw::String("Carbon.framework"));
  // Two lookups give a count of 2, so no result is cached between calls.
  EXPECT_EQ(CFPlatformTestLookupCount("CFHash"), 2);
}

// The platform library exports its constants and its test controls too, but a function looked
// up by name is one of its interface's functions only.
TEST_F(LoadFunctionPointer, OnlyThePlatformsInterfaceFunctions) {
  for (const char* name : {"kCFAbsoluteTimeIntervalSince1904", "kCFBundleNameKey",
                           "CFPlatformTestLiveObjectCount", "CFPlatformTestSetFunctionHidden"}) {
    // Each name exists in the library, so the null results below come from the interface filter
    // and not from a missing symbol.
    ASSERT_NE(CFPlatformResolveSymbol(name), nullptr) << name;
    EXPECT_EQ(fw::LoadFunctionPointerFromLibrary(name, "Carbon.framework"), nullptr) << name;
    EXPECT_EQ(fw::LoadFunctionPointerFromLibrary(fw::String(name), "Carbon.framework"), nullptr)
        << name;
  }
  // CFPlatformResolveSymbol is itself an interface function, so it is found.
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("CFPlatformResolveSymbol", "Carbon.framework"),
            reinterpret_cast<void*>(&CFPlatformResolveSymbol));
}

struct EncodedNames {
  const char* name;
  fw::TextEncodingPtr (*encoding)();
  friend void PrintTo(const EncodedNames& c, std::ostream* os) { *os << c.name; }
};

class LoadFunctionPointerByEncoding : public LoadFunctionPointer,
                                      public ::testing::WithParamInterface<EncodedNames> {};

// Names are text: the library and the function are found whatever encoding carries them.
TEST_P(LoadFunctionPointerByEncoding, FindsThePlatformFunction) {
  const fw::TextEncodingPtr encoding = GetParam().encoding();
  const auto encoded = [&](const char* text) {
    // A null encoding gives an untagged String; otherwise the name is converted and the optional
    // result is dereferenced directly.
    return encoding ? *fw::ConvertEncoding(text, encoding) : fw::String(text);
  };
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary(encoded("CFEqual"), encoded("Carbon.framework")),
            reinterpret_cast<void*>(&CFEqual));
  // This suite derives from the fixture, so SetUp resets the count here too and it reflects only
  // the one lookup above.
  EXPECT_EQ(CFPlatformTestLookupCount("CFEqual"), 1);
  // Library names are matched with case, so "carbon.framework" gives nothing.
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary(encoded("CFEqual"), encoded("carbon.framework")),
            nullptr);
}

INSTANTIATE_TEST_SUITE_P(Encodings, LoadFunctionPointerByEncoding,
                         ::testing::Values(EncodedNames{"Untagged",
                                                        [] { return fw::TextEncodingPtr(); }},
                                           EncodedNames{"Utf8", fw::Encodings::UTF8},
                                           EncodedNames{"Ascii", fw::Encodings::ASCII},
                                           EncodedNames{"Latin1", fw::Encodings::ISOLatin1},
                                           EncodedNames{"Utf16", fw::Encodings::UTF16},
                                           EncodedNames{"Utf32", fw::Encodings::UTF32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadFunctionPointer, HiddenOrUnknownNamesAreNull) {
  CFPlatformTestSetFunctionHidden("CFEqual", true);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("CFEqual", "Carbon.framework"), nullptr);
  CFPlatformTestSetFunctionHidden("CFEqual", false);
  EXPECT_NE(fw::LoadFunctionPointerFromLibrary("CFEqual", "Carbon.framework"), nullptr);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("NoSuchFunction", "Carbon.framework"), nullptr);
}

// Cut off at the NUL, the name would find a function it does not name.
TEST_F(LoadFunctionPointer, NamesWithANulFindNothing) {
  using namespace std::string_literals;
  // The std::string literals keep the NUL and whatever follows it, so each name is longer than its
  // C-string prefix and must not match "CFRetain", "cos" or "libm.so.6".
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("CFRetain\0tail"s, "Carbon.framework"), nullptr);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("cos\0"s, "libm.so.6"), nullptr);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("cos", "libm.so.6\0x"s), nullptr);
}

TEST_F(LoadFunctionPointer, OtherLibrariesAreOpenedByName) {
  void* address = fw::LoadFunctionPointerFromLibrary("cos", "libm.so.6");
  ASSERT_NE(address, nullptr);
  // Calling through the returned address gives cos(0) = 1, which shows it is the math function.
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(address)(0.0), 1.0);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("cos", "libnosuchlibrary.so"), nullptr);
  EXPECT_EQ(fw::LoadFunctionPointerFromLibrary("NoSuchFunction", "libm.so.6"), nullptr);
}

}  // namespace
