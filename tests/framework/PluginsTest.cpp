#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "framework/Framework.h"
#include "plugins/Plugins.h"
#include "tests/support/FakeServices.h"

namespace fw::testing {
namespace {

// Sets TZ for the test and puts the old value back.
class TimeZoneTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    FrameworkTest::TearDown();
  }
  void SetZone(const char* zone) { setenv("TZ", zone, 1); }

 private:
  std::optional<std::string> saved_;
};

struct ZoneCase {
  const char* zone;
  int hours;
  friend void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.zone; }
};

class GmtDeltaTest : public TimeZoneTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(GmtDeltaTest, WholeHoursOfTheLocalOffset) {
  SetZone(GetParam().zone);
  EXPECT_EQ(plugins::TimeZoneMBS().GmtDeltaHours(), GetParam().hours);
}

// POSIX zone strings count west of GMT as positive: "XST5" is five hours behind.
INSTANTIATE_TEST_SUITE_P(Zones, GmtDeltaTest,
                         ::testing::Values(ZoneCase{"UTC0", 0}, ZoneCase{"XST5", -5},
                                           ZoneCase{"XST-9", 9}, ZoneCase{"XST-5:30", 5},
                                           ZoneCase{"XST3:30", -3}, ZoneCase{"XST-14", 14}));

TEST_F(TimeZoneTest, EachNewObjectSeesTheCurrentZone) {
  SetZone("XST5");
  EXPECT_EQ(plugins::TimeZoneMBS().GmtDeltaHours(), -5);
  SetZone("XST-9");
  EXPECT_EQ(plugins::TimeZoneMBS().GmtDeltaHours(), 9);
}

// The click handler takes the offset, then a new Date: both must go by the same zone, also when
// nothing else re-read it in between.
TEST_F(TimeZoneTest, ANewDateSeesAZoneChangeAtOnce) {
  SetZone("XST5");
  EXPECT_EQ(Date().Hour(), 7);  // the fake clock stands at 12:00 UTC
  SetZone("XST-9");
  EXPECT_EQ(Date().Hour(), 21);
}

TEST_F(TimeZoneTest, DaylightSavingTimeShowsInTheOffset) {
  SetZone("XST5XDT,M3.2.0,M11.1.0");
  services->SetLocalNow(2024, 1, 15, 12, 0);
  EXPECT_EQ(plugins::TimeZoneMBS().GmtDeltaHours(), -5);
  services->SetLocalNow(2024, 7, 15, 12, 0);
  EXPECT_EQ(plugins::TimeZoneMBS().GmtDeltaHours(), -4);
}

class ApplicationPluginsTest : public FrameworkTest {};

TEST_F(ApplicationPluginsTest, FrontmostGoesThroughTheServices) {
  Application app;
  services->frontmost = false;
  EXPECT_FALSE(plugins::FrontmostMBS(app));
  plugins::SetFrontmostMBS(app, false);
  EXPECT_EQ(services->setFrontmostCount, 0);
  plugins::SetFrontmostMBS(app, true);
  EXPECT_EQ(services->setFrontmostCount, 1);
  EXPECT_TRUE(plugins::FrontmostMBS(app));
}

// The program's resources folder is share/talvenor beside its bin folder, and only while it is
// there. This executable has a bin folder of its own, so the test may make and remove it.
TEST_F(ApplicationPluginsTest, ResourceFolderIsShareTalvenorBesideTheBinFolder) {
  namespace fs = std::filesystem;
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  const fs::path folder = exe.parent_path().parent_path() / "share" / "talvenor";
  Application app;

  fs::remove_all(folder);
  EXPECT_EQ(plugins::BundleResourceFolderMBS(app), nullptr);

  fs::create_directories(folder);
  auto resources = plugins::BundleResourceFolderMBS(app);
  ASSERT_NE(resources, nullptr);
  EXPECT_EQ(fs::path(resources->NativePath()), fs::canonical(folder));
  EXPECT_TRUE(resources->Directory());

  // A file of that name is not a folder.
  fs::remove_all(folder);
  std::ofstream(folder) << "not a folder\n";
  EXPECT_EQ(plugins::BundleResourceFolderMBS(app), nullptr);
  fs::remove(folder);
}

}  // namespace
}  // namespace fw::testing
