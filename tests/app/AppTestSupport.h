#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/App.h"
#include "app/Menu.h"
#include "app/Startup.h"
#include "app/windows/AboutWindow.h"
#include "app/windows/Console.h"
#include "app/windows/calwindow.h"
#include "framework/Framework.h"
#include "tests/support/FakeServices.h"

namespace talvenor::testing {

inline constexpr const char* kDateCommand = R"(/bin/date -u "+%H:%M")";
inline constexpr int kQKey = 12;

// Sets TZ for the life of the object and puts the old value back after.
class ZoneScope {
 public:
  explicit ZoneScope(const std::string& zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    Set(zone);
  }
  ~ZoneScope() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

  static void Set(const std::string& zone) {
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// The clock as start-up leaves it: App registered with its menu bar and menu commands, no window
// yet. Virtual time starts at 2024-03-15 12:00 UTC.
class AppTest : public fw::testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    services->SetLocalNow(2024, 3, 15, 12, 0);
    Startup();
  }

  void TearDown() override {
    FrameworkTest::TearDown();
    ReleaseMenu();
  }

  // What App.Event_Open does when the loop starts: the time window, shown.
  std::shared_ptr<windows::Console> OpenClock() {
    fw::NotNil(App()).Event_Open();
    return Console();
  }

  int CountCommands(const std::string& commandLine) const {
    int count = 0;
    for (const std::string& line : services->shellCommands) count += line == commandLine ? 1 : 0;
    return count;
  }

  int DateRuns() const { return CountCommands(kDateCommand); }

  int AvailableWidth() const { return services->screens.at(0).availWidth; }
  int AvailableTop() const { return services->screens.at(0).availTop; }

  ZoneScope zone_{"UTC0"};
};

// The resources folder a test executable sees: share/talvenor beside its bin folder.
inline std::filesystem::path ResourcesFolder() {
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  return exe.parent_path().parent_path() / "share" / "talvenor";
}

}  // namespace talvenor::testing
