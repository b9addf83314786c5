#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/Containers.h"

namespace cfp {

// Keys hash and compare through the key callbacks; without them, by address.
struct KeyHash {
  CFDictionaryHashCallBack hash = nullptr;
  size_t operator()(const void* key) const {
    return hash != nullptr ? hash(key) : std::hash<const void*>{}(key);
  }
};

struct KeyEqual {
  CFDictionaryEqualCallBack equal = nullptr;
  bool operator()(const void* a, const void* b) const {
    return a == b || (equal != nullptr && equal(a, b));
  }
};

using Entries = std::unordered_map<const void*, const void*, KeyHash, KeyEqual>;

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
        entries(0, cfp::KeyHash{keyCallBacks.hash}, cfp::KeyEqual{keyCallBacks.equal}) {}

  ~CFPlatformDictionary() {
    for (const auto& [key, value] : entries) {
      GiveKey(key);
      GiveValue(value);
    }
  }

  const void* TakeKey(const void* key) const {
    return keyCallBacks.retain != nullptr ? keyCallBacks.retain(nullptr, key) : key;
  }
  const void* TakeValue(const void* value) const {
    return valueCallBacks.retain != nullptr ? valueCallBacks.retain(nullptr, value) : value;
  }
  void GiveKey(const void* key) const {
    if (keyCallBacks.release != nullptr) keyCallBacks.release(nullptr, key);
  }
  void GiveValue(const void* value) const {
    if (valueCallBacks.release != nullptr) valueCallBacks.release(nullptr, value);
  }
  bool SameValue(const void* a, const void* b) const {
    return a == b || (valueCallBacks.equal != nullptr && valueCallBacks.equal(a, b));
  }

  // Adds the entry, or replaces the value of an equal key and keeps the stored key. The old
  // value is given back last: it may be the new one, or own something this call still uses.
  void Set(const void* key, const void* value) {
    auto found = entries.find(key);
    if (found == entries.end()) {
      if (capacity > 0 && static_cast<CFIndex>(entries.size()) >= capacity) return;
      entries.emplace(TakeKey(key), TakeValue(value));
      return;
    }
    const void* old = found->second;
    found->second = TakeValue(value);
    GiveValue(old);
  }
};

namespace cfp {
namespace {

bool DictionariesEqual(const Object* a, const Object* b) {
  const auto* left = static_cast<const CFPlatformDictionary*>(a);
  const auto* right = static_cast<const CFPlatformDictionary*>(b);
  if (left->entries.size() != right->entries.size()) return false;
  const ComparisonDepth depth;
  if (depth.TooDeep()) return false;
  for (const auto& [key, value] : left->entries) {
    auto found = right->entries.find(key);
    if (found == right->entries.end() || !left->SameValue(value, found->second)) return false;
  }
  return true;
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
                                 DictionariesEqual, HashDictionary, DescribeDictionary};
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

CFPlatformDictionary* CopyOf(const CFPlatformDictionary* source, bool isMutable, CFIndex capacity) {
  CFPlatformDictionary* copy =
      NewDictionary(&source->keyCallBacks, &source->valueCallBacks, isMutable, capacity);
  copy->entries.reserve(source->entries.size());
  for (const auto& [key, value] : source->entries) {
    copy->entries.emplace(copy->TakeKey(key), copy->TakeValue(value));
  }
  return copy;
}

}  // namespace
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
  if (numValues < 0) return nullptr;
  if (numValues > 0 && (keys == nullptr || values == nullptr)) return nullptr;
  for (CFIndex i = 0; i < numValues; ++i) {
    if (keys[i] == nullptr || values[i] == nullptr) return nullptr;
  }
  CFPlatformDictionary* dictionary = cfp::NewDictionary(keyCallBacks, valueCallBacks, false, 0);
  dictionary->entries.reserve(static_cast<size_t>(numValues));
  for (CFIndex i = 0; i < numValues; ++i) dictionary->Set(keys[i], values[i]);
  return dictionary;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef theDict) {
  (void)allocator;
  const CFPlatformDictionary* source = cfp::AsDictionary(theDict);
  return source != nullptr ? cfp::CopyOf(source, false, 0) : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  (void)allocator;
  if (capacity < 0) return nullptr;
  return cfp::NewDictionary(keyCallBacks, valueCallBacks, true, capacity);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                     CFDictionaryRef theDict) {
  (void)allocator;
  const CFPlatformDictionary* source = cfp::AsDictionary(theDict);
  if (source == nullptr || capacity < 0) return nullptr;
  if (capacity > 0 && static_cast<CFIndex>(source->entries.size()) > capacity) return nullptr;
  return cfp::CopyOf(source, true, capacity);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  const CFPlatformDictionary* dictionary = cfp::AsDictionary(theDict);
  return dictionary != nullptr ? static_cast<CFIndex>(dictionary->entries.size()) : 0;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
  const CFPlatformDictionary* dictionary = cfp::AsDictionary(theDict);
  if (dictionary == nullptr || key == nullptr) return false;
  auto found = dictionary->entries.find(key);
  if (found == dictionary->entries.end()) return false;
  if (value != nullptr) *value = found->second;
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
  for (const auto& [key, value] : dictionary->entries) {
    if (keys != nullptr) keys[i] = key;
    if (values != nullptr) values[i] = value;
    ++i;
  }
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  return CFDictionaryGetValueIfPresent(theDict, key, nullptr);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) {
  const CFPlatformDictionary* dictionary = cfp::AsDictionary(theDict);
  if (dictionary == nullptr || value == nullptr) return false;
  for (const auto& entry : dictionary->entries) {
    if (dictionary->SameValue(value, entry.second)) return true;
  }
  return false;
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  CFPlatformDictionary* dictionary = cfp::EditTarget(theDict);
  if (dictionary == nullptr || key == nullptr || value == nullptr) return;
  dictionary->Set(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  CFPlatformDictionary* dictionary = cfp::EditTarget(theDict);
  if (dictionary == nullptr || key == nullptr) return;
  auto found = dictionary->entries.find(key);
  if (found == dictionary->entries.end()) return;
  const void* storedKey = found->first;
  const void* value = found->second;
  dictionary->entries.erase(found);
  dictionary->GiveKey(storedKey);
  dictionary->GiveValue(value);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  CFPlatformDictionary* dictionary = cfp::EditTarget(theDict);
  if (dictionary == nullptr) return;
  cfp::Entries entries(0, dictionary->entries.hash_function(), dictionary->entries.key_eq());
  entries.swap(dictionary->entries);
  for (const auto& [key, value] : entries) {
    dictionary->GiveKey(key);
    dictionary->GiveValue(value);
  }
}

}  // extern "C"
