#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/core/String.h"

namespace fw {

// The framework's resizable byte buffer with typed reads and writes at byte offsets, in the
// processor's byte order. Shared as std::shared_ptr<MemoryBlock>; nil is nullptr.
//
// Size may be negative (a block whose length is not known holds no bytes); callers that hand a
// block to the platform reject that. Every typed access is checked against the bytes the block
// really holds and raises OutOfBoundsException outside them, so a wrong offset never reads or
// writes past the block.
class MemoryBlock {
 public:
  // A block of `size` bytes, all zero; a negative size holds no bytes but reports that size.
  explicit MemoryBlock(int64_t size = 0);
  static std::shared_ptr<MemoryBlock> New(int64_t size) {
    return std::make_shared<MemoryBlock>(size);
  }

  int64_t Size() const { return size_; }
  // Grows with zero bytes or cuts at the end; what stays keeps its bytes.
  void SetSize(int64_t size);

  // The address of the bytes (null for a block without bytes); valid until the size changes.
  void* Ptr() { return bytes_.empty() ? nullptr : bytes_.data(); }
  const void* Ptr() const { return bytes_.empty() ? nullptr : bytes_.data(); }

  uint8_t Byte(int64_t offset) const { return Read<uint8_t>(offset); }
  void SetByte(int64_t offset, uint8_t value) { Write(offset, value); }
  int16_t Int16Value(int64_t offset) const { return Read<int16_t>(offset); }
  void SetInt16Value(int64_t offset, int16_t value) { Write(offset, value); }
  int32_t Int32Value(int64_t offset) const { return Read<int32_t>(offset); }
  void SetInt32Value(int64_t offset, int32_t value) { Write(offset, value); }
  int64_t Int64Value(int64_t offset) const { return Read<int64_t>(offset); }
  void SetInt64Value(int64_t offset, int64_t value) { Write(offset, value); }
  float SingleValue(int64_t offset) const { return Read<float>(offset); }
  void SetSingleValue(int64_t offset, float value) { Write(offset, value); }
  double DoubleValue(int64_t offset) const { return Read<double>(offset); }
  void SetDoubleValue(int64_t offset, double value) { Write(offset, value); }
  // A pointer stored at a byte offset: pointer-sized, 8 bytes here.
  const void* PtrValue(int64_t offset) const { return Read<const void*>(offset); }
  void SetPtrValue(int64_t offset, const void* value) { Write(offset, value); }

  // The bytes from `offset` up to the first zero byte, or to the end of the block when there is
  // none, untagged. An offset outside the block raises OutOfBoundsException.
  String CString(int64_t offset) const;
  // `length` bytes from `offset`, untagged.
  String StringValue(int64_t offset, int64_t length) const;

 private:
  void CheckRange(int64_t offset, int64_t length) const;

  template <class T>
  T Read(int64_t offset) const {
    static_assert(std::is_trivially_copyable_v<T>);
    CheckRange(offset, sizeof(T));
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  template <class T>
  void Write(int64_t offset, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    CheckRange(offset, sizeof(T));
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
  }

  int64_t size_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace fw
