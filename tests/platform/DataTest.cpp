/*
 * Exercises the platform's CFData calls through gtest: creation, mutable copies, reads of byte
 * ranges, in-place edits, capacity limits, equality, hashing and descriptions. Small helpers build
 * immutable and mutable data from std::string and read the contents back as std::string, so each
 * check compares plain strings. Two parameterized suites are table-driven: one reads ranges of
 * "abc" into a '#'-filled buffer, and the other applies one edit to a fresh "abcdef". Refused
 * calls are expected to leave buffers and data untouched. Null or wrong-type arguments are
 * expected to be ignored, or answered with zero or null.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

// Views the string's own bytes as UInt8 without copying, so the pointer is only good while that
// string lives unchanged; every caller passes it straight into a CF call.
const UInt8* Bytes(const std::string& text) { return reinterpret_cast<const UInt8*>(text.data()); }

// The length comes from size() rather than a NUL search, so embedded zero bytes are kept.
Owned<CFDataRef> Data(const std::string& bytes) {
  return Adopt(CFDataCreate(nullptr, Bytes(bytes), static_cast<CFIndex>(bytes.size())));
}

// The default capacity of 0 is what the tests use for data that must grow, e.g. "abcdef" growing
// to 12 bytes, while a nonzero capacity caps the length.
Owned<CFMutableDataRef> MutableData(const std::string& bytes, CFIndex capacity = 0) {
  Owned<CFMutableDataRef> data = Adopt(CFDataCreateMutable(nullptr, capacity));
  CFDataAppendBytes(data.get(), Bytes(bytes), static_cast<CFIndex>(bytes.size()));
  return data;
}

// The length is read only when a byte pointer exists, so data with no storage gives "" instead of
// a string built from a null pointer.
std::string Contents(CFDataRef data) {
  const UInt8* bytes = CFDataGetBytePtr(data);
  return bytes == nullptr ? std::string()
                          : std::string(reinterpret_cast<const char*>(bytes),
                                        static_cast<size_t>(CFDataGetLength(data)));
}

TEST(PlatformData, CreateCopiesTheBytes) {
  // The explicit length of 4 keeps the zero byte in the middle; the literal alone would end at it.
  std::string source("\x01\x02\0\x03", 4);
  auto data = Data(source);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(CFGetTypeID(data.get()), CFDataGetTypeID());
  // Changing the source after creation shows that the data holds its own copy of the bytes.
  source[0] = 'X';
  EXPECT_EQ(Contents(data.get()), std::string("\x01\x02\0\x03", 4));
  EXPECT_EQ(CFDataGetMutableBytePtr(const_cast<CFMutableDataRef>(data.get())), nullptr)
      << "immutable data hands out no writable bytes";

  auto empty = Adopt(CFDataCreate(nullptr, nullptr, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFDataGetLength(empty.get()), 0);
  // A null pointer with a nonzero length, a negative length and a negative capacity must each be
  // refused with null rather than read or allocate anything.
  EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
  EXPECT_EQ(CFDataCreate(nullptr, Bytes("abc"), -1), nullptr);
  EXPECT_EQ(CFDataCreateMutable(nullptr, -1), nullptr);
}

TEST(PlatformData, MutableCopyIsIndependent) {
  auto source = MutableData("abc");
  auto copy = Adopt(CFDataCreateMutableCopy(nullptr, 0, source.get()));
  ASSERT_NE(copy, nullptr);
  CFDataAppendBytes(source.get(), Bytes("d"), 1);
  // Only the source grows and only the copy shrinks, so each must show just its own edit: "abcd"
  // and "bc".
  CFDataDeleteBytes(copy.get(), CFRangeMake(0, 1));
  EXPECT_EQ(Contents(source.get()), "abcd");
  EXPECT_EQ(Contents(copy.get()), "bc");
  EXPECT_EQ(CFDataCreateMutableCopy(nullptr, 0, nullptr), nullptr);
  // By now the source holds 4 bytes, more than the capacity of 2, so the copy must be refused.
  EXPECT_EQ(CFDataCreateMutableCopy(nullptr, 2, source.get()), nullptr) << "longer than capacity";
}

// One CFDataGetBytes call on "abc": expected is what should land at the front of the buffer.
struct RangeCase {
  const char* name;
  CFRange range;
  std::string expected;  // "" with refused: the buffer stays untouched
  bool refused;
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformDataGetBytes : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PlatformDataGetBytes, CopyOnlyRangesInside) {
  const RangeCase& c = GetParam();
  auto data = Data("abc");
  // Eight '#' bytes reveal any write, including one past the bytes the range should cover.
  std::string buffer(8, '#');
  CFDataGetBytes(data.get(), c.range, reinterpret_cast<UInt8*>(buffer.data()));
  // For an accepted range the copied bytes are padded with '#' to 8, e.g. Middle gives "b#######";
  // a refused range must leave all eight '#' in place.
  const std::string expected =
      c.refused ? std::string(8, '#') : c.expected + std::string(8 - c.expected.size(), '#');
  EXPECT_EQ(buffer, expected);
}

// EmptyAtEnd starts exactly at the length and is allowed, while StartPastTheEnd starts one further
// and is refused. In OverflowingEnd, start plus length exceeds the largest CFIndex, and the range
// must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PlatformDataGetBytes,
    ::testing::Values(RangeCase{"Whole", CFRangeMake(0, 3), "abc", false},
                      RangeCase{"Middle", CFRangeMake(1, 1), "b", false},
                      RangeCase{"EmptyAtEnd", CFRangeMake(3, 0), "", false},
                      RangeCase{"NegativeStart", CFRangeMake(-1, 2), "", true},
                      RangeCase{"NegativeLength", CFRangeMake(1, -1), "", true},
                      RangeCase{"PastTheEnd", CFRangeMake(2, 2), "", true},
                      RangeCase{"StartPastTheEnd", CFRangeMake(4, 0), "", true},
                      RangeCase{"OverflowingEnd",
                                CFRangeMake(2, std::numeric_limits<CFIndex>::max()), "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// An edit of "abcdef" and what it leaves; a refused edit leaves the data as it was.
struct EditCase {
  const char* name;
  // Runs once on a fresh mutable "abcdef"; expected is the whole content afterwards.
  std::function<void(CFMutableDataRef)> edit;
  std::string expected;
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformDataEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(PlatformDataEdits, ChangeOnlyWhatTheyMay) {
  // Each case builds its own data, so no edit can affect another case.
  auto data = MutableData("abcdef");
  GetParam().edit(data.get());
  EXPECT_EQ(Contents(data.get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PlatformDataEdits,
    ::testing::Values(
        EditCase{"Append", [](CFMutableDataRef d) { CFDataAppendBytes(d, Bytes("gh"), 2); },
                 "abcdefgh"},
        EditCase{"AppendItsOwnBytes",
                 [](CFMutableDataRef d) {
                   // The source pointer points into the very bytes being grown, so all 6 bytes
                   // must be read intact while the data lengthens, giving "abcdefabcdef".
                   CFDataAppendBytes(d, CFDataGetBytePtr(d), CFDataGetLength(d));
                 },
                 "abcdefabcdef"},
        EditCase{"AppendNullIsRefused",
                 [](CFMutableDataRef d) { CFDataAppendBytes(d, nullptr, 3); }, "abcdef"},
        EditCase{"AppendNegativeIsRefused",
                 [](CFMutableDataRef d) { CFDataAppendBytes(d, Bytes("gh"), -1); }, "abcdef"},
        EditCase{"Delete", [](CFMutableDataRef d) { CFDataDeleteBytes(d, CFRangeMake(1, 2)); },
                 "adef"},
        EditCase{"DeletePastTheEndIsRefused",
                 [](CFMutableDataRef d) { CFDataDeleteBytes(d, CFRangeMake(4, 3)); }, "abcdef"},
        EditCase{
            "InsertAtFront",
            [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(0, 0), Bytes("12"), 2); },
            "12abcdef"},
        EditCase{
            "OverwriteInPlace",
            [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(2, 3), Bytes("XYZ"), 3); },
            "abXYZf"},
        EditCase{
            "Shrink",
            [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(2, 3), Bytes("Q"), 1); },
            "abQf"},
        EditCase{"ReplaceWithNothingDeletes",
                 [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(2, 3), nullptr, 0); },
                 "abf"},
        EditCase{"ReplaceNullBytesIsRefused",
                 [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(2, 3), nullptr, 2); },
                 "abcdef"},
        EditCase{
            "ReplaceNegativeStartIsRefused",
            [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(-1, 1), Bytes("Q"), 1); },
            "abcdef"},
        EditCase{
            "ReplaceNegativeLengthIsRefused",
            [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(2, 1), Bytes("Q"), -1); },
            "abcdef"},
        EditCase{"ReplaceHugeLengthIsRefused",
                 [](CFMutableDataRef d) {
                   // Six existing bytes plus the largest CFIndex cannot be represented, so the
                   // edit must be refused and leave "abcdef".
                   CFDataReplaceBytes(d, CFRangeMake(0, 0), Bytes("Q"),
                                      std::numeric_limits<CFIndex>::max());
                 },
                 "abcdef"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformData, ImmutableDataAndNullAreNeverChanged) {
  auto data = Data("abc");
  // The cast only makes immutable data pass as mutable; the three edits below must still leave
  // "abc".
  auto asMutable = const_cast<CFMutableDataRef>(data.get());
  CFDataAppendBytes(asMutable, Bytes("d"), 1);
  CFDataDeleteBytes(asMutable, CFRangeMake(0, 1));
  CFDataReplaceBytes(asMutable, CFRangeMake(0, 1), Bytes("X"), 1);
  EXPECT_EQ(Contents(data.get()), "abc");

  // On null, the edits do nothing and the getters answer 0 or null.
  CFDataAppendBytes(nullptr, Bytes("d"), 1);
  CFDataDeleteBytes(nullptr, CFRangeMake(0, 1));
  CFDataReplaceBytes(nullptr, CFRangeMake(0, 0), Bytes("X"), 1);
  EXPECT_EQ(CFDataGetLength(nullptr), 0);
  EXPECT_EQ(CFDataGetBytePtr(nullptr), nullptr);
  EXPECT_EQ(CFDataGetMutableBytePtr(nullptr), nullptr);
  std::string buffer = "#";
  // An empty range read from null must not touch even a one-byte buffer.
  CFDataGetBytes(nullptr, CFRangeMake(0, 0), reinterpret_cast<UInt8*>(buffer.data()));
  EXPECT_EQ(buffer, "#");

  // A string handed over as data is not data.
  auto string = MakeString("abc");
  // The casts pass a CFString where mutable data is declared: the append must be ignored, the
  // length read as 0, and the string must still read "abc".
  auto notData =
      reinterpret_cast<CFMutableDataRef>(const_cast<void*>(static_cast<const void*>(string.get())));
  CFDataAppendBytes(notData, Bytes("d"), 1);
  EXPECT_EQ(CFDataGetLength(notData), 0);
  EXPECT_EQ(Utf8Of(string.get()), "abc");
}

TEST(PlatformData, CapacityRefusesAnEditThatWouldExceedIt) {
  // Capacity 4 with 3 bytes: appending 2 would make 5 and is refused as a whole, not cut to 4;
  // replacing 1 byte with 2 reaches exactly 4 and is allowed.
  auto data = MutableData("abc", 4);
  CFDataAppendBytes(data.get(), Bytes("de"), 2);
  EXPECT_EQ(Contents(data.get()), "abc");
  CFDataReplaceBytes(data.get(), CFRangeMake(0, 1), Bytes("XY"), 2);
  EXPECT_EQ(Contents(data.get()), "XYbc");
  // Mutable data hands out a writable pointer, and a write through it shows in the contents.
  CFDataGetMutableBytePtr(data.get())[0] = 'Z';
  EXPECT_EQ(Contents(data.get()), "ZYbc");
}

TEST(PlatformData, EqualByContentsAcrossMutability) {
  auto data = Data("abc");
  auto same = MutableData("abc");
  auto other = Data("abd");
  auto string = MakeString("abc");
  // Equal bytes compare equal across mutability and must hash alike, as CFEqual-equal objects
  // must.
  EXPECT_TRUE(CFEqual(data.get(), same.get()));
  EXPECT_EQ(CFHash(data.get()), CFHash(same.get()));
  EXPECT_FALSE(CFEqual(data.get(), other.get()));
  // A string with the same text is another type and so is never equal to data.
  EXPECT_FALSE(CFEqual(data.get(), string.get()));

  // The description is searched rather than matched whole, so only the type name and the byte
  // digits must appear in it; the type-ID description must match exactly.
  const std::string text = Utf8Of(Adopt(CFCopyDescription(data.get())).get());
  EXPECT_NE(text.find("CFData"), std::string::npos) << text;
  EXPECT_NE(text.find("616263"), std::string::npos) << text;
  EXPECT_EQ(Utf8Of(Adopt(CFCopyTypeIDDescription(CFDataGetTypeID())).get()), "CFData");
}

}  // namespace
