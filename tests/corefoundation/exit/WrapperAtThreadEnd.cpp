// Threads whose first wrapper is made and dropped in the thread's body, in a thread-local
// destructor, and in a key destructor (a pthread_key_create one, which runs after every
// thread-local destructor of its thread). The blocks a thread keeps for its next wrappers must be
// given back at its end whichever came first: the program counts the C++ heap's live blocks
// before and after each case's threads, and CTest runs the normal build's program under valgrind
// too, where memory definitely lost fails it. (The sanitizer build keeps no blocks.)
//
// A plain program rather than a GoogleTest one: what it tests happens as threads end.
#include <pthread.h>
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include <thread>

#include "corefoundation/CFMutableArray.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFString.h"
#include "platform/CFPlatformTesting.h"
#include "tests/support/leakcheck/HeapBlocks.h"

namespace {

using CoreFoundation::CFMutableArray;
using CoreFoundation::CFNumber;
using CoreFoundation::CFString;

constexpr int kThreads = 50;

// Wrappers of several sizes, each dropped at once: the thread keeps their blocks.
void MakeAndDropWrappers(const char* when) {
  auto array = CFMutableArray::New(0);
  array->Append(CFString::New("x"));
  array->Append(CFNumber::New(1));
  if (array->Count() == 2) return;
  dprintf(2, "FAILED %s: the array holds %ld values\n", when, static_cast<long>(array->Count()));
  _exit(1);
}

void InBody() { MakeAndDropWrappers("in the thread's body"); }

void InThreadLocalDestructor() {
  struct MakesWhenDestroyed {
    ~MakesWhenDestroyed() { MakeAndDropWrappers("in a thread-local destructor"); }
  };
  thread_local MakesWhenDestroyed last;
  (void)&last;
}

pthread_key_t makeAtKeyDestruction;

void InKeyDestructor() { pthread_setspecific(makeAtKeyDestruction, &makeAtKeyDestruction); }

struct Case {
  const char* firstWrapper;
  void (*thread)();
};

constexpr Case kCases[] = {
    {"in the thread's body", InBody},
    {"in a thread-local destructor", InThreadLocalDestructor},
    {"in a key destructor", InKeyDestructor},
};

}  // namespace

int main() {
  if (pthread_key_create(&makeAtKeyDestruction,
                         [](void*) { MakeAndDropWrappers("in a key destructor"); }) != 0)
    return 1;
  // What the process keeps once for all threads is made before anything is counted.
  MakeAndDropWrappers("in main");
  bool passed = true;
  for (const Case& c : kCases) {
    const long before = leakcheck::LiveHeapBlocks();
    for (int i = 0; i < kThreads; ++i) std::thread(c.thread).join();
    const long kept = leakcheck::LiveHeapBlocks() - before;
    if (kept == 0 && CFPlatformTestLiveObjectCount() == 0) continue;
    dprintf(2, "FAILED: first wrapper %s: %d ended threads left %ld blocks and %ld objects\n",
            c.firstWrapper, kThreads, kept, static_cast<long>(CFPlatformTestLiveObjectCount()));
    passed = false;
  }
  return passed ? 0 : 1;
}
