// The controls of a window: kind, label, the properties the procedures set,
// the value bound to a field through a picture, and for lists the format of
// their columns over a queue.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/field.h"
#include "platform/runtime/queue.h"

namespace koru {

enum class ControlKind {
  kPrompt,
  kString,  // display only
  kEntry,
  kSpin,
  kText,  // multi-line entry
  kCheck,
  kOption,
  kRadio,
  kList,
  kDropList,
  kCombo,
  kButton,
  kSheet,
  kTab,
  kGroup,
  kImage,
  kProgress,
  kMenu,
  kItem,
  kToolbar,
};

const char* ControlKindName(ControlKind kind);

// Numbers of the run-time's control properties that the procedures set by
// number; the others are set through the named members of Control.
namespace prop {
inline constexpr int kDisable = 0x7C5F;
inline constexpr int kHide = 0x7C65;
inline constexpr int kRequired = 0x7C7C;
}  // namespace prop

enum class Alignment { kLeft, kRight, kCenter, kDecimal };

// One column of a list: what the heading says and how the queue field shows.
struct ListColumn {
  std::string heading;
  std::string group_heading;  // the heading over a group of columns, if any
  size_t field = 0;           // index of the queue buffer's field shown
  std::string picture;        // "@s20", "@n-14.2", "@d6." ...
  int width = 0;              // dialog units
  Alignment alignment = Alignment::kLeft;
  int indent = 0;
};

class Control {
 public:
  Control(int id, ControlKind kind, std::string label, int parent)
      : id_(id), kind_(kind), label_(std::move(label)), parent_(parent) {}

  int id() const { return id_; }
  ControlKind kind() const { return kind_; }
  // "?GLO:ENVIO", as the window declares it.
  const std::string& label() const { return label_; }
  // The group, sheet, tab or menu that holds the control; 0 for none.
  int parent() const { return parent_; }

  // Text, tip and icon.
  std::string text;
  std::string tip;
  std::string icon;
  // State. Hidden and disabled also hold when per-control security locked them.
  bool hidden() const { return hidden_ || locked_hidden_; }
  bool disabled() const { return disabled_ || locked_disabled_; }
  void SetHidden(bool on) { hidden_ = on; }
  void SetDisabled(bool on) { disabled_ = on; }
  // Security: hidden or disabled for the life of the window, whatever the
  // window's own logic later shows or enables.
  void LockHidden() { locked_hidden_ = true; }
  void LockDisabled() { locked_disabled_ = true; }
  bool required = false;
  bool read_only = false;
  // Colours as 00BBGGRRh values; -1 is the default.
  long font_color = -1;
  long background = -1;
  // Position and size in dialog units, where the window gives them.
  int x = 0, y = 0, width = 0, height = 0;
  // Properties set by number that have no named member.
  std::map<int, std::string> numbered;
  // A cell editor of a list edited in place stands over this cell: the
  // list's id, the row (from 1) and the column (from 1); list 0 otherwise.
  struct Cell {
    int list = 0;
    size_t row = 0, column = 0;
  } cell;

  // The value: a field shown through a picture ("@s20"). The control's
  // `value_text` is what the clerk sees and types.
  Field* use = nullptr;
  std::string picture;
  std::string value_text;
  // Check boxes and radios: the values that mean ticked and not ticked, or
  // the radio's own value.
  std::string true_value = "1";
  std::string false_value = "0";
  // Drop lists and combos: the choices.
  std::vector<std::string> choices;
  // Sheets: the id of the selected tab. Progress: the value and its range.
  int selected_tab = 0;
  int progress = 0, progress_low = 0, progress_high = 100;

  // Lists: the rows come from a queue, shown through the columns.
  Queue* queue = nullptr;
  std::vector<ListColumn> columns;
  size_t selected_row = 0;  // 1-based; 0 for none
  // Where the mouse button last went down on the list, as the screen tells
  // it with the click: the row shown (1 the first, 0 the headings) and the
  // column (1-based; 0 for none).
  size_t mouse_down_row = 0;
  size_t mouse_down_column = 0;
  bool tree = false;       // a tree list: levels from `level_field`
  size_t level_field = 0;  // index of the queue field with the tree level
  int first_row = 1;       // the row shown at the top

  // The value text of the bound field, through the picture.
  std::string FormattedValue() const;
  // Takes `value_text` into the bound field; false when it does not read
  // back through the picture (a letter in a number, an impossible date) or
  // the value is too wide for the field (twenty digits in a DECIMAL(9,2)).
  bool TakeValueText();
  // The cells of list row `row` (1-based), formatted by the columns.
  std::vector<std::string> RowCells(size_t row) const;
  size_t RowCount() const { return queue ? queue->Records() : 0; }

 private:
  int id_;
  ControlKind kind_;
  std::string label_;
  int parent_;
  bool hidden_ = false;
  bool disabled_ = false;
  bool locked_hidden_ = false;
  bool locked_disabled_ = false;
};

}  // namespace koru
