/*
 * Turns typed characters and accepted entry text into the text a browse searches for, held as
 * UTF-8 in search_. When a key or an accepted control is not for the locator, the answer is false
 * and search_ stays as it was.
 */
#include "platform/classlib/locator_class.h"

#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Writes one code point as one to four UTF-8 bytes: U+00F1 becomes 0xC3 0xB1.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Pops continuation bytes (10xxxxxx) until a lead or ASCII byte has gone too, so the two bytes of
// U+00F1 leave together.
void DropLastCodePoint(std::string& text) {
  while (!text.empty()) {
    unsigned char last = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((last & 0xC0) != 0x80) break;
  }
}

}  // namespace

bool StepLocatorClass::TakeKey(char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;
  search_.clear();
  AppendUtf8(search_, c);
  return true;
}

bool IncrementalLocatorClass::TakeKey(char32_t c) {
  if (c == 8) {
    // With nothing to take away the search is unchanged, so no new locate is asked for.
    if (search_.empty()) return false;
    DropLastCodePoint(search_);
  } else if (c < 0x20 || c == 0x7F) {
    return false;
  } else {
    AppendUtf8(search_, c);
  }
  if (entry_) entry_->value_text = search_;
  return true;
}

void IncrementalLocatorClass::Reset() {
  search_.clear();
  if (entry_) entry_->value_text.clear();
}

bool EntryLocatorClass::TakeAccepted(int control) {
  if (!entry_ || control != entry_->id()) return false;
  search_ = Clip(entry_->use ? entry_->use->Text() : entry_->value_text);
  return true;
}

}  // namespace koru
