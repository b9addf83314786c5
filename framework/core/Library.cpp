#include "framework/core/Library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/CFPlatform.h"

namespace fw {

namespace {

using Resolver = void* (*)(const char*);

// The platform library's by-name resolver, reached the way any library would be: find the
// loaded file that holds a platform function, then ask it for the resolver by name. The
// resolver itself is kept; the names it is asked for are not.
Resolver PlatformResolver() {
  static const Resolver resolver = []() -> Resolver {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&CFRetain), &info) == 0 || !info.dli_fname) {
      return nullptr;
    }
    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    void* resolver = dlsym(handle, "CFPlatformResolveSymbol");
    // The handle was only wanted for dlsym: the library is linked in and stays loaded for the
    // life of the program without it.
    dlclose(handle);
    return reinterpret_cast<Resolver>(resolver);
  }();
  return resolver;
}

// Other libraries are opened once and stay loaded, so that the addresses handed out stay valid.
void* OpenLibrary(const std::string& library) {
  static std::mutex mutex;
  static std::map<std::string, void*> handles;
  std::lock_guard lock(mutex);
  auto found = handles.find(library);
  if (found != handles.end()) return found->second;
  void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle) handles.emplace(library, handle);
  return handle;
}

}  // namespace

void* LoadFunctionPointerFromLibrary(const String& name, const String& library) {
  const std::string functionName = name.ToUTF8();
  const std::string libraryName = library.ToUTF8();
  if (functionName.empty() || libraryName.empty()) return nullptr;
  // A name with a NUL in it names nothing: cut off at the NUL, it would name something else.
  if (functionName.find('\0') != std::string::npos) return nullptr;
  if (libraryName.find('\0') != std::string::npos) return nullptr;
  if (libraryName == kPlatformLibraryName) {
    Resolver resolve = PlatformResolver();
    return resolve ? resolve(functionName.c_str()) : nullptr;
  }
  void* handle = OpenLibrary(libraryName);
  return handle ? dlsym(handle, functionName.c_str()) : nullptr;
}

}  // namespace fw
