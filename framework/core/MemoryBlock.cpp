/*
 * Sizes the byte buffer and guards every ranged read with one bounds check, building untagged
 * Strings from the bytes.
 */
#include "framework/core/MemoryBlock.h"

#include <algorithm>

#include "framework/core/Exceptions.h"

namespace fw {

MemoryBlock::MemoryBlock(int64_t size) { SetSize(size); }

void MemoryBlock::SetSize(int64_t size) {
  // The reported size keeps a negative value while the buffer holds no bytes.
  size_ = size;
  bytes_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)), 0);
}

void MemoryBlock::CheckRange(int64_t offset, int64_t length) const {
  const auto held = static_cast<int64_t>(bytes_.size());
  // Comparing length with held - offset, rather than offset + length, cannot overflow.
  if (offset < 0 || length < 0 || offset > held || length > held - offset) {
    throw OutOfBoundsException();
  }
}

String MemoryBlock::CString(int64_t offset) const {
  // An offset equal to the held size passes and gives an empty string.
  CheckRange(offset, 0);
  const auto* begin = bytes_.data() + offset;
  const auto* end = bytes_.data() + bytes_.size();
  const auto* zero = std::find(begin, end, uint8_t{0});
  return String(std::string(begin, zero), nullptr);
}

String MemoryBlock::StringValue(int64_t offset, int64_t length) const {
  CheckRange(offset, length);
  const auto* begin = reinterpret_cast<const char*>(bytes_.data()) + offset;
  return String(std::string(begin, static_cast<size_t>(length)), nullptr);
}

}  // namespace fw
