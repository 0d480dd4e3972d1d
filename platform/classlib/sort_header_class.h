// Sortable column headings of a browse: a click on a heading orders the
// list by that column ascending, a second click descending, a third gives
// the browse its key order back. The heading of the ordering column carries
// a mark. Paging stays by key position: the order is the column, then the
// table's primary key. With a settings file and a procedure name the chosen
// column and direction are kept there and come back at the next opening.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/browse_class.h"
#include "platform/classlib/ini_class.h"

namespace koru {

// Marks appended to the heading of the ordering column.
inline constexpr std::string_view kHeaderAscendingMark = " \u25B2";
inline constexpr std::string_view kHeaderDescendingMark = " \u25BC";

// A heading without the mark of the ordering column.
inline std::string HeadingWithoutMark(std::string_view heading) {
  for (std::string_view mark : {kHeaderAscendingMark, kHeaderDescendingMark})
    if (heading.size() >= mark.size() && heading.substr(heading.size() - mark.size()) == mark)
      return std::string(heading.substr(0, heading.size() - mark.size()));
  return std::string(heading);
}

// Mouse buttons with a modifier, as alert key codes (Shift+click, Ctrl+click).
namespace mouse_key {
inline constexpr int kLeft = 0x01;
inline constexpr int kShiftLeft = key::kShift + kLeft;
inline constexpr int kCtrlLeft = key::kCtrl + kLeft;
}  // namespace mouse_key

class SortHeaderClass : public WindowComponent {
 public:
  SortHeaderClass() = default;
  ~SortHeaderClass() override = default;

  // Acts on `browse`'s list and joins its window's components. `settings`
  // (may be nullptr) and `procedure` keep the order between openings; with
  // either missing nothing is loaded or saved.
  void Init(BrowseClass& browse, INIClass* settings = nullptr, std::string_view procedure = "");
  // Arms Shift+click and Ctrl+click on the window.
  virtual void SetAlerts();

  // The order text for list column `column` (from 1): "+" or "-", the
  // table's field that the browse copies into the column, then the primary
  // key's fields. Empty when the column shows no field of the table.
  virtual std::string OrderText(size_t column, bool descending) const;
  // Hands the order to the browse: empty puts its key order back, anything
  // else replaces the current sort, keeping its locator.
  virtual void ApplyOrder(const std::string& order);
  // Forgets the chosen column (the headings lose their mark); the browse's
  // order is left as it is.
  void ClearSort();

  // A heading click (event::kHeaderPressed, the column in keycode) is taken
  // here and answers kLevelNotify, so the window does nothing more with it.
  int TakeEvent(const Event& e) override;
  void Kill() override;

  size_t sort_column() const { return column_; }
  bool descending() const { return descending_; }

 protected:
  BrowseClass* browse_ = nullptr;

 private:
  void Mark();
  void Save();

  INIClass* settings_ = nullptr;
  std::string procedure_;
  size_t column_ = 0;  // 0: the browse's own order
  bool descending_ = false;
  size_t sort_number_ = 0;  // the browse's sort when the column was chosen
  bool restored_ = false;
};

}  // namespace koru
