/*
 * Checks each of three windows, as built, against a table row. The row gives its title, size,
 * frame and placement codes, title-bar buttons, fixed size limits, and its controls' names in
 * creation order. Each row carries a factory lambda that is called only inside the test body, so
 * the window is made under that test's AppTest fixture. All three windows must share the same 64
 * and 32000 size limits, not be full screen, and show the menu bar.
 */
#include <functional>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"

namespace talvenor::testing {
namespace {

// What a window's property list and control creation leave behind, for each of the three windows.
struct WindowCase {
  const char* name;
  std::function<std::shared_ptr<fw::Window>()> build;
  const char* title;
  // The frame and placement are compared as the integer codes the window reports.
  int32_t width, height, frame, placement;
  // These four flags are the title-bar options. Console has only a minimize button, calwindow
  // allows resizing and all three buttons, and AboutWindow has only a close button.
  bool closeButton, resizeable, minimizeButton, maximizeButton;
  // Creation order: it is the order the framework raises the controls' Open events in and the
  // tab order.
  std::vector<std::string> controls;
};

// Names the case in failure output by its window.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowAsBuiltTest : public AppTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowAsBuiltTest, SettingsAndControlsInCreationOrder) {
  const WindowCase& c = GetParam();
  // Building here, not at instantiation, ties the window to this test's fixture.
  std::shared_ptr<fw::Window> window = c.build();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Title(), c.title);
  EXPECT_EQ(window->Width(), c.width);
  EXPECT_EQ(window->Height(), c.height);
  EXPECT_EQ(window->Frame(), c.frame);
  EXPECT_EQ(window->Placement(), c.placement);
  EXPECT_EQ(window->HasCloseButton(), c.closeButton);
  EXPECT_EQ(window->Resizeable(), c.resizeable);
  EXPECT_EQ(window->HasMinimizeButton(), c.minimizeButton);
  EXPECT_EQ(window->HasMaximizeButton(), c.maximizeButton);
  EXPECT_FALSE(window->FullScreen());
  EXPECT_TRUE(window->MenuBarVisible());
  // The minimum size is larger than the time window itself and must not grow it.
  EXPECT_EQ(window->MinWidth(), 64);
  EXPECT_EQ(window->MinHeight(), 64);
  // The maximum limits are the same for every window, whatever its own size.
  EXPECT_EQ(window->MaxWidth(), 32000);
  EXPECT_EQ(window->MaxHeight(), 32000);

  std::vector<std::string> controls;
  // Controls are read by index, which follows creation order. That is why Console's timerMain
  // comes first while AboutWindow's Timer1 comes last.
  for (size_t i = 0; i < window->ControlCount(); ++i) {
    controls.push_back(fw::NotNil(window->ControlAt(i)).Name());
  }
  EXPECT_EQ(controls, c.controls);
}

// The Console row is 60 by 20, smaller than the 64 by 64 minimum, which the test must not see
// grown. calwindow is the only window with placement 0 and the only resizeable one.
INSTANTIATE_TEST_SUITE_P(Windows, WindowAsBuiltTest,
                         ::testing::Values(WindowCase{"Console",
                                                      [] { return Console(); },
                                                      "UTC",
                                                      60,
                                                      20,
                                                      4,
                                                      2,
                                                      false,
                                                      false,
                                                      true,
                                                      false,
                                                      {"timerMain", "ContextualMenu1", "textTime"}},
                                           WindowCase{"calwindow",
                                                      [] { return calwindow(); },
                                                      "Untitled",
                                                      151,
                                                      390,
                                                      4,
                                                      0,
                                                      true,
                                                      true,
                                                      true,
                                                      true,
                                                      {"Timer1", "StaticText1"}},
                                           WindowCase{"AboutWindow",
                                                      [] { return AboutWindow(); },
                                                      "About Talvenor",
                                                      250,
                                                      329,
                                                      7,
                                                      2,
                                                      true,
                                                      false,
                                                      false,
                                                      false,
                                                      {"StaticText1", "StaticText2", "StaticText5",
                                                       "webtext", "mailtext", "StaticText6",
                                                       "StaticText7", "LogoCanvas", "StaticText8",
                                                       "StaticText9", "StaticText11", "Timer1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvenor::testing
