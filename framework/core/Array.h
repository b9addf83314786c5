#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/core/Variant.h"

namespace fw {

// The framework's one-dimensional array: indexes from 0 to Ubound, bounds-checked. Shared as
// std::shared_ptr<Array<T>> (ArrayPtr<T>) where an array may be nil, and held in a Variant
// that way too.
template <class T>
class Array {
 public:
  Array() = default;
  Array(std::initializer_list<T> values) : values_(values) {}
  explicit Array(std::vector<T> values) : values_(std::move(values)) {}

  // The highest index; -1 for an empty array.
  int64_t Ubound() const { return static_cast<int64_t>(values_.size()) - 1; }
  int64_t Count() const { return static_cast<int64_t>(values_.size()); }

  // The element at `index`; OutOfBoundsException outside 0 to Ubound.
  T& operator()(int64_t index) { return values_[Checked(index)]; }
  const T& operator()(int64_t index) const { return values_[Checked(index)]; }

  void Append(const T& value) { values_.push_back(value); }

  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }
  const std::vector<T>& Values() const { return values_; }

 private:
  size_t Checked(int64_t index) const {
    if (index < 0 || index > Ubound()) throw OutOfBoundsException();
    return static_cast<size_t>(index);
  }

  std::vector<T> values_;
};

template <class T>
using ArrayPtr = std::shared_ptr<Array<T>>;

// A Variant holding an array is of kind Array.
template <class T>
struct VariantObjectKind<Array<T>> {
  static constexpr int32_t value = 4096;  // Variant::TypeArray
};

// A new one-dimensional array, empty or with the given elements.
template <class T>
ArrayPtr<T> CreateArray() {
  return std::make_shared<Array<T>>();
}

template <class T>
ArrayPtr<T> CreateArray(std::initializer_list<T> values) {
  return std::make_shared<Array<T>>(values);
}

}  // namespace fw
