#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/Array.h"
#include "framework/core/Variant.h"

namespace fw {

// The framework's dictionary: Variant keys compared by value (Variant's ==: numbers by value
// across their kinds, so 3 and 3.0 are one key; strings by text; objects by identity), each
// mapped to a Variant. Entries keep the order in which their keys were first set. Shared as
// std::shared_ptr<Dictionary>, and held in a Variant that way.
class Dictionary {
 public:
  using Pair = std::pair<Variant, Variant>;

  // From a list of pairs, set in order; the empty list gives an empty dictionary.
  explicit Dictionary(std::initializer_list<Pair> pairs = {});
  static std::shared_ptr<Dictionary> New(std::initializer_list<Pair> pairs = {}) {
    return std::make_shared<Dictionary>(pairs);
  }

  // What `dictionary.Value(key)` gives on a dictionary that may change: assigning sets the
  // entry, reading gives the value.
  class Slot {
   public:
    Slot& operator=(Variant value) {
      owner_.SetValue(key_, std::move(value));
      return *this;
    }
    operator Variant() const { return std::as_const(owner_).Value(key_); }

   private:
    friend class Dictionary;
    Slot(Dictionary& owner, Variant key) : owner_(owner), key_(std::move(key)) {}
    Dictionary& owner_;
    Variant key_;
  };

  int64_t Count() const { return static_cast<int64_t>(entries_.size()); }
  bool HasKey(const Variant& key) const { return index_.count(key) != 0; }
  // The value of `key`; KeyNotFoundException when there is none.
  Variant Value(const Variant& key) const;
  Slot Value(const Variant& key) { return Slot(*this, key); }
  // Adds the entry, or replaces the value of an equal key (the first key set stays).
  void SetValue(const Variant& key, Variant value);
  // The value of `key`, or `defaultValue` when there is none.
  Variant Lookup(const Variant& key, const Variant& defaultValue) const;
  void Remove(const Variant& key);
  void RemoveAll();

  ArrayPtr<Variant> Keys() const;
  ArrayPtr<Variant> Values() const;

 private:
  struct KeyHash {
    size_t operator()(const Variant& key) const { return key.Hash(); }
  };

  std::vector<Pair> entries_;
  std::unordered_map<Variant, size_t, KeyHash> index_;
};

}  // namespace fw
