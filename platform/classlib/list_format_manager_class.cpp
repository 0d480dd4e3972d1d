/*
 * Keeps named column layouts of a list in the settings file: one entry per layout and a "Formats"
 * entry that lists their names. Columns are stored by their place in the order Init found them in,
 * so Init must run before the other calls and before anything moves a column. Save turns the
 * list's present columns into such text, and Load rebuilds the column vector from it.
 */
#include "platform/classlib/list_format_manager_class.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/classlib/sort_header_class.h"

namespace koru {
namespace {

// Names go into entry names and into the "Formats" list, so the characters with a meaning there,
// the equals sign and the bar, are kept out along with line breaks.
bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-' || c == '.';
  });
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t at = text.find(separator, start);
    if (at == std::string::npos) at = text.size();
    // Empty pieces are dropped: "a||b" gives "a" and "b", and empty text gives no pieces at all.
    if (at > start) out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return out;
}

}  // namespace

void ListFormatManagerClass::Init(WindowManager& window, std::string_view list, INIClass& settings,
                                  std::string section) {
  window_ = &window;
  list_ = window.Feq(list);
  settings_ = &settings;
  section_ = std::move(section);
  declared_.clear();
  // The headings are noted before Load below can reorder the columns; positions in saved formats
  // count from this order.
  for (const ListColumn& c : this->list().columns) declared_.push_back(HeadingWithoutMark(c.heading));
  window.AddItem(*this);
  Load();
}

Control& ListFormatManagerClass::list() { return *window_->window().Get(list_); }

std::vector<std::string> ListFormatManagerClass::Names() {
  return Split(settings_->Fetch(section_, "Formats"), '|');
}

bool ListFormatManagerClass::Save(std::string_view name) {
  if (!settings_ || !ValidName(name)) return false;
  // Each column as its position in the window's declaration and its width.
  std::string format;
  // With A, B, C declared and now shown as C (width 40), A (60), B (50), the text is
  // "3:40,1:60,2:50".
  for (const ListColumn& c : list().columns) {
    auto it = std::find(declared_.begin(), declared_.end(), HeadingWithoutMark(c.heading));
    if (it == declared_.end()) continue;
    format += (format.empty() ? "" : ",") + std::to_string(it - declared_.begin() + 1) + ":" +
              std::to_string(c.width);
  }
  if (!settings_->Update(section_, "Format:" + std::string(name), format)) return false;
  // The layout is stored before its name is listed, so a failure in between leaves an unlisted
  // layout and not a name without one. Saving again under a listed name leaves the list alone.
  std::vector<std::string> names = Names();
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    names.emplace_back(name);
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : "|") + n;
    return settings_->Update(section_, "Formats", joined);
  }
  return true;
}

bool ListFormatManagerClass::Load(std::string_view name) {
  if (!settings_ || !ValidName(name)) return false;
  auto text = settings_->TryFetch(section_, "Format:" + std::string(name));
  if (!text) return false;
  std::vector<ListColumn>& columns = list().columns;
  std::vector<ListColumn> ordered;
  std::vector<bool> taken(columns.size(), false);
  for (const std::string& item : Split(*text, ',')) {
    size_t colon = item.find(':');
    size_t position = static_cast<size_t>(std::atoi(item.substr(0, colon).c_str()));
    int width = colon == std::string::npos ? -1 : std::atoi(item.substr(colon + 1).c_str());
    // atoi gives 0 for text that is no number, and a negative one becomes a huge size_t; both are
    // refused here with positions past the end.
    if (position == 0 || position > declared_.size()) continue;
    for (size_t i = 0; i < columns.size(); ++i) {
      // Each column is taken once, so columns that share a heading are matched in turn and none
      // appears twice.
      if (taken[i] || HeadingWithoutMark(columns[i].heading) != declared_[position - 1]) continue;
      taken[i] = true;
      ordered.push_back(columns[i]);
      if (width > 0) ordered.back().width = width;
      break;
    }
  }
  // Columns the format does not mention follow at the end in their present order, so loading never
  // loses one.
  for (size_t i = 0; i < columns.size(); ++i)
    if (!taken[i]) ordered.push_back(columns[i]);
  columns = std::move(ordered);
  window_->window().MarkChanged();
  return true;
}

bool ListFormatManagerClass::Remove(std::string_view name) {
  if (!settings_ || !ValidName(name)) return false;
  settings_->Remove(section_, "Format:" + std::string(name));
  std::vector<std::string> names = Names();
  std::erase(names, std::string(name));
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : "|") + n;
  return settings_->Update(section_, "Formats", joined);
}

void ListFormatManagerClass::MoveColumn(size_t from, size_t to) {
  std::vector<ListColumn>& columns = list().columns;
  // Positions count from 1; one out of range, or a move to the same place, does nothing.
  if (from == 0 || to == 0 || from > columns.size() || to > columns.size() || from == to) return;
  ListColumn moved = columns[from - 1];
  columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(from - 1));
  // `to` is the place the column has afterwards: moving 1 to 3 in A B C D first leaves B C D, then
  // gives B C A D.
  columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(to - 1), std::move(moved));
  window_->window().MarkChanged();
}

}  // namespace koru
