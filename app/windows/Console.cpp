/*
 * Shows UTC hours and minutes in a small window kept at the top right of screen 0. Each time
 * timerMain fires, Update runs a shell command, puts its output in the textTime label and moves
 * the window back if the screen changed; the handler then polls for Command-Q and arms the timer
 * again. A click on the label chooses among three actions: a contextual click opens a menu of the
 * About window, web pages and Quit; a plain click shows today's UTC date; a shift click shows the
 * calendar modally. Event_Open places the window, fills the label and arms the timer.
 */
#include "app/windows/Console.h"

#include "app/App.h"
#include "app/Menu.h"
#include "app/ModuleCarbonBridge.h"
#include "app/windows/AboutWindow.h"
#include "app/windows/WindowAccess.h"
#include "app/windows/calwindow.h"

namespace talvenor::windows {
namespace {

constexpr const char* kImplicitName = "Console.Console";
// The -u flag asks date for UTC, and the format gives hours and minutes, as in "14:05", followed
// by a line end that Update strips.
constexpr const char* kDateCommand = R"(/bin/date -u "+%H:%M")";
// On a screen 1440 wide, the window's left edge sits at 1380, so its 60-pixel width reaches the
// right edge.
constexpr int kWidth = 60;  // also how far the left edge sits from the right of the screen

const fw::PropertyList kWindowProperties = {
    {"Placement", int64_t{2}},
    {"Width", int64_t{60}},
    {"Height", int64_t{20}},
    {"MinWidth", int64_t{64}},
    {"MinHeight", int64_t{64}},
    {"MaxWidth", int64_t{32000}},
    {"MaxHeight", int64_t{32000}},
    {"Frame", int64_t{4}},
    {"Composite", false},
    {"HasBackColor", false},
    {"BackColor", fw::Color{0xFFFFFF}},
    {"Title", std::string("UTC")},
    {"Visible", true},
    {"FullScreen", false},
    {"MenuBarVisible", true},
    {"CloseButton", false},
    {"Resizeable", false},
    {"LiveResize", false},
    {"MaximizeButton", false},
    {"MinimizeButton", true},
    {"MacProcID", int64_t{0}},
};

// The mode set here is replaced by SetMode(1) in Event_Open, after each tick and after each plain
// or shift click.
const fw::PropertyList kTimerMainProperties = {
    {"Mode", int64_t{0}},
    {"Period", int64_t{1000}},
};

const fw::PropertyList kContextualMenu1Properties = {
    {"Name", std::string("ContextualMenu1")},
    {"Index", int64_t{-2147483648LL}},
    {"UseMacCMM", false},
    {"TabPanelIndex", int64_t{0}},
};

// The label fills the whole 60 by 20 window; its placeholder text lasts only until the first
// Update, and the help tag names the three clicks that textTime_MouseDown tells apart.
const fw::PropertyList kTextTimeProperties = {
    {"Name", std::string("textTime")},
    {"Index", int64_t{-2147483648LL}},
    {"Left", int64_t{0}},
    {"Top", int64_t{0}},
    {"Width", int64_t{60}},
    {"Height", int64_t{20}},
    {"LockLeft", false},
    {"LockTop", false},
    {"LockRight", false},
    {"LockBottom", false},
    {"TabPanelIndex", int64_t{0}},
    {"TabIndex", int64_t{0}},
    {"Text", std::string("00/00/00")},
    {"TextAlign", int64_t{1}},
    {"TextColor", fw::Color{0x000000}},
    {"Multiline", false},
    {"Enabled", true},
    {"Visible", true},
    {"Selectable", false},
    {"Transparent", false},
    {"HelpTag", std::string("Click this window to view the date.\r\r"
                            "Command Shift click this window to see a quick 90 day calendar.\r\r"
                            "Control click this window to get a menu to control Talvenor.")},
    {"AutoDeactivate", true},
    {"TextFont", std::string("System")},
    {"Bold", false},
    {"Italic", false},
    {"Underline", false},
    {"DataSource", std::string()},
    {"DataField", std::string()},
    {"InitialParent", std::string()},
};

// The context menu. Each caption is written once and serves both as the row's text and as the
// value a choice is compared with.
struct WebPage {
  const char* caption;
  const char* address;
};

constexpr const char* kAboutCaption = "About Talvenor";
constexpr const char* kQuitCaption = "Quit";

// Captions must stay distinct, since ContextualMenu1_Action takes the first page whose caption
// equals the chosen row.
constexpr WebPage kSpaceWeather = {"spaceweather.com", "https://spaceweather.com/"};
constexpr WebPage kAuroraForecast = {"UAF Aurora Forecast",
                                     "https://www.gi.alaska.edu/monitors/aurora-forecast"};
constexpr WebPage kSolarIndices = {"Solar Indices", "https://services.swpc.noaa.gov/text/wwv.txt"};
constexpr WebPage kMufMap = {"Realtime MUF Map", "https://prop.kc2g.com/"};
constexpr WebPage kGrayLine = {
    "Gray Line Map", "https://www.fourmilab.ch/cgi-bin/Earth?img=learth.evif&imgsize=320&opt=-p"};
constexpr WebPage kHaarp = {"HAARP", "https://haarp.gi.alaska.edu/data"};
constexpr WebPage kPrimeTime = {"Prime Time Shortwave", "http://www.primetimeshortwave.com/"};
constexpr WebPage kHamPortal = {"eham.net", "https://www.eham.net/"};
constexpr WebPage kDxSpots = {"DX Cluster Spots", "https://www.eham.net/dxcluster/"};
constexpr WebPage kCallBook = {"qrz.com", "https://www.qrz.com/"};
constexpr WebPage kHeavensAbove = {"Heavens-Above", "https://www.heavens-above.com/"};

// The pages as the menu shows them, between the About row and Quit.
constexpr const WebPage* kMenuPages[] = {
    &kSpaceWeather, &kAuroraForecast, &kSolarIndices, &kMufMap,   &kGrayLine,     &kHaarp,
    &kPrimeTime,    &kHamPortal,      &kDxSpots,      &kCallBook, &kHeavensAbove,
};

// The order in which a choice is compared with the pages.
constexpr const WebPage* kComparedPages[] = {
    &kSpaceWeather, &kSolarIndices, &kMufMap,         &kPrimeTime, &kHamPortal, &kDxSpots,
    &kCallBook,     &kHeavensAbove, &kAuroraForecast, &kHaarp,     &kGrayLine,
};

}  // namespace

Console::Console() : fw::Window(kImplicitName) {}

// The window takes the same menu bar object the application holds, so both show the same items.
void Console::Layout() {
  SetMenuBar(talvenor::Menu());
  fw::SetProperties(*this, kWindowProperties);
}

void Console::CreateControls() { CreateControls0(); }

void Console::CreateControls0() {
  auto timer = std::make_shared<fw::Timer>();
  timer->Constructor();
  AddControl("timerMain", timer);
  fw::SetProperties(fw::NotNil(timerMain()), kTimerMainProperties);
  fw::RuntimeAddEventHandler(fw::NotNil(timerMain()).Action,
                             fw::RuntimeCreateDelegate(this, &Console::timerMain_Action));

  // The menu's rows come from ContextualMenu1_Open rather than from a property.
  AddControl("ContextualMenu1", std::make_shared<fw::ContextualMenu>());
  fw::SetProperties(fw::NotNil(ContextualMenu1()), kContextualMenu1Properties);
  fw::RuntimeAddEventHandler(fw::NotNil(ContextualMenu1()).OpenEvent,
                             fw::RuntimeCreateDelegate(this, &Console::ContextualMenu1_Open));
  fw::RuntimeAddEventHandler(fw::NotNil(ContextualMenu1()).Action,
                             fw::RuntimeCreateDelegate(this, &Console::ContextualMenu1_Action));

  auto label = std::make_shared<fw::Label>();
  label->Constructor();
  AddControl("textTime", label);
  fw::NotNil(textTime()).SetTextSize(12.0);
  fw::NotNil(textTime()).SetTextUnit(0);
  fw::SetProperties(fw::NotNil(textTime()), kTextTimeProperties);
  fw::RuntimeAddEventHandler(fw::NotNil(textTime()).MouseDown,
                             fw::RuntimeCreateDelegate(this, &Console::textTime_MouseDown));
}

std::shared_ptr<fw::Timer> Console::timerMain() { return ControlAs<fw::Timer>(*this, "timerMain"); }

std::shared_ptr<fw::ContextualMenu> Console::ContextualMenu1() {
  return ControlAs<fw::ContextualMenu>(*this, "ContextualMenu1");
}

std::shared_ptr<fw::Label> Console::textTime() { return ControlAs<fw::Label>(*this, "textTime"); }

// Each tick refreshes the label, sleeps 700 milliseconds, checks for Command-Q and then arms the
// timer again, so the refresh keeps going without further calls.
void Console::timerMain_Action(const std::shared_ptr<fw::Timer>& sender) {
  Update();
  fw::NotNil(talvenor::App()).SleepCurrentThread(700);
  PollCommandQ();
  // Armed again even when the poll has just quit: the loop ends on its own.
  fw::NotNil(sender).SetMode(1);
}

void Console::ContextualMenu1_Open(const std::shared_ptr<fw::ContextualMenu>& sender) {
  fw::ContextualMenu& menu = fw::NotNil(sender);
  // Rows are appended on each open in this order: About, a separator, the eleven pages in
  // kMenuPages order, another separator and Quit.
  menu.AddRow(kAboutCaption);
  menu.AddSeparator();
  for (const WebPage* page : kMenuPages) menu.AddRow(page->caption);
  menu.AddSeparator();
  menu.AddRow(kQuitCaption);
}

void Console::ContextualMenu1_Action(const std::shared_ptr<fw::ContextualMenu>& /*sender*/,
                                     const std::string& item) {
  // About is checked first, then the pages, then Quit; a choice that matches none of them does
  // nothing.
  if (item == kAboutCaption) {
    fw::NotNil(talvenor::AboutWindow()).Show();
    ModuleCarbonBridge::bringallWindowsToFront();
    return;
  }
  // kComparedPages holds the same eleven pages as kMenuPages in another order; because the
  // captions are distinct, the order only changes how many comparisons a choice takes.
  for (const WebPage* page : kComparedPages) {
    if (item == page->caption) {
      fw::ShowURL(page->address);
      return;
    }
  }
  if (item == kQuitCaption) fw::Quit(0);
}

bool Console::textTime_MouseDown(const std::shared_ptr<fw::Label>& /*sender*/, int32_t /*x*/,
                                 int32_t /*y*/) {
  // The contextual test comes first, so a contextual click opens the menu whether or not shift is
  // held.
  const bool shift = fw::NotNil(fw::Keyboard()).ShiftKey();
  if (fw::IsContextualClick()) {
    fw::NotNil(ContextualMenu1()).Open();
  } else if (!shift) {
    // The local time moved back by the offset is the UTC time; Date carries the hour into the
    // neighbouring day when it leaves 0..23.
    const int32_t offset = ModuleCarbonBridge::GetGMTOffset();
    auto date = std::make_shared<fw::Date>();
    date->SetHour(date->Hour() - offset);
    fw::NotNil(textTime()).SetText(date->ShortDate());
    // The date stays in the label until the timer's next tick, whose Update puts the time back.
    fw::NotNil(timerMain()).SetMode(1);
  } else {
    fw::NotNil(talvenor::calwindow()).ShowModal();
    // After ShowModal returns, Update puts the time back at once instead of waiting for the next
    // tick.
    Update();
    fw::NotNil(timerMain()).SetMode(1);
  }
  return false;
}

void Console::Event_Open() {
  // The window is placed before the first Update, so Update's left-edge check finds it already in
  // position.
  PositionMe();
  Update();
  fw::NotNil(timerMain()).SetMode(1);
}

bool Console::Event_KeyDown(const std::string& /*key*/) {
  PollCommandQ();
  return false;
}

// Shows whatever the command printed, less its line ends: a failing command shows its complaint.
void Console::Update() {
  auto shell = std::make_shared<fw::Shell>();
  shell->Execute(kDateCommand);
  std::string text = shell->Result();
  // Both carriage returns and line feeds are removed, so "14:05\n" becomes "14:05".
  text = fw::ReplaceAll(text, fw::Chr(13), "");
  text = fw::ReplaceAll(text, fw::Chr(10), "");
  fw::NotNil(textTime()).SetText(text);
  fw::NotNil(textTime()).SetTextFont("System");
  // Only the left edge tells whether the screen changed under us; a window moved down stays.
  // The edge is read before the screen is asked, which an operand order could not promise.
  const int32_t left = Left();
  // On a screen 1440 wide the expected left edge is 1380; after a change to 1920 the window still
  // sits at 1380, which differs from 1860, so PositionMe moves it.
  if (left != fw::NotNil(fw::Screen(0)).AvailableWidth() - kWidth) PositionMe();
}

void Console::PositionMe() {
  SetTop(fw::NotNil(fw::Screen(0)).AvailableTop());
  // The left edge is measured from the available width alone, the same value Update compares
  // against.
  SetLeft(fw::NotNil(fw::Screen(0)).AvailableWidth() - kWidth);
}

}  // namespace talvenor::windows

namespace talvenor {

std::shared_ptr<windows::Console> Console() {
  return windows::ImplicitInstance<windows::Console>(windows::kImplicitName);
}

void PollCommandQ() {
  // Each check runs only if the one before it held: first the command key, then the key with
  // kQKeyCode, then whether the application is front-most, so the front-most query is made only
  // while both keys are down.
  constexpr int kQKeyCode = 12;
  if (fw::NotNil(fw::Keyboard()).AsyncCommandKey() &&
      fw::NotNil(fw::Keyboard()).AsyncKeyDown(kQKeyCode) &&
      ModuleCarbonBridge::GetIsAppFrontmost()) {
    fw::Quit(0);
  }
}

}  // namespace talvenor
