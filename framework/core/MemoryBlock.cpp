#include "framework/core/MemoryBlock.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Exceptions.h"

namespace fw {

MemoryBlock::MemoryBlock(int64_t size) { SetSize(size); }

void MemoryBlock::SetSize(int64_t size) {
  const auto held = static_cast<size_t>(std::max<int64_t>(size, 0));
  if (held <= kInlineBytes) {
    // Bytes beyond the old end read as zero, also after a shrink and a regrowth.
    if (held_ > kInlineBytes) {
      std::memcpy(inline_, heap_.data(), held);
      std::vector<uint8_t>().swap(heap_);
    } else if (held > held_) {
      std::memset(inline_ + held_, 0, held - held_);
    }
  } else if (held_ <= kInlineBytes) {
    heap_.assign(held, 0);
    std::memcpy(heap_.data(), inline_, held_);
  } else {
    heap_.resize(held, 0);
  }
  held_ = held;
  size_ = size;
}

void MemoryBlock::CheckRange(int64_t offset, int64_t length) const {
  const auto held = static_cast<int64_t>(held_);
  if (offset < 0 || length < 0 || offset > held || length > held - offset) {
    throw OutOfBoundsException();
  }
}

String MemoryBlock::CString(int64_t offset) const {
  CheckRange(offset, 0);
  const auto* begin = Data() + offset;
  const auto* end = Data() + held_;
  const auto* zero = std::find(begin, end, uint8_t{0});
  return String(std::string(begin, zero), nullptr);
}

String MemoryBlock::StringValue(int64_t offset, int64_t length) const {
  CheckRange(offset, length);
  const auto* begin = reinterpret_cast<const char*>(Data()) + offset;
  return String(std::string(begin, static_cast<size_t>(length)), nullptr);
}

}  // namespace fw
