#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/Services.h"

namespace fw::testing {

// Services with virtual time that record what the framework asks of the world.
class FakeServices : public Services {
 public:
  using Clock = std::chrono::system_clock;

  FakeServices();

  // --- virtual time
  Clock::time_point now;
  // Moves the clock on by ms, firing every timer that falls due on the way, in order; timers
  // started by fired actions fire too when they fall due within the span.
  void Advance(int64_t ms);
  // Fires the next due timer (moving the clock to it); false when no timer is pending.
  bool FireNext();
  size_t PendingTimers() const { return timers_.size(); }
  // ms until the next timer is due, or nothing.
  std::optional<int64_t> NextDueIn() const;
  // Sets the clock from a local date and time in the process's zone.
  void SetLocalNow(int year, int month, int day, int hour, int minute, int second = 0);

  // --- modal loops: each step calls the hook (when set) first, then fires the next timer. The
  // loop ends when the window is no longer shown, the application quit, or no timer is left.
  std::function<void()> modalHook;
  int modalLoops = 0;

  // --- recorded calls and scripted answers
  std::optional<int> quitCode;
  int quitCount = 0;
  std::vector<std::string> shellCommands;
  std::map<std::string, ShellOutput> shellResults;  // by exact command line
  ShellOutput defaultShellResult{"12:34\n", 0};
  // When set, runs in place of the scripted answers (a test may throw from it).
  std::function<ShellOutput(const std::string&)> shellHook;
  std::vector<int> sleeps;
  bool commandDown = false;
  std::set<int> keysDown;  // Mac virtual key codes
  bool frontmost = true;
  int setFrontmostCount = 0;
  // When set, runs at each bring-to-front, before it is counted: a test looks at what was already
  // shown by then.
  std::function<void()> setFrontmostHook;
  std::vector<std::string> urls;
  std::vector<std::string> documents;
  std::vector<std::string> messages;
  std::vector<ScreenGeometry> screens;
  std::vector<std::vector<MenuRow>> popups;
  std::optional<std::string> popupChoice;

  // --- Services
  Clock::time_point Now() override { return now; }
  uint64_t StartTimer(int ms, std::function<void()> fire) override;
  void CancelTimer(uint64_t id) override;
  void Sleep(int ms) override;
  void RunModal(const std::function<bool()>& stillShown) override;
  void Quit(int exitCode) override;
  ShellOutput RunShell(const std::string& commandLine) override;
  bool AsyncCommandKey() override { return commandDown; }
  bool AsyncKeyDown(int macKeyCode) override { return keysDown.count(macKeyCode) > 0; }
  bool IsFrontmost() override { return frontmost; }
  void SetFrontmost() override;
  void OpenURL(const std::string& url) override { urls.push_back(url); }
  void OpenDocument(const std::string& path) override { documents.push_back(path); }
  void MessageBox(const std::string& text) override { messages.push_back(text); }
  std::vector<ScreenGeometry> Screens() override { return screens; }
  std::optional<std::string> PopUpMenu(const std::vector<MenuRow>& rows) override;

 private:
  struct PendingTimer {
    Clock::time_point due;
    uint64_t sequence;  // start order breaks ties
    std::function<void()> fire;
  };
  std::map<uint64_t, PendingTimer> timers_;
};

// A fixture base: one offscreen QApplication for the whole run, fresh FakeServices per test, and
// no windows or application object left over from the test before.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<FakeServices> services;
};

// Creates the offscreen QApplication once; safe to call again.
void EnsureApplication();

}  // namespace fw::testing
