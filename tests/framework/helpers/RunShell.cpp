// Stands in for the clock in tests that end the process while a command runs: runs its one
// argument through the framework's Shell and prints what the command printed.
#include <cstdio>

#include "framework/Shell.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s COMMAND-LINE\n", argv[0]);
    return 2;
  }
  fw::Shell shell;
  shell.Execute(argv[1]);
  std::fputs(shell.Result().c_str(), stdout);
  return 0;
}
