// What the employee selection lists share: headings that order the list by
// their column until the key order comes back, and the Shift+click on the
// list's first row that orders by the column under the mouse.
#pragma once

#include <string>
#include <string_view>

#include "platform/classlib/browse_class.h"
#include "platform/classlib/sort_header_class.h"
#include "platform/runtime/control.h"
#include "platform/runtime/field.h"

namespace koru {

// The headings hand their order to the list with the current sort's own
// locator; no order puts the list's key order back.
class KeyOrderHeader : public SortHeaderClass {
 public:
  void ApplyOrder(const std::string& order) override {
    if (order.empty()) {
      browse_->RestoreSort();
      browse_->ResetSort(true);
      return;
    }
    if (browse_->ReplaceSort(order, browse_->locator())) browse_->SetLocatorFromSort();
  }
};

// The order a Shift+click on `list` asks for: on its first row only, the
// column under the mouse as "PREFIX:FIELD" of the list row's field, the
// name column (column 2) as `name_order`. Empty when it asks for none.
inline std::string ShiftClickOrder(const Control& list, const FieldGroup& row, std::string_view prefix,
                                   std::string_view name_order) {
  if (list.mouse_down_row != 1) return "";
  size_t column = list.mouse_down_column;
  const auto& shown = row.fields();
  if (column == 2) return std::string(name_order);
  if (column >= 1 && column <= shown.size()) return std::string(prefix) + ":" + shown[column - 1]->name();
  return "";
}

}  // namespace koru
