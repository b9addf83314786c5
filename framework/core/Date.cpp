#include "framework/core/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "framework/core/Exceptions.h"

namespace fw {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, any day), and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

const int64_t kDaysFrom1904To1970 = -DaysFromCivil(1904, 1, 1);

std::string NumericShortDate(int32_t year, int32_t month, int32_t day) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, ((year % 100) + 100) % 100);
  return text;
}

Date::Environment& TheEnvironment() {
  static Date::Environment environment{&std::chrono::system_clock::now, &NumericShortDate};
  return environment;
}

}  // namespace

void Date::SetEnvironment(const Environment& environment) {
  Environment& current = TheEnvironment();
  current.now = environment.now != nullptr ? environment.now : &std::chrono::system_clock::now;
  current.shortDate = environment.shortDate != nullptr ? environment.shortDate : &NumericShortDate;
}

Date::Date() : Date(TheEnvironment().now()) {}

Date::Date(std::chrono::system_clock::time_point instant) {
  // localtime_r keeps the zone it read last: a change of TZ or of the system's zone would
  // otherwise show only after something else re-read it.
  tzset();
  std::time_t t = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  localtime_r(&t, &local);
  Normalize(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
            local.tm_sec);
}

Date::Date(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  Normalize(year, month, day, hour, minute, second);
}

// Carries every field into the next larger unit, so any combination of values gives a valid date.
void Date::Normalize(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                     int64_t second) {
  year += FloorDiv(month - 1, 12);
  month = month - 1 - FloorDiv(month - 1, 12) * 12 + 1;
  int64_t days = DaysFromCivil(year, month, 1) + (day - 1);
  int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  int64_t y, m, d;
  CivilFromDays(FloorDiv(seconds, 86400), y, m, d);
  int64_t inDay = seconds - FloorDiv(seconds, 86400) * 86400;
  year_ = static_cast<int32_t>(y);
  month_ = static_cast<int32_t>(m);
  day_ = static_cast<int32_t>(d);
  hour_ = static_cast<int32_t>(inDay / 3600);
  minute_ = static_cast<int32_t>(inDay / 60 % 60);
  second_ = static_cast<int32_t>(inDay % 60);
}

void Date::SetYear(int32_t year) { Normalize(year, month_, day_, hour_, minute_, second_); }
void Date::SetMonth(int32_t month) { Normalize(year_, month, day_, hour_, minute_, second_); }
void Date::SetDay(int32_t day) { Normalize(year_, month_, day, hour_, minute_, second_); }
void Date::SetHour(int32_t hour) { Normalize(year_, month_, day_, hour, minute_, second_); }
void Date::SetMinute(int32_t minute) { Normalize(year_, month_, day_, hour_, minute, second_); }
void Date::SetSecond(int32_t second) { Normalize(year_, month_, day_, hour_, minute_, second); }

std::string Date::ShortDate() const { return TheEnvironment().shortDate(year_, month_, day_); }

double Date::TotalSeconds() const {
  int64_t days = DaysFromCivil(year_, month_, day_) + kDaysFrom1904To1970;
  return static_cast<double>(days * 86400 + hour_ * 3600 + minute_ * 60 + second_) + fraction_;
}

void Date::SetTotalSeconds(double seconds) {
  // Checked before any conversion to an integer, which would be undefined for these.
  if (!(std::fabs(seconds) <= kTotalSecondsLimit)) throw OutOfBoundsException();
  double whole = std::floor(seconds);
  double fraction = seconds - whole;
  // Within about 5.6e-17 below a whole second the difference rounds to 1: that is the whole
  // second itself, or the fields would show the second before while TotalSeconds says this one.
  if (fraction >= 1.0) {
    whole += 1.0;
    fraction = 0.0;
  }
  Normalize(1904, 1, 1, 0, 0, static_cast<int64_t>(whole));
  fraction_ = fraction;
}

}  // namespace fw
