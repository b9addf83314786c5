/*
 * Keeps key-value pairs in the order they were first set. entries_ holds the pairs, and index_
 * maps each key to its position in entries_. Lookups go through index_, while Keys and Values walk
 * entries_ as stored. Value and Remove raise KeyNotFoundException for a missing key, while Lookup
 * falls back to the default it is given.
 */
#include "framework/core/Dictionary.h"

namespace fw {

Dictionary::Dictionary(std::initializer_list<Pair> pairs) {
  for (const Pair& pair : pairs) SetValue(pair.first, pair.second);
}

Variant Dictionary::Value(const Variant& key) const {
  auto found = index_.find(key);
  if (found == index_.end()) throw KeyNotFoundException();
  return entries_[found->second].second;
}

// A key already present keeps its place and only its value changes; a new key goes to the end, so
// a repeated key in the initializer list keeps its first position and its last value.
void Dictionary::SetValue(const Variant& key, Variant value) {
  auto found = index_.find(key);
  if (found != index_.end()) {
    entries_[found->second].second = std::move(value);
    return;
  }
  index_.emplace(key, entries_.size());
  entries_.emplace_back(key, std::move(value));
}

Variant Dictionary::Lookup(const Variant& key, const Variant& defaultValue) const {
  auto found = index_.find(key);
  return found != index_.end() ? entries_[found->second].second : defaultValue;
}

void Dictionary::Remove(const Variant& key) {
  auto found = index_.find(key);
  if (found == index_.end()) throw KeyNotFoundException();
  const size_t position = found->second;
  index_.erase(found);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
  // Every stored position after the removed one moves down by one: removing position 1 of three
  // entries turns the key at 2 into 1.
  for (auto& [entryKey, entryPosition] : index_) {
    if (entryPosition > position) --entryPosition;
  }
}

void Dictionary::RemoveAll() {
  entries_.clear();
  index_.clear();
}

ArrayPtr<Variant> Dictionary::Keys() const {
  auto keys = CreateArray<Variant>();
  for (const Pair& pair : entries_) keys->Append(pair.first);
  return keys;
}

ArrayPtr<Variant> Dictionary::Values() const {
  auto values = CreateArray<Variant>();
  for (const Pair& pair : entries_) values->Append(pair.second);
  return values;
}

}  // namespace fw
