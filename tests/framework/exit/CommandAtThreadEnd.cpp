// Threads whose first command comes from the thread's body, from a thread-local destructor, and
// from a key destructor (a pthread_key_create one, which runs after every thread-local destructor
// of its thread). What the runner keeps for a thread's next commands must be given back at the
// thread's end whichever came first: the program counts the C++ heap's live blocks before and
// after each case's threads, and CTest runs the normal build's program under valgrind too, where
// memory definitely lost fails it.
//
// A plain program rather than a GoogleTest one: what it tests happens as threads end.
#include <pthread.h>
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include <thread>

#include "framework/Command.h"
#include "tests/support/leakcheck/HeapBlocks.h"

namespace {

constexpr int kThreads = 16;

void RunCommand(const char* when) {
  const fw::ShellOutput result = fw::RunCommand("/bin/echo hi");
  if (result.exitCode == 0 && result.output == "hi\n") return;
  dprintf(2, "FAILED %s: exit code %d, output \"%s\"\n", when, result.exitCode,
          result.output.c_str());
  _exit(1);
}

void InBody() { RunCommand("in the thread's body"); }

void InThreadLocalDestructor() {
  struct RunsWhenDestroyed {
    ~RunsWhenDestroyed() { RunCommand("in a thread-local destructor"); }
  };
  thread_local RunsWhenDestroyed last;
  (void)&last;
}

pthread_key_t runAtKeyDestruction;

void InKeyDestructor() { pthread_setspecific(runAtKeyDestruction, &runAtKeyDestruction); }

struct Case {
  const char* firstCommand;
  void (*thread)();
};

constexpr Case kCases[] = {
    {"in the thread's body", InBody},
    {"in a thread-local destructor", InThreadLocalDestructor},
    {"in a key destructor", InKeyDestructor},
};

}  // namespace

int main() {
  if (pthread_key_create(&runAtKeyDestruction, [](void*) { RunCommand("in a key destructor"); }) !=
      0)
    return 1;
  // What the process keeps once for all threads is made before anything is counted.
  RunCommand("in main");
  bool passed = true;
  for (const Case& c : kCases) {
    const long before = leakcheck::LiveHeapBlocks();
    for (int i = 0; i < kThreads; ++i) std::thread(c.thread).join();
    const long kept = leakcheck::LiveHeapBlocks() - before;
    if (kept == 0) continue;
    dprintf(2, "FAILED: first command %s: %d ended threads left %ld blocks\n", c.firstCommand,
            kThreads, kept);
    passed = false;
  }
  return passed ? 0 : 1;
}
