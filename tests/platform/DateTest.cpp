/*
 * Checks the platform's CFDate calls. A date must give back its absolute time bit for bit, compare
 * and hash by that time, differ from a number of the same value, and answer 0 for null or another
 * type. Its description must show a GMT date. CFAbsoluteTimeGetCurrent is checked against the
 * system clock shifted to the 2001 reference. A second group checks that times that are equal for
 * dates but differ in their bits hash alike.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;

namespace {

class PlatformDateTimes : public ::testing::TestWithParam<double> {};

TEST_P(PlatformDateTimes, KeepTheirAbsoluteTimeExactly) {
  const double time = GetParam();
  auto date = Adopt(CFDateCreate(nullptr, time));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(CFGetTypeID(date.get()), CFDateGetTypeID());
  const double back = CFDateGetAbsoluteTime(date.get());
  // Comparing bits makes the NaN and infinity cases pass only if the stored double is unchanged;
  // EXPECT_EQ on doubles would fail for NaN, which never equals itself.
  EXPECT_EQ(std::memcmp(&back, &time, sizeof time), 0) << back;
  auto same = Adopt(CFDateCreate(nullptr, time));
  // Equality must hold for every case, NaN included.
  EXPECT_TRUE(CFEqual(date.get(), same.get()));
  EXPECT_EQ(CFHash(date.get()), CFHash(same.get()));
}

INSTANTIATE_TEST_SUITE_P(Times, PlatformDateTimes,
                         ::testing::Values(0.0, -1e9, 1.5e9 + 0.25, 3.0e-7, -3061152000.0, 1e300,
                                           std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN()));

TEST(PlatformDate, OtherTimesAreOtherDates) {
  auto a = Adopt(CFDateCreate(nullptr, 100.0));
  auto b = Adopt(CFDateCreate(nullptr, 100.5));
  EXPECT_FALSE(CFEqual(a.get(), b.get()));
  const double hundred = 100.0;
  // A number holding 100.0 has the same value but another type, so it must not equal the date.
  auto number = Adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &hundred));
  EXPECT_FALSE(CFEqual(a.get(), number.get()));
}

TEST(PlatformDate, NullOrAnotherTypeGivesZero) {
  EXPECT_EQ(CFDateGetAbsoluteTime(nullptr), 0.0);
  auto string = MakeString("2001");
  // A non-date passed as a date gives 0.0 rather than a time read out of it.
  EXPECT_EQ(CFDateGetAbsoluteTime(reinterpret_cast<CFDateRef>(string.get())), 0.0);
}

TEST(PlatformDate, CurrentTimeCountsFrom2001) {
  // The system clock's seconds are shifted to the 2001 reference; the 5-second tolerance covers
  // the gap between the two clock reads.
  const double expected =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
      978307200.0;
  EXPECT_NEAR(CFAbsoluteTimeGetCurrent(), expected, 5.0);
}

TEST(PlatformDate, DescriptionShowsTheGmtDate) {
  // 86400 + 3661 seconds is one day plus 1 h 1 min 1 s past the reference, so the GMT text must
  // read 2001-01-02 01:01:01.
  auto date = Adopt(CFDateCreate(nullptr, 86400.0 + 3661.0));
  const std::string text = Utf8Of(Adopt(CFCopyDescription(date.get())).get());
  EXPECT_NE(text.find("CFDate"), std::string::npos) << text;
  EXPECT_NE(text.find("2001-01-02 01:01:01"), std::string::npos) << text;
  // A NaN time has no calendar date, so its description must show "nan" instead.
  auto never = Adopt(CFDateCreate(nullptr, std::numeric_limits<double>::quiet_NaN()));
  const std::string nanText = Utf8Of(Adopt(CFCopyDescription(never.get())).get());
  EXPECT_NE(nanText.find("nan"), std::string::npos) << nanText;
}

}  // namespace

namespace {

// Times that compare equal though their bits differ must hash alike: 0.0 and -0.0, and NaNs of
// either sign (a date equals itself even at NaN).
TEST(PlatformDate, EqualTimesWithDifferentBitsHashAlike) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, double> pairs[] = {{0.0, -0.0}, {nan, -nan}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(testing::Message() << a << " and " << b);
    // Guards that each pair really differs in its bits, so the hash check below tests something.
    ASSERT_NE(std::memcmp(&a, &b, sizeof a), 0);
    auto first = Adopt(CFDateCreate(nullptr, a));
    auto second = Adopt(CFDateCreate(nullptr, b));
    EXPECT_TRUE(CFEqual(first.get(), second.get()));
    EXPECT_EQ(CFHash(first.get()), CFHash(second.get()));
  }
}

}  // namespace
