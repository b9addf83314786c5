#pragma once

#include <memory>
#include <string>

#include "framework/Framework.h"

namespace talvenor::windows {

// The window's control of that name as the class the caller expects; nil when there is none of
// that name or it is of another class.
template <class C>
std::shared_ptr<C> ControlAs(const fw::Window& window, const std::string& name) {
  return std::dynamic_pointer_cast<C>(window.ControlByName(name));
}

// The one instance of a window class: the one the framework lists under the class's name, else a
// new one. Building it is what lists it, and closing it drops it, so the next call builds afresh.
template <class W>
std::shared_ptr<W> ImplicitInstance(const std::string& implicitName) {
  auto window = std::dynamic_pointer_cast<W>(fw::GetImplicitWindow(implicitName));
  if (!window) {
    window = std::make_shared<W>();
    window->Constructor();
  }
  return window;
}

}  // namespace talvenor::windows
