// Commands run after a thread's own thread-local objects are gone: from a static destructor, which
// runs at exit after the main thread's thread-local objects and after the statics made later (the
// runner's kept shell environment, the services), and from a thread-local destructor that runs
// after the others of its thread. A runner that still used its destroyed objects would read or
// write freed memory, or hand the program a freed environment: the sanitizer build stops the
// program there, and CTest runs the normal build's program under valgrind where it is installed.
// The program checks by itself that each command still runs and its output comes back.
//
// The argument picks the case: "thread" (a thread that ran commands before, and one whose first
// command is the one at its exit), "exit" (the main thread ran commands before exit),
// "exit-first" (the command at exit is the process's first) or "exit-installed" (as "exit", with
// services installed in place of the real ones, which run the commands).
//
// A plain program rather than a GoogleTest one: what it tests happens after main returns.
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include <memory>
#include <string>
#include <thread>

#include "framework/Command.h"
#include "framework/Shell.h"
#include "tests/support/FakeServices.h"

namespace {

[[noreturn]] void Fail(const char* when, const char* line, const fw::Shell& shell) {
  dprintf(2, "FAILED %s: \"%s\" gave exit code %d and output \"%s\"\n", when, line,
          shell.ErrorCode(), shell.Result().c_str());
  _exit(1);
}

// One line started directly, one through /bin/sh: the two ways the runner starts a program.
void RunCommands(const char* when) {
  for (const char* line : {"/bin/echo hi", "echo hi"}) {
    fw::Shell shell;
    shell.Execute(line);
    if (shell.ErrorCode() != 0 || shell.Result() != "hi\n") Fail(when, line, shell);
  }
}

struct RunsWhenDestroyed {
  const char* when;
  bool armed = false;
  ~RunsWhenDestroyed() {
    if (armed) RunCommands(when);
  }
};

// Made before anything of the framework's, so destroyed after it.
RunsWhenDestroyed runAtExit{"from a static destructor at exit"};

// `warm`: the thread runs commands of its own before it ends, as a clock's worker would.
void RunAtThreadEnd(bool warm) {
  // Made before anything of the framework's on this thread, so destroyed after it.
  thread_local RunsWhenDestroyed runAtThreadEnd{"from a thread-local destructor at thread exit"};
  runAtThreadEnd.armed = true;
  if (warm) RunCommands("on a thread");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc == 2 ? argv[1] : "";
  if (which == "thread") {
    std::thread(RunAtThreadEnd, true).join();
    std::thread(RunAtThreadEnd, false).join();
    return 0;
  }
  if (which == "exit-installed") {
    auto services = std::make_shared<fw::testing::FakeServices>();
    services->shellHook = [](const std::string& line) { return fw::RunCommand(line); };
    fw::Services::Install(services);
  } else if (which != "exit" && which != "exit-first") {
    dprintf(2, "usage: %s thread|exit|exit-first|exit-installed\n", argv[0]);
    return 2;
  }
  if (which != "exit-first") RunCommands("in main");
  runAtExit.armed = true;
  return 0;
}
