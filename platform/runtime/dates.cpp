/*
 * Converts between calendar dates, day numbers and ISO text, and does the same for times of day.
 * Date work passes through a count of days since 1970-01-01, and one fixed offset moves that count
 * to and from the run-time's numbering. The parsers check ranges themselves before they build a
 * number, because the functions that build from parts accept anything and roll over or simply add
 * up.
 */
#include "platform/runtime/dates.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace koru {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that the leap day falls at the end: 1 January 1970 belongs to
  // year 1969 and is day 306 of it.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The -3 wraps around in unsigned arithmetic and still gives the right sum: March becomes month
  // 0, January 10 and February 11.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 comes to 4 * 146097 + 135080 = 719468, which the last term brings to 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

CivilDate CivilFromDays(int64_t z) {
  z += 719468;
  // Division truncates toward zero, so negative counts are shifted first to round down to the era
  // before.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return CivilDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Comes to -61730: adding it to a day number gives days since 1970, and subtracting it goes back.
const int64_t kEpochOffset = DaysFromCivil(1800, 12, 28);

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

// Month 13 of 2024 gives m0 = 12, so January 2025; month 0 gives m0 = -1, so December of the year
// before. The day is added to the first of that month, which lets it run past either end.
int32_t DateFromParts(int month, int day, int year) {
  int64_t m0 = static_cast<int64_t>(month) - 1;
  int64_t y = year + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
  unsigned m = static_cast<unsigned>(((m0 % 12) + 12) % 12) + 1;
  return static_cast<int32_t>(DaysFromCivil(y, m, 1) + day - 1 - kEpochOffset);
}

CivilDate ToCivil(int32_t day_number) { return CivilFromDays(day_number + kEpochOffset); }
// Day 0 is answered with 0 here, as ToCivil would turn it into 28 December 1800.
int Day(int32_t day_number) { return day_number ? ToCivil(day_number).day : 0; }
int Month(int32_t day_number) { return day_number ? ToCivil(day_number).month : 0; }
int Year(int32_t day_number) { return day_number ? ToCivil(day_number).year : 0; }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Answers 0 for a month outside 1 to 12, so no day can pass a check against it.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int32_t LastDayOfMonth(int32_t day_number) {
  CivilDate c = ToCivil(day_number);
  return DateFromParts(c.month, DaysInMonth(c.year, c.month), c.year);
}

int DayOfWeek(int32_t day_number) {
  // 1970-01-01 was a Thursday.
  int64_t days = day_number + kEpochOffset;
  // Adding 7 keeps the remainder positive for dates before 1970: day -1 gives (-1 + 7 + 4) % 7 =
  // 3, a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

std::string IsoDate(int32_t day_number) {
  if (day_number == 0) return "";
  CivilDate c = ToCivil(day_number);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buf;
}

std::optional<int32_t> ParseIsoDate(std::string_view text) {
  int y = 0, m = 0, d = 0;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  y = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
  m = (text[5] - '0') * 10 + (text[6] - '0');
  d = (text[8] - '0') * 10 + (text[9] - '0');
  // Has to come before DateFromParts, which would quietly turn 2023-02-29 into 1 March.
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  return DateFromParts(m, d, y);
}

int32_t Today() {
  std::tm tm = LocalNow();
  return DateFromParts(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
}

int32_t Clock() {
  auto now = std::chrono::system_clock::now();
  // The hundredths come from system_clock because std::time counts whole seconds.
  auto cs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() / 10 % 100;
  std::tm tm = LocalNow();
  return TimeFromParts(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(cs));
}

// The extra 1 keeps midnight apart from "none": 00:00:00 is 1 and 13:45:30 is 4953001. Parts are
// not checked.
int32_t TimeFromParts(int hours, int minutes, int seconds, int hundredths) {
  return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
}

std::string IsoTime(int32_t time) {
  if (time <= 0) return "";
  // The 1 is taken off before dividing; otherwise 8640000, which is 23:59:59.99, would read as
  // 24:00:00.
  int t = (time - 1) / 100, cs = (time - 1) % 100;
  char buf[24];
  if (cs)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", t / 3600, t / 60 % 60, t % 60, cs);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
  return buf;
}

std::optional<int32_t> ParseIsoTime(std::string_view text) {
  int h = 0, m = 0, s = 0, cs = 0;
  // Reads two digits at `at`, and answers false if they are not digits or run past the end.
  auto digits = [&](size_t at, int& out) {
    if (at + 1 >= text.size()) return false;
    if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return false;
    out = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
  };
  if (text.size() < 5 || text[2] != ':' || !digits(0, h) || !digits(3, m)) return std::nullopt;
  // Seconds are optional: "13:45" is accepted with 0 seconds.
  if (text.size() >= 8 && text[5] == ':' && !digits(6, s)) return std::nullopt;
  if (text.size() >= 10 && text[8] == '.') {
    // A single digit means tenths, so ".5" is 50 hundredths; digits after the second are ignored.
    cs = (text[9] - '0') * 10;
    if (text[9] < '0' || text[9] > '9') return std::nullopt;
    if (text.size() >= 11 && text[10] >= '0' && text[10] <= '9') cs += text[10] - '0';
  }
  // TimeFromParts would add up a time such as 25:00 without complaint, so it is refused here.
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return TimeFromParts(h, m, s, cs);
}

}  // namespace koru
