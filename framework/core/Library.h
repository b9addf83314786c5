#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/core/String.h"
#include "platform/CFPlatform.h"
#include "platform/CFPlatformSymbolHash.h"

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

// A function's name written as a literal, with its length and the platform library's hash of it
// worked out at compile time. A name with a NUL inside does not compile.
struct SymbolName {
  template <size_t N>
  consteval SymbolName(const char (&literal)[N])  // NOLINT: made from literals on purpose
      : text(literal), length(N - 1), hash(cfp_hash::NameHash(literal, N - 1)) {
    for (size_t i = 0; i + 1 < N; ++i)
      if (literal[i] == '\0') throw "a function name has no NUL inside";
    if (literal[N - 1] != '\0') throw "a function name ends with its NUL";
  }
  const char* text;
  size_t length;
  uint64_t hash;
};

// The same for a literal name: a lookup in "Carbon.framework" does not read the name's bytes
// more than once, to compare them.
inline void* LoadFunctionPointerFromLibrary(const SymbolName& name, const char* library) {
  if (library != kPlatformLibraryName)
    return internal::LoadFunctionPointerFromOtherLibrary(name.text, library);
  return name.length != 0 ? CFPlatformResolveFunctionWithHash(
                                name.text, static_cast<CFIndex>(name.length), name.hash)
                          : nullptr;
}

}  // namespace fw
