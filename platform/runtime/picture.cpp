/*
 * Formats values as picture text and reads such text back. ParsePicture turns the picture string
 * into a Picture, and both Format and Deformat switch on its kind, so the two directions share one
 * reading of the syntax. Numbers to be shown become decimal digit strings, which are then rounded,
 * grouped and padded. Dates and times are written by walking a layout string token by token, and
 * the date reader takes its field order from the same layout. No state is kept between calls,
 * though two-digit years depend on today's date. Unknown pictures fall back to plain text;
 * unreadable input gives nullopt.
 */
#include "platform/runtime/picture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/runtime/field.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A width of zero or less gives an empty string, so an unset size of -1 can be passed straight in.
std::string Blanks(int width) { return std::string(width > 0 ? static_cast<size_t>(width) : 0, ' '); }

// --- picture parsing -------------------------------------------------------

enum class Kind { kPlain, kString, kNumber, kDate, kTime };

struct NumberPicture {
  std::string lead_currency;
  std::string trail_currency;
  bool parens = false;       // negatives as (123)
  bool trail_minus = false;  // negatives as 123-
  char fill = 0;             // '0', ' ', '*' or none
  int size = -1;             // -1: as wide as needed
  char grouping = 0;         // thousands separator or none
  char decimal = '.';        // '.', ',' or 0 when the decimals are implied
  int places = 0;
  bool blank_zero = false;
};

struct Picture {
  Kind kind = Kind::kPlain;
  int width = -1;  // @s: -1 keeps the whole text
  NumberPicture number;
  int style = 0;       // @d1..@d17, @t1..@t6
  char separator = 0;  // replaces '/' of dates and ':' of times
};

// Reads a run of digits at `i` into `out`; false when there is none.
bool ReadNumber(std::string_view s, size_t& i, int& out) {
  // On false neither `i` nor `out` has changed, so callers keep their defaults.
  if (i >= s.size() || !IsDigit(s[i])) return false;
  out = 0;
  while (i < s.size() && IsDigit(s[i])) {
    // Stops adding digits once the value has five, so a long run cannot overflow the int; the rest
    // are still consumed. "1234567" reads as 12345.
    if (out < 10000) out = out * 10 + (s[i] - '0');
    ++i;
  }
  return true;
}

// Zero means no replacement, and the formatters then use the layout's own '/' or ':'.
char SeparatorFor(char c) {
  switch (c) {
    case '.':
      return '.';
    case '-':
      return '-';
    case '_':
      return ' ';
    case '`':
      return ',';
    default:
      return 0;
  }
}

// Reads the parts strictly left to right, each one optional, with `i` as the shared cursor. For
// "n-15.4b" it skips the '-', takes size 15, decimal '.', 4 places and the blank-when-zero flag,
// and the default grouping becomes ','.
NumberPicture ParseNumberPicture(std::string_view s, size_t i) {
  NumberPicture p;
  // Past the end this gives '\0', which matches no picture character, so the steps below need no
  // bounds checks of their own.
  auto at = [&](size_t k) { return k < s.size() ? LowerAscii(s[k]) : '\0'; };
  auto currency = [&](std::string& out) {
    if (at(i) == '$') {
      out = "$";
      ++i;
    } else if (at(i) == '~') {
      size_t close = s.find('~', i + 1);
      // An unclosed '~' takes the rest of the picture as the currency text; `i` then lies past the
      // end, which at() and ReadNumber tolerate.
      if (close == std::string_view::npos) close = s.size();
      out = std::string(s.substr(i + 1, close - i - 1));
      i = close + 1;
    }
  };
  auto is_places = [](char c) { return c == '.' || c == '`' || c == 'v'; };

  currency(p.lead_currency);
  // A leading '-' asks for what every negative gets anyway.
  if (at(i) == '-') {
    ++i;
  } else if (at(i) == '(') {
    p.parens = true;
    ++i;
  }
  if (at(i) == '_' || at(i) == '*') {
    p.fill = at(i) == '_' ? ' ' : '*';
    ++i;
  } else if (at(i) == '0' && IsDigit(at(i + 1))) {
    // A '0' is the fill only when another digit follows: "n010" is zero fill with size 10. A lone
    // "n0" reads as size 0, which leaves the width open.
    p.fill = '0';
    ++i;
  }
  int size = 0;
  if (ReadNumber(s, i, size) && size > 0) p.size = size;

  bool explicit_grouping = false;
  char c = at(i);
  // A '.' or '-' here is ambiguous, so the next character decides. In "n10..2" the first period is
  // the grouping and the second the decimal mark; in "n10.2" the period is the decimal mark, and
  // in "n10-" the hyphen is the trailing sign.
  if ((c == ',' || c == '.' || c == '-' || c == '_') && is_places(at(i + 1))) {
    explicit_grouping = true;
  } else if (c == ',' || c == '_') {
    explicit_grouping = true;
  }
  if (explicit_grouping) {
    p.grouping = c == '_' ? ' ' : c;
    ++i;
  }
  if (is_places(at(i))) {
    // 'v' stores 0, which tells both directions that the decimals have no symbol: 12.34 is written
    // as 1234.
    p.decimal = at(i) == '.' ? '.' : at(i) == '`' ? ',' : 0;
    ++i;
    int places = 0;
    if (ReadNumber(s, i, places)) p.places = places > 30 ? 30 : places;
  }
  if (at(i) == '-') {
    // Parentheses win over a trailing minus; the '-' is still consumed so that the currency and
    // 'b' after it are found.
    p.trail_minus = !p.parens;
    ++i;
  } else if (at(i) == ')') {
    ++i;
  }
  currency(p.trail_currency);
  if (at(i) == 'b') p.blank_zero = true;

  // Zero and blank fill print no thousands separators, and neither do implied
  // decimals; with a decimal comma the thousands take the period.
  if (!explicit_grouping && p.fill != '0' && p.fill != ' ' && p.decimal != 0)
    p.grouping = p.decimal == ',' ? '.' : ',';
  return p;
}

// Kind stays kPlain until a picture letter, and for dates and times a valid style, has been
// recognised, so the early returns mean plain text.
Picture ParsePicture(std::string_view picture) {
  Picture p;
  std::string_view s = Trim(picture);
  if (!s.empty() && s[0] == '@') s.remove_prefix(1);
  // A list format appends its own part ("@s20@56R"): keep the picture only.
  if (size_t next = s.find('@'); next != std::string_view::npos) s = s.substr(0, next);
  if (s.empty()) return p;
  size_t i = 1;
  switch (LowerAscii(s[0])) {
    case 's': {
      p.kind = Kind::kString;
      int width = 0;
      if (ReadNumber(s, i, width)) p.width = width;
      break;
    }
    case 'n':
      p.kind = Kind::kNumber;
      p.number = ParseNumberPicture(s, 1);
      break;
    case 'd':
    case 't': {
      bool date = LowerAscii(s[0]) == 'd';
      int style = 0;
      // This range check is what keeps the later indexing of kDateLayouts and kTimeLayouts within
      // bounds; their sizes and these limits must change together.
      if (!ReadNumber(s, i, style) || style < 1 || style > (date ? 17 : 6)) return p;
      p.kind = date ? Kind::kDate : Kind::kTime;
      p.style = style;
      if (i < s.size()) p.separator = SeparatorFor(s[i]);
      break;
    }
    default:
      break;
  }
  return p;
}

// --- numbers ---------------------------------------------------------------

// A number as decimal digits, so that rounding works on what a clerk sees.
struct Digits {
  // The value is the sign, then `whole`, a point and `frac`. With `overflow` set the digits mean
  // nothing and FormatNumber prints hashes.
  bool negative = false;
  std::string whole;  // no leading zeros; empty for 0
  std::string frac;
  bool overflow = false;
};

void StripLeadingZeros(std::string& s) {
  size_t z = 0;
  while (z < s.size() && s[z] == '0') ++z;
  s.erase(0, z);
}

Digits DigitsFromInteger(int64_t v) {
  Digits d;
  d.negative = v < 0;
  // Negating the smallest int64_t would overflow, so one is added before the negation and given
  // back once the number is unsigned.
  uint64_t mag = v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  d.whole = mag == 0 ? "" : std::to_string(mag);
  return d;
}

// Fifteen significant digits: what a double holds reliably. Reading 2.675 as
// "2.67499999..." would round it the wrong way.
Digits DigitsFromDouble(double v) {
  Digits d;
  if (!std::isfinite(v)) {
    d.overflow = true;
    return d;
  }
  // Zero leaves both strings empty; RoundDigits and FormatNumber supply the zeros to be shown.
  if (v == 0) return d;
  d.negative = v < 0;
  char buf[40];
  // One digit before the point and fourteen after. 2.675 prints as "2.67500000000000e+00", giving
  // whole "2" and frac "67500000000000".
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  std::string mantissa;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (IsDigit(*p)) mantissa += *p;
  int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    // Below 0.1 the exponent's missing zeros go in front: 0.05 has exponent -2, so point is -1 and
    // one zero precedes the 5.
    d.frac = std::string(static_cast<size_t>(-point), '0') + mantissa;
  } else if (static_cast<size_t>(point) >= mantissa.size()) {
    d.whole = mantissa + std::string(static_cast<size_t>(point) - mantissa.size(), '0');
  } else {
    d.whole = mantissa.substr(0, static_cast<size_t>(point));
    d.frac = mantissa.substr(static_cast<size_t>(point));
  }
  StripLeadingZeros(d.whole);
  return d;
}

// Plain decimal text: blanks, an optional sign, digits and one point.
std::optional<Digits> DigitsFromText(std::string_view text) {
  // Exponents, thousands separators and inner blanks give nullopt, as does text without a digit,
  // such as "-" or ".".
  std::string_view t = Trim(text);
  Digits d;
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) d.negative = t[i++] == '-';
  bool point = false, any = false;
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) {
      (point ? d.frac : d.whole) += t[i];
      any = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!any) return std::nullopt;
  StripLeadingZeros(d.whole);
  return d;
}

Digits DigitsFromValue(const Value& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return DigitsFromInteger(*i);
  if (auto* x = std::get_if<double>(&v)) return DigitsFromDouble(*x);
  // Numeric text is taken digit by digit, so long decimals do not pass through a double and lose
  // digits. Text that is not plain decimal goes through ValueToNumber instead.
  if (auto* s = std::get_if<std::string>(&v)) {
    if (auto d = DigitsFromText(*s)) return *d;
    return DigitsFromDouble(ValueToNumber(v));
  }
  return Digits{};
}

// Rounds to `places` decimals, halves away from zero.
void RoundDigits(Digits& d, int places) {
  // `places` must not be negative. Afterwards `frac` has exactly that many digits, which
  // FormatNumber relies on when it appends them.
  size_t n = static_cast<size_t>(places);
  if (d.frac.size() <= n) {
    d.frac.append(n - d.frac.size(), '0');
    return;
  }
  bool up = d.frac[n] >= '5';
  d.frac.resize(n);
  if (!up) return;
  // The carry runs leftward through the nines, first in the fraction and then in the whole part.
  for (size_t k = n; k-- > 0;) {
    if (d.frac[k] != '9') {
      ++d.frac[k];
      return;
    }
    d.frac[k] = '0';
  }
  for (size_t k = d.whole.size(); k-- > 0;) {
    if (d.whole[k] != '9') {
      ++d.whole[k];
      return;
    }
    d.whole[k] = '0';
  }
  // Reached when every remaining digit was a nine, or none was left: 9.99 to one place becomes
  // 10.0, and 0.99 with an empty `whole` becomes 1.0.
  d.whole.insert(d.whole.begin(), '1');
}

bool IsZero(const Digits& d) {
  for (char c : d.whole)
    if (c != '0') return false;
  for (char c : d.frac)
    if (c != '0') return false;
  return true;
}

std::string Group(const std::string& whole, char grouping) {
  if (!grouping || whole.size() <= 3) return whole;
  std::string out;
  for (size_t k = 0; k < whole.size(); ++k) {
    // A separator goes in wherever a multiple of three digits remains: 1234567 gets one before the
    // 2 and one before the 5.
    if (k > 0 && (whole.size() - k) % 3 == 0) out += grouping;
    out += whole[k];
  }
  return out;
}

std::string FormatNumber(Digits d, const NumberPicture& p) {
  auto hashes = [&] { return std::string(p.size > 0 ? static_cast<size_t>(p.size) : 1, '#'); };
  if (d.overflow) return hashes();
  // Rounding must come before the zero test: -0.004 at two places becomes 0.00, which then loses
  // its sign and can be blanked.
  RoundDigits(d, p.places);
  if (IsZero(d)) {
    if (p.blank_zero) return Blanks(p.size);
    d.negative = false;
  }
  std::string number = Group(d.whole.empty() ? "0" : d.whole, p.grouping);
  if (p.places > 0) {
    if (p.decimal) number += p.decimal;
    number += d.frac;
  }
  // The leading currency stands before the sign and the trailing currency after it, as in "$-5.00"
  // or "$(5.00)".
  std::string prefix = p.lead_currency, suffix;
  if (d.negative) {
    if (p.parens) {
      prefix += '(';
      suffix = ")";
    } else if (p.trail_minus) {
      suffix = "-";
    } else {
      prefix += '-';
    }
  }
  suffix += p.trail_currency;
  if (p.size < 0) return prefix + number + suffix;
  // Currency text may hold multi-byte characters, so it is measured in characters; the number
  // itself is plain ASCII and its byte count will do.
  size_t used = Utf8Length(prefix) + number.size() + Utf8Length(suffix);
  size_t size = static_cast<size_t>(p.size);
  if (used > size) return hashes();
  // Zeros and asterisks go between the sign and the digits: -5 through "n010.2" gives
  // "-000005.00". Blanks go in front of everything instead, keeping the sign next to the number.
  if (p.fill == '0' || p.fill == '*') return prefix + std::string(size - used, p.fill) + number + suffix;
  return std::string(size - used, ' ') + prefix + number + suffix;
}

// Peels the text from the outside in: currency, sign, then fill asterisks, which FormatNumber
// writes after the sign. Each sign form is accepted whatever the picture asks for.
std::optional<Value> DeformatNumber(std::string_view text, const NumberPicture& p) {
  std::string t(Trim(text));
  // Currency goes first so that "$-5" and "-$5" both leave "-5" for the sign test.
  for (const std::string& currency : {p.lead_currency, p.trail_currency}) {
    if (currency.empty()) continue;
    if (size_t at = t.find(currency); at != std::string::npos) t.erase(at, currency.size());
  }
  std::string_view s = Trim(t);
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = Trim(s.substr(1, s.size() - 2));
  } else if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s = Trim(s.substr(1));
  } else if (!s.empty() && s.back() == '-') {
    negative = true;
    s = Trim(s.substr(0, s.size() - 1));
  }
  while (!s.empty() && s.front() == '*') s.remove_prefix(1);
  // Blank text reads as zero, in the type the picture's places call for. A sign on its own is not
  // blank and ends as nullopt below.
  if (s.empty() && !negative) return p.places > 0 ? Value{0.0} : Value{int64_t{0}};

  // Separators are accepted wherever they stand; a text typed without them
  // reads the same.
  char decimal = p.decimal;
  char grouping = p.grouping ? p.grouping : (decimal == ',' ? '.' : ',');
  // When one character would serve as both, it counts as the decimal mark.
  if (grouping == decimal) grouping = 0;
  std::string whole, frac;
  bool point = false;
  for (char c : s) {
    if (IsDigit(c)) {
      (point ? frac : whole) += c;
    } else if (decimal && c == decimal && !point) {
      point = true;
    } else if (grouping && c == grouping && !point) {
      continue;
    } else {
      return std::nullopt;
    }
  }
  if (whole.empty() && frac.empty()) return std::nullopt;
  if (!decimal && p.places > 0) {
    // Implied decimals: the last `places` digits are the fraction.
    size_t n = static_cast<size_t>(p.places);
    if (whole.size() < n) whole.insert(0, n - whole.size(), '0');
    // With two implied places "12345" splits into 123 and 45, while "5" is first padded to "05"
    // and reads as 0.05.
    frac = whole.substr(whole.size() - n);
    whole.resize(whole.size() - n);
  }
  StripLeadingZeros(whole);
  // Eighteen digits always fit an int64_t, so stoll cannot throw here; longer whole numbers are
  // returned as doubles.
  if (p.places == 0 && frac.find_first_not_of('0') == std::string::npos && whole.size() <= 18) {
    int64_t v = whole.empty() ? 0 : std::stoll(whole);
    return Value{negative ? -v : v};
  }
  std::string plain =
      (negative ? "-" : "") + (whole.empty() ? "0" : whole) + "." + (frac.empty() ? "0" : frac);
  return Value{std::strtod(plain.c_str(), nullptr)};
}

// --- dates and times -------------------------------------------------------

// Layouts: d day, m month, y two-digit year, Y four-digit year, M month
// abbreviation, N month name, h m s X for times (X is AM/PM); '/' and ':' take
// the picture's separator; anything else is literal.
constexpr const char* kDateLayouts[] = {"",      "m/d/y", "m/d/Y", "M d,Y", "N d, Y", "d/m/y",
                                        "d/m/Y", "d M y", "d M Y", "y/m/d", "Y/m/d",  "ymd",
                                        "Ymd",   "m/y",   "m/Y",   "y/m",   "Y/m",    "d/m/Y"};
// As with the dates, the empty first entry lets the style number serve directly as the index.
constexpr const char* kTimeLayouts[] = {"", "h:m", "hm", "h:mX", "h:m:s", "hms", "h:m:sX"};

constexpr const char* kMonthNames[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                       "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
// The length of "Septiembre"; it sets how many blanks an empty date takes in a layout with the
// full month name.
constexpr int kLongestMonthName = 10;

// Counts the widest text a layout can give, so that an empty date or time fills its place: "N d,
// Y" comes to 10+1+2+1+1+4 = 19.
int LayoutWidth(std::string_view layout) {
  int width = 0;
  for (char c : layout)
    width += c == 'Y'                                                   ? 4
             : c == 'M'                                                 ? 3
             : c == 'N'                                                 ? kLongestMonthName
             : c == 'X'                                                 ? 2
             : c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's' ? 2
                                                                        : 1;
  return width;
}

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string FormatDate(int64_t day_number, const Picture& p) {
  std::string_view layout = kDateLayouts[p.style];
  // The upper bound also protects the narrowing cast below; out-of-range days come out as blanks.
  if (day_number <= 0 || day_number > std::numeric_limits<int32_t>::max()) return Blanks(LayoutWidth(layout));
  CivilDate c = ToCivil(static_cast<int32_t>(day_number));
  std::string out;
  for (char token : layout) {
    switch (token) {
      case 'd':
        out += TwoDigits(c.day);
        break;
      case 'm':
        out += TwoDigits(c.month);
        break;
      case 'y':
        out += TwoDigits(c.year % 100);
        break;
      case 'Y': {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d", c.year);
        out += buf;
        break;
      }
      case 'M':
        out += std::string_view(kMonthNames[c.month - 1]).substr(0, 3);
        break;
      case 'N':
        out += kMonthNames[c.month - 1];
        break;
      case '/':
        out += p.separator ? p.separator : '/';
        break;
      default:
        out += token;
    }
  }
  return out;
}

std::string FormatTime(int64_t time, const Picture& p) {
  std::string_view layout = kTimeLayouts[p.style];
  if (time <= 0 || time > std::numeric_limits<int32_t>::max()) return Blanks(LayoutWidth(layout));
  // Times count hundredths of a second from 1 at midnight, leaving 0 for no time. 4710001 gives
  // 47100 seconds, which is 13:05, or "01:05PM" through @t3.
  int64_t seconds = (time - 1) / 100;
  int hours = static_cast<int>(seconds / 3600), minutes = static_cast<int>(seconds / 60 % 60);
  bool twelve = layout.find('X') != std::string_view::npos;
  std::string out;
  for (char token : layout) {
    switch (token) {
      case 'h':
        // Hours 0 and 12 both show as 12 on the twelve-hour clock; the AM or PM token tells them
        // apart.
        out += TwoDigits(twelve ? (hours % 12 == 0 ? 12 : hours % 12) : hours);
        break;
      case 'm':
        out += TwoDigits(minutes);
        break;
      case 's':
        out += TwoDigits(static_cast<int>(seconds % 60));
        break;
      case 'X':
        out += hours % 24 < 12 ? "AM" : "PM";
        break;
      case ':':
        out += p.separator ? p.separator : ':';
        break;
      default:
        out += token;
    }
  }
  return out;
}

// Splits text into runs of digits and runs of letters; every other character
// separates. Bytes of multi-byte characters count as letters.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> out;
  auto kind = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (IsDigit(c)) return 1;
    if ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') return 2;
    return u >= 0x80 ? 2 : 0;
  };
  int last = 0;
  for (char c : text) {
    int k = kind(c);
    if (k == 0) {
      last = 0;
      continue;
    }
    // A change of class also starts a new token, so "12MAR2024" splits into "12", "MAR" and "2024"
    // without separators.
    if (k != last) out.emplace_back();
    out.back() += c;
    last = k;
  }
  return out;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Accepts the full Spanish name or its first three letters in either case, plus the alternative
// spellings of September.
std::optional<int> MonthFromName(const std::string& token) {
  std::string name = Lower(token);
  if (name == "set" || name == "setiembre") return 9;
  for (int m = 0; m < 12; ++m) {
    std::string full = Lower(kMonthNames[m]);
    if (name == full || name == full.substr(0, 3)) return m + 1;
  }
  return std::nullopt;
}

// Two-digit years fall within twenty years ahead of today and eighty behind.
int ExpandYear(int yy) {
  // With a current year of 2030 the limit is 2050, so 50 reads as 2050 and 51 as 1951.
  int limit = Year(Today()) + 20;
  int year = limit / 100 * 100 + yy;
  return year > limit ? year - 100 : year;
}

std::optional<Value> DeformatDate(std::string_view text, const Picture& p) {
  std::string_view t = Trim(text);
  if (t.empty()) return Value{int64_t{0}};
  // Only the order of the fields matters when reading; the separators in the text need not match
  // the layout's.
  std::string fields;
  for (char c : std::string_view(kDateLayouts[p.style]))
    if (std::string_view("dmyYMN").find(c) != std::string_view::npos) fields += c;
  std::vector<std::string> tokens = Tokens(t);
  if (tokens.size() == 1 && fields.size() > 1 && AllDigits(tokens[0])) {
    // Digits typed without separators: cut them by the layout's widths, a
    // four-digit year also accepted as two.
    std::string run = tokens[0];
    // The full width is tried first. For "m/d/Y" eight digits cut as 2, 2 and 4; six digits fail
    // that pass and cut as 2, 2 and 2 in the next.
    for (bool short_year : {false, true}) {
      size_t need = 0;
      for (char f : fields) need += f == 'Y' && !short_year ? 4 : 2;
      if (need != run.size()) continue;
      tokens.clear();
      size_t at = 0;
      for (char f : fields) {
        size_t w = f == 'Y' && !short_year ? 4 : 2;
        tokens.push_back(run.substr(at, w));
        at += w;
      }
      break;
    }
  }
  if (tokens.size() != fields.size()) return std::nullopt;
  // Layouts without a day keep day 1, so a month and year read as the first of that month.
  int day = 1, month = 0, year = -1;
  for (size_t k = 0; k < fields.size(); ++k) {
    const std::string& tok = tokens[k];
    char f = fields[k];
    // A month-name field also accepts digits, which the branch for 'm' below handles.
    if ((f == 'M' || f == 'N') && !AllDigits(tok)) {
      auto m = MonthFromName(tok);
      if (!m) return std::nullopt;
      month = *m;
      continue;
    }
    if (!AllDigits(tok) || tok.size() > 4) return std::nullopt;
    int v = std::stoi(tok);
    if (f == 'd') {
      if (tok.size() > 2) return std::nullopt;
      day = v;
    } else if (f == 'm' || f == 'M' || f == 'N') {
      if (tok.size() > 2) return std::nullopt;
      month = v;
    } else if (tok.size() <= 2) {
      year = ExpandYear(v);
    } else if (tok.size() == 4) {
      year = v;
    } else {
      return std::nullopt;
    }
  }
  // The month is tested before DaysInMonth is called with it, and the order of the conditions
  // guarantees that.
  if (year < 1801 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  return Value{static_cast<int64_t>(DateFromParts(month, day, year))};
}

std::optional<Value> DeformatTime(std::string_view text, const Picture& p) {
  // Upper case first, so that "pm" matches the marker test below.
  std::string t = Upper(Trim(text));
  if (t.empty()) return Value{int64_t{0}};
  int meridian = 0;  // 1 AM, 2 PM
  std::vector<std::string> tokens = Tokens(t);
  if (!tokens.empty() && (tokens.back() == "AM" || tokens.back() == "PM")) {
    meridian = tokens.back() == "AM" ? 1 : 2;
    tokens.pop_back();
  }
  if (tokens.size() == 1 && AllDigits(tokens[0]) && tokens[0].size() >= 3) {
    std::string run = tokens[0];
    if (run.size() > 6) return std::nullopt;
    // An odd run has a one-digit hour: "930" cuts into 9 and 30, "0930" into 09 and 30, and
    // "93015" into 9, 30 and 15. Runs of one or two digits are left alone and read as hours.
    size_t hour_digits = 2 - run.size() % 2;
    tokens = {run.substr(0, hour_digits)};
    for (size_t at = hour_digits; at < run.size(); at += 2) tokens.push_back(run.substr(at, 2));
  }
  if (tokens.empty() || tokens.size() > 3) return std::nullopt;
  int parts[3] = {0, 0, 0};
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (!AllDigits(tokens[k]) || tokens[k].size() > 2) return std::nullopt;
    parts[k] = std::stoi(tokens[k]);
  }
  int hours = parts[0];
  if (meridian) {
    if (hours < 1 || hours > 12) return std::nullopt;
    // 12 wraps to 0 before the afternoon's twelve hours are added, so 12 AM is hour 0 and 12 PM is
    // hour 12.
    hours = hours % 12 + (meridian == 2 ? 12 : 0);
  }
  if (hours > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return Value{static_cast<int64_t>(TimeFromParts(hours, parts[1], parts[2]))};
}

int64_t WholeNumber(const Value& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  double d = ValueToNumber(v);
  // Converting a non-finite or too large double has no defined result, so such values become 0,
  // which dates and times show as blanks.
  if (!std::isfinite(d) || std::fabs(d) > 9e18) return 0;
  return std::llround(d);
}

// ISO date text is tried first; other text falls through to its numeric value, so a day number
// held as text also works.
int64_t DayNumber(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) {
    if (auto d = ParseIsoDate(*s)) return *d;
  }
  return WholeNumber(v);
}

int64_t TimeNumber(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) {
    if (auto t = ParseIsoTime(*s)) return *t;
  }
  return WholeNumber(v);
}

}  // namespace

std::string Format(const Value& value, std::string_view picture) {
  Picture p = ParsePicture(picture);
  switch (p.kind) {
    case Kind::kString: {
      std::string text = ValueToText(value);
      if (p.width < 0) return text;
      std::string out = Utf8Prefix(text, static_cast<size_t>(p.width));
      // Padding is counted in characters rather than bytes, so accented letters do not shift the
      // columns.
      out.append(static_cast<size_t>(p.width) - Utf8Length(out), ' ');
      return out;
    }
    case Kind::kNumber:
      return FormatNumber(DigitsFromValue(value), p.number);
    case Kind::kDate:
      return FormatDate(DayNumber(value), p);
    case Kind::kTime:
      return FormatTime(TimeNumber(value), p);
    case Kind::kPlain:
      break;
  }
  return ValueToText(value);
}

std::string Format(double value, std::string_view picture) { return Format(Value{value}, picture); }
std::string Format(const Decimal& value, std::string_view picture) {
  // Passing the decimal as text lets DigitsFromText keep its digits instead of rounding them
  // through a double.
  return Format(Value{value.ToText()}, picture);
}
std::string Format(std::string_view text, std::string_view picture) {
  return Format(Value{std::string(text)}, picture);
}
std::string Format(const std::string& text, std::string_view picture) { return Format(Value{text}, picture); }
std::string Format(const char* text, std::string_view picture) {
  // A null pointer formats as empty text, since building a std::string from null is undefined.
  return Format(Value{std::string(text ? text : "")}, picture);
}

std::string FormatField(const Field& field, std::string_view picture) {
  return Format(field.ToValue(), picture);
}

std::optional<Value> Deformat(std::string_view text, std::string_view picture) {
  Picture p = ParsePicture(picture);
  switch (p.kind) {
    case Kind::kNumber:
      return DeformatNumber(text, p.number);
    case Kind::kDate:
      return DeformatDate(text, p);
    case Kind::kTime:
      return DeformatTime(text, p);
    case Kind::kString:
    case Kind::kPlain:
      break;
  }
  // Text pictures hand the input back unchanged, including the blanks @s may have padded it with.
  return Value{std::string(text)};
}

}  // namespace koru
