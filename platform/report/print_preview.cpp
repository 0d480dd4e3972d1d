/*
 * Shows a report's pages as PNG images, drawn when a page is first viewed at a zoom and kept in a
 * temporary folder that goes with the window. Init opens the window, which adds the controls and
 * shows page 1; TakeAccepted then turns button presses and zoom choices into calls of ShowPage.
 * ShowPage sets the page number, has RenderPng draw what is not there yet, and brings the page
 * text, the buttons and the image into line. Page numbers start at 1; 0 stands for a report
 * without pages.
 */
#include "platform/report/print_preview.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "platform/report/render.h"
#include "platform/runtime/strings.h"

namespace koru::report {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kImageFolderPattern = "preview-XXXXXX";
constexpr double kDotsAnInchAtFullSize = 96.0;
constexpr std::string_view kPageTextFormat = "Página {} de {}";
// Where the controls stand, in dialog units: a row of commands over the
// page's box, which takes most of a 1280 by 800 screen; a larger zoom
// scrolls inside it.
struct Place {
  std::string_view label;
  int x, y, width, height;
};
constexpr int kRowY = 3;
constexpr int kRowHeight = 14;
constexpr Place kPlaces[] = {
    {kPreviewPrevious, 4, kRowY, 56, kRowHeight}, {kPreviewNext, 64, kRowY, 56, kRowHeight},
    {kPreviewPageText, 128, kRowY + 3, 80, 10},   {kPreviewZoomPrompt, 214, kRowY + 3, 28, 10},
    {kPreviewZoom, 244, kRowY, 48, kRowHeight},   {kPreviewPrint, 300, kRowY, 56, kRowHeight},
    {kPreviewClose, 360, kRowY, 56, kRowHeight},  {kPreviewImage, 4, 22, 620, 290},
};

}  // namespace

PrintPreviewClass::PrintPreviewClass(ThreadContext& thread, std::vector<fs::path> pages,
                                     const fs::path& image_folder, Printer print)
    : WindowManager(thread, std::string(kPreviewTitle)), pages_(std::move(pages)), print_(std::move(print)) {
  std::string name = (image_folder / kImageFolderPattern).string();
  // mkdtemp writes the new name over the X's, so it needs a writable copy of the path. On failure
  // folder_ stays empty, and ShowPage reports that instead of drawing.
  if (::mkdtemp(name.data()) != nullptr) folder_ = name;
}

PrintPreviewClass::~PrintPreviewClass() {
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

std::string PrintPreviewClass::ZoomText(int zoom) { return std::to_string(zoom) + " %"; }

int PrintPreviewClass::Init() {
  int level = WindowManager::Init();
  if (level != kLevelBenign) return level;
  // Open is virtual and runs from here, not from the constructor, so a derived class's override is
  // the one called.
  Open();
  return kLevelBenign;
}

void PrintPreviewClass::Open() {
  Window& w = window();
  Control& menu = w.Add(ControlKind::kMenu, std::string(kPreviewMenu));
  menu.text = "&Archivo";
  // The id is kept as the parent for AddMenuCommand, which therefore has to run after this point.
  menu_ = menu.id();
  w.Add(ControlKind::kButton, std::string(kPreviewPrevious)).text = "< &Anterior";
  w.Add(ControlKind::kButton, std::string(kPreviewNext)).text = "&Siguiente >";
  w.Add(ControlKind::kString, std::string(kPreviewPageText));
  w.Add(ControlKind::kPrompt, std::string(kPreviewZoomPrompt)).text = "&Zoom :";
  Control& zoom = w.Add(ControlKind::kDropList, std::string(kPreviewZoom));
  zoom.use = &choices_.ZOOM;
  for (int z : kPreviewZooms) zoom.choices.push_back(ZoomText(z));
  w.Add(ControlKind::kButton, std::string(kPreviewPrint)).text = "&Imprimir";
  Control& close = w.Add(ControlKind::kButton, std::string(kPreviewClose));
  close.text = "&Cerrar";
  CancelControl = close.id();
  w.Add(ControlKind::kImage, std::string(kPreviewImage));
  for (const Place& p : kPlaces) {
    // Controls are looked up by label, so a label in kPlaces needs its Add above.
    Control& c = w[p.label];
    c.x = p.x, c.y = p.y, c.width = p.width, c.height = p.height;
  }
  w.Open();
  ShowPage(1);
}

Control& PrintPreviewClass::AddMenuCommand(std::string label, std::string text) {
  Control& item = window().Add(ControlKind::kItem, std::move(label), menu_);
  item.text = std::move(text);
  window().Display();
  return item;
}

int PrintPreviewClass::TakeAccepted() {
  if (field() == Feq(kPreviewPrevious)) {
    if (page_ > 1) ShowPage(page_ - 1);
  } else if (field() == Feq(kPreviewNext)) {
    if (page_ < pages_.size()) ShowPage(page_ + 1);
  } else if (field() == Feq(kPreviewZoom)) {
    Update();
    std::string chosen = Clip(choices_.ZOOM.value());
    // The field holds the text shown, such as "150 %", so it is matched against the same ZoomText
    // strings; a text that matches none leaves the zoom as it was.
    for (int z : kPreviewZooms)
      if (ZoomText(z) == chosen) zoom_ = z;
    ShowPage(page_);
  } else if (field() == Feq(kPreviewPrint)) {
    if (print_) print_(thread());
  }
  return WindowManager::TakeAccepted();
}

// Draws the page at the zoom unless this view drew it already, and shows it.
void PrintPreviewClass::ShowPage(size_t page) {
  Window& w = window();
  // std::clamp needs a lower bound no greater than the upper one, hence the separate case for no
  // pages. Page 0 disables previous, next and print below.
  page_ = pages_.empty() ? 0 : std::clamp<size_t>(page, 1, pages_.size());
  choices_.ZOOM = ZoomText(zoom_);
  w[kPreviewPageText].text = fmt::format(fmt::runtime(kPageTextFormat), page_, pages_.size());
  w[kPreviewPrevious].SetDisabled(page_ <= 1);
  w[kPreviewNext].SetDisabled(page_ >= pages_.size());
  w[kPreviewPrint].SetDisabled(pages_.empty());
  // Cleared first, so a page that fails to draw does not leave the previous page's image on show.
  image_.clear();
  if (page_ != 0 && !folder_.empty()) {
    // Page 2 at 150 % gives page002-150.png, drawn at 96 * 150 / 100 = 144 dots an inch. With the
    // zoom in the name, an image drawn at another zoom is not taken for this one.
    fs::path png = folder_ / fmt::format("page{:03}-{}.png", page_, zoom_);
    std::error_code ec;
    std::string error;
    if (!fs::exists(png, ec))
      error = RenderPng(pages_[page_ - 1], png, kDotsAnInchAtFullSize * zoom_ / 100.0);
    if (error.empty()) {
      image_ = png;
    } else {
      fs::remove(png, ec);  // a part written is drawn again next time
      Message(error, std::string(kPreviewTitle), MessageIcon::kExclamation);
    }
  } else if (page_ != 0) {
    Message(std::string(kPreviewNoFolderText), std::string(kPreviewTitle), MessageIcon::kExclamation);
  }
  w[kPreviewImage].text = image_.string();
  w.Display();
}

}  // namespace koru::report
