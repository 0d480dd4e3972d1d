/*
 * Edits rows inside the list itself, in a nested event loop that returns once editing ends or the
 * window closes. Run opens the editors over one row, and TakeEvent turns each event into an action
 * of the current cell. TakeAction then moves between cells or ends the row, which saves or cancels
 * it and may open a neighbouring row in the same loop. Cell values travel through the table's
 * buffer: the queue row is refilled from it and the save writes it. The current cell, its
 * validated flag, the row number and the pending request are shared by these steps.
 */
#include "platform/classlib/browse_eip_manager.h"

#include <algorithm>

#include "platform/runtime/strings.h"

namespace koru {

BrowseEIPManager::BrowseEIPManager(BrowseClass& browse) : browse_(browse) { browse.EIP = this; }

void BrowseEIPManager::AddControl(EditClass& edit, size_t column, Field* field) {
  columns_.push_back(Column{&edit, column, field});
  // Tab order is the index order of this vector, so it is kept sorted by list column. Editors
  // given for the same column keep the order they were added in, and Editor answers the first.
  std::stable_sort(columns_.begin(), columns_.end(),
                   [](const Column& a, const Column& b) { return a.column < b.column; });
}

EditClass* BrowseEIPManager::Editor(size_t column) const {
  for (const Column& c : columns_)
    if (c.column == column) return c.edit;
  return nullptr;
}

// A right of 0 or a hidden button unbinds the action by zeroing its control number. The popup goes
// as a whole as soon as one of the three actions is denied or hidden.
void BrowseEIPManager::ApplyRights(uint8_t insert, uint8_t change, uint8_t erase, uint8_t view_only) {
  Window& w = browse_.window().window();
  auto hidden = [&](int id) {
    const Control* c = id ? w.Get(id) : nullptr;
    return c && c->hidden();
  };
  bool view = insert == 0 && change == 0 && erase == 0 && view_only == 0;
  // Read before the control numbers are zeroed below: a number of 0 counts as not hidden, so a
  // later test would keep the popup.
  bool any_hidden =
      hidden(browse_.InsertControl) || hidden(browse_.ChangeControl) || hidden(browse_.DeleteControl);
  if (view || insert == 0 || hidden(browse_.InsertControl)) browse_.InsertControl = 0;
  if (view || change == 0 || hidden(browse_.ChangeControl)) browse_.ChangeControl = 0;
  if (view || erase == 0 || hidden(browse_.DeleteControl)) browse_.DeleteControl = 0;
  if (view || any_hidden || insert == 0 || change == 0 || erase == 0) browse_.RemovePopup();
}

// Runs once, at the first Run, so editors must be added before that. A column without a field of
// its own is traced back from list column to queue field to the source paired with it in AddField;
// list column 2, for example, reads list.columns[1].
void BrowseEIPManager::InitEditors() {
  if (initialized_) return;
  initialized_ = true;
  Control& list = browse_.list();
  for (Column& c : columns_) {
    Field* field = c.field;
    if (!field && c.column >= 1 && c.column <= list.columns.size()) {
      size_t index = list.columns[c.column - 1].field;
      const auto& queue_fields = browse_.queue().buffer().fields();
      Field* queue_field = index < queue_fields.size() ? queue_fields[index] : nullptr;
      for (const auto& [source, target] : browse_.fields())
        if (target == queue_field) field = source;
    }
    if (!field) continue;
    c.field = field;
    c.edit->Init(browse_.window(), list, c.column, *field);
  }
  // Later steps dereference each column's field unchecked, so columns that resolved to none are
  // dropped here.
  std::erase_if(columns_, [](const Column& c) { return c.field == nullptr; });
}

// Answers completed once at least one row was saved, even if a following row is then cancelled,
// because response_ is not set back inside the loop.
uint8_t BrowseEIPManager::Run(uint8_t request) {
  if (!browse_.ActionAvailable(request)) return response::kCancelled;
  InitEditors();
  // Delete leaves before the test for editors, so it works with no columns at all.
  if (request == request::kDelete) return TakeDelete();
  if (columns_.empty()) return response::kCancelled;
  request_ = request;
  response_ = response::kCancelled;
  Queue& queue = browse_.queue();
  Control& list = browse_.list();
  if (request == request::kInsert) {
    // The new row shows below the highlighted one, primed as the buffer is.
    row_ = browse_.selected() == 0 ? queue.Records() + 1 : browse_.selected() + 1;
    browse_.SetQueueRecord();
    queue.Add(row_);
    list.selected_row = row_;
  } else {
    row_ = browse_.selected();
  }
  OpenRow(0);
  Window& w = browse_.window().window();
  while (editing_ && w.is_open()) TakeEvent(w.Accept());
  CloseRow();
  return response_;
}

void BrowseEIPManager::OpenRow(size_t column) {
  editing_ = true;
  for (Column& c : columns_) {
    c.edit->SetReadOnly(false);
    c.edit->Show(row_);
  }
  EditClass* first = column ? Editor(column) : nullptr;
  Focus(first ? first : columns_.front().edit);
}

void BrowseEIPManager::CloseRow() {
  for (Column& c : columns_) c.edit->Kill();
  editing_ = false;
  current_ = nullptr;
}

void BrowseEIPManager::Focus(EditClass* edit) {
  // CloseRow clears current_, so the first focus in a newly opened row also lands here and the
  // cell starts unvalidated, even in the same column. Refocusing the current cell keeps its
  // verdict.
  if (edit != current_) validated_ = false;
  current_ = edit;
  browse_.window().window().Select(edit->Feq());
}

size_t BrowseEIPManager::IndexOf(const EditClass* edit) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].edit == edit) return i;
  return 0;
}

EditClass* BrowseEIPManager::OwnerOf(int control) const {
  for (const Column& c : columns_)
    if (c.edit->Owns(control)) return c.edit;
  return nullptr;
}

int BrowseEIPManager::TakeEvent(const Event& e) {
  Window& w = browse_.window().window();
  if (EditClass* owner = OwnerOf(e.control)) {
    if (owner != current_) {
      // Another cell of the row: the open one is left first.
      if (!LeaveCell(edit_action::kForward)) return kLevelBenign;
      Focus(owner);
    }
    TakeAction(owner->TakeEvent(e));
    return kLevelBenign;
  }
  // Keys that arrive for the window or the list, not for an editor, belong to the cell being
  // edited.
  if (e.id == event::kAlertKey && (e.control == 0 || e.control == browse_.list_control())) {
    TakeAction(current_->TakeEvent(e));
    return kLevelBenign;
  }
  if (e.id == event::kCloseWindow || e.id == event::kCloseDown) {
    Cancel();
    // This loop has already consumed the event. Cancel ended the editing, so Run returns and the
    // posted copy is left for the window's own handling.
    w.Post(e.id, e.control, e.keycode);
    return kLevelBenign;
  }
  if (event::IsFieldEvent(e.id) && e.control != 0 &&
      (e.id == event::kAccepted || e.id == event::kNewSelection || e.id == event::kSelected)) {
    // The clerk went to another control: the row ends first, and the event
    // reaches the window once it has.
    if (TakeFocusLoss() == kLevelBenign && !editing_) w.Post(e.id, e.control, e.keycode);
  }
  return kLevelBenign;
}

// Masking with kSave drops the remain and column flags, so losing focus does not open another row.
// The row is still open afterwards if the cell was refused, the save failed or the clerk answered
// Cancel; the caller then drops the event.
int BrowseEIPManager::TakeFocusLoss() {
  if (!LeaveCell(edit_action::kComplete)) return kLevelNotify;
  EndRow(FocusLossAction & eip_action::kSave, 0);
  return editing_ ? kLevelNotify : kLevelBenign;
}

bool BrowseEIPManager::LeaveCell(int action) {
  if (!current_) return true;
  // A cell that has already passed is not checked a second time when it is left.
  if (validated_) return true;
  int answer = current_->TakeAccepted(action);
  RefreshRow();
  if (answer == edit_action::kNone || answer == edit_action::kRefused) {
    Focus(current_);
    return false;
  }
  validated_ = true;
  return true;
}

void BrowseEIPManager::TakeAction(int action) {
  switch (action) {
    case edit_action::kAccepted:
      validated_ = true;
      RefreshRow();
      break;
    case edit_action::kRefused:
      validated_ = false;
      RefreshRow();
      Focus(current_);
      break;
    case edit_action::kForward: {
      if (!LeaveCell(action)) return;
      size_t i = IndexOf(current_);
      // With three columns, index 2 gives 3 < 3, which is false, so Tab ends the row. Going
      // backward from index 0 stays on the first cell.
      if (i + 1 < columns_.size())
        Focus(columns_[i + 1].edit);
      else
        EndRow(TabAction, 1);  // past the last cell
      break;
    }
    case edit_action::kBackward: {
      if (!LeaveCell(action)) return;
      size_t i = IndexOf(current_);
      Focus(columns_[i > 0 ? i - 1 : 0].edit);
      break;
    }
    case edit_action::kNext:
    case edit_action::kPrevious:
      if (!LeaveCell(action)) return;
      EndRow(ArrowAction, action == edit_action::kNext ? 1 : -1);
      break;
    case edit_action::kComplete:
      if (!LeaveCell(action)) return;
      EndRow(EnterAction, 1);
      break;
    case edit_action::kCancel:
      Cancel();
      break;
    default:
      Focus(current_);
      break;
  }
}

// Settles the save question first, then saves, then decides whether to go on. A refused save or a
// Cancel answer returns with editing_ still true, so the same row stays open.
void BrowseEIPManager::EndRow(int flags, int move) {
  int save = flags & eip_action::kSave;
  if (save == eip_action::kPrompted) {
    MessageButton answer =
        browse_.window().Message(std::string(kEipSaveQuestion), std::string(kEipCaption),
                                 MessageIcon::kQuestion, kButtonYes | kButtonNo | kButtonCancel, kButtonYes);
    if (answer == kButtonCancel) return Focus(current_);
    save = answer == kButtonYes ? eip_action::kAlways : eip_action::kNever;
  }
  if (save == eip_action::kNever) return Cancel();
  if (TakeCompleted() != kLevelBenign) return;
  response_ = response::kCompleted;
  if (!(flags & eip_action::kRemain) || move == 0) {
    editing_ = false;
    return;
  }
  // Must be read before Move, which closes the row and clears current_.
  size_t column = (flags & eip_action::kRetainColumn) && current_ ? current_->column() : 0;
  if (Move(move))
    OpenRow(column);
  else
    editing_ = false;
}

bool BrowseEIPManager::Move(int step) {
  // The saved row is shown where the list now holds it; then the row above
  // or below, read into the buffer, becomes the row edited next.
  CloseRow();
  browse_.ResetFromAsk(request_, response::kCompleted);
  size_t before = browse_.selected();
  std::vector<Value> was = browse_.file().buffer().Snapshot();
  if (step > 0)
    browse_.ScrollDown();
  else
    browse_.ScrollUp();
  // An unchanged buffer after the scroll means there was no further row in that direction.
  if (browse_.selected() == 0 || browse_.file().buffer().Snapshot() == was) {
    browse_.Select(before);
    return false;  // no row there: the edit ends
  }
  // The neighbour already exists in the table, so even after an insert its save must be an update.
  request_ = request::kChange;
  row_ = browse_.selected();
  return true;
}

void BrowseEIPManager::Cancel() {
  editing_ = false;
  // The list and the buffer go back to what the table holds.
  CloseRow();
  // Reloading also removes the unsaved row that Run added to the queue for an insert.
  browse_.ResetQueue();
}

void BrowseEIPManager::RefreshRow() {
  Queue& queue = browse_.queue();
  // The row is fetched first so that queue fields SetQueueRecord does not fill keep their values
  // when it is put back.
  if (row_ == 0 || !queue.Get(row_)) return;
  browse_.SetQueueRecord();
  queue.Put();
  browse_.window().window().Display();
}

int BrowseEIPManager::TakeCompleted() {
  for (Column& c : columns_) {
    if (!c.edit->Req) continue;
    const Field& f = *c.field;
    bool text = f.type() == FieldType::kCString || f.type() == FieldType::kString;
    // Blank text counts as missing, and so does a number equal to 0, while the text "0" passes.
    // The first missing column gets the focus and nothing is written.
    if (Clip(f.Text()).empty() || (!text && f.Number() == 0)) {
      Focus(c.edit);
      browse_.window().Message(std::string(kRequiredFieldText), std::string(kRequiredFieldCaption),
                               MessageIcon::kExclamation);
      return kLevelNotify;
    }
  }
  FileManager& file = browse_.file();
  int level = request_ == request::kInsert ? file.Insert() : file.Update();
  if (level != kLevelBenign) {
    // The table's error handler has told the clerk; the row stays open.
    if (current_) Focus(current_);
    return kLevelNotify;
  }
  return kLevelBenign;
}

// Deletes the record in the table's buffer without opening the row. Unless the mode is always or
// never, the clerk is asked, with No as the default button.
uint8_t BrowseEIPManager::TakeDelete() {
  int mode = DeleteAction & eip_action::kSave;
  if (mode == eip_action::kNever) return response::kCancelled;
  if (mode != eip_action::kAlways) {
    MessageButton answer =
        browse_.window().Message(std::string(kEipDeleteQuestion), std::string(kEipCaption),
                                 MessageIcon::kQuestion, kButtonYes | kButtonNo, kButtonNo);
    if (answer != kButtonYes) return response::kCancelled;
  }
  return browse_.file().Delete() == kLevelBenign ? response::kCompleted : response::kCancelled;
}

}  // namespace koru
