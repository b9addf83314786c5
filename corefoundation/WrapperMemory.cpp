#include "corefoundation/WrapperMemory.h"

#include <pthread.h>

#include <new>
#include <optional>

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

// Plain thread-local data, reached without a call. A thread key's destructor gives the blocks
// back when the thread ends, and frees made after that (by later key destructors) go to the heap.
// Not a thread-local object's destructor: a thread runs its thread-local destructors before its
// key destructors, and a thread-local object first made in a key destructor (a thread whose first
// free comes from one) is never destroyed. A key set during the key destructors has its
// destructor called in a further round; only a thread whose first free comes in the last round
// the system allows keeps its blocks. The main thread keeps its blocks to the process's end: exit
// runs no key destructors. The key's destructor is never unloaded: this library is a static one,
// linked into the program itself.
struct KeptBlocks {
  FreeBlock* first[kSizes];
  unsigned count[kSizes];
  bool owned;  // the key holds the blocks, or nothing can: either way, not asked again
  bool gone;   // given back, or never to be kept: frees go to the heap
};

[[gnu::tls_model("initial-exec")]] constinit thread_local KeptBlocks kept{};

void GiveBackKeptBlocks(void*) {
  for (size_t i = 0; i < kSizes; ++i) {
    while (FreeBlock* block = kept.first[i]) {
      kept.first[i] = block->next;
      ::operator delete(block, (i + 1) * kStep);
    }
    kept.count[i] = 0;
  }
  kept.gone = true;
}

// Made at the first free that keeps a block and never deleted; empty when the system has no key
// left.
std::optional<pthread_key_t> MakeKeptBlocksKey() {
  pthread_key_t key;
  if (pthread_key_create(&key, GiveBackKeptBlocks) != 0) return std::nullopt;
  return key;
}

// At the thread's first free of a small block. A thread whose blocks no key can hold keeps none.
[[gnu::noinline]] void OwnKeptBlocks() {
  static const std::optional<pthread_key_t> key = MakeKeptBlocksKey();
  kept.owned = true;
  if (!key || pthread_setspecific(*key, &kept) != 0) kept.gone = true;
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
  if (!kept.owned) OwnKeptBlocks();
  if (kept.gone || kept.count[size] >= kKept) {
    ::operator delete(block, (size + 1) * kStep);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = kept.first[size];
  kept.first[size] = freed;
  ++kept.count[size];
}

}  // namespace CoreFoundation
