/*
 * Turns a report page into the bytes of a placeable metafile, reads such bytes back into a page,
 * and overwrites fixed-width texts inside them. When writing, small builders lay out the
 * parameters of one record and a writer adds its size and function and tracks the totals; the
 * headers are made last because they need those totals. Reading and stamping share one walk over
 * the records, which hands out offsets into the original bytes. Writer and reader must agree on
 * parameter offsets and on how object slots are numbered, so a change to a record layout has to be
 * made on both sides.
 */
#include "platform/report/wmf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/runtime/strings.h"

namespace koru::report {
namespace {

// Record functions and constants of the metafile format.
constexpr uint16_t kEof = 0x0000;
constexpr uint16_t kSetBkMode = 0x0102;
constexpr uint16_t kSetMapMode = 0x0103;
constexpr uint16_t kSelectObject = 0x012D;
constexpr uint16_t kSetTextAlign = 0x012E;
constexpr uint16_t kDeleteObject = 0x01F0;
constexpr uint16_t kSetTextColor = 0x0209;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kLineTo = 0x0213;
constexpr uint16_t kMoveTo = 0x0214;
constexpr uint16_t kCreatePenIndirect = 0x02FA;
constexpr uint16_t kCreateFontIndirect = 0x02FB;
constexpr uint16_t kExtTextOut = 0x0A32;
constexpr uint16_t kStretchDib = 0x0F43;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint16_t kUnitsPerInch = 1000;
constexpr int16_t kAnisotropic = 8;
constexpr int16_t kTransparent = 1;
constexpr uint16_t kTaRight = 2;
constexpr uint16_t kTaCenter = 6;
constexpr uint32_t kSrcCopy = 0x00CC0020;
// The placeable header is key 4, handle 2, box 8, units 2, reserved 4 and checksum 2 bytes; the
// standard header that follows it takes another 18.
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;
// Handle slots: the pen lives in slot 0 for the whole page, fonts in slot 1.
constexpr uint16_t kPenSlot = 0;
constexpr uint16_t kFontSlot = 1;
// Goes into the header as the size of the handle table, so it must grow if more objects are ever
// alive at once.
constexpr uint16_t kObjectSlots = 2;
constexpr size_t kFaceNameSize = 32;

// Low byte first whatever the host's byte order: 0x0102 is stored as 02 01.
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
// The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise extend
// its sign over the high byte. The caller must make sure that `at + 1` is inside `in`.
uint16_t Get16(std::string_view in, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8));
}
uint32_t Get32(std::string_view in, size_t at) {
  return Get16(in, at) | (static_cast<uint32_t>(Get16(in, at + 2)) << 16);
}
int16_t GetS16(std::string_view in, size_t at) { return static_cast<int16_t>(Get16(in, at)); }

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the item to the other side of the page.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Points to page units, rounded: 10 points give (10000 + 36) / 72 = 139, returned as -139. A
// negative height asks for the character height rather than the cell height.
int FontHeight(const Font& font) { return -((font.points * kUnitsPerInch + 36) / 72); }

// Builds the record stream and keeps what the header needs.
class RecordWriter {
 public:
  // Sizes count 16-bit words and include the three words of size and function, so 50 bytes of font
  // parameters make a record of 28. `params` must have an even length, or the size would not match
  // the bytes and the walk would lose its place.
  void Record(uint16_t function, const std::string& params) {
    size_t words = 3 + params.size() / 2;
    Put32(body_, static_cast<uint32_t>(words));
    Put16(body_, function);
    body_ += params;
    max_record_ = std::max(max_record_, words);
  }
  // Values go out in the order given. The format stores a call's arguments last first, so callers
  // pass y before x and height before width.
  void Record(uint16_t function, std::initializer_list<int16_t> params) {
    std::string p;
    for (int16_t v : params) Put16(p, static_cast<uint16_t>(v));
    Record(function, p);
  }
  // Appends the end record and puts both headers before the body. Call it once, after the last
  // record, since sizes and maximum are taken from what has been recorded so far.
  std::string Finish(int width, int height) {
    Record(kEof, std::string());
    std::string out;
    Put32(out, kPlaceableKey);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(Clamp16(width)));
    Put16(out, static_cast<uint16_t>(Clamp16(height)));
    Put16(out, kUnitsPerInch);
    Put32(out, 0);
    uint16_t checksum = 0;
    // The checksum is the XOR of the ten words before it, so it has to be worked out after they
    // are all in `out`.
    for (size_t i = 0; i < 20; i += 2) checksum ^= Get16(out, i);
    Put16(out, checksum);
    Put16(out, 1);  // a metafile in memory
    Put16(out, 9);  // header words
    Put16(out, 0x0300);
    // The file size is in words and starts at the standard header; the 22 placeable bytes are not
    // counted.
    Put32(out, static_cast<uint32_t>((kHeaderSize + body_.size()) / 2));
    Put16(out, kObjectSlots);
    Put32(out, static_cast<uint32_t>(max_record_));
    Put16(out, 0);
    return out + body_;
  }

 private:
  std::string body_;
  size_t max_record_ = 0;
};

// Eighteen bytes of metrics and flags, then a face name of fixed width. The reader takes italic at
// byte 10, underline at 11 and the name at 18, so fields cannot be moved here alone.
std::string FontRecord(const Font& font) {
  std::string p;
  Put16(p, static_cast<uint16_t>(Clamp16(FontHeight(font))));
  Put16(p, 0);  // width
  Put16(p, 0);  // escapement
  Put16(p, 0);  // orientation
  Put16(p, static_cast<uint16_t>(Clamp16(font.weight)));
  p.push_back(font.italic ? 1 : 0);
  p.push_back(font.underline ? 1 : 0);
  p.push_back(0);  // strike-out
  p.push_back(0);  // ANSI character set
  p.push_back(0);  // output precision
  p.push_back(0);  // clip precision
  p.push_back(0);  // quality
  p.push_back(0);  // pitch and family
  // Cut to 31 bytes so that the name keeps at least one closing zero.
  std::string face = Utf8ToLatin1(font.typeface).substr(0, kFaceNameSize - 1);
  face.resize(kFaceNameSize, '\0');
  return p + face;
}

std::string ColorParams(uint32_t color) {
  std::string p;
  Put32(p, color & 0x00FFFFFF);
  return p;
}

std::string TextRecord(const PageText& t) {
  std::string text = Utf8ToLatin1(t.text);
  // Keeps the length within a positive signed 16-bit number.
  if (text.size() > 32767) text.resize(32767);
  std::string p;
  Put16(p, static_cast<uint16_t>(Clamp16(t.y)));
  Put16(p, static_cast<uint16_t>(Clamp16(t.x)));
  Put16(p, static_cast<uint16_t>(text.size()));
  Put16(p, 0);  // no options, no rectangle
  p += text;
  // The pad byte evens out the record but is not part of the stored length, so it never shows up
  // as text.
  if (p.size() % 2) p.push_back('\0');
  return p;
}

// Writes 22 bytes of copy mode, source and target rectangles, then a 40-byte bitmap header, then
// the pixels. The source rectangle is the whole image and the target is the item's box, so the
// player does the scaling.
std::string BitmapRecord(const PageBitmap& b) {
  const Image& img = b.image;
  // Bitmap rows are padded to four bytes: 5 pixels take 15 bytes and are stored as 16.
  size_t row = (static_cast<size_t>(img.width) * 3 + 3) & ~size_t{3};
  std::string p;
  Put32(p, kSrcCopy);
  Put16(p, 0);  // RGB colours
  Put16(p, static_cast<uint16_t>(Clamp16(img.height)));
  Put16(p, static_cast<uint16_t>(Clamp16(img.width)));
  Put16(p, 0);
  Put16(p, 0);
  Put16(p, static_cast<uint16_t>(Clamp16(b.height)));
  Put16(p, static_cast<uint16_t>(Clamp16(b.width)));
  Put16(p, static_cast<uint16_t>(Clamp16(b.y)));
  Put16(p, static_cast<uint16_t>(Clamp16(b.x)));
  Put32(p, 40);
  Put32(p, static_cast<uint32_t>(img.width));
  Put32(p, static_cast<uint32_t>(img.height));  // bottom-up rows
  Put16(p, 1);
  Put16(p, 24);
  Put32(p, 0);
  Put32(p, static_cast<uint32_t>(row * img.height));
  Put32(p, 0);
  Put32(p, 0);
  Put32(p, 0);
  Put32(p, 0);
  // A positive height in the header means that the last row comes first, and each pixel is stored
  // blue, green, red, while the image holds red first.
  for (int y = img.height - 1; y >= 0; --y) {
    const uint8_t* src = img.rgb.data() + static_cast<size_t>(y) * img.width * 3;
    for (int x = 0; x < img.width; ++x) {
      p.push_back(static_cast<char>(src[x * 3 + 2]));
      p.push_back(static_cast<char>(src[x * 3 + 1]));
      p.push_back(static_cast<char>(src[x * 3]));
    }
    p.append(row - static_cast<size_t>(img.width) * 3, '\0');
  }
  return p;
}

// The size limits keep Clamp16 from altering the source rectangle, and the exact byte count keeps
// BitmapRecord from reading past the end of the pixels.
bool ValidImage(const Image& img) {
  return !img.Empty() && img.width <= 32767 && img.height <= 32767 &&
         img.rgb.size() == static_cast<size_t>(img.width) * img.height * 3;
}

// Walks the records after the headers: calls `visit(function, params_at,
// params_size)` for each; false when the stream is malformed.
template <typename Visit>
bool WalkRecords(std::string_view bytes, Visit visit) {
  // Both headers must be present, but the checksum and the sizes in them are not checked.
  if (bytes.size() < kPlaceableSize + kHeaderSize || Get32(bytes, 0) != kPlaceableKey) return false;
  size_t at = kPlaceableSize + kHeaderSize;
  while (at + 6 <= bytes.size()) {
    // Doubled in 64 bits, because a large word count would overflow 32 bits and look like a small
    // record.
    uint64_t size = static_cast<uint64_t>(Get32(bytes, at)) * 2;
    uint16_t function = Get16(bytes, at + 4);
    // A size below the six bytes of size and function would stop the walk from advancing properly;
    // a size of zero would loop forever.
    if (size < 6 || at + size > bytes.size()) return false;
    if (function == kEof) return true;
    visit(function, at + 6, static_cast<size_t>(size - 6));
    at += static_cast<size_t>(size);
  }
  // Running out of bytes before the end record counts as malformed, which catches truncated files.
  // The visitor has already seen the earlier records by then.
  return false;
}

}  // namespace

// Sets up the drawing state once, then writes the items in page order, so later items are drawn
// over earlier ones. Font, colour and alignment records are written only when they change from the
// previous text.
std::string WriteWmf(const Page& page) {
  RecordWriter w;
  w.Record(kSetMapMode, {kAnisotropic});
  w.Record(kSetWindowOrg, {0, 0});
  w.Record(kSetWindowExt, {Clamp16(page.height), Clamp16(page.width)});
  w.Record(kSetBkMode, {kTransparent});
  std::string pen;
  Put16(pen, 0);  // solid
  Put16(pen, static_cast<uint16_t>(10));
  Put16(pen, 0);
  Put32(pen, 0);
  // Must be the first object created: a player gives each new object the lowest free slot, which
  // makes this one slot 0.
  w.Record(kCreatePenIndirect, pen);
  w.Record(kSelectObject, {static_cast<int16_t>(kPenSlot)});
  // Points into `page.items`, which stays unchanged during the loop.
  const Font* current = nullptr;
  // Empty at first, and an empty optional differs from any value, so the first text always writes
  // its colour and alignment.
  std::optional<uint32_t> color;
  std::optional<Align> align;
  for (const PageItem& item : page.items) {
    if (const auto* t = std::get_if<PageText>(&item)) {
      if (current == nullptr || !(*current == t->font)) {
        // The old font is deleted before the new one is created so that slot 1 is free again; in
        // the other order the new font would land in slot 2, beyond the table declared in the
        // header.
        if (current != nullptr) w.Record(kDeleteObject, {static_cast<int16_t>(kFontSlot)});
        w.Record(kCreateFontIndirect, FontRecord(t->font));
        w.Record(kSelectObject, {static_cast<int16_t>(kFontSlot)});
        current = &t->font;
      }
      if (color != t->font.color) {
        w.Record(kSetTextColor, ColorParams(t->font.color));
        color = t->font.color;
      }
      if (align != t->align) {
        uint16_t mode = t->align == Align::kRight ? kTaRight : t->align == Align::kCenter ? kTaCenter : 0;
        w.Record(kSetTextAlign, {static_cast<int16_t>(mode)});
        align = t->align;
      }
      w.Record(kExtTextOut, TextRecord(*t));
    } else if (const auto* l = std::get_if<PageLine>(&item)) {
      w.Record(kMoveTo, {Clamp16(l->y1), Clamp16(l->x1)});
      w.Record(kLineTo, {Clamp16(l->y2), Clamp16(l->x2)});
    } else if (const auto* b = std::get_if<PageBitmap>(&item)) {
      // An image that fails the check is left out and the rest of the page is still written.
      if (ValidImage(b->image)) w.Record(kStretchDib, BitmapRecord(*b));
    }
  }
  if (current != nullptr) w.Record(kDeleteObject, {static_cast<int16_t>(kFontSlot)});
  w.Record(kDeleteObject, {static_cast<int16_t>(kPenSlot)});
  return w.Finish(page.width, page.height);
}

std::string WriteWmfFile(const Page& page, const std::filesystem::path& path) {
  std::string bytes = WriteWmf(page);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return "No se puede crear el archivo " + path.filename().string();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk shows up in the test that follows and not unnoticed
  // in the destructor.
  out.close();
  if (!out) return "No se puede escribir el archivo " + path.filename().string();
  return {};
}

// Replays the records against a small drawing state (font, colour, alignment, position) and adds
// an item for each text, line or bitmap, with the state in force at that moment.
std::optional<Page> ReadWmf(std::string_view bytes) {
  if (bytes.size() < kPlaceableSize || Get32(bytes, 0) != kPlaceableKey) return std::nullopt;
  Page page;
  page.width = GetS16(bytes, 10);
  page.height = GetS16(bytes, 12);
  std::map<uint16_t, Font> fonts;
  Font font;
  Align align = Align::kLeft;
  uint32_t color = 0;
  int x = 0, y = 0;
  // Slots in use, by pens as well as fonts. Records never name the slot of a new object, so the
  // lowest free one is worked out here as a player would.
  std::array<bool, kObjectSlots + 8> used{};
  bool ok = WalkRecords(bytes, [&](uint16_t function, size_t at, size_t size) {
    // Parameter word `i` as a signed number, or 0 when the record is too short to hold it.
    auto s16 = [&](size_t i) { return i * 2 + 2 <= size ? GetS16(bytes, at + i * 2) : int16_t{0}; };
    switch (function) {
      case kCreateFontIndirect: {
        if (size < 18 + 1) return;
        Font f;
        // Undoes FontHeight with rounding: -139 gives (10008 + 500) / 1000 = 10 points.
        f.points = (-s16(0) * 72 + kUnitsPerInch / 2) / kUnitsPerInch;
        f.weight = s16(4);
        f.italic = bytes[at + 10] != 0;
        f.underline = bytes[at + 11] != 0;
        std::string_view face = bytes.substr(at + 18, std::min(kFaceNameSize, size - 18));
        f.typeface = Latin1ToUtf8(face.substr(0, face.find('\0')));
        uint16_t slot = 0;
        while (slot < used.size() && used[slot]) ++slot;
        if (slot < used.size()) used[slot] = true;
        fonts[slot] = f;
        return;
      }
      case kCreatePenIndirect: {
        // Pens are not kept, but they must take up a slot, or the fonts after them would be
        // numbered one too low.
        uint16_t slot = 0;
        while (slot < used.size() && used[slot]) ++slot;
        if (slot < used.size()) used[slot] = true;
        return;
      }
      case kDeleteObject: {
        uint16_t slot = static_cast<uint16_t>(s16(0));
        if (slot < used.size()) used[slot] = false;
        fonts.erase(slot);
        return;
      }
      case kSelectObject:
        // Selecting a slot without a font, such as the pen's, leaves the current font alone. The
        // font is copied, so it outlasts the deletion of its slot.
        if (auto it = fonts.find(static_cast<uint16_t>(s16(0))); it != fonts.end()) font = it->second;
        return;
      case kSetTextColor:
        if (size >= 4) color = Get32(bytes, at);
        return;
      case kSetTextAlign: {
        // Centre (6) contains the bit of right (2), so centre is tested first.
        uint16_t mode = static_cast<uint16_t>(s16(0)) & kTaCenter;
        align = mode == kTaCenter ? Align::kCenter : mode == kTaRight ? Align::kRight : Align::kLeft;
        return;
      }
      case kMoveTo:
        y = s16(0);
        x = s16(1);
        return;
      case kLineTo: {
        PageLine line{x, y, s16(1), s16(0)};
        // The end of a line becomes the current position, so line records in a row continue from
        // one another.
        x = line.x2;
        y = line.y2;
        page.items.emplace_back(line);
        return;
      }
      case kExtTextOut: {
        if (size < 8) return;
        size_t length = static_cast<uint16_t>(s16(2));
        // Either of these option bits means that an 8-byte rectangle stands between the parameters
        // and the text.
        size_t text_at = 8 + ((static_cast<uint16_t>(s16(3)) & 0x0006) ? 8 : 0);
        if (text_at + length > size) return;
        PageText t;
        t.y = s16(0);
        t.x = s16(1);
        t.align = align;
        t.font = font;
        // Font records carry no colour, so it is set after the font has been copied.
        t.font.color = color;
        t.text = Latin1ToUtf8(bytes.substr(at + text_at, length));
        page.items.emplace_back(std::move(t));
        return;
      }
      case kStretchDib: {
        if (size < 22 + 40) return;
        PageBitmap b;
        b.height = s16(7);
        b.width = s16(8);
        b.y = s16(9);
        b.x = s16(10);
        size_t dib = at + 22;
        int w = static_cast<int32_t>(Get32(bytes, dib + 4));
        int h = static_cast<int32_t>(Get32(bytes, dib + 8));
        uint16_t bits = Get16(bytes, dib + 14);
        // Only 24-bit images are read; others are skipped and do not fail the page. A negative
        // height is valid and means that the top row comes first.
        if (bits != 24 || w <= 0 || h == 0 || w > 32767 || std::abs(h) > 32767) return;
        bool bottom_up = h > 0;
        h = std::abs(h);
        size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
        // Checked before the pixels are allocated, so a header that claims more rows than the
        // record holds costs no memory.
        if (22 + 40 + row * h > size) return;
        b.image.width = w;
        b.image.height = h;
        b.image.rgb.resize(static_cast<size_t>(w) * h * 3);
        for (int r = 0; r < h; ++r) {
          // Finds the stored row for image row `r`: with 10 rows stored bottom-up, image row 0 is
          // stored row 9.
          size_t src = dib + 40 + row * (bottom_up ? h - 1 - r : r);
          uint8_t* dst = b.image.rgb.data() + static_cast<size_t>(r) * w * 3;
          for (int c = 0; c < w; ++c) {
            dst[c * 3] = static_cast<uint8_t>(bytes[src + c * 3 + 2]);
            dst[c * 3 + 1] = static_cast<uint8_t>(bytes[src + c * 3 + 1]);
            dst[c * 3 + 2] = static_cast<uint8_t>(bytes[src + c * 3]);
          }
        }
        page.items.emplace_back(std::move(b));
        return;
      }
      default:
        return;
    }
  });
  // Items gathered before a malformed record are dropped with the page.
  if (!ok) return std::nullopt;
  return page;
}

// A file that cannot be opened and one that is no metafile both give nullopt.
std::optional<Page> ReadWmfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadWmf(bytes);
}

// Lengths are compared in Latin-1 bytes, and `placeholder` is matched against the raw record
// bytes. "Pagina 3 de 12" has 14 bytes and gets 7 blanks to fill the 21 of kPagePlaceholder.
int StampText(std::string& bytes, std::string_view placeholder, std::string_view text) {
  std::string latin = Utf8ToLatin1(text);
  if (latin.size() > placeholder.size()) return 0;
  latin.resize(placeholder.size(), ' ');
  int changed = 0;
  std::string_view view(bytes);
  std::vector<size_t> targets;
  WalkRecords(view, [&](uint16_t function, size_t at, size_t size) {
    if (function != kExtTextOut || size < 8) return;
    size_t length = Get16(view, at + 4);
    size_t text_at = 8 + ((Get16(view, at + 6) & 0x0006) ? 8 : 0);
    if (length == placeholder.size() && text_at + length <= size &&
        view.substr(at + text_at, length) == placeholder)
      targets.push_back(at + text_at);
  });
  // Overwriting in place keeps sizes and offsets valid, and the checksum covers only the placeable
  // header, so nothing else has to be updated.
  for (size_t at : targets) {
    std::memcpy(bytes.data() + at, latin.data(), latin.size());
    ++changed;
  }
  return changed;
}

}  // namespace koru::report
