/*
 * Replaces every form of operator new and delete with posix_memalign and free, keeping an atomic
 * count of the blocks held, which LiveHeapBlocks reads. The throwing forms go through Allocate,
 * which throws std::bad_alloc where AllocateOrNull returns NULL. Every delete form goes to Free,
 * whatever size or alignment it is given. A block is counted only once memory is obtained, so a
 * program can compare the count before and after its work.
 */
#include "tests/support/leakcheck/HeapBlocks.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>

namespace {

// constinit makes the count zero before any dynamic initializer can allocate. Relaxed order is
// enough because it is a tally that orders no other memory.
constinit std::atomic<long> liveBlocks{0};

void* AllocateOrNull(size_t size, size_t alignment) noexcept {
  void* memory = nullptr;
  // posix_memalign needs an alignment that is a multiple of sizeof(void*), so a 4-byte alignment
  // becomes 8 where pointers are 8 bytes. A size of 0 is asked as 1, so each call gets a distinct
  // non-null block.
  if (posix_memalign(&memory, std::max(alignment, sizeof(void*)), std::max<size_t>(size, 1)) != 0)
    return nullptr;
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

void* Allocate(size_t size, size_t alignment) {
  void* memory = AllocateOrNull(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void Free(void* memory) noexcept {
  // Deleting NULL is allowed and must leave the count unchanged.
  if (memory == nullptr) return;
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  free(memory);
}

constexpr size_t kUsual = alignof(std::max_align_t);

}  // namespace

namespace leakcheck {

long LiveHeapBlocks() { return liveBlocks.load(std::memory_order_relaxed); }

}  // namespace leakcheck

// Every form, so that no block of the program escapes the count and every block is freed by the
// function that matches how it was allocated.
void* operator new(size_t size) { return Allocate(size, kUsual); }
void* operator new[](size_t size) { return Allocate(size, kUsual); }
void* operator new(size_t size, std::align_val_t al) {
  return Allocate(size, static_cast<size_t>(al));
}
void* operator new[](size_t size, std::align_val_t al) {
  return Allocate(size, static_cast<size_t>(al));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, kUsual);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, kUsual);
}
void* operator new(size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<size_t>(al));
}
void* operator new[](size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<size_t>(al));
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
