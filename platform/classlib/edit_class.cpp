/*
 * Keeps an entry control for one list column and lays it over whichever row is edited. Init has to
 * run first: it stores the window, list and field that the other methods use, and the controls are
 * created once, hidden. Show then binds the entry to the field and places it, TakeEvent turns keys
 * and accepted text into action codes, and Kill hides and unbinds the entry until the next Show.
 */
#include "platform/classlib/edit_class.h"

namespace koru {

void EditClass::Init(WindowManager& window, Control& list, size_t column, Field& field) {
  window_ = &window;
  list_ = &list;
  column_ = column;
  field_ = &field;
  if (column >= 1 && column <= list.columns.size()) picture_ = list.columns[column - 1].picture;
  // Without a column picture the length comes from the field's size less one, so size 31 gives
  // "@s30"; a size of 0 or 1 gives "@s20".
  if (picture_.empty()) picture_ = "@s" + std::to_string(field.size() > 1 ? field.size() - 1 : 20);
  CreateControl();
  SetAlerts();
}

void EditClass::CreateControl() {
  if (feq_ != 0) return;
  Control& c = window_->window().Add(ControlKind::kEntry, "?EIP:" + field_->QualifiedName(), list_->parent());
  c.picture = picture_;
  c.SetHidden(true);
  feq_ = c.id();
}

Control* EditClass::control() const { return window_ ? window_->window().Get(feq_) : nullptr; }

void EditClass::Kill() {
  Window& w = window_->window();
  for (const auto& c : w.controls())
    if (Owns(c->id())) c->SetHidden(true);
  // A closed cell is bound to nothing, so that taking the window's values
  // into their fields never writes a stale cell over the buffer.
  if (Control* c = control()) c->use = nullptr;
  w.MarkChanged();
}

void EditClass::Show(size_t row) {
  Window& w = window_->window();
  int x = list_->x;
  // Adds up the columns to the left: for column 3 after widths 40 and 60 the entry starts 100 to
  // the right of the list's edge.
  for (size_t i = 0; i + 1 < column_ && i < list_->columns.size(); ++i) x += list_->columns[i].width;
  // Rows are 10 high and the first visible one sits 10 below the list's top: with first_row 5, row
  // 7 lands 30 below it.
  int y = list_->y + 10 * (static_cast<int>(row) - list_->first_row + 1);
  for (const auto& c : w.controls()) {
    if (!Owns(c->id())) continue;
    c->SetHidden(false);
    c->x = x;
    c->y = y;
    c->cell = {list_->id(), row, column_};
  }
  if (Control* c = control()) {
    c->use = field_;
    c->picture = picture_;
    if (column_ >= 1 && column_ <= list_->columns.size()) c->width = list_->columns[column_ - 1].width;
  }
  Display();
}

void EditClass::SetAlerts() {
  Window& w = window_->window();
  for (int k : {key::kTab, edit_key::kShiftTab, key::kEnter, key::kEsc, edit_key::kUp, edit_key::kDown})
    w.AddAlert(k);
}

void EditClass::SetReadOnly(bool on) {
  Window& w = window_->window();
  for (const auto& c : w.controls()) {
    if (!Owns(c->id())) continue;
    if (c->id() == feq_)
      c->read_only = on;
    else
      c->SetDisabled(on);
  }
}

bool EditClass::UpdateField() {
  Control* c = control();
  return c && c->TakeValueText();
}

void EditClass::Display() {
  if (Control* c = control()) {
    c->value_text = c->FormattedValue();
    window_->window().MarkChanged();
  }
}

int EditClass::TakeAccepted(int action) {
  // Text that cannot be taken replaces the caller's action with kRefused.
  if (!UpdateField()) return edit_action::kRefused;
  return action;
}

// A key is answered with its action alone; the typed text reaches the field only when TakeAccepted
// or UpdateField runs.
int EditClass::TakeEvent(const Event& e) {
  if (e.id == event::kAccepted && e.control == feq_) return TakeAccepted(edit_action::kAccepted);
  if (e.id != event::kAlertKey) return edit_action::kNone;
  switch (e.keycode) {
    case key::kTab:
      return edit_action::kForward;
    case edit_key::kShiftTab:
      return edit_action::kBackward;
    case key::kEnter:
      return edit_action::kComplete;
    case key::kEsc:
      return edit_action::kCancel;
    case edit_key::kUp:
      return edit_action::kPrevious;
    case edit_key::kDown:
      return edit_action::kNext;
    default:
      return edit_action::kNone;
  }
}

int EditClass::AddButton(const std::string& suffix, const std::string& text) {
  Control& b = window_->window().Add(ControlKind::kButton, "?EIP:" + field_->QualifiedName() + ":" + suffix,
                                     list_->parent());
  b.text = text;
  b.SetHidden(true);
  return b.id();
}

}  // namespace koru
