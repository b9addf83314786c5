/*
 * Replaces every global operator new and delete with one allocator that tests can steer. An
 * optional admission function may refuse a request by its size. A failure point refuses the
 * request that comes after a set number of successes, either once or from then on. Each request
 * updates the largest size seen, and each block made or freed moves a live-block count, so a test
 * can check for leaks and find its biggest request.
 */
#include "tests/support/allocation/Allocation.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <new>

namespace allocation {
namespace {

// constinit makes these ready before any dynamic initializer runs, since static constructors may
// allocate through these operators first.
constinit std::atomic<Admission> admission{nullptr};
constinit std::atomic<Failing> failing{Failing::None};
constinit std::atomic<long> allocationsLeft{0};  // before the one that fails
constinit std::atomic<bool> failedOne{false};
constinit std::atomic<long> liveBlocks{0};
constinit std::atomic<std::size_t> largestRequest{0};

void Record(std::size_t size) noexcept {
  std::size_t seen = largestRequest.load();
  // A failed exchange reloads seen. The loop ends once the stored value is at least size,
  // whichever thread stored it.
  while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
  }
}

bool Admitted(std::size_t size) noexcept {
  const Admission admit = admission.load();
  return admit == nullptr || admit(size);
}

// Every form ends here: the request is recorded, then admitted, then counted toward the failure
// point, and only then made.
void* AllocateOrNull(std::size_t size, std::size_t alignment) noexcept {
  Record(size);
  // A refusal by admission takes no step off the failure countdown, since FailsNow is then never
  // called.
  if (!Admitted(size) || FailsNow()) return nullptr;
  void* memory = nullptr;
  // The alignment is raised to at least sizeof(void*), as posix_memalign requires, and a zero size
  // becomes one, so each new returns a distinct block.
  if (posix_memalign(&memory, std::max(alignment, sizeof(void*)), std::max<std::size_t>(size, 1)) !=
      0)
    return nullptr;
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

void* Allocate(std::size_t size, std::size_t alignment) {
  void* memory = AllocateOrNull(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void Free(void* memory) noexcept {
  // Deleting null leaves the count alone.
  if (memory == nullptr) return;
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  free(memory);
}

constexpr std::size_t kUsual = alignof(std::max_align_t);

}  // namespace

void SetAdmission(Admission admit) noexcept { admission = admit; }

void StartFailing(Failing how, long n) noexcept {
  failedOne = false;
  allocationsLeft = n;
  // The mode is stored last, after the countdown and flag are ready.
  failing = how;
}

bool StopFailing() noexcept {
  failing = Failing::None;
  // Tells whether any allocation was refused since StartFailing, so a test can see that its
  // failure point was reached.
  return failedOne;
}

bool FailsNow() noexcept {
  const Failing how = failing.load();
  if (how == Failing::None) return false;
  const long left = allocationsLeft.load();
  if (left > 0) {
    allocationsLeft = left - 1;
    return false;
  }
  failedOne = true;
  // Example: StartFailing(OnlyNth, 2) lets two allocations through, fails the third and then turns
  // itself off. Another mode fails every later request until StopFailing.
  if (how == Failing::OnlyNth) failing = Failing::None;
  return true;
}

long LiveBlocks() noexcept { return liveBlocks.load(std::memory_order_relaxed); }

std::size_t LargestRequest() noexcept { return largestRequest.load(); }

void ForgetLargestRequest() noexcept { largestRequest = 0; }

}  // namespace allocation

using allocation::Allocate;
using allocation::AllocateOrNull;
using allocation::Free;
using allocation::kUsual;

// Every form, so that no allocation of the program bypasses the failures or the count, and every
// block is freed by the function that matches how it was allocated.
void* operator new(std::size_t size) { return Allocate(size, kUsual); }
void* operator new[](std::size_t size) { return Allocate(size, kUsual); }
void* operator new(std::size_t size, std::align_val_t al) {
  return Allocate(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return Allocate(size, static_cast<std::size_t>(al));
}
// The nothrow forms give null rather than throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, kUsual);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, kUsual);
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<std::size_t>(al));
}
// The size and alignment arguments are ignored, because every block comes from posix_memalign and
// free releases it.
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
