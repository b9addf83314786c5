// A program that reads a key constant directly gets its own copy of it (a copy relocation), and
// that copy is what every user of the key, the platform library included, reads and fills. Here
// the copy is the first thing in the program's .bss, so it shares its address with the untyped
// markers _edata and __bss_start that an exporting program also exports. The Carbon bundle must
// still hand out the copy, never the library's own unfilled one.
//
// A plain program rather than a GoogleTest one: GoogleTest brings data of its own that could be
// copied into .bss ahead of the key, and the layout is what this test is about.
#include <dlfcn.h>
#include <stdio.h>  // dprintf: no stream objects of the C++ library

#include "platform/CFPlatformTesting.h"

extern "C" char __bss_start[];

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
  if (ok) return;
  ++failures;
  dprintf(2, "FAILED: %s\n", what);
}

}  // namespace

int main() {
  const void* copy = &kCFBundleIdentifierKey;
  // The layout this program is built for; without it the test would prove nothing.
  if (copy != static_cast<const void*>(__bss_start)) {
    dprintf(2, "FAILED: the key's copy is not first in .bss (%p, .bss starts at %p)\n", copy,
            static_cast<void*>(__bss_start));
    return 1;
  }

  CFBundleRef carbon = CFBundleGetBundleWithIdentifier(CFSTR("com.apple.Carbon"));
  Check(carbon != nullptr, "the Carbon bundle exists");
  void* found = CFBundleGetDataPointerForName(carbon, CFSTR("kCFBundleIdentifierKey"));
  Check(found == copy, "the bundle hands out the program's copy of the key");
  Check(CFPlatformResolveSymbol("kCFBundleIdentifierKey") == copy,
        "the resolver hands out the program's copy of the key");
  if (found != nullptr) {
    const CFStringRef key = *static_cast<const CFStringRef*>(found);
    Check(key != nullptr && key == kCFBundleIdentifierKey, "the symbol holds the key string");
    Check(CFEqual(key, CFSTR("CFBundleIdentifier")), "the key's text");
  }
  // The library's own definition is a different object that nothing fills.
  Dl_info info{};
  void* library = dladdr(reinterpret_cast<void*>(&CFRetain), &info) != 0
                      ? dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD)
                      : nullptr;
  Check(library != nullptr, "the platform library is loaded");
  if (library != nullptr) {
    Check(dlsym(library, "kCFBundleIdentifierKey") != copy, "the program has a copy of its own");
    dlclose(library);
  }

  Check(CFPlatformTestLiveObjectCount() == 0, "no platform object leaked");
  return failures == 0 ? 0 : 1;
}
