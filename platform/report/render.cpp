/*
 * Turns page files into a PDF or a PNG, and reads and shrinks the pictures that pages carry.
 * RenderPdf and RenderPng both load a page with ReadWmfFile, scale a cairo context so that one
 * unit is a thousandth of an inch, and pass it to DrawPage, so paper and preview share the same
 * drawing code. DrawPage paints the items in list order, later ones over earlier ones. Failures
 * come back as a text for the clerk, or as an empty image from LoadPng.
 */
#include "platform/report/render.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/report/wmf.h"

namespace koru::report {
namespace {

constexpr double kUnitsPerInch = 1000.0;
constexpr double kPdfPointsPerInch = 72.0;

// One deleter serves the four handle types, so an early return in the functions below still
// releases what was created.
struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(PangoLayout* l) const { g_object_unref(l); }
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
template <typename T>
using Owned = std::unique_ptr<T, CairoDeleter>;

// Draws one text at its anchor point: t.y is the top of the layout, and t.x is its left edge,
// middle or right edge, depending on the alignment.
void DrawText(cairo_t* cr, const PageText& t) {
  Owned<PangoLayout> layout(pango_cairo_create_layout(cr));
  Owned<PangoFontDescription> desc(pango_font_description_new());
  // The printers' draft faces are fixed-pitch; where the machine has no
  // such face, a monospace one keeps the columns.
  std::string family = t.font.typeface;
  if (family.rfind("Draft", 0) == 0) family += ",Monospace";
  pango_font_description_set_family(desc.get(), family.c_str());
  // An absolute size is in Pango units of the context, here thousandths of an inch, so no screen
  // resolution enters into it. A 10 point font becomes 10 * 1000 / 72, about 139 units high.
  pango_font_description_set_absolute_size(desc.get(), t.font.points * kUnitsPerInch / 72.0 * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(), static_cast<PangoWeight>(t.font.weight));
  pango_font_description_set_style(desc.get(), t.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), desc.get());
  pango_layout_set_text(layout.get(), t.text.c_str(), static_cast<int>(t.text.size()));
  if (t.font.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes over the attribute, while the layout takes its own reference to the list;
    // that is why the list is released here and the attribute is not.
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);
  }
  int width = 0, height = 0;
  pango_layout_get_size(layout.get(), &width, &height);
  double w = static_cast<double>(width) / PANGO_SCALE;
  // The measured width decides the start: with t.x = 5000 and a text 600 wide, right alignment
  // starts at 4400 and centring at 4700.
  double x = t.align == Align::kRight ? t.x - w : t.align == Align::kCenter ? t.x - w / 2 : t.x;
  uint32_t c = t.font.color;
  // The colour holds red in its low byte, then green, then blue: 0x0000FF is pure red.
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
  cairo_move_to(cr, x, t.y);
  pango_cairo_show_layout(cr, layout.get());
}

void DrawBitmap(cairo_t* cr, const PageBitmap& b) {
  const Image& img = b.image;
  if (img.Empty() || b.width <= 0 || b.height <= 0) return;
  Owned<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width, img.height));
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < img.height; ++y) {
    // Rows are found through the stride, which cairo chooses and which may exceed width * 4. The
    // source rows are packed at three bytes a pixel.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const uint8_t* src = img.rgb.data() + static_cast<size_t>(y) * img.width * 3;
    for (int x = 0; x < img.width; ++x)
      row[x] = (uint32_t{src[x * 3]} << 16) | (uint32_t{src[x * 3 + 1]} << 8) | src[x * 3 + 2];
  }
  // Cairo has to be told that the pixels were changed behind its back, or it may go on using older
  // contents.
  cairo_surface_mark_dirty(surface.get());
  cairo_save(cr);
  // Moving comes before scaling, so b.x and b.y stay in page units. A picture 200 pixels wide in a
  // box 1000 wide is then scaled by 5.
  cairo_translate(cr, b.x, b.y);
  cairo_scale(cr, static_cast<double>(b.width) / img.width, static_cast<double>(b.height) / img.height);
  cairo_set_source_surface(cr, surface.get(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Draws `page` on `cr`, whose units are thousandths of an inch.
void DrawPage(cairo_t* cr, const Page& page) {
  // The white ground matters for the PNG, whose surface starts out black.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_line_width(cr, 10);
  for (const PageItem& item : page.items) {
    if (const auto* t = std::get_if<PageText>(&item)) {
      DrawText(cr, *t);
    } else if (const auto* l = std::get_if<PageLine>(&item)) {
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, l->thickness);
      cairo_move_to(cr, l->x1, l->y1);
      cairo_line_to(cr, l->x2, l->y2);
      cairo_stroke(cr);
    } else if (const auto* b = std::get_if<PageBitmap>(&item)) {
      DrawBitmap(cr, *b);
    }
  }
}

std::string Unreadable(const std::filesystem::path& p) {
  return "No se puede leer la página " + p.filename().string();
}

}  // namespace

std::string RenderPdf(const std::vector<std::filesystem::path>& pages, const std::filesystem::path& pdf) {
  std::error_code ec;
  // The PDF is built under a ".part" name and renamed at the end, so a failed run does not leave
  // half a document under the final name.
  std::filesystem::path partial = pdf;
  partial += ".part";
  std::string error;
  {
    Owned<cairo_surface_t> surface(cairo_pdf_surface_create(partial.c_str(), 612, 792));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
      return "No se puede crear el archivo " + pdf.filename().string();
    for (const auto& file : pages) {
      std::optional<Page> page = ReadWmfFile(file);
      if (!page) {
        error = Unreadable(file);
        break;
      }
      double scale = kPdfPointsPerInch / kUnitsPerInch;
      // The size has to be set before anything is drawn on the page; it replaces the 612 by 792
      // given at creation. A page 8500 wide gives 8500 * 0.072 = 612 points.
      cairo_pdf_surface_set_size(surface.get(), page->width * scale, page->height * scale);
      // A fresh context for each page keeps the scale from building up from one page to the next.
      Owned<cairo_t> cr(cairo_create(surface.get()));
      cairo_scale(cr.get(), scale, scale);
      DrawPage(cr.get(), *page);
      cairo_show_page(cr.get());
    }
    // Finishing writes out the rest of the document, so the status is checked after it to catch
    // late write errors.
    cairo_surface_finish(surface.get());
    if (error.empty() && cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
      error = "No se puede escribir el archivo " + pdf.filename().string();
  }
  if (!error.empty()) {
    std::filesystem::remove(partial, ec);
    return error;
  }
  std::filesystem::rename(partial, pdf, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    return "No se puede escribir el archivo " + pdf.filename().string();
  }
  return {};
}

std::string RenderPng(const std::filesystem::path& file, const std::filesystem::path& png, double dpi) {
  std::optional<Page> page = ReadWmfFile(file);
  if (!page) return Unreadable(file);
  double scale = dpi / kUnitsPerInch;
  // Adding 0.5 rounds to the nearest pixel: 8500 units at 96 dots an inch give 816. The lower
  // bound of 1 keeps a tiny page from asking for an empty surface.
  int width = std::max(1, static_cast<int>(page->width * scale + 0.5));
  int height = std::max(1, static_cast<int>(page->height * scale + 0.5));
  Owned<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  {
    Owned<cairo_t> cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    DrawPage(cr.get(), *page);
  }
  if (cairo_surface_write_to_png(surface.get(), png.c_str()) != CAIRO_STATUS_SUCCESS)
    return "No se puede escribir el archivo " + png.filename().string();
  return {};
}

Image LoadPng(const std::filesystem::path& path) {
  Image img;
  Owned<cairo_surface_t> surface(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return img;
  cairo_surface_flush(surface.get());
  cairo_format_t format = cairo_image_surface_get_format(surface.get());
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return img;
  img.width = cairo_image_surface_get_width(surface.get());
  img.height = cairo_image_surface_get_height(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
  for (int y = 0; y < img.height; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < img.width; ++x) {
      uint32_t px = row[x];
      // Premultiplied alpha over white paper.
      uint32_t a = format == CAIRO_FORMAT_ARGB32 ? px >> 24 : 255;
      uint8_t* dst = img.rgb.data() + (static_cast<size_t>(y) * img.width + x) * 3;
      // Colours are already multiplied by alpha, so adding 255 - a lays them on white: black at
      // alpha 128 becomes 127, and a fully transparent pixel becomes 255.
      dst[0] = static_cast<uint8_t>(((px >> 16) & 0xFF) + (255 - a));
      dst[1] = static_cast<uint8_t>(((px >> 8) & 0xFF) + (255 - a));
      dst[2] = static_cast<uint8_t>((px & 0xFF) + (255 - a));
    }
  }
  return img;
}

Image Shrink(const Image& image, int width, int height) {
  if (image.Empty() || width <= 0 || height <= 0 || (image.width <= width && image.height <= height))
    return image;
  Image out;
  // The sides are cut independently, so proportions may change: 400 by 100 pixels into 200 by 200
  // gives 200 by 100. The size on paper comes from the PageBitmap, not from the pixel count.
  out.width = std::min(width, image.width);
  out.height = std::min(height, image.height);
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) {
    // Integer division picks the source row: going from 400 rows to 100, row 99 reads row 396. The
    // result stays below image.height because y stays below out.height.
    size_t sy = static_cast<size_t>(y) * image.height / out.height;
    for (int x = 0; x < out.width; ++x) {
      size_t sx = static_cast<size_t>(x) * image.width / out.width;
      const uint8_t* src = image.rgb.data() + (sy * image.width + sx) * 3;
      std::copy(src, src + 3, out.rgb.data() + (static_cast<size_t>(y) * out.width + x) * 3);
    }
  }
  return out;
}

}  // namespace koru::report
