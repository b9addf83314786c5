#pragma once

#include <cstddef>

namespace CoreFoundation {

// Memory for the layer's wrappers, which are made and dropped by the hundred thousand: each
// thread keeps a few freed blocks of each small size for its next wrappers, so that most
// wrappers cost no trip to the heap. A block may be freed on another thread than the one that
// allocated it. Under AddressSanitizer every block goes straight to the heap, so that a use
// after free is still caught.
class WrapperMemory {
 public:
  static void* Allocate(size_t bytes);
  static void Free(void* block, size_t bytes) noexcept;
};

}  // namespace CoreFoundation
