// The banded report engine: a page header, a group header, a detail, a
// group footer and a page footer, with controls placed in thousandths of an
// inch. The caller loads a row and calls PrintDetail; the engine breaks
// groups, sums, breaks pages and writes each page file as soon as the page
// is full, keeping only the list of page files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/report/page.h"
#include "platform/runtime/value.h"

namespace koru::report {

enum class ControlKind {
  kText,     // a fixed text
  kValue,    // the value read when the band prints, through the picture
  kSum,      // the sum of the value over the detail lines of its scope
  kPicture,  // a bitmap
  kLine,     // a line from (x, y) to (x + width, y + height)
};

// Which details a sum adds up: those of the current group (reset when a
// group starts) or every detail printed so far (never reset).
enum class SumScope { kGroup, kRunning };

struct Control {
  std::string name;  // the control's label, such as "?STRPGN"
  ControlKind kind = ControlKind::kText;
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;
  std::function<Value()> value;
  std::string picture;
  Align align = Align::kLeft;
  Font font;
  SumScope scope = SumScope::kGroup;
  Image image;
};

struct Band {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<Control> controls;
  bool page_break_after = false;
  Control& Add(Control control) { return controls.emplace_back(std::move(control)); }
};

struct Layout {
  int paper_width = 8500;
  int paper_height = 11000;
  bool landscape = false;  // the paper turned: width and height swap
  // The body area, where group headers, details and group footers flow.
  int body_x = 0, body_y = 0, body_width = 0, body_height = 0;
  // The page header and footer print at their own origin on every page.
  Band page_header, group_header, detail, group_footer, page_footer;
  // The group-break value of the loaded row; none: the report has no groups.
  std::function<std::string()> group_key;

  // Every control of every band, in band order: for a font chosen by the
  // caller, which replaces theirs.
  void ReplaceFont(const Font& font);
  Control* Find(std::string_view name);
};

// Where finished pages go: one file per page in `folder`, named `stem`, the
// page number in at least three digits (more past 999) and ".wmf".
class PageFiles {
 public:
  PageFiles(std::filesystem::path folder, std::string stem);
  // Writes the next page; empty on success, else why not.
  std::string Write(const Page& page);
  const std::vector<std::filesystem::path>& files() const { return files_; }
  // Removes every page file written.
  void Discard();

 private:
  std::filesystem::path folder_;
  std::string stem_;
  std::vector<std::filesystem::path> files_;
};

// The file name of page `number` of `stem`: the number in at least three
// digits with leading zeros, then `extension`.
std::string NumberedName(std::string_view stem, size_t number, std::string_view extension);

class Engine {
 public:
  Engine(Layout layout, PageFiles& pages);

  // Prints the loaded row: closes the previous group when the break value
  // changed (its footer, then a page break when asked), opens the new one,
  // then the detail, adding it to every sum.
  void PrintDetail();
  // Closes the last group and the last page. A report without rows still
  // has one page, its headers and footers. Call once.
  void Finish();

  int page_count() const { return static_cast<int>(pages_.files().size()) + (page_ ? 1 : 0); }
  // The first failure to write a page; the run stops printing after it.
  const std::string& error() const { return error_; }

 private:
  void OpenPage();
  void ClosePage();
  void EnsureRoom(int height);
  void PrintBody(Band& band, const std::vector<std::string>* snapshot);
  void PrintBand(Band& band, int x, int y, const std::vector<std::string>* snapshot);
  std::string ControlText(const Control& control) const;
  void AddSums();
  void ResetGroupSums();

  Layout layout_;
  PageFiles& pages_;
  std::optional<Page> page_;
  int cursor_ = 0;
  bool any_row_ = false;
  bool finished_ = false;
  std::string last_key_;
  // The group footer's value texts as the group's last detail left them.
  std::vector<std::string> footer_snapshot_;
  std::unordered_map<const Control*, double> sums_;  // one per control that sums
  std::string error_;
};

}  // namespace koru::report
