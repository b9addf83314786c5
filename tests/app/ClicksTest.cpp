/*
 * Tests what clicks on the console's time label do: plain and Command clicks show the UTC date
 * until the next refresh, Shift clicks show the calendar in a modal loop and then refresh, right
 * clicks pop up the context menu, and the menu's rows open pages, quit or show the About window.
 * Each test opens the clock through OpenClock and clicks through Click, so the framework delivers
 * the click as it would a user's. FakeServices records popups, opened URLs, the quit code and
 * calls that bring the app to the front; popupChoice names the row to pick, and left unset the
 * popup is dismissed.
 */
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"

namespace talvenor::testing {
namespace {

using ClicksTest = AppTest;

// Always at (10, 10) on the time label; only the button and modifiers vary.
void Click(windows::Console& console, fw::MouseButton button, fw::Modifiers modifiers) {
  fw::DispatchMouseDown(console, console.textTime().get(), 10, 10, button, modifiers);
}

// The local moment set for the test and the UTC calendar date the click must show for it.
struct DateCase {
  const char* name;
  const char* zone;
  int localYear, localMonth, localDay, localHour, localMinute;
  int utcYear, utcMonth, utcDay;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class PlainClickTest : public AppTest, public ::testing::WithParamInterface<DateCase> {};

// A plain click shows the date in UTC: the local time moved back by the whole-hour offset.
TEST_P(PlainClickTest, ShowsTheUtcDate) {
  // The zone is set before the local time so the fake clock places that local time in this zone.
  const DateCase& c = GetParam();
  ZoneScope::Set(c.zone);
  services->SetLocalNow(c.localYear, c.localMonth, c.localDay, c.localHour, c.localMinute);
  auto console = OpenClock();
  Click(*console, fw::MouseButton::Left, {});
  // The expected text comes from the same ShortDate formatting, so the test checks the date, not
  // the format.
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(),
            fw::Date(c.utcYear, c.utcMonth, c.utcDay).ShortDate());
}

// Two hours ahead at 00:30 on the first of March in a leap year goes back to the 29th of February;
// five hours behind at 23:30 on the last day of the year goes forward to the first day of the next
// year.
INSTANTIATE_TEST_SUITE_P(
    Zones, PlainClickTest,
    ::testing::Values(
        DateCase{"TwoHoursAheadJustAfterMidnight", "<+02>-2", 2024, 3, 1, 0, 30, 2024, 2, 29},
        DateCase{"FiveHoursBehindJustBeforeMidnight", "EST5", 2024, 12, 31, 23, 30, 2025, 1, 1},
        DateCase{"AtGmt", "UTC0", 2024, 3, 15, 12, 0, 2024, 3, 15},
        DateCase{"NineHoursAheadMidday", "<+09>-9", 2024, 7, 4, 12, 0, 2024, 7, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Command alone changes nothing: the date is shown and no calendar window is built.
TEST_F(ClicksTest, CommandClickActsAsPlainClick) {
  auto console = OpenClock();
  Click(*console, fw::MouseButton::Left, {.command = true});
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), fw::Date(2024, 3, 15).ShortDate());
  EXPECT_FALSE(fw::GetImplicitWindow("calwindow.calwindow"));
}

// The date stays for one whole timer period after the click, then the time comes back.
TEST_F(ClicksTest, DateStaysUntilTheNextRefresh) {
  // Opening is at time 0 and the click at 500. The date is still shown at 1499 and the time at
  // 1500, so the click restarted the period; without that the refresh at 1000 would already have
  // shown the time.
  auto console = OpenClock();
  services->Advance(500);
  Click(*console, fw::MouseButton::Left, {});
  const std::string date = fw::Date(2024, 3, 15).ShortDate();
  services->Advance(999);
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), date);
  services->Advance(1);
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), "12:34");
}

// Called directly, with no dispatch, and at (0, 0).
TEST_F(ClicksTest, PlainClickReturnsFalse) {
  auto console = OpenClock();
  EXPECT_FALSE(console->textTime_MouseDown(console->textTime(), 0, 0));
}

// New date output is set so any refresh would show 12:35; the label still shows 12:34 and no
// command ran, so the popup did no refresh.
TEST_F(ClicksTest, ContextualClickWithShiftOnlyPopsUpTheMenu) {
  auto console = OpenClock();
  services->Advance(500);
  services->shellResults[kDateCommand] = {"12:35\n", 0};
  const size_t commands = services->shellCommands.size();

  Click(*console, fw::MouseButton::Right, {.shift = true});

  EXPECT_EQ(services->popups.size(), 1u);
  EXPECT_FALSE(fw::GetImplicitWindow("calwindow.calwindow"));
  EXPECT_EQ(services->shellCommands.size(), commands);
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), "12:34");
  // Not armed again: the refresh still comes one period after the opening.
  EXPECT_EQ(services->NextDueIn(), 500);
}

// The hook checks the calendar is shown during the loop, then hides it so the loop ends.
TEST_F(ClicksTest, ShiftClickShowsTheCalendarThenRefreshesAndArmsTheTimer) {
  auto console = OpenClock();
  services->Advance(500);
  services->shellResults[kDateCommand] = {"12:35\n", 0};
  bool shownModally = false;
  services->modalHook = [&] {
    auto calendar = calwindow();
    shownModally = calendar->Visible();
    calendar->Hide();
  };
  const int before = DateRuns();

  Click(*console, fw::MouseButton::Left, {.shift = true});

  EXPECT_TRUE(shownModally);
  EXPECT_EQ(services->modalLoops, 1);
  // One date run after the loop, which shows the new output 12:35.
  EXPECT_EQ(DateRuns(), before + 1);
  EXPECT_EQ(fw::NotNil(console->textTime()).Text(), "12:35");
  EXPECT_EQ(fw::NotNil(console->timerMain()).Mode(), 1);
  // A full period from the end of the click, so the timer was armed again here.
  EXPECT_EQ(services->NextDueIn(), 1000);
}

// Hiding in the hook does not close the window, so it is still found afterwards.
TEST_F(ClicksTest, CommandShiftClickActsAsShiftClick) {
  auto console = OpenClock();
  services->modalHook = [] { fw::NotNil(calwindow()).Hide(); };
  Click(*console, fw::MouseButton::Left, {.shift = true, .command = true});
  EXPECT_EQ(services->modalLoops, 1);
  EXPECT_TRUE(fw::GetImplicitWindow("calwindow.calwindow"));
}

struct ClickKind {
  const char* name;
  fw::MouseButton button;
  fw::Modifiers modifiers;
};

void PrintTo(const ClickKind& c, std::ostream* os) { *os << c.name; }

class LabelMouseDownTest : public AppTest, public ::testing::WithParamInterface<ClickKind> {};

// Whatever the click does, the handler answers False, delivered the user's way.
TEST_P(LabelMouseDownTest, ReturnsFalse) {
  // The hook hides the calendar so the Shift cases end their modal loop.
  auto console = OpenClock();
  services->modalHook = [] { fw::NotNil(calwindow()).Hide(); };
  // Stays empty unless the handler runs, so the check below also proves the handler was called.
  std::optional<bool> result;
  windows::Console* window = console.get();
  // The label's handler is swapped for one that forwards to the window's own handler and keeps its
  // answer, so the value seen is the one the dispatch got.
  fw::NotNil(console->textTime())
      .MouseDown.Set(
          [&result, window](const std::shared_ptr<fw::Label>& label, int32_t x, int32_t y) {
            result = window->textTime_MouseDown(label, x, y);
            return *result;
          });
  Click(*console, GetParam().button, GetParam().modifiers);
  EXPECT_EQ(result, std::optional<bool>(false));
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, LabelMouseDownTest,
    ::testing::Values(ClickKind{"Plain", fw::MouseButton::Left, {}},
                      ClickKind{"Command", fw::MouseButton::Left, {.command = true}},
                      ClickKind{"Shift", fw::MouseButton::Left, {.shift = true}},
                      ClickKind{
                          "CommandShift", fw::MouseButton::Left, {.shift = true, .command = true}},
                      ClickKind{"Contextual", fw::MouseButton::Right, {}},
                      ClickKind{"ContextualShift", fw::MouseButton::Right, {.shift = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The context menu.

const char* const kSeparator = "-";

// The rows in popup order, with a separator shown as "-".
const std::vector<std::string> kMenuRows = {
    "About Talvenor",
    kSeparator,
    "spaceweather.com",
    "UAF Aurora Forecast",
    "Solar Indices",
    "Realtime MUF Map",
    "Gray Line Map",
    "HAARP",
    "Prime Time Shortwave",
    "eham.net",
    "DX Cluster Spots",
    "qrz.com",
    "Heavens-Above",
    kSeparator,
    "Quit",
};

TEST_F(ClicksTest, ContextMenuRowsAndSeparators) {
  auto console = OpenClock();
  Click(*console, fw::MouseButton::Right, {});
  ASSERT_EQ(services->popups.size(), 1u);
  std::vector<std::string> rows;
  for (const fw::MenuRow& row : services->popups[0]) {
    // Mapping separators to "-" lets one vector compare captions and the separators' places
    // together.
    rows.push_back(row.separator ? kSeparator : row.caption);
  }
  EXPECT_EQ(rows, kMenuRows);
}

struct PageCase {
  const char* caption;
  const char* address;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.caption; }

// Keeps only letters and digits, as gtest names allow: "Heavens-Above" becomes "HeavensAbove" and
// "spaceweather.com" becomes "spaceweathercom". The cast to unsigned char keeps isalnum defined
// for bytes above 127.
std::string PageCaseName(const ::testing::TestParamInfo<PageCase>& info) {
  std::string name;
  for (char ch : std::string(info.param.caption)) {
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  }
  return name;
}

class ContextMenuPageTest : public AppTest, public ::testing::WithParamInterface<PageCase> {};

// Exactly one URL opened, the row's own, and no quit.
TEST_P(ContextMenuPageTest, ChoosingAPageOpensIt) {
  auto console = OpenClock();
  services->popupChoice = GetParam().caption;
  Click(*console, fw::MouseButton::Right, {});
  EXPECT_EQ(services->urls, std::vector<std::string>{GetParam().address});
  EXPECT_FALSE(services->quitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ContextMenuPageTest,
    ::testing::Values(
        PageCase{"spaceweather.com", "https://spaceweather.com/"},
        PageCase{"UAF Aurora Forecast", "https://www.gi.alaska.edu/monitors/aurora-forecast"},
        PageCase{"Solar Indices", "https://services.swpc.noaa.gov/text/wwv.txt"},
        PageCase{"Realtime MUF Map", "https://prop.kc2g.com/"},
        PageCase{"Gray Line Map",
                 "https://www.fourmilab.ch/cgi-bin/Earth?img=learth.evif&imgsize=320&opt=-p"},
        PageCase{"HAARP", "https://haarp.gi.alaska.edu/data"},
        PageCase{"Prime Time Shortwave", "http://www.primetimeshortwave.com/"},
        PageCase{"eham.net", "https://www.eham.net/"},
        PageCase{"DX Cluster Spots", "https://www.eham.net/dxcluster/"},
        PageCase{"qrz.com", "https://www.qrz.com/"},
        PageCase{"Heavens-Above", "https://www.heavens-above.com/"}),
    PageCaseName);

TEST_F(ClicksTest, ContextMenuQuitQuitsWithZero) {
  auto console = OpenClock();
  services->popupChoice = "Quit";
  Click(*console, fw::MouseButton::Right, {});
  EXPECT_EQ(services->quitCode, 0);
  EXPECT_TRUE(services->urls.empty());
}

// The app starts out not front-most, so a call that brings it forward is counted; exactly one is
// expected.
TEST_F(ClicksTest, ContextMenuAboutShowsTheWindowAndBringsUsToTheFront) {
  auto console = OpenClock();
  services->frontmost = false;
  services->popupChoice = "About Talvenor";
  Click(*console, fw::MouseButton::Right, {});
  auto about = fw::GetImplicitWindow("AboutWindow.AboutWindow");
  ASSERT_TRUE(about);
  EXPECT_TRUE(about->Visible());
  EXPECT_EQ(services->setFrontmostCount, 1);
}

// An unknown caption is passed to the action directly, then a right click with popupChoice unset
// dismisses the popup; neither may open, quit, show or bring anything forward.
TEST_F(ClicksTest, UnknownOrDismissedChoiceDoesNothing) {
  auto console = OpenClock();
  console->ContextualMenu1_Action(console->ContextualMenu1(), "Nothing Here");
  Click(*console, fw::MouseButton::Right, {});  // dismissed
  EXPECT_TRUE(services->urls.empty());
  EXPECT_FALSE(services->quitCode);
  EXPECT_FALSE(fw::GetImplicitWindow("AboutWindow.AboutWindow"));
  EXPECT_EQ(services->setFrontmostCount, 0);
}

}  // namespace
}  // namespace talvenor::testing
