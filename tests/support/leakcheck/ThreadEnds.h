// Whether what a thread keeps for its next uses of something (a command runner's scratch, a
// wrapper's freed blocks) is given back at the thread's end, whichever way its first use came: in
// the thread's body, in a thread-local destructor, or in a key destructor (a pthread_key_create
// one, which runs after every thread-local destructor of its thread). Counts the C++ heap's live
// blocks before and after each case's threads; for the plain programs that test what happens as
// threads end, linked with the heap_blocks library.
#pragma once

#include <pthread.h>
#include <stdio.h>  // dprintf: no stream objects of the C++ library

#include <thread>

#include "tests/support/leakcheck/HeapBlocks.h"

namespace leakcheck {

// One use; `when` says where it came from, for a failure's report.
using ThreadUse = void (*)(const char* when);

namespace threadends {

inline ThreadUse use = nullptr;
inline pthread_key_t useAtKeyDestruction;

inline void InBody() { use("in the thread's body"); }

inline void InThreadLocalDestructor() {
  struct UsesWhenDestroyed {
    ~UsesWhenDestroyed() { use("in a thread-local destructor"); }
  };
  thread_local UsesWhenDestroyed last;
  (void)&last;
}

inline void InKeyDestructor() { pthread_setspecific(useAtKeyDestruction, &useAtKeyDestruction); }

}  // namespace threadends

// Runs each case in `threads` threads one after another and reports on standard error every case
// whose ended threads left heap blocks, or objects that `alsoLeft` counts. The first
// use is made here first, so that what the process keeps once for all threads is made before
// anything is counted. True when no case left anything.
inline bool EndedThreadsGiveBackAll(const char* what, int threads, ThreadUse use,
                                    long (*alsoLeft)() = nullptr) {
  threadends::use = use;
  if (pthread_key_create(&threadends::useAtKeyDestruction,
                         [](void*) { threadends::use("in a key destructor"); }) != 0)
    return false;
  use("in the program's own thread");
  struct Case {
    const char* first;
    void (*thread)();
  };
  constexpr Case kCases[] = {
      {"in the thread's body", threadends::InBody},
      {"in a thread-local destructor", threadends::InThreadLocalDestructor},
      {"in a key destructor", threadends::InKeyDestructor},
  };
  bool passed = true;
  for (const Case& c : kCases) {
    const long before = LiveHeapBlocks();
    for (int i = 0; i < threads; ++i) std::thread(c.thread).join();
    const long kept = LiveHeapBlocks() - before;
    const long others = alsoLeft != nullptr ? alsoLeft() : 0;
    if (kept == 0 && others == 0) continue;
    dprintf(2, "FAILED: first %s %s: %d ended threads left %ld blocks and %ld objects\n", what,
            c.first, threads, kept, others);
    passed = false;
  }
  return passed;
}

}  // namespace leakcheck
