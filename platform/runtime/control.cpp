/*
 * Moves values between a control's bound field and the text on screen, and builds the cells that a
 * list shows. Formatting and reading back both go through the control's picture, except for kinds
 * whose text is taken as it stands. The field and the queue are reached through plain pointers
 * that may be null, and each method then has its own fallback.
 */
#include "platform/runtime/control.h"

#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPrompt:
      return "prompt";
    case ControlKind::kString:
      return "string";
    case ControlKind::kEntry:
      return "entry";
    case ControlKind::kSpin:
      return "spin";
    case ControlKind::kText:
      return "text";
    case ControlKind::kCheck:
      return "check";
    case ControlKind::kOption:
      return "option";
    case ControlKind::kRadio:
      return "radio";
    case ControlKind::kList:
      return "list";
    case ControlKind::kDropList:
      return "droplist";
    case ControlKind::kCombo:
      return "combo";
    case ControlKind::kButton:
      return "button";
    case ControlKind::kSheet:
      return "sheet";
    case ControlKind::kTab:
      return "tab";
    case ControlKind::kGroup:
      return "group";
    case ControlKind::kImage:
      return "image";
    case ControlKind::kProgress:
      return "progress";
    case ControlKind::kMenu:
      return "menu";
    case ControlKind::kItem:
      return "item";
    case ControlKind::kToolbar:
      return "toolbar";
  }
  // Reached only by a value outside the enumeration, since the switch has no default.
  return "control";
}

// Without a bound field the typed text is the value. The early return for an empty picture also
// makes `picture[0]` valid further down.
std::string Control::FormattedValue() const {
  if (!use) return value_text;
  if (kind_ == ControlKind::kCheck || kind_ == ControlKind::kOption || kind_ == ControlKind::kRadio ||
      picture.empty())
    return Clip(use->Text());
  std::string text = FormatField(*use, picture);
  // Entries show text pictures without their padding; numbers keep their
  // alignment so that columns of figures line up.
  size_t at = picture[0] == '@' ? 1 : 0;
  // The "@" is optional: "@s20" and "s20" both count as text and are clipped, while "@n-14.2"
  // keeps its leading blanks.
  bool text_picture = at < picture.size() && (picture[at] == 's' || picture[at] == 'S');
  return text_picture ? Clip(text) : text;
}

bool Control::TakeValueText() {
  if (!use) return true;
  if (kind_ == ControlKind::kCheck || kind_ == ControlKind::kOption || kind_ == ControlKind::kRadio ||
      kind_ == ControlKind::kDropList || kind_ == ControlKind::kCombo || picture.empty()) {
    // These kinds hand their text straight to the field, with no picture to refuse it.
    use->SetText(value_text);
    return true;
  }
  // A value too wide for its field is refused like text the picture cannot read.
  std::optional<Value> v = Deformat(value_text, picture);
  // The field is left untouched on refusal, so its earlier value survives a bad entry.
  if (!v || !use->Fits(*v)) return false;
  use->FromValue(*v);
  return true;
}

std::vector<std::string> Control::RowCells(size_t row) const {
  std::vector<std::string> out;
  // Rows count from 1, so 0 (no selection) and rows past the end give no cells at all.
  if (!queue || row == 0 || row > queue->Records()) return out;
  const std::vector<Value>& values = queue->RowValues(row);
  for (const ListColumn& c : columns) {
    // A column whose field index is beyond the row shows an empty Value, so the result still has
    // one cell per column.
    const Value& v = c.field < values.size() ? values[c.field] : Value{};
    out.push_back(c.picture.empty() ? ValueToText(v) : Format(v, c.picture));
  }
  return out;
}

}  // namespace koru
