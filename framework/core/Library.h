#pragma once

#include "framework/core/String.h"
#include "platform/CFPlatform.h"

namespace fw {

// The name under which the platform's own library is looked up.
inline constexpr const char* kPlatformLibraryName = "Carbon.framework";

// The address of the exported function `name` of the named library; null when the library or
// the function cannot be found. "Carbon.framework" is the platform library this program is
// linked with, which hands out the functions of its interface only: neither its data symbols
// nor its test controls. Any other name is opened as a shared library by name or path. Nothing
// about the function is remembered: every call looks it up again.
void* LoadFunctionPointerFromLibrary(const String& name, const String& library);

namespace internal {
// Every library but the platform's when named by the constant below.
void* LoadFunctionPointerFromOtherLibrary(const char* name, const char* library);
}  // namespace internal

// The same for names given as NUL-terminated UTF-8. A lookup in "Carbon.framework" this way
// converts, copies and allocates nothing; the layer passes kPlatformLibraryName itself, which
// goes straight to the platform library's resolver.
inline void* LoadFunctionPointerFromLibrary(const char* name, const char* library) {
  if (library != kPlatformLibraryName)
    return internal::LoadFunctionPointerFromOtherLibrary(name, library);
  return name && *name ? CFPlatformResolveFunction(name) : nullptr;
}

}  // namespace fw
