#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace fw {

// A local date and time. Setting a field out of its range carries into the neighbouring units:
// Hour -1 is 23 o'clock of the day before, Month 13 January of the next year.
//
// GUI-free: the framework library hands dates its services' clock and the desktop's short date
// form through SetEnvironment. Without the framework (the object layer, its tests) a new date
// takes the system clock, and the short form is the numeric MM/dd/yy.
class Date {
 public:
  struct Environment {
    std::chrono::system_clock::time_point (*now)() = nullptr;
    std::string (*shortDate)(int32_t year, int32_t month, int32_t day) = nullptr;
  };
  static void SetEnvironment(const Environment& environment);

  // The current local date and time.
  Date();
  // The local date and time of a given instant.
  explicit Date(std::chrono::system_clock::time_point instant);
  Date(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
       int32_t second = 0);

  int32_t Year() const { return year_; }
  void SetYear(int32_t year);
  int32_t Month() const { return month_; }
  void SetMonth(int32_t month);
  int32_t Day() const { return day_; }
  void SetDay(int32_t day);
  int32_t Hour() const { return hour_; }
  void SetHour(int32_t hour);
  int32_t Minute() const { return minute_; }
  void SetMinute(int32_t minute);
  int32_t Second() const { return second_; }
  void SetSecond(int32_t second);

  // The system's short date form.
  std::string ShortDate() const;

  // Seconds since 1904-01-01 00:00:00 of the same clock, fraction included. No time zone is
  // applied either way: the fields are read and set as they stand.
  double TotalSeconds() const;
  // Keeps a fraction of a second; the fields show the whole seconds. A value no date can hold
  // (NaN, infinite, or beyond kTotalSecondsLimit either way) raises OutOfBoundsException and
  // leaves the date unchanged.
  void SetTotalSeconds(double seconds);
  // About 317 million years: the fields' 32-bit year holds every date within it.
  static constexpr double kTotalSecondsLimit = 1e16;

 private:
  void Normalize(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                 int64_t second);

  int32_t year_ = 1904, month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0;
  double fraction_ = 0.0;  // of a second, in [0, 1); set only through SetTotalSeconds
};

}  // namespace fw
