/*
 * Implements the fake Services that each FrameworkTest installs. It keeps a virtual clock that
 * moves only when a test or a fired action moves it, and a map of pending timers that fire in due
 * order, with start order breaking ties. It also records shell, menu, front-window and quit calls
 * and gives scripted answers to them. SetUp resets the runtime and then installs a fresh fake;
 * TearDown resets again, uninstalls it and flushes deferred deletes. Advance and RunModal both
 * fire timers through FireNext.
 */
#include "tests/support/FakeServices.h"

#include <QApplication>
#include <cstdlib>
#include <ctime>

#include "framework/Internal.h"
#include "framework/Runtime.h"

namespace fw::testing {

FakeServices::FakeServices() {
  // 2024-03-15 12:00:00 UTC: a plain weekday, far from any month or year boundary.
  now = Clock::time_point(std::chrono::seconds(1710504000));
  ScreenGeometry main;
  main.width = 1920;
  main.height = 1080;
  main.availTop = 25;
  main.availWidth = 1920;
  main.availHeight = 1055;
  screens.push_back(main);
}

void FakeServices::SetLocalNow(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  // tm counts years from 1900 and months from 0, so 2024 and 3 become 124 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies, so a summer date is not an hour off.
  local.tm_isdst = -1;
  now = Clock::from_time_t(std::mktime(&local));
}

uint64_t FakeServices::StartTimer(int ms, std::function<void()> fire) {
  // Unique across fakes, so a timer left over from an earlier test can never cancel one of ours.
  static uint64_t lastId = 0;
  uint64_t id = ++lastId;
  // A negative delay counts as zero. The id doubles as the sequence that orders timers due at the
  // same instant.
  timers_[id] = PendingTimer{now + std::chrono::milliseconds(ms < 0 ? 0 : ms), id, std::move(fire)};
  return id;
}

void FakeServices::CancelTimer(uint64_t id) { timers_.erase(id); }

std::optional<int64_t> FakeServices::NextDueIn() const {
  if (timers_.empty()) return std::nullopt;
  auto next = timers_.begin();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due < next->second.due) next = it;
  }
  // The map is keyed by id, not time, so the earliest is found by a scan. The result is negative
  // when a Sleep has carried the clock past that timer.
  return std::chrono::duration_cast<std::chrono::milliseconds>(next->second.due - now).count();
}

bool FakeServices::FireNext() {
  if (timers_.empty()) return false;
  auto next = timers_.begin();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due < next->second.due ||
        (it->second.due == next->second.due && it->second.sequence < next->second.sequence)) {
      next = it;
    }
  }
  // The timer is taken out of the map before it fires, so its action may start or cancel timers
  // without touching the entry being run.
  PendingTimer timer = std::move(next->second);
  timers_.erase(next);
  // A timer left overdue by a Sleep fires at the current time; the clock never moves back to its
  // due time.
  if (timer.due > now) now = timer.due;
  timer.fire();
  return true;
}

void FakeServices::Advance(int64_t ms) {
  const Clock::time_point end = now + std::chrono::milliseconds(ms);
  for (;;) {
    std::optional<int64_t> dueIn = NextDueIn();
    // One due exactly at the end still fires. Example: with now at 0, an end of 100 and timers at
    // 100 and 101, the first fires and the second stays pending.
    if (!dueIn || now + std::chrono::milliseconds(*dueIn) > end) break;
    FireNext();
  }
  // A fired action may have slept past the end of the span; time never runs backwards.
  if (now < end) now = end;
}

void FakeServices::Sleep(int ms) {
  sleeps.push_back(ms);
  if (ms > 0) now += std::chrono::milliseconds(ms);
}

void FakeServices::RunModal(const std::function<bool()>& stillShown) {
  ++modalLoops;
  // At most one timer fires per pass. A hook that hides the window or quits ends the loop before a
  // timer fires, and with no timer left the loop returns even while the window still shows.
  while (stillShown() && !quitCode) {
    if (modalHook) {
      modalHook();
      if (!stillShown() || quitCode) break;
    }
    if (!FireNext()) break;
  }
}

void FakeServices::Quit(int exitCode) {
  quitCode = exitCode;
  ++quitCount;
  // A test that runs the real event loop needs it to end; outside a loop this does nothing.
  QCoreApplication::exit(exitCode);
}

ShellOutput FakeServices::RunShell(const std::string& commandLine) {
  shellCommands.push_back(commandLine);
  if (shellHook) return shellHook(commandLine);
  auto found = shellResults.find(commandLine);
  // A command line with no scripted answer gets defaultShellResult.
  return found != shellResults.end() ? found->second : defaultShellResult;
}

void FakeServices::SetFrontmost() {
  if (setFrontmostHook) setFrontmostHook();
  ++setFrontmostCount;
  frontmost = true;
}

std::optional<std::string> FakeServices::PopUpMenu(const std::vector<MenuRow>& rows) {
  popups.push_back(rows);
  return popupChoice;
}

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  // The 0 keeps any platform the caller already chose.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "framework-tests";
  static char* argv[] = {name, nullptr};
  // Made on the first call and never deleted, so one application serves the whole run.
  static QApplication* app = new QApplication(argc, argv);
  // Closing a test's last window must not end the application.
  QApplication::setQuitOnLastWindowClosed(false);
  (void)app;
}

void FrameworkTest::SetUp() {
  EnsureApplication();
  // Left-over module objects are released and the runtime is reset before the fresh fake is
  // installed, in the same order TearDown uses.
  ReleaseModuleObjects();
  detail::ResetRuntimeForTests();
  services = std::make_shared<FakeServices>();
  Services::Install(services);
}

void FrameworkTest::TearDown() {
  ReleaseModuleObjects();
  detail::ResetRuntimeForTests();
  Services::Install(nullptr);
  // Widgets of closed windows go away with the deferred deletes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace fw::testing
