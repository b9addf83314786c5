#include "framework/Command.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/CommandGroups.h"

extern char** environ;

namespace fw {
namespace {

using Clock = std::chrono::steady_clock;

// --- Which lines need a shell -------------------------------------------------------------

// Outside double quotes: anything the shell would expand, redirect, join or treat as a keyword
// or comment. Control characters other than the tab are left to the shell as well: a line feed
// would start a second command.
bool SpecialOutsideQuotes(unsigned char c) {
  if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  return std::string_view("$`\\<>|;&*?[]'()#~={}!^").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

// Inside double quotes the shell still expands `$`, backquotes and backslashes.
bool SpecialInsideQuotes(unsigned char c) {
  if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  return c == '$' || c == '`' || c == '\\';
}

// --- The environment the shell would pass on ----------------------------------------------

bool ValidName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

bool SameDirectory(const char* a, const char* b) {
  struct stat sa {
  }, sb{};
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The environment the shell hands a program, entry for entry and in its order:
// - only variables with valid names, the last value of each name;
// - IFS and OPTIND, when passed in, reset to the shell's defaults, and PPID set to the shell's
//   parent (this process);
// - PWD set to the working directory unless it already names it;
// - in the order of the shell's variable table: 39 chains by a hash of the name, each holding
//   first the variables the shell defines itself (whether passed in or not), latest-defined
//   first, then the others in the order they were first seen.
constexpr int kShellTableSize = 39;
constexpr const char* kShellOwnVariables[] = {"IFS", "MAIL", "MAILPATH", "PATH",
                                              "PS1", "PS2",  "PS4",      "OPTIND"};

int ShellChain(std::string_view name) {
  unsigned hash = static_cast<unsigned char>(name[0]) << 4;
  for (char c : name) hash += static_cast<unsigned char>(c);
  return static_cast<int>(hash % kShellTableSize);
}

// Whether the shell keeps the PWD passed in: it must name the working directory.
bool NamesWorkingDirectory(const std::optional<std::string>& passed) {
  return passed && !passed->empty() && (*passed)[0] == '/' && SameDirectory(passed->c_str(), ".");
}

// The environment block handed to a program, kept with what it was made from so that the next
// command can tell whether it still holds.
struct ShellEnvironmentBlock {
  std::vector<std::string> source;  // the entries of environ it was made from, in order
  pid_t pid = 0;
  std::optional<std::string> passedPwd;  // the last PWD passed in with a valid name
  std::string pwd;                       // what the shell sets PWD to
  std::vector<std::string> entries;
  std::vector<char*> envp;  // into entries, null-terminated

  bool SameSource() const {
    size_t i = 0;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry, ++i) {
      if (i == source.size() || std::strcmp(*entry, source[i].c_str()) != 0) return false;
    }
    return i == source.size();
  }

  // Whether the shell would still set PWD as this block does; asked at each command, so it
  // allocates nothing.
  bool SamePwd() const {
    if (NamesWorkingDirectory(passedPwd)) return *passedPwd == pwd;
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr && pwd == buffer;
  }
};

std::shared_ptr<const ShellEnvironmentBlock> BuildShellEnvironment() {
  auto block = std::make_shared<ShellEnvironmentBlock>();
  std::vector<std::vector<std::string>> chains(kShellTableSize);
  for (const char* name : kShellOwnVariables) {
    auto& chain = chains[ShellChain(name)];
    chain.insert(chain.begin(), name);
  }
  std::map<std::string, std::string, std::less<>> values;  // the passed-on variables
  auto define = [&](std::string_view name, std::string_view value) {
    auto& chain = chains[ShellChain(name)];
    if (std::find(chain.begin(), chain.end(), name) == chain.end()) chain.emplace_back(name);
    values[std::string(name)] = std::string(value);
  };
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    block->source.emplace_back(*entry);
    std::string_view text(*entry);
    size_t equals = text.find('=');
    if (equals == std::string_view::npos || !ValidName(text.substr(0, equals))) continue;
    define(text.substr(0, equals), text.substr(equals + 1));
  }
  auto reset = [&](const char* name, const std::string& value) {
    auto found = values.find(name);
    if (found != values.end()) found->second = value;
  };
  reset("IFS", " \t\n");
  reset("OPTIND", "1");
  block->pid = getpid();
  reset("PPID", std::to_string(block->pid));

  auto passed = values.find("PWD");
  if (passed != values.end()) block->passedPwd = passed->second;
  if (NamesWorkingDirectory(block->passedPwd)) {
    block->pwd = *block->passedPwd;
  } else {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return nullptr;
    block->pwd = buffer;
  }
  define("PWD", block->pwd);

  for (const auto& chain : chains) {
    for (const std::string& name : chain) {
      auto found = values.find(name);
      if (found != values.end()) block->entries.push_back(name + "=" + found->second);
    }
  }
  for (std::string& entry : block->entries) block->envp.push_back(entry.data());
  block->envp.push_back(nullptr);
  return block;
}

// Locks that a command run from a destructor at exit may still take: never destroyed.
static_assert(std::is_trivially_destructible_v<std::mutex>);

// The block is a function of the passed-in entries, this process's id and where PWD points: it
// is made anew only when one of them changed, so a clock running the same command each second
// pays for two stat()s instead of rebuilding the table. Nothing when the working directory
// cannot be found: the shell would complain about that, so the line goes to the shell.
std::shared_ptr<const ShellEnvironmentBlock> ShellEnvironment() {
  static constinit std::mutex mutex;
  // Never destroyed, so that a command run from a static destructor at exit finds it still there;
  // the static pointer keeps it reachable, which leak checkers accept.
  static auto* const cached = new std::shared_ptr<const ShellEnvironmentBlock>;
  std::lock_guard lock(mutex);
  if (*cached && (*cached)->pid == getpid() && (*cached)->SameSource() && (*cached)->SamePwd()) {
    return *cached;
  }
  *cached = BuildShellEnvironment();
  return *cached;
}

// --- Starting ----------------------------------------------------------------------------

struct Started {
  pid_t pid = -1;
  int output = -1;     // our end of the pipe, non-blocking
  int spawnError = 0;  // why the program could not be started
  bool ok() const { return pid > 0; }
};

// Standard output and error on the pipe's write end, standard input from /dev/null. Kept from one
// start to the next: the write end is the same descriptor number each time but for a rare
// change, and building the list costs allocations and several system calls.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  void Output(int fd) {
    if (fd == output_) return;
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, fd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    output_ = fd;
  }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  int output_ = -1;
};

// What Start needs besides its arguments: each refresh starts the same few words with the same
// file actions.
struct StartScratch {
  FileActions actions;
  std::vector<char*> argv;
};

// The thread's kept scratch, made at its first command and given back at its end by the
// destructor of a thread key. Not a thread-local object: a thread runs its thread-local
// destructors before its key destructors, and a thread-local object first made in a key
// destructor (a thread whose first command comes from one) is never destroyed. A key set during
// the key destructors has its destructor called in a further round; only a thread whose first
// command comes in the last round the system allows keeps its scratch. The main thread keeps its
// scratch to the process's end: exit runs no key destructors, and a command from a static
// destructor still uses it. The key's destructor is never unloaded: this library is a static
// one, linked into the program itself.
//
// Neither the pointer nor the flag has a destructor: both can be read until the thread's very
// end. The flag is set once the scratch was given back; a command after that (from a later key
// destructor) builds its own scratch on the stack.
constinit thread_local StartScratch* keptScratch = nullptr;
constinit thread_local bool keptScratchGone = false;

void GiveBackScratch(void* scratch) {
  delete static_cast<StartScratch*>(scratch);
  keptScratch = nullptr;
  keptScratchGone = true;
}

// Made at the process's first command and never deleted; empty when the system has no key left.
std::optional<pthread_key_t> MakeScratchKey() {
  pthread_key_t key;
  if (pthread_key_create(&key, GiveBackScratch) != 0) return std::nullopt;
  return key;
}

// The thread's kept scratch, or null when it is gone or cannot be kept: the caller then uses a
// scratch of its own. A first use that found no memory or key slot tries again next time.
[[gnu::noinline]] StartScratch* KeepScratch() {
  static const std::optional<pthread_key_t> key = MakeScratchKey();
  if (!key) return nullptr;
  auto* scratch = new (std::nothrow) StartScratch;
  if (scratch == nullptr) return nullptr;
  if (pthread_setspecific(*key, scratch) != 0) {
    delete scratch;
    return nullptr;
  }
  return keptScratch = scratch;
}

StartScratch* ThreadScratch() {
  if (StartScratch* scratch = keptScratch) return scratch;
  return keptScratchGone ? nullptr : KeepScratch();
}

// Starts the program in a process group of its own, with standard output and error on one
// pipe and nothing to read on standard input.
Started Start(const char* program, const std::vector<std::string>& args, char* const* envp) {
  Started started;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return started;
  // A fresh pipe end has no status flags beyond its access mode, which F_SETFL leaves alone.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);

  std::optional<StartScratch> own;
  StartScratch* kept = ThreadScratch();
  StartScratch& scratch = kept != nullptr ? *kept : own.emplace();
  FileActions& actions = scratch.actions;
  actions.Output(fds[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);

  std::vector<char*>& argv = scratch.argv;
  argv.clear();
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program, actions.Get(), &attributes, argv.data(), envp);
  posix_spawnattr_destroy(&attributes);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    started.spawnError = rc;
    return started;
  }
  started.pid = pid;
  started.output = fds[0];
  return started;
}

// What the shell says when it cannot start a program named by a path, and its exit status.
ShellOutput CannotStart(const std::string& program, int error) {
  const bool missing = error == ENOENT || error == ENOTDIR;
  const bool notFound = missing || error == ELOOP || error == ENAMETOOLONG;
  std::string why;
  if (missing) {
    why = "not found";
  } else if (const char* description = strerrordesc_np(error)) {
    why = description;  // the C locale's words, as the shell prints them
  } else {
    why = "Unknown error " + std::to_string(error);
  }
  return ShellOutput{"/bin/sh: 1: " + program + ": " + why + "\n", notFound ? 127 : 126};
}

// --- Waiting -----------------------------------------------------------------------------

// Children that outlived even SIGKILL (stuck in the kernel); reaped once they are gone. Never
// destroyed, as the kept shell environment: a command run at exit still reaps and notes them.
constinit std::mutex strayMutex;

std::vector<pid_t>& Strays() {
  static auto* const strays = new std::vector<pid_t>;
  return *strays;
}

void ReapStrays() {
  std::lock_guard lock(strayMutex);
  std::erase_if(Strays(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

using detail::HasEnded;

// What the shell writes to standard error when the program it waited for was ended by a signal:
// the signal's description in the C locale, whatever locale this process is in, " (core
// dumped)" when it left a core, and a line feed. An interrupt and a broken pipe go unremarked:
// the user asked for the one, and the other is how a reader says it has had enough.
std::string SignalMessage(const siginfo_t& ended) {
  if (ended.si_code != CLD_KILLED && ended.si_code != CLD_DUMPED) return {};
  const int signal = ended.si_status;
  if (signal == SIGINT || signal == SIGPIPE) return {};
  std::string message;
  if (const char* description = sigdescr_np(signal)) {
    message = description;
  } else if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
    message = "Real-time signal " + std::to_string(signal - SIGRTMIN);
  } else {
    message = "Unknown signal " + std::to_string(signal);
  }
  if (ended.si_code == CLD_DUMPED) message += " (core dumped)";
  return message + "\n";
}

// The output kept of a command: its first bytes, up to a bound.
void Keep(std::string& out, const char* bytes, size_t count, size_t bound) {
  const size_t room = out.size() < bound ? bound - out.size() : 0;
  out.append(bytes, std::min(count, room));
}

class Run {
 public:
  // `reportSignal`: the program was started directly, so its end by a signal is reported as the
  // shell would have reported it.
  Run(const Started& started, const CommandLimits& limits, detail::CommandGroupRecord& record,
      bool reportSignal)
      : pid_(started.pid),
        output_(started.output),
        limits_(limits),
        record_(record),
        reportSignal_(reportSignal) {}
  ~Run() {
    close(output_);
    if (pidfd_ >= 0) close(pidfd_);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  ShellOutput Finish() {
    ShellOutput result;
    const Clock::time_point start = Clock::now();
    Clock::time_point endedAt;
    if (FirstLook(start + limits_.run, result.output)) {
      Ended(result.output);
      endedAt = Clock::now();
    }
    for (;;) {
      // With a process descriptor, the child is asked about only once that says it ended.
      if (!ended_ && (pidfd_ < 0 || endReported_) && HasEnded(pid_, endInfo_)) {
        Ended(result.output);
        endedAt = Clock::now();
      }
      if (closed_ && ended_) break;
      // A command that ended but whose output is still held open has left a child behind.
      const Clock::time_point until = ended_ ? endedAt + limits_.linger : start + limits_.run;
      if (Clock::now() >= until) {
        result.timedOut = !ended_;
        break;
      }
      Step(until, result.output);
    }
    if (!(closed_ && ended_)) EndGroup(result.output);
    if (!closed_) Drain(result.output);
    result.exitCode = record_.Forget() ? Reap() : UnreapedExitCode();
    return result;
  }

 private:
  // Most commands close their output and end within moments of starting. The first wait is on
  // the output alone, and the process descriptor, a kernel object made for each run, is opened
  // only for a child still running after it. True when the child has ended.
  bool FirstLook(Clock::time_point until, std::string& out) {
    constexpr std::chrono::milliseconds kFirstLook(10);
    pollfd fd = {output_, POLLIN, 0};
    auto wait =
        std::min(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()), kFirstLook);
    poll(&fd, 1, static_cast<int>(std::max<int64_t>(wait.count(), 0)));
    if (fd.revents != 0) closed_ = Drain(out);
    if (closed_ && HasEnded(pid_, endInfo_)) return true;
    // The child is not reaped before Reap, so its id still names it here.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    return false;
  }

  // Waits for output, the end of the child or the time, whichever comes first, and reads.
  void Step(Clock::time_point until, std::string& out) {
    pollfd fds[2];
    nfds_t count = 0;
    if (!closed_) fds[count++] = {output_, POLLIN, 0};
    nfds_t pidAt = count;
    if (!ended_ && pidfd_ >= 0) fds[count++] = {pidfd_, POLLIN, 0};
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    // Without a process descriptor the end of the child is looked for now and then.
    if (!ended_ && pidfd_ < 0) wait = std::min(wait, std::chrono::milliseconds(10));
    poll(fds, count, static_cast<int>(std::max<int64_t>(wait.count(), 0)));
    if (pidAt < count && fds[pidAt].revents != 0) endReported_ = true;
    if (!closed_ && fds[0].revents != 0) closed_ = Drain(out);
  }

  // Keeps what can be read now, up to the bound, and drops the rest; true once the output is
  // closed. A writer as fast as the reading could keep this busy for ever: each call reads at
  // most a full pipe's worth at its largest (1 MiB), which empties the pipe of a writer that
  // has ended, and then lets the caller look at the time.
  bool Drain(std::string& out) {
    constexpr size_t kMostPerCall = 1024 * 1024;
    char buffer[16384];
    for (size_t taken = 0; taken < kMostPerCall;) {
      ssize_t n = read(output_, buffer, sizeof buffer);
      if (n > 0) {
        Keep(out, buffer, static_cast<size_t>(n), limits_.outputBytes);
        taken += static_cast<size_t>(n);
      } else if (n == 0) {
        return true;
      } else if (errno != EINTR) {
        return errno != EAGAIN && errno != EWOULDBLOCK;
      }
    }
    return false;
  }

  // The child ended by itself. The shell would write its word on a signal after everything the
  // program printed, which is all in the pipe by now.
  void Ended(std::string& out) {
    ended_ = true;
    if (!reportSignal_) return;
    const std::string message = SignalMessage(endInfo_);
    if (message.empty()) return;
    if (!closed_) closed_ = Drain(out);
    Keep(out, message.data(), message.size(), limits_.outputBytes);
  }

  // SIGTERM to the whole group, a grace period, then SIGKILL to whatever is left of it.
  void EndGroup(std::string& out) {
    kill(-pid_, SIGTERM);
    const Clock::time_point until = Clock::now() + limits_.grace;
    while (!(closed_ && ended_) && Clock::now() < until) {
      Step(until, out);
      if (!ended_) ended_ = HasEnded(pid_, endInfo_);
    }
    kill(-pid_, SIGKILL);
  }

  // The exit status as the shell reports it: 128 plus the signal for a killed command.
  int Reap() {
    int status = 0;
    const Clock::time_point until = Clock::now() + limits_.grace;
    for (;;) {
      pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) break;
      if (got < 0 && errno != EINTR) return -1;
      if (Clock::now() >= until) {
        std::lock_guard lock(strayMutex);
        Strays().push_back(pid_);
        return 128 + SIGKILL;
      }
      poll(nullptr, 0, 5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The exit status as far as it is known without reaping: the process is being ended, and the
  // leader's id must stay reserved until it goes. A leader not seen to end has been sent SIGKILL.
  int UnreapedExitCode() {
    if (!ended_ && !HasEnded(pid_, endInfo_)) return 128 + SIGKILL;
    return endInfo_.si_code == CLD_EXITED ? endInfo_.si_status : 128 + endInfo_.si_status;
  }

  const pid_t pid_;
  const int output_;
  const CommandLimits limits_;
  detail::CommandGroupRecord& record_;
  const bool reportSignal_;
  siginfo_t endInfo_{};  // how the child ended, once it has
  int pidfd_ = -1;
  bool closed_ = false;
  bool ended_ = false;
  bool endReported_ = false;  // the process descriptor became readable
};

ShellOutput Collect(const Started& started, const CommandLimits& limits,
                    detail::CommandGroupRecord& record, bool reportSignal) {
  if (!started.ok()) return ShellOutput{"", -1};
  return Run(started, limits, record, reportSignal).Finish();
}

}  // namespace

std::optional<std::vector<std::string>> SimpleCommandWords(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char ch : commandLine) {
    const auto c = static_cast<unsigned char>(ch);
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (SpecialInsideQuotes(c)) {
        return std::nullopt;
      } else {
        word += ch;
      }
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (SpecialOutsideQuotes(c)) {
      return std::nullopt;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  // A path, never a bare name (which could be a built-in) nor an assignment.
  if (words.empty() || words[0].find('/') == std::string::npos ||
      words[0].find('=') != std::string::npos) {
    return std::nullopt;
  }
  return words;
}

ShellOutput RunThroughShell(const std::string& commandLine, const CommandLimits& limits) {
  ReapStrays();
  detail::CommandGroupRecord record;
  if (record.Refused()) return ShellOutput{"", -1};  // the process is being ended
  Started started = Start("/bin/sh", {"/bin/sh", "-c", commandLine}, environ);
  record.Started(started.pid);
  // The shell reports on the programs it runs itself; no shell stands above it to report on it.
  return Collect(started, limits, record, false);
}

ShellOutput RunCommand(const std::string& commandLine, const CommandLimits& limits) {
  ReapStrays();
  std::optional<std::vector<std::string>> words = SimpleCommandWords(commandLine);
  std::shared_ptr<const ShellEnvironmentBlock> environment;
  if (words) environment = ShellEnvironment();
  if (!words || !environment) return RunThroughShell(commandLine, limits);

  detail::CommandGroupRecord record;
  if (record.Refused()) return ShellOutput{"", -1};  // the process is being ended
  Started started = Start(words->front().c_str(), *words, environment->envp.data());
  record.Started(started.pid);
  if (started.ok()) return Collect(started, limits, record, true);
  // A file the system cannot execute the shell runs as a script of its own.
  if (started.spawnError == ENOEXEC) return RunThroughShell(commandLine, limits);
  if (started.spawnError == 0) return ShellOutput{"", -1};  // no pipe
  return CannotStart(words->front(), started.spawnError);
}

}  // namespace fw
