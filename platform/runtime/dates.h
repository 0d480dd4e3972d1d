// Calendar arithmetic on the run-time's day numbers (day 4 is 1 January 1801,
// so that 28 December 1800 is day 0) and on its times (hundredths of a second
// after midnight plus one). Day 0 and time 0 mean "none".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// DATE(month, day, year); months and days out of range roll over, as the
// run-time does (month 13 is January of the next year, day 0 the last of the
// previous month).
int32_t DateFromParts(int month, int day, int year);
CivilDate ToCivil(int32_t day_number);
int Day(int32_t day_number);
int Month(int32_t day_number);
int Year(int32_t day_number);
// Last day of the month that holds `day_number`.
int32_t LastDayOfMonth(int32_t day_number);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// 0 Sunday .. 6 Saturday.
int DayOfWeek(int32_t day_number);

// "YYYY-MM-DD" for the database; "" for day 0.
std::string IsoDate(int32_t day_number);
// Parses "YYYY-MM-DD" (a time part after it is ignored); nullopt when malformed.
std::optional<int32_t> ParseIsoDate(std::string_view text);

// Today and the clock in local time.
int32_t Today();
int32_t Clock();
// TIME from its parts; "HH:MM:SS" text and back.
int32_t TimeFromParts(int hours, int minutes, int seconds, int hundredths = 0);
std::string IsoTime(int32_t time);
std::optional<int32_t> ParseIsoTime(std::string_view text);

}  // namespace koru
