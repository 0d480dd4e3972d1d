// The print preview of a report: one page at a time as an image drawn from
// its page file when the page is viewed, a zoom, the previous and the next
// page, "Imprimir", and the window's menu, to which a report adds its own
// commands. The images live in a folder of their own, removed with the
// preview.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/window_manager.h"
#include "platform/runtime/field.h"

namespace koru::report {

inline constexpr std::string_view kPreviewTitle = "Vista Previa";
inline constexpr std::string_view kPreviewMenu = "?PreviewMenu";
inline constexpr std::string_view kPreviewImage = "?PreviewPage";
inline constexpr std::string_view kPreviewPageText = "?PreviewPageText";
inline constexpr std::string_view kPreviewPrevious = "?PreviewPrevious";
inline constexpr std::string_view kPreviewNext = "?PreviewNext";
inline constexpr std::string_view kPreviewZoom = "?PreviewZoom";
inline constexpr std::string_view kPreviewZoomPrompt = "?PreviewZoom:Prompt";
inline constexpr std::string_view kPreviewPrint = "?PreviewPrint";
inline constexpr std::string_view kPreviewClose = "?PreviewClose";
// The zooms offered, in per cent of the page's size; 100 % draws the page
// at 96 dots an inch.
inline constexpr int kPreviewZooms[] = {50, 75, 100, 125, 150, 200};
inline constexpr int kPreviewDefaultZoom = 100;
inline constexpr std::string_view kPreviewNoFolderText =
    "No se puede crear la carpeta de las imágenes de la vista previa";

class PrintPreviewClass : public WindowManager {
 public:
  // Hands the pages to the printer; the preview stays open.
  using Printer = std::function<void(ThreadContext& thread)>;

  // `pages` in page order; the images go into a new folder inside
  // `image_folder`, which the clerk's screen can show.
  PrintPreviewClass(ThreadContext& thread, std::vector<std::filesystem::path> pages,
                    const std::filesystem::path& image_folder, Printer print);
  ~PrintPreviewClass() override;

  // Opens the window and shows the first page; the report adds its own
  // menu commands after calling this one.
  virtual void Open();
  int Init() override;
  int TakeAccepted() override;

  // The page shown (from 1) and the zoom in per cent.
  size_t page() const { return page_; }
  int zoom() const { return zoom_; }
  void SetZoom(int zoom) { zoom_ = zoom; }
  // The image file of the page shown; empty when it could not be drawn.
  const std::filesystem::path& image() const { return image_; }

 protected:
  // Adds a command to the window's menu.
  Control& AddMenuCommand(std::string label, std::string text);

 private:
  void ShowPage(size_t page);
  static std::string ZoomText(int zoom);

  std::vector<std::filesystem::path> pages_;
  std::filesystem::path folder_;
  Printer print_;
  size_t page_ = 0;
  int zoom_ = kPreviewDefaultZoom;
  int menu_ = 0;
  std::filesystem::path image_;
  struct Choices : FieldGroup {
    Choices() : FieldGroup("PRV") {}
    StringField ZOOM{this, "ZOOM", 10};
  } choices_;
};

}  // namespace koru::report
