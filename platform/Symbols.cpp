#include "platform/Symbols.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/CFPlatformTesting.h"
#include "platform/DynamicSymbols.h"

namespace cfp {
namespace {

// Names are short: they are read a word at a time, the last word overlapping the one before,
// so that hashing and comparing a name takes no loop over its bytes.

// A name of up to 8 bytes packed in one word: two names of the same length pack alike exactly
// when their bytes are the same.
uint64_t ShortWord(const char* bytes, size_t length) {
  if (length >= 4) {
    uint32_t first;
    uint32_t last;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + length - 4, 4);
    return static_cast<uint64_t>(first) << 32 | last;
  }
  if (length == 0) return 0;
  const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])); };
  return byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16;
}

uint64_t WordAt(const char* bytes, size_t offset) {
  uint64_t word;
  std::memcpy(&word, bytes + offset, 8);
  return word;
}

// The word that ends the name: its last 8 bytes, or all of a shorter name.
uint64_t LastWord(const char* bytes, size_t length) {
  return length >= 8 ? WordAt(bytes, length - 8) : ShortWord(bytes, length);
}

uint64_t NameHash(const char* name, size_t length) {
  constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
  for (size_t i = 0; i + 8 < length; i += 8) {
    hash = (hash ^ WordAt(name, i)) * kMultiplier;
    hash ^= hash >> 32;
  }
  hash = (hash ^ LastWord(name, length)) * kMultiplier;
  return hash ^ (hash >> 29);
}

bool SameBytes(const char* a, const char* b, size_t length) {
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
  std::atomic<CFIndex> lookups{0};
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
      const uint64_t hash = NameHash(entry.name.data(), entry.name.size());
      Slot& slot = SlotFor(entry.name.data(), entry.name.size(), hash);
      if (slot.entry == nullptr) slot = {hash, &entry};  // the first of a name counts
    }
  }

  Entry* Find(const char* name, size_t length) const {
    return SlotFor(name, length, NameHash(name, length)).entry;
  }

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
  std::unique_ptr<Entry[]> entries_;
  std::unique_ptr<Slot[]> slots_;
  uint64_t mask_ = 0;
};

// Lookups of names that no table holds: counted too, under a lock.
struct MissedLookups {
  std::mutex mutex;
  std::unordered_map<std::string, CFIndex> counts;
};

// Held inline, so that a lookup reaches the slots in as few steps as it can.
struct OwnImage {
  explicit OwnImage(const LoadedImage& image) : path(image.path), table(DynamicSymbols(image)) {}
  std::string path;
  SymbolTable table;
  MissedLookups missed;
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

inline OwnImage& Own() {
  static const bool built = BuildOwnImage();
  (void)built;
  return *std::launder(reinterpret_cast<OwnImage*>(ownStorage));
}

const SymbolTable& MainProgramTable() {
  static const SymbolTable* const table = new SymbolTable(DynamicSymbols(ImageHolding(nullptr)));
  return *table;
}

void CountMissed(const char* name, size_t length) {
  MissedLookups& missed = Own().missed;
  std::lock_guard lock(missed.mutex);
  ++missed.counts[std::string(name, length)];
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

// Inlined into the resolvers, which are on every by-name call's path.
[[gnu::always_inline]] inline void* Resolve(const char* name, size_t length, SymbolKind kind) {
  Entry* entry = Own().table.Find(name, length);
  if (entry == nullptr) {
    CountMissed(name, length);
    return nullptr;
  }
  entry->lookups.fetch_add(1, std::memory_order_relaxed);
  if (entry->hidden.load(std::memory_order_acquire) != 0 || !Accepts(kind, entry->kind))
    return nullptr;
  return entry->address;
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

void* CFPlatformResolveSymbol(const char* name) {
  if (name == nullptr) return nullptr;
  return cfp::Resolve(name, std::strlen(name), cfp::SymbolKind::Any);
}

void* CFPlatformResolveFunction(const char* name) {
  if (name == nullptr) return nullptr;
  return cfp::Resolve(name, std::strlen(name), cfp::SymbolKind::InterfaceFunction);
}

void CFPlatformTestSetFunctionHidden(const char* name, Boolean hidden) {
  cfp::SetHidden(name, cfp::kHiddenAsFunction, hidden != 0);
}

void CFPlatformTestSetDataSymbolHidden(const char* name, Boolean hidden) {
  cfp::SetHidden(name, cfp::kHiddenAsData, hidden != 0);
}

void CFPlatformTestResetHidden(void) {
  cfp::Own().table.ForEach([](cfp::Entry& entry) { entry.hidden.store(0); });
}

CFIndex CFPlatformTestLookupCount(const char* name) {
  if (name == nullptr) return 0;
  cfp::OwnImage& own = cfp::Own();
  if (const cfp::Entry* entry = own.table.Find(name, std::strlen(name)))
    return entry->lookups.load();
  std::lock_guard lock(own.missed.mutex);
  auto found = own.missed.counts.find(name);
  return found != own.missed.counts.end() ? found->second : 0;
}

void CFPlatformTestResetLookupCounts(void) {
  cfp::OwnImage& own = cfp::Own();
  own.table.ForEach([](cfp::Entry& entry) { entry.lookups.store(0); });
  std::lock_guard lock(own.missed.mutex);
  own.missed.counts.clear();
}

}  // extern "C"
