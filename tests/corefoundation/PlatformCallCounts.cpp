/*
 * Defines the platform's ten type-identifier functions, CFStringCreateWithBytes and
 * CFBundleGetValueForInfoDictionaryKey inside this program, so the program's calls reach these
 * definitions first. Each records the call, then forwards it to the platform library's definition
 * found through dlsym. Type-identifier calls are appended by name to one log under a mutex, and
 * both per-name counts and call order are read from that log. The other two functions only bump
 * atomic counters.
 */
#include "tests/corefoundation/PlatformCallCounts.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<CFIndex> stringCreations{0};
std::atomic<CFIndex> infoValueLookups{0};

// Every call of a type-identifier function, by name, in order.
std::mutex typeIDCallsMutex;
std::vector<std::string>& TypeIDCallLog() {
  // Never deleted, so a type-identifier call from a static destructor still appends to a live
  // vector.
  static auto* log = new std::vector<std::string>;  // outlives every static destructor
  return *log;
}

// The platform library's own definition, which this program's hides.
template <class Function>
Function* Next(const char* name) {
  // RTLD_NEXT skips this program's own definition and finds the next one in search order, the
  // platform library's.
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

using TypeIDFunction = CFTypeID();

// The lock covers only the append, so the forwarded platform call runs without holding it.
CFTypeID CountedTypeID(const char* name, TypeIDFunction* next) {
  {
    const std::lock_guard lock(typeIDCallsMutex);
    TypeIDCallLog().emplace_back(name);
  }
  return next();
}

// One definition per function: its own platform definition, found once, and the count.
#define COUNTED_TYPE_ID(function)                                        \
  CFTypeID function(void) {                                              \
    static TypeIDFunction* const next = Next<TypeIDFunction>(#function); \
    return CountedTypeID(#function, next);                               \
  }

}  // namespace

namespace platformcalls {

CFIndex StringTypeIDCalls() { return TypeIDCalls("CFStringGetTypeID"); }
CFIndex BundleTypeIDCalls() { return TypeIDCalls("CFBundleGetTypeID"); }
CFIndex StringCreations() { return stringCreations.load(); }

CFIndex TypeIDCalls(const std::string& function) {
  const std::lock_guard lock(typeIDCallsMutex);
  return std::count(TypeIDCallLog().begin(), TypeIDCallLog().end(), function);
}

// Returns a copy, so the caller reads the order after the lock is released.
std::vector<std::string> TypeIDCallOrder() {
  const std::lock_guard lock(typeIDCallsMutex);
  return TypeIDCallLog();
}

CFIndex InfoValueLookups() { return infoValueLookups.load(); }

}  // namespace platformcalls

extern "C" {

// Each use expands to an extern "C" function bearing the platform name, whose static pointer
// resolves the library definition once, on the first call.
COUNTED_TYPE_ID(CFArrayGetTypeID)
COUNTED_TYPE_ID(CFBooleanGetTypeID)
COUNTED_TYPE_ID(CFBundleGetTypeID)
COUNTED_TYPE_ID(CFDataGetTypeID)
COUNTED_TYPE_ID(CFDateGetTypeID)
COUNTED_TYPE_ID(CFDictionaryGetTypeID)
COUNTED_TYPE_ID(CFNumberGetTypeID)
COUNTED_TYPE_ID(CFStringGetTypeID)
COUNTED_TYPE_ID(CFURLGetTypeID)
COUNTED_TYPE_ID(CFNullGetTypeID)

CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
  // Resolved once on the first call; the static's initialisation is thread-safe under C++11.
  static auto* const next = Next<decltype(CFStringCreateWithBytes)>("CFStringCreateWithBytes");
  ++stringCreations;
  return next(alloc, bytes, numBytes, encoding, isExternalRepresentation);
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  static auto* const next =
      Next<decltype(CFBundleGetValueForInfoDictionaryKey)>("CFBundleGetValueForInfoDictionaryKey");
  ++infoValueLookups;
  return next(bundle, key);
}

}  // extern "C"
