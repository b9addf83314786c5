#include "platform/Symbols.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Boundary.h"
#include "platform/CFPlatformSymbolHash.h"
#include "platform/CFPlatformTesting.h"
#include "platform/DynamicSymbols.h"

namespace cfp {
namespace {

using cfp_hash::LastWord;
using cfp_hash::NameHash;
using cfp_hash::WordAt;

[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i + 8 < length; i += 8)
    if (WordAt(a, i) != WordAt(b, i)) return false;
  return LastWord(a, length) == LastWord(b, length);
}

// A read-only table of an image's exports, built once. Only the lookup counts and the hidden
// flags change afterwards, and those are atomics.

enum HiddenAs : unsigned char { kHiddenAsFunction = 1, kHiddenAsData = 2 };

struct Entry {
  std::string_view name;
  void* address = nullptr;
  SymbolKind kind = SymbolKind::Any;
  uint32_t index = 0;  // of its lookup counter
  std::atomic<unsigned char> hidden{0};
};

bool Accepts(SymbolKind wanted, SymbolKind kind) {
  switch (wanted) {
    case SymbolKind::Any:
      return true;
    case SymbolKind::Function:
      return kind == SymbolKind::Function || kind == SymbolKind::InterfaceFunction;
    default:
      return kind == wanted;
  }
}

class SymbolTable {
 public:
  explicit SymbolTable(const DynamicSymbols& image) {
    std::vector<Export> exports;
    image.ForEachExport([&](const Export& found) { exports.push_back(found); });
    size_ = exports.size();
    entries_ = std::make_unique<Entry[]>(size_);
    size_t slots = 16;
    while (slots < 2 * size_) slots *= 2;
    slots_ = std::make_unique<Slot[]>(slots);
    mask_ = slots - 1;
    for (size_t i = 0; i < size_; ++i) {
      Entry& entry = entries_[i];
      entry.name = exports[i].name;
      entry.address = exports[i].address;
      entry.kind = exports[i].kind;
      entry.index = static_cast<uint32_t>(i);
      longest_ = std::max(longest_, entry.name.size());
      const uint64_t hash = NameHash(entry.name.data(), entry.name.size());
      Slot& slot = SlotFor(entry.name.data(), entry.name.size(), hash);
      if (slot.entry == nullptr) slot = {hash, &entry};  // the first of a name counts
    }
  }

  Entry* Find(const char* name, size_t length) const {
    return SlotFor(name, length, NameHash(name, length)).entry;
  }

  // The same with the name's hash worked out by the caller. A hash that is not the name's own
  // costs a second search, never a wrong answer. The usual case, the name in the first slot it
  // hashes to, takes no loop and no call.
  [[gnu::always_inline]] Entry* Find(const char* name, size_t length, uint64_t hash) const {
    if (Entry* entry = FindAtFirstSlot(name, length, hash)) [[likely]]
      return entry;
    return FindFurther(name, length, hash);
  }

  // The name's entry when it sits in the first slot that `hash` leads to; null otherwise.
  [[gnu::always_inline]] Entry* FindAtFirstSlot(const char* name, size_t length,
                                                uint64_t hash) const {
    const Slot& slot = slots_[hash & mask_];
    if (slot.hash == hash && slot.entry != nullptr && slot.entry->name.size() == length &&
        SameBytes(slot.entry->name.data(), name, length))
      return slot.entry;
    return nullptr;
  }

  size_t Size() const { return size_; }
  // The length of the longest name: a longer one is missing without a byte of it being read.
  size_t Longest() const { return longest_; }

  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (size_t i = 0; i < size_; ++i) visit(entries_[i]);
  }

 private:
  // The hash sits beside the entry, so that a slot of another name is passed over without
  // reading its entry.
  struct Slot {
    uint64_t hash = 0;
    Entry* entry = nullptr;
  };

  [[gnu::noinline]] Entry* FindFurther(const char* name, size_t length, uint64_t hash) const {
    if (Entry* entry = SlotFor(name, length, hash).entry) return entry;
    const uint64_t own = NameHash(name, length);
    return own != hash ? SlotFor(name, length, own).entry : nullptr;
  }

  // The slot that holds the name, or the empty slot where it would go.
  Slot& SlotFor(const char* name, size_t length, uint64_t hash) const {
    for (uint64_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.entry == nullptr) return slot;
      if (slot.hash == hash && slot.entry->name.size() == length &&
          SameBytes(slot.entry->name.data(), name, length))
        return slot;
    }
  }

  size_t size_ = 0;
  size_t longest_ = 0;
  std::unique_ptr<Entry[]> entries_;
  std::unique_ptr<Slot[]> slots_;
  uint64_t mask_ = 0;
};

// Lookups of names that no table holds: counted too, under a lock. Any caller can make up names,
// so the memory is bounded: the first kMaxMissedNames distinct names (of at most
// kMaxMissedNameLength bytes) since the last reset get a count each; the lookups of every later
// or longer name share one overflow count. A name without a count of its own reads the overflow
// count, which is never below its real count: a count past the bound may be too high, never too
// low.
class MissedLookups {
 public:
  static constexpr size_t kMaxMissedNames = 1024;
  static constexpr size_t kMaxMissedNameLength = 256;

  void Count(std::string_view name) {
    std::lock_guard lock(mutex_);
    // Found by the name's bytes as they are: an overflowing lookup allocates nothing.
    if (auto found = counts_.find(name); found != counts_.end()) {
      ++found->second;
    } else if (counts_.size() < kMaxMissedNames && name.size() <= kMaxMissedNameLength) {
      counts_.emplace(name, 1);
    } else {
      ++overflow_;
    }
  }

  // A lookup of a name that is not read (longer than any name a table holds): it has no count
  // of its own.
  void CountUnread() {
    std::lock_guard lock(mutex_);
    ++overflow_;
  }

  CFIndex CountOf(std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find(name);
    return found != counts_.end() ? found->second : overflow_;
  }

  size_t NamesCounted() {
    std::lock_guard lock(mutex_);
    return counts_.size();
  }

  void Reset() {
    std::lock_guard lock(mutex_);
    decltype(counts_)().swap(counts_);  // the table's buckets go back too, as clear() keeps them
    overflow_ = 0;
  }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::mutex mutex_;
  std::unordered_map<std::string, CFIndex, NameHash, std::equal_to<>> counts_;
  CFIndex overflow_ = 0;
};

// Lookup counts of the table's names, exact across threads without a locked instruction on the
// lookup path: every thread counts in an array of its own, which only it writes (a plain load
// and store of an atomic, so that a reader is never torn). A reader adds up, under the lock,
// the arrays of the living threads and what the threads that ended left behind. A reset keeps
// the sums as of then as a baseline instead of writing into the threads' arrays, which could
// lose a count made at that moment.
//
// A thread's array is held by a thread key, whose destructor gives it back. Not by a thread-local
// object: a thread runs its thread-local destructors before its key destructors, and a
// thread-local object first made in a key destructor (a thread whose first lookup comes from one)
// is never destroyed, so its array would stay with the living ones for good. A key set during the
// key destructors has its destructor called in a further round; only a thread whose first lookup
// comes in the last round the system allows, after its key destructors set their keys again that
// often, keeps its array. The main thread keeps its array to the process's end: exit runs no key
// destructors, and the static destructors still count in it.
using ThreadCounts = std::atomic<CFIndex>;  // an array of them, one for each entry

void GiveBackThreadCounts(void* mine);

class LookupCounts {
 public:
  explicit LookupCounts(size_t size)
      : size_(size),
        ended_(std::make_unique<std::atomic<CFIndex>[]>(size)),
        baseline_(std::make_unique<CFIndex[]>(size)),
        keyMade_(pthread_key_create(&key_, GiveBackThreadCounts) == 0) {}

  // Registers the calling thread's array, given back when the thread ends; null when there is no
  // key to hold it (every lookup of the thread is then counted with the ended threads').
  ThreadCounts* Join() {
    if (!keyMade_) return nullptr;
    std::lock_guard lock(mutex_);
    auto* mine = new ThreadCounts[size_]();
    if (pthread_setspecific(key_, mine) != 0) {
      delete[] mine;
      return nullptr;
    }
    living_.push_back(mine);
    return mine;
  }

  // The thread's counts go into the ended threads' totals.
  void Leave(ThreadCounts* mine) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < size_; ++i)
      ended_[i].fetch_add(mine[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    std::erase(living_, mine);
    delete[] mine;
  }

  // For lookups made after the thread's array was given back (by its later key destructors), or
  // by a thread that could not get one.
  void CountEnded(uint32_t index) { ended_[index].fetch_add(1, std::memory_order_relaxed); }

  CFIndex Count(uint32_t index) {
    std::lock_guard lock(mutex_);
    return Sum(index) - baseline_[index];
  }

  void Reset() {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < size_; ++i) baseline_[i] = Sum(static_cast<uint32_t>(i));
  }

  size_t Threads() {
    std::lock_guard lock(mutex_);
    return living_.size();
  }

 private:
  CFIndex Sum(uint32_t index) const {
    CFIndex sum = ended_[index].load(std::memory_order_relaxed);
    for (const ThreadCounts* thread : living_) sum += thread[index].load(std::memory_order_relaxed);
    return sum;
  }

  size_t size_;
  std::mutex mutex_;
  std::vector<ThreadCounts*> living_;
  std::unique_ptr<std::atomic<CFIndex>[]> ended_;
  std::unique_ptr<CFIndex[]> baseline_;
  pthread_key_t key_{};
  bool keyMade_;
};

// Held inline, so that a lookup reaches the slots in as few steps as it can.
struct OwnImage {
  explicit OwnImage(const LoadedImage& image)
      : path(image.path), table(DynamicSymbols(image)), counts(table.Size()) {}
  std::string path;
  SymbolTable table;
  MissedLookups missed;
  LookupCounts counts;
};

// A program that reads one of our data symbols directly gets its own copy of it (a copy
// relocation), and from then on every user, this library included, uses that copy: the
// library's own definition is never filled. The table hands out the copy, so that it matches
// the program's own &symbol. Copies are found by name and kind in the program's symbol table,
// never by address: other symbols (the untyped _edata and __bss_start) can share a copy's address.
void UseMainProgramCopies(SymbolTable& table, const DynamicSymbols& mainProgram) {
  mainProgram.ForEachExport([&](const Export& copy) {
    if (copy.kind != SymbolKind::Data) return;
    Entry* own = table.Find(copy.name.data(), copy.name.size());
    if (own != nullptr && own->kind == SymbolKind::Data) own->address = copy.address;
  });
}

// Built in place at the first lookup, so that the table's own fields sit at fixed addresses and
// a lookup reads them without following a pointer first. Never destroyed: lookups may come from
// static destructors.
alignas(OwnImage) unsigned char ownStorage[sizeof(OwnImage)];

[[gnu::noinline]] bool BuildOwnImage() {
  auto* image = new (ownStorage)
      OwnImage(ImageHolding(reinterpret_cast<const void*>(&CFPlatformResolveSymbol)));
  UseMainProgramCopies(image->table, DynamicSymbols(ImageHolding(nullptr)));
  return true;
}

// Once the image is built.
inline OwnImage& BuiltOwn() { return *std::launder(reinterpret_cast<OwnImage*>(ownStorage)); }

inline OwnImage& Own() {
  static const bool built = BuildOwnImage();
  (void)built;
  return BuiltOwn();
}

const SymbolTable& MainProgramTable() {
  static const SymbolTable* const table = new SymbolTable(DynamicSymbols(ImageHolding(nullptr)));
  return *table;
}

[[gnu::noinline]] void CountMissed(const char* name, size_t length) {
  Own().missed.Count(std::string_view(name, length));
}

void SetHidden(const char* name, unsigned char way, bool hidden) {
  if (name == nullptr) return;
  // A name this library does not export is missing anyway.
  Entry* entry = Own().table.Find(name, std::strlen(name));
  if (entry == nullptr) return;
  if (hidden) {
    entry->hidden.fetch_or(way, std::memory_order_release);
  } else {
    entry->hidden.fetch_and(static_cast<unsigned char>(~way), std::memory_order_release);
  }
}

// The calling thread's counts; initial-exec, so that reaching them takes no call.
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadCounts* threadCounts = nullptr;
// Set once the thread's counts were given back, or when it could not get any. Neither has a
// destructor: both can be read until the thread's very end.
[[gnu::tls_model("initial-exec")]] constinit thread_local bool threadCountsGone = false;

// The key's destructor, at the thread's end.
void GiveBackThreadCounts(void* mine) {
  BuiltOwn().counts.Leave(static_cast<ThreadCounts*>(mine));
  threadCounts = nullptr;
  threadCountsGone = true;
}

[[gnu::noinline]] void CountFirstOrLast(uint32_t index) {
  LookupCounts& counts = Own().counts;
  ThreadCounts* mine = threadCountsGone ? nullptr : counts.Join();
  if (mine == nullptr) {
    threadCountsGone = true;
    counts.CountEnded(index);
    return;
  }
  threadCounts = mine;
  std::atomic<CFIndex>& count = mine[index];
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

inline void CountLookup(uint32_t index) {
  ThreadCounts* mine = threadCounts;
  if (mine == nullptr) return CountFirstOrLast(index);
  // Only this thread writes its counts: no read-modify-write needed.
  std::atomic<CFIndex>& count = mine[index];
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Inlined into the resolvers, which are on every by-name call's path.
[[gnu::always_inline]] inline void* Resolve(Entry* entry, const char* name, size_t length,
                                            SymbolKind kind) {
  if (entry == nullptr) {
    CountMissed(name, length);
    return nullptr;
  }
  CountLookup(entry->index);
  if (entry->hidden.load(std::memory_order_acquire) != 0 || !Accepts(kind, entry->kind))
    return nullptr;
  return entry->address;
}

[[gnu::always_inline]] inline void* Resolve(const char* name, size_t length, SymbolKind kind) {
  return Resolve(Own().table.Find(name, length), name, length, kind);
}

[[gnu::noinline]] void* ResolveFunctionFully(const char* name, CFIndex length, uint64_t hash) {
  if (name == nullptr || length < 0) return nullptr;
  const auto size = static_cast<size_t>(length);
  // The caller's length may run past the name's memory: a length no name has is refused before
  // any byte is read.
  if (size > Own().table.Longest()) {
    Own().missed.CountUnread();
    return nullptr;
  }
  return Resolve(Own().table.Find(name, size, hash), name, size, SymbolKind::InterfaceFunction);
}

}  // namespace

void* ResolveOwnSymbol(const char* name, size_t length, SymbolKind kind) {
  return name != nullptr ? Resolve(name, length, kind) : nullptr;
}

void* ResolveOwnSymbol(const char* name, SymbolKind kind) {
  return name != nullptr ? Resolve(name, std::strlen(name), kind) : nullptr;
}

void* ResolveMainProgramSymbol(const char* name, size_t length, SymbolKind kind) {
  if (name == nullptr) return nullptr;
  const Entry* entry = MainProgramTable().Find(name, length);
  return entry != nullptr && Accepts(kind, entry->kind) ? entry->address : nullptr;
}

const char* OwnLibraryPath() { return Own().path.c_str(); }

}  // namespace cfp

extern "C" {

// A lookup fails (finds nothing) only when memory for its table or its count runs out.
void* CFPlatformResolveSymbol(const char* name) {
  if (name == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::Resolve(name, std::strlen(name), cfp::SymbolKind::Any); });
}

void* CFPlatformResolveFunction(const char* name) {
  if (name == nullptr) return nullptr;
  return cfp::Guarded(
      [&] { return cfp::Resolve(name, std::strlen(name), cfp::SymbolKind::InterfaceFunction); });
}

void* CFPlatformResolveFunctionWithHash(const char* name, CFIndex length, UInt64 hash) {
  // The lookup of every by-name call, kept short: a thread that has counted before (so the
  // table is built), the name in the first slot its hash leads to. The rest goes the full way.
  // Only the full way allocates (the table, a thread's counts, a missed name's count).
  auto fully = [&] {
    return cfp::Guarded([&] { return cfp::ResolveFunctionFully(name, length, hash); });
  };
  cfp::ThreadCounts* counts = cfp::threadCounts;
  if (counts == nullptr || name == nullptr) [[unlikely]]
    return fully();
  cfp::Entry* entry =
      cfp::BuiltOwn().table.FindAtFirstSlot(name, static_cast<size_t>(length), hash);
  if (entry == nullptr) [[unlikely]]
    return fully();
  std::atomic<CFIndex>& count = counts[entry->index];
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (entry->hidden.load(std::memory_order_acquire) != 0 ||
      entry->kind != cfp::SymbolKind::InterfaceFunction)
    return nullptr;
  return entry->address;
}

void CFPlatformTestSetFunctionHidden(const char* name, Boolean hidden) {
  cfp::Guarded([&] { cfp::SetHidden(name, cfp::kHiddenAsFunction, hidden != 0); });
}

void CFPlatformTestSetDataSymbolHidden(const char* name, Boolean hidden) {
  cfp::Guarded([&] { cfp::SetHidden(name, cfp::kHiddenAsData, hidden != 0); });
}

void CFPlatformTestResetHidden(void) {
  cfp::Guarded([] { cfp::Own().table.ForEach([](cfp::Entry& entry) { entry.hidden.store(0); }); });
}

CFIndex CFPlatformTestLookupCount(const char* name) {
  if (name == nullptr) return 0;
  return cfp::Guarded([&] {
    cfp::OwnImage& own = cfp::Own();
    if (const cfp::Entry* entry = own.table.Find(name, std::strlen(name)))
      return own.counts.Count(entry->index);
    return own.missed.CountOf(name);
  });
}

void CFPlatformTestResetLookupCounts(void) {
  cfp::Guarded([] {
    cfp::OwnImage& own = cfp::Own();
    own.counts.Reset();
    own.missed.Reset();
  });
}

CFIndex CFPlatformTestMissedNamesCounted(void) {
  return cfp::Guarded([] { return static_cast<CFIndex>(cfp::Own().missed.NamesCounted()); });
}

CFIndex CFPlatformTestThreadsCountingLookups(void) {
  return static_cast<CFIndex>(cfp::Own().counts.Threads());
}

}  // extern "C"
