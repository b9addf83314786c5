#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Boundary.h"
#include "platform/Containers.h"

namespace cfp {

// Open addressing with linear probing over one contiguous table: no allocation per entry, and a
// probe reads neighbouring slots. Keys hash and compare through the key callbacks; without them,
// by address. The stored hash spares most key comparisons and every rehash.
class Entries {
 public:
  struct Slot {
    const void* key = nullptr;  // nullptr: empty; Removed(): an entry was removed here
    const void* value = nullptr;
    CFHashCode hash = 0;
  };

  Entries(CFDictionaryHashCallBack hash, CFDictionaryEqualCallBack equal)
      : hash_(hash), equal_(equal) {}

  size_t size() const { return count_; }

  CFHashCode HashOf(const void* key) const {
    return hash_ != nullptr ? hash_(key) : reinterpret_cast<uintptr_t>(key) >> 4;
  }

  // The slot holding an entry equal to key, or nullptr.
  Slot* Find(const void* key, CFHashCode hash) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(hash);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key == nullptr) return nullptr;
      if (slot.key != Removed() && slot.hash == hash &&
          (slot.key == key || (equal_ != nullptr && equal_(key, slot.key)))) {
        return &slot;
      }
    }
  }
  const Slot* Find(const void* key, CFHashCode hash) const {
    return const_cast<Entries*>(this)->Find(key, hash);
  }

  // Room for one more entry. Made before the entry's key and value are taken, so that inserting
  // it cannot fail afterwards.
  void MakeRoomForOne() {
    if ((count_ + used_ + 1) * 2 > slots_.size()) Grow();
  }

  // Adds an entry whose key is not present.
  void Insert(const void* key, const void* value, CFHashCode hash) {
    MakeRoomForOne();
    for (size_t i = Home(hash);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key == nullptr || slot.key == Removed()) {
        if (slot.key == Removed()) --used_;
        slot = Slot{key, value, hash};
        ++count_;
        return;
      }
    }
  }

  void Erase(Slot* slot) {
    *slot = Slot{Removed(), nullptr, 0};
    --count_;
    ++used_;
  }

  void Reserve(size_t count) {
    if (count * 2 > slots_.size()) Rebuild(count);
  }

  // The slots one by one, and the order in which Find probes them, for a comparison that walks
  // them a step at a time.
  size_t SlotCount() const { return slots_.size(); }
  const Slot& SlotAt(size_t index) const { return slots_[index]; }
  static bool Holds(const Slot& slot) { return slot.key != nullptr && slot.key != Removed(); }
  size_t FirstProbe(CFHashCode hash) const { return Home(hash); }
  size_t NextProbe(size_t index) const { return (index + 1) & mask_; }

  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.key != nullptr && slot.key != Removed()) visit(slot.key, slot.value);
    }
  }

  void Clear() {
    slots_.clear();
    mask_ = 0;
    count_ = 0;
    used_ = 0;
  }

 private:
  static const void* Removed() {
    static const char marker = 0;
    return &marker;
  }

  // Spreads the hash over the table: string and number hashes vary most in their low bits.
  size_t Home(CFHashCode hash) const {
    return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ULL) >> 32) & mask_;
  }

  void Grow() { Rebuild(count_ + 1); }

  // A table at most half full for `count` entries, without removed slots. The new table is made
  // before the old one is touched: a table that cannot grow keeps its entries.
  void Rebuild(size_t count) {
    size_t capacity = 16;
    while (capacity < count * 2 + 2) capacity *= 2;
    std::vector<Slot> old(capacity, Slot{});
    slots_.swap(old);
    mask_ = capacity - 1;
    count_ = 0;
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.key != nullptr && slot.key != Removed()) Insert(slot.key, slot.value, slot.hash);
    }
  }

  CFDictionaryHashCallBack hash_;
  CFDictionaryEqualCallBack equal_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
  size_t used_ = 0;  // removed slots
};

}  // namespace cfp

struct CFPlatformDictionary : cfp::Object {
  CFDictionaryKeyCallBacks keyCallBacks{};  // copies: the caller's tables may go away
  CFDictionaryValueCallBacks valueCallBacks{};
  bool isMutable = false;
  CFIndex capacity = 0;  // 0: no limit
  cfp::Entries entries;

  CFPlatformDictionary(const CFDictionaryKeyCallBacks* keys,
                       const CFDictionaryValueCallBacks* values)
      : keyCallBacks(keys != nullptr ? *keys : CFDictionaryKeyCallBacks{}),
        valueCallBacks(values != nullptr ? *values : CFDictionaryValueCallBacks{}),
        entries(keyCallBacks.hash, keyCallBacks.equal) {}

  // May throw what a release callback of the caller's throws, once every entry is given back.
  ~CFPlatformDictionary() noexcept(false) {
    cfp::FirstException failure;
    entries.ForEach([&](const void* key, const void* value) { GiveEntry(key, value, failure); });
    failure.Rethrow();
  }

  const void* TakeKey(const void* key) const {
    return keyCallBacks.retain != nullptr ? keyCallBacks.retain(nullptr, key) : key;
  }
  const void* TakeValue(const void* value) const {
    return valueCallBacks.retain != nullptr ? valueCallBacks.retain(nullptr, value) : value;
  }
  void GiveKey(const void* key) const { cfp::GiveBack(keyCallBacks.release, key); }
  void GiveValue(const void* value) const { cfp::GiveBack(valueCallBacks.release, value); }

  // Takes the key, then the value. Should taking the value fail, the key is given back: the entry
  // is taken whole or not at all.
  std::pair<const void*, const void*> TakeEntry(const void* key, const void* value) const {
    const void* takenKey = TakeKey(key);
    try {
      return {takenKey, TakeValue(value)};
    } catch (...) {
      cfp::DroppingExceptions([&] { GiveKey(takenKey); });
      throw;
    }
  }

  // Gives back both halves of an entry whatever the callbacks throw; the first exception waits in
  // `failure`.
  void GiveEntry(const void* key, const void* value, cfp::FirstException& failure) const {
    failure.Run([&] { GiveKey(key); });
    failure.Run([&] { GiveValue(value); });
  }
  bool SameValue(const void* a, const void* b) const {
    return a == b || (valueCallBacks.equal != nullptr && valueCallBacks.equal(a, b));
  }

  // Adds the entry, or replaces the value of an equal key and keeps the stored key. The old
  // value is given back last: it may be the new one, or own something this call still uses.
  void Set(const void* key, const void* value) {
    const CFHashCode hash = entries.HashOf(key);
    cfp::Entries::Slot* found = entries.Find(key, hash);
    if (found == nullptr) {
      if (capacity > 0 && static_cast<CFIndex>(entries.size()) >= capacity) return;
      entries.MakeRoomForOne();
      const auto [takenKey, takenValue] = TakeEntry(key, value);
      entries.Insert(takenKey, takenValue, hash);
      return;
    }
    const void* old = found->value;
    found->value = TakeValue(value);
    GiveValue(old);
  }

  const void* const* Lookup(const void* key) const {
    const cfp::Entries::Slot* found = entries.Find(key, entries.HashOf(key));
    return found != nullptr ? &found->value : nullptr;
  }
};

namespace cfp {
namespace {

// Keys are looked up with the other dictionary's callbacks and values compared with the equal
// callback: only dictionaries whose keys hash and compare alike can be equal, and values compare
// through the callback only when both have the same one. A dictionary of plain pointers may hold
// what is no object at all, and the answer must not depend on which dictionary comes first.
// Dictionaries that memory does not suffice to compare (a deep nest) are not equal.
bool DictionariesEqual(const Object* a, const Object* b) {
  return Guarded([&] { return ContainersEqual(a, b); });
}

// Equal dictionaries have equal counts; the entries are left out so that hashing never recurses.
CFHashCode HashDictionary(const Object* object) {
  return static_cast<const CFPlatformDictionary*>(object)->entries.size();
}

std::u16string DescribeDictionary(const Object* object) {
  const auto* dictionary = static_cast<const CFPlatformDictionary*>(object);
  return DescribeContainer("CFDictionary", object, dictionary->isMutable,
                           dictionary->entries.size());
}

const TypeClass kDictionaryClass{kDictionaryTypeID, "CFDictionary", DestroyAs<CFPlatformDictionary>,
                                 DictionariesEqual, HashDictionary, DescribeDictionary,
                                 Holds::kObjects};
PLATFORM_REGISTER_TYPE(kDictionaryClass)

const CFPlatformDictionary* AsDictionary(CFDictionaryRef dictionary) {
  if (dictionary == nullptr || dictionary->typeID != kDictionaryTypeID) return nullptr;
  return dictionary;
}

CFPlatformDictionary* EditTarget(CFMutableDictionaryRef dictionary) {
  if (AsDictionary(dictionary) == nullptr || !dictionary->isMutable) return nullptr;
  return dictionary;
}

CFPlatformDictionary* NewDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                                    const CFDictionaryValueCallBacks* valueCallBacks,
                                    bool isMutable, CFIndex capacity) {
  auto* dictionary =
      NewObject<CFPlatformDictionary>(kDictionaryTypeID, keyCallBacks, valueCallBacks);
  dictionary->isMutable = isMutable;
  dictionary->capacity = capacity;
  return dictionary;
}

// Room for every entry is made first, so that nothing but a callback can fail once one is taken.
CFPlatformDictionary* CopyOf(const CFPlatformDictionary* source, bool isMutable, CFIndex capacity) {
  return Filled(NewDictionary(&source->keyCallBacks, &source->valueCallBacks, isMutable, capacity),
                [&](CFPlatformDictionary* copy) {
                  copy->entries.Reserve(source->entries.size());
                  source->entries.ForEach([&](const void* key, const void* value) {
                    const CFHashCode hash = copy->entries.HashOf(key);
                    const auto [takenKey, takenValue] = copy->TakeEntry(key, value);
                    copy->entries.Insert(takenKey, takenValue, hash);
                  });
                });
}

bool MayBeEqual(const CFPlatformDictionary* left, const CFPlatformDictionary* right) {
  if (left->entries.size() != right->entries.size()) return false;
  // Nothing to compare, whatever the callbacks: empty dictionaries are equal, as empty arrays are.
  if (left->entries.size() == 0) return true;
  return left->keyCallBacks.hash == right->keyCallBacks.hash &&
         left->keyCallBacks.equal == right->keyCallBacks.equal;
}

// Where a dictionary comparison stands between its steps.
enum Stage : int {
  kStarting,
  kNextEntry,   // at left's slot `position`, or past it, for the next entry
  kProbing,     // looking for that entry's key at right's slot `probe`, and on along the probes
  kKeyAsked,    // asked whether the key of right's slot `probe` is that key
  kValues,      // the key found at right's slot `probe`: its value is compared next
  kValueAsked,  // asked whether the two values are equal
};

}  // namespace

// Walks left's entries in slot order; for each, probes right's slots for an equal key as a lookup
// does, then compares the two values. Slots are read again at every step, by index, and checked
// against the table's size: a callback of the caller's might change either dictionary.
ComparisonStep StepDictionaryComparison(ComparisonFrame& frame, std::optional<bool> answer,
                                        ComparisonQuestion& question) {
  const auto* left = static_cast<const CFPlatformDictionary*>(frame.left);
  const auto* right = static_cast<const CFPlatformDictionary*>(frame.right);
  const Entries& mine = left->entries;
  const Entries& theirs = right->entries;
  for (;;) {
    switch (frame.stage) {
      case kStarting:
        if (!MayBeEqual(left, right)) return ComparisonStep::kNotEqual;
        frame.stage = kNextEntry;
        break;
      case kNextEntry:
        while (frame.position < mine.SlotCount() && !Entries::Holds(mine.SlotAt(frame.position)))
          ++frame.position;
        if (frame.position >= mine.SlotCount()) return ComparisonStep::kEqual;
        if (theirs.SlotCount() == 0) return ComparisonStep::kNotEqual;
        frame.probe = theirs.FirstProbe(mine.SlotAt(frame.position).hash);
        frame.stage = kProbing;
        break;
      case kProbing: {
        if (frame.position >= mine.SlotCount() || frame.probe >= theirs.SlotCount())
          return ComparisonStep::kNotEqual;
        const Entries::Slot& entry = mine.SlotAt(frame.position);
        const Entries::Slot& candidate = theirs.SlotAt(frame.probe);
        if (candidate.key == nullptr) return ComparisonStep::kNotEqual;  // no such key
        if (Entries::Holds(candidate) && candidate.hash == entry.hash) {
          if (candidate.key == entry.key) {
            frame.stage = kValues;
            break;
          }
          if (right->keyCallBacks.equal != nullptr) {
            question = {entry.key, candidate.key, right->keyCallBacks.equal};
            frame.stage = kKeyAsked;
            return ComparisonStep::kAsk;
          }
        }
        frame.probe = theirs.NextProbe(frame.probe);
        break;
      }
      case kKeyAsked:
        if (*answer) {
          frame.stage = kValues;
        } else {
          frame.probe = theirs.NextProbe(frame.probe);
          frame.stage = kProbing;
        }
        break;
      case kValues: {
        if (frame.position >= mine.SlotCount() || frame.probe >= theirs.SlotCount())
          return ComparisonStep::kNotEqual;
        const void* value = mine.SlotAt(frame.position).value;
        const void* found = theirs.SlotAt(frame.probe).value;
        const CFDictionaryEqualCallBack equal = left->valueCallBacks.equal;
        if (value != found) {
          if (equal == nullptr || equal != right->valueCallBacks.equal)
            return ComparisonStep::kNotEqual;
          question = {value, found, equal};
          frame.stage = kValueAsked;
          return ComparisonStep::kAsk;
        }
        ++frame.position;
        frame.stage = kNextEntry;
        break;
      }
      case kValueAsked:
        if (!*answer) return ComparisonStep::kNotEqual;
        ++frame.position;
        frame.stage = kNextEntry;
        break;
    }
  }
}

}  // namespace cfp

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{
    0, cfp::RetainObject, cfp::ReleaseObject, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{
    0, cfp::RetainObject, cfp::ReleaseObject, CFCopyDescription, CFEqual};

CFTypeID CFDictionaryGetTypeID(void) { return cfp::kDictionaryTypeID; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  (void)allocator;
  if (!cfp::PossibleLength(numValues, cfp::kDictionaryEntryBytes)) return nullptr;
  if (numValues > 0 && (keys == nullptr || values == nullptr)) return nullptr;
  for (CFIndex i = 0; i < numValues; ++i) {
    if (keys[i] == nullptr || values[i] == nullptr) return nullptr;
  }
  return cfp::Guarded([&] {
    return cfp::Filled(cfp::NewDictionary(keyCallBacks, valueCallBacks, false, 0),
                       [&](CFPlatformDictionary* dictionary) {
                         dictionary->entries.Reserve(static_cast<size_t>(numValues));
                         for (CFIndex i = 0; i < numValues; ++i)
                           dictionary->Set(keys[i], values[i]);
                       });
  });
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef theDict) {
  (void)allocator;
  const CFPlatformDictionary* source = cfp::AsDictionary(theDict);
  if (source == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::CopyOf(source, false, 0); });
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  (void)allocator;
  if (capacity < 0) return nullptr;
  return cfp::Guarded(
      [&] { return cfp::NewDictionary(keyCallBacks, valueCallBacks, true, capacity); });
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                     CFDictionaryRef theDict) {
  (void)allocator;
  const CFPlatformDictionary* source = cfp::AsDictionary(theDict);
  if (source == nullptr || capacity < 0) return nullptr;
  if (capacity > 0 && static_cast<CFIndex>(source->entries.size()) > capacity) return nullptr;
  return cfp::Guarded([&] { return cfp::CopyOf(source, true, capacity); });
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  const CFPlatformDictionary* dictionary = cfp::AsDictionary(theDict);
  return dictionary != nullptr ? static_cast<CFIndex>(dictionary->entries.size()) : 0;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
  const CFPlatformDictionary* dictionary = cfp::AsDictionary(theDict);
  if (dictionary == nullptr || key == nullptr) return false;
  const void* const* found = dictionary->Lookup(key);
  if (found == nullptr) return false;
  if (value != nullptr) *value = *found;
  return true;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  const void* value = nullptr;
  return CFDictionaryGetValueIfPresent(theDict, key, &value) ? value : nullptr;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
  const CFPlatformDictionary* dictionary = cfp::AsDictionary(theDict);
  if (dictionary == nullptr) return;
  size_t i = 0;
  dictionary->entries.ForEach([&](const void* key, const void* value) {
    if (keys != nullptr) keys[i] = key;
    if (values != nullptr) values[i] = value;
    ++i;
  });
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  return CFDictionaryGetValueIfPresent(theDict, key, nullptr);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) {
  const CFPlatformDictionary* dictionary = cfp::AsDictionary(theDict);
  if (dictionary == nullptr || value == nullptr) return false;
  bool found = false;
  dictionary->entries.ForEach([&](const void*, const void* stored) {
    found = found || dictionary->SameValue(value, stored);
  });
  return found;
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  CFPlatformDictionary* dictionary = cfp::EditTarget(theDict);
  if (dictionary == nullptr || key == nullptr || value == nullptr) return;
  cfp::Guarded([&] { dictionary->Set(key, value); });
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  CFPlatformDictionary* dictionary = cfp::EditTarget(theDict);
  if (dictionary == nullptr || key == nullptr) return;
  cfp::Entries::Slot* found = dictionary->entries.Find(key, dictionary->entries.HashOf(key));
  if (found == nullptr) return;
  const void* storedKey = found->key;
  const void* value = found->value;
  dictionary->entries.Erase(found);
  cfp::FirstException failure;
  dictionary->GiveEntry(storedKey, value, failure);
  failure.Rethrow();
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  CFPlatformDictionary* dictionary = cfp::EditTarget(theDict);
  if (dictionary == nullptr) return;
  // Emptied first, given back after: a release may run code that reads this dictionary.
  cfp::Entries entries = std::move(dictionary->entries);
  dictionary->entries.Clear();
  cfp::FirstException failure;
  entries.ForEach(
      [&](const void* key, const void* value) { dictionary->GiveEntry(key, value, failure); });
  failure.Rethrow();
}

}  // extern "C"
