#include "platform/Runtime.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/Boundary.h"
#include "platform/CFPlatformTesting.h"
#include "platform/StringObject.h"

// What makes the memory of a quarantined object unreadable while it is kept (see Quarantine).
#if defined(__SANITIZE_ADDRESS__)
#define CFP_KEPT_MEMORY_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CFP_KEPT_MEMORY_POISONED 1
#endif
#endif
#if defined(CFP_KEPT_MEMORY_POISONED)
#include <sanitizer/asan_interface.h>
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// The sanitizer runtime's own answers about its heap, where no header declares them.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif
#elif __has_include(<valgrind/memcheck.h>)
#include <malloc.h>
#include <valgrind/memcheck.h>
#define CFP_KEPT_MEMORY_NO_ACCESS 1
#endif

namespace cfp {
namespace {

// Zero-initialised before any registration runs, so registrations from any source file may
// come in any order.
std::array<const TypeClass*, kTypeIDLimit> registry;

std::atomic<CFIndex> liveObjects{0};

// Freed objects whose memory is kept while quarantine is on, so that a second release of the
// same address is recognised instead of touching reused memory. The check reads the set of
// addresses, never the object: the kept memory itself is made unreadable to AddressSanitizer and
// valgrind while it is kept, so that any other read of a freed object is still caught under
// either, as it would be without quarantine.
struct Quarantine {
  std::atomic<bool> on{false};
  std::atomic<CFIndex> faults{0};
  std::mutex mutex;
  std::unordered_set<const void*> freed;

  bool Holds(const void* address) {
    if (!on.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(mutex);
    return freed.count(address) != 0;
  }

  // Under the lock, so that turning quarantine off never gives the memory back between its
  // keeping and its poisoning. Throws std::bad_alloc, keeping nothing, without room in the set.
  void Keep(void* memory) {
    std::lock_guard lock(mutex);
    freed.insert(memory);
    MakeUnreadable(memory);
  }

  // Every kept object's memory goes back to the heap, and the set's own memory with it: the
  // buckets of millions of addresses are tens of megabytes. The caller holds the lock.
  void GiveBackAll() {
    for (const void* memory : freed) {
      MakeReadable(memory);
      ::operator delete(const_cast<void*>(memory));
    }
    std::unordered_set<const void*>().swap(freed);
  }

 private:
  // The size of the heap block at `memory`, as the heap that watches reads knows it (the runtime
  // keeps no object's size); 0 where no such heap runs.
  static size_t WatchedSize(const void* memory) {
#if defined(CFP_KEPT_MEMORY_POISONED)
    return __sanitizer_get_ownership(memory) != 0 ? __sanitizer_get_allocated_size(memory) : 0;
#elif defined(CFP_KEPT_MEMORY_NO_ACCESS)
    return RUNNING_ON_VALGRIND ? malloc_usable_size(const_cast<void*>(memory)) : 0;
#else
    (void)memory;
    return 0;
#endif
  }

  static void MakeUnreadable([[maybe_unused]] const void* memory) {
#if defined(CFP_KEPT_MEMORY_POISONED)
    __asan_poison_memory_region(memory, WatchedSize(memory));
#elif defined(CFP_KEPT_MEMORY_NO_ACCESS)
    (void)VALGRIND_MAKE_MEM_NOACCESS(memory, WatchedSize(memory));
#endif
  }

  // Before the memory goes back to the heap, which expects it as it gave it out.
  static void MakeReadable([[maybe_unused]] const void* memory) {
#if defined(CFP_KEPT_MEMORY_POISONED)
    __asan_unpoison_memory_region(memory, WatchedSize(memory));
#elif defined(CFP_KEPT_MEMORY_NO_ACCESS)
    (void)VALGRIND_MAKE_MEM_UNDEFINED(memory, WatchedSize(memory));
#endif
  }
};

Quarantine& TheQuarantine() {
  static Quarantine* quarantine = new Quarantine;  // outlives every static destructor
  return *quarantine;
}

// Made when the library loads: the first CFRelease, perhaps from a destructor, must not be the one
// to allocate it (and fail for want of memory).
[[maybe_unused]] const bool quarantineMade = (TheQuarantine(), true);

bool IsFreed(CFTypeRef cf) {
  Quarantine& quarantine = TheQuarantine();
  if (!quarantine.Holds(cf)) return false;
  quarantine.faults.fetch_add(1);
  return true;
}

// Gives back the memory of an object whose destructor has ended, by returning or by throwing:
// either way the object is finished, since a destructor that throws still destroys the members.
class FinishedObject {
 public:
  explicit FinishedObject(Object* object) : memory_(object) {}
  FinishedObject(const FinishedObject&) = delete;
  FinishedObject& operator=(const FinishedObject&) = delete;
  ~FinishedObject() {
    liveObjects.fetch_sub(1);
    Quarantine& quarantine = TheQuarantine();
    if (quarantine.on.load(std::memory_order_acquire)) {
      try {
        quarantine.Keep(memory_);
        return;
      } catch (const std::bad_alloc&) {
        // Without room to keep it, the memory goes back at once: a release is never refused for
        // want of memory, and a later release of this address just goes unrecognised.
      }
    }
    ::operator delete(memory_);
  }

 private:
  void* memory_;
};

void FreeNow(Object* object, const TypeClass* typeClass) {
  const FinishedObject finished(object);
  typeClass->destroy(object);
}

// Objects whose last retain went while another object was being freed on this thread, waiting for
// the outermost free. The list itself lives on that free's stack; the thread only keeps a plain
// pointer to it, which has no destructor: a release from a thread-local destructor at the
// thread's end, or from a static destructor at exit, finds it as valid as ever.
[[gnu::tls_model("initial-exec")]] constinit thread_local std::vector<Object*>* waitingToBeFreed =
    nullptr;

// How many outermost frees are under way on this thread, one inside the other. Only a release
// callback of the caller's starts one inside another (see OutsideFree), and each takes a few
// frames of stack; past kMostOutermostFrees, what such a callback releases waits on the list of
// the deepest of them instead, so that a nest of any depth, whatever its callbacks, takes no more
// stack than that many.
[[gnu::tls_model("initial-exec")]] constinit thread_local int outermostFrees = 0;
constexpr int kMostOutermostFrees = 16;

// Sets the thread's waiting list for the life of an outermost free, counted among those under
// way, and puts back the one before on every way out, an exception's too: the pointer must never
// outlive the frame that holds the list.
class WaitingList {
 public:
  explicit WaitingList(std::vector<Object*>* list)
      : before_(std::exchange(waitingToBeFreed, list)) {
    ++outermostFrees;
  }
  WaitingList(const WaitingList&) = delete;
  WaitingList& operator=(const WaitingList&) = delete;
  ~WaitingList() {
    --outermostFrees;
    waitingToBeFreed = before_;
  }

 private:
  std::vector<Object*>* before_;
};

// Frees the object and then, one after another, what waits. An exception from a release callback
// of the caller's does not end the work: what is still waiting has no retain left and nobody else
// would ever free it. The first exception goes on once the list is empty.
void FreeOutermost(Object* object, const TypeClass* typeClass) {
  std::vector<Object*> waiting;
  const WaitingList list(&waiting);
  FirstException failure;
  failure.Run([&] { FreeNow(object, typeClass); });
  while (!waiting.empty()) {
    Object* next = waiting.back();
    waiting.pop_back();
    failure.Run([&] { FreeNow(next, FindClass(next->typeID)); });
  }
  failure.Rethrow();
}

// Freeing an object gives back what it holds, and that may free more: a container its elements, a
// URL its base. Those are freed one after another by the outermost free, not each from inside the
// last one's destruction. A release callback of the caller's runs outside the free and may start
// an outermost free of its own, one level deeper on the stack, but only up to kMostOutermostFrees
// levels: past them its releases wait too. So a nest or chain of any depth, with any callbacks,
// takes no deeper stack than that many levels of outermost frees and the callbacks between them.
// An object that holds no other object starts no such chain, so it does not wait: it is freed at
// once, and a container of ten million numbers puts none of them on the list.
void Free(Object* object) {
  const TypeClass* typeClass = FindClass(object->typeID);
  if (typeClass->holds == Holds::kNoObjects) {
    FreeNow(object, typeClass);
    return;
  }
  if (std::vector<Object*>* waiting = waitingToBeFreed) {
    try {
      waiting->push_back(object);
      return;
    } catch (const std::bad_alloc&) {
      // Without room to wait it is freed at once: deeper on the stack, but freed.
    }
    FreeNow(object, typeClass);
    return;
  }
  FreeOutermost(object, typeClass);
}

Object* Mutable(CFTypeRef cf) { return const_cast<Object*>(AsObject(cf)); }

std::u16string DefaultDescription(const Object* object, const TypeClass* typeClass) {
  std::u16string text(u"<");  // appended: GCC 12 warns falsely about "literal" + string&&
  text += Widen(typeClass->name);
  text += u" ";
  text += AddressText(object);
  text += u">";
  return text;
}

}  // namespace

TypeRegistration::TypeRegistration(const TypeClass& typeClass) {
  if (typeClass.id > kNoTypeID && typeClass.id < kTypeIDLimit) registry[typeClass.id] = &typeClass;
}

const TypeClass* FindClass(CFTypeID id) { return id < kTypeIDLimit ? registry[id] : nullptr; }

void CountNewObject() { liveObjects.fetch_add(1); }

// Past the deepest outermost free allowed, the thread's list stays: what the callback releases
// waits on it, and the destructor puts back the same list.
OutsideFree::OutsideFree()
    : setAside_(outermostFrees < kMostOutermostFrees ? std::exchange(waitingToBeFreed, nullptr)
                                                     : waitingToBeFreed) {}

OutsideFree::~OutsideFree() { waitingToBeFreed = setAside_; }

void MarkPermanent(Object* object) {
  if (!object->permanent) {
    object->permanent = true;
    liveObjects.fetch_sub(1);
  }
}

std::u16string AddressText(const void* address) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(address));
  return Widen(text);
}

}  // namespace cfp

using cfp::AsObject;

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
  if (cf == nullptr || cfp::IsFreed(cf)) return cf;
  cfp::Mutable(cf)->retainCount.fetch_add(1, std::memory_order_relaxed);
  return cf;
}

void CFRelease(CFTypeRef cf) {
  if (cf == nullptr || cfp::IsFreed(cf)) return;
  cfp::Object* object = cfp::Mutable(cf);
  if (object->permanent) {
    // The platform's own retain is never given back: an over-release is counted, not obeyed.
    CFIndex count = object->retainCount.load();
    do {
      if (count <= 1) {
        cfp::TheQuarantine().faults.fetch_add(1);
        return;
      }
    } while (!object->retainCount.compare_exchange_weak(count, count - 1));
    return;
  }
  if (object->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) cfp::Free(object);
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
  if (cf == nullptr || cfp::TheQuarantine().Holds(cf)) return 0;
  return AsObject(cf)->retainCount.load();
}

CFTypeID CFGetTypeID(CFTypeRef cf) { return cf == nullptr ? cfp::kNoTypeID : AsObject(cf)->typeID; }

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  if (cf1 == cf2) return true;
  if (cf1 == nullptr || cf2 == nullptr) return false;
  const cfp::Object* a = AsObject(cf1);
  const cfp::Object* b = AsObject(cf2);
  if (a->typeID != b->typeID) return false;
  const cfp::TypeClass* typeClass = cfp::FindClass(a->typeID);
  return typeClass->equal != nullptr && typeClass->equal(a, b);
}

CFHashCode CFHash(CFTypeRef cf) {
  if (cf == nullptr) return 0;
  const cfp::Object* object = AsObject(cf);
  const cfp::TypeClass* typeClass = cfp::FindClass(object->typeID);
  if (typeClass->hash != nullptr) return typeClass->hash(object);
  return static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(cf) >> 4);
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
  if (cf == nullptr) return nullptr;
  const cfp::Object* object = AsObject(cf);
  const cfp::TypeClass* typeClass = cfp::FindClass(object->typeID);
  return cfp::Guarded([&] {
    std::u16string text = typeClass->describe != nullptr
                              ? typeClass->describe(object)
                              : cfp::DefaultDescription(object, typeClass);
    return cfp::NewString(std::move(text));
  });
}

CFStringRef CFCopyTypeIDDescription(CFTypeID type_id) {
  const cfp::TypeClass* typeClass = cfp::FindClass(type_id);
  if (typeClass == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::NewString(cfp::Widen(typeClass->name)); });
}

void CFShow(CFTypeRef obj) {
  cfp::Guarded([&] {
    std::string text = "(null)";
    if (obj != nullptr) {
      auto description = cfp::Holder<CFStringRef>::Adopt(CFCopyDescription(obj));
      text = cfp::Narrow(cfp::Chars(description.Get()));
    }
    std::fprintf(stderr, "%s\n", text.c_str());
  });
}

CFAllocatorRef CFGetAllocator(CFTypeRef cf) {
  (void)cf;
  return kCFAllocatorDefault;
}

CFIndex CFPlatformTestLiveObjectCount(void) { return cfp::liveObjects.load(); }

void CFPlatformTestSetQuarantine(Boolean on) {
  cfp::Quarantine& quarantine = cfp::TheQuarantine();
  std::lock_guard lock(quarantine.mutex);
  if (on) {
    quarantine.faults.store(0);
    quarantine.on.store(true, std::memory_order_release);
    return;
  }
  quarantine.on.store(false, std::memory_order_release);
  quarantine.GiveBackAll();
}

CFIndex CFPlatformTestDoubleReleaseCount(void) { return cfp::TheQuarantine().faults.load(); }

}  // extern "C"
