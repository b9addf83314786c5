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
  // so that the handler never runs on it between the start and the noting of the group.
  CommandGroupRecord();
  ~CommandGroupRecord();
  CommandGroupRecord(const CommandGroupRecord&) = delete;
  CommandGroupRecord& operator=(const CommandGroupRecord&) = delete;

  // The handler has begun, and the process is being ended: the command must not be started, as
  // it would outlive the process.
  bool Refused() const { return refused_; }
  // The started command's process group, or 0 or less when nothing was started.
  void Started(pid_t group);
  // Right before the leader would be reaped, after which its id may name another group. False
  // when the handler has begun: it may still be about to signal the group by that id, so the
  // leader must stay unreaped, its id reserved, until the process ends.
  [[nodiscard]] bool Forget();

 private:
  void Free();
  void ReleaseSignals();

  std::atomic<pid_t>* slot_ = nullptr;
  sigset_t saved_{};
  bool holding_ = false;
  bool refused_ = false;
};

// True once the child has ended, with how it ended in `info`. It is not reaped, so its id, and
// that of the group it leads, stay reserved. Safe in a signal handler.
bool HasEnded(pid_t pid, siginfo_t& info);

// For tests: the moments at which the order of a command's steps decides what a handler that
// begins on another thread finds. The slot has just been taken, before the command is started;
// the slot has just been freed, before the leader is reaped.
enum class CommandGroupMoment { kSlotTaken, kSlotFreed };
// When set, called on the command's thread at each of those moments: a test begins the handler's
// work there, as if the signal had come in on another thread just then.
extern void (*commandGroupTestHook)(CommandGroupMoment);
// The handler's work, up to the end of the process, with bounds of the caller's on the waits for
// commands being started and for groups to end after SIGTERM. The process stays ending, with no
// command starting any more: only a test's process of its own may call it.
void EndCommandGroupsForTests(long startingMs, long graceMs);

}  // namespace fw::detail
