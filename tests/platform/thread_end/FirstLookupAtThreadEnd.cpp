// Threads whose first lookup by name comes from their own last destructors: a key destructor (a
// pthread_key_create one), which runs after every thread-local destructor of its thread, and a
// thread-local destructor. A thread's lookup counts must be given back at its end all the same:
// the program checks that no thread still holds counts once all have ended and that every lookup
// counted, and CTest runs the normal build's program under valgrind too, where memory definitely
// lost fails it.
//
// A plain program rather than a GoogleTest one, so that valgrind sees nothing but the threads.
#include <pthread.h>
#include <stdio.h>  // dprintf: no stream objects of the C++ library

#include <thread>

#include "platform/CFPlatformTesting.h"

namespace {

constexpr int kThreads = 200;

void LookUp(void*) { CFPlatformResolveFunction("CFHash"); }

pthread_key_t lookUpAtKeyDestruction;

void FirstLookupInKeyDestructor() {
  pthread_setspecific(lookUpAtKeyDestruction, &lookUpAtKeyDestruction);
}

void FirstLookupInThreadLocalDestructor() {
  struct LooksUpWhenDestroyed {
    ~LooksUpWhenDestroyed() { LookUp(nullptr); }
  };
  thread_local LooksUpWhenDestroyed last;
  (void)&last;
}

bool EveryThreadGaveItsCountsBack(const char* what, void (*thread)()) {
  CFPlatformTestResetLookupCounts();
  const CFIndex before = CFPlatformTestThreadsCountingLookups();
  for (int i = 0; i < kThreads; ++i) std::thread(thread).join();
  const CFIndex held = CFPlatformTestThreadsCountingLookups() - before;
  const CFIndex counted = CFPlatformTestLookupCount("CFHash");
  if (held == 0 && counted == kThreads) return true;
  dprintf(2,
          "FAILED: first lookup in a %s: %ld of %d ended threads still hold counts, %ld lookups "
          "counted\n",
          what, static_cast<long>(held), kThreads, static_cast<long>(counted));
  return false;
}

}  // namespace

int main() {
  if (pthread_key_create(&lookUpAtKeyDestruction, LookUp) != 0) return 1;
  const bool keys = EveryThreadGaveItsCountsBack("key destructor", FirstLookupInKeyDestructor);
  const bool threadLocals =
      EveryThreadGaveItsCountsBack("thread-local destructor", FirstLookupInThreadLocalDestructor);
  return keys && threadLocals ? 0 : 1;
}
