/*
 * Turns clicks on list headings into sort orders for a browse and keeps the choice in a settings
 * file. Init joins the window's components, so TakeEvent sees events before the window does. It
 * steps column_ and descending_, OrderText builds the order from them, ApplyOrder hands it to the
 * browse and Mark redraws the headings. sort_number_ ties the choice to one browse sort, and Kill
 * saves it.
 */
#include "platform/classlib/sort_header_class.h"

#include <cstdlib>

namespace koru {

void SortHeaderClass::Init(BrowseClass& browse, INIClass* settings, std::string_view procedure) {
  browse_ = &browse;
  settings_ = settings;
  procedure_ = std::string(procedure);
  browse.window().AddItem(*this);
  SetAlerts();
}

void SortHeaderClass::SetAlerts() {
  if (!browse_) return;
  Window& w = browse_->window().window();
  w.AddAlert(mouse_key::kShiftLeft);
  w.AddAlert(mouse_key::kCtrlLeft);
}

std::string SortHeaderClass::OrderText(size_t column, bool descending) const {
  Control& list = browse_->list();
  // Columns count from 1 and 0 means none. A saved column number beyond the present list also ends
  // here with an empty order.
  if (column == 0 || column > list.columns.size()) return "";
  size_t index = list.columns[column - 1].field;
  const auto& queue_fields = browse_->queue().buffer().fields();
  if (index >= queue_fields.size()) return "";
  const Field* shown = queue_fields[index];
  Record& rec = browse_->file().buffer();
  const Field* source = nullptr;
  // The pairs run from source field to queue field, so the shown field is traced back to where it
  // is copied from. If several pairs fill the same queue field, the last one counts.
  for (const auto& [from, to] : browse_->fields())
    if (to == shown) source = from;
  bool of_table = false;
  for (const Field* f : rec.fields()) of_table = of_table || f == source;
  if (!of_table) return "";
  std::string sign = descending ? "-" : "+";
  std::string text = sign + source->QualifiedName();
  // The key gives rows with equal column values a fixed order. With key A,B and the column on B,
  // descending gives "-B,-A": B is left out of the key part so that it is not named twice.
  for (const Field* f : rec.primary_key().components())
    if (f != source) text += "," + sign + f->QualifiedName();
  return text;
}

void SortHeaderClass::ApplyOrder(const std::string& order) {
  if (order.empty()) {
    browse_->RestoreSort();
    browse_->ResetSort(true);
    return;
  }
  if (browse_->ReplaceSort(order, browse_->locator())) browse_->SetLocatorFromSort();
}

void SortHeaderClass::ClearSort() {
  column_ = 0;
  descending_ = false;
  if (browse_) Mark();
}

int SortHeaderClass::TakeEvent(const Event& e) {
  if (!browse_) return kLevelBenign;
  if (!restored_ && settings_ && !procedure_.empty() && e.id == event::kOpenWindow) {
    // The order kept at the last closing comes back once the list is loaded.
    restored_ = true;
    // Text that is not a number reads as 0 and a negative number wraps to a huge size_t. OrderText
    // answers both with an empty order, so nothing is restored.
    size_t column = static_cast<size_t>(std::atoi(settings_->Fetch(procedure_, "SortColumn", "0").c_str()));
    bool descending = settings_->Fetch(procedure_, "SortDescending", "0") == "1";
    std::string order = OrderText(column, descending);
    if (!order.empty()) {
      browse_->ResetSort(false);
      column_ = column;
      descending_ = descending;
      sort_number_ = browse_->sort();
      ApplyOrder(order);
      Mark();
    }
    return kLevelBenign;
  }
  // Another sort order (a tab, a key) drops the column the clerk chose.
  if (column_ != 0 && browse_->sort() != sort_number_) ClearSort();
  if (e.id != event::kHeaderPressed || e.control != browse_->list_control()) return kLevelBenign;
  size_t column = static_cast<size_t>(e.keycode);
  // Tested before any state changes, so such a click leaves the present order and mark alone.
  if (OrderText(column, false).empty()) return kLevelNotify;  // a column without a field of the table
  browse_->ResetSort(false);
  if (column != column_) {
    column_ = column;
    descending_ = false;
  } else if (!descending_) {
    descending_ = true;
  } else {
    column_ = 0;
    descending_ = false;
  }
  sort_number_ = browse_->sort();
  ApplyOrder(column_ == 0 ? std::string() : OrderText(column_, descending_));
  Mark();
  return kLevelNotify;
}

void SortHeaderClass::Mark() {
  Control& list = browse_->list();
  for (size_t i = 0; i < list.columns.size(); ++i) {
    // The old mark is stripped from every heading first, so repeated calls never pile up marks.
    // column_ counts from 1 and i from 0; a column_ of 0 matches no heading.
    list.columns[i].heading = HeadingWithoutMark(list.columns[i].heading);
    if (i + 1 == column_)
      list.columns[i].heading += descending_ ? kHeaderDescendingMark : kHeaderAscendingMark;
  }
  browse_->window().window().MarkChanged();
}

void SortHeaderClass::Save() {
  if (!settings_ || procedure_.empty()) return;
  // Column 0 is written too, so going back to the browse's own order replaces an earlier saved
  // choice.
  settings_->Update(procedure_, "SortColumn", std::to_string(column_));
  settings_->Update(procedure_, "SortDescending", descending_ ? "1" : "0");
}

void SortHeaderClass::Kill() {
  if (browse_) Save();
}

}  // namespace koru
