/*
 * Builds the About window from property tables. Layout sizes the window, and CreateControls0 adds
 * the labels before the logo, then the logo canvas, the labels after it and a timer, each under a
 * name by which its accessor fetches it back. The two link labels get hover handlers that
 * underline them and set webflag or mailflag, and Event_MouseDown opens the text of whichever link
 * is flagged. The timer's action clears both underlines and both flags, then closes the window.
 * The free AboutWindow() finds the instance through the same implicit name the constructor passes
 * to the base class.
 */
#include "app/windows/AboutWindow.h"

#include "app/BfnLogo.h"
#include "app/Maker.h"
#include "app/windows/Console.h"
#include "app/windows/WindowAccess.h"

namespace talvenor::windows {
namespace {

constexpr const char* kImplicitName = "AboutWindow.AboutWindow";

// The window is 250 by 329; the lowest label, StaticText11, ends at 309 (top 289 plus height 20),
// leaving a margin below.
const fw::PropertyList kWindowProperties = {
    {"Placement", int64_t{2}},
    {"Width", int64_t{250}},
    {"Height", int64_t{329}},
    {"MinWidth", int64_t{64}},
    {"MinHeight", int64_t{64}},
    {"MaxWidth", int64_t{32000}},
    {"MaxHeight", int64_t{32000}},
    {"Frame", int64_t{7}},
    {"Composite", false},
    {"HasBackColor", false},
    {"BackColor", fw::Color{0xFFFFFF}},
    {"Title", std::string("About Talvenor")},
    {"Visible", true},
    {"FullScreen", false},
    {"MenuBarVisible", true},
    {"CloseButton", true},
    {"Resizeable", false},
    {"LiveResize", false},
    {"MaximizeButton", false},
    {"MinimizeButton", false},
    {"MacProcID", int64_t{0}},
};

// What sets one label apart from the others; everything else they share.
using HoverHandler = void (AboutWindow::*)(const std::shared_ptr<fw::Label>&);

// Holds one label's own values; the five integers after the colour are, in order, tab index, left,
// top, width and height, so StaticText2 gets tab index 3 at left 15, top 212, sized 58 by 12.
struct LabelRow {
  const char* name;
  std::string text;
  double size;
  int64_t align;
  uint32_t color;
  int64_t tabIndex, left, top, width, height;
  HoverHandler mouseExit = nullptr;  // the link labels only
  HoverHandler mouseEnter = nullptr;
};

// The label shows the address in angle brackets, and Event_MouseDown hands that whole text,
// brackets included, to ShowURL.
const std::string kWebText = std::string("<") + maker::kHomePage + ">";
// The mailto: prefix lets the same ShowURL call serve the mail link.
const std::string kMailText = std::string("<mailto:") + maker::kMailAddress + ">";

// The labels before the logo, then those after it, each group in the order they are made.
const LabelRow kLabelsBeforeLogo[] = {
    {"StaticText1", "Talvenor", 12.0, 0, 0x000000, 0, 15, 168, 209, 20},
    {"StaticText2", "HomePage:", 9.0, 2, 0x000000, 3, 15, 212, 58, 12},
    {"StaticText5", "Email:", 9.0, 2, 0x000000, 4, 15, 229, 58, 12},
    {"webtext", kWebText, 9.0, 0, 0x1822CD, 5, 79, 212, 155, 12, &AboutWindow::webtext_MouseExit,
     &AboutWindow::webtext_MouseEnter},
    {"mailtext", kMailText, 9.0, 0, 0x1822CD, 6, 79, 229, 155, 12, &AboutWindow::mailtext_MouseExit,
     &AboutWindow::mailtext_MouseEnter},
    {"StaticText6", "Copyright (c) 2026 Talvenor.", 9.0, 0, 0x000000, 8, 15, 246, 219, 12},
    {"StaticText7", "All rights reserved.", 9.0, 0, 0x000000, 9, 15, 263, 209, 12},
};

// Tab indices rise with creation order across both tables and the canvas: the labels before the
// logo run from 0 to 9, the canvas has 10, and these labels run from 11 to 15.
const LabelRow kLabelsAfterLogo[] = {
    {"StaticText8", "Talvenor for Macintosh", 12.0, 0, 0x000000, 11, 15, 187, 220, 20},
    {"StaticText9", "1.1.1", 9.0, 1, 0x000000, 12, 202, 295, 32, 12},
    {"StaticText11", "Made on Earth", 14.0, 0, 0x003F7F, 15, 70, 289, 110, 20},
};

// Every label shares these values except colour, alignment, text, tab index, frame and name, which
// come from its row; text size and unit are left out because addLabel sets them first.
fw::PropertyList LabelProperties(const LabelRow& row) {
  return {
      {"InitialParent", std::string()},
      {"DataField", std::string()},
      {"DataSource", std::string()},
      {"Underline", false},
      {"Italic", false},
      {"Bold", false},
      {"TextFont", std::string("System")},
      {"AutoDeactivate", true},
      {"HelpTag", std::string()},
      {"Transparent", false},
      {"Selectable", false},
      {"Visible", true},
      {"Enabled", true},
      {"Multiline", false},
      {"TextColor", fw::Color{row.color}},
      {"TextAlign", row.align},
      {"Text", row.text},
      {"TabIndex", row.tabIndex},
      {"TabPanelIndex", int64_t{0}},
      {"LockBottom", false},
      {"LockRight", false},
      {"LockTop", false},
      {"LockLeft", false},
      {"Height", row.height},
      {"Width", row.width},
      {"Top", row.top},
      {"Left", row.left},
      {"Index", int64_t{-2147483648LL}},
      {"Name", std::string(row.name)},
      {"TabStop", true},
  };
}

// The logo canvas spans top 4 to 148, above StaticText1 at 168, and left 55 to 203 in the 250-wide
// window.
const fw::PropertyList kLogoCanvasProperties = {
    {"InitialParent", std::string()},
    {"EraseBackground", true},
    {"DoubleBuffer", false},
    {"AcceptTabs", false},
    {"AcceptFocus", false},
    {"UseFocusRing", false},
    {"Enabled", true},
    {"AutoDeactivate", true},
    {"HelpTag", std::string()},
    {"Visible", true},
    {"TabStop", true},
    {"TabIndex", int64_t{10}},
    {"TabPanelIndex", int64_t{0}},
    {"LockBottom", false},
    {"LockRight", false},
    {"LockTop", false},
    {"LockLeft", false},
    {"Height", int64_t{144}},
    {"Width", int64_t{148}},
    {"Top", int64_t{4}},
    {"Left", int64_t{55}},
    {"Index", int64_t{-2147483648LL}},
    {"Name", std::string("LogoCanvas")},
};

// Armed as the controls are made: the window lives eight seconds from its creation, however often
// it is shown again meanwhile.
const fw::PropertyList kTimer1Properties = {
    {"Period", int64_t{8000}},
    {"Mode", int64_t{1}},
};

}  // namespace

AboutWindow::AboutWindow() : fw::Window(kImplicitName) {}

// Sets only the window's own properties; the controls come from CreateControls.
void AboutWindow::Layout() { fw::SetProperties(*this, kWindowProperties); }

void AboutWindow::CreateControls() { CreateControls0(); }

void AboutWindow::CreateControls0() {
  // Sets the text unit, then the size, then the shared property list, and attaches hover handlers
  // only for rows that carry them; each step fetches the label back by its name rather than using
  // the local pointer.
  auto addLabel = [this](const LabelRow& row) {
    auto label = std::make_shared<fw::Label>();
    label->Constructor();
    AddControl(row.name, label);
    fw::NotNil(ControlAs<fw::Label>(*this, row.name)).SetTextUnit(0);
    fw::NotNil(ControlAs<fw::Label>(*this, row.name)).SetTextSize(row.size);
    fw::SetProperties(fw::NotNil(ControlAs<fw::Label>(*this, row.name)), LabelProperties(row));
    if (row.mouseExit) {
      fw::RuntimeAddEventHandler(fw::NotNil(ControlAs<fw::Label>(*this, row.name)).MouseExit,
                                 fw::RuntimeCreateDelegate(this, row.mouseExit));
    }
    if (row.mouseEnter) {
      fw::RuntimeAddEventHandler(fw::NotNil(ControlAs<fw::Label>(*this, row.name)).MouseEnter,
                                 fw::RuntimeCreateDelegate(this, row.mouseEnter));
    }
  };

  for (const LabelRow& row : kLabelsBeforeLogo) addLabel(row);

  auto canvas = std::make_shared<fw::Canvas>();
  canvas->Constructor();
  AddControl("LogoCanvas", canvas);
  // bfnlogo() can give null, and that value goes to SetBackdrop as it is.
  fw::NotNil(LogoCanvas()).SetBackdrop(x_bfnlogo::bfnlogo());
  fw::SetProperties(fw::NotNil(LogoCanvas()), kLogoCanvasProperties);

  for (const LabelRow& row : kLabelsAfterLogo) addLabel(row);

  auto timer = std::make_shared<fw::Timer>();
  timer->Constructor();
  AddControl("Timer1", timer);
  fw::SetProperties(fw::NotNil(Timer1()), kTimer1Properties);
  fw::RuntimeAddEventHandler(fw::NotNil(Timer1()).Action,
                             fw::RuntimeCreateDelegate(this, &AboutWindow::Timer1_Action));
}

// Each accessor looks its control up by the name CreateControls0 gave it, so renaming a row or
// control means renaming it here too.
std::shared_ptr<fw::Label> AboutWindow::StaticText1() {
  return ControlAs<fw::Label>(*this, "StaticText1");
}
std::shared_ptr<fw::Label> AboutWindow::StaticText2() {
  return ControlAs<fw::Label>(*this, "StaticText2");
}
std::shared_ptr<fw::Label> AboutWindow::StaticText5() {
  return ControlAs<fw::Label>(*this, "StaticText5");
}
std::shared_ptr<fw::Label> AboutWindow::webtext() { return ControlAs<fw::Label>(*this, "webtext"); }
std::shared_ptr<fw::Label> AboutWindow::mailtext() {
  return ControlAs<fw::Label>(*this, "mailtext");
}
std::shared_ptr<fw::Label> AboutWindow::StaticText6() {
  return ControlAs<fw::Label>(*this, "StaticText6");
}
std::shared_ptr<fw::Label> AboutWindow::StaticText7() {
  return ControlAs<fw::Label>(*this, "StaticText7");
}
std::shared_ptr<fw::Canvas> AboutWindow::LogoCanvas() {
  return ControlAs<fw::Canvas>(*this, "LogoCanvas");
}
std::shared_ptr<fw::Label> AboutWindow::StaticText8() {
  return ControlAs<fw::Label>(*this, "StaticText8");
}
std::shared_ptr<fw::Label> AboutWindow::StaticText9() {
  return ControlAs<fw::Label>(*this, "StaticText9");
}
std::shared_ptr<fw::Label> AboutWindow::StaticText11() {
  return ControlAs<fw::Label>(*this, "StaticText11");
}
std::shared_ptr<fw::Timer> AboutWindow::Timer1() { return ControlAs<fw::Timer>(*this, "Timer1"); }

// Leaving a link undoes what entering it did, so a click elsewhere in the window afterwards opens
// nothing.
void AboutWindow::webtext_MouseExit(const std::shared_ptr<fw::Label>& sender) {
  fw::NotNil(sender).SetUnderline(false);
  webflag = false;
}

void AboutWindow::webtext_MouseEnter(const std::shared_ptr<fw::Label>& sender) {
  fw::NotNil(sender).SetUnderline(true);
  webflag = true;
}

void AboutWindow::mailtext_MouseExit(const std::shared_ptr<fw::Label>& sender) {
  fw::NotNil(sender).SetUnderline(false);
  mailflag = false;
}

void AboutWindow::mailtext_MouseEnter(const std::shared_ptr<fw::Label>& sender) {
  fw::NotNil(sender).SetUnderline(true);
  mailflag = true;
}

// Resets both links' underline and flag before closing, whatever the mouse is over at that moment.
void AboutWindow::Timer1_Action(const std::shared_ptr<fw::Timer>& /*sender*/) {
  fw::NotNil(webtext()).SetUnderline(false);
  fw::NotNil(mailtext()).SetUnderline(false);
  webflag = false;
  mailflag = false;
  Close();
}

// The link labels have no mouse-down of their own: a click on one arrives here, and the flag
// left by the hover tells which link it was.
bool AboutWindow::Event_MouseDown(int32_t /*x*/, int32_t /*y*/) {
  // Each flag is checked on its own, so a click opens a link only while that link's label is under
  // the mouse.
  if (webflag) fw::ShowURL(fw::NotNil(webtext()).Text());
  if (mailflag) fw::ShowURL(fw::NotNil(mailtext()).Text());
  return false;
}

// Activation and deactivation change nothing here.
void AboutWindow::Event_Deactivate() {}

void AboutWindow::Event_Activate() {}

// The key itself is ignored: every key-down only polls for Command-Q and returns false.
bool AboutWindow::Event_KeyDown(const std::string& /*key*/) {
  PollCommandQ();
  return false;
}

}  // namespace talvenor::windows

namespace talvenor {

std::shared_ptr<windows::AboutWindow> AboutWindow() {
  return windows::ImplicitInstance<windows::AboutWindow>(windows::kImplicitName);
}

}  // namespace talvenor
