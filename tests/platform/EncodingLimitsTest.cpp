// The edges of conversion: the terminator of a C string in wide encodings, long input in the
// 8-bit character sets, and input too long to be a string at all.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;
using namespace std::string_literals;

namespace {

Owned<CFStringRef> FromBytes(const std::string& bytes, CFStringEncoding encoding) {
  return Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                       static_cast<CFIndex>(bytes.size()), encoding, false));
}

struct CStringCase {
  const char* name;
  CFStringEncoding encoding;
  const char* utf8;
  CFIndex bufferSize;
  bool fits;
  std::string bytes;  // the buffer's first bytes after the call, terminator included
  friend void PrintTo(const CStringCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformCStringTerminator : public ::testing::TestWithParam<CStringCase> {};

// A wide encoding ends the text with a whole zero code unit, and a buffer without room for it is
// too small: a reader of UTF-16 would otherwise run past the end.
TEST_P(PlatformCStringTerminator, IsOneWholeCodeUnit) {
  const CStringCase& c = GetParam();
  auto string = MakeString(c.utf8);
  std::vector<char> buffer(static_cast<size_t>(c.bufferSize) + 8, '\x55');
  EXPECT_EQ(CFStringGetCString(string.get(), buffer.data(), c.bufferSize, c.encoding) != 0, c.fits);
  EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes);
  // Nothing is written past the buffer.
  EXPECT_EQ(buffer[static_cast<size_t>(c.bufferSize)], '\x55');
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, PlatformCStringTerminator,
    ::testing::Values(
        CStringCase{"Utf16LEFits", kCFStringEncodingUTF16LE, "\xC4\x81", 4, true, "\x01\x01\0\0"s},
        CStringCase{"Utf16LEHalfATerminator", kCFStringEncodingUTF16LE, "\xC4\x81", 3, false,
                    "\0\0"s},
        CStringCase{"Utf16BEFits", kCFStringEncodingUTF16BE, "\xC4\x81", 4, true, "\x01\x01\0\0"s},
        CStringCase{"Utf16EmptyFits", kCFStringEncodingUTF16, "", 2, true, "\0\0"s},
        CStringCase{"Utf16EmptyOneByte", kCFStringEncodingUTF16, "", 1, false, "\0"s},
        CStringCase{"Utf32LEFits", kCFStringEncodingUTF32LE, "\xC4\x81", 8, true,
                    "\x01\x01\0\0\0\0\0\0"s},
        CStringCase{"Utf32BEThreeBytesShort", kCFStringEncodingUTF32BE, "\xC4\x81", 7, false,
                    "\0\0\0\0"s},
        CStringCase{"Utf8Fits", kCFStringEncodingUTF8, "\xC4\x81", 3, true, "\xC4\x81\0"s},
        CStringCase{"Utf8NoRoomForTheZero", kCFStringEncodingUTF8, "\xC4\x81", 2, false, "\0"s},
        CStringCase{"Latin1CannotHoldIt", kCFStringEncodingISOLatin1, "\xC4\x81", 2, false, "\0"s}),
    [](const auto& info) { return std::string(info.param.name); });

struct CharsetCase {
  const char* name;
  CFStringEncoding encoding;
  int firstByte, lastByte;  // a range of bytes valid in the encoding
  friend void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformLongCharsetText : public ::testing::TestWithParam<CharsetCase> {};

// Long text of every byte a character set holds is one character a byte, and a bad byte anywhere
// fails the whole conversion.
TEST_P(PlatformLongCharsetText, IsOneCharacterAByte) {
  const CharsetCase& c = GetParam();
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int b = c.firstByte; b <= c.lastByte; ++b) bytes.push_back(static_cast<char>(b));
  }
  auto whole = FromBytes(bytes, c.encoding);
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(CFStringGetLength(whole.get()), static_cast<CFIndex>(bytes.size()));

  if (c.encoding == kCFStringEncodingASCII) {
    for (size_t at : {3u, 4u, 5u}) {
      std::string bad = bytes.substr(0, 8);
      bad[at] = '\x80';
      EXPECT_EQ(FromBytes(bad, c.encoding), nullptr) << "bad byte at " << at;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, PlatformLongCharsetText,
    ::testing::Values(CharsetCase{"ASCII", kCFStringEncodingASCII, 1, 0x7F},
                      CharsetCase{"Latin1", kCFStringEncodingISOLatin1, 1, 0xFF},
                      CharsetCase{"MacRoman", kCFStringEncodingMacRoman, 1, 0xFF},
                      CharsetCase{"WindowsLatin1", kCFStringEncodingWindowsLatin1, 1, 0xFF}),
    [](const auto& info) { return std::string(info.param.name); });

class PlatformTooLongText : public ::testing::TestWithParam<CFStringEncoding> {};

// A byte count that no string could hold is refused before anything is allocated or read: the
// buffer here is tiny, so reading it whole or allocating for the count would crash.
TEST_P(PlatformTooLongText, IsRefusedUpFront) {
  const UInt8 bytes[16] = {'a', 'b', 'c', 'd'};
  for (CFIndex count : {(CFIndex{1} << 36) + 1, CFIndex{1} << 40, LONG_MAX}) {
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, bytes, count, GetParam(), false), nullptr)
        << count << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlatformTooLongText,
                         ::testing::Values(kCFStringEncodingISOLatin1, kCFStringEncodingASCII,
                                           kCFStringEncodingMacRoman, kCFStringEncodingUTF8,
                                           kCFStringEncodingUTF16, kCFStringEncodingUTF32LE));

}  // namespace
