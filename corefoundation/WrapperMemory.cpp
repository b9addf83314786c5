#include "corefoundation/WrapperMemory.h"

#include <new>

namespace CoreFoundation {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif
#else
constexpr bool kKeepBlocks = true;
#endif

// Blocks are kept by size in steps of 16 bytes, up to 256 bytes, at most 32 of each size.
constexpr size_t kStep = 16;
constexpr size_t kSizes = 16;
constexpr unsigned kKept = 32;

struct FreeBlock {
  FreeBlock* next;
};

// Plain thread-local data, reached without a call; the owner below gives the blocks back when
// the thread ends, and frees made after that (by later thread-local destructors) go to the heap.
struct KeptBlocks {
  FreeBlock* first[kSizes];
  unsigned count[kSizes];
  bool owned;
  bool gone;
};

[[gnu::tls_model("initial-exec")]] constinit thread_local KeptBlocks kept{};

struct KeptBlocksOwner {
  ~KeptBlocksOwner() {
    for (size_t i = 0; i < kSizes; ++i) {
      while (FreeBlock* block = kept.first[i]) {
        kept.first[i] = block->next;
        ::operator delete(block, (i + 1) * kStep);
      }
      kept.count[i] = 0;
    }
    kept.gone = true;
  }
  void Own() { kept.owned = true; }
};

[[gnu::noinline]] void OwnKeptBlocks() {
  static thread_local KeptBlocksOwner owner;
  owner.Own();
}

// The size class of a block of `bytes`, or kSizes when blocks that large are not kept.
constexpr size_t SizeClass(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

}  // namespace

void* WrapperMemory::Allocate(size_t bytes) {
  const size_t size = SizeClass(bytes);
  if (!kKeepBlocks || size >= kSizes) return ::operator new(bytes);
  if (FreeBlock* block = kept.first[size]) {
    kept.first[size] = block->next;
    --kept.count[size];
    return block;
  }
  // Allocated at the full size of its class, so that any wrapper of that class can reuse it.
  return ::operator new((size + 1) * kStep);
}

void WrapperMemory::Free(void* block, size_t bytes) noexcept {
  const size_t size = SizeClass(bytes);
  if (!kKeepBlocks || size >= kSizes) {
    ::operator delete(block, bytes);
    return;
  }
  if (kept.gone || kept.count[size] >= kKept) {
    ::operator delete(block, (size + 1) * kStep);
    return;
  }
  if (!kept.owned) OwnKeptBlocks();
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = kept.first[size];
  kept.first[size] = freed;
  ++kept.count[size];
}

}  // namespace CoreFoundation
