/*
 * Scores a query by decoding both strings to code points, cutting them into words and taking the
 * edit distance of each query word to the text. Working on code points makes an accented letter
 * count as one edit, not two. The two options decide what a word is compared with and stay set
 * between calls until Init resets them.
 */
#include "platform/classlib/fuzzy_class.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/strings.h"

namespace koru {

namespace {

// Code points of UTF-8 text; a stray byte counts as one character.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A lead byte whose sequence would run past the end is taken as a single character, so the
    // loop below never reads outside the string.
    if (extra && i + static_cast<size_t>(extra) >= s.size()) extra = 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

bool IsWordChar(char32_t c) {
  // Setting bit 0x20 folds ASCII capitals onto small letters for the range test; everything from
  // 0x80 up counts as part of a word.
  return c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

std::vector<std::u32string> Words(const std::u32string& s) {
  std::vector<std::u32string> out;
  std::u32string word;
  for (char32_t c : s) {
    if (IsWordChar(c)) {
      word += c;
    } else if (!word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// Edit distance of `a` to the whole of `b`, or to the closest part of `b`.
size_t Distance(const std::u32string& a, const std::u32string& b, bool within) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  // A zero first row lets a match start anywhere in `b` for free, and the minimum of the last row
  // lets it end anywhere: "cat" within "concat" is 0, against the whole of it 3.
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = within ? 0 : j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    std::swap(prev, cur);
  }
  return within ? *std::min_element(prev.begin(), prev.end()) : prev[b.size()];
}

double Similarity(size_t distance, size_t length) {
  if (length == 0) return 0;
  return std::max(0.0, 100.0 * (1.0 - static_cast<double>(distance) / static_cast<double>(length)));
}

}  // namespace

void FuzzyClass::Init() {
  ignore_case_ = false;
  word_only_ = false;
}

void FuzzyClass::SetOption(int option, int value) {
  if (option == fuzzy::kIgnoreCase) ignore_case_ = value != 0;
  if (option == fuzzy::kWordOnly) word_only_ = value != 0;
}

int FuzzyClass::Match(std::string_view query, std::string_view text) const {
  std::u32string q = Decode(ignore_case_ ? Lower(query) : std::string(query));
  std::u32string t = Decode(ignore_case_ ? Lower(text) : std::string(text));
  std::vector<std::u32string> query_words = Words(q);
  std::vector<std::u32string> text_words = Words(t);
  if (query_words.empty() || text_words.empty()) return 0;

  double total = 0, weight = 0;
  for (const std::u32string& w : query_words) {
    double best = 0;
    if (word_only_) {
      for (const std::u32string& tw : text_words)
        best = std::max(best, Similarity(Distance(w, tw, false), std::max(w.size(), tw.size())));
    } else {
      best = Similarity(Distance(w, t, true), w.size());
    }
    // Longer words weigh more: a 2-letter word at 100 and a 6-letter word at 50 give (200 + 300) /
    // 8 = 62.5, rounded to 63.
    total += best * static_cast<double>(w.size());
    weight += static_cast<double>(w.size());
  }
  return static_cast<int>(std::lround(total / weight));
}

}  // namespace koru
