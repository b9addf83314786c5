#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;
using namespace std::string_literals;

namespace {

// ---------------------------------------------------------------------------------------------
// A small writer of binary property lists, enough to build hostile ones by hand.

std::string BigEndian(uint64_t value, int width) {
  std::string bytes;
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return bytes;
}

// A marker with its count: in the low bits, or as a following 4-byte integer.
std::string Marker(int type, uint64_t count) {
  if (count < 15) return std::string(1, static_cast<char>((type << 4) | count));
  return std::string(1, static_cast<char>((type << 4) | 0xF)) + "\x12" + BigEndian(count, 4);
}

constexpr int kRefSize = 4;

std::string Ascii(const std::string& text) { return Marker(0x5, text.size()) + text; }

std::string ArrayOf(const std::vector<uint64_t>& refs) {
  std::string bytes = Marker(0xA, refs.size());
  for (uint64_t ref : refs) bytes += BigEndian(ref, kRefSize);
  return bytes;
}

std::string DictionaryOf(const std::vector<uint64_t>& keys, const std::vector<uint64_t>& values) {
  std::string bytes = Marker(0xD, keys.size());
  for (uint64_t ref : keys) bytes += BigEndian(ref, kRefSize);
  for (uint64_t ref : values) bytes += BigEndian(ref, kRefSize);
  return bytes;
}

std::string BinaryPlist(const std::vector<std::string>& objects, uint64_t root = 0) {
  std::string bytes = "bplist00";
  std::vector<uint64_t> offsets;
  for (const std::string& object : objects) {
    offsets.push_back(bytes.size());
    bytes += object;
  }
  const uint64_t table = bytes.size();
  for (uint64_t offset : offsets) bytes += BigEndian(offset, 4);
  bytes += std::string(6, '\0') + "\x04" + static_cast<char>(kRefSize);
  bytes += BigEndian(objects.size(), 8) + BigEndian(root, 8) + BigEndian(table, 8);
  return bytes;
}

// `levels` arrays, each holding the next; the innermost is empty.
std::string NestedBinaryArrays(uint64_t levels) {
  std::vector<std::string> objects;
  for (uint64_t i = 0; i + 1 < levels; ++i) objects.push_back(ArrayOf({i + 1}));
  objects.push_back(ArrayOf({}));
  return BinaryPlist(objects);
}

std::string NestedXmlArrays(int levels) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
  for (int i = 0; i < levels; ++i) xml += "<array>";
  for (int i = 0; i < levels; ++i) xml += "</array>";
  return xml + "</plist>";
}

std::string Xml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

Owned<CFTypeRef> Read(const std::string& bytes) {
  return Adopt(CFPlatformTestCreatePropertyList(bytes.data(), static_cast<CFIndex>(bytes.size())));
}

CFIndex Depth(CFTypeRef list) {
  CFIndex depth = 0;
  while (CFGetTypeID(list) == CFArrayGetTypeID()) {
    ++depth;
    list = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), 0);
  }
  return depth;
}

class PlatformPropertyList : public GivesBackEveryObject {};

struct RefusedCase {
  const char* name;
  std::string bytes;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformPropertyListRefused : public PlatformPropertyList,
                                    public ::testing::WithParamInterface<RefusedCase> {};

// Each of these once crashed a reader, hung it, or would have; all are refused whole.
TEST_P(PlatformPropertyListRefused, GivesNothingAndNeverCrashes) {
  EXPECT_EQ(Read(GetParam().bytes), nullptr);
}

std::string SharedBlowUp() {
  // 64 arrays, each holding the next twice: a tree of 2^64 nodes from a few hundred bytes.
  std::vector<std::string> objects;
  for (uint64_t i = 0; i < 63; ++i) objects.push_back(ArrayOf({i + 1, i + 1}));
  objects.push_back(ArrayOf({}));
  return BinaryPlist(objects);
}

INSTANTIATE_TEST_SUITE_P(
    HostileInput, PlatformPropertyListRefused,
    ::testing::Values(
        RefusedCase{"BinaryNested100000", NestedBinaryArrays(100000)},
        RefusedCase{"BinaryNested300", NestedBinaryArrays(300)},
        RefusedCase{"XmlNested100000", NestedXmlArrays(100000)},
        RefusedCase{"XmlNested300", NestedXmlArrays(300)},
        RefusedCase{"BinaryCycle", BinaryPlist({ArrayOf({0})})},
        RefusedCase{"BinarySharedBlowUp", SharedBlowUp()},
        RefusedCase{"BinaryKeyWithNul",
                    BinaryPlist({DictionaryOf({1}, {2}), Ascii("a\0b"s), Ascii("value")})},
        // The library would cut these strings at the NUL: refused rather than read cut.
        RefusedCase{"BinaryStringWithNul", BinaryPlist({ArrayOf({1}), Ascii("a\0b"s)})},
        RefusedCase{"XmlWithNul", Xml("<dict><key>a\0b</key><string>x</string></dict>"s)},
        RefusedCase{"BinaryRefPastTable", BinaryPlist({ArrayOf({7})})},
        RefusedCase{"BinaryTruncated", NestedBinaryArrays(3).substr(0, 30)},
        RefusedCase{"Empty", ""}, RefusedCase{"Json", "{\"a\": [1, 2]}"},
        RefusedCase{"Garbage", "\x01\x02\x03 not a property list"},
        RefusedCase{"XmlUnclosedTag", "<plist><dict"},
        // Markup that readers may take in different ways: the scan that bounds what the library
        // reads refuses it rather than read it otherwise than the library does (read loosely, a
        // tag running on past its '/' would hide the keys after it from the scan's count).
        RefusedCase{"XmlTagRunningOn", Xml("<dict><key>a</key><true/2936</key></dict>")},
        RefusedCase{"XmlAmbiguousComment", Xml("<dict><!--->--><key>a</key><true/></dict>")},
        RefusedCase{"TooLarge", std::string(4 * 1024 * 1024, ' ') + Xml("<string>x</string>")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Containers as large as the limits allow, and one element or key past them.

constexpr uint64_t kMostKeys = 65536;             // in one dictionary
constexpr uint64_t kMostSharedElements = 999999;  // with their array, a million nodes

std::string KeyName(uint64_t i) { return "k" + std::to_string(i); }

// An array of `count` references to one shared true: a million nodes from 4 MB.
std::string BinaryArray(uint64_t count) {
  return BinaryPlist({ArrayOf(std::vector<uint64_t>(count, 1)), "\x09"});
}

std::string XmlArray(uint64_t count) {
  std::string body = "<array>";
  for (uint64_t i = 0; i < count; ++i) body += "<true/>";
  return Xml(body + "</array>");
}

// A dictionary of `count` distinct keys, each with the one shared true.
std::string BinaryDictionary(uint64_t count) {
  std::vector<std::string> objects{""};
  std::vector<uint64_t> keys;
  for (uint64_t i = 0; i < count; ++i) {
    objects.push_back(Ascii(KeyName(i)));
    keys.push_back(i + 1);
  }
  objects.push_back("\x09");
  objects[0] = DictionaryOf(keys, std::vector<uint64_t>(count, count + 1));
  return BinaryPlist(objects);
}

std::string XmlDictionary(uint64_t count) {
  std::string body = "<dict>";
  for (uint64_t i = 0; i < count; ++i) body += "<key>" + KeyName(i) + "</key><true/>";
  return Xml(body + "</dict>");
}

struct LargeCase {
  const char* name;
  std::string (*bytes)(uint64_t count);  // made when the case runs, not when the program starts
  uint64_t count;
  bool read;
  friend void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformPropertyListLarge : public PlatformPropertyList,
                                  public ::testing::WithParamInterface<LargeCase> {};

// Read whole in time that grows with the size: a reader that fetched each element by its index,
// or looked each key up among those before it, would take hours over a million elements, or
// seconds over the keys, and CTest stops it. One past a limit is refused whole.
TEST_P(PlatformPropertyListLarge, IsReadWholeUpToTheLimitsAndRefusedPast) {
  const LargeCase& c = GetParam();
  const auto count = static_cast<CFIndex>(c.count);
  auto list = Read(c.bytes(c.count));
  if (!c.read) {
    EXPECT_EQ(list, nullptr);
    return;
  }
  ASSERT_NE(list, nullptr);
  if (CFGetTypeID(list.get()) == CFArrayGetTypeID()) {
    auto array = static_cast<CFArrayRef>(list.get());
    ASSERT_EQ(CFArrayGetCount(array), count);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), kCFBooleanTrue);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, count - 1), kCFBooleanTrue);
  } else {
    ASSERT_EQ(CFGetTypeID(list.get()), CFDictionaryGetTypeID());
    auto dictionary = static_cast<CFDictionaryRef>(list.get());
    ASSERT_EQ(CFDictionaryGetCount(dictionary), count);
    EXPECT_EQ(CFDictionaryGetValue(dictionary, MakeString(KeyName(c.count - 1)).get()),
              kCFBooleanTrue);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AtTheLimits, PlatformPropertyListLarge,
    ::testing::Values(LargeCase{"BinaryArray", BinaryArray, kMostSharedElements, true},
                      LargeCase{"BinaryArrayPastNodes", BinaryArray, kMostSharedElements + 1,
                                false},
                      // XML has no shared objects: only its size bounds it. The library's XML
                      // reader grows an array a few elements at a time, which copies it each time
                      // where the allocator cannot grow it in place (the sanitizers'): kept short.
                      LargeCase{"XmlArray", XmlArray, 100000, true},
                      LargeCase{"BinaryDictionary", BinaryDictionary, kMostKeys, true},
                      LargeCase{"BinaryDictionaryPastKeys", BinaryDictionary, kMostKeys + 1, false},
                      LargeCase{"XmlDictionary", XmlDictionary, kMostKeys, true},
                      LargeCase{"XmlDictionaryPastKeys", XmlDictionary, kMostKeys + 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformPropertyList, NestingWithinTheLimitIsRead) {
  EXPECT_EQ(Depth(Read(NestedBinaryArrays(200)).get()), 200);
  // The XML's own <plist> element is no level of the list.
  EXPECT_EQ(Depth(Read(NestedXmlArrays(200)).get()), 200);
}

struct NestingCase {
  const char* name;
  std::string (*bytes)(int levels);
  friend void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformPropertyListNesting : public PlatformPropertyList,
                                    public ::testing::WithParamInterface<NestingCase> {};

// The same content gives the same answer in either format: read at the limit, refused past it.
TEST_P(PlatformPropertyListNesting, SameLimitInEitherFormat) {
  EXPECT_EQ(Depth(Read(GetParam().bytes(256)).get()), 256);
  EXPECT_EQ(Read(GetParam().bytes(257)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PlatformPropertyListNesting,
    ::testing::Values(NestingCase{"Binary", [](int levels) { return NestedBinaryArrays(levels); }},
                      NestingCase{"Xml", NestedXmlArrays}),
    [](const auto& info) { return std::string(info.param.name); });

// The `n`-th of the 4^length spellings of `text` with character references: each character as
// itself, in decimal, in hexadecimal or in decimal with a leading zero.
std::string Spelling(const std::string& text, uint64_t n) {
  std::string spelled;
  for (const char c : text) {
    const int code = static_cast<unsigned char>(c);
    char reference[16];
    switch (n % 4) {
      case 0:
        spelled += c;
        break;
      case 1:
        std::snprintf(reference, sizeof reference, "&#%d;", code);
        spelled += reference;
        break;
      case 2:
        std::snprintf(reference, sizeof reference, "&#x%X;", code);
        spelled += reference;
        break;
      default:
        std::snprintf(reference, sizeof reference, "&#0%d;", code);
        spelled += reference;
    }
    n /= 4;
  }
  return spelled;
}

// A dictionary of `distinct` keys, then the last of them `repeats` times more; `spelled` writes
// each repeat in a spelling of its own, which names the same key.
std::string XmlRepeatedKeys(uint64_t distinct, uint64_t repeats, bool spelled) {
  std::string body = "<dict>";
  for (uint64_t i = 0; i < distinct; ++i) body += "<key>" + KeyName(i) + "</key><true/>";
  const std::string last = KeyName(distinct - 1);
  for (uint64_t i = 0; i < repeats; ++i)
    body += "<key>" + (spelled ? Spelling(last, i + 1) : last) + "</key><false/>";
  return Xml(body + "</dict>");
}

std::string BinaryRepeatedKeys(uint64_t distinct, uint64_t repeats) {
  std::vector<std::string> objects{""};
  std::vector<uint64_t> keys;
  for (uint64_t i = 0; i < distinct; ++i) {
    objects.push_back(Ascii(KeyName(i)));
    keys.push_back(i + 1);
  }
  keys.insert(keys.end(), repeats, distinct);
  objects.push_back("\x09");
  objects[0] = DictionaryOf(keys, std::vector<uint64_t>(keys.size(), distinct + 1));
  return BinaryPlist(objects);
}

struct RepeatCase {
  const char* name;
  std::string (*bytes)();
  bool read;
  friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformPropertyListRepeatedKeys : public PlatformPropertyList,
                                         public ::testing::WithParamInterface<RepeatCase> {};

// The library's XML reader walks a dictionary's keys for each key given again: 32,768 keys and the
// last of them 32,768 times more took it 20 s, within every other limit. Such a list is refused in
// a moment (CTest's time limit stops a reader that takes the walk); a few repeats are read, with
// one value for the key.
TEST_P(PlatformPropertyListRepeatedKeys, AreReadOrRefusedQuickly) {
  auto list = Read(GetParam().bytes());
  if (!GetParam().read) {
    EXPECT_EQ(list, nullptr);
    return;
  }
  ASSERT_EQ(CFGetTypeID(list.get()), CFDictionaryGetTypeID());
  auto dictionary = static_cast<CFDictionaryRef>(list.get());
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 1024);
  EXPECT_NE(CFDictionaryGetValue(dictionary, MakeString(KeyName(1023)).get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PlatformPropertyListRepeatedKeys,
    ::testing::Values(
        RepeatCase{"XmlLastKeyRepeated", [] { return XmlRepeatedKeys(32768, 32768, false); },
                   false},
        RepeatCase{"XmlLastKeyRepeatedInOtherSpellings",
                   [] { return XmlRepeatedKeys(32768, 4000, true); }, false},
        RepeatCase{"XmlFewRepeats", [] { return XmlRepeatedKeys(1024, 1024, true); }, true},
        // The binary reader takes no walk for a repeat: read whatever their number.
        RepeatCase{"BinaryLastKeyRepeated", [] { return BinaryRepeatedKeys(1024, 32768); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformPropertyList, DuplicateKeysKeepOneValueAndLoseNothing) {
  auto list = Read(
      Xml("<dict><key>a</key><string>first</string><key>a</key><string>second</string></dict>"));
  ASSERT_EQ(CFGetTypeID(list.get()), CFDictionaryGetTypeID());
  auto dictionary = static_cast<CFDictionaryRef>(list.get());
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
  const std::string value =
      Utf8Of(static_cast<CFStringRef>(CFDictionaryGetValue(dictionary, CFSTR("a"))));
  EXPECT_TRUE(value == "first" || value == "second") << value;
}

TEST_F(PlatformPropertyList, InvalidUtf8KeysAreLeftOutNotMerged) {
  const std::string binary = BinaryPlist(
      {DictionaryOf({1, 2, 3}, {4, 4, 4}), Ascii("\xff"), Ascii("\xfe"), Ascii("ok"), Ascii("v")});
  auto list = Read(binary);
  ASSERT_EQ(CFGetTypeID(list.get()), CFDictionaryGetTypeID());
  auto dictionary = static_cast<CFDictionaryRef>(list.get());
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
  EXPECT_NE(CFDictionaryGetValue(dictionary, CFSTR("ok")), nullptr);
}

TEST_F(PlatformPropertyList, XmlAndBinaryGiveNestedContainers) {
  auto xml =
      Read(Xml("<dict><key>list</key><array><string>x</string><dict/></array>"
               "<key>name</key><string>Tälvenor</string></dict>"));
  auto binary =
      Read(BinaryPlist({DictionaryOf({1, 2}, {3, 4}), Ascii("list"), Ascii("name"), ArrayOf({5, 6}),
                        "\x68\x00\x54\x00\xe4\x00l\x00v\x00"
                        "e\x00n\x00o\x00r"s,
                        Ascii("x"), DictionaryOf({}, {})}));
  ASSERT_NE(xml, nullptr);
  ASSERT_NE(binary, nullptr);
  auto array = static_cast<CFArrayRef>(
      CFDictionaryGetValue(static_cast<CFDictionaryRef>(xml.get()), CFSTR("list")));
  ASSERT_EQ(CFGetTypeID(array), CFArrayGetTypeID());
  EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(array, 1)), CFDictionaryGetTypeID());
  EXPECT_TRUE(CFEqual(xml.get(), binary.get()));
}

TEST_F(PlatformPropertyList, OnlyRegularFilesAreOpened) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("plist-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string fifo = (folder / "fifo.plist").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes to the FIFO: a blocking open would never return.
  EXPECT_EQ(CFPlatformTestCreatePropertyListFromFile(fifo.c_str()), nullptr);
  EXPECT_EQ(CFPlatformTestCreatePropertyListFromFile(folder.c_str()), nullptr);
  EXPECT_EQ(CFPlatformTestCreatePropertyListFromFile((folder / "missing").c_str()), nullptr);
  const std::string file = (folder / "Info.plist").string();
  std::ofstream(file) << Xml("<dict><key>k</key><string>v</string></dict>");
  auto list = Adopt(CFPlatformTestCreatePropertyListFromFile(file.c_str()));
  EXPECT_EQ(CFGetTypeID(list.get()), CFDictionaryGetTypeID());
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

TEST_F(PlatformPropertyList, EveryValueTypeIsRead) {
  auto list =
      Read(Xml("<array><integer>-3</integer><real>2.5</real><true/><false/>"
               "<date>2001-01-02T00:00:00Z</date><data>AAEC</data><string>text</string></array>"));
  ASSERT_EQ(CFGetTypeID(list.get()), CFArrayGetTypeID());
  auto array = static_cast<CFArrayRef>(list.get());
  ASSERT_EQ(CFArrayGetCount(array), 7);
  int64_t integer = 0;
  ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, 0)),
                               kCFNumberSInt64Type, &integer));
  EXPECT_EQ(integer, -3);
  double real = 0;
  ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, 1)),
                               kCFNumberFloat64Type, &real));
  EXPECT_EQ(real, 2.5);
  // Booleans are the platform's two shared objects.
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), kCFBooleanTrue);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 3), kCFBooleanFalse);
  EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(CFArrayGetValueAtIndex(array, 4))),
            86400.0);
  auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(array, 5));
  ASSERT_EQ(CFDataGetLength(data), 3);
  EXPECT_EQ(CFDataGetBytePtr(data)[2], 2);
  EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(array, 6)), CFStringGetTypeID());
}

}  // namespace
