#include "framework/core/Library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace fw {

namespace {

// The lock below is taken at exit too: never destroyed.
static_assert(std::is_trivially_destructible_v<std::mutex>);

// Other libraries are opened once and stay loaded, so that the addresses handed out stay valid.
// The table and its lock are never destroyed: a lookup made from a static destructor at exit, after
// the statics made later are gone, still finds them whole. The static pointer keeps the table
// reachable, which leak checkers accept.
// A library opened before is found without building a string.
void* OpenLibrary(const char* library) {
  static constinit std::mutex mutex;
  static auto* const handles = new std::map<std::string, void*, std::less<>>;
  std::lock_guard lock(mutex);
  auto found = handles->find(std::string_view(library));
  if (found != handles->end()) return found->second;
  void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  if (handle) handles->emplace(library, handle);
  return handle;
}

// The bytes of `s` when they already are its UTF-8 text, so that nothing needs converting;
// null otherwise.
const std::string* BytesIfUTF8(const String& s) {
  const std::string& bytes = s.Bytes();
  const uint32_t code = s.Encoding() ? s.Encoding()->Code() : uint32_t{kCFStringEncodingUTF8};
  if (code == kCFStringEncodingUTF8) return IsValidUTF8(bytes) ? &bytes : nullptr;
  if (code == kCFStringEncodingASCII &&
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
    return &bytes;
  return nullptr;
}

// The text of `s` as UTF-8: its own bytes when they are, else a conversion kept in `converted`.
const std::string& UTF8Of(const String& s, std::string& converted) {
  if (const std::string* bytes = BytesIfUTF8(s)) return *bytes;
  converted = s.ToUTF8();
  return converted;
}

}  // namespace

void* LoadFunctionPointerFromLibrary(const String& name, const String& library) {
  std::string convertedName;
  std::string convertedLibrary;
  const std::string& functionName = UTF8Of(name, convertedName);
  const std::string& libraryName = UTF8Of(library, convertedLibrary);
  // A name with a NUL in it names nothing: cut off at the NUL, it would name something else.
  if (functionName.find('\0') != std::string::npos) return nullptr;
  if (libraryName.find('\0') != std::string::npos) return nullptr;
  return LoadFunctionPointerFromLibrary(functionName.c_str(), libraryName.c_str());
}

namespace internal {

// Any spelling of the platform library's name other than the constant itself, and every other
// library.
void* LoadFunctionPointerFromOtherLibrary(const char* name, const char* library) {
  if (!name || !library || *name == '\0' || *library == '\0') return nullptr;
  if (std::strcmp(library, kPlatformLibraryName) == 0) return CFPlatformResolveFunction(name);
  void* handle = OpenLibrary(library);
  return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace internal

}  // namespace fw
