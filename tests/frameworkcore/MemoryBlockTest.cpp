/*
 * Checks MemoryBlock's byte storage: typed reads and writes at offsets, bounds checks on both
 * sides, resizing that keeps the surviving bytes and zeroes new ones, copies that own their bytes,
 * and C-string reads that stop at the block's end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/core/Exceptions.h"
#include "framework/core/MemoryBlock.h"

namespace {

using fw::MemoryBlock;

TEST(MemoryBlockTest, TypedValuesRoundTripAtTheirOffsets) {
  MemoryBlock block(16);
  block.SetInt32Value(0, -7);
  block.SetDoubleValue(8, 2.5);
  EXPECT_EQ(block.Int32Value(0), -7);
  EXPECT_EQ(block.DoubleValue(8), 2.5);
  block.SetPtrValue(8, &block);
  EXPECT_EQ(block.PtrValue(8), &block);
  EXPECT_EQ(block.Int32Value(0), -7);  // the pointer's 8 bytes stayed at offset 8
}

// Each access ends one byte past the block or starts before it.
struct OutOfRange {
  int64_t size;
  int64_t offset;
  friend void PrintTo(const OutOfRange& c, std::ostream* os) {
    *os << "size " << c.size << " offset " << c.offset;
  }
};
class MemoryBlockRangeTest : public testing::TestWithParam<OutOfRange> {};

TEST_P(MemoryBlockRangeTest, AccessOutsideTheBytesRaises) {
  MemoryBlock block(GetParam().size);
  // Int64 reads and writes are 8 bytes wide: size 8 at offset 1 ends at 9, size 7 at offset 0 ends
  // at 8, and sizes 0 and -4 hold no bytes at all.
  EXPECT_THROW(block.Int64Value(GetParam().offset), fw::OutOfBoundsException);
  EXPECT_THROW(block.SetInt64Value(GetParam().offset, 1), fw::OutOfBoundsException);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryBlockRangeTest,
                         testing::Values(OutOfRange{8, 1}, OutOfRange{8, -1}, OutOfRange{7, 0},
                                         OutOfRange{0, 0}, OutOfRange{-4, 0}));

TEST(MemoryBlockTest, NegativeSizeIsReportedButHoldsNoBytes) {
  MemoryBlock block(-4);
  EXPECT_EQ(block.Size(), -4);
  // A negative size is kept as given but allocates nothing, so any access raises, as the -4 case
  // above shows.
  EXPECT_EQ(block.Ptr(), nullptr);
}

TEST(MemoryBlockTest, SetSizeKeepsTheBytesThatStayAndZeroesNewOnes) {
  MemoryBlock block(2);
  block.SetByte(1, 9);
  block.SetSize(4);
  EXPECT_EQ(block.Byte(1), 9);
  EXPECT_EQ(block.Byte(3), 0);
  block.SetSize(1);
  // Shrinking to 1 removes byte 1, so reading it is out of range.
  EXPECT_THROW(block.Byte(1), fw::OutOfBoundsException);
}

// Small blocks keep their bytes inline and larger ones on the heap: every change of size, also
// across that line, keeps the bytes that stay and zeroes the rest, including bytes a shrink cut
// off before a regrowth.
struct Resize {
  int64_t from;
  int64_t through;  // shrunk to this first
  int64_t to;
  friend void PrintTo(const Resize& c, std::ostream* os) {
    *os << "from " << c.from << " through " << c.through << " to " << c.to;
  }
};

class MemoryBlockResizeTest : public ::testing::TestWithParam<Resize> {};

TEST_P(MemoryBlockResizeTest, KeepsWhatStaysAndZeroesTheRest) {
  const Resize r = GetParam();
  MemoryBlock block(r.from);
  for (int64_t i = 0; i < r.from; ++i) block.SetByte(i, static_cast<uint8_t>(i + 1));
  block.SetSize(r.through);
  block.SetSize(r.to);
  ASSERT_EQ(block.Size(), r.to);
  for (int64_t i = 0; i < r.to; ++i) {
    // The bytes kept are those under both the original size and the shrink. For {40, 5, 12}, bytes
    // 0-4 read 1..5 and bytes 5-11 read 0.
    const uint8_t expected = i < std::min(r.from, r.through) ? static_cast<uint8_t>(i + 1) : 0;
    EXPECT_EQ(block.Byte(i), expected) << "byte " << i;
  }
  // An offset equal to the new size is one past the end.
  EXPECT_THROW(block.Byte(r.to), fw::OutOfBoundsException);
}

// A shrink to 0 or below drops every byte, so {30, 0, 30} and {8, -1, 8} end with all bytes zero.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryBlockResizeTest,
                         ::testing::Values(Resize{8, 3, 16}, Resize{16, 16, 17}, Resize{40, 5, 12},
                                           Resize{40, 20, 64}, Resize{12, 2, 100},
                                           Resize{30, 0, 30}, Resize{8, -1, 8}));

TEST(MemoryBlockTest, CopiesHoldTheirOwnBytes) {
  for (const int64_t size : {8, 64}) {
    MemoryBlock block(size);
    block.SetByte(size - 1, 7);
    MemoryBlock copy = block;
    copy.SetByte(size - 1, 8);
    EXPECT_EQ(block.Byte(size - 1), 7);
    EXPECT_EQ(copy.Byte(size - 1), 8);
    // Different pointers show that the copy owns separate storage instead of sharing the
    // original's.
    EXPECT_NE(copy.Ptr(), block.Ptr());
  }
}

TEST(MemoryBlockTest, CStringStopsAtTheFirstZeroOrTheEnd) {
  MemoryBlock block(4);
  for (int i = 0; i < 4; ++i) block.SetByte(i, static_cast<uint8_t>('a' + i));
  EXPECT_EQ(block.CString(1).Bytes(), "bcd");  // no zero byte: never reads past the block
  block.SetByte(2, 0);
  EXPECT_EQ(block.CString(0).Bytes(), "ab");
  // An offset equal to the size gives an empty string, while one past it raises.
  EXPECT_EQ(block.CString(4).Bytes(), "");
  EXPECT_THROW(block.CString(5), fw::OutOfBoundsException);
}

}  // namespace
