// One drawn report page: texts, lines and bitmaps placed in thousandths of
// an inch from the paper's top-left corner. It is what the page files hold
// and what the PDF and the preview images are drawn from.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace koru::report {

// A font as a report control names it. Colour is 0x00BBGGRR, as the
// suite's colour values hold it; weight 400 is normal, 700 bold.
struct Font {
  std::string typeface = "Draft 12cpi";
  int points = 8;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  uint32_t color = 0;
  bool operator==(const Font&) const = default;
};

enum class Align { kLeft, kCenter, kRight };

// A 24-bit picture, rows from the top, three bytes (R, G, B) a pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// A text drawn with its top at y; x is its left edge, centre or right edge
// by the alignment.
struct PageText {
  int x = 0;
  int y = 0;
  Align align = Align::kLeft;
  Font font;
  std::string text;  // UTF-8
};

struct PageLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int thickness = 10;
};

struct PageBitmap {
  int x = 0, y = 0, width = 0, height = 0;
  Image image;
};

using PageItem = std::variant<PageText, PageLine, PageBitmap>;

struct Page {
  int width = 8500;
  int height = 11000;
  std::vector<PageItem> items;
};

}  // namespace koru::report
