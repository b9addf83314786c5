#include "app/windows/calwindow.h"

#include "app/ModuleCarbonBridge.h"
#include "app/windows/Console.h"
#include "app/windows/WindowAccess.h"

namespace talvenor::windows {
namespace {

constexpr const char* kImplicitName = "calwindow.calwindow";
constexpr int kWidth = 151;

const fw::PropertyList kWindowProperties = {
    {"Placement", int64_t{0}},
    {"Width", int64_t{151}},
    {"Height", int64_t{390}},
    {"MinWidth", int64_t{64}},
    {"MinHeight", int64_t{64}},
    {"MaxWidth", int64_t{32000}},
    {"MaxHeight", int64_t{32000}},
    {"Frame", int64_t{4}},
    {"Composite", false},
    {"HasBackColor", false},
    {"BackColor", fw::Color{0xFFFFFF}},
    {"Title", std::string("Untitled")},
    {"Visible", true},
    {"FullScreen", false},
    {"MenuBarVisible", true},
    {"CloseButton", true},
    {"Resizeable", true},
    {"LiveResize", false},
    {"MaximizeButton", true},
    {"MinimizeButton", true},
    {"MacProcID", int64_t{0}},
};

// Armed as the controls are made, so the six seconds count from creation.
const fw::PropertyList kTimer1Properties = {
    {"Period", int64_t{6000}},
    {"Mode", int64_t{1}},
};

const fw::PropertyList kStaticText1Properties = {
    {"InitialParent", std::string()},
    {"DataField", std::string()},
    {"DataSource", std::string()},
    {"Underline", false},
    {"Italic", false},
    {"Bold", false},
    {"TextFont", std::string("Monaco")},
    {"AutoDeactivate", true},
    {"HelpTag", std::string()},
    {"Transparent", false},
    {"Selectable", false},
    {"Visible", true},
    {"Enabled", true},
    {"Multiline", true},
    {"TextColor", fw::Color{0x000000}},
    {"TextAlign", int64_t{0}},
    {"Text", std::string()},
    {"TabIndex", int64_t{0}},
    {"TabPanelIndex", int64_t{0}},
    {"LockBottom", false},
    {"LockRight", false},
    {"LockTop", false},
    {"LockLeft", false},
    {"Height", int64_t{390}},
    {"Width", int64_t{150}},
    {"Top", int64_t{0}},
    {"Left", int64_t{3}},
    {"Index", int64_t{-2147483648LL}},
    {"Name", std::string("StaticText1")},
    {"TabStop", true},
};

struct MonthOfYear {
  int32_t month;
  int32_t year;
};

// Plain decimal: cal takes "3", not "03".
std::string CalCommand(const MonthOfYear& m) {
  return "/usr/bin/cal " + fw::Str(m.month) + " " + fw::Str(m.year);
}

}  // namespace

calwindow::calwindow() : fw::Window(kImplicitName) {}

void calwindow::Layout() { fw::SetProperties(*this, kWindowProperties); }

void calwindow::CreateControls() { CreateControls0(); }

void calwindow::CreateControls0() {
  auto timer = std::make_shared<fw::Timer>();
  timer->Constructor();
  AddControl("Timer1", timer);
  fw::SetProperties(fw::NotNil(Timer1()), kTimer1Properties);
  fw::RuntimeAddEventHandler(fw::NotNil(Timer1()).Action,
                             fw::RuntimeCreateDelegate(this, &calwindow::Timer1_Action));

  auto label = std::make_shared<fw::Label>();
  label->Constructor();
  AddControl("StaticText1", label);
  fw::NotNil(StaticText1()).SetTextUnit(0);
  fw::NotNil(StaticText1()).SetTextSize(12.0);
  fw::SetProperties(fw::NotNil(StaticText1()), kStaticText1Properties);
  fw::RuntimeAddEventHandler(fw::NotNil(StaticText1()).MouseDown,
                             fw::RuntimeCreateDelegate(this, &calwindow::StaticText1_MouseDown));
}

std::shared_ptr<fw::Timer> calwindow::Timer1() { return ControlAs<fw::Timer>(*this, "Timer1"); }

std::shared_ptr<fw::Label> calwindow::StaticText1() {
  return ControlAs<fw::Label>(*this, "StaticText1");
}

void calwindow::Timer1_Action(const std::shared_ptr<fw::Timer>& /*sender*/) { Hide(); }

bool calwindow::StaticText1_MouseDown(const std::shared_ptr<fw::Label>& /*sender*/, int32_t /*x*/,
                                      int32_t /*y*/) {
  Hide();
  return false;
}

void calwindow::Event_Open() {
  const int32_t offset = ModuleCarbonBridge::GetGMTOffset();
  auto date = std::make_shared<fw::Date>();
  // The offset is scaled down a hundredfold, which keeps the hour within half an hour of the local
  // one: with the conversion truncating toward zero the months follow the local date.
  const double hour = fw::RuntimeCvtSInt32ToReal64(date->Hour());
  date->SetHour(fw::RuntimeCvtReal64ToSInt32(hour - fw::RuntimeCvtSInt32ToReal64(offset) / 100.0));

  // Last month, this month and next month, crossing into the year before or after.
  const MonthOfYear months[] = {
      date->Month() - 1 > 0 ? MonthOfYear{date->Month() - 1, date->Year()}
                            : MonthOfYear{12, date->Year() - 1},
      MonthOfYear{date->Month(), date->Year()},
      date->Month() + 1 < 13 ? MonthOfYear{date->Month() + 1, date->Year()}
                             : MonthOfYear{1, date->Year() + 1},
  };
  // One shell runs all three; the outputs go back to back as printed, so that the label's
  // fixed-width lines stay as cal laid them out.
  auto shell = std::make_shared<fw::Shell>();
  std::string text;
  for (const MonthOfYear& month : months) {
    shell->Execute(CalCommand(month));
    text += shell->Result();
  }

  SetLeft(fw::NotNil(fw::Screen(0)).AvailableWidth() - kWidth);
  SetTop(fw::NotNil(fw::Screen(0)).AvailableTop());
  fw::NotNil(StaticText1()).SetText(text);
}

bool calwindow::Event_KeyDown(const std::string& /*key*/) {
  PollCommandQ();
  return false;
}

}  // namespace talvenor::windows

namespace talvenor {

std::shared_ptr<windows::calwindow> calwindow() {
  return windows::ImplicitInstance<windows::calwindow>(windows::kImplicitName);
}

}  // namespace talvenor
