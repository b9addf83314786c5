#pragma once

#include <utility>

namespace CoreFoundation {

// A value shared for the life of the process and computed on first use. The flag is set before
// the computation starts, so a computation that raises reaches its first caller only: the value
// stays empty and is never computed again. Main thread only, like the rest of the layer.
template <class T>
class SharedValue {
 public:
  template <class Compute>
  const T& Get(Compute&& compute) {
    if (!computed_) {
      computed_ = true;
      value_ = std::forward<Compute>(compute)();
    }
    return value_;
  }

  bool Computed() const { return computed_; }

 private:
  bool computed_ = false;
  T value_{};
};

// The layer's shared values are made with this and never destroyed: they live until the process
// ends, and giving them back from a static destructor would run after the framework pieces that
// releasing needs are gone.
template <class T>
SharedValue<T>& NewProcessValue() {
  return *new SharedValue<T>();
}

}  // namespace CoreFoundation
