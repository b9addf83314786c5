// Releases while no memory can be had: a release never throws for want of memory, frees all it
// has to all the same, and leaves the thread fit for the next release. Its own program, since it
// replaces the global allocation functions to refuse memory while a release runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>

#include "platform/CFPlatformTesting.h"

namespace {

thread_local bool refusingMemory = false;

// Refuses every allocation on this thread while it lives.
class NoMemory {
 public:
  NoMemory() { refusingMemory = true; }
  NoMemory(const NoMemory&) = delete;
  NoMemory& operator=(const NoMemory&) = delete;
  ~NoMemory() { refusingMemory = false; }
};

}  // namespace

// Not inlined: the compiler would otherwise see malloc's memory go to operator delete, or operator
// new's to free, and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (!refusingMemory) {
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  }
  throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Arrays nested a few deep around a string; each level's only retain is in the one above.
CFTypeRef NewNest() {
  CFTypeRef inner = CFStringCreateWithCString(nullptr, "leaf", kCFStringEncodingUTF8);
  for (int level = 0; level < 3; ++level) {
    CFTypeRef outer = CFArrayCreate(nullptr, &inner, 1, &kCFTypeArrayCallBacks);
    CFRelease(inner);
    inner = outer;
  }
  return inner;
}

CFTypeRef NewString() { return CFStringCreateWithCString(nullptr, "alone", kCFStringEncodingUTF8); }

struct Release {
  const char* name;
  CFTypeRef (*make)();
  bool quarantine;  // freed memory is kept in quarantine, which takes memory too
  friend void PrintTo(const Release& release, std::ostream* out) { *out << release.name; }
};

class ReleaseWithoutMemory : public ::testing::TestWithParam<Release> {
 protected:
  void SetUp() override { CFPlatformTestSetQuarantine(GetParam().quarantine); }
  void TearDown() override {
    EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), 0);
    CFPlatformTestSetQuarantine(false);
  }
};

// The quarantine's insert threw out of the release, after the object was destroyed but before its
// memory was either kept or given back, and left the thread's list of objects waiting to be freed
// pointing into the frame of the free it came out of: the next release wrote there.
TEST_P(ReleaseWithoutMemory, FreesEverythingWithoutThrowing) {
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  CFTypeRef object = GetParam().make();
  bool threw = false;  // told outside: a failure's report takes memory
  {
    const NoMemory noMemory;
    try {
      CFRelease(object);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  }
  EXPECT_FALSE(threw) << "the release threw for want of memory";
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);

  CFRelease(NewNest());
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseWithoutMemory,
                         ::testing::Values(Release{"StringInQuarantine", NewString, true},
                                           Release{"NestInQuarantine", NewNest, true},
                                           Release{"Nest", NewNest, false}),
                         [](const ::testing::TestParamInfo<Release>& info) {
                           return info.param.name;
                         });

}  // namespace
