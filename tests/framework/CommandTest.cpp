// The real command runner: simple lines started directly answer exactly as `/bin/sh -c` does,
// commands that hang are ended within limits that the tests make short, output is kept up to a
// bound, and a process ended by a signal takes its commands with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "framework/Command.h"
#include "framework/CommandGroups.h"
#include "framework/Shell.h"
#include "tests/support/FakeServices.h"

extern char** environ;

namespace fw::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A scratch folder with programs that cannot be started in the ways the shell knows.
class CommandFolder {
 public:
  CommandFolder() {
    char pattern[] = "/tmp/talvenor-command-XXXXXX";
    path_ = mkdtemp(pattern);
    Write("plain", "not a program\n", 0644);
    Write("script", "echo from script \"$1\"\n", 0755);  // no #!: the shell runs it itself
    Write("shebang", "#!/bin/sh\necho shebang \"$@\" >&2\nexit 3\n", 0755);
    // Ends itself with the signal named by its first word, leaving a core (in this folder) only
    // when its second word allows one.
    Write("die", "#!/bin/sh\ncd \"${0%/*}\" || exit\nulimit -c \"${2:-0}\"\nkill -\"$1\" $$\n",
          0755);
    fs::create_directory(path_ / "dir");
    fs::create_symlink(path_ / "loop", path_ / "loop");
  }
  ~CommandFolder() { fs::remove_all(path_); }

  // The line with every %D replaced by the folder's path.
  std::string Expand(std::string line) const {
    for (size_t at; (at = line.find("%D")) != std::string::npos;) line.replace(at, 2, path_);
    return line;
  }

 private:
  void Write(const char* name, const char* text, int mode) {
    std::ofstream(path_ / name) << text;
    fs::permissions(path_ / name, static_cast<fs::perms>(mode));
  }

  fs::path path_;
};

struct LineCase {
  const char* name;
  const char* line;
  bool direct;  // started without a shell
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CommandLikeTheShell : public ::testing::TestWithParam<LineCase> {
 protected:
  // Variables the shell does not pass on as they are (PWD naming a folder other than the
  // working one, the shell's own IFS, OPTIND and PPID, a name the shell cannot hold) or passes
  // on in an order of its own.
  static void SetUpTestSuite() {
    folder = new CommandFolder;
    if (const char* pwd = std::getenv("PWD")) oldPwd = pwd;
    setenv("PWD", "/", 1);
    for (const char* name : kAltered) setenv(name, "7", 1);
    // PATH after PPID, which shares its chain in the shell's table: the shell still lists PATH,
    // one of its own, first.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    unsetenv("PATH");
    setenv("PATH", path.c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete folder;
    setenv("PWD", oldPwd.c_str(), 1);
    for (const char* name : kAltered) unsetenv(name);
  }
  static constexpr const char* kAltered[] = {"IFS", "OPTIND", "PPID", "NOT-A-NAME", "MAILPATH"};
  static inline std::string oldPwd;
  static CommandFolder* folder;
};
CommandFolder* CommandLikeTheShell::folder = nullptr;

// Each line run both ways, side by side: output, error text and exit status are the shell's.
TEST_P(CommandLikeTheShell, AnswersAsTheShellDoes) {
  const std::string line = folder->Expand(GetParam().line);
  EXPECT_EQ(SimpleCommandWords(line).has_value(), GetParam().direct);
  ShellOutput ours = RunCommand(line);
  ShellOutput shell = RunThroughShell(line);
  EXPECT_EQ(ours.output, shell.output);
  EXPECT_EQ(ours.exitCode, shell.exitCode);
  EXPECT_FALSE(ours.timedOut);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLikeTheShell,
    ::testing::Values(
        // Started directly.
        LineCase{"Date", R"(/bin/date -u -d @0 "+%H:%M")", true},
        LineCase{"Calendar", "/usr/bin/cal 2 2024", true},
        LineCase{"QuotedWords", R"(/bin/echo a"b  c"d "" e "x*y?[z]")", true},
        LineCase{"Blanks", "  /bin/echo \t spaced   out  ", true},
        LineCase{"ErrorOutputAndStatus", "/bin/ls /nonexistent-talvenor", true},
        LineCase{"ExitStatus", R"(/bin/sh -c "exit 5")", true},
        LineCase{"WorkingDirectory", "/usr/bin/printenv PWD", true},
        LineCase{"Environment", "/usr/bin/env", true},
        LineCase{"MissingProgram", "/nosuch/prog x", true},
        LineCase{"NotADirectory", "/etc/passwd/x", true},
        LineCase{"NotExecutable", "%D/plain", true}, LineCase{"Directory", "%D/dir", true},
        LineCase{"SymlinkLoop", "%D/loop", true},
        LineCase{"ScriptWithoutInterpreter", "%D/script arg", true},
        LineCase{"ScriptWithInterpreter", "%D/shebang a b", true},
        // Ended by a signal: the shell's word on it, or none for an interrupt or a broken pipe.
        LineCase{"SegmentationFault", "%D/die SEGV", true},
        LineCase{"SegmentationFaultWithCore", "%D/die SEGV unlimited", true},
        LineCase{"Aborted", "%D/die ABRT", true}, LineCase{"Killed", "%D/die KILL", true},
        LineCase{"Terminated", "%D/die TERM", true}, LineCase{"Interrupted", "%D/die INT", true},
        LineCase{"BrokenPipe", "%D/die PIPE", true}, LineCase{"HungUp", "%D/die HUP", true},
        LineCase{"QuitSignal", "%D/die QUIT", true}, LineCase{"BusError", "%D/die BUS", true},
        LineCase{"FloatingPoint", "%D/die FPE", true}, LineCase{"UserSignal", "%D/die USR1", true},
        LineCase{"RealTimeSignal", "%D/die 35", true},
        // Left to the shell.
        LineCase{"BareMissingName", "nosuch x", false}, LineCase{"BuiltIn", "echo -n x", false},
        LineCase{"Variable", "/bin/echo $HOME", false},
        LineCase{"SingleQuotes", "/bin/echo 'a  b'", false},
        LineCase{"Backslash", R"(/bin/echo a\ b)", false},
        LineCase{"Backquotes", "/bin/echo `/bin/echo x`", false},
        LineCase{"Redirection", "/bin/echo a >/dev/null", false},
        LineCase{"Pipe", "/bin/echo a | /usr/bin/tr a b", false},
        LineCase{"Sequence", "/bin/echo a; /bin/echo b", false},
        LineCase{"Glob", "/bin/echo /etc/host*", false},
        LineCase{"Assignment", "A=1 /usr/bin/printenv A", false},
        LineCase{"Unterminated", R"(/bin/echo "open)", false},
        LineCase{"TwoLines", "/bin/echo a\n/bin/echo b", false}, LineCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The shell's word on a signal is about a program it ran; a shell that is ended itself has no
// shell above it to say so, and its output stays as it printed it.
TEST(CommandLikeTheShellTest, ShellEndedBySignalGetsNoWordOfItsOwn) {
  ShellOutput shell = RunThroughShell("/bin/echo before; kill -TERM $$");
  EXPECT_EQ(shell.output, "before\n");
  EXPECT_EQ(shell.exitCode, 128 + SIGTERM);
}

// A program started directly is handed the environment the shell would hand it after every
// change of the variables or of the working directory, however it was made: the block kept from
// the previous command must not outlive any of them.
TEST(CommandEnvironmentTest, FollowsEveryChangeOfVariablesAndWorkingDirectory) {
  const fs::path oldCwd = fs::current_path();
  const char* pwd = std::getenv("PWD");
  const std::string oldPwd = pwd ? pwd : "";
  CommandFolder folder;
  const fs::path first = folder.Expand("%D/dir"), second = folder.Expand("%D/other");
  fs::create_directory(second);
  static char put[] = "TALVENOR_PUT=a";  // putenv keeps the string itself, not a copy

  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"as it is", [] {}},
      {"setenv", [] { setenv("TALVENOR_SET", "1", 1); }},
      {"setenv again", [] { setenv("TALVENOR_SET", "2", 1); }},
      {"putenv", [] { putenv(put); }},
      {"the put string changed in place", [] { put[13] = 'b'; }},
      {"unsetenv", [] { unsetenv("TALVENOR_SET"); }},
      {"chdir with PWD elsewhere", [&] { fs::current_path(first); }},
      {"chdir again", [&] { fs::current_path(second); }},
      {"PWD naming the working directory", [&] { setenv("PWD", second.c_str(), 1); }},
      {"the working directory renamed away from PWD",
       [&] { fs::rename(second, folder.Expand("%D/renamed")); }},
      {"back to the start", [&] { fs::current_path(oldCwd); }},
  };
  for (const Step& step : steps) {
    step.change();
    ShellOutput ours = RunCommand("/usr/bin/env");
    ShellOutput shell = RunThroughShell("/usr/bin/env");
    EXPECT_EQ(ours.output, shell.output) << step.name;
    EXPECT_EQ(ours.exitCode, 0) << step.name;
  }
  unsetenv("TALVENOR_PUT");
  setenv("PWD", oldPwd.c_str(), 1);
}

// The words of a simple line, quotes joined to their neighbours and empty quotes kept.
TEST(SimpleCommandWordsTest, SplitsWordsAndDoubleQuotedWords) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(SimpleCommandWords(R"(/bin/date -u "+%H:%M")"), (Words{"/bin/date", "-u", "+%H:%M"}));
  EXPECT_EQ(SimpleCommandWords(R"( "/bin/echo" a"b c"d "" )"), (Words{"/bin/echo", "ab cd", ""}));
  EXPECT_EQ(SimpleCommandWords("/usr/bin/cal 12 2024"), (Words{"/usr/bin/cal", "12", "2024"}));
}

// Every character with a meaning to the shell sends the line to the shell.
TEST(SimpleCommandWordsTest, LeavesEveryShellCharacterToTheShell) {
  for (char c : std::string("$`\\<>|;&*?['(){}#~!\n")) {
    EXPECT_FALSE(SimpleCommandWords(std::string("/bin/echo a") + c + "b")) << c;
  }
  for (char c : std::string("$`\\")) {
    EXPECT_FALSE(SimpleCommandWords(std::string("/bin/echo \"a") + c + "b\"")) << c;
  }
  EXPECT_FALSE(SimpleCommandWords("date -u"));     // a bare name may be a built-in
  EXPECT_FALSE(SimpleCommandWords("X=/bin/a b"));  // an assignment
  EXPECT_FALSE(SimpleCommandWords(std::string("/bin/echo a\0b", 13)));
}

// --- Commands that hang ----------------------------------------------------------------------

// True while the process exists and has not ended (a zombie has).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Waits a little for a killed process to be gone; killed processes vanish within milliseconds.
bool Gone(pid_t pid) {
  for (auto until = Clock::now() + 2s; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
    if (!Running(pid)) return true;
  }
  return false;
}

// The numbers the command printed after each word, in order ("started 123 child 456").
std::vector<pid_t> PidsAfter(const std::string& output, const std::string& word) {
  std::vector<pid_t> pids;
  std::regex pattern(word + " ([0-9]+)");
  for (std::sregex_iterator it(output.begin(), output.end(), pattern), end; it != end; ++it) {
    pids.push_back(std::stoi((*it)[1]));
  }
  return pids;
}

constexpr CommandLimits kShort{300ms, 200ms, 100ms};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(CommandLimitTest, HangingCommandIsEndedWithEverythingItStarted) {
  const auto start = Clock::now();
  ShellOutput out =
      RunCommand("echo started $$; /bin/sleep 30 & echo child $!; /bin/sleep 30", kShort);
  const double took = Seconds(Clock::now() - start);
  EXPECT_TRUE(out.timedOut);
  EXPECT_EQ(out.exitCode, 128 + SIGTERM);
  EXPECT_GE(took, 0.3);
  EXPECT_LT(took, 2.0);
  // What it printed before it was ended is kept.
  auto shells = PidsAfter(out.output, "started");
  auto children = PidsAfter(out.output, "child");
  ASSERT_EQ(shells.size(), 1u) << out.output;
  ASSERT_EQ(children.size(), 1u) << out.output;
  EXPECT_TRUE(Gone(shells[0]));
  EXPECT_TRUE(Gone(children[0]));
}

TEST(CommandLimitTest, CommandThatIgnoresTerminationIsKilled) {
  const auto start = Clock::now();
  ShellOutput out = RunCommand("trap '' TERM; echo started $$; /bin/sleep 30", kShort);
  const double took = Seconds(Clock::now() - start);
  EXPECT_TRUE(out.timedOut);
  EXPECT_GE(took, 0.5);  // the limit, then the grace period
  EXPECT_LT(took, 2.5);
  auto shells = PidsAfter(out.output, "started");
  ASSERT_EQ(shells.size(), 1u) << out.output;
  EXPECT_TRUE(Gone(shells[0]));
}

TEST(CommandLimitTest, DirectlyStartedProgramIsEndedToo) {
  ShellOutput out = RunCommand("/bin/sleep 30", kShort);
  EXPECT_TRUE(out.timedOut);
  EXPECT_EQ(out.output, "");
  EXPECT_EQ(out.exitCode, 128 + SIGTERM);
}

// A command that exits but leaves a child holding its output does not stall the caller until
// the limit: the child is ended shortly after.
TEST(CommandLimitTest, ChildHoldingTheOutputAfterTheCommandExitedIsEnded) {
  const auto start = Clock::now();
  ShellOutput out = RunCommand("/bin/sleep 30 & echo child $!", CommandLimits{10s, 200ms, 100ms});
  EXPECT_LT(Seconds(Clock::now() - start), 2.0);
  EXPECT_FALSE(out.timedOut);
  EXPECT_EQ(out.exitCode, 0);
  auto children = PidsAfter(out.output, "child");
  ASSERT_EQ(children.size(), 1u) << out.output;
  EXPECT_TRUE(Gone(children[0]));
}

// A command that closes its output well before it ends is waited for, not taken as ended
// when the output closes: its own status is reported, and its time is not cut short.
TEST(CommandLimitTest, CommandClosingItsOutputEarlyIsWaitedFor) {
  const auto start = Clock::now();
  ShellOutput out = RunCommand("echo early; exec >&- 2>&-; /bin/sleep 0.3; exit 3",
                               CommandLimits{10s, 200ms, 100ms});
  EXPECT_GE(Seconds(Clock::now() - start), 0.3);
  EXPECT_LT(Seconds(Clock::now() - start), 2.0);
  EXPECT_FALSE(out.timedOut);
  EXPECT_EQ(out.exitCode, 3);
  EXPECT_EQ(out.output, "early\n");
}

// Output larger than a pipe holds is read while the command runs, not after, also beyond the
// bound, where it is dropped: the command runs to its end and its status is its own.
TEST(CommandLimitTest, LongOutputIsReadWhileTheCommandRuns) {
  std::string printed;  // 1,288,895 bytes
  for (int i = 1; i <= 200000; ++i) printed += std::to_string(i) + "\n";
  const size_t bound = CommandLimits{}.outputBytes;
  ASSERT_GT(printed.size(), bound);
  ShellOutput out = RunCommand("/usr/bin/seq 1 200000");
  EXPECT_FALSE(out.timedOut);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.output.size(), bound);
  EXPECT_TRUE(out.output == printed.substr(0, bound)) << out.output.substr(0, 100);
}

// --- Output beyond the bound -------------------------------------------------------------

struct BoundCase {
  const char* name;
  const char* line;
  size_t bound;
  std::string kept;
  int exitCode;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class CommandOutputBoundTest : public ::testing::TestWithParam<BoundCase> {};

// The first bytes up to the bound are kept and the rest is read and dropped, also from a
// command that prints without end, which is still ended by its time limit.
TEST_P(CommandOutputBoundTest, KeepsTheFirstBytesUpToTheBound) {
  CommandLimits limits = kShort;
  limits.outputBytes = GetParam().bound;
  const auto start = Clock::now();
  ShellOutput out = RunCommand(GetParam().line, limits);
  EXPECT_LT(Seconds(Clock::now() - start), 2.0);
  EXPECT_EQ(out.output.size(), GetParam().kept.size());
  EXPECT_TRUE(out.output == GetParam().kept) << out.output.substr(0, 100);
  EXPECT_EQ(out.exitCode, GetParam().exitCode);
}

std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  while (times-- > 0) out += text;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CommandOutputBoundTest,
    ::testing::Values(BoundCase{"UnderTheBound", "/usr/bin/printf 123456789", 10, "123456789", 0},
                      BoundCase{"AtTheBound", "/usr/bin/printf 1234567890", 10, "1234567890", 0},
                      BoundCase{"OverTheBound", "/usr/bin/printf 12345678901", 10, "1234567890", 0},
                      BoundCase{"ThroughTheShell", "/usr/bin/printf 1234567890; echo more", 10,
                                "1234567890", 0},
                      BoundCase{"WithoutEnd", "/usr/bin/yes", CommandLimits{}.outputBytes,
                                Repeated("y\n", CommandLimits{}.outputBytes / 2), 128 + SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLimitTest, NothingToReadOnStandardInput) {
  ShellOutput out = RunCommand("/bin/cat", kShort);
  EXPECT_FALSE(out.timedOut);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.output, "");
}

// --- The process ended while a command runs ------------------------------------------------

// Starts the stand-in for the clock with the default handling of the signals that end it, as a
// session starts the clock.
pid_t StartClockStandIn(const std::string& commandLine) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&defaults, signal);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string program = TALVENOR_RUN_SHELL_HELPER, line = commandLine;
  char* argv[] = {program.data(), line.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// The numbers in the file, once it is there (the command writes it in one go).
std::vector<pid_t> WaitForIds(const fs::path& file) {
  for (auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(5ms)) {
    std::ifstream in(file);
    std::vector<pid_t> ids;
    for (pid_t id; in >> id;) ids.push_back(id);
    if (!ids.empty()) return ids;
  }
  return {};
}

// How the process ended, or nothing when it has not within a few seconds.
std::optional<int> WaitForEnd(pid_t pid) {
  for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(5ms)) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
  }
  return std::nullopt;
}

struct EndedCase {
  const char* name;
  int signal;
  const char* line;  // writes the ids of the shell (its group) and its child to %D/ids
};

void PrintTo(const EndedCase& c, std::ostream* os) { *os << c.name; }

class ProcessEndedTest : public ::testing::TestWithParam<EndedCase> {};

// A logout ends the clock while a command hangs: the command's whole group goes too, also when
// it ignores SIGTERM, and the clock itself goes as the signal says.
TEST_P(ProcessEndedTest, CommandGroupGoesWithIt) {
  CommandFolder folder;
  const pid_t clock = StartClockStandIn(folder.Expand(GetParam().line));
  ASSERT_GT(clock, 0);
  const std::vector<pid_t> ids = WaitForIds(folder.Expand("%D/ids"));
  ASSERT_EQ(ids.size(), 2u);
  kill(clock, GetParam().signal);
  const std::optional<int> status = WaitForEnd(clock);
  if (!status) kill(clock, SIGKILL);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam().signal) << *status;
  EXPECT_TRUE(Gone(ids[0]));
  EXPECT_TRUE(Gone(ids[1]));
  if (Running(ids[0]) || Running(ids[1])) kill(-ids[0], SIGKILL);  // nothing left behind
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ProcessEndedTest,
    ::testing::Values(
        EndedCase{"Terminated", SIGTERM,
                  "/bin/sleep 30 & echo $$ $! >%D/ids.new && /bin/mv %D/ids.new %D/ids; wait"},
        EndedCase{"HungUp", SIGHUP,
                  "/bin/sleep 30 & echo $$ $! >%D/ids.new && /bin/mv %D/ids.new %D/ids; wait"},
        EndedCase{"Interrupted", SIGINT,
                  "/bin/sleep 30 & echo $$ $! >%D/ids.new && /bin/mv %D/ids.new %D/ids; wait"},
        EndedCase{"CommandIgnoresTermination", SIGTERM,
                  "trap '' TERM; /bin/sleep 30 & echo $$ $! >%D/ids.new && "
                  "/bin/mv %D/ids.new %D/ids; wait"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The handler beginning at the moments where the order decides --------------------------
// The handler may begin on another thread at any moment of a command's run. At two moments the
// order of the command's own steps decides what it finds: just after the command took its slot,
// and just after the command freed it. The hook begins the handler's work at exactly those
// moments. Each case runs in a process of its own: the handler's work cannot be undone.

struct HandlerMomentCase {
  const char* name;
  const char* line;  // prints the id of the command's leader first
};

void PrintTo(const HandlerMomentCase& c, std::ostream* os) { *os << c.name; }

class CommandHandlerMomentDeathTest : public ::testing::TestWithParam<HandlerMomentCase> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // Sets the hook to begin the handler's work at `moment`, without waiting out any bound.
  template <detail::CommandGroupMoment moment>
  static void BeginHandlerAt() {
    detail::commandGroupTestHook = [](detail::CommandGroupMoment now) {
      if (now == moment) detail::EndCommandGroupsForTests(0, 0);
    };
  }

  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  }
};

// Otherwise a command could start after the handler looked for one, and outlive the process.
TEST_P(CommandHandlerMomentDeathTest, CommandIsNotStartedOnceTheHandlerHasBegun) {
  EXPECT_EXIT(
      {
        BeginHandlerAt<detail::CommandGroupMoment::kSlotTaken>();
        const ShellOutput out = RunCommand(GetParam().line, kShort);
        if (out.exitCode != -1 || !out.output.empty()) {
          Fail("started: exit code " + std::to_string(out.exitCode) + ", output " + out.output);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Otherwise the handler could signal the group by an id that the reaping had freed for another
// process in the meantime.
TEST_P(CommandHandlerMomentDeathTest, LeaderStaysUnreapedOnceTheHandlerHasBegun) {
  EXPECT_EXIT(
      {
        BeginHandlerAt<detail::CommandGroupMoment::kSlotFreed>();
        const ShellOutput out = RunCommand(GetParam().line, kShort);
        const pid_t leader = static_cast<pid_t>(std::atoi(out.output.c_str()));
        if (out.exitCode != 0 || leader <= 0) {
          Fail("exit code " + std::to_string(out.exitCode) + ", output " + out.output);
        }
        siginfo_t info{};
        if (!detail::HasEnded(leader, info) || info.si_pid != leader) Fail("the leader was reaped");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(StartedWays, CommandHandlerMomentDeathTest,
                         ::testing::Values(HandlerMomentCase{"Directly",
                                                             "/bin/cat /proc/self/stat"},
                                           HandlerMomentCase{"ThroughTheShell", "echo $$"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- What the framework's Shell makes of a command ended for its time --------------------
// Only what the command printed until then, nothing of its own.

struct TimedOutCase {
  const char* name;
  ShellOutput output;
  const char* result;
};

void PrintTo(const TimedOutCase& c, std::ostream* os) { *os << c.name; }

class ShellTimedOutTest : public FrameworkTest,
                          public ::testing::WithParamInterface<TimedOutCase> {};

TEST_P(ShellTimedOutTest, ShowsWhatWasPrinted) {
  services->shellHook = [](const std::string&) { return GetParam().output; };
  Shell shell;
  shell.Execute("/bin/date");
  EXPECT_EQ(shell.Result(), GetParam().result);
  EXPECT_EQ(shell.ErrorCode(), GetParam().output.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ShellTimedOutTest,
                         ::testing::Values(TimedOutCase{"NothingPrinted", {"", 143, true}, ""},
                                           TimedOutCase{
                                               "SomethingPrinted", {"12:3", 143, true}, "12:3"},
                                           TimedOutCase{"FinishedSilently", {"", 0, false}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fw::testing
