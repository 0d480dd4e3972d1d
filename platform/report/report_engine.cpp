/*
 * Lays out rows as bands on pages and writes a page when it closes. PrintDetail handles a row: on
 * a new group key it prints the old group's footer and the new header, then the detail, and then
 * updates the sums. PrintBody places these bands at cursor_, with EnsureRoom closing and opening
 * pages as needed, while page headers and footers print at fixed places. The first write error is
 * kept and stops further printing. Finish has to be called to print the last group's footer and
 * write the last page.
 */
#include "platform/report/report_engine.h"

#include <fmt/format.h>

#include <cctype>

#include "platform/report/wmf.h"
#include "platform/runtime/picture.h"

namespace koru::report {
namespace {

// The width in characters that a picture prints, for aligning a control
// that was given no width.
int PictureChars(std::string_view picture) {
  size_t at = picture.find_first_not_of("@");
  if (at == std::string_view::npos) return 0;
  char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(picture[at])));
  if (kind == 'd') return 10;
  if (kind == 't') return 8;
  // The first run of digits is the width: "@n10.2" gives 10. Without digits the result is 0, and
  // ControlWidth falls back on the length of the text.
  size_t digit = picture.find_first_of("0123456789", at);
  if (digit == std::string_view::npos) return 0;
  int n = 0;
  while (digit < picture.size() && std::isdigit(static_cast<unsigned char>(picture[digit])))
    n = n * 10 + (picture[digit++] - '0');
  return n;
}

// An estimate of a character's advance, in thousandths of an inch.
int CharWidth(const Font& font) { return font.points * 1000 * 6 / (72 * 10); }

int ControlWidth(const Control& c, const std::string& text) {
  if (c.width > 0) return c.width;
  int chars = PictureChars(c.picture);
  if (chars == 0) chars = static_cast<int>(text.size());
  return chars * CharWidth(c.font);
}

template <typename Fn>
void ForEachBand(Layout& layout, Fn fn) {
  fn(layout.page_header);
  fn(layout.group_header);
  fn(layout.detail);
  fn(layout.group_footer);
  fn(layout.page_footer);
}

}  // namespace

void Layout::ReplaceFont(const Font& font) {
  ForEachBand(*this, [&](Band& band) {
    for (Control& c : band.controls) c.font = font;
  });
}

Control* Layout::Find(std::string_view name) {
  Control* found = nullptr;
  ForEachBand(*this, [&](Band& band) {
    for (Control& c : band.controls)
      if (found == nullptr && c.name == name) found = &c;
  });
  return found;
}

std::string NumberedName(std::string_view stem, size_t number, std::string_view extension) {
  return fmt::format("{}{:03d}{}", stem, number, extension);
}

PageFiles::PageFiles(std::filesystem::path folder, std::string stem)
    : folder_(std::move(folder)), stem_(std::move(stem)) {}

std::string PageFiles::Write(const Page& page) {
  std::filesystem::path path = folder_ / NumberedName(stem_, files_.size() + 1, ".wmf");
  std::string error = WriteWmfFile(page, path);
  // The page number is the count of files plus one, so a page that failed to write does not use up
  // a number.
  if (error.empty()) files_.push_back(std::move(path));
  return error;
}

void PageFiles::Discard() {
  std::error_code ec;
  for (const auto& f : files_) std::filesystem::remove(f, ec);
  files_.clear();
}

Engine::Engine(Layout layout, PageFiles& pages) : layout_(std::move(layout)), pages_(pages) {
  if (layout_.landscape) std::swap(layout_.paper_width, layout_.paper_height);
  ForEachBand(layout_, [&](Band& band) {
    // Sums are keyed by the address of the control inside layout_. The bands must therefore not
    // gain or lose controls after this, as a vector that moves its elements would break the keys.
    for (const Control& c : band.controls)
      if (c.kind == ControlKind::kSum) sums_[&c] = 0;
  });
}

std::string Engine::ControlText(const Control& c) const {
  switch (c.kind) {
    case ControlKind::kText:
      return c.text;
    case ControlKind::kValue:
      return c.value ? Format(c.value(), c.picture) : std::string();
    case ControlKind::kSum: {
      auto it = sums_.find(&c);
      return Format(it == sums_.end() ? 0.0 : it->second, c.picture);
    }
    default:
      return {};
  }
}

void Engine::PrintBand(Band& band, int x, int y, const std::vector<std::string>* snapshot) {
  size_t next_snapshot = 0;
  for (const Control& c : band.controls) {
    int cx = x + c.x, cy = y + c.y;
    if (c.kind == ControlKind::kPicture) {
      if (!c.image.Empty()) page_->items.emplace_back(PageBitmap{cx, cy, c.width, c.height, c.image});
      continue;
    }
    if (c.kind == ControlKind::kLine) {
      page_->items.emplace_back(PageLine{cx, cy, cx + c.width, cy + c.height});
      continue;
    }
    std::string text;
    // Snapshot texts are matched to the kValue controls by their order in the band, the same order
    // in which PrintDetail collected them. Sums are read live, since they are not reset until the
    // footer has printed.
    if (snapshot != nullptr && c.kind == ControlKind::kValue)
      text = next_snapshot < snapshot->size() ? (*snapshot)[next_snapshot++] : std::string();
    else
      text = ControlText(c);
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    int width = ControlWidth(c, text);
    // The anchor moves to the edge or middle that DrawText aligns to: a control at 1000 with width
    // 830 is anchored at 1830 for right alignment.
    int tx = c.align == Align::kRight ? cx + width : c.align == Align::kCenter ? cx + width / 2 : cx;
    page_->items.emplace_back(PageText{tx, cy, c.align, c.font, std::move(text)});
  }
}

void Engine::OpenPage() {
  page_.emplace();
  page_->width = layout_.paper_width;
  page_->height = layout_.paper_height;
  PrintBand(layout_.page_header, layout_.page_header.x, layout_.page_header.y, nullptr);
  cursor_ = layout_.body_y;
}

void Engine::ClosePage() {
  if (!page_) return;
  PrintBand(layout_.page_footer, layout_.page_footer.x, layout_.page_footer.y, nullptr);
  if (error_.empty()) error_ = pages_.Write(*page_);
  page_.reset();
}

void Engine::EnsureRoom(int height) {
  // With a body from 1000 to 10000 and the cursor at 9900, a band 200 high closes the page. At the
  // top of the body it prints anyway, or a band taller than the body would give blank pages
  // without end.
  if (page_ && cursor_ + height > layout_.body_y + layout_.body_height && cursor_ > layout_.body_y)
    ClosePage();
  if (!page_) OpenPage();
}

void Engine::PrintBody(Band& band, const std::vector<std::string>* snapshot) {
  EnsureRoom(band.height);
  PrintBand(band, layout_.body_x + band.x, cursor_, snapshot);
  cursor_ += band.height;
}

void Engine::AddSums() {
  for (auto& [control, sum] : sums_)
    if (control->value) sum += ValueToNumber(control->value());
}

void Engine::ResetGroupSums() {
  for (auto& [control, sum] : sums_)
    if (control->scope == SumScope::kGroup) sum = 0;
}

void Engine::PrintDetail() {
  if (finished_ || !error_.empty()) return;
  std::string key = layout_.group_key ? layout_.group_key() : std::string();
  bool grouped = static_cast<bool>(layout_.group_key);
  // any_row_ is tested as well because the first row's key may be empty, just like the initial
  // last_key_.
  if (grouped && (!any_row_ || key != last_key_)) {
    if (any_row_) {
      // The caller has already loaded the next group's row, so the footer takes its values from
      // the snapshot of the last detail.
      PrintBody(layout_.group_footer, &footer_snapshot_);
      if (layout_.group_footer.page_break_after) ClosePage();
    }
    ResetGroupSums();
    // A group header never stands alone at the foot of a page.
    EnsureRoom(layout_.group_header.height + layout_.detail.height);
    PrintBody(layout_.group_header, nullptr);
    last_key_ = std::move(key);
  }
  any_row_ = true;
  PrintBody(layout_.detail, nullptr);
  // Added after the band is placed: if the detail starts a new page, the footer of the page before
  // sums just the rows printed so far.
  AddSums();
  if (grouped) {
    footer_snapshot_.clear();
    for (const Control& c : layout_.group_footer.controls)
      if (c.kind == ControlKind::kValue) footer_snapshot_.push_back(ControlText(c));
  }
}

void Engine::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!error_.empty()) return;
  if (any_row_ && layout_.group_key) PrintBody(layout_.group_footer, &footer_snapshot_);
  // A page is opened here for a report without rows. When a page break has just closed the last
  // page, files exist and no blank page is added.
  if (!page_ && pages_.files().empty()) OpenPage();
  ClosePage();
}

}  // namespace koru::report
