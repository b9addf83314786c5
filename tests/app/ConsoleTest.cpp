/*
 * Tests the console clock window: how it shows the date command's output, how it is built and
 * placed, the refresh timer's cadence and how a refresh puts the window back in place, and the
 * Command-Q poll. The poll runs from the refresh and from the key-down handler of the console,
 * calendar and About windows; CommandQTest checks its whole truth table over Command, the Q key
 * and front-most at each of these sites. CommandQShortCircuitTest swaps in AskRecordingServices to
 * check the order in which the poll asks and where it stops.
 */
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/app/AppTestSupport.h"

namespace talvenor::testing {
namespace {

using ConsoleTest = AppTest;

// A date command result and the label text it must give.
struct OutputCase {
  const char* name;
  fw::ShellOutput output;
  const char* shown;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class ConsoleOutputTest : public AppTest, public ::testing::WithParamInterface<OutputCase> {};

// Whatever the date command prints is shown, less every carriage return and line feed, on
// opening and at each refresh. Each refresh also puts the label back in the System font.
TEST_P(ConsoleOutputTest, ShowsTheOutputWithoutLineEnds) {
  // Set before OpenClock so the refresh that opening runs already uses it.
  services->shellResults[kDateCommand] = GetParam().output;
  auto console = OpenClock();
  auto& label = fw::NotNil(console->textTime());
  EXPECT_EQ(label.Text(), GetParam().shown);

  // Text and font are changed by hand so the refresh at 1000 ms must set both again.
  label.SetText("00:00");
  label.SetTextFont("Monaco");
  services->Advance(1000);
  EXPECT_EQ(label.Text(), GetParam().shown);
  EXPECT_EQ(label.TextFont(), "System");
}

// Line ends go wherever they are, not just at the end: "1\r2:\n3\r\n4\n" becomes "12:34". The exit
// code is not looked at, so a missing date command shows the shell's error line.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ConsoleOutputTest,
    ::testing::Values(OutputCase{"LineFeed", {"12:34\n", 0}, "12:34"},
                      OutputCase{"CarriageReturnLineFeed", {"12:34\r\n", 0}, "12:34"},
                      OutputCase{"LineEndsInside", {"1\r2:\n3\r\n4\n", 0}, "12:34"},
                      OutputCase{"Empty", {"", 0}, ""},
                      OutputCase{"MissingDate",
                                 {"sh: 1: /bin/date: not found\n", 127},
                                 "sh: 1: /bin/date: not found"}),
    [](const auto& info) { return std::string(info.param.name); });

// Constructor() runs the window's opening, so before holds the text as built and the label
// afterwards holds the time from the one date run.
TEST_F(ConsoleTest, ShowsPlaceholderUntilOpenAndTheTimeRightAfter) {
  // Looks at the label just before the window's own opening runs.
  class ProbeConsole : public windows::Console {
   public:
    void Event_Open() override {
      before = fw::NotNil(textTime()).Text();
      Console::Event_Open();
    }
    std::string before;
  };
  services->shellResults[kDateCommand] = {"09:41\n", 0};
  auto console = std::make_shared<ProbeConsole>();
  console->Constructor();
  EXPECT_EQ(console->before, "00/00/00");
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), "09:41");
  EXPECT_EQ(DateRuns(), 1);
}

// The help text separates its paragraphs with "\r\r".
TEST_F(ConsoleTest, WindowAndLabelAsBuilt) {
  auto console = OpenClock();
  EXPECT_EQ(console->Title(), "UTC");
  EXPECT_EQ(console->Width(), 60);
  EXPECT_EQ(console->Height(), 20);
  EXPECT_FALSE(console->HasCloseButton());
  EXPECT_FALSE(console->Resizeable());
  EXPECT_TRUE(console->HasMinimizeButton());
  auto& label = fw::NotNil(console->textTime());
  EXPECT_EQ(label.Width(), 60);
  EXPECT_EQ(label.Height(), 20);
  EXPECT_EQ(label.TextAlign(), 1);
  EXPECT_EQ(label.TextSize(), 12.0);
  EXPECT_EQ(label.HelpTag(),
            "Click this window to view the date.\r\r"
            "Command Shift click this window to see a quick 90 day calendar.\r\r"
            "Control click this window to get a menu to control Talvenor.");
  EXPECT_TRUE(console->timerMain());
  EXPECT_TRUE(console->ContextualMenu1());
}

// Right edge on the available area's right: 1600 - 60 = 1540, top at availTop.
TEST_F(ConsoleTest, PlacedAtTheTopRightOfTheAvailableArea) {
  services->screens[0].availWidth = 1600;
  services->screens[0].availTop = 30;
  auto console = OpenClock();
  EXPECT_EQ(console->Left(), 1600 - 60);
  EXPECT_EQ(console->Top(), 30);
}

// One refresh on opening, the next one period later, then a period plus the 700 ms pause apart.
TEST_F(ConsoleTest, RefreshCadence) {
  // Trace: run 1 at opening; run 2 at 1000, then the 700 ms pause takes the clock to 1700; the
  // timer counts its period from there, so run 3 comes at 2700.
  OpenClock();
  EXPECT_EQ(DateRuns(), 1);
  services->Advance(999);
  EXPECT_EQ(DateRuns(), 1);
  services->Advance(1);
  EXPECT_EQ(DateRuns(), 2);
  EXPECT_EQ(services->sleeps, std::vector<int>{700});
  services->Advance(999);  // the pause already moved the clock 700 ms
  EXPECT_EQ(DateRuns(), 2);
  services->Advance(1);
  EXPECT_EQ(DateRuns(), 3);
}

TEST_F(ConsoleTest, RefreshShowsTheNewTime) {
  auto console = OpenClock();
  services->shellResults[kDateCommand] = {"12:35\n", 0};
  services->Advance(1000);
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), "12:35");
}

// A moved left edge makes the refresh put back both left and top.
TEST_F(ConsoleTest, MovedLeftEdgeIsPutBackTopIncluded) {
  auto console = OpenClock();
  console->SetLeft(100);
  console->SetTop(400);
  services->Advance(1000);
  EXPECT_EQ(console->Left(), AvailableWidth() - 60);
  EXPECT_EQ(console->Top(), AvailableTop());
}

// With only the top moved, the refresh sets the left edge again and leaves the top where the user
// put it.
TEST_F(ConsoleTest, MovedTopAloneStays) {
  auto console = OpenClock();
  console->SetTop(400);
  services->Advance(1000);
  EXPECT_EQ(console->Top(), 400);
  EXPECT_EQ(console->Left(), AvailableWidth() - 60);
}

// The new screen width is read at the refresh: 1280 - 60 = 1220.
TEST_F(ConsoleTest, ScreenChangeMovesTheWindowAtTheNextRefresh) {
  auto console = OpenClock();
  services->screens[0].availWidth = 1280;
  services->Advance(1000);
  EXPECT_EQ(console->Left(), 1280 - 60);
}

// --- The Command-Q poll, in each place that runs it.

enum class PollSite { kRefresh, kConsoleKey, kCalendarKey, kAboutKey };

// One combination of the poll's three facts and whether it must quit.
struct PollCase {
  bool command;
  bool q;
  bool frontmost;
  bool quits;
};

void PrintTo(const PollCase& c, std::ostream* os) {
  *os << (c.command ? "Command" : "") << (c.q ? "Q" : "") << (c.frontmost ? "Front" : "Back");
}

// All eight combinations; only the last, with all three true, quits.
const PollCase kPollCases[] = {
    {false, false, false, false}, {false, false, true, false}, {false, true, false, false},
    {false, true, true, false},   {true, false, false, false}, {true, false, true, false},
    {true, true, false, false},   {true, true, true, true},
};

class CommandQTest : public AppTest,
                     public ::testing::WithParamInterface<std::tuple<PollSite, PollCase>> {};

// site picks which code runs the poll; the key handlers answer false even when the poll quits.
TEST_P(CommandQTest, QuitsOnlyWithCommandAndQDownWhileFrontmost) {
  const auto [site, c] = GetParam();
  auto console = OpenClock();
  services->commandDown = c.command;
  if (c.q) services->keysDown.insert(kQKey);
  services->frontmost = c.frontmost;

  switch (site) {
    case PollSite::kRefresh:
      services->Advance(1000);
      break;
    case PollSite::kConsoleKey:
      EXPECT_FALSE(console->Event_KeyDown("q"));
      break;
    case PollSite::kCalendarKey:
      EXPECT_FALSE(fw::NotNil(calwindow()).Event_KeyDown("q"));
      break;
    case PollSite::kAboutKey:
      EXPECT_FALSE(fw::NotNil(AboutWindow()).Event_KeyDown("q"));
      break;
  }
  // Quit with code 0 when expected, otherwise no quit at all.
  EXPECT_EQ(services->quitCode, c.quits ? std::optional<int>(0) : std::nullopt);
}

// Indexed by the PollSite value, so its order must follow the enum's.
const char* const kSiteNames[] = {"Refresh", "ConsoleKey", "CalendarKey", "AboutKey"};

void PrintTo(PollSite site, std::ostream* os) { *os << kSiteNames[static_cast<int>(site)]; }

// Builds names such as "Refresh_Command_Q_Front" from the site and the three facts.
std::string PollCaseName(const ::testing::TestParamInfo<std::tuple<PollSite, PollCase>>& info) {
  const PollCase& c = std::get<1>(info.param);
  return std::string(kSiteNames[static_cast<int>(std::get<0>(info.param))]) +
         (c.command ? "_Command" : "_NoCommand") + (c.q ? "_Q" : "_NoQ") +
         (c.frontmost ? "_Front" : "_Back");
}

// Four sites times eight cases give 32 tests.
INSTANTIATE_TEST_SUITE_P(
    TruthTable, CommandQTest,
    ::testing::Combine(::testing::Values(PollSite::kRefresh, PollSite::kConsoleKey,
                                         PollSite::kCalendarKey, PollSite::kAboutKey),
                       ::testing::ValuesIn(kPollCases)),
    PollCaseName);

// Records, in order, which of the poll's three facts were asked for.
class AskRecordingServices : public fw::testing::FakeServices {
 public:
  // Each override records the question, then answers as FakeServices does, so the fields a test
  // sets still decide the answer.
  bool AsyncCommandKey() override {
    asked.push_back("Command");
    return FakeServices::AsyncCommandKey();
  }
  bool AsyncKeyDown(int macKeyCode) override {
    asked.push_back("Key" + std::to_string(macKeyCode));
    return FakeServices::AsyncKeyDown(macKeyCode);
  }
  bool IsFrontmost() override {
    asked.push_back("Frontmost");
    return FakeServices::IsFrontmost();
  }
  std::vector<std::string> asked;
};

// Which keys are down and the questions the poll must ask, in order.
struct ShortCircuitCase {
  bool command;
  bool q;
  std::vector<std::string> asked;
};

void PrintTo(const ShortCircuitCase& c, std::ostream* os) {
  *os << (c.command ? "Command" : "") << (c.q ? "Q" : "");
}

class CommandQShortCircuitTest
    : public AppTest,
      public ::testing::WithParamInterface<std::tuple<PollSite, ShortCircuitCase>> {
 protected:
  // After AppTest::SetUp, the recording object replaces services both in the fixture and in what
  // the app calls, so fields the test sets later reach the object that records.
  void SetUp() override {
    AppTest::SetUp();
    recording = std::make_shared<AskRecordingServices>();
    services = recording;
    fw::Services::Install(services);
  }

  std::shared_ptr<AskRecordingServices> recording;
};

// The poll asks left to right and stops at the first fact that fails: the front-most state is
// asked only with Command and Q both down, Q only with Command down.
TEST_P(CommandQShortCircuitTest, AsksOnlyUntilTheFirstFactFails) {
  const auto [site, c] = GetParam();
  auto console = OpenClock();
  services->commandDown = c.command;
  if (c.q) services->keysDown.insert(kQKey);
  // Not front-most, so no case quits; the last case still asks the front-most question.
  services->frontmost = false;
  // Cleared after opening so that only the poll's questions remain.
  recording->asked.clear();

  switch (site) {
    case PollSite::kRefresh:
      services->Advance(1000);
      break;
    case PollSite::kConsoleKey:
      console->Event_KeyDown("q");
      break;
    case PollSite::kCalendarKey: {
      auto calendar = calwindow();
      recording->asked.clear();  // building the calendar is not the poll
      fw::NotNil(calendar).Event_KeyDown("q");
      break;
    }
    case PollSite::kAboutKey: {
      auto about = AboutWindow();
      // As for the calendar: building the About window is not part of the poll.
      recording->asked.clear();
      fw::NotNil(about).Event_KeyDown("q");
      break;
    }
  }
  EXPECT_EQ(recording->asked, c.asked);
}

std::string ShortCircuitName(
    const ::testing::TestParamInfo<std::tuple<PollSite, ShortCircuitCase>>& info) {
  const ShortCircuitCase& c = std::get<1>(info.param);
  return std::string(kSiteNames[static_cast<int>(std::get<0>(info.param))]) +
         (c.command ? "_Command" : "_NoCommand") + (c.q ? "_Q" : "_NoQ");
}

// The case with neither key down is left out, as it would ask only "Command", the same as the
// first case.
INSTANTIATE_TEST_SUITE_P(
    AskingOrder, CommandQShortCircuitTest,
    ::testing::Combine(::testing::Values(PollSite::kRefresh, PollSite::kConsoleKey,
                                         PollSite::kCalendarKey, PollSite::kAboutKey),
                       ::testing::Values(ShortCircuitCase{false, true, {"Command"}},
                                         ShortCircuitCase{true, false, {"Command", "Key12"}},
                                         ShortCircuitCase{
                                             true, true, {"Command", "Key12", "Frontmost"}})),
    ShortCircuitName);

// quitCount rises by one for each window the Command-Q key-down is delivered to.
TEST_F(ConsoleTest, KeyDownDeliveredToEachWindowRunsThePoll) {
  auto console = OpenClock();
  services->commandDown = true;
  services->keysDown.insert(kQKey);
  fw::DispatchKeyDown(*console, "q", {.command = true});
  EXPECT_EQ(services->quitCount, 1);
  fw::DispatchKeyDown(fw::NotNil(calwindow()), "q", {.command = true});
  EXPECT_EQ(services->quitCount, 2);
  fw::DispatchKeyDown(fw::NotNil(AboutWindow()), "q", {.command = true});
  EXPECT_EQ(services->quitCount, 3);
}

// Even when the refresh's poll quits, the timer is armed again for a full period.
TEST_F(ConsoleTest, TimerArmedAgainAfterThePollQuit) {
  auto console = OpenClock();
  services->commandDown = true;
  services->keysDown.insert(kQKey);
  services->Advance(1000);
  EXPECT_EQ(services->quitCode, 0);
  EXPECT_EQ(fw::NotNil(console->timerMain()).Mode(), 1);
  EXPECT_EQ(services->NextDueIn(), 1000);
}

// Command is not down, so no key quits, "q" included.
TEST_F(ConsoleTest, KeyDownReturnsFalseForAnyKey) {
  auto console = OpenClock();
  for (const char* key : {"a", "q", "Q", "\r", " "}) EXPECT_FALSE(console->Event_KeyDown(key));
  EXPECT_FALSE(services->quitCode);
}

}  // namespace
}  // namespace talvenor::testing
