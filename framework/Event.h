#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace fw {

// An event of an object: at most one handler. Raising an event nobody handles gives the result
// type's default (false for the Boolean events).
template <class Sig>
class Event;

template <class R, class... A>
class Event<R(A...)> {
 public:
  using Handler = std::function<R(A...)>;

  void Set(Handler handler) { handler_ = std::move(handler); }
  void Clear() { handler_ = nullptr; }
  bool IsSet() const { return static_cast<bool>(handler_); }

  R Raise(A... args) const {
    if (!handler_) return R();
    // A copy, so that a handler that rebinds or clears its own event still runs to the end.
    Handler handler = handler_;
    return handler(std::forward<A>(args)...);
  }

 private:
  Handler handler_;
};

// A callable over an object's method that does not keep the object alive: once the object is
// gone, a call does nothing and gives the result type's default.
template <class W, class C, class R, class... A>
std::function<R(A...)> RuntimeCreateDelegate(const std::shared_ptr<W>& self, R (C::*method)(A...)) {
  std::weak_ptr<W> weak = self;
  return [weak, method](A... args) -> R {
    std::shared_ptr<W> object = weak.lock();
    if (!object) return R();
    return ((*object).*method)(std::forward<A>(args)...);
  };
}

// The same from within the object's own methods. The object must be owned by a shared_ptr.
template <class W, class C, class R, class... A>
std::function<R(A...)> RuntimeCreateDelegate(W* self, R (C::*method)(A...)) {
  std::shared_ptr<W> owner = std::static_pointer_cast<W>(self->shared_from_this());
  return RuntimeCreateDelegate(owner, method);
}

template <class Sig, class F>
void RuntimeAddEventHandler(Event<Sig>& event, F&& delegate) {
  event.Set(std::forward<F>(delegate));
}

}  // namespace fw
