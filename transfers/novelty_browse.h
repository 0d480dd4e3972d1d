// The window that both novelty browses of transfers and fees share: the
// novelties of the payroll context and batch (within the clerk's
// self-service rules) on three tabs, by employee, concept and batch, edited
// in place within the clerk's rights, with the export of the whole list.
// Each browse fixes its key, title, columns and first tab's order.
#pragma once

#include <span>
#include <string_view>

#include "frame/module.h"
#include "platform/runtime/control.h"

namespace koru {

// One list column: title, group title, picture, width (dialog units),
// alignment and the value shown: an NVN field by name, or "GLO:APENMB" (the
// employee's surname and name).
struct NoveltyBrowseColumn {
  std::string_view title;
  std::string_view group;
  std::string_view picture;
  int width;
  Alignment alignment;
  std::string_view source;
};

inline constexpr std::string_view kEmployeeNameSource = "GLO:APENMB";

struct NoveltyBrowseVariant {
  std::string_view key;  // the procedure key
  std::string_view title;
  std::span<const NoveltyBrowseColumn> columns;
  // The first tab: by employee within the period with its locator, or the
  // rows as the view returns them with a locator that positions nothing.
  bool first_tab_by_employee = true;
};

// Runs the browse on the calling thread; GlobalResponse holds its answer.
void RunNoveltyBrowse(Module& module, ThreadContext& thread, const NoveltyBrowseVariant& variant);

}  // namespace koru
