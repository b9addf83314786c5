/*
 * Tests the immutable and mutable data wrappers. It covers copying to and from framework memory
 * blocks, the edit methods on a parameterized table of cases, and the behaviour of null, empty and
 * immutable data. BlockOf and BytesOf move bytes between std::string and blocks, so every result
 * is checked as a string. Each edit case starts from the same six bytes and applies one edit, and
 * PrintTo names the case in test output. Lookups show where a null, empty or address-less argument
 * returns before any platform function is looked up.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LayerTest.h"
#include "corefoundation/CFData.h"
#include "corefoundation/CFMutableData.h"
#include "framework/core/Exceptions.h"
#include "framework/core/MemoryBlock.h"
#include "framework/core/TextEncoding.h"

namespace {

using CoreFoundation::CFData;
using CoreFoundation::CFMutableData;
using Block = std::shared_ptr<fw::MemoryBlock>;

Block BlockOf(const std::string& bytes) {
  auto block = fw::MemoryBlock::New(static_cast<int64_t>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i)
    block->SetByte(static_cast<int64_t>(i), static_cast<uint8_t>(bytes[i]));
  return block;
}

// An empty block is read as an empty string without touching its pointer, which need not point to
// any bytes.
std::string BytesOf(const Block& block) {
  return block->Size() == 0 ? std::string()
                            : std::string(static_cast<const char*>(block->Ptr()),
                                          static_cast<size_t>(block->Size()));
}

// Data() hands back a fresh copy, and that copy is what gets compared.
std::string BytesOf(const CFData& data) { return BytesOf(data.Data()); }

std::shared_ptr<CFMutableData> MutableOf(const std::string& bytes) {
  auto data = CFMutableData::New();
  // Appends into new mutable data, so tests can start from editable bytes of any content.
  data->Append(bytes.data(), static_cast<int32_t>(bytes.size()));
  return data;
}

using Data = LayerTest;

TEST_F(Data, CopiesAreIndependentOfTheirSource) {
  const Block source = BlockOf("\x01\x02\x03");
  const auto data = CFData::New(source);
  // Changing the source after New leaves the data as it was, because New copied the bytes.
  source->SetByte(0, 9);
  const Block out = data->Data();
  EXPECT_EQ(BytesOf(out), "\x01\x02\x03");
  // Changing the block that Data() returned does not reach the data either.
  out->SetByte(1, 9);
  EXPECT_EQ(BytesOf(*data), "\x01\x02\x03");
  EXPECT_NE(data->Data(), data->Data()) << "a new block at every call";

  const auto copy = CFMutableData::New(data);
  copy->Append("\x04", 1);
  const auto copyOfCopy = CFMutableData::New(copy);
  // The copy of the copy loses its first byte, while copy keeps its four bytes and data its three.
  copyOfCopy->Delete(0, 1);
  EXPECT_EQ(BytesOf(*data), "\x01\x02\x03");
  EXPECT_EQ(BytesOf(*copy), "\x01\x02\x03\x04");
  EXPECT_EQ(BytesOf(*copyOfCopy), "\x02\x03\x04");
}

TEST_F(Data, NilEmptyAndNegativeBlocks) {
  const auto fromNil = CFData::New(Block());
  EXPECT_TRUE(fromNil->IsNULL());
  // Null data still gives an empty block, not nil.
  EXPECT_EQ(fromNil->Data()->Size(), 0);
  const auto fromEmpty = CFData::New(fw::MemoryBlock::New(0));
  EXPECT_FALSE(fromEmpty->IsNULL());
  EXPECT_EQ(fromEmpty->Data()->Size(), 0);
  EXPECT_THROW(CFData::New(fw::MemoryBlock::New(-1)), fw::TypeMismatchException);
  // Only fromEmpty reached CFDataCreate: the nil block and the size of -1 are both turned away
  // first, so the count is 1.
  EXPECT_EQ(Lookups({"CFDataCreate"}), 1) << "the negative size never reaches the platform";
}

TEST_F(Data, MutableDataFromNothingIsEmptyAndNotNull) {
  for (const std::shared_ptr<CFData>& other :
       {std::shared_ptr<CFData>(), CFData::New(Block()),
        std::static_pointer_cast<CFData>(CFMutableData::New(nullptr, false))}) {
    // A nil pointer, data holding null and mutable data holding null all give new, empty, non-null
    // mutable data.
    const auto data = CFMutableData::New(other);
    EXPECT_FALSE(data->IsNULL());
    EXPECT_EQ(data->Data()->Size(), 0);
  }
  EXPECT_EQ(Lookups({"CFDataCreateMutableCopy"}), 0) << "null is never copied";
}

// Edits of "abcdef" through the public class, and what they leave.
struct EditCase {
  const char* name;
  void (*edit)(CFMutableData&);
  std::string expected;
  // Lets gtest print a case by its name instead of its raw bytes.
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class DataEdits : public LayerTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(DataEdits, LeaveTheExpectedBytes) {
  const auto data = MutableOf("abcdef");
  GetParam().edit(*data);
  EXPECT_EQ(BytesOf(*data), GetParam().expected);
}

// Offsets count from 0, so Replace(2, 3, ...) on "abcdef" covers "cde", and "Q" leaves "ab" + "Q"
// + "f" = "abQf". A null source deletes the range whatever length is passed. Delete(4, 5) would
// reach byte 9 of 6, so nothing changes. "Grüße" appends seven UTF-8 bytes, because ü and ß take
// two each.
INSTANTIATE_TEST_SUITE_P(
    Edits, DataEdits,
    ::testing::Values(
        EditCase{"InsertInFront", [](CFMutableData& d) { d.Replace(0, 0, "1234", 4); },
                 "1234abcdef"},
        EditCase{"OverwriteInPlace", [](CFMutableData& d) { d.Replace(2, 3, "XYZ", 3); }, "abXYZf"},
        EditCase{"ShrinkByTwo", [](CFMutableData& d) { d.Replace(2, 3, "Q", 1); }, "abQf"},
        EditCase{"ReplaceWithNullDeletes", [](CFMutableData& d) { d.Replace(2, 3, nullptr, 99); },
                 "abf"},
        EditCase{"Delete", [](CFMutableData& d) { d.Delete(2, 3); }, "abf"},
        EditCase{"AppendNullPointer", [](CFMutableData& d) { d.Append(nullptr, 5); }, "abcdef"},
        EditCase{"AppendEmptyString", [](CFMutableData& d) { d.Append(fw::String("")); }, "abcdef"},
        EditCase{"AppendAscii", [](CFMutableData& d) { d.Append(fw::String("xyz")); }, "abcdefxyz"},
        EditCase{"AppendUtf8CountsBytes", [](CFMutableData& d) { d.Append(fw::String("Grüße")); },
                 "abcdefGr\xC3\xBC\xC3\x9F"
                 "e"},
        EditCase{"AppendUtf16AsStored",
                 [](CFMutableData& d) {
                   // A UTF-16LE string appends its four stored bytes, zero bytes included, with no
                   // conversion to UTF-8.
                   d.Append(fw::String(std::string("h\0\xE9\0", 4), fw::Encodings::UTF16LE()));
                 },
                 std::string("abcdefh\0\xE9\0", 10)},
        EditCase{"RangePastTheEndChangesNothing", [](CFMutableData& d) { d.Delete(4, 5); },
                 "abcdef"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Data, NullOrImmutableDataIsNeverChanged) {
  const auto empty = CFMutableData::New(nullptr, false);
  // Edits on data holding null do nothing and look nothing up.
  empty->Append("abc", 3);
  empty->Append(fw::String("abc"));
  empty->Delete(0, 1);
  empty->Replace(0, 0, "abc", 3);
  EXPECT_TRUE(empty->IsNULL());
  EXPECT_EQ(Lookups({"CFDataAppendBytes", "CFDataDeleteBytes", "CFDataReplaceBytes"}), 0);

  const std::string bytes = "abc";
  // Platform data made by CFDataCreate is immutable, so when wrapped as mutable data every edit
  // leaves its bytes as they were.
  const auto immutable = CFMutableData::New(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), 3), true);
  immutable->Append("d", 1);
  immutable->Delete(0, 1);
  immutable->Replace(0, 1, "X", 1);
  EXPECT_EQ(BytesOf(*immutable), "abc");
}

TEST_F(Data, MutableDataIsOfTheDataTypeAndItsValueIsABlock) {
  const auto data = MutableOf("ab");
  // Mutable data reports the data type's ID rather than one of its own.
  EXPECT_EQ(data->TypeID(), CFData::ClassID());
  const fw::Variant value = data->VariantValue();
  ASSERT_TRUE(value.ObjectValue<fw::MemoryBlock>());
  EXPECT_EQ(BytesOf(value.ObjectValue<fw::MemoryBlock>()), "ab");
  const fw::CFStringRef text = PlatformString("ab");
  EXPECT_THROW(CFData::New(text.Get(), false), fw::TypeMismatchException);
  // Equality goes by content across the mutable and immutable wrappers.
  EXPECT_TRUE(data->Equals(CFData::New(BlockOf("ab"))));
}

}  // namespace

namespace {

// New mutable data has no capacity limit: every byte appended stays, in one append or many.
TEST_F(Data, MutableDataHoldsEveryByteAppended) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('a' + i % 26);
  const auto once = CFMutableData::New();
  // Only the first 17 of the 1000 bytes are appended.
  once->Append(bytes.data(), 17);
  EXPECT_EQ(BytesOf(*once), bytes.substr(0, 17));
  const auto inPieces = CFMutableData::New();
  // Ten appends of 100 bytes each give all 1000 bytes.
  for (size_t at = 0; at < bytes.size(); at += 100) inPieces->Append(bytes.data() + at, 100);
  EXPECT_EQ(BytesOf(*inPieces), bytes);
  // A copy of short data grows past the length it was copied at.
  const auto copy = CFMutableData::New(MutableOf("abc"));
  copy->Append(bytes.data(), 20);
  EXPECT_EQ(BytesOf(*copy), "abc" + bytes.substr(0, 20));
}

// Nothing to append is no call: the function is not even looked up, so it need not exist.
TEST_F(Data, AppendingFromNoAddressLooksNothingUp) {
  const auto data = MutableOf("ab");
  // Lookups made by MutableOf are cleared, so the count below covers only the two null appends.
  CFPlatformTestResetLookupCounts();
  Hide({"CFDataAppendBytes"});
  EXPECT_NO_THROW(data->Append(nullptr, 5));
  EXPECT_NO_THROW(data->Append(nullptr, 0));
  EXPECT_EQ(Lookups({"CFDataAppendBytes"}), 0);
  // Hidden symbols are restored before the bytes are read back.
  CFPlatformTestResetHidden();
  EXPECT_EQ(BytesOf(*data), "ab");
}

}  // namespace
