/*
 * Tests the calendar window that calwindow() returns: which cal commands it runs for the local
 * date, how it joins their output into its one label, its size and placement, and how it hides.
 * FakeServices stands between the app and the machine: shellResults gives each command line its
 * output, shellCommands records every line run in order, and Advance moves virtual time so timers
 * fire. calwindow() hands back the same window for as long as it is open, so a test that calls it
 * again checks reuse. The Shift-click tests reach the calendar through the console's time label
 * and act inside the modal loop through modalHook, since ShiftClick only returns when that loop
 * ends.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/support/LabelMetrics.h"

namespace talvenor::testing {
namespace {

using CalendarTest = AppTest;

// Keeps, in run order, only the recorded lines that start with the cal path; rfind from position 0
// can only match at the start, so this is a prefix test. The date command's runs are dropped, so
// the expectations don't depend on how many refreshes ran.
std::vector<std::string> CalCommands(const fw::testing::FakeServices& services) {
  std::vector<std::string> commands;
  for (const std::string& line : services.shellCommands) {
    if (line.rfind("/usr/bin/cal", 0) == 0) commands.push_back(line);
  }
  return commands;
}

// One local moment and the three cal lines expected for it, in the order last, this, next month;
// zone is a POSIX TZ string.
struct MonthCase {
  const char* name;
  const char* zone;
  int year, month, day, hour, minute;
  std::vector<std::string> commands;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const MonthCase& c, std::ostream* os) { *os << c.name; }

class CalendarMonthsTest : public AppTest, public ::testing::WithParamInterface<MonthCase> {};

// Last, this and next month of the local date, in plain decimal.
TEST_P(CalendarMonthsTest, RunsCalForTheThreeMonths) {
  // The fixture's zone_ puts the old TZ back when the test ends, so Set here needs no undo of its
  // own.
  const MonthCase& c = GetParam();
  ZoneScope::Set(c.zone);
  services->SetLocalNow(c.year, c.month, c.day, c.hour, c.minute);
  // Called only for what building the window does: it runs cal three times.
  calwindow();
  EXPECT_EQ(CalCommands(*services), c.commands);
}

// January must wrap last month into December of the year before, e.g. month 1 of year Y gives "12
// Y-1"; December wraps next month into January of Y+1. The other plain months check that a bound
// one off would show up.
INSTANTIATE_TEST_SUITE_P(
    Months, CalendarMonthsTest,
    ::testing::Values(
        MonthCase{"January",
                  "UTC0",
                  2024,
                  1,
                  10,
                  12,
                  0,
                  {"/usr/bin/cal 12 2023", "/usr/bin/cal 1 2024", "/usr/bin/cal 2 2024"}},
        MonthCase{"December",
                  "UTC0",
                  2024,
                  12,
                  10,
                  12,
                  0,
                  {"/usr/bin/cal 11 2024", "/usr/bin/cal 12 2024", "/usr/bin/cal 1 2025"}},
        // The months next to the year's ends, where a bound one off sends the calendar into the
        // year before or after.
        MonthCase{"February",
                  "UTC0",
                  2024,
                  2,
                  29,
                  12,
                  0,
                  {"/usr/bin/cal 1 2024", "/usr/bin/cal 2 2024", "/usr/bin/cal 3 2024"}},
        MonthCase{"November",
                  "UTC0",
                  2024,
                  11,
                  1,
                  12,
                  0,
                  {"/usr/bin/cal 10 2024", "/usr/bin/cal 11 2024", "/usr/bin/cal 12 2024"}},
        MonthCase{"March",
                  "UTC0",
                  2024,
                  3,
                  15,
                  12,
                  0,
                  {"/usr/bin/cal 2 2024", "/usr/bin/cal 3 2024", "/usr/bin/cal 4 2024"}},
        MonthCase{"October",
                  "UTC0",
                  2024,
                  10,
                  31,
                  12,
                  0,
                  {"/usr/bin/cal 9 2024", "/usr/bin/cal 10 2024", "/usr/bin/cal 11 2024"}},
        // East of GMT in the first local hour of a month the UTC date is still in the month
        // before; the calendar follows the local date.
        MonthCase{"EastFirstHourOfTheYear",
                  "<+09>-9",
                  2025,
                  1,
                  1,
                  0,
                  30,
                  {"/usr/bin/cal 12 2024", "/usr/bin/cal 1 2025", "/usr/bin/cal 2 2025"}},
        MonthCase{"EastLastHourOfAMonth",
                  "<+09>-9",
                  2024,
                  4,
                  30,
                  23,
                  30,
                  {"/usr/bin/cal 3 2024", "/usr/bin/cal 4 2024", "/usr/bin/cal 5 2024"}},
        // West of GMT late on the last day the UTC date is already in the next month.
        MonthCase{"WestLastHourOfTheYear",
                  "EST5",
                  2024,
                  12,
                  31,
                  23,
                  30,
                  {"/usr/bin/cal 11 2024", "/usr/bin/cal 12 2024", "/usr/bin/cal 1 2025"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The three outputs are handed to the three cal lines in the order those lines are listed in the
// test.
struct TextCase {
  const char* name;
  std::vector<fw::ShellOutput> outputs;  // last, this, next month
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class CalendarTextTest : public AppTest, public ::testing::WithParamInterface<TextCase> {};

// The three outputs back to back: nothing trimmed, nothing put between them.
TEST_P(CalendarTextTest, JoinsTheOutputsAsTheyCame) {
  const TextCase& c = GetParam();
  // These lines fit the fixture's virtual date in March, set in SetUp, so each output reaches the
  // run it is meant for.
  const char* lines[] = {"/usr/bin/cal 2 2024", "/usr/bin/cal 3 2024", "/usr/bin/cal 4 2024"};
  for (size_t i = 0; i < 3; ++i) services->shellResults[lines[i]] = c.outputs[i];
  // Exit codes and the time-out flag play no part in the label's text: CalMissing shows the
  // shell's error line three times.
  EXPECT_EQ(fw::NotNil(fw::NotNil(calwindow()).StaticText1()).Text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CalendarTextTest,
    ::testing::Values(
        TextCase{"BackToBack", {{"Feb\n", 0}, {"Mar\n\n", 0}, {" Apr ", 0}}, "Feb\nMar\n\n Apr "},
        TextCase{"EmptyMiddle", {{"Feb\n", 0}, {"", 0}, {"Apr\n", 0}}, "Feb\nApr\n"},
        // Runs ended for their time add what they printed before that, nothing of their own.
        TextCase{"TimedOut", {{"", 143, true}, {"", 143, true}, {"  Apr", 143, true}}, "  Apr"},
        TextCase{"CalMissing",
                 {{"sh: 1: /usr/bin/cal: not found\n", 127},
                  {"sh: 1: /usr/bin/cal: not found\n", 127},
                  {"sh: 1: /usr/bin/cal: not found\n", 127}},
                 "sh: 1: /usr/bin/cal: not found\nsh: 1: /usr/bin/cal: not found\n"
                 "sh: 1: /usr/bin/cal: not found\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's right edge sits on the right of the available area: left is availWidth minus the
// width 151, e.g. 1600 - 151 = 1449, and top is availTop.
TEST_F(CalendarTest, WindowAsBuiltAndPlacedAtTheTopRight) {
  services->screens[0].availWidth = 1600;
  services->screens[0].availTop = 30;
  auto calendar = calwindow();
  EXPECT_EQ(calendar->Width(), 151);
  EXPECT_EQ(calendar->Height(), 390);
  EXPECT_EQ(calendar->Left(), 1600 - 151);
  EXPECT_EQ(calendar->Top(), 30);
  auto& label = fw::NotNil(calendar->StaticText1());
  EXPECT_TRUE(label.Multiline());
  EXPECT_EQ(label.TextFont(), "Monaco");
  EXPECT_EQ(label.TextSize(), 12.0);
  // A second call while the window is open returns the same object, not a new one.
  EXPECT_EQ(calwindow(), calendar);
}

// What cal prints for the months around December 2026: eight lines each, the last month with a
// sixth week whose one day is the label's 24th line.
const std::map<std::string, std::string> kCalAroundDecember2026 = {{"/usr/bin/cal 11 2026",
                                                                    "   November 2026      \n"
                                                                    "Su Mo Tu We Th Fr Sa  \n"
                                                                    " 1  2  3  4  5  6  7  \n"
                                                                    " 8  9 10 11 12 13 14  \n"
                                                                    "15 16 17 18 19 20 21  \n"
                                                                    "22 23 24 25 26 27 28  \n"
                                                                    "29 30                 \n"
                                                                    "                      \n"},
                                                                   {"/usr/bin/cal 12 2026",
                                                                    "   December 2026      \n"
                                                                    "Su Mo Tu We Th Fr Sa  \n"
                                                                    "       1  2  3  4  5  \n"
                                                                    " 6  7  8  9 10 11 12  \n"
                                                                    "13 14 15 16 17 18 19  \n"
                                                                    "20 21 22 23 24 25 26  \n"
                                                                    "27 28 29 30 31        \n"
                                                                    "                      \n"},
                                                                   {"/usr/bin/cal 1 2027",
                                                                    "    January 2027      \n"
                                                                    "Su Mo Tu We Th Fr Sa  \n"
                                                                    "                1  2  \n"
                                                                    " 3  4  5  6  7  8  9  \n"
                                                                    "10 11 12 13 14 15 16  \n"
                                                                    "17 18 19 20 21 22 23  \n"
                                                                    "24 25 26 27 28 29 30  \n"
                                                                    "31                    \n"}};

// Measured in the fonts this machine has: the stand-in for "Monaco" must show all 24 lines in the
// label's 390 pixels and the widest line in the window, columns aligned.
TEST_F(CalendarTest, TheThreeMonthsShowWholeInTheMachinesFonts) {
  // A December date makes the commands for November, December and the next year's January, the
  // three keys of the map.
  services->SetLocalNow(2026, 12, 12, 12, 0);
  for (const auto& [command, output] : kCalAroundDecember2026) {
    services->shellResults[command] = {output, 0};
  }
  auto calendar = calwindow();
  const fw::Label& label = fw::NotNil(calendar->StaticText1());
  // Each of the three outputs has eight lines, each ending in a line feed, so the joined text
  // holds 24; ASSERT stops here so nothing is measured on the wrong text.
  ASSERT_EQ(std::ranges::count(label.Text(), '\n'), 24);
  // The extent is measured in the fonts the machine has; the width bound is the window width less
  // the label's left edge, the room to the label's right.
  const fw::testing::TextExtent shown = fw::testing::ShownTextExtent(label);
  EXPECT_GT(shown.height, 0);
  EXPECT_LE(shown.height, label.Height());
  EXPECT_LE(shown.width, calendar->Width() - label.Left());
  EXPECT_TRUE(fw::testing::ShownInFixedWidth(label));
}

// The six seconds count from when the window was built, not from Show: 5999 ms later it is still
// shown, 1 ms more hides it.
TEST_F(CalendarTest, HidesItselfSixSecondsAfterCreation) {
  auto calendar = calwindow();
  calendar->Show();
  services->Advance(5999);
  EXPECT_TRUE(calendar->Visible());
  services->Advance(1);
  EXPECT_FALSE(calendar->Visible());
  // Hiding leaves the window open, so calwindow() still returns it.
  EXPECT_FALSE(calendar->IsClosed());
  EXPECT_EQ(calwindow(), calendar);
}

// The first click goes through the framework as a user's would and hides the window; then the
// mouse handler and the key handler, called directly, must both answer false.
TEST_F(CalendarTest, ClickOnTheCalendarHidesIt) {
  auto calendar = calwindow();
  calendar->Show();
  fw::DispatchMouseDown(*calendar, calendar->StaticText1().get(), 5, 5);
  EXPECT_FALSE(calendar->Visible());
  EXPECT_FALSE(calendar->StaticText1_MouseDown(calendar->StaticText1(), 5, 5));
  EXPECT_FALSE(calendar->Event_KeyDown("a"));
}

// Opens the clock in SetUp so each test starts from the time window shown.
class ShiftClickTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    console = OpenClock();
  }

  // ShiftClick returns only when the calendar's modal loop ends, so a test must set modalHook
  // first to hide the window or wait for its timer.
  void ShiftClick() {
    fw::DispatchMouseDown(*console, console->textTime().get(), 10, 10, fw::MouseButton::Left,
                          {.shift = true});
  }

  // calwindow() here builds a new window if none is open, so this helper can also create one.
  void ClickCalendar() {
    auto calendar = calwindow();
    fw::DispatchMouseDown(*calendar, calendar->StaticText1().get(), 5, 5);
  }

  std::shared_ptr<windows::Console> console;
};

// Whole milliseconds of virtual time from start to the fake clock's now.
int64_t MsSince(const fw::testing::FakeServices& services,
                fw::testing::FakeServices::Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(services.now - start).count();
}

// A second Shift-click shows the same text without running cal; the first window's timer still
// hides it at six seconds; once that has fired, nothing hides the window but the user.
TEST_F(ShiftClickTest, SecondShowReusesTheWindowAndOnlyTheFirstTimerHidesIt) {
  // Taken before the first Shift-click, which is when the window and its six-second timer are
  // made.
  const auto created = services->now;
  // Clicking the calendar at once hides it and ends the first modal loop right away.
  services->modalHook = [this] { ClickCalendar(); };
  ShiftClick();
  auto calendar = calwindow();
  const std::string text = fw::NotNil(calendar->StaticText1()).Text();
  // Three cal runs from building the window; the later asserts on this count show nothing reran
  // cal.
  ASSERT_EQ(CalCommands(*services).size(), 3u);
  calendar->SetLeft(200);  // the user moved it

  // One second later the second Shift-click must show the same window again.
  services->Advance(1000);
  bool shownAgain = false;
  // This hook never hides the window, so the loop can only end by the first window's timer.
  services->modalHook = [&] { shownAgain = shownAgain || calendar->Visible(); };
  ShiftClick();  // returns once the first timer has hidden the window
  EXPECT_TRUE(shownAgain);
  EXPECT_FALSE(calendar->Visible());
  EXPECT_GE(MsSince(*services, created), 6000);
  EXPECT_LE(MsSince(*services, created), 6700);  // at most one refresh pause late
  EXPECT_EQ(CalCommands(*services).size(), 3u);
  EXPECT_EQ(calwindow(), calendar);
  EXPECT_EQ(fw::NotNil(calendar->StaticText1()).Text(), text);
  EXPECT_EQ(calendar->Left(), 200);

  bool shownAfterTenSeconds = false;
  // start is fixed when the hook is made; the hook does nothing until 10 s of virtual time have
  // passed, then records that the window is still shown and hides it, showing that no timer fired
  // in that time.
  services->modalHook = [&, start = services->now] {
    if (MsSince(*services, start) < 10000) return;
    shownAfterTenSeconds = calendar->Visible();
    ClickCalendar();
  };
  ShiftClick();
  EXPECT_TRUE(shownAfterTenSeconds);
  EXPECT_FALSE(calendar->Visible());
  EXPECT_EQ(CalCommands(*services).size(), 3u);
}

// A window closed by the user is gone, so the next Shift-click builds another: three more cal
// runs, six in all, and the position resets to the top right even though the first was moved to
// 200.
TEST_F(ShiftClickTest, AfterACloseTheNextShiftClickBuildsAndPlacesANewWindow) {
  services->modalHook = [this] { ClickCalendar(); };
  ShiftClick();
  auto first = calwindow();
  first->SetLeft(200);
  fw::CloseByUser(*first);
  // False once the close has removed the window under this name.
  EXPECT_FALSE(fw::GetImplicitWindow("calwindow.calwindow"));

  ShiftClick();
  auto second = calwindow();
  EXPECT_NE(second, first);
  EXPECT_EQ(CalCommands(*services).size(), 6u);
  EXPECT_EQ(second->Left(), AvailableWidth() - 151);
  EXPECT_EQ(second->Top(), AvailableTop());
}

}  // namespace
}  // namespace talvenor::testing
