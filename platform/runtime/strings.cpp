/*
 * Trims, justifies, searches and case-folds blank-padded UTF-8 texts, and reads them as numbers,
 * flags or codes. Work by position first maps character numbers to byte offsets, looking only at
 * lead bytes, so malformed text is still counted. Trimming returns views into the caller's text,
 * and the justifying, flag and number functions build on those views before they copy. One strict
 * decoder serves both validation and the way back to Latin-1. Nothing is kept between calls.
 */
#include "platform/runtime/strings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/runtime/field.h"

namespace koru {
namespace {

// Continuation bytes have the form 10xxxxxx; every other byte starts a character.
bool IsLead(unsigned char c) { return (c & 0xC0) != 0x80; }

// Byte offsets of the characters of `text`, plus one past the end.
std::vector<size_t> CharOffsets(std::string_view text) {
  // Character p, counted from 1, occupies bytes at[p - 1] up to at[p], and at.size() - 1 is the
  // character count. "ñu" gives 0, 2, 3.
  std::vector<size_t> at;
  at.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i)
    if (IsLead(static_cast<unsigned char>(text[i]))) at.push_back(i);
  at.push_back(text.size());
  return at;
}

// Pads with blanks or cuts to exactly `width` characters.
std::string FitLeft(std::string_view text, size_t width) {
  // The width is in characters, so a result with accented letters has more bytes than `width`.
  std::string out = Utf8Prefix(text, width);
  size_t have = Utf8Length(out);
  if (have < width) out.append(width - have, ' ');
  return out;
}

// Decodes one well-formed UTF-8 sequence at `i`; returns its byte length, or 0
// when the bytes there are not a valid sequence.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  // `i` must lie inside the text, since the first byte is read unchecked. On a return of 0, `cp`
  // may already hold a partial value and must not be used.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  size_t len = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 B1 starts as 3 and becomes 3 * 64 + 0x31 = 0xF1,
    // which is ñ.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Smallest code point that needs each length, indexed by `len`. C0 80 decodes to 0, below 0x80,
  // and is refused as overlong.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  char32_t cp;
  for (size_t i = 0; i < text.size();) {
    size_t len = DecodeUtf8(text, i, cp);
    // A length of 0 must leave the loop here, because adding it to `i` would never advance.
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// One character to trim (the blank, nearly always) is compared directly
// rather than searched for at every character of a padded field.
std::string_view TrimLeading(std::string_view text, std::string_view chars) {
  size_t i = 0;
  if (chars.size() == 1) {
    while (i < text.size() && text[i] == chars[0]) ++i;
  } else {
    while (i < text.size() && chars.find(text[i]) != std::string_view::npos) ++i;
  }
  return text.substr(i);
}

// The result points into `text`, so it is valid only as long as the caller's text is. `chars` is
// matched byte by byte.
std::string_view TrimTrailing(std::string_view text, std::string_view chars) {
  size_t n = text.size();
  if (chars.size() == 1) {
    while (n > 0 && text[n - 1] == chars[0]) --n;
  } else {
    while (n > 0 && chars.find(text[n - 1]) != std::string_view::npos) --n;
  }
  return text.substr(0, n);
}

std::string_view Trim(std::string_view text, std::string_view chars) {
  return TrimTrailing(TrimLeading(text, chars), chars);
}

std::string Clip(std::string_view text) { return std::string(TrimTrailing(text)); }

// Latin-1 letters U+00C0..U+00DE and U+00E0..U+00FE are two-byte sequences
// C3 80..9E and C3 A0..BE, 0x20 apart; U+00D7 and U+00F7 are signs, not letters.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 0x20);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char n = static_cast<unsigned char>(out[i + 1]);
      // A0..BE become 80..9E, so the byte length never changes. ÿ (BF) stays as it is, because its
      // capital lies outside Latin-1.
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) out[i + 1] = static_cast<char>(n - 0x20);
      ++i;
    }
  }
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 0x20);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char n = static_cast<unsigned char>(out[i + 1]);
      // ß (9F) lies just past the range and stays, being a small letter already.
      if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 0x20);
      ++i;
    }
  }
  return out;
}

std::string Sub(std::string_view text, int start, int length) {
  if (length <= 0) return "";
  std::vector<size_t> at = CharOffsets(text);
  int64_t count = static_cast<int64_t>(at.size()) - 1;
  // With five characters, start -2 gives 5 - 2 + 1 = 4. The 64-bit type keeps the sums below from
  // overflowing.
  int64_t first = start < 0 ? count + start + 1 : start;
  // The end is fixed before the start is clipped, so what hangs over the front is lost: start 0
  // with length 3 covers 0..2 and returns two characters.
  int64_t last = first + length - 1;
  if (first < 1) first = 1;
  if (last > count) last = count;
  if (first > last) return "";
  return std::string(text.substr(at[first - 1], at[last] - at[first - 1]));
}

size_t InString(std::string_view sub, std::string_view text, int step, int start) {
  if (sub.empty()) return 0;
  if (step < 1) step = 1;
  if (start < 1) start = 1;
  std::vector<size_t> at = CharOffsets(text);
  size_t count = at.size() - 1;
  size_t sub_chars = Utf8Length(sub);
  // Stops once `sub` would run past the last character. Looking for "DEF" in "ABCDEF" with step 3
  // tries positions 1 and 4 and returns (4 - 1) / 3 + 1 = 2.
  for (size_t pos = static_cast<size_t>(start); pos + sub_chars - 1 <= count;
       pos += static_cast<size_t>(step)) {
    if (text.compare(at[pos - 1], sub.size(), sub) == 0) return (pos - 1) / static_cast<size_t>(step) + 1;
  }
  return 0;
}

// The width is measured before trimming, so the length in characters is kept: "  ab" becomes "ab
// ".
std::string Left(std::string_view text) { return FitLeft(TrimLeading(text), Utf8Length(text)); }

std::string Left(std::string_view text, int length) {
  return FitLeft(TrimLeading(text), length > 0 ? static_cast<size_t>(length) : 0);
}

std::string Right(std::string_view text) { return Right(text, static_cast<int>(Utf8Length(text))); }

std::string Right(std::string_view text, int length) {
  size_t width = length > 0 ? static_cast<size_t>(length) : 0;
  std::string_view body = TrimTrailing(text);
  // Leading blanks go only when the text does not fit: " ab" in width 5 becomes "   ab", in width
  // 2 "ab".
  if (Utf8Length(body) > width) body = TrimLeading(body);
  std::string kept = Utf8Prefix(body, width);
  return std::string(width - Utf8Length(kept), ' ') + kept;
}

std::string All(std::string_view text, int length) {
  size_t width = length > 0 ? static_cast<size_t>(length) : 0;
  // An empty text must leave here: with zero characters per round, the loop below would never end.
  if (text.empty()) return std::string(width, ' ');
  std::string out;
  size_t chars = Utf8Length(text), have = 0;
  while (have + chars <= width) {
    out += text;
    have += chars;
  }
  // The remainder is a cut copy: "ab" to length 5 is "abab" plus "a".
  out += Utf8Prefix(text, width - have);
  return out;
}

// "5." and ".5" pass; "-", "1e5", "1,5" and "- 5" do not, nor does an empty text.
bool Numeric(std::string_view text) {
  std::string_view t = TrimTrailing(TrimLeading(text));
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digit = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digit = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

bool Blank(std::string_view text) { return TrimTrailing(text).empty(); }

double AsNumber(std::string_view text) {
  // The check keeps out forms that strtod would accept, such as exponents, hexadecimal and "inf".
  if (!Numeric(text)) return 0;
  return std::strtod(std::string(text).c_str(), nullptr);
}

uint8_t AsByte(std::string_view text) {
  // The remainder is taken while still a double, so a number too big for int is reduced before the
  // cast. "300.7" gives 44, and "-1" gives 255 through the mask.
  double whole = std::fmod(std::trunc(AsNumber(text)), 256.0);
  return static_cast<uint8_t>(static_cast<int>(whole) & 0xFF);
}

// Leading blanks are not removed, so " S" does not say yes.
bool IsS(std::string_view text) { return Upper(Clip(text)) == "S"; }

bool IsCapitalS(std::string_view text) { return TrimTrailing(text) == "S"; }

std::string Comparable(std::string_view text) { return Upper(TrimTrailing(TrimLeading(text))); }

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() + latin1.size() / 8);
  for (char ch : latin1) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      // Two bytes are enough up to 0xFF: F1 splits into C3 (top two bits) and B1 (low six bits).
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToLatin1(std::string_view utf8) {
  // Plain ASCII, most lines, is the same in both.
  bool ascii = true;
  for (unsigned char c : utf8) ascii = ascii && c < 0x80;
  if (ascii) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(utf8, i, cp);
    if (len == 0) {
      // A malformed sequence stands for one character: skip its continuation bytes.
      out += '?';
      // At least one byte is consumed, so a stray continuation byte cannot stall the loop.
      ++i;
      while (i < utf8.size() && !IsLead(static_cast<unsigned char>(utf8[i]))) ++i;
      continue;
    }
    // One byte goes out for each character read: € (U+20AC) does not fit and becomes a single '?'.
    out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    i += len;
  }
  return out;
}

}  // namespace koru
