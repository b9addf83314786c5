/*
 * RecordingWindow is a test window that appends one string to its public log for each framework
 * hook or control handler it receives, so tests can compare the exact sequence of events.
 * NewWindow builds one and calls Constructor, which runs Layout, then CreateControls (whose menu
 * raises Menu.Open), then Open. CreateControls registers the controls under the names "menu",
 * "timer", "label" and "handled", and the accessors look them up by those same names. The onTimer
 * hook lets a test add behaviour to each timer action after that action has been logged.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "framework/Internal.h"

namespace fw::testing {

// A window that writes down what happened to it, in order.
class RecordingWindow : public Window {
 public:
  explicit RecordingWindow(std::string name = "RecordingWindow.RecordingWindow",
                           PropertyList properties = {})
      : Window(std::move(name)), properties_(std::move(properties)) {}

  void Layout() override {
    log.push_back("Layout");
    // The construction-time properties are applied on each Layout, in list order, so a key given
    // twice ends with its last value.
    SetProperties(*this, properties_);
  }
  void CreateControls() override {
    log.push_back("CreateControls");
    auto menu = std::make_shared<ContextualMenu>();
    AddControl("menu", menu);
    // Handlers are bound to this window through runtime delegates; TimerTest checks that these
    // bindings do not keep the window alive.
    RuntimeAddEventHandler(menu->OpenEvent,
                           RuntimeCreateDelegate(this, &RecordingWindow::Menu_Open));
    RuntimeAddEventHandler(menu->Action,
                           RuntimeCreateDelegate(this, &RecordingWindow::Menu_Action));
    auto timer = std::make_shared<Timer>();
    AddControl("timer", timer);
    RuntimeAddEventHandler(timer->Action,
                           RuntimeCreateDelegate(this, &RecordingWindow::Timer_Action));
    auto label = std::make_shared<Label>();
    AddControl("label", label);
    // Because the label sits at Left 10, Top 5, a click at label point (3,4) reaches the window as
    // 13,9.
    SetProperties(*label, {{"Left", 10}, {"Top", 5}, {"Width", 40}, {"Height", 12}});
    auto other = std::make_shared<Label>();
    AddControl("handled", other);
    SetProperties(*other, {{"Left", 0}, {"Top", 0}, {"Width", 5}, {"Height", 5}});
    // The "handled" label has its own MouseDown handler, so a click on it is logged only here and
    // not by the window's Event_MouseDown.
    RuntimeAddEventHandler(other->MouseDown,
                           RuntimeCreateDelegate(this, &RecordingWindow::Handled_MouseDown));
  }
  void Event_Open() override { log.push_back("Open"); }
  bool Event_KeyDown(const std::string& key) override {
    // The shift suffix reads the keyboard state during dispatch, so it reflects the event being
    // handled.
    log.push_back("KeyDown " + key + (Keyboard()->ShiftKey() ? " shift" : ""));
    return false;
  }
  bool Event_MouseDown(int32_t x, int32_t y) override {
    log.push_back("MouseDown " + std::to_string(x) + "," + std::to_string(y) +
                  (Keyboard()->ShiftKey() ? " shift" : "") +
                  (IsContextualClick() ? " contextual" : ""));
    return false;
  }
  void Event_Activate() override { log.push_back("Activate"); }
  void Event_Deactivate() override { log.push_back("Deactivate"); }

  void Menu_Open(const std::shared_ptr<ContextualMenu>& menu) {
    log.push_back("Menu.Open");
    // These rows, added on Menu.Open, are what a popup shows: index 1 is the separator and index 2
    // is "Two & more".
    menu->AddRow("One");
    menu->AddSeparator();
    menu->AddRow("Two & more");
  }
  void Menu_Action(const std::shared_ptr<ContextualMenu>&, const std::string& caption) {
    log.push_back("Menu.Action " + caption);
  }
  void Timer_Action(const std::shared_ptr<Timer>& timer) {
    log.push_back("Timer");
    // The hook runs after the entry is logged, so an action that closes the window is still
    // counted.
    if (onTimer) onTimer(timer);
  }
  bool Handled_MouseDown(const std::shared_ptr<Label>&, int32_t x, int32_t y) {
    log.push_back("Handled.MouseDown " + std::to_string(x) + "," + std::to_string(y));
    return false;
  }

  std::shared_ptr<Timer> timer() {
    // This yields null if no control has that name or if the control is of another type.
    return std::dynamic_pointer_cast<Timer>(ControlByName("timer"));
  }
  std::shared_ptr<Label> label() {
    return std::dynamic_pointer_cast<Label>(ControlByName("label"));
  }
  std::shared_ptr<ContextualMenu> menu() {
    return std::dynamic_pointer_cast<ContextualMenu>(ControlByName("menu"));
  }

  std::vector<std::string> log;
  std::function<void(const std::shared_ptr<Timer>&)> onTimer;

 private:
  PropertyList properties_;
};

inline std::shared_ptr<RecordingWindow> NewWindow(
    std::string name = "RecordingWindow.RecordingWindow", PropertyList properties = {}) {
  auto window = std::make_shared<RecordingWindow>(std::move(name), std::move(properties));
  // Constructor runs only after make_shared, so the window is already owned by a shared_ptr when
  // its hooks run.
  window->Constructor();
  return window;
}

}  // namespace fw::testing
