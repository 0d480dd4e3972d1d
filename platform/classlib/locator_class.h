// Locators of a browse: what the clerk types to position a list at the first
// row whose search field is at or after the text, in the list's order.
// The step locator takes one character typed on the list; the incremental
// locator refines its text with every keystroke; the entry locator takes the
// text of an entry control when that entry is accepted.
#pragma once

#include <string>

#include "platform/runtime/control.h"
#include "platform/runtime/field.h"

namespace koru {

class LocatorClass {
 public:
  virtual ~LocatorClass() = default;
  // `free_element`: the key component searched; it must outlive the locator.
  void Init(Field& free_element) { free_element_ = &free_element; }
  Field* free_element() const { return free_element_; }
  // The entry control of the locator; 0 for none.
  virtual int control() const { return 0; }

  // A character typed on the list (a code point; 8 is backspace). True when
  // the browse should locate now.
  virtual bool TakeKey(char32_t c) { return false; }
  // A control was accepted. True when the browse should locate now.
  virtual bool TakeAccepted(int control) { return false; }
  // The highlighted row changed by other means.
  virtual void Reset() {}
  // Step locators: a text the highlighted row already starts with moves to
  // the next row that starts with it.
  virtual bool steps() const { return false; }

  const std::string& search() const { return search_; }

 protected:
  std::string search_;

 private:
  Field* free_element_ = nullptr;
};

// One character typed on the list positions it; typing it again moves on.
class StepLocatorClass final : public LocatorClass {
 public:
  bool TakeKey(char32_t c) override;
  bool steps() const override { return true; }
};

// Each keystroke on the list refines the search text (backspace takes the
// last character away); the text shows in `entry` when one is given.
class IncrementalLocatorClass final : public LocatorClass {
 public:
  void Init(Field& free_element, Control* entry = nullptr) {
    LocatorClass::Init(free_element);
    entry_ = entry;
  }
  int control() const override { return entry_ ? entry_->id() : 0; }
  bool TakeKey(char32_t c) override;
  void Reset() override;

 private:
  Control* entry_ = nullptr;
};

// Accepting `entry` positions the list at the text it holds.
class EntryLocatorClass final : public LocatorClass {
 public:
  void Init(Field& free_element, Control& entry) {
    LocatorClass::Init(free_element);
    entry_ = &entry;
  }
  int control() const override { return entry_ ? entry_->id() : 0; }
  bool TakeAccepted(int control) override;

 private:
  Control* entry_ = nullptr;
};

}  // namespace koru
