/*
 * Checks the clock application's start-up against fakes held in `services`. It covers the menu
 * bar, which is built once and shared by the app and the time window, and its five Help items. It
 * also covers the order in which enabling turns items on, the command registered for each item and
 * its effect, the GMT-offset and front-most bridges, and the opening of the time window.
 * Table-driven suites rebuild menus or choose items from the same item names. MainTest runs the
 * whole `Main` on a bare framework fixture to check how an escaping exception is reported.
 */
#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Maker.h"
#include "app/ModuleCarbonBridge.h"
#include "plugins/Plugins.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/LoopDeadline.h"

namespace talvenor::testing {
namespace {

using StartupTest = AppTest;

// One Help item as the menu must show it: its name, its visible text, and which menu-item class it
// must be. EnablingOrderTest reuses the same table to rebuild the menu by hand.
struct ItemCase {
  const char* name;
  const char* text;
  enum { kPlain, kApple, kQuit } itemClass;
};

// The Help menu as the user sees it, top to bottom.
const ItemCase kHelpItems[] = {
    {"HelpTalvenorHelp", "Talvenor Help", ItemCase::kPlain},
    {"HelpAboutTalvenor", "About Talvenor", ItemCase::kApple},
    {"HelpFollowusonTwitter", "Follow us on Twitter...", ItemCase::kApple},
    {"HelpVisitOurWebsite", "Visit Our Website...", ItemCase::kApple},
    {"HelpQuit", "Quit", ItemCase::kQuit},
};

// Calling Menu() twice must give the same object. The app and the time window must also report
// that object as their menu bar.
TEST_F(StartupTest, MenuIsBuiltOnceAndSharedByAppAndTimeWindow) {
  auto first = Menu();
  EXPECT_EQ(Menu(), first);
  EXPECT_EQ(fw::NotNil(App()).MenuBar(), first);
  EXPECT_EQ(fw::NotNil(OpenClock()).MenuBar(), first);

  ASSERT_EQ(first->Count(), 1u);
  auto help = first->Item(0);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->Name(), "HelpMenu");
  EXPECT_EQ(help->Text(), "Help");
  EXPECT_EQ(help->KeyboardShortcut(), "");

  // Each item is checked against its row in kHelpItems. The two dynamic casts must agree with
  // itemClass, so a kPlain item is neither an AppleMenuItem nor a QuitMenuItem.
  ASSERT_EQ(help->Count(), std::size(kHelpItems));
  for (size_t i = 0; i < std::size(kHelpItems); ++i) {
    SCOPED_TRACE(kHelpItems[i].name);
    auto item = help->Item(i);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Name(), kHelpItems[i].name);
    EXPECT_EQ(item->Text(), kHelpItems[i].text);
    // Command-Q must not be a shortcut: it is polled, and only while we are front-most.
    EXPECT_EQ(item->KeyboardShortcut(), "");
    EXPECT_TRUE(item->AutoEnable());
    EXPECT_EQ(std::dynamic_pointer_cast<fw::QuitMenuItem>(item) != nullptr,
              kHelpItems[i].itemClass == ItemCase::kQuit);
    EXPECT_EQ(std::dynamic_pointer_cast<fw::AppleMenuItem>(item) != nullptr,
              kHelpItems[i].itemClass == ItemCase::kApple);
  }
  // Each named accessor must return the item at its menu position. For example, HelpQuit is index
  // 4, the last of five.
  EXPECT_EQ(HelpQuit(), help->Item(4));
  EXPECT_EQ(HelpVisitOurWebsite(), help->Item(3));
  EXPECT_EQ(HelpFollowusonTwitter(), help->Item(2));
  EXPECT_EQ(HelpAboutTalvenor(), help->Item(1));
}

// The menu and every item are disabled first, so anything enabled afterwards was turned on by
// Event_EnableMenuItems. The manual item and the Help menu itself must stay off.
TEST_F(StartupTest, EnablingTurnsOnFourItemsAndLeavesManualAndMenuAlone) {
  auto help = fw::NotNil(Menu()).Child("HelpMenu");
  ASSERT_TRUE(help);
  help->SetEnabled(false);
  for (size_t i = 0; i < help->Count(); ++i) help->Item(i)->SetEnabled(false);

  fw::NotNil(App()).Event_EnableMenuItems();

  EXPECT_TRUE(HelpAboutTalvenor()->Enabled());
  EXPECT_TRUE(HelpVisitOurWebsite()->Enabled());
  EXPECT_TRUE(HelpFollowusonTwitter()->Enabled());
  EXPECT_TRUE(HelpQuit()->Enabled());
  EXPECT_FALSE(help->Child("HelpTalvenorHelp")->Enabled());
  EXPECT_FALSE(help->Enabled());
}

// The item left out of the rebuilt menu, and the items expected to be enabled when the exception
// stops the enabling.
struct MissingItemCase {
  const char* missing;
  std::vector<std::string> enabledBefore;
};

// Gives the parameter a readable name in failure messages.
void PrintTo(const MissingItemCase& c, std::ostream* os) { *os << c.missing; }

class EnablingOrderTest : public AppTest, public ::testing::WithParamInterface<MissingItemCase> {};

// The items are enabled About, home page, social-media page, Quit, one after the other. A menu
// bar without one of them stops the enabling there with NilObjectException: what is enabled by
// then shows the order.
TEST_P(EnablingOrderTest, StopsAtTheMissingItemWithTheOnesBeforeItEnabled) {
  const MissingItemCase& c = GetParam();
  // Builds a bar like the real one, with the same classes as kHelpItems, but with one item
  // missing. Every item starts disabled.
  auto bar = std::make_shared<fw::MenuBar>();
  auto help = std::make_shared<fw::MenuItem>();
  help->SetName("HelpMenu");
  bar->Append(help);
  for (const ItemCase& entry : kHelpItems) {
    if (std::string(entry.name) == c.missing) continue;
    std::shared_ptr<fw::MenuItem> item;
    switch (entry.itemClass) {
      case ItemCase::kPlain:
        item = std::make_shared<fw::MenuItem>();
        break;
      case ItemCase::kApple:
        item = std::make_shared<fw::AppleMenuItem>();
        break;
      case ItemCase::kQuit:
        item = std::make_shared<fw::QuitMenuItem>();
        break;
    }
    item->SetName(entry.name);
    item->SetEnabled(false);
    help->Append(item);
  }
  // Replaces the app's own menu bar, so enabling walks this one.
  fw::NotNil(App()).SetMenuBar(bar);

  EXPECT_THROW(fw::NotNil(App()).Event_EnableMenuItems(), fw::NilObjectException);

  // Both lists are sorted before comparing, so only which items were enabled counts. For example,
  // with HelpFollowusonTwitter missing, About and the website item are on and Quit stays off. This
  // shows that enabling goes About, website, social page, Quit, which differs from the menu's
  // top-to-bottom order.
  std::vector<std::string> enabled;
  for (size_t i = 0; i < help->Count(); ++i) {
    if (help->Item(i)->Enabled()) enabled.push_back(help->Item(i)->Name());
  }
  std::sort(enabled.begin(), enabled.end());
  std::vector<std::string> expected = c.enabledBefore;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(enabled, expected);
}

// Each instance is named after its missing item.
INSTANTIATE_TEST_SUITE_P(
    Items, EnablingOrderTest,
    ::testing::Values(
        MissingItemCase{"HelpAboutTalvenor", {}},
        MissingItemCase{"HelpVisitOurWebsite", {"HelpAboutTalvenor"}},
        MissingItemCase{"HelpFollowusonTwitter", {"HelpAboutTalvenor", "HelpVisitOurWebsite"}},
        MissingItemCase{"HelpQuit",
                        {"HelpAboutTalvenor", "HelpVisitOurWebsite", "HelpFollowusonTwitter"}}),
    [](const auto& info) { return std::string(info.param.missing); });

// Handlers are registered in menu order, where the social-media item comes before the website
// item. Enabling runs in a different order.
TEST_F(StartupTest, CommandsAreRegisteredInHelpMenuOrder) {
  const std::vector<std::string> expected = {"HelpTalvenorHelp", "HelpAboutTalvenor",
                                             "HelpFollowusonTwitter", "HelpVisitOurWebsite",
                                             "HelpQuit"};
  EXPECT_EQ(fw::NotNil(App()).MenuHandlerNames(), expected);
}

// With no menu bar, the item accessors and enabling both raise NilObjectException rather than
// returning nil.
TEST_F(StartupTest, ItemAccessorsRaiseWithoutMenuBar) {
  fw::NotNil(App()).SetMenuBar(nullptr);
  EXPECT_THROW(HelpQuit(), fw::NilObjectException);
  EXPECT_THROW(fw::NotNil(App()).Event_EnableMenuItems(), fw::NilObjectException);
}

// An item to choose, what its command must return, the URLs it must open and the quit code it must
// set (none if unset).
struct CommandCase {
  const char* item;
  bool result;
  std::vector<std::string> urls;
  std::optional<int> quitCode;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.item; }

class MenuCommandTest : public AppTest, public ::testing::WithParamInterface<CommandCase> {};

// Each command is registered under its item's name and answers as the menu bar expects.
TEST_P(MenuCommandTest, ChoosingTheItemRunsItsCommand) {
  const CommandCase& c = GetParam();
  // Only the manual command answers false. The two web items each open one page, and Quit sets
  // quit code 0 without opening anything.
  EXPECT_EQ(fw::ChooseMenuItem(c.item), c.result);
  EXPECT_EQ(services->urls, c.urls);
  EXPECT_EQ(services->quitCode, c.quitCode);
}

INSTANTIATE_TEST_SUITE_P(
    HelpMenu, MenuCommandTest,
    ::testing::Values(CommandCase{"HelpTalvenorHelp", false, {}, std::nullopt},
                      CommandCase{"HelpAboutTalvenor", true, {}, std::nullopt},
                      CommandCase{
                          "HelpFollowusonTwitter", true, {maker::kSocialPage}, std::nullopt},
                      CommandCase{"HelpVisitOurWebsite", true, {maker::kHomePage}, std::nullopt},
                      CommandCase{"HelpQuit", true, {}, 0}),
    [](const auto& info) { return std::string(info.param.item); });

// Front-most is cleared first, so a count of 1 shows that the About command itself asked to bring
// the app forward.
TEST_F(StartupTest, AboutCommandShowsTheWindowAndBringsUsToTheFront) {
  services->frontmost = false;
  EXPECT_TRUE(fw::ChooseMenuItem("HelpAboutTalvenor"));
  auto about = fw::GetImplicitWindow("AboutWindow.AboutWindow");
  ASSERT_TRUE(about);
  EXPECT_TRUE(about->Visible());
  EXPECT_EQ(services->setFrontmostCount, 1);
}

// The three outcomes of the manual command run in one test: they share the resources folder.
TEST_F(StartupTest, ManualCommandOutcomes) {
  namespace fs = std::filesystem;
  // The folder is removed first so that the first step sees no resources folder at all.
  const fs::path folder = ResourcesFolder();
  const fs::path manual = folder / "Users Manual.pdf";
  fs::remove_all(folder);

  // No resources folder: the user is told, nothing opens.
  EXPECT_FALSE(fw::NotNil(App()).HelpTalvenorHelp_Action());
  EXPECT_EQ(services->messages,
            std::vector<std::string>{"Talvenor Users Manual is not available."});
  EXPECT_TRUE(services->documents.empty());

  // A folder without the manual: nothing shows, nothing opens.
  services->messages.clear();
  fs::create_directories(folder);
  // A folder that exists but lacks the manual gives no message, unlike a missing folder.
  EXPECT_FALSE(fw::NotNil(App()).HelpTalvenorHelp_Action());
  EXPECT_TRUE(services->messages.empty());
  EXPECT_TRUE(services->documents.empty());

  // The manual there: it opens, and the command still answers False.
  std::ofstream(manual) << "%PDF-1.4\n";
  // Opening the manual still answers False. The document list records the manual's path.
  EXPECT_FALSE(fw::NotNil(App()).HelpTalvenorHelp_Action());
  EXPECT_TRUE(services->messages.empty());
  ASSERT_EQ(services->documents.size(), 1u);
  EXPECT_EQ(fs::path(services->documents[0]).filename(), "Users Manual.pdf");

  fs::remove_all(folder);
}

// A POSIX TZ string and the offset in whole hours that GetGMTOffset must give for it.
struct ZoneCase {
  const char* zone;
  int32_t offset;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.zone; }

class GmtOffsetTest : public AppTest, public ::testing::WithParamInterface<ZoneCase> {};

// POSIX TZ offsets count west as positive, so "EST5" gives -5 and "<+09>-9" gives 9. "<-0330>3:30"
// is three and a half hours behind GMT and gives -3, so the half hour is dropped toward zero.
TEST_P(GmtOffsetTest, WholeHoursLocalMinusGmt) {
  ZoneScope::Set(GetParam().zone);
  EXPECT_EQ(ModuleCarbonBridge::GetGMTOffset(), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Zones, GmtOffsetTest,
                         ::testing::Values(ZoneCase{"UTC0", 0}, ZoneCase{"EST5", -5},
                                           ZoneCase{"<+09>-9", 9}, ZoneCase{"<-0330>3:30", -3},
                                           ZoneCase{"<+14>-14", 14}));

// The offset is read again after each zone change rather than kept from the first call.
TEST_F(StartupTest, GmtOffsetFollowsAZoneChange) {
  ZoneScope::Set("EST5");
  EXPECT_EQ(ModuleCarbonBridge::GetGMTOffset(), -5);
  ZoneScope::Set("<+09>-9");
  EXPECT_EQ(ModuleCarbonBridge::GetGMTOffset(), 9);
}

// The front-most query follows services->frontmost. bringallWindowsToFront makes exactly one
// front-most request.
TEST_F(StartupTest, FrontmostBridge) {
  services->frontmost = false;
  EXPECT_FALSE(ModuleCarbonBridge::GetIsAppFrontmost());
  services->frontmost = true;
  EXPECT_TRUE(ModuleCarbonBridge::GetIsAppFrontmost());
  ModuleCarbonBridge::bringallWindowsToFront();
  EXPECT_EQ(services->setFrontmostCount, 1);
}

// The opened clock must be the implicit "Console.Console" instance, and the same object that
// Console() returns.
TEST_F(StartupTest, OpenShowsTheTimeWindow) {
  auto console = OpenClock();
  ASSERT_TRUE(console);
  EXPECT_TRUE(console->Visible());
  EXPECT_EQ(fw::GetImplicitWindow("Console.Console"), console);
  EXPECT_EQ(Console(), console);
}

}  // namespace
}  // namespace talvenor::testing

namespace talvenor::testing {
namespace {

// Uses the bare framework fixture so that Main does the whole start-up itself. The menu, which is
// built once and kept, is released after teardown so that the next test builds its own.
class MainTest : public fw::testing::FrameworkTest {
 protected:
  void TearDown() override {
    FrameworkTest::TearDown();
    ReleaseMenu();
  }
};

// An exception that is not one of the framework's escapes the opening of the time window: the
// event loop ends, the unhandled-exception handling reports it, and Main still returns so that
// the process can finalise and exit.
TEST_F(MainTest, ExceptionEscapingTheLoopIsReportedAndMainReturns) {
  // Any shell command now throws a standard exception, not a framework one, when the time window
  // first runs the date command.
  services->shellHook = [](const std::string&) -> fw::ShellOutput {
    throw std::logic_error("the shell is gone");
  };
  // Expired() reports that the event loop kept running past its limit instead of ending on the
  // exception.
  fw::testing::LoopDeadline deadline;
  ::testing::internal::CaptureStderr();
  // Stderr is captured around Main so that the report can be searched for the exception's type and
  // message.
  Main();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(deadline.Expired()) << "the loop went on after the exception";
  EXPECT_NE(report.find("std::logic_error: the shell is gone"), std::string::npos) << report;
  // A non-nil App shows that start-up finished before the loop met the exception.
  EXPECT_TRUE(App()) << "start-up ran before the loop";
}

}  // namespace
}  // namespace talvenor::testing
