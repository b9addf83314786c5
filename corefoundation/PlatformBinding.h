#pragma once

#include "framework/core/Exceptions.h"
#include "framework/core/Library.h"

namespace CoreFoundation {

// The library that every by-name platform function is looked up in.
inline constexpr const char* kCarbonLibrary = fw::kPlatformLibraryName;  // "Carbon.framework"

// A platform function looked up by name, afresh at every call so that one that appears later
// is found then. `Function` is the function's type, usually decltype of the linked
// declaration. Raises FunctionNotFoundException naming the function and the library when it
// is missing; callers look up before they work out any argument.
template <class Function>
Function* ByName(const char* name) {
  void* address = fw::LoadFunctionPointerFromLibrary(name, kCarbonLibrary);
  if (!address) fw::RuntimeRaiseFunctionNotFoundException(name, kCarbonLibrary);
  return reinterpret_cast<Function*>(address);
}

}  // namespace CoreFoundation
