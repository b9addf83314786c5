/*
 * Checks how Date converts between a seconds count and calendar fields, where second 0 is
 * 1904-01-01 00:00:00. The tests cover exact round trips including fractions, fields that floor
 * before 1904 and near whole seconds, refusal of times no date can hold, and construction from the
 * system clock. The parameterized suites call SetTotalSeconds on a date first set to another time,
 * so each case must overwrite every field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "framework/core/Date.h"
#include "framework/core/Exceptions.h"

namespace {

struct SecondsCase {
  const char* name;
  double totalSeconds;
  int32_t year, month, day, hour, minute, second;
  friend void PrintTo(const SecondsCase& c, std::ostream* os) { *os << c.name; }
};

class DateTotalSeconds : public ::testing::TestWithParam<SecondsCase> {};

// Setting and reading TotalSeconds are inverses, fraction included, and the fields show the
// whole seconds: before 1904 they count down (floor), not toward zero.
TEST_P(DateTotalSeconds, SetsTheFieldsAndReadsBackExactly) {
  const SecondsCase& c = GetParam();
  fw::Date date(2020, 6, 15, 12, 0, 0);
  date.SetTotalSeconds(c.totalSeconds);
  EXPECT_EQ(date.TotalSeconds(), c.totalSeconds);
  EXPECT_EQ(date.Year(), c.year);
  EXPECT_EQ(date.Month(), c.month);
  EXPECT_EQ(date.Day(), c.day);
  EXPECT_EQ(date.Hour(), c.hour);
  EXPECT_EQ(date.Minute(), c.minute);
  EXPECT_EQ(date.Second(), c.second);
  // Rebuilding a date from the whole-second fields drops the fraction, so the result matches the
  // floor of the input: -0.5 rebuilds to -1.
  EXPECT_EQ(fw::Date(c.year, c.month, c.day, c.hour, c.minute, c.second).TotalSeconds(),
            std::floor(c.totalSeconds));
}

// 3061152000 is 35430 days of 86400 seconds: 97 years from 1904 with 25 leap days, counting both
// 1904 and 2000. 3792009600 / 86400 = 43889 days; minus the 35430 before 2001 that leaves 8459,
// which is 23 years with 5 leap days (8400) plus 59 days into 2024.
INSTANTIATE_TEST_SUITE_P(
    Times, DateTotalSeconds,
    ::testing::Values(SecondsCase{"Origin", 0.0, 1904, 1, 1, 0, 0, 0},
                      SecondsCase{"ReferenceDate2001", 3061152000.0, 2001, 1, 1, 0, 0, 0},
                      SecondsCase{"WithFraction", 3061152000.25, 2001, 1, 1, 0, 0, 0},
                      SecondsCase{"HalfSecondBefore1904", -0.5, 1903, 12, 31, 23, 59, 59},
                      SecondsCase{"LeapDay", 3792009600.0, 2024, 2, 29, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoundaryCase {
  const char* name;
  double totalSeconds;
  double wholeSecond;  // the second the fields show, as TotalSeconds
  friend void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }
};

class DateNearWholeSeconds : public ::testing::TestWithParam<BoundaryCase> {};

// Just below a whole second the fields and TotalSeconds agree: the fields show the second that
// TotalSeconds lies in, and TotalSeconds stays within rounding of what was set.
TEST_P(DateNearWholeSeconds, FieldsAndTotalSecondsAgree) {
  const BoundaryCase& c = GetParam();
  fw::Date date(2020, 6, 15, 12, 0, 0);
  date.SetTotalSeconds(c.totalSeconds);
  const double total = date.TotalSeconds();
  const double shown =
      fw::Date(date.Year(), date.Month(), date.Day(), date.Hour(), date.Minute(), date.Second())
          .TotalSeconds();
  EXPECT_EQ(shown, c.wholeSecond);
  EXPECT_LE(shown, total);
  EXPECT_LT(total, shown + 1);
  EXPECT_NEAR(total, c.totalSeconds,
              std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(c.totalSeconds)));
}

const double kBelow = -std::numeric_limits<double>::infinity();

// The tolerance is epsilon scaled by magnitude but never below 2^-52. For TinyBelow1904 the fields
// sit at second 0, so TotalSeconds must read back at 0 or above and still lie within 2^-52 of
// -1e-17. Just past -2^-54 the expected second becomes -1, so the value read back must stay in
// [-1, 0). nextafter(-1, -inf) is -1 - 2^-52, whose floor is -2.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, DateNearWholeSeconds,
    ::testing::Values(
        BoundaryCase{"TinyBelow1904", -1e-17, 0},
        BoundaryCase{"HalfAnUlpOfOneBelow1904", -0x1p-54, 0},
        BoundaryCase{"SmallestBelow1904", -std::numeric_limits<double>::denorm_min(), 0},
        BoundaryCase{"JustOverHalfAnUlpBelow1904", -0x1.0000000000001p-54, -1},
        BoundaryCase{"AnUlpOfOneBelow1904", -0x1p-53, -1}, BoundaryCase{"TenthBelow1904", -0.1, -1},
        BoundaryCase{"NegativeZero", -0.0, 0},
        BoundaryCase{"SmallestAfter1904", std::numeric_limits<double>::denorm_min(), 0},
        BoundaryCase{"JustBelowOneSecond", std::nextafter(1.0, 0.0), 0},
        BoundaryCase{"JustBelowMinusOneSecond", std::nextafter(-1.0, kBelow), -2},
        BoundaryCase{"JustBelowAMinute", std::nextafter(60.0, 0.0), 59},
        BoundaryCase{"JustBelowTheDayBefore1904", std::nextafter(-86400.0, kBelow), -86401},
        BoundaryCase{"JustBelow2001", std::nextafter(3061152000.0, 0.0), 3061151999}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTotalSeconds, RefusesTimesNoDateHolds) {
  fw::Date date(2001, 1, 1);
  for (double seconds :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e300, -2e16}) {
    // After each refused value the date still holds its 2001 time, so a failed set leaves the date
    // unchanged.
    EXPECT_THROW(date.SetTotalSeconds(seconds), fw::OutOfBoundsException) << seconds;
    EXPECT_EQ(date.TotalSeconds(), 3061152000.0);
  }
  // The limit itself is accepted and reads back exactly.
  date.SetTotalSeconds(fw::Date::kTotalSecondsLimit);
  EXPECT_EQ(date.TotalSeconds(), fw::Date::kTotalSecondsLimit);
}

// Without the framework's services a new date comes from the system clock.
TEST(DateCore, NewDateTakesTheSystemClock) {
  // Flooring to whole seconds keeps this reference at or before the new date; the 5-second upper
  // margin allows for a slow run.
  const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const fw::Date now;
  const fw::Date earlier(before);
  EXPECT_GE(now.TotalSeconds(), earlier.TotalSeconds());
  EXPECT_LE(now.TotalSeconds(), earlier.TotalSeconds() + 5);
  // ShortDate writes month, day and two-digit year, each zero-padded.
  EXPECT_EQ(fw::Date(2024, 3, 5).ShortDate(), "03/05/24");
}

}  // namespace
