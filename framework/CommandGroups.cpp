#include "framework/CommandGroups.h"

#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "framework/Command.h"

namespace fw::detail {

void (*commandGroupTestHook)(CommandGroupMoment) = nullptr;

namespace {

// How a session or a user ends the clock: a logout (SIGTERM, or SIGHUP when the terminal it was
// started from goes away) and Control-C in that terminal.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// A slot holds a group id, or says it is free or that its command is being started.
constexpr pid_t kFree = 0, kStarting = -1;
// Commands running at once, on any threads; the clock runs one at a time. A command that finds
// every slot taken runs unnoted.
constexpr int kSlots = 16;
std::atomic<pid_t> groups[kSlots];

// Set by the handler when it begins: no command starts, and no noted leader is reaped, any more.
std::atomic<bool> ending{false};

// How a command's thread and the handler keep clear of each other. Every access to the slots and
// to `ending` is sequentially consistent, so of two threads that each store to one of them and
// then load the other, at least one sees the other's store.
// - The thread takes its slot before it looks at `ending`; the handler sets `ending` before it
//   reads the slots. Either the thread sees `ending` and starts nothing, or the handler sees the
//   slot and waits for the group to be noted in it.
// - The thread frees its slot before it looks at `ending` again, and reaps the leader only when
//   the handler has not begun. A group id the handler has read from a slot therefore stays
//   reserved, never reaped and handed to another process, while the handler may signal it.

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read and written by a signal handler");
// Nothing here has a destructor (the slots, the flag, the once flag of the handler's
// installation), so a command run from a destructor at exit, and the handler, find it all whole.
static_assert(std::is_trivially_destructible_v<std::atomic<pid_t>> &&
              std::is_trivially_destructible_v<std::atomic<bool>> &&
              std::is_trivially_destructible_v<std::once_flag>);

// How long the handler gives a command being started to reach its slot, and a group to end on
// SIGTERM before SIGKILL: as for a command over its time.
constexpr long kStartingMs = 250;
constexpr long kGraceMs = std::chrono::milliseconds(CommandLimits{}.grace).count();

void AtMoment(CommandGroupMoment moment) {
  if (commandGroupTestHook) commandGroupTestHook(moment);
}

// Everything below up to the handler runs inside it: calls from POSIX's list of
// async-signal-safe functions (and HasEnded, which says why it is safe too), and lock-free
// atomics.

int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Checks `done` about each millisecond until it holds or `ms` have passed. A nap cut short by a
// signal, or longer than asked on a busy machine, does not stretch or shorten the whole wait.
template <typename Done>
void WaitUntil(Done done, long ms) {
  const int64_t deadline = MonotonicMs() + ms;
  while (!done() && MonotonicMs() < deadline) poll(nullptr, 0, 1);
}

bool NoneStarting() {
  for (const auto& slot : groups) {
    if (slot.load() == kStarting) return false;
  }
  return true;
}

// The leaders are not reaped here: their ids keep naming their groups until SIGKILL has gone out.
bool AllLeadersEnded() {
  for (const auto& slot : groups) {
    const pid_t group = slot.load();
    siginfo_t info;
    if (group > 0 && !HasEnded(group, info)) return false;
  }
  return true;
}

void SignalEachGroup(int signal) {
  for (const auto& slot : groups) {
    const pid_t group = slot.load();
    if (group > 0) kill(-group, signal);
  }
}

void EndGroups(long startingMs, long graceMs) {
  ending.store(true);
  // A thread starting a command holds these signals off until its group is noted, so when the
  // handler runs on another thread that group is moments away.
  WaitUntil(NoneStarting, startingMs);
  SignalEachGroup(SIGTERM);
  WaitUntil(AllLeadersEnded, graceMs);
  SignalEachGroup(SIGKILL);
}

void EndGroupsThenGo(int signal) {
  EndGroups(kStartingMs, kGraceMs);
  // Ends the process as the signal would have: it is held off while the handler runs and
  // delivered, with the default handling, when it returns.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// A signal the program handles itself, or ignores (as under nohup), is left as it is.
void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = &EndGroupsThenGo;
    action.sa_mask = EndingSignals();
    action.sa_flags = SA_RESTART;
    for (int signal : kEndingSignals) {
      struct sigaction current {};
      if (sigaction(signal, nullptr, &current) != 0) continue;
      if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
        sigaction(signal, &action, nullptr);
      }
    }
  });
}

}  // namespace

// waitid is not on POSIX's list of async-signal-safe functions, but on Linux it is a plain
// system call: the C library passes the arguments straight to the kernel and keeps no state of
// its own, as for waitpid, which is on the list.
bool HasEnded(pid_t pid, siginfo_t& info) {
  info = siginfo_t{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno != EINTR;
  }
  return info.si_pid != 0;
}

void EndCommandGroupsForTests(long startingMs, long graceMs) { EndGroups(startingMs, graceMs); }

CommandGroupRecord::CommandGroupRecord() {
  InstallHandler();
  const sigset_t set = EndingSignals();
  holding_ = pthread_sigmask(SIG_BLOCK, &set, &saved_) == 0;
  for (auto& slot : groups) {
    pid_t expected = kFree;
    if (slot.compare_exchange_strong(expected, kStarting)) {
      slot_ = &slot;
      break;
    }
  }
  AtMoment(CommandGroupMoment::kSlotTaken);
  // Only now that the slot is taken: see how the thread and the handler keep clear, above.
  if (ending.load()) {
    refused_ = true;
    Free();
    ReleaseSignals();
  }
}

CommandGroupRecord::~CommandGroupRecord() {
  ReleaseSignals();
  Free();
}

void CommandGroupRecord::Started(pid_t group) {
  if (group > 0 && slot_) {
    slot_->store(group);
  } else {
    Free();
  }
  ReleaseSignals();
}

bool CommandGroupRecord::Forget() {
  // A command that ran unnoted was never seen by the handler.
  if (!slot_) return true;
  Free();
  AtMoment(CommandGroupMoment::kSlotFreed);
  // Only now that the slot is free: see how the thread and the handler keep clear, above.
  return !ending.load();
}

void CommandGroupRecord::Free() {
  if (slot_) slot_->store(kFree);
  slot_ = nullptr;
}

void CommandGroupRecord::ReleaseSignals() {
  if (holding_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  holding_ = false;
}

}  // namespace fw::detail
