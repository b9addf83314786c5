// A conversion to an encoding that cannot hold a character fails, also for the characters that
// are invisible in print; the framework and the platform agree on every case.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/String.h"
#include "platform/CFPlatform.h"

namespace {

struct LossCase {
  const char* name;
  const char* utf8;
  uint32_t encoding;  // shared by the framework and the platform
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

// The platform's bytes for the text, or nothing when a character does not fit.
std::optional<std::string> PlatformBytes(const std::string& utf8, uint32_t encoding) {
  CFStringRef string =
      CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                              static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
  if (string == nullptr) return std::nullopt;
  const CFIndex length = CFStringGetLength(string);
  std::string bytes(static_cast<size_t>(length) * 4 + 4, '\0');
  CFIndex used = 0;
  const CFIndex converted = CFStringGetBytes(string, CFRangeMake(0, length), encoding, 0, false,
                                             reinterpret_cast<UInt8*>(bytes.data()),
                                             static_cast<CFIndex>(bytes.size()), &used);
  CFRelease(string);
  if (converted != length) return std::nullopt;
  bytes.resize(static_cast<size_t>(used));
  return bytes;
}

class ConversionLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(ConversionLoss, IsReportedAsThePlatformReportsIt) {
  const LossCase& c = GetParam();
  std::optional<fw::String> converted =
      fw::ConvertEncoding(fw::String(c.utf8), fw::GetTextEncoding(c.encoding));
  std::optional<std::string> platform = PlatformBytes(c.utf8, c.encoding);
  ASSERT_EQ(converted.has_value(), platform.has_value());
  if (converted) {
    EXPECT_EQ(converted->Bytes(), *platform);
  }
}

constexpr uint32_t kLatin1 = 0x0201, kASCII = 0x0600, kMacRoman = 0x0000, kWindows = 0x0500;

INSTANTIATE_TEST_SUITE_P(
    DefaultIgnorable, ConversionLoss,
    ::testing::Values(
        // Characters that print as nothing, which the target cannot hold: a failure.
        LossCase{"ByteOrderMarkToLatin1",
                 "\xEF\xBB\xBF"
                 "abc",
                 kLatin1},
        LossCase{"ZeroWidthSpaceToLatin1",
                 "a\xE2\x80\x8B"
                 "b",
                 kLatin1},
        LossCase{"WordJoinerToMacRoman",
                 "a\xE2\x81\xA0"
                 "b",
                 kMacRoman},
        LossCase{"ZeroWidthJoinerToWindows",
                 "a\xE2\x80\x8D"
                 "b",
                 kWindows},
        LossCase{"SoftHyphenToASCII",
                 "a\xC2\xAD"
                 "b",
                 kASCII},
        // Where the target has the character, it converts.
        LossCase{"SoftHyphenToLatin1",
                 "a\xC2\xAD"
                 "b",
                 kLatin1},
        LossCase{"PlainTextToASCII", "abc", kASCII}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
