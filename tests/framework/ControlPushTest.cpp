// What a control pushes to its widget: only the part whose value changed, and nothing for a value
// it already has. The clock sets the same text and font several times a minute.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/framework/TestWindows.h"
#include "tests/support/FakeServices.h"

namespace fw::testing {
namespace {

using Pushes = Control::View::Pushes;

// One setter of Label under test: a lambda that sets the property to its current value, one that
// changes it, and a pointer to the single Pushes counter the change must raise.
struct SetterCase {
  std::string name;
  // Sets the property to the value it already has, then to a new one.
  std::function<void(Label&)> setSame;
  std::function<void(Label&)> setNew;
  // Several setters share a part: text size, unit, bold, italic and underline all count under
  // font, Multiline under alignment, and Left and Height under geometry.
  int Pushes::*pushed;
};

// Prints only the case's name; without this, gtest would print the raw bytes of the std::function
// members in failure messages.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

// Each test gets a fresh window from FrameworkTest and works on that window's label, so counts
// never carry over between cases.
class ControlPushTest : public FrameworkTest, public ::testing::WithParamInterface<SetterCase> {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    window = NewWindow();
    label = window->label();
    // Stops the test here, before Counted() would dereference a null view.
    ASSERT_NE(label->view(), nullptr);
  }
  // Read live: tests copy the counters before acting and compare afterwards, so pushes made while
  // building the window do not count.
  const Pushes& Counted() const { return label->view()->pushes; }

  std::shared_ptr<RecordingWindow> window;
  std::shared_ptr<Label> label;
};

// Every counter the tests compare; a part added to Pushes is checked only once it is listed here.
constexpr int Pushes::*kAllParts[] = {
    &Pushes::geometry, &Pushes::visible,   &Pushes::enabled, &Pushes::text,    &Pushes::font,
    &Pushes::color,    &Pushes::alignment, &Pushes::helpTag, &Pushes::picture,
};

TEST_P(ControlPushTest, SameValuePushesNothing) {
  Pushes before = Counted();
  GetParam().setSame(*label);
  for (int Pushes::*part : kAllParts) EXPECT_EQ(Counted().*part, before.*part);
}

// The difference must be exactly 1 for the case's part and 0 for every other part: for example,
// SetBold must raise font by one and leave geometry, text and color untouched.
TEST_P(ControlPushTest, NewValuePushesItsOwnPartOnce) {
  Pushes before = Counted();
  GetParam().setNew(*label);
  for (int Pushes::*part : kAllParts) {
    EXPECT_EQ(Counted().*part - before.*part, part == GetParam().pushed ? 1 : 0);
  }
}

// Each setNew value must differ from the current one: TextAlign steps through (a + 1) % 3, so 2
// becomes 0, and XOR with 0xFF always changes the color's value.
INSTANTIATE_TEST_SUITE_P(
    Setters, ControlPushTest,
    ::testing::Values(
        SetterCase{"Text", [](Label& l) { l.SetText(l.Text()); },
                   [](Label& l) { l.SetText(l.Text() + "x"); }, &Pushes::text},
        SetterCase{"TextFont", [](Label& l) { l.SetTextFont(l.TextFont()); },
                   [](Label& l) { l.SetTextFont("Monaco"); }, &Pushes::font},
        SetterCase{"TextSize", [](Label& l) { l.SetTextSize(l.TextSize()); },
                   [](Label& l) { l.SetTextSize(l.TextSize() + 3); }, &Pushes::font},
        SetterCase{"TextUnit", [](Label& l) { l.SetTextUnit(l.TextUnit()); },
                   [](Label& l) { l.SetTextUnit(l.TextUnit() + 2); }, &Pushes::font},
        SetterCase{"Bold", [](Label& l) { l.SetBold(l.Bold()); },
                   [](Label& l) { l.SetBold(!l.Bold()); }, &Pushes::font},
        SetterCase{"Italic", [](Label& l) { l.SetItalic(l.Italic()); },
                   [](Label& l) { l.SetItalic(!l.Italic()); }, &Pushes::font},
        SetterCase{"Underline", [](Label& l) { l.SetUnderline(l.Underline()); },
                   [](Label& l) { l.SetUnderline(!l.Underline()); }, &Pushes::font},
        SetterCase{"TextColor", [](Label& l) { l.SetTextColor(l.TextColor()); },
                   [](Label& l) { l.SetTextColor(Color{l.TextColor().rgb ^ 0xFF}); },
                   &Pushes::color},
        SetterCase{"TextAlign", [](Label& l) { l.SetTextAlign(l.TextAlign()); },
                   [](Label& l) { l.SetTextAlign((l.TextAlign() + 1) % 3); }, &Pushes::alignment},
        SetterCase{"Multiline", [](Label& l) { l.SetMultiline(l.Multiline()); },
                   [](Label& l) { l.SetMultiline(!l.Multiline()); }, &Pushes::alignment},
        SetterCase{"HelpTag", [](Label& l) { l.SetHelpTag(l.HelpTag()); },
                   [](Label& l) { l.SetHelpTag(l.HelpTag() + "x"); }, &Pushes::helpTag},
        SetterCase{"Left", [](Label& l) { l.SetLeft(l.Left()); },
                   [](Label& l) { l.SetLeft(l.Left() + 1); }, &Pushes::geometry},
        SetterCase{"Height", [](Label& l) { l.SetHeight(l.Height()); },
                   [](Label& l) { l.SetHeight(l.Height() + 1); }, &Pushes::geometry},
        SetterCase{"Visible", [](Label& l) { l.SetVisible(l.Visible()); },
                   [](Label& l) { l.SetVisible(!l.Visible()); }, &Pushes::visible},
        SetterCase{"Enabled", [](Label& l) { l.SetEnabled(l.Enabled()); },
                   [](Label& l) { l.SetEnabled(!l.Enabled()); }, &Pushes::enabled}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fw::testing
