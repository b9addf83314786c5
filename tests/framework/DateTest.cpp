/*
 * Tests the framework's Date: an hour, month or day set outside its range carries into the
 * neighbouring day, month or year, TotalSeconds counts from 1904-01-01, ShortDate follows the
 * default QLocale, and a Date made without arguments reads the local time of the installed
 * services. The parameterised cases print through PrintTo, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <cstdio>

#include "framework/Framework.h"
#include "tests/support/FakeServices.h"

namespace fw::testing {
namespace {

struct CarryCase {
  int year, month, day, hour;
  int setHour;
  int wantYear, wantMonth, wantDay, wantHour;
  friend void PrintTo(const CarryCase& c, std::ostream* os) {
    char text[64];
    // The 64-byte buffer holds text such as "2024-03-15 00h set to -2h".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02dh set to %dh", c.year, c.month, c.day,
                  c.hour, c.setHour);
    *os << text;
  }
};

class DateCarryTest : public ::testing::TestWithParam<CarryCase> {};

// Minute and second are built as 30 and 15 and checked afterwards, so a carry may only move the
// date and the hour.
TEST_P(DateCarryTest, HourOutsideTheDayCarriesIntoTheNeighbouringDay) {
  const CarryCase& c = GetParam();
  Date date(c.year, c.month, c.day, c.hour, 30, 15);
  date.SetHour(c.setHour);
  EXPECT_EQ(date.Year(), c.wantYear);
  EXPECT_EQ(date.Month(), c.wantMonth);
  EXPECT_EQ(date.Day(), c.wantDay);
  EXPECT_EQ(date.Hour(), c.wantHour);
  EXPECT_EQ(date.Minute(), 30);
  EXPECT_EQ(date.Second(), 15);
}

// Worked cases: hour 28 is one day plus 4 hours, so the 15th becomes the 16th at 4h. Hour -49 is
// -72 + 23, so June 10 goes back three days to June 7 at 23h. Hour -9 on 2023-03-01 lands on Feb
// 28 at 15h, because 2023 is not a leap year.
INSTANTIATE_TEST_SUITE_P(Boundaries, DateCarryTest,
                         ::testing::Values(CarryCase{2024, 3, 15, 0, -2, 2024, 3, 14, 22},
                                           CarryCase{2024, 3, 15, 23, 28, 2024, 3, 16, 4},
                                           CarryCase{2024, 3, 1, 0, -1, 2024, 2, 29,
                                                     23},  // leap year
                                           CarryCase{2023, 3, 1, 1, -9, 2023, 2, 28, 15},
                                           CarryCase{2024, 4, 30, 22, 24, 2024, 5, 1, 0},
                                           CarryCase{2024, 1, 1, 0, -5, 2023, 12, 31, 19},
                                           CarryCase{2023, 12, 31, 23, 25, 2024, 1, 1, 1},
                                           CarryCase{2024, 6, 10, 12, 12, 2024, 6, 10, 12},
                                           CarryCase{2024, 6, 10, 1, -49, 2024, 6, 7, 23}));

// SetMonth(13) moves to January of the next year. SetDay(0) then steps back to the last day of the
// month before, here 2024-12-31.
TEST(DateTest, MonthAndDayCarryToo) {
  Date date(2024, 12, 31);
  date.SetMonth(13);
  EXPECT_EQ(date.Year(), 2025);
  EXPECT_EQ(date.Month(), 1);
  date.SetDay(0);
  EXPECT_EQ(date.Year(), 2024);
  EXPECT_EQ(date.Month(), 12);
  EXPECT_EQ(date.Day(), 31);
}

TEST(DateTest, TotalSecondsCountFrom1904) {
  EXPECT_EQ(Date(1904, 1, 1).TotalSeconds(), 0.0);
  // 86401 seconds is one day of 86400 seconds plus the one second given.
  EXPECT_EQ(Date(1904, 1, 2, 0, 0, 1).TotalSeconds(), 86401.0);
  // 1970-01-01 is 24107 days after 1904-01-01.
  EXPECT_EQ(Date(1970, 1, 1).TotalSeconds(), 24107.0 * 86400);
}

struct ShortDateCase {
  QLocale::Language language;
  QLocale::Territory territory;
  const char* expected;
  friend void PrintTo(const ShortDateCase& c, std::ostream* os) {
    *os << QLocale(c.language, c.territory).name().toStdString();
  }
};

class ShortDateTest : public ::testing::TestWithParam<ShortDateCase> {
 protected:
  // Restores the system locale, so a locale set by one case does not change ShortDate for later
  // tests.
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// The locale's short form; the C locale's spells the month out, which would not fit the clock.
TEST_P(ShortDateTest, ShortDateIsTheLocalesNumericShortForm) {
  // ShortDate goes by the default locale, so each case sets it before formatting 5 March 2024.
  QLocale::setDefault(QLocale(GetParam().language, GetParam().territory));
  EXPECT_EQ(Date(2024, 3, 5).ShortDate(), GetParam().expected);
}

// Month 3 comes before day 5 for C and US English, with leading zeros only in the C form; German
// puts the day first.
INSTANTIATE_TEST_SUITE_P(
    Locales, ShortDateTest,
    ::testing::Values(ShortDateCase{QLocale::C, QLocale::AnyTerritory, "03/05/24"},
                      ShortDateCase{QLocale::English, QLocale::UnitedStates, "3/5/24"},
                      ShortDateCase{QLocale::German, QLocale::Germany, "05.03.24"}));

class DateNowTest : public FrameworkTest {};

TEST_F(DateNowTest, NewDateHoldsTheLocalTimeOfTheServicesClock) {
  // The fake services' clock decides what a new Date holds, so the expected values do not depend
  // on the machine's time.
  services->SetLocalNow(2024, 1, 1, 0, 30);
  Date date;
  EXPECT_EQ(date.Year(), 2024);
  EXPECT_EQ(date.Month(), 1);
  EXPECT_EQ(date.Day(), 1);
  EXPECT_EQ(date.Hour(), 0);
  EXPECT_EQ(date.Minute(), 30);
}

}  // namespace
}  // namespace fw::testing
