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

}  // namespace talvenor::windows
