// Releases made after a thread's own thread-local objects are gone: from a static destructor, which
// runs at exit after the main thread's thread-local objects, and from a thread-local destructor
// that runs after the others of its thread. A release that still used the thread's destroyed
// objects would write into freed memory: the sanitizer build stops the program there, and CTest
// runs the normal build's program under valgrind where it is installed. The program checks by
// itself that every object is freed all the same.
//
// A plain program rather than a GoogleTest one: what it tests happens after main returns.
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include <thread>

#include "platform/CFPlatformTesting.h"

namespace {

CFURLRef NewURL(const char* text, CFURLRef base) {
  CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithString(nullptr, string, base);
  CFRelease(string);
  return url;
}

// Two URLs on one base, the base's own retain given back: each URL holds it.
struct TwoOnOneBase {
  CFURLRef first;
  CFURLRef second;
};

TwoOnOneBase NewTwoOnOneBase() {
  CFURLRef base = NewURL("http://h/a/", nullptr);
  TwoOnOneBase urls{NewURL("b", base), NewURL("c", base)};
  CFRelease(base);
  return urls;
}

// Three arrays, each holding the next, with the only retain of each in its parent.
CFArrayRef NewNestedArrays() {
  CFArrayRef inner = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  for (int i = 0; i < 2; ++i) {
    const void* element = inner;
    CFArrayRef outer = CFArrayCreate(nullptr, &element, 1, &kCFTypeArrayCallBacks);
    CFRelease(inner);
    inner = outer;
  }
  return inner;
}

// Gives back what it holds when it is destroyed.
struct ReleasedWhenDestroyed {
  CFTypeRef url = nullptr;
  CFTypeRef arrays = nullptr;
  ~ReleasedWhenDestroyed() {
    if (url != nullptr) CFRelease(url);
    if (arrays != nullptr) CFRelease(arrays);
  }
};

// Made first, destroyed last: by then everything above must have been freed.
struct EverythingFreedAtTheEnd {
  ~EverythingFreedAtTheEnd() {
    const CFIndex live = CFPlatformTestLiveObjectCount();
    if (live == 0) return;
    dprintf(2, "FAILED: %ld platform objects left at exit\n", static_cast<long>(live));
    _exit(1);
  }
} everythingFreed;

ReleasedWhenDestroyed releasedAtExit;

void KeepUntilThreadEnds() {
  // Made before anything of the platform's on this thread, so destroyed after it.
  thread_local ReleasedWhenDestroyed releasedAtThreadEnd;
  const TwoOnOneBase urls = NewTwoOnOneBase();
  CFRelease(urls.first);  // the release of a URL with a base, and of nested arrays, on this thread
  CFRelease(NewNestedArrays());
  releasedAtThreadEnd.url = urls.second;
  releasedAtThreadEnd.arrays = NewNestedArrays();
}

}  // namespace

int main() {
  std::thread(KeepUntilThreadEnds).join();
  if (CFPlatformTestLiveObjectCount() != 0) {
    dprintf(2, "FAILED: what the thread held was not freed at its end\n");
    return 1;
  }
  const TwoOnOneBase urls = NewTwoOnOneBase();
  CFRelease(urls.first);
  CFRelease(NewNestedArrays());
  releasedAtExit.url = urls.second;
  releasedAtExit.arrays = NewNestedArrays();
  return 0;
}
