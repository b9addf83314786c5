/*
 * Tests the About window through the application test fixture: its controls as built, the
 * underline and flag each link gets on mouse enter and exit, which links a mouse-down opens and in
 * what order, the order of showing the window and bringing the application to the front, and its
 * eight-second life. The fixture's services record opened URLs and the front-most state, and
 * Advance moves the clock forward so timers fire without waiting. AboutWindow() hands back the
 * same window until it closes, and then a new one.
 */
#include <string>
#include <vector>

#include "app/Maker.h"
#include "tests/app/AppTestSupport.h"

namespace talvenor::testing {
namespace {

using AboutWindowTest = AppTest;

// The expected URLs are derived from these texts through Opened, so a link's shown text and what
// it opens are checked against each other rather than written twice.
const std::string kWebText = "<https://talvenor.example.com/>";
const std::string kMailText = "<mailto:talvenor@example.com>";

// ShowURL opens a link without its angle brackets.
std::string Opened(const std::string& text) { return text.substr(1, text.size() - 2); }

TEST_F(AboutWindowTest, WindowAsBuilt) {
  auto about = AboutWindow();
  EXPECT_EQ(about->Title(), "About Talvenor");
  EXPECT_EQ(about->Width(), 250);
  EXPECT_EQ(about->Height(), 329);
  EXPECT_FALSE(about->Resizeable());
  EXPECT_TRUE(about->HasCloseButton());
  EXPECT_EQ(fw::NotNil(about->webtext()).Text(), kWebText);
  EXPECT_EQ(fw::NotNil(about->mailtext()).Text(), kMailText);
  // Ties the web link's text to maker::kHomePage: changing either one alone fails here.
  EXPECT_EQ(Opened(kWebText), maker::kHomePage);
  EXPECT_EQ(fw::NotNil(about->StaticText1()).Text(), "Talvenor");
  EXPECT_EQ(fw::NotNil(about->StaticText8()).Text(), "Talvenor for Macintosh");
  EXPECT_EQ(fw::NotNil(about->StaticText9()).Text(), "1.1.1");
  EXPECT_EQ(fw::NotNil(about->StaticText2()).TextAlign(), 2);
  EXPECT_EQ(fw::NotNil(about->webtext()).TextColor(), fw::Color{0x1822CD});
  EXPECT_EQ(fw::NotNil(about->StaticText11()).TextSize(), 14.0);
  // Both flags start false, which is why a mouse-down on a fresh window opens nothing.
  EXPECT_FALSE(about->webflag);
  EXPECT_FALSE(about->mailflag);
  // This executable's resources folder holds no logo: the canvas stays blank.
  EXPECT_FALSE(fw::NotNil(about->LogoCanvas()).Backdrop());
  // Adding or removing any control on the window changes this count.
  EXPECT_EQ(about->ControlCount(), 12u);
}

enum class Link { kWeb, kMail };

// Gives each instantiation a readable name ("Web", "Mail"); the PrintTo below does the same for
// failure messages.
std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
  return info.param == Link::kWeb ? "Web" : "Mail";
}

void PrintTo(Link link, std::ostream* os) { *os << (link == Link::kWeb ? "Web" : "Mail"); }

class HoverTest : public AppTest, public ::testing::WithParamInterface<Link> {};

// Each link underlines on its own while the mouse is over it.
TEST_P(HoverTest, UnderlinesOnlyTheLinkUnderTheMouse) {
  auto about = AboutWindow();
  auto hovered = GetParam() == Link::kWeb ? about->webtext() : about->mailtext();
  auto other = GetParam() == Link::kWeb ? about->mailtext() : about->webtext();
  // Held by reference so that each check reads the window's flag as it stands after the dispatch
  // before it.
  bool& hoveredFlag = GetParam() == Link::kWeb ? about->webflag : about->mailflag;
  bool& otherFlag = GetParam() == Link::kWeb ? about->mailflag : about->webflag;

  fw::DispatchMouseEnter(*hovered);
  EXPECT_TRUE(hovered->Underline());
  EXPECT_TRUE(hoveredFlag);
  EXPECT_FALSE(other->Underline());
  EXPECT_FALSE(otherFlag);

  fw::DispatchMouseExit(*hovered);
  EXPECT_FALSE(hovered->Underline());
  EXPECT_FALSE(hoveredFlag);
}

INSTANTIATE_TEST_SUITE_P(Links, HoverTest, ::testing::Values(Link::kWeb, Link::kMail), LinkName);

struct MouseDownCase {
  const char* name;
  bool overWeb;
  bool overMail;
  std::vector<std::string> opened;
};

void PrintTo(const MouseDownCase& c, std::ostream* os) { *os << c.name; }

class AboutMouseDownTest : public AppTest, public ::testing::WithParamInterface<MouseDownCase> {};

// A mouse-down opens the link whose flag is set, the home page first.
TEST_P(AboutMouseDownTest, OpensTheFlaggedLinks) {
  const MouseDownCase& c = GetParam();
  auto about = AboutWindow();
  if (c.overWeb) fw::DispatchMouseEnter(*about->webtext());
  if (c.overMail) fw::DispatchMouseEnter(*about->mailtext());
  // When both links are entered this picks the web link, yet the "BothHomePageFirst" case expects
  // both URLs: what opens follows the flags, not the control under the mouse.
  fw::Control* over = c.overWeb    ? static_cast<fw::Control*>(about->webtext().get())
                      : c.overMail ? about->mailtext().get()
                                   : nullptr;
  fw::DispatchMouseDown(*about, over, 2, 2);
  EXPECT_EQ(services->urls, c.opened);
  // Calling the handler again directly still returns false after the links have opened.
  EXPECT_FALSE(about->Event_MouseDown(2, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, AboutMouseDownTest,
    ::testing::Values(MouseDownCase{"Neither", false, false, {}},
                      MouseDownCase{"HomePage", true, false, {Opened(kWebText)}},
                      MouseDownCase{"Mail", false, true, {Opened(kMailText)}},
                      MouseDownCase{
                          "BothHomePageFirst", true, true, {Opened(kWebText), Opened(kMailText)}}),
    [](const auto& info) { return std::string(info.param.name); });

enum class AboutSite { kHelpMenu, kContextMenu };

struct AboutCase {
  const char* name;
  AboutSite site;
  bool hiddenWindowBefore;  // an About window exists, but is not shown
};

void PrintTo(const AboutCase& c, std::ostream* os) { *os << c.name; }

class AboutOrderTest : public AppTest, public ::testing::WithParamInterface<AboutCase> {};

// Both ways to the About window show it first and then bring the application to the front, so
// that the front brings the About window along.
TEST_P(AboutOrderTest, ShowsTheWindowBeforeBringingUsToTheFront) {
  const AboutCase& c = GetParam();
  auto console = OpenClock();
  // The hidden cases check that each way to the window shows an existing window, not only a newly
  // made one.
  if (c.hiddenWindowBefore) fw::NotNil(AboutWindow()).Hide();
  services->frontmost = false;
  std::vector<bool> shownAtFront;
  // Runs at each request to come to the front and records whether the About window then exists and
  // is visible; expecting exactly {true} means one request, made after the show.
  services->setFrontmostHook = [&] {
    auto about = fw::GetImplicitWindow("AboutWindow.AboutWindow");
    shownAtFront.push_back(about && about->Visible());
  };

  if (c.site == AboutSite::kHelpMenu) {
    EXPECT_TRUE(fw::ChooseMenuItem("HelpAboutTalvenor"));
  } else {
    services->popupChoice = "About Talvenor";
    // A right-click on the clock's time text, with the pop-up choice set beforehand, picks the
    // About item from the context menu.
    fw::DispatchMouseDown(*console, console->textTime().get(), 10, 10, fw::MouseButton::Right);
  }

  EXPECT_EQ(shownAtFront, std::vector<bool>{true});
  EXPECT_TRUE(fw::NotNil(AboutWindow()).Visible());
}

INSTANTIATE_TEST_SUITE_P(Sites, AboutOrderTest,
                         ::testing::Values(AboutCase{"HelpMenu", AboutSite::kHelpMenu, false},
                                           AboutCase{"HelpMenuHidden", AboutSite::kHelpMenu, true},
                                           AboutCase{"ContextMenu", AboutSite::kContextMenu, false},
                                           AboutCase{"ContextMenuHidden", AboutSite::kContextMenu,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutWindowTest, ClosesEightSecondsAfterCreationEvenUnderTheMouse) {
  auto about = AboutWindow();
  about->Show();
  fw::DispatchMouseEnter(*about->webtext());
  // 7999 ms then 1 ms pins the close to exactly 8000 ms after creation, with the mouse still over
  // a link.
  services->Advance(7999);
  EXPECT_FALSE(about->IsClosed());
  services->Advance(1);
  EXPECT_TRUE(about->IsClosed());
  EXPECT_FALSE(fw::GetImplicitWindow("AboutWindow.AboutWindow"));
}

TEST_F(AboutWindowTest, SecondAboutWithinEightSecondsDoesNotExtendThem) {
  EXPECT_TRUE(fw::ChooseMenuItem("HelpAboutTalvenor"));
  auto about = AboutWindow();
  // The second menu choice at 5000 ms returns the same window, and it still closes at 8000 ms in
  // all, so the timer is not restarted.
  services->Advance(5000);
  EXPECT_TRUE(fw::ChooseMenuItem("HelpAboutTalvenor"));
  EXPECT_EQ(AboutWindow(), about);
  services->Advance(3000);
  EXPECT_TRUE(about->IsClosed());
}

TEST_F(AboutWindowTest, NewWindowAfterACloseStartsWithoutUnderline) {
  auto first = AboutWindow();
  fw::DispatchMouseEnter(*first->webtext());
  fw::DispatchMouseEnter(*first->mailtext());
  services->Advance(8000);
  ASSERT_TRUE(first->IsClosed());

  EXPECT_TRUE(fw::ChooseMenuItem("HelpAboutTalvenor"));
  auto second = AboutWindow();
  EXPECT_NE(second, first);
  EXPECT_FALSE(second->webtext()->Underline());
  EXPECT_FALSE(second->mailtext()->Underline());
  EXPECT_FALSE(second->webflag);
  EXPECT_FALSE(second->mailflag);
  // A mouse-down over no control opens nothing, so the first window's flags did not carry over to
  // the second.
  fw::DispatchMouseDown(*second, nullptr, 2, 2);
  EXPECT_TRUE(services->urls.empty());
}

TEST_F(AboutWindowTest, UserCloseMakesTheNextAboutANewWindow) {
  auto first = AboutWindow();
  fw::CloseByUser(*first);
  // A close by the user removes the implicit window, so the next AboutWindow() builds a new one
  // with a fresh eight seconds.
  EXPECT_FALSE(fw::GetImplicitWindow("AboutWindow.AboutWindow"));
  auto second = AboutWindow();
  EXPECT_NE(second, first);
  services->Advance(7999);
  EXPECT_FALSE(second->IsClosed());  // a new eight seconds
  services->Advance(1);
  EXPECT_TRUE(second->IsClosed());
}

TEST_F(AboutWindowTest, KeyDownReturnsFalseAndDoesNothingButThePoll) {
  auto about = AboutWindow();
  // Includes the Escape character; quitCode staying unset shows that none of these keys quits the
  // application.
  for (const char* key : {"a", "q", "\x1b"}) EXPECT_FALSE(about->Event_KeyDown(key));
  EXPECT_FALSE(services->quitCode);
  EXPECT_FALSE(about->IsClosed());
}

}  // namespace
}  // namespace talvenor::testing
