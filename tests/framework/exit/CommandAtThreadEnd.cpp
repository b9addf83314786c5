// Threads whose first command comes from the thread's body, from a thread-local destructor, and
// from a key destructor (a pthread_key_create one, which runs after every thread-local destructor
// of its thread). What the runner keeps for a thread's next commands must be given back at the
// thread's end whichever came first: the program counts the C++ heap's live blocks before and
// after each case's threads, and CTest runs the normal build's program under valgrind too, where
// memory definitely lost fails it.
//
// A plain program rather than a GoogleTest one: what it tests happens as threads end.
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include "framework/Command.h"
#include "tests/support/leakcheck/ThreadEnds.h"

namespace {

constexpr int kThreads = 16;

void RunCommand(const char* when) {
  const fw::ShellOutput result = fw::RunCommand("/bin/echo hi");
  if (result.exitCode == 0 && result.output == "hi\n") return;
  dprintf(2, "FAILED %s: exit code %d, output \"%s\"\n", when, result.exitCode,
          result.output.c_str());
  _exit(1);
}

}  // namespace

int main() { return leakcheck::EndedThreadsGiveBackAll("command", kThreads, RunCommand) ? 0 : 1; }
