#pragma once

// The framework's own plumbing for commands; never included by the application.

#include <signal.h>
#include <sys/types.h>

#include <atomic>

namespace fw::detail {

// Notes the process group of one command from its start until just before its leader is reaped,
// where a handler of SIGTERM, SIGHUP and SIGINT finds it: a process ended by one of them (a
// logout, a closed terminal, Control-C) first ends the groups of the commands it is running, as
// a command over its time is ended (SIGTERM, a grace period, SIGKILL), then goes as the signal
// says. Without it the commands would run on under init. The handler is installed with the first
// record for each of the signals whose handling the program has left at the default.
class CommandGroupRecord {
 public:
  // Made right before the start: from here to Started, this thread holds the three signals off,
  // so that the handler never runs between the start and the noting of the group.
  CommandGroupRecord();
  ~CommandGroupRecord();
  CommandGroupRecord(const CommandGroupRecord&) = delete;
  CommandGroupRecord& operator=(const CommandGroupRecord&) = delete;

  // The started command's process group, or 0 or less when nothing was started.
  void Started(pid_t group);
  // Before the leader is reaped, after which its id may name another group.
  void Forget();

 private:
  std::atomic<pid_t>* slot_ = nullptr;
  sigset_t saved_{};
  bool holding_ = false;
};

}  // namespace fw::detail
