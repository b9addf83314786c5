#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw {

struct ScreenGeometry {
  int left = 0, top = 0, width = 0, height = 0;
  int availLeft = 0, availTop = 0, availWidth = 0, availHeight = 0;
};

struct MenuRow {
  std::string caption;
  bool separator = false;
};

struct ShellOutput {
  std::string output;
  int exitCode = 0;
  // The command ran over its time and was ended; `output` is what it printed until then.
  bool timedOut = false;
};

// A single-shot timer that is started again and again without being made anew.
class ServiceTimer {
 public:
  virtual ~ServiceTimer() = default;
  // Fires once, ms from now; starting it while it runs starts the countdown anew.
  virtual void Start(int ms) = 0;
  // Nothing fires after this, also when the time was already up.
  virtual void Stop() = 0;
};

// Everything the framework asks of the world outside the process goes through here, so that tests
// can put a fake in its place: time, timers, the shell, the keyboard, the front-most state, opening
// links and documents, message boxes, screens and pop-up menus.
class Services {
 public:
  virtual ~Services() = default;

  // The installed services, else the real ones.
  static Services& Current();
  // nullptr puts the real services back.
  static void Install(std::shared_ptr<Services> services);

  virtual std::chrono::system_clock::time_point Now() = 0;

  // Single-shot timers; the Timer control builds its modes on top. Ids are never 0.
  virtual uint64_t StartTimer(int ms, std::function<void()> fire) = 0;
  virtual void CancelTimer(uint64_t id) = 0;
  // A timer for re-arming. By default one StartTimer per start: services with an event loop of
  // their own keep one timer instead.
  virtual std::unique_ptr<ServiceTimer> NewTimer(std::function<void()> fire);
  // Blocks the main thread.
  virtual void Sleep(int ms) = 0;
  // Runs events until stillShown() turns false (or the application quits).
  virtual void RunModal(const std::function<bool()>& stillShown) = 0;
  virtual void Quit(int exitCode) = 0;

  // Runs the command line as `/bin/sh -c` would and waits for it, within a time limit; stdout
  // and stderr merged.
  virtual ShellOutput RunShell(const std::string& commandLine) = 0;

  virtual bool AsyncCommandKey() = 0;
  virtual bool AsyncKeyDown(int macKeyCode) = 0;

  virtual bool IsFrontmost() = 0;
  virtual void SetFrontmost() = 0;

  virtual void OpenURL(const std::string& url) = 0;
  virtual void OpenDocument(const std::string& path) = 0;
  virtual void MessageBox(const std::string& text) = 0;

  // Index 0 is the main screen.
  virtual std::vector<ScreenGeometry> Screens() = 0;
  // The chosen row's caption, or nothing when the menu was dismissed.
  virtual std::optional<std::string> PopUpMenu(const std::vector<MenuRow>& rows) = 0;
};

}  // namespace fw
