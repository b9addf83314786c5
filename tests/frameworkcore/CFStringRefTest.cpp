/*
 * Tests convert framework strings to platform CFString values and back, and check the retain
 * counting of the fw::CFStringRef wrapper. Each round trip encodes a UTF-8 literal into the case's
 * encoding, turns it into a CFString, and reads it back, and the result must be UTF-8 bytes equal
 * to the input. Invalid bytes give a null reference rather than substituted characters; untagged
 * bytes are read as UTF-8 or, failing that, as Latin-1; and a null reference reads back as an
 * empty string. The last test follows CFGetRetainCount through copy, move, reset, Retain, Detach
 * and Adopt.
 */
#include <gtest/gtest.h>

#include "framework/core/CFStringRef.h"
#include "platform/CFPlatformTesting.h"

namespace {

using namespace fw::Encodings;

struct RoundTrip {
  const char* name;
  const char* utf8;
  // The encoding is stored as a function from fw::Encodings and is called only when the test runs.
  fw::TextEncodingPtr (*encoding)();
  friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }
};

class StringToPlatformAndBack : public ::testing::TestWithParam<RoundTrip> {};

// The framework string is handed over in its own encoding and comes back as the same text.
TEST_P(StringToPlatformAndBack, KeepsTheText) {
  auto encoded = fw::ConvertEncoding(GetParam().utf8, GetParam().encoding());
  // The conversion can fail, which would leave the rest of the test with nothing to check.
  ASSERT_TRUE(encoded);
  fw::CFStringRef ref = fw::StringToCFString(*encoded);
  ASSERT_FALSE(ref.IsNull());
  fw::String back = fw::StringFromCFString(ref);
  EXPECT_EQ(back.Bytes(), GetParam().utf8);
  // The text always comes back tagged as UTF-8, whatever encoding was passed in.
  EXPECT_TRUE(fw::SameEncoding(back.Encoding(), UTF8()));
}

INSTANTIATE_TEST_SUITE_P(Encodings, StringToPlatformAndBack,
                         ::testing::Values(RoundTrip{"Ascii", "plain text", ASCII},
                                           RoundTrip{"Utf8", "Grüße 日本語 🎉", UTF8},
                                           RoundTrip{"Utf16", "Grüße 日本語 🎉", UTF16},
                                           RoundTrip{"Utf16BE", "Grüße 日本語 🎉", UTF16BE},
                                           RoundTrip{"Utf32", "Grüße 🎉", UTF32},
                                           // Text that starts as a byte-order mark would: the
                                           // framework's UTF-16 and UTF-32 carry no mark.
                                           RoundTrip{"Utf16LeadingFEFF", "\uFEFFab", UTF16},
                                           RoundTrip{"Utf16LeadingFFFE", "\uFFFEab", UTF16},
                                           RoundTrip{"Utf32LeadingFEFF", "\uFEFFab", UTF32},
                                           RoundTrip{"Latin1", "Zoë à la café", ISOLatin1},
                                           RoundTrip{"MacRoman", "Zoë à la café ™", MacRoman},
                                           RoundTrip{"WindowsLatin1", "naïve €5", WindowsLatin1},
                                           RoundTrip{"Empty", "", UTF8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringToCFString, InvalidBytesGiveNullNotSubstitutes) {
  // "a\xFF" is not valid UTF-8 and "\xE9" is not ASCII, so each must give null.
  EXPECT_TRUE(fw::StringToCFString(fw::DefineEncoding(std::string("a\xFF"), UTF8())).IsNull());
  EXPECT_TRUE(fw::StringToCFString(fw::DefineEncoding(std::string("\xE9"), ASCII())).IsNull());
}

TEST(StringToCFString, UntaggedBytesAreUtf8OrElseLatin1) {
  EXPECT_EQ(fw::StringFromCFString(fw::StringToCFString(fw::String("é", nullptr))).Bytes(), "é");
  // A null encoding means untagged bytes: "é" is valid UTF-8 and is kept as it is, while the lone
  // "\xE9" is not valid UTF-8 and is read as Latin-1 é.
  EXPECT_EQ(fw::StringFromCFString(fw::StringToCFString(fw::String("\xE9", nullptr))).Bytes(), "é");
}

TEST(StringFromCFString, NullGivesEmptyString) {
  EXPECT_EQ(fw::StringFromCFString(fw::CFStringRef()), fw::String(""));
  // Both an empty wrapper and a raw null pointer must read back as empty.
  EXPECT_EQ(fw::StringFromCFString(static_cast<::CFStringRef>(nullptr)).Bytes(), "");
}

// The value owns one retain: copies take one, overwriting and destroying give one back.
TEST(CFStringRefValue, HoldsExactlyOneRetainPerValue) {
  fw::CFStringRef first = fw::StringToCFString("held");
  ::CFStringRef raw = first.Get();
  // A freshly made string starts with a retain count of 1, which the later counts build on.
  ASSERT_EQ(CFGetRetainCount(raw), 1);
  {
    fw::CFStringRef copy = first;
    EXPECT_EQ(CFGetRetainCount(raw), 2);
    fw::CFStringRef moved = std::move(copy);
    // A move transfers the existing retain without adding one, so the count stays at 2; assigning
    // an empty value then releases it back to 1.
    EXPECT_EQ(CFGetRetainCount(raw), 2);
    moved = fw::CFStringRef();
    EXPECT_EQ(CFGetRetainCount(raw), 1);
  }
  {
    // Retain adds a retain for the wrapper, and leaving the scope releases it.
    fw::CFStringRef borrowed = fw::CFStringRef::Retain(raw);
    EXPECT_EQ(CFGetRetainCount(raw), 2);
  }
  EXPECT_EQ(CFGetRetainCount(raw), 1);
  ::CFStringRef detached = first.Detach();
  EXPECT_TRUE(first.IsNull());
  fw::CFStringRef adopted = fw::CFStringRef::Adopt(detached);
  // Detach hands over the retain without releasing it, and Adopt takes it back without retaining,
  // so the count stays at 1.
  EXPECT_EQ(CFGetRetainCount(raw), 1);
}

}  // namespace
