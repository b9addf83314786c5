#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "framework/Services.h"

namespace fw {

// How long a command may keep the caller waiting, and how it is ended when it runs over.
struct CommandLimits {
  // From the start to its exit and the end of its output. A healthy `date` or `cal` is done in
  // a few milliseconds, and well under a second on a machine that is swapping or waking with a
  // cold disk cache; three seconds leave room for that several times over, while a command that
  // hangs holds the clock up for no more than about two refreshes.
  std::chrono::milliseconds run{3000};
  // Between SIGTERM and SIGKILL to its process group.
  std::chrono::milliseconds grace{250};
  // How long output may stay open after the command exited (a background child holding it).
  std::chrono::milliseconds linger{100};
  // The most of a command's output that is kept; the rest is read and dropped, so that the
  // command never waits on a full pipe and runs to its end (or its time limit). The clock's
  // `date` prints 6 bytes and a month of `cal` about 190 (a whole year 2.2 KB): 64 KiB is
  // hundreds of times that and one pipe's worth, a trifle of memory, and a label lays it out in
  // tens of milliseconds, where a mebibyte would take most of a second at every refresh.
  size_t outputBytes = 64 * 1024;
};

// The words of a command line that needs nothing of a shell: words and double-quoted words
// without `$`, backquote, backslash, redirection, pipe, `;`, `&`, glob characters or single
// quotes, the first of them a path to the program. Nothing for any other line. A bare program
// name is left to the shell, which may answer it with a built-in command of its own.
std::optional<std::vector<std::string>> SimpleCommandWords(const std::string& commandLine);

// Runs a command line as `/bin/sh -c` would, with standard output and error merged: a simple
// line starts its program directly, with the shell's own answer when the program cannot be
// started, and with the shell's word on a program that a signal ended ("Segmentation fault" and
// the like); any other line goes to `/bin/sh -c`. A command that runs over its limit is ended
// with everything it started, and the output it printed so far is kept. While it runs, a
// SIGTERM, SIGHUP or SIGINT that ends this process ends the command's process group first; once
// the process is being ended so, a command is no longer started (exit code -1, no output).
ShellOutput RunCommand(const std::string& commandLine, const CommandLimits& limits = {});

// Runs the line through `/bin/sh -c`, whatever it holds.
ShellOutput RunThroughShell(const std::string& commandLine, const CommandLimits& limits = {});

}  // namespace fw
