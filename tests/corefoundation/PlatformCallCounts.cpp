#include "tests/corefoundation/PlatformCallCounts.h"

#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<CFIndex> stringTypeIDCalls{0};
std::atomic<CFIndex> bundleTypeIDCalls{0};
std::atomic<CFIndex> stringCreations{0};

// The platform library's own definition, which this program's hides.
template <class Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace platformcalls {

CFIndex StringTypeIDCalls() { return stringTypeIDCalls.load(); }
CFIndex BundleTypeIDCalls() { return bundleTypeIDCalls.load(); }
CFIndex StringCreations() { return stringCreations.load(); }

}  // namespace platformcalls

extern "C" {

CFTypeID CFStringGetTypeID(void) {
  static auto* const next = Next<CFTypeID()>("CFStringGetTypeID");
  ++stringTypeIDCalls;
  return next();
}

CFTypeID CFBundleGetTypeID(void) {
  static auto* const next = Next<CFTypeID()>("CFBundleGetTypeID");
  ++bundleTypeIDCalls;
  return next();
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
  static auto* const next = Next<decltype(CFStringCreateWithBytes)>("CFStringCreateWithBytes");
  ++stringCreations;
  return next(alloc, bytes, numBytes, encoding, isExternalRepresentation);
}

}  // extern "C"
