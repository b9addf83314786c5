#include <gtest/gtest.h>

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
};
class MemoryBlockRangeTest : public testing::TestWithParam<OutOfRange> {};

TEST_P(MemoryBlockRangeTest, AccessOutsideTheBytesRaises) {
  MemoryBlock block(GetParam().size);
  EXPECT_THROW(block.Int64Value(GetParam().offset), fw::OutOfBoundsException);
  EXPECT_THROW(block.SetInt64Value(GetParam().offset, 1), fw::OutOfBoundsException);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryBlockRangeTest,
                         testing::Values(OutOfRange{8, 1}, OutOfRange{8, -1}, OutOfRange{7, 0},
                                         OutOfRange{0, 0}, OutOfRange{-4, 0}));

TEST(MemoryBlockTest, NegativeSizeIsReportedButHoldsNoBytes) {
  MemoryBlock block(-4);
  EXPECT_EQ(block.Size(), -4);
  EXPECT_EQ(block.Ptr(), nullptr);
}

TEST(MemoryBlockTest, SetSizeKeepsTheBytesThatStayAndZeroesNewOnes) {
  MemoryBlock block(2);
  block.SetByte(1, 9);
  block.SetSize(4);
  EXPECT_EQ(block.Byte(1), 9);
  EXPECT_EQ(block.Byte(3), 0);
  block.SetSize(1);
  EXPECT_THROW(block.Byte(1), fw::OutOfBoundsException);
}

TEST(MemoryBlockTest, CStringStopsAtTheFirstZeroOrTheEnd) {
  MemoryBlock block(4);
  for (int i = 0; i < 4; ++i) block.SetByte(i, static_cast<uint8_t>('a' + i));
  EXPECT_EQ(block.CString(1).Bytes(), "bcd");  // no zero byte: never reads past the block
  block.SetByte(2, 0);
  EXPECT_EQ(block.CString(0).Bytes(), "ab");
  EXPECT_EQ(block.CString(4).Bytes(), "");
  EXPECT_THROW(block.CString(5), fw::OutOfBoundsException);
}

}  // namespace
