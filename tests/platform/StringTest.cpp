/*
 * Tests the string type and the locales it depends on. It covers conversion between text and bytes
 * in many encodings, rejection of malformed input, loss bytes and partial conversion, size limits,
 * UTF-16 indexing, copying, appending under maximum lengths, case mapping and comparison. BytesOf
 * and FromBytes wrap the two directions of byte conversion, so each table case can be stated as
 * input bytes, UTF-8 text and written bytes. Failure cases also check the live count, to show that
 * rejected input leaves no object behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

// Converts the whole string in two passes. The first call, with no buffer, only reports in used
// how many bytes are needed; the second fills a buffer of that size, and the resize keeps what was
// actually written. With lossByte 0, conversion stops at the first character the encoding lacks,
// so the result is a prefix.
std::string BytesOf(CFStringRef string, CFStringEncoding encoding, bool external = false,
                    UInt8 lossByte = 0) {
  const CFRange all = CFRangeMake(0, CFStringGetLength(string));
  CFIndex used = 0;
  CFStringGetBytes(string, all, encoding, lossByte, external, nullptr, 0, &used);
  std::string bytes(static_cast<size_t>(used), '\0');
  CFStringGetBytes(string, all, encoding, lossByte, external,
                   reinterpret_cast<UInt8*>(bytes.data()), used, &used);
  bytes.resize(static_cast<size_t>(used));
  return bytes;
}

// When the bytes are invalid for the encoding, the create call gives null, so the returned owner
// holds null.
Owned<CFStringRef> FromBytes(const std::string& bytes, CFStringEncoding encoding,
                             bool external = false) {
  return Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                       static_cast<CFIndex>(bytes.size()), encoding, external));
}

// The mark is read to choose the byte order, but the plain encoding writes back in its own order
// without one.
struct RoundTripCase {
  const char* name;
  CFStringEncoding encoding;
  std::string input;    // bytes in the encoding
  std::string text;     // the same text in UTF-8
  std::string written;  // what the string writes back in the encoding (no byte-order mark)
  friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformStringRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PlatformStringRoundTrip, DecodesAndEncodesNonAsciiText) {
  const RoundTripCase& c = GetParam();
  auto string = FromBytes(c.input, c.encoding);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(Utf8Of(string.get()), c.text);
  EXPECT_EQ(BytesOf(string.get(), c.encoding), c.written);
}

using namespace std::string_literals;

// "Grü𝄞": a Latin-1 letter and a character beyond the 16-bit range (a surrogate pair).
const std::string kWide = "Gr\xC3\xBC\xF0\x9D\x84\x9E";
// kWide in the four fixed-order wide forms: the character beyond 16 bits takes two units in UTF-16
// and one unit in UTF-32.
const std::string kWideBE = "\x00G\x00r\x00\xFC\xD8\x34\xDD\x1E"s;
const std::string kWideLE = "G\x00r\x00\xFC\x00\x34\xD8\x1E\xDD"s;
const std::string kWide32BE = "\x00\x00\x00G\x00\x00\x00r\x00\x00\x00\xFC\x00\x01\xD1\x1E"s;
const std::string kWide32LE = "G\x00\x00\x00r\x00\x00\x00\xFC\x00\x00\x00\x1E\xD1\x01\x00"s;

// The unmarked UTF-16 and UTF-32 forms write back little-endian, whatever order the input mark
// named. These expectations therefore assume a little-endian host, as the
// Utf16WithoutMarkIsHostOrder case states.
INSTANTIATE_TEST_SUITE_P(
    Encodings, PlatformStringRoundTrip,
    ::testing::Values(
        RoundTripCase{"Utf8", kCFStringEncodingUTF8,
                      "Gr\xC3\xBC\xC3\x9F"
                      "e \xE6\x9D\xB1 " +
                          kWide,
                      "Grüße 東 " + kWide,
                      "Gr\xC3\xBC\xC3\x9F"
                      "e \xE6\x9D\xB1 " +
                          kWide},
        RoundTripCase{"Utf16BE", kCFStringEncodingUTF16BE, kWideBE, kWide, kWideBE},
        RoundTripCase{"Utf16LE", kCFStringEncodingUTF16LE, kWideLE, kWide, kWideLE},
        RoundTripCase{"Utf16WithBigEndianMark", kCFStringEncodingUTF16, "\xFE\xFF" + kWideBE, kWide,
                      kWideLE},
        RoundTripCase{"Utf16WithLittleEndianMark", kCFStringEncodingUTF16, "\xFF\xFE" + kWideLE,
                      kWide, kWideLE},
        RoundTripCase{"Utf16WithoutMarkIsHostOrder", kCFStringEncodingUTF16, kWideLE, kWide,
                      kWideLE},
        RoundTripCase{"Utf32BE", kCFStringEncodingUTF32BE, kWide32BE, kWide, kWide32BE},
        RoundTripCase{"Utf32WithBigEndianMark", kCFStringEncodingUTF32,
                      "\x00\x00\xFE\xFF"s + kWide32BE, kWide, kWide32LE},
        RoundTripCase{"Latin1", kCFStringEncodingISOLatin1,
                      "Gr\xFC\xDF"
                      "e",
                      "Grüße",
                      "Gr\xFC\xDF"
                      "e"},
        RoundTripCase{"MacRoman", kCFStringEncodingMacRoman,
                      "Gr\x9F\xA7"
                      "e caf\x8E",
                      "Grüße café",
                      "Gr\x9F\xA7"
                      "e caf\x8E"},
        RoundTripCase{"WindowsLatin1", kCFStringEncodingWindowsLatin1, "\x80 5", "€ 5", "\x80 5"},
        // The ends of the tables, and the bytes each set gives to characters outside Latin-1.
        RoundTripCase{"MacRomanTableEnds", kCFStringEncodingMacRoman, "\x80\xDB\xF0\xFF",
                      "Ä€\xEF\xA3\xBFˇ", "\x80\xDB\xF0\xFF"},
        RoundTripCase{"WindowsLatin1TableEnds", kCFStringEncodingWindowsLatin1,
                      "\x81\x8A\x9F\xA0\xFF", "\xC2\x81Š\xC5\xB8\xC2\xA0ÿ", "\x81\x8A\x9F\xA0\xFF"},
        RoundTripCase{"Ascii", kCFStringEncodingASCII, "plain text", "plain text", "plain text"},
        RoundTripCase{"EmptyUtf8", kCFStringEncodingUTF8, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
  const char* name;
  CFStringEncoding encoding;
  std::string bytes;
  friend void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformStringInvalidInput : public ::testing::TestWithParam<InvalidCase> {};

// A rejected conversion gives null, and the unchanged live count shows that no partly built object
// remains.
TEST_P(PlatformStringInvalidInput, GivesNoString) {
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  EXPECT_EQ(FromBytes(GetParam().bytes, GetParam().encoding), nullptr);
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, PlatformStringInvalidInput,
    ::testing::Values(InvalidCase{"Utf8BadContinuation", kCFStringEncodingUTF8, "ab\xC3\x28"},
                      InvalidCase{"Utf8Overlong", kCFStringEncodingUTF8, "\xC0\xAF"},
                      InvalidCase{"Utf8EncodedSurrogate", kCFStringEncodingUTF8, "\xED\xA0\x80"},
                      InvalidCase{"Utf8Truncated", kCFStringEncodingUTF8, "ok\xE6\x9D"},
                      InvalidCase{"Utf8BeyondUnicode", kCFStringEncodingUTF8, "\xF4\x90\x80\x80"},
                      InvalidCase{"AsciiWithNonAscii", kCFStringEncodingASCII, "caf\xE9"},
                      InvalidCase{"Utf16OddLength", kCFStringEncodingUTF16LE,
                                  "A\x00"
                                  "B"},
                      InvalidCase{"Utf16LoneLeadSurrogate", kCFStringEncodingUTF16LE,
                                  "\x34\xD8"
                                  "A\x00"},
                      InvalidCase{"Utf16LoneTrailSurrogate", kCFStringEncodingUTF16BE, "\xDD\x1E"},
                      InvalidCase{"Utf32BeyondUnicode", kCFStringEncodingUTF32LE,
                                  "\x00\x00\x11\x00"s},
                      InvalidCase{"UnsupportedEncoding", kCFStringEncodingNextStepLatin, "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// External UTF-16 output starts with a byte-order mark in little-endian order, while UTF-16BE gets
// none. On input, an external UTF-8 mark is stripped, so only the three letters are left.
TEST(PlatformString, ExternalRepresentationCarriesAByteOrderMark) {
  auto string = MakeString("Gr\xC3\xBC");
  EXPECT_EQ(BytesOf(string.get(), kCFStringEncodingUTF16, true), "\xFF\xFEG\x00r\x00\xFC\x00"s);
  EXPECT_EQ(BytesOf(string.get(), kCFStringEncodingUTF16BE, true), "\x00G\x00r\x00\xFC"s);
  auto fromExternal = FromBytes(
      "\xEF\xBB\xBF"
      "abc",
      kCFStringEncodingUTF8, true);
  EXPECT_EQ(CFStringGetLength(fromExternal.get()), 3);
}

// CFStringGetCString converts all or nothing. ASCII and Latin-1 lack a character in the string and
// fail, and the failed call leaves an empty string in the buffer.
TEST(PlatformString, UnrepresentableCharactersStopOrBecomeTheLossByte) {
  auto string = MakeString("caf\xC3\xA9 \xE6\x9D\xB1");  // "café 東"
  char buffer[32];
  EXPECT_FALSE(CFStringGetCString(string.get(), buffer, sizeof buffer, kCFStringEncodingASCII));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(CFStringGetCString(string.get(), buffer, sizeof buffer, kCFStringEncodingISOLatin1));
  EXPECT_TRUE(CFStringGetCString(string.get(), buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "caf\xC3\xA9 \xE6\x9D\xB1");

  // With '?' as the loss byte, each character the set lacks becomes a single '?'. Without a loss
  // byte, conversion stops before the first such character.
  EXPECT_EQ(BytesOf(string.get(), kCFStringEncodingASCII, false, '?'), "caf? ?");
  EXPECT_EQ(BytesOf(string.get(), kCFStringEncodingASCII), "caf");
  EXPECT_EQ(BytesOf(string.get(), kCFStringEncodingMacRoman, false, '?'), "caf\x8E ?");

  // An invisible character the set lacks (a zero-width space) is not dropped either.
  auto invisible = MakeString(
      "a\xE2\x80\x8B"
      "b");
  // Without a loss byte, MacRoman stops at the zero-width space, leaving only a.
  EXPECT_EQ(BytesOf(invisible.get(), kCFStringEncodingWindowsLatin1, false, '?'), "a?b");
  EXPECT_EQ(BytesOf(invisible.get(), kCFStringEncodingMacRoman), "a");
}

struct LossCase {
  const char* name;
  CFStringEncoding encoding;
  std::string bytes;  // "a", a lone surrogate, "b", with '?' as the loss byte
  friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformStringLossByte : public ::testing::TestWithParam<LossCase> {};

// The loss byte stands for one character. In the wide forms it takes a whole code unit, so the
// bytes stay aligned and read back as text.
TEST_P(PlatformStringLossByte, KeepsTheOutputReadable) {
  // Three UTF-16 units, a, an unpaired surrogate and b; none of the listed encodings can hold the
  // surrogate, so it always becomes the loss byte.
  const UniChar units[] = {u'a', 0xD800, u'b'};
  auto string = Adopt(CFStringCreateWithCharacters(nullptr, units, 3));
  const std::string bytes = BytesOf(string.get(), GetParam().encoding, false, '?');
  EXPECT_EQ(bytes, GetParam().bytes);
  auto back = FromBytes(bytes, GetParam().encoding);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Utf8Of(back.get()), "a?b");
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlatformStringLossByte,
                         ::testing::Values(LossCase{"Utf8", kCFStringEncodingUTF8, "a?b"},
                                           LossCase{"Latin1", kCFStringEncodingISOLatin1, "a?b"},
                                           LossCase{"Utf32LE", kCFStringEncodingUTF32LE,
                                                    "a\x00\x00\x00?\x00\x00\x00"
                                                    "b\x00\x00\x00"s},
                                           LossCase{"Utf32BE", kCFStringEncodingUTF32BE,
                                                    "\x00\x00\x00"
                                                    "a\x00\x00\x00?\x00\x00\x00"
                                                    "b"s}),
                         [](const auto& info) { return std::string(info.param.name); });

// The five units a, b, 東 and the two halves of 𝄞 take 1, 1, 3 and 4 UTF-8 bytes, 9 in all. The
// return value counts units and used counts bytes. A 4-byte buffer fits a and b, but adding 東
// would need 5, so the call gives 2 and 2.
TEST(PlatformString, GetBytesStopsAtACharacterThatDoesNotFit) {
  auto string = MakeString("ab\xE6\x9D\xB1\xF0\x9D\x84\x9E");  // "ab東𝄞"
  UInt8 buffer[16];
  CFIndex used = -1;
  EXPECT_EQ(CFStringGetBytes(string.get(), CFRangeMake(0, 5), kCFStringEncodingUTF8, 0, false,
                             buffer, 4, &used),
            2);
  EXPECT_EQ(used, 2);
  // The surrogate pair goes as a whole or not at all.
  EXPECT_EQ(CFStringGetBytes(string.get(), CFRangeMake(0, 5), kCFStringEncodingUTF8, 0, false,
                             buffer, 8, &used),
            3);
  // Eight bytes fit a, b and 東 in 5, but the pair needs 4 more, so the result is 3 units in 5
  // bytes. Nine bytes fit all five units.
  EXPECT_EQ(used, 5);
  EXPECT_EQ(CFStringGetBytes(string.get(), CFRangeMake(0, 5), kCFStringEncodingUTF8, 0, false,
                             buffer, 9, &used),
            5);
  EXPECT_EQ(used, 9);
  // A range outside the string converts nothing.
  EXPECT_EQ(CFStringGetBytes(string.get(), CFRangeMake(3, 5), kCFStringEncodingUTF8, 0, false,
                             buffer, 16, &used),
            0);
  // The range starting at 3 with length 5 would end at 8, past the five units, so nothing is
  // converted and used is set to 0.
  EXPECT_EQ(used, 0);

  // Three bytes cannot hold the text plus its terminator, so the call fails with an empty string
  // rather than a truncated one.
  char small[3];
  EXPECT_FALSE(CFStringGetCString(string.get(), small, sizeof small, kCFStringEncodingUTF8));
  EXPECT_STREQ(small, "");
}

struct MaximumSizeCase {
  CFIndex length;
  CFStringEncoding encoding;
  CFIndex expected;
  friend void PrintTo(const MaximumSizeCase& c, std::ostream* os) {
    *os << c.length << " units in encoding " << c.encoding;
  }
};

class PlatformStringMaximumSize : public ::testing::TestWithParam<MaximumSizeCase> {};

TEST_P(PlatformStringMaximumSize, CoversEveryText) {
  const MaximumSizeCase& c = GetParam();
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(c.length, c.encoding), c.expected);
}

// For 10 units the limits are 30 bytes in UTF-8, 20 in UTF-16, 40 in UTF-32 and 10 in MacRoman.
// LONG_MAX / 2 units times 3 would overflow, so that case gives kCFNotFound, as do a negative
// length and an unsupported encoding.
INSTANTIATE_TEST_SUITE_P(
    Encodings, PlatformStringMaximumSize,
    ::testing::Values(MaximumSizeCase{10, kCFStringEncodingUTF8, 30},
                      MaximumSizeCase{10, kCFStringEncodingUTF16, 20},
                      MaximumSizeCase{10, kCFStringEncodingUTF32BE, 40},
                      MaximumSizeCase{10, kCFStringEncodingMacRoman, 10},
                      MaximumSizeCase{LONG_MAX / 2, kCFStringEncodingUTF8, kCFNotFound},
                      MaximumSizeCase{-1, kCFStringEncodingUTF8, kCFNotFound},
                      MaximumSizeCase{5, kCFStringEncodingNextStepLatin, kCFNotFound}));

// Lengths and indexes count UTF-16 units, so "a𝄞" has length 3 and the pair sits at indexes 1 and
// 2. Index 3 equals the length and reads as 0.
TEST(PlatformString, LengthAndCharactersAreUtf16CodeUnits) {
  auto string = MakeString("a\xF0\x9D\x84\x9E");  // "a𝄞"
  EXPECT_EQ(CFStringGetLength(string.get()), 3);
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 1), 0xD834);
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 3), 0);
  UniChar units[2] = {};
  CFStringGetCharacters(string.get(), CFRangeMake(1, 2), units);
  EXPECT_EQ(units[0], 0xD834);
  EXPECT_EQ(units[1], 0xDD1E);
  // The test expects a direct pointer only for the immutable string; for the mutable one it is
  // null, and CFStringGetCharacters still works.
  EXPECT_NE(CFStringGetCharactersPtr(string.get()), nullptr);
  EXPECT_EQ(CFStringGetCharactersPtr(MakeMutableString("m").get()), nullptr);
}

// The copy is an immutable snapshot and the mutable copy a separate object, with 0 meaning no
// maximum length. Appending to the original changes neither, and the append through a cast on the
// immutable copy is ignored.
TEST(PlatformString, CopiesAreIndependentObjects) {
  auto mutableString = MakeMutableString("before");
  auto copy = Adopt(CFStringCreateCopy(nullptr, mutableString.get()));
  auto mutableCopy = Adopt(CFStringCreateMutableCopy(nullptr, 0, mutableString.get()));
  CFStringAppend(mutableString.get(), CFSTR(" after"));
  CFStringAppend(const_cast<CFMutableStringRef>(copy.get()), CFSTR("!"));  // immutable: no change
  EXPECT_EQ(Utf8Of(mutableString.get()), "before after");
  EXPECT_EQ(Utf8Of(copy.get()), "before");
  EXPECT_EQ(Utf8Of(mutableCopy.get()), "before");
}

TEST(PlatformString, AppendAddsTextAndIgnoresWhatItCannotEdit) {
  auto string = MakeMutableString("Grü");
  CFStringAppend(string.get(), MakeString("\xC3\x9F"
                                          "e")
                                   .get());
  EXPECT_EQ(Utf8Of(string.get()), "Grüße");
  CFStringAppend(string.get(), CFSTR(""));
  CFStringAppend(string.get(), nullptr);
  EXPECT_EQ(Utf8Of(string.get()), "Grüße");
  // Appending a string to itself adds its earlier text once, doubling it.
  CFStringAppend(string.get(), string.get());
  EXPECT_EQ(Utf8Of(string.get()), "GrüßeGrüße");

  // A null target and an immutable target are both ignored.
  CFStringAppend(nullptr, CFSTR("x"));
  auto immutable = MakeString("fixed");
  CFStringAppend(const_cast<CFMutableStringRef>(immutable.get()), CFSTR("x"));
  EXPECT_EQ(Utf8Of(immutable.get()), "fixed");
  EXPECT_EQ(Utf8Of(CFSTR("constant")), "constant");
}

// A maximum of 5 refuses a whole append rather than truncating it. Adding def to abc would make 6,
// so the string stays abc. Adding de makes exactly 5, and any further character is refused.
TEST(PlatformString, MaximumLengthRefusesEditsThatWouldPassIt) {
  auto string = Adopt(CFStringCreateMutable(nullptr, 5));
  CFStringAppend(string.get(), CFSTR("abc"));
  CFStringAppend(string.get(), CFSTR("def"));  // would make 6
  EXPECT_EQ(Utf8Of(string.get()), "abc");
  CFStringAppend(string.get(), CFSTR("de"));
  EXPECT_EQ(Utf8Of(string.get()), "abcde");
  CFStringAppend(string.get(), CFSTR("f"));
  EXPECT_EQ(Utf8Of(string.get()), "abcde");

  // Case mapping may lengthen a text: "ß" becomes "SS".
  auto sharp = Adopt(CFStringCreateMutable(nullptr, 1));
  CFStringAppend(sharp.get(), MakeString("\xC3\x9F").get());
  CFStringUppercase(sharp.get(), CFLocaleGetSystem());
  // With a maximum of 1, the two-character result does not fit, so uppercasing leaves the string
  // unchanged.
  EXPECT_EQ(Utf8Of(sharp.get()), "\xC3\x9F");

  // A copy whose text already exceeds the maximum gives null, as does a negative maximum. With 0
  // there is no limit: 1000 appends of 10 units reach 10000.
  EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 2, CFSTR("abc")), nullptr);
  EXPECT_EQ(CFStringCreateMutable(nullptr, -1), nullptr);
  auto unlimited = Adopt(CFStringCreateMutable(nullptr, 0));
  for (int i = 0; i < 1000; ++i) CFStringAppend(unlimited.get(), CFSTR("0123456789"));
  EXPECT_EQ(CFStringGetLength(unlimited.get()), 10000);
}

struct CaseMappingCase {
  const char* name;
  const char* locale;  // nullptr: no locale; "": the system locale
  bool upper;
  std::string input;
  std::string expected;
  friend void PrintTo(const CaseMappingCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformStringCaseMapping : public ::testing::TestWithParam<CaseMappingCase> {};

TEST_P(PlatformStringCaseMapping, FollowsTheLocalesRules) {
  const CaseMappingCase& c = GetParam();
  // created keeps a locale made for this case alive while locale points to it. The system locale
  // is not owned, and a null locale maps without locale rules.
  Owned<CFLocaleRef> created;
  CFLocaleRef locale = nullptr;
  if (c.locale != nullptr && *c.locale == '\0') {
    locale = CFLocaleGetSystem();
  } else if (c.locale != nullptr) {
    created = Adopt(CFLocaleCreate(nullptr, MakeString(c.locale).get()));
    locale = created.get();
  }
  auto string = MakeMutableString(c.input);
  if (c.upper) {
    CFStringUppercase(string.get(), locale);
  } else {
    CFStringLowercase(string.get(), locale);
  }
  EXPECT_EQ(Utf8Of(string.get()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, PlatformStringCaseMapping,
    ::testing::Values(
        CaseMappingCase{"SharpSUpper", "", true,
                        "Stra\xC3\x9F"
                        "e",
                        "STRASSE"},
        CaseMappingCase{"GermanSharpSUpper", "de_DE", true,
                        "Stra\xC3\x9F"
                        "e",
                        "STRASSE"},
        CaseMappingCase{"NeutralUpperI", nullptr, true, "istanbul", "ISTANBUL"},
        CaseMappingCase{"TurkishUpperDottedI", "tr_TR", true, "istanbul", "\xC4\xB0STANBUL"},
        CaseMappingCase{"TurkishLowerDotlessI", "tr", false, "ISPARTA", "\xC4\xB1sparta"},
        CaseMappingCase{"SystemLowerI", "", false, "ISPARTA", "isparta"},
        CaseMappingCase{"GreekFinalSigma", "", false, "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3",
                        "\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82"},
        CaseMappingCase{"Empty", "", true, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no options, lowercase sorts after uppercase and a prefix before the longer string; the
// case-insensitive flag folds case.
TEST(PlatformString, CompareOrdersAndFoldsCase) {
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
  EXPECT_EQ(CFStringCompare(CFSTR("abd"), CFSTR("abc"), 0), kCFCompareGreaterThan);
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ABC"), 0), kCFCompareGreaterThan);
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ABC"), kCFCompareCaseInsensitive),
            kCFCompareEqualTo);
  EXPECT_EQ(CFStringCompare(CFSTR("ab"), CFSTR("abc"), 0), kCFCompareLessThan);
}

// The system locale is one shared object with an empty identifier. A created locale turns the
// hyphen into an underscore, a null identifier gives no locale, and the current locale is a new
// reference.
TEST(PlatformLocale, IdentifiersAndTheSystemLocale) {
  CFLocaleRef system = CFLocaleGetSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(CFLocaleGetSystem(), system);
  EXPECT_EQ(Utf8Of(CFLocaleGetIdentifier(system)), "");
  auto turkish = Adopt(CFLocaleCreate(nullptr, CFSTR("tr-TR")));
  EXPECT_EQ(Utf8Of(CFLocaleGetIdentifier(turkish.get())), "tr_TR");
  EXPECT_EQ(CFLocaleCreate(nullptr, nullptr), nullptr);
  auto current = Adopt(CFLocaleCopyCurrent());
  EXPECT_NE(current, nullptr);
}

// Only EXPECT checks come before the reset, so it runs even if the first check fails. Later tests
// that use CFLocaleGetSystem, such as the case-mapping suite, then still get a locale.
TEST(PlatformLocale, AbsentSystemLocaleCanBeSimulated) {
  CFPlatformTestSetSystemLocaleAbsent(true);
  EXPECT_EQ(CFLocaleGetSystem(), nullptr);
  CFPlatformTestSetSystemLocaleAbsent(false);
  EXPECT_NE(CFLocaleGetSystem(), nullptr);
}

}  // namespace
