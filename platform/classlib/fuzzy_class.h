// The fuzzy matcher: how well a query matches a text, as a score from 0
// (nothing alike) to 100 (the query found as it is). Each query word is
// scored by its closest match in the text (edit distance), the scores
// weighted by word length.
#pragma once

#include <string_view>

namespace koru {

namespace fuzzy {
inline constexpr int kIgnoreCase = 1;  // value 1: letters match whatever their case
inline constexpr int kWordOnly = 2;    // value 1: query words match whole words of the text only
}  // namespace fuzzy

class FuzzyClass {
 public:
  void Init();
  void Kill() {}
  // Sets option `option` (fuzzy::kIgnoreCase, fuzzy::kWordOnly) on for a
  // non-zero `value`; other options are ignored.
  void SetOption(int option, int value);
  // 0..100; 0 for an empty query or text.
  int Match(std::string_view query, std::string_view text) const;

 private:
  bool ignore_case_ = false;
  bool word_only_ = false;
};

}  // namespace koru
