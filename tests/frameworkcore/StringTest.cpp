#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/String.h"

namespace {

using fw::Encodings::ISOLatin1;
using fw::Encodings::UTF16;
using fw::Encodings::UTF8;

TEST(FrameworkString, TextFromCppIsTaggedSystemDefault) {
  fw::String s = "Grüße";
  ASSERT_TRUE(s.Encoding());
  EXPECT_TRUE(fw::SameEncoding(s.Encoding(), fw::Encodings::SystemDefault()));
  EXPECT_TRUE(fw::SameEncoding(fw::Encodings::SystemDefault(), UTF8()));
  EXPECT_EQ(fw::LenB(s), 7);  // ü and ß take two bytes each
}

TEST(FrameworkString, DefineEncodingRetagsWithoutConverting) {
  fw::String latin = fw::DefineEncoding(fw::String(std::string("caf\xE9")), ISOLatin1());
  EXPECT_EQ(latin.Bytes(), "caf\xE9");
  EXPECT_TRUE(fw::SameEncoding(latin.Encoding(), ISOLatin1()));
  EXPECT_EQ(latin.ToUTF8(), "café");
  EXPECT_EQ(latin, fw::String("café"));  // same text in different encodings
}

TEST(FrameworkString, ConvertEncodingChangesBytesKeepsText) {
  auto utf16 = fw::ConvertEncoding("aé", UTF16());
  ASSERT_TRUE(utf16);
  EXPECT_EQ(fw::LenB(*utf16), 4);
  EXPECT_EQ(*utf16, fw::String("aé"));
  // A character the target cannot carry is a failure, not a silent substitute.
  EXPECT_FALSE(fw::ConvertEncoding("€", fw::Encodings::ASCII()));
  // Bytes that are not valid in their own encoding cannot be converted either.
  EXPECT_FALSE(fw::ConvertEncoding(fw::DefineEncoding(std::string("\xFF"), UTF8()), UTF16()));
}

// Text read for display is always valid UTF-8: bad bytes become replacement characters, also
// in a string tagged UTF-8.
TEST(FrameworkString, ToUTF8ReplacesBytesNotValidInTheEncoding) {
  EXPECT_EQ(fw::DefineEncoding(std::string("ok\xFF"), UTF8()).ToUTF8(), "ok\uFFFD");
  EXPECT_EQ(fw::DefineEncoding(std::string("\xED\xA0\x80!"), UTF8()).ToUTF8().back(), '!');
  EXPECT_TRUE(fw::IsValidUTF8(fw::DefineEncoding(std::string("\xED\xA0\x80!"), UTF8()).ToUTF8()));
  EXPECT_EQ(fw::String("Grüße").ToUTF8(), "Grüße");
}

TEST(FrameworkString, IsValidUTF8RejectsIllFormedBytes) {
  EXPECT_TRUE(fw::IsValidUTF8(""));
  EXPECT_TRUE(fw::IsValidUTF8("Grüße 🎉"));
  EXPECT_TRUE(fw::IsValidUTF8(std::string("a\0b", 3)));
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "ok\xE6\x9D", "\xF4\x90\x80\x80", "\xFF"}) {
    EXPECT_FALSE(fw::IsValidUTF8(bad)) << bad;
  }
}

TEST(FrameworkString, StringToCStringGivesStoredBytes) {
  fw::String s = fw::DefineEncoding(std::string("ab\xE9", 3), ISOLatin1());
  const char* bytes = fw::StringToCString(s);
  EXPECT_EQ(std::memcmp(bytes, "ab\xE9", 4), 0);  // terminating zero included
}

TEST(FrameworkString, UnknownEncodingCodeIsNil) {
  EXPECT_FALSE(fw::GetTextEncoding(0xDEADBEEF));
  EXPECT_TRUE(fw::SameEncoding(fw::GetTextEncoding(0x08000100), UTF8()));
}

}  // namespace
