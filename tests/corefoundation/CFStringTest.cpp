/*
 * Checks the string wrappers. The tests cover round trips of text through the platform in each
 * framework encoding, and the retains taken when converting to and from the framework's
 * platform-string value. They also cover empty, null and unconvertible text, refusal of other
 * platform types, and appending, capacity and locale-based case mapping on mutable strings. A
 * final group checks that each wrapper class asks the platform for its type identifier only once.
 * Text goes in tagged with an encoding and comes back as UTF-8 bytes, which are compared with the
 * source literal. The absent system locale is switched back within its own test.
 */
#include <memory>

#include "LayerTest.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFMutableString.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CoreFoundation.h"
#include "framework/core/Exceptions.h"
#include "tests/corefoundation/PlatformCallCounts.h"

namespace {

using CoreFoundation::CFMutableString;
using CoreFoundation::CFString;
using namespace fw::Encodings;

struct TextCase {
  const char* name;
  const char* utf8;
  // Returns the encoding that the UTF-8 literal is converted into before the wrapper receives it.
  fw::TextEncodingPtr (*encoding)();
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class StringRoundTrip : public LayerTest, public ::testing::WithParamInterface<TextCase> {};

// Text in any of the framework's encodings comes back from the platform as the same text.
TEST_P(StringRoundTrip, TextSurvivesThePlatform) {
  // The wrapper receives bytes in the case's encoding, and StringValue must give back the original
  // UTF-8 bytes.
  auto encoded = fw::ConvertEncoding(GetParam().utf8, GetParam().encoding());
  ASSERT_TRUE(encoded);
  auto text = CFString::New(*encoded);
  ASSERT_FALSE(text->IsNULL());
  EXPECT_EQ(text->StringValue().Bytes(), GetParam().utf8);
  EXPECT_EQ(text->VariantValue().Type(), fw::Variant::TypeString);
  EXPECT_EQ(text->VariantValue().StringValue(), text->StringValue());
  // The mutable wrapper built from the same encoded text must round-trip the same way.
  auto copy = CFMutableString::New(*encoded);
  EXPECT_EQ(copy->StringValue().Bytes(), GetParam().utf8);
}

// The cases include characters beyond 16 bits (the emoji and the musical symbol) for UTF-16 and
// UTF-32, plus single-byte Latin-1 and MacRoman text. The empty case still has to give a string.
INSTANTIATE_TEST_SUITE_P(Encodings, StringRoundTrip,
                         ::testing::Values(TextCase{"Ascii", "plain", ASCII},
                                           TextCase{"Utf8", "Grüße, 日本語 🎉", UTF8},
                                           TextCase{"Utf16", "Grüße, 日本語 🎉", UTF16},
                                           TextCase{"Utf16LE", "ĀĒĪŌŪ", UTF16LE},
                                           TextCase{"Utf32", "𝄞 music", UTF32},
                                           TextCase{"Latin1", "Zoë, déjà vu", ISOLatin1},
                                           TextCase{"MacRoman", "Zoë, déjà vu ™", MacRoman},
                                           TextCase{"Empty", "", UTF8}),
                         [](const auto& info) { return std::string(info.param.name); });

using StringConversion = LayerTest;

// After construction the wrapper's retain is the only one; a converted value holds one more
// while it lives.
TEST_F(StringConversion, RetainsFollowTheValues) {
  auto text = CFString::New("counted");
  // Right after New, the wrapper's own retain is the only one.
  EXPECT_EQ(text->RefCount(), 1);
  {
    // Converting to the framework value takes a second retain, which that value holds.
    fw::CFStringRef value = *text;
    EXPECT_EQ(text->RefCount(), 2);
    // From wraps the same platform string, which adds a third retain; the two wrappers compare
    // equal.
    auto second = CFString::From(value);
    EXPECT_EQ(text->RefCount(), 3);
    EXPECT_TRUE(*second == *text);
  }
  // Both extra retains go when the value and the second wrapper leave the scope.
  EXPECT_EQ(text->RefCount(), 1);
  (void)text->Operator_ConvertToCFStringRef();  // dropped at once
  EXPECT_EQ(text->RefCount(), 1);
}

// The conversion from the framework value takes its retain through the by-name CFRetain.
TEST_F(StringConversion, FromTakesItsRetainByName) {
  fw::CFStringRef value = PlatformString("converted");
  // From adds one retain through CFRetain, seen as one lookup and a count of 2 together with the
  // value's own retain.
  auto copy = CFString::From(value);
  EXPECT_EQ(CFPlatformTestLookupCount("CFRetain"), 1);
  EXPECT_EQ(CFGetRetainCount(value.Get()), 2);
  // With CFRetain hidden, From raises and the count stays at 2, so no retain is taken on failure.
  Hide({"CFRetain"});
  EXPECT_THROW(CFString::From(value), fw::FunctionNotFoundException);
  EXPECT_EQ(CFGetRetainCount(value.Get()), 2);
}

TEST_F(StringConversion, NullValueGivesWrapperHoldingNull) {
  // A null framework value gives a wrapper holding null whose text reads as empty.
  auto none = CFString::From(fw::CFStringRef());
  EXPECT_TRUE(none->IsNULL());
  EXPECT_EQ(none->StringValue(), fw::String(""));
}

TEST_F(StringConversion, EmptyTextIsAnEmptyPlatformString) {
  // Unlike the null wrapper, empty text makes a real platform string.
  auto empty = CFString::New("");
  EXPECT_FALSE(empty->IsNULL());
  EXPECT_EQ(empty->StringValue(), fw::String(""));
}

// Bytes that are not valid in their tagged encoding never reach the platform as a string.
TEST_F(StringConversion, UnconvertibleTextGivesNull) {
  // 0xFF is never valid in UTF-8, so the wrapper holds null instead of a string.
  auto bad = CFString::New(fw::DefineEncoding(std::string("ok\xFF"), UTF8()));
  EXPECT_TRUE(bad->IsNULL());
  auto mutableBad = CFMutableString::New("ok");
  // 0x80 lies outside ASCII, so this append is dropped and the text stays "ok".
  mutableBad->Append(fw::DefineEncoding(std::string("\x80"), ASCII()));
  EXPECT_EQ(mutableBad->StringValue(), fw::String("ok"));
}

TEST_F(StringConversion, MissingRetainStillGivesConversionBack) {
  // Building from text needs CFRetain, so hiding it makes New raise.
  Hide({"CFRetain"});
  EXPECT_THROW(CFString::New("never adopted"), fw::FunctionNotFoundException);
}

TEST_F(StringConversion, OtherPlatformTypesAreRefused) {
  auto bundle = CoreFoundation::CFBundle::CarbonFramework();
  // A bundle reference is a platform object that is not a string; both string wrappers refuse it
  // by type, while a null reference is accepted.
  EXPECT_THROW(CFString::New(bundle->Reference(), false), fw::TypeMismatchException);
  EXPECT_THROW(CFMutableString::New(bundle->Reference(), false), fw::TypeMismatchException);
  EXPECT_NO_THROW(CFString::New(nullptr, false));
}

using MutableString = LayerTest;

TEST_F(MutableString, AppendsInPlace) {
  auto text = CFMutableString::New("abc");
  // Non-ASCII text appends in place, an empty append changes nothing, and appending a string's own
  // text works.
  text->Append("déf");
  EXPECT_EQ(text->StringValue(), fw::String("abcdéf"));
  text->Append("");
  EXPECT_EQ(text->StringValue(), fw::String("abcdéf"));
  auto twice = CFMutableString::New("ab");
  twice->Append("ab");
  EXPECT_EQ(twice->StringValue(), fw::String("abab"));
  // The mutable wrapper reports the string class's identifier and still holds a single retain
  // after edits.
  EXPECT_EQ(text->TypeID(), CFString::ClassID());
  EXPECT_EQ(text->RefCount(), 1);
}

TEST_F(MutableString, CapacityLimitsTheLength) {
  // Capacity 0 sets no limit on the length.
  auto unlimited = CFMutableString::New(0);
  ASSERT_FALSE(unlimited->IsNULL());
  unlimited->Append("no limit at all");
  EXPECT_EQ(unlimited->StringValue(), fw::String("no limit at all"));
  // With capacity 3, a four-character append is refused as a whole and leaves empty text, while
  // three characters fit.
  auto limited = CFMutableString::New(CFIndex{3});
  limited->Append("abcd");
  EXPECT_EQ(limited->StringValue(), fw::String(""));
  limited->Append("abc");
  EXPECT_EQ(limited->StringValue(), fw::String("abc"));
}

struct CaseMapping {
  const char* name;
  const char* text;
  const char* upper;
  const char* lower;
  friend void PrintTo(const CaseMapping& c, std::ostream* os) { *os << c.name; }
};

class CaseMap : public LayerTest, public ::testing::WithParamInterface<CaseMapping> {};

// Mapping follows the system locale: ß uppercases to SS and lengthens the text, accents survive
// both ways, and lowercasing leaves ß as it is.
TEST_P(CaseMap, ByTheSystemLocale) {
  auto upper = CFMutableString::New(GetParam().text);
  upper->ToUppercase();
  EXPECT_EQ(upper->StringValue(), fw::String(GetParam().upper));
  auto lower = CFMutableString::New(GetParam().text);
  lower->ToLowercase();
  EXPECT_EQ(lower->StringValue(), fw::String(GetParam().lower));
}

INSTANTIATE_TEST_SUITE_P(Texts, CaseMap,
                         ::testing::Values(CaseMapping{"Ascii", "Hello World", "HELLO WORLD",
                                                       "hello world"},
                                           CaseMapping{"Accents", "Àé Îõ", "ÀÉ ÎÕ", "àé îõ"},
                                           CaseMapping{"SharpS", "straße", "STRASSE", "straße"},
                                           CaseMapping{"Greek", "Ωμέγα", "ΩΜΈΓΑ", "ωμέγα"},
                                           CaseMapping{"Empty", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MutableString, CaseMappingWithoutASystemLocaleChangesNothing) {
  auto text = CFMutableString::New("Mixed Case");
  // With the locale absent, both mappings do nothing and do not raise; the text is checked after
  // the locale is restored.
  CFPlatformTestSetSystemLocaleAbsent(true);
  EXPECT_NO_THROW(text->ToUppercase());
  EXPECT_NO_THROW(text->ToLowercase());
  CFPlatformTestSetSystemLocaleAbsent(false);
  EXPECT_EQ(text->StringValue(), fw::String("Mixed Case"));
}

TEST_F(MutableString, EditsOnNullDoNothing) {
  // Appends and case mappings on a wrapper holding null neither raise nor create a string.
  auto none = CFMutableString::New(nullptr, false);
  EXPECT_NO_THROW(none->Append("x"));
  EXPECT_NO_THROW(none->ToUppercase());
  EXPECT_NO_THROW(none->ToLowercase());
  EXPECT_TRUE(none->IsNULL());
}

struct ClassIDCase {
  const char* name;
  CoreFoundation::CFTypeID (*classID)();
  // Counts how often the platform's type-identifier function has been called for this class.
  CFIndex (*platformCalls)();
  ::CFTypeID (*platformID)();
  friend void PrintTo(const ClassIDCase& c, std::ostream* os) { *os << c.name; }
};

class SharedTypeID : public LayerTest, public ::testing::WithParamInterface<ClassIDCase> {};

// A class's type identifier is asked of the platform once per process and kept.
TEST_P(SharedTypeID, AskedOfThePlatformOnce) {
  // The first call may ask the platform and happens before the count is taken, so the two later
  // calls must add no platform calls.
  GetParam().classID();
  const CFIndex calls = GetParam().platformCalls();
  const CoreFoundation::CFTypeID first = GetParam().classID();
  const CoreFoundation::CFTypeID second = GetParam().classID();
  EXPECT_EQ(GetParam().platformCalls(), calls);
  EXPECT_EQ(first, second);
  // The kept identifier must equal what the platform function itself returns.
  EXPECT_EQ(first.value, GetParam().platformID());
}

// String and bundle use their own counters from platformcalls.
INSTANTIATE_TEST_SUITE_P(
    Classes, SharedTypeID,
    ::testing::Values(ClassIDCase{"String", &CFString::ClassID, &platformcalls::StringTypeIDCalls,
                                  &CFStringGetTypeID},
                      ClassIDCase{"Bundle", &CoreFoundation::CFBundle::ClassID,
                                  &platformcalls::BundleTypeIDCalls, &CFBundleGetTypeID}),
    [](const auto& info) { return std::string(info.param.name); });

// The other value classes, each counted by its function's name.
INSTANTIATE_TEST_SUITE_P(
    ValueClasses, SharedTypeID,
    ::testing::Values(
        ClassIDCase{"Array", &CoreFoundation::CFArray::ClassID,
                    [] { return platformcalls::TypeIDCalls("CFArrayGetTypeID"); },
                    &CFArrayGetTypeID},
        ClassIDCase{"Boolean", &CoreFoundation::CFBoolean::ClassID,
                    [] { return platformcalls::TypeIDCalls("CFBooleanGetTypeID"); },
                    &CFBooleanGetTypeID},
        ClassIDCase{"Data", &CoreFoundation::CFData::ClassID,
                    [] { return platformcalls::TypeIDCalls("CFDataGetTypeID"); }, &CFDataGetTypeID},
        ClassIDCase{"Date", &CoreFoundation::CFDate::ClassID,
                    [] { return platformcalls::TypeIDCalls("CFDateGetTypeID"); }, &CFDateGetTypeID},
        ClassIDCase{"Dictionary", &CoreFoundation::CFDictionary::ClassID,
                    [] { return platformcalls::TypeIDCalls("CFDictionaryGetTypeID"); },
                    &CFDictionaryGetTypeID},
        ClassIDCase{"Null", &CoreFoundation::CFNull::ClassID,
                    [] { return platformcalls::TypeIDCalls("CFNullGetTypeID"); }, &CFNullGetTypeID},
        ClassIDCase{"Number", &CoreFoundation::CFNumber::ClassID,
                    [] { return platformcalls::TypeIDCalls("CFNumberGetTypeID"); },
                    &CFNumberGetTypeID},
        ClassIDCase{"URL", &CoreFoundation::CFURL::ClassID,
                    [] { return platformcalls::TypeIDCalls("CFURLGetTypeID"); }, &CFURLGetTypeID}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
