#include "framework/CommandGroups.h"

#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <type_traits>

#include "framework/Command.h"

namespace fw::detail {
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
static_assert(std::atomic<pid_t>::is_always_lock_free, "read from a signal handler");
// Nothing here has a destructor (the slots, the flag below, the once flag of the handler's
// installation), so a command run from a destructor at exit, and the handler, find it all whole.
static_assert(std::is_trivially_destructible_v<std::atomic<pid_t>> &&
              std::is_trivially_destructible_v<std::once_flag>);

// Set by the handler: no command starts any more.
std::atomic<bool> ending{false};

// How long the handler gives a command being started to reach its slot, and a group to end on
// SIGTERM before SIGKILL: as for a command over its time.
constexpr long kStartingMs = 250;
constexpr long kGraceMs = std::chrono::milliseconds(CommandLimits{}.grace).count();

// Everything below up to the handler runs inside it: system calls and atomics only.

void NapOneMillisecond() {
  timespec pause{0, 1000000};
  nanosleep(&pause, nullptr);
}

// Checks `done` each millisecond, for at most `ms`.
template <typename Done>
void WaitUntil(Done done, long ms) {
  for (long waited = 0; !done() && waited < ms; ++waited) NapOneMillisecond();
}

bool NoneStarting() {
  for (const auto& slot : groups) {
    if (slot.load() == kStarting) return false;
  }
  return true;
}

// The leader is not reaped here: its id keeps naming the group until SIGKILL has gone out.
bool LeaderEnded(pid_t leader) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno != EINTR;
  }
  return info.si_pid != 0;
}

bool AllLeadersEnded() {
  for (const auto& slot : groups) {
    const pid_t group = slot.load();
    if (group > 0 && !LeaderEnded(group)) return false;
  }
  return true;
}

void SignalEachGroup(int signal) {
  for (const auto& slot : groups) {
    const pid_t group = slot.load();
    if (group > 0) kill(-group, signal);
  }
}

void EndGroupsThenGo(int signal) {
  ending.store(true);
  // A thread starting a command holds these signals off until its group is noted, so when the
  // handler runs on another thread that group is moments away.
  WaitUntil(NoneStarting, kStartingMs);
  SignalEachGroup(SIGTERM);
  WaitUntil(AllLeadersEnded, kGraceMs);
  SignalEachGroup(SIGKILL);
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

CommandGroupRecord::CommandGroupRecord() {
  InstallHandler();
  // The process is being ended: a new command would outlive it.
  while (ending.load()) pause();
  const sigset_t set = EndingSignals();
  holding_ = pthread_sigmask(SIG_BLOCK, &set, &saved_) == 0;
  for (auto& slot : groups) {
    pid_t expected = kFree;
    if (slot.compare_exchange_strong(expected, kStarting)) {
      slot_ = &slot;
      break;
    }
  }
}

CommandGroupRecord::~CommandGroupRecord() {
  if (holding_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  Forget();
}

void CommandGroupRecord::Started(pid_t group) {
  if (group > 0 && slot_) {
    slot_->store(group);
  } else {
    Forget();
  }
  if (holding_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  holding_ = false;
}

void CommandGroupRecord::Forget() {
  if (slot_) slot_->store(kFree);
  slot_ = nullptr;
}

}  // namespace fw::detail
