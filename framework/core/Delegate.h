#pragma once

#include <functional>
#include <string>
#include <utility>

#include "framework/core/Exceptions.h"

namespace fw {

template <class Signature>
class Delegate;

// A callable made from a function and the signature text that describes it, such as
// "( CoreFoundation.CFURL ) as CFStringRef". Invoking an empty delegate raises
// NilObjectException, as using any nil object does.
template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;
  Delegate(std::function<R(Args...)> function, std::string signature)
      : function_(std::move(function)), signature_(std::move(signature)) {}

  R Invoke(Args... args) const {
    if (!function_) throw NilObjectException();
    return function_(std::forward<Args>(args)...);
  }
  R operator()(Args... args) const { return Invoke(std::forward<Args>(args)...); }

  const std::string& Signature() const { return signature_; }
  explicit operator bool() const { return static_cast<bool>(function_); }

 private:
  std::function<R(Args...)> function_;
  std::string signature_;
};

// A delegate over a shared function (one without a target object).
template <class R, class... Args>
Delegate<R(Args...)> CreateDelegate(R (*function)(Args...), std::string signature) {
  if (!function) return Delegate<R(Args...)>();
  return Delegate<R(Args...)>(function, std::move(signature));
}

}  // namespace fw
