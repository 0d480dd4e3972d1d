// The cell editors of a list edited in place: each edits one list column's
// field in an entry that the row editor (BrowseEIPManager) shows over the
// cell, and answers the row editor with an edit action for every event.
#pragma once

#include <cstddef>
#include <string>

#include "platform/classlib/window_manager.h"
#include "platform/runtime/event.h"
#include "platform/runtime/field.h"

namespace koru {

// Answers of the editors' TakeEvent and TakeAccepted.
namespace edit_action {
inline constexpr int kNone = 0;      // nothing to act on: the cell stays open
inline constexpr int kForward = 1;   // on to the next cell (Tab)
inline constexpr int kRefused = 2;   // the value is refused: the cell stays open, the row is not completed
inline constexpr int kBackward = 3;  // back to the previous cell (Shift+Tab)
inline constexpr int kNext = 4;      // on to the row below (down arrow)
inline constexpr int kPrevious = 5;  // on to the row above (up arrow)
inline constexpr int kComplete = 6;  // the row is completed (Enter)
inline constexpr int kAccepted = 7;  // the value stands; the cell stays open
inline constexpr int kCancel = 8;    // the row is abandoned (Esc)
}  // namespace edit_action

// Keys of the row editor besides Tab, Enter and Esc.
namespace edit_key {
inline constexpr int kUp = 0x26;
inline constexpr int kDown = 0x28;
inline constexpr int kShiftTab = key::kShift + key::kTab;
}  // namespace edit_key

class EditClass {
 public:
  EditClass() = default;
  virtual ~EditClass() = default;
  EditClass(const EditClass&) = delete;
  EditClass& operator=(const EditClass&) = delete;

  // Called by the row editor before its first edit: binds the editor to
  // column `column` (from 1) of `list`, whose value is `field`, then runs
  // CreateControl and SetAlerts. Procedures extend it (Req, the picture).
  virtual void Init(WindowManager& window, Control& list, size_t column, Field& field);
  // Adds the entry "?EIP:" + the field's qualified name, hidden, with the
  // column's picture.
  virtual void CreateControl();
  // Hides the editor's controls (the row editor closed the cell).
  virtual void Kill();
  // Shows the editor's controls over the cell of list row `row`.
  virtual void Show(size_t row);
  // The keys of the row editor, armed on the window.
  virtual void SetAlerts();
  virtual void SetReadOnly(bool on);
  // The clerk leaves the cell with `action` (or accepted it): the cell's
  // text goes into the field. Answers the action to take, kNone or kRefused
  // to keep the cell open.
  virtual int TakeAccepted(int action);
  // An event of the editor's controls (or a key while its cell is open):
  // keys become actions, an accepted entry TakeAccepted(kAccepted).
  virtual int TakeEvent(const Event& e);
  // Whether `control` is one of the editor's controls.
  virtual bool Owns(int control) const { return control != 0 && control == feq_; }

  // A required cell: the row is not completed while it is empty.
  bool Req = false;

  int Feq() const { return feq_; }
  Control* control() const;
  Field* field() const { return field_; }
  size_t column() const { return column_; }
  WindowManager& window() const { return *window_; }
  // Takes the entry's text into the field; false when it does not read
  // back through the picture.
  bool UpdateField();
  // Shows the field's value in the entry.
  void Display();

 protected:
  // Adds a button beside the entry (lookups, calendars); answers its id.
  int AddButton(const std::string& suffix, const std::string& text);

  WindowManager* window_ = nullptr;
  Control* list_ = nullptr;
  Field* field_ = nullptr;
  size_t column_ = 0;
  int feq_ = 0;
  std::string picture_;
};

}  // namespace koru
