/*
 * Writes an export sheet as HTML, delimited text, XML, a fixed-width print listing, an Excel
 * workbook or a Word document. WriteExportFile creates a temporary file beside the target, lets
 * the writer of the chosen format fill it, and renames it over the target only when all went well.
 * The writers take each value through Cell, which turns it into display text, and go through the
 * rows in ascending order from 1. Failures travel as strings: empty means success, else the text
 * is the reason.
 */
#include "platform/zeb80/export_writers.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <system_error>

#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/value.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Excel's last row is 1,048,576; the first holds the headings.
constexpr size_t kExcelMaxDataRows = 1048575;
constexpr std::string_view kExcelSheetFallback = "Hoja1";
constexpr std::string_view kLineEnd = "\r\n";

std::string SystemError(int code) { return std::generic_category().message(code); }

// A date or time picture ("@d6.", "@t1"): the lists hand such values over
// as day or time numbers, which no reader of the file could use.
bool DateOrTimePicture(std::string_view picture) {
  // A letter must follow the @: "@d6." passes, a lone "@" does not.
  size_t at = picture.find_first_not_of(' ');
  return at != std::string_view::npos && picture.size() > at + 1 && picture[at] == '@' &&
         (picture[at + 1] == 'd' || picture[at + 1] == 'D' || picture[at + 1] == 't' ||
          picture[at + 1] == 'T');
}

std::string Cell(const ExportSheet& sheet, size_t row, const WrittenColumn& column) {
  const std::vector<Value>& values = sheet.rows->Row(row);
  // A column may point past the end of the row's values; its cell is then empty.
  if (column.source >= values.size()) return {};
  std::string text = Clip(ValueToText(values[column.source]));
  // Only bare digits are taken as a day or time number; text already formatted, such as
  // "01/02/2024", is left as it stands.
  if (DateOrTimePicture(column.picture) && !text.empty() &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int64_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    // Zero prints as an empty cell. Digits too many for 64 bits also come out empty, since
    // from_chars then leaves number at 0.
    return number == 0 ? std::string() : Clip(Format(Value{number}, column.picture));
  }
  return text;
}

size_t RowCount(const ExportSheet& sheet) { return sheet.rows ? sheet.rows->Count() : 0; }

// Decides alignment in the HTML, print and Word outputs, and whether Excel is offered a number or
// text.
bool NumericPicture(std::string_view picture) {
  size_t at = picture.find_first_not_of(' ');
  return at != std::string_view::npos && picture.size() > at + 1 && picture[at] == '@' &&
         (picture[at + 1] == 'n' || picture[at + 1] == 'N');
}

// A plain decimal number (an optional sign, digits, one point, an exponent).
bool ParseNumber(std::string_view text, double* number) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return false;
  text = text.substr(begin);
  // from_chars takes neither leading blanks nor a plus sign, so both are removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Keeps out the words "inf" and "nan", which from_chars would accept; "-inf" gets past this test
  // and is stopped by isfinite.
  if (text.empty() ||
      (!std::isdigit(static_cast<unsigned char>(text.front())) && text.front() != '-' && text.front() != '.'))
    return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
  // The whole text must be used up: "1,234.50" stops at the comma and is refused.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(*number);
}

// --- UTF-8 ------------------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `at` and advances past it; an invalid sequence
// gives U+FFFD and advances one byte.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  // Needs at < text.size(). The lead byte's high bits give the length: 0xC3 is 110 00011, so two
  // bytes; a continuation byte, or 0xF8 and above, gives 0.
  unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  // The mask strips the length bits. For "ñ", C3 B1: 0xC3 & 0x1F is 3, and (3 << 6) | 0x31 is
  // 0xF1.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at + i]);
    // Stepping over the lead byte alone lets the byte that broke the sequence start a character of
    // its own.
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // The least code point that needs each length, indexed by length: C0 AF decodes to 0x2F, below
  // 0x80, and so is replaced. All bytes of such a sequence are passed over.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  at += length;
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

// The reverse of NextCodePoint: U+20AC becomes E2 82 AC. It does no checking, so callers pass only
// what NextCodePoint gave.
void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Characters an XML document may hold.
bool XmlChar(char32_t cp) {
  // Leaves out the other control characters, the surrogates, U+FFFE and U+FFFF. No upper bound is
  // needed, as NextCodePoint gives nothing above 0x10FFFF.
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
}

// Text for HTML and XML content and attributes: markup characters escaped,
// characters a document may not hold dropped, invalid bytes replaced.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    char32_t cp = NextCodePoint(text, at);
    switch (cp) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // An invalid byte arrives as U+FFFD, which passes, so it shows as a replacement mark
        // instead of vanishing.
        if (XmlChar(cp)) AppendCodePoint(out, cp);
    }
  }
  return out;
}

// The characters XML allows at the start of a name, less the colon, which would read as a
// namespace prefix: "A:B" becomes "A_B".
bool NameStartChar(char32_t cp) {
  return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == '_' || (cp >= 0xC0 && cp <= 0xD6) ||
         (cp >= 0xD8 && cp <= 0xF6) || (cp >= 0xF8 && cp <= 0x2FF) || (cp >= 0x370 && cp <= 0x37D) ||
         (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) || (cp >= 0x2070 && cp <= 0x218F) ||
         (cp >= 0x2C00 && cp <= 0x2FEF) || (cp >= 0x3001 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFDCF) ||
         (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

bool NameChar(char32_t cp) {
  return NameStartChar(cp) || cp == '-' || cp == '.' || (cp >= '0' && cp <= '9') || cp == 0xB7 ||
         (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x203F && cp <= 0x2040);
}

// The element name of a column: its heading with every character that a
// name may not hold turned into "_" ("Centro de Costo" gives
// "Centro_de_Costo"); "Columna<n>" for an empty heading; a repeated name
// gets "_<n>".
std::vector<std::string> ElementNames(const std::vector<WrittenColumn>& columns) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string_view title = columns[i].title;
    std::string name;
    size_t at = 0;
    while (at < title.size()) {
      char32_t cp = NextCodePoint(title, at);
      bool fits = name.empty() ? NameStartChar(cp) : NameChar(cp);
      // A character allowed inside a name but not at its start is kept behind an underscore:
      // "2024" gives "_2024".
      if (!fits && name.empty() && NameChar(cp)) name += '_', fits = true;
      if (fits)
        AppendCodePoint(name, cp);
      else
        name += '_';
    }
    std::string number = std::to_string(i + 1);
    if (name.empty()) name = "Columna" + number;
    // XML reserves names that begin with these letters in any case.
    if (Lower(name.substr(0, 3)) == "xml") name = "_" + name;
    // The number is the column's position, not a count of repeats: "Total" in columns 1 and 4
    // gives "Total" and "Total_4".
    if (taken.count(name)) name += "_" + number;
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

// A text cut or padded with blanks to `width` code points.
std::string Fitted(std::string_view text, size_t width, bool right) {
  // Counts code points, not bytes, so that accented text lines up: "año" is 3 wide but 4 bytes,
  // and at width 5 gets two blanks.
  std::string cut = Utf8Prefix(text, width);
  size_t have = Utf8Length(cut);
  std::string pad(width > have ? width - have : 0, ' ');
  return right ? pad + cut : cut + pad;
}

// --- output files ----------------------------------------------------------------

// A file written through stdio that remembers the first failure.
class TextOut {
 public:
  // Takes over the file: the destructor closes it unless Close or Release came first.
  explicit TextOut(FILE* file) : file_(file) {}
  ~TextOut() {
    if (file_) std::fclose(file_);
  }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void Write(std::string_view text) {
    // After a failure later writes do nothing, so the writers need not check each call; Close
    // returns the reason.
    if (!file_ || error_ != 0 || text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) error_ = errno ? errno : EIO;
  }
  // Flushes and closes; empty, or the reason of the first failure.
  std::string Close() {
    if (!file_) return error_ ? SystemError(error_) : "";
    // stdio buffers, so a full disk may show only at the flush or the close. fclose runs even
    // after an error, since it also frees the file.
    if (std::fflush(file_) != 0 && error_ == 0) error_ = errno ? errno : EIO;
    if (std::ferror(file_) && error_ == 0) error_ = EIO;
    if (std::fclose(file_) != 0 && error_ == 0) error_ = errno ? errno : EIO;
    file_ = nullptr;
    return error_ ? SystemError(error_) : "";
  }
  FILE* file() { return file_; }
  // Gives the file up to a new owner.
  void Release() { file_ = nullptr; }

 private:
  FILE* file_;
  int error_ = 0;
};

std::string WriteHtml(const ExportSheet& sheet, TextOut& out) {
  std::string title = Escaped(sheet.title);
  out.Write("<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
  out.Write(title);
  out.Write(
      "</title>\n<style>table{border-collapse:collapse}th,td{border:1px solid #999;padding:2px 6px}"
      "th{background:#eee}td.n{text-align:right}</style>\n</head>\n<body>\n<h1>");
  out.Write(title);
  out.Write("</h1>\n<table>\n<thead>\n<tr>");
  for (const WrittenColumn& c : sheet.columns) out.Write("<th>" + Escaped(c.title) + "</th>");
  out.Write("</tr>\n</thead>\n<tbody>\n");
  std::vector<bool> numeric;
  for (const WrittenColumn& c : sheet.columns) numeric.push_back(NumericPicture(c.picture));
  std::string line;
  // Each row is built and written before the next, so the text held here does not grow with the
  // row count.
  for (size_t r = 1; r <= RowCount(sheet); ++r) {
    line = "<tr>";
    for (size_t i = 0; i < sheet.columns.size(); ++i) {
      line += numeric[i] ? "<td class=\"n\">" : "<td>";
      line += Escaped(Cell(sheet, r, sheet.columns[i]));
      line += "</td>";
    }
    line += "</tr>\n";
    out.Write(line);
  }
  out.Write("</tbody>\n</table>\n</body>\n</html>\n");
  return out.Close();
}

// A field of the text file: quoted, with its quotes doubled, when it holds
// the separator, a quote or a line break.
std::string AsciiField(const std::string& text, const std::string& separator) {
  // An empty separator is left out of the test, since find would match it everywhere and quote
  // every field. As an example, 5" x comes out as "5"" x".
  bool quote = text.find_first_of("\"\r\n") != std::string::npos ||
               (!separator.empty() && text.find(separator) != std::string::npos);
  if (!quote) return text;
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

std::string WriteAscii(const ExportSheet& sheet, TextOut& out) {
  std::string line;
  for (size_t i = 0; i < sheet.columns.size(); ++i) {
    if (i > 0) line += sheet.separator;
    line += AsciiField(sheet.columns[i].title, sheet.separator);
  }
  out.Write(line + std::string(kLineEnd));
  for (size_t r = 1; r <= RowCount(sheet); ++r) {
    line.clear();
    for (size_t i = 0; i < sheet.columns.size(); ++i) {
      if (i > 0) line += sheet.separator;
      line += AsciiField(Cell(sheet, r, sheet.columns[i]), sheet.separator);
    }
    out.Write(line + std::string(kLineEnd));
  }
  return out.Close();
}

std::string WriteXml(const ExportSheet& sheet, TextOut& out) {
  // Shared by the column list and the rows, so a reader can match each element to its heading. The
  // names need no escaping: ElementNames leaves no markup character in them.
  std::vector<std::string> names = ElementNames(sheet.columns);
  out.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Exportacion titulo=\"" + Escaped(sheet.title) +
            "\">\n<Columnas>\n");
  for (size_t i = 0; i < sheet.columns.size(); ++i) {
    const WrittenColumn& c = sheet.columns[i];
    out.Write("<Columna numero=\"" + std::to_string(i + 1) + "\" elemento=\"" + names[i] + "\" titulo=\"" +
              Escaped(c.title) + "\" longitud=\"" + std::to_string(c.width) + "\" picture=\"" +
              Escaped(c.picture) + "\"/>\n");
  }
  out.Write("</Columnas>\n<Filas>\n");
  std::string element;
  for (size_t r = 1; r <= RowCount(sheet); ++r) {
    element = "<Fila>";
    for (size_t i = 0; i < sheet.columns.size(); ++i) {
      element += "<" + names[i] + ">";
      element += Escaped(Cell(sheet, r, sheet.columns[i]));
      element += "</" + names[i] + ">";
    }
    element += "</Fila>\n";
    out.Write(element);
  }
  out.Write("</Filas>\n</Exportacion>\n");
  return out.Close();
}

std::string WritePrint(const ExportSheet& sheet, TextOut& out) {
  std::vector<size_t> widths;
  std::vector<bool> numeric;
  for (const WrittenColumn& c : sheet.columns) {
    // Without a width of its own a column is as wide as its heading, and at least 1 so that the
    // rule still shows it.
    widths.push_back(c.width > 0 ? static_cast<size_t>(c.width) : std::max<size_t>(1, Utf8Length(c.title)));
    numeric.push_back(NumericPicture(c.picture));
  }
  auto emit = [&](std::string line) { out.Write(Clip(std::move(line)) + std::string(kLineEnd)); };
  emit(sheet.title);
  emit("");
  std::string line, rule;
  for (size_t i = 0; i < sheet.columns.size(); ++i) {
    if (i > 0) line += ' ', rule += ' ';
    // Headings follow the alignment of their values and, like them, are cut at the column width.
    line += Fitted(sheet.columns[i].title, widths[i], numeric[i]);
    rule += std::string(widths[i], '-');
  }
  emit(line);
  emit(rule);
  for (size_t r = 1; r <= RowCount(sheet); ++r) {
    line.clear();
    for (size_t i = 0; i < sheet.columns.size(); ++i) {
      if (i > 0) line += ' ';
      line += Fitted(Cell(sheet, r, sheet.columns[i]), widths[i], numeric[i]);
    }
    emit(line);
  }
  return out.Close();
}

// --- Excel -----------------------------------------------------------------------------

// A sheet name Excel takes: none of []:*?/\, at most 31 characters, not
// empty; the title when it gives one.
std::string SheetName(std::string_view title) {
  std::string name;
  for (char ch : title)
    if (std::string_view("[]:*?/\\").find(ch) == std::string_view::npos) name += ch;
  // Forbidden characters go before the cut, so the 31 counts only those kept: "Ventas 01/02" gives
  // "Ventas 0102".
  name = Clip(Utf8Prefix(Left(name), 31));
  // Excel also refuses an apostrophe at either end of a name.
  if (name.empty() || name.front() == '\'' || name.back() == '\'') return std::string(kExcelSheetFallback);
  return name;
}

std::string WriteExcel(const ExportSheet& sheet, const fs::path& path) {
  if (RowCount(sheet) > kExcelMaxDataRows)
    return "Excel admite como máximo " + std::to_string(kExcelMaxDataRows) + " filas";
  lxw_workbook_options options = {};
  // Each row is flushed to disk when a later one starts, so rows must be written in ascending
  // order and cannot be revisited.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  if (!book) return SystemError(errno ? errno : EIO);
  std::string name = SheetName(sheet.title);
  lxw_worksheet* page = workbook_add_worksheet(book, name.c_str());
  if (!page) page = workbook_add_worksheet(book, std::string(kExcelSheetFallback).c_str());
  lxw_format* heading = workbook_add_format(book);
  format_set_bold(heading);
  std::vector<bool> numeric;
  for (size_t i = 0; i < sheet.columns.size(); ++i) {
    const WrittenColumn& c = sheet.columns[i];
    auto column = static_cast<lxw_col_t>(i);
    // The wider of column and heading, held between 4 and 100: a width of 2 under a 3-letter
    // heading gives 4, and 5 with the extra character.
    double width = std::clamp<double>(std::max<double>(c.width, Utf8Length(c.title)), 4, 100);
    worksheet_set_column(page, column, column, width + 1, nullptr);
    numeric.push_back(NumericPicture(c.picture));
  }
  std::string failure;
  auto check = [&](lxw_error error) {
    if (error != LXW_NO_ERROR && failure.empty()) failure = lxw_strerror(error);
  };
  for (size_t i = 0; i < sheet.columns.size(); ++i)
    check(
        worksheet_write_string(page, 0, static_cast<lxw_col_t>(i), sheet.columns[i].title.c_str(), heading));
  for (size_t r = 1; r <= RowCount(sheet) && failure.empty(); ++r) {
    // Sheet rows count from 0 and the headings take row 0, so data row r lands on sheet row r.
    auto row = static_cast<lxw_row_t>(r);
    for (size_t i = 0; i < sheet.columns.size(); ++i) {
      std::string text = Cell(sheet, r, sheet.columns[i]);
      if (text.empty()) continue;
      auto column = static_cast<lxw_col_t>(i);
      double number = 0;
      // In a numeric column, text that does not parse is still written, as text, so a value such
      // as "1,234.50" is not lost.
      if (numeric[i] && ParseNumber(text, &number))
        check(worksheet_write_number(page, row, column, number, nullptr));
      else
        check(worksheet_write_string(page, row, column, text.c_str(), nullptr));
    }
  }
  // Closing writes the file and frees the workbook, so it runs after a failure too; the earlier
  // failure is the one returned.
  lxw_error closed = workbook_close(book);
  if (!failure.empty()) return failure;
  if (closed != LXW_NO_ERROR) return lxw_strerror(closed);
  return {};
}

// --- Word ------------------------------------------------------------------------------

constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";
constexpr std::string_view kPackageRelations =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Leads from the document to its styles; without it the defaults in kStyles would not apply.
constexpr std::string_view kDocumentRelations =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";
// The document's defaults: 8-point Arial, paragraphs without spacing, so
// that the cells need no formatting of their own.
constexpr std::string_view kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults>"
    "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
    "<w:sz w:val=\"16\"/><w:szCs w:val=\"16\"/><w:lang w:val=\"es-ES\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
    "</w:pPr></w:pPrDefault></w:docDefaults></w:styles>";

// A4 in twentieths of a point, with margins of 2 cm.
constexpr int kPageShort = 11906;
constexpr int kPageLong = 16838;
// 2 cm is 1134 twips at 567 to the centimetre, leaving 9638 across upright and 14570 in landscape.
constexpr int kPageMargin = 1134;
constexpr int kTwipsPerCharacter = 100;  // at the 8-point text of the table

// Empty text still yields a paragraph, as a table cell must hold one. The preserve attribute keeps
// leading and repeated blanks.
std::string WordParagraph(std::string_view text, bool bold, bool right) {
  std::string p = right ? "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" : "<w:p>";
  if (!text.empty()) {
    p +=
        bold ? "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" : "<w:r><w:t xml:space=\"preserve\">";
    p += Escaped(text);
    p += "</w:t></w:r>";
  }
  return p + "</w:p>";
}

// word/document.xml: the title and a table with a heading row repeated on
// every page; landscape when the columns do not fit upright.
std::string WriteWordDocument(const ExportSheet& sheet, TextOut& out) {
  std::vector<int> widths;
  std::vector<bool> numeric;
  long total = 0;
  for (const WrittenColumn& c : sheet.columns) {
    // At least 4 characters; a heading counts for no more than 12, so a long one wraps instead of
    // widening its column. Width 0 with a 20-letter heading gives 12, or 1200 twips.
    int chars = std::max<int>({c.width, 4, static_cast<int>(std::min<size_t>(Utf8Length(c.title), 12))});
    widths.push_back(chars * kTwipsPerCharacter);
    total += widths.back();
    numeric.push_back(NumericPicture(c.picture));
  }
  // Ten columns of 1000 twips make 10000, over the 9638 available upright, so the page turns; they
  // then fit in 14570 as they are.
  bool landscape = total > kPageShort - 2 * kPageMargin;
  int room = (landscape ? kPageLong : kPageShort) - 2 * kPageMargin;
  // Shrinks in proportion: at a total of 20000 a column of 1000 becomes 1000 * 14570 / 20000 =
  // 728. The floor of 200 can leave the sum above the room.
  if (total > room)
    for (int& w : widths) w = std::max<int>(200, static_cast<int>(static_cast<long>(w) * room / total));

  out.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>");
  out.Write(WordParagraph(sheet.title, true, false));
  std::string border = " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"999999\"/>";
  out.Write("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders><w:top" + border + "<w:left" +
            border + "<w:bottom" + border + "<w:right" + border + "<w:insideH" + border + "<w:insideV" +
            border + "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>");
  for (int w : widths) out.Write("<w:gridCol w:w=\"" + std::to_string(w) + "\"/>");
  out.Write("</w:tblGrid>");
  // The heading row gives the widths; the fixed layout keeps them for the rows.
  std::string row = "<w:tr><w:trPr><w:tblHeader/></w:trPr>";
  for (size_t i = 0; i < sheet.columns.size(); ++i)
    row += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(widths[i]) + "\" w:type=\"dxa\"/></w:tcPr>" +
           WordParagraph(sheet.columns[i].title, true, false) + "</w:tc>";
  out.Write(row + "</w:tr>");
  for (size_t r = 1; r <= RowCount(sheet); ++r) {
    row = "<w:tr>";
    for (size_t i = 0; i < sheet.columns.size(); ++i)
      row += "<w:tc>" + WordParagraph(Cell(sheet, r, sheet.columns[i]), false, numeric[i]) + "</w:tc>";
    out.Write(row + "</w:tr>");
  }
  // Width and height are swapped for landscape, since the orient attribute alone does not turn the
  // sheet.
  std::string size = landscape ? "<w:pgSz w:w=\"" + std::to_string(kPageLong) + "\" w:h=\"" +
                                     std::to_string(kPageShort) + "\" w:orient=\"landscape\"/>"
                               : "<w:pgSz w:w=\"" + std::to_string(kPageShort) + "\" w:h=\"" +
                                     std::to_string(kPageLong) + "\"/>";
  std::string margin = std::to_string(kPageMargin);
  out.Write("</w:tbl><w:p/><w:sectPr>" + size + "<w:pgMar w:top=\"" + margin + "\" w:right=\"" + margin +
            "\" w:bottom=\"" + margin + "\" w:left=\"" + margin +
            "\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>");
  // The file is flushed but left open: closing an unnamed temporary file would delete it before
  // WriteWord has read it. ferror also catches a write that failed earlier.
  if (FILE* f = out.file()) {
    if (std::fflush(f) != 0 || std::ferror(f)) return SystemError(errno ? errno : EIO);
  }
  return {};
}

std::string ZipError(zip_t* archive) {
  const char* text = zip_strerror(archive);
  return text ? text : "zip";
}

std::string WriteWord(const ExportSheet& sheet, const fs::path& path) {
  // The document part is written to an unnamed temporary file first, so
  // that a long list is not held in memory a second time.
  FILE* document = std::tmpfile();
  if (!document) return SystemError(errno ? errno : EIO);
  TextOut out(document);
  std::string failure = WriteWordDocument(sheet, out);
  if (!failure.empty()) return failure;

  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // With no archive to ask, the message has to be built from the code.
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    failure = zip_error_strerror(&error);
    zip_error_fini(&error);
    return failure;
  }
  // Adds one part or, after a failure, drops it. An added source belongs to the archive; one that
  // was not added has to be freed here.
  auto add = [&](const char* name, zip_source_t* source) {
    if (!failure.empty()) {
      if (source) zip_source_free(source);
      return;
    }
    if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      failure = ZipError(archive);
      if (source) zip_source_free(source);
    }
  };
  // The last argument, 0, leaves the buffer with the caller. It must last until zip_close has read
  // it, which these constants do.
  add("[Content_Types].xml", zip_source_buffer(archive, kContentTypes.data(), kContentTypes.size(), 0));
  add("_rels/.rels", zip_source_buffer(archive, kPackageRelations.data(), kPackageRelations.size(), 0));
  add("word/_rels/document.xml.rels",
      zip_source_buffer(archive, kDocumentRelations.data(), kDocumentRelations.size(), 0));
  add("word/styles.xml", zip_source_buffer(archive, kStyles.data(), kStyles.size(), 0));
  // The source owns the temporary file from here on, and reads it from the start.
  std::rewind(out.file());
  // Offset 0 and length -1 take the file to its end. If no source is made, out keeps the file and
  // closes it.
  zip_source_t* part = zip_source_filep(archive, out.file(), 0, -1);
  if (part) out.Release();
  add("word/document.xml", part);
  // The archive is written only here. A failed close leaves it open, so zip_discard has to free
  // it.
  if (failure.empty() && zip_close(archive) < 0) failure = ZipError(archive);
  if (!failure.empty()) zip_discard(archive);
  return failure;
}

// --- the file --------------------------------------------------------------------------

// Creates an empty file of a fresh name beside `path`, hidden from the
// folder's listing by its leading point.
std::string CreateTemporary(const fs::path& path, fs::path* temporary, int* descriptor) {
  std::random_device entropy;
  std::mt19937_64 random((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    // The same folder keeps the later rename within one file system, where it can replace the
    // target in one step.
    fs::path candidate = path.parent_path() / ("." + path.filename().string() + suffix + ".tmp");
    // O_EXCL makes the call fail if the name exists, so no other file is overwritten. The umask
    // narrows 0666, giving the export ordinary permissions.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *temporary = candidate;
      *descriptor = fd;
      return {};
    }
    // Only a name already taken is worth another try; any other error ends the search at once.
    if (errno != EEXIST) return SystemError(errno);
  }
  return SystemError(EEXIST);
}

}  // namespace

// An unlisted format gets the first entry, so the list must not be empty.
const ExportFormatInfo& FormatInfo(ExportFormat format) {
  for (const ExportFormatInfo& info : kExportFormats)
    if (info.format == format) return info;
  return kExportFormats.front();
}

std::string WriteExportFile(ExportFormat format, const ExportSheet& sheet, const fs::path& path) {
  fs::path temporary;
  int descriptor = -1;
  std::string failure = CreateTemporary(path, &temporary, &descriptor);
  if (!failure.empty()) return failure;
  if (format == ExportFormat::kExcel || format == ExportFormat::kWord) {
    // These libraries write the file by its name.
    ::close(descriptor);
    failure = format == ExportFormat::kExcel ? WriteExcel(sheet, temporary) : WriteWord(sheet, temporary);
  } else {
    // On success the stream owns the descriptor; on failure it must still be closed.
    FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
      failure = SystemError(errno);
      ::close(descriptor);
    } else {
      TextOut out(file);
      switch (format) {
        case ExportFormat::kHtml:
          failure = WriteHtml(sheet, out);
          break;
        case ExportFormat::kAscii:
          failure = WriteAscii(sheet, out);
          break;
        case ExportFormat::kXml:
          failure = WriteXml(sheet, out);
          break;
        default:
          failure = WritePrint(sheet, out);
          break;
      }
    }
  }
  std::error_code ec;
  if (failure.empty()) {
    // The target is touched only here, after the writer has closed its file, so a failure before
    // this leaves an earlier export as it was.
    fs::rename(temporary, path, ec);
    if (ec) failure = ec.message();
  }
  // The reason is already copied, so ec can be reused and an error of the removal is ignored.
  if (!failure.empty()) fs::remove(temporary, ec);
  return failure;
}

}  // namespace koru
