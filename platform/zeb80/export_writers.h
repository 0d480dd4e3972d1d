// The file writers of the list exporter: one table (headings and rows of
// text) written as HTML, Excel (.xlsx), Word (.docx), ASCII text, XML or a
// print file of fixed columns. Every format is UTF-8; the ASCII and print
// files end their lines in CR LF, which every desktop's tools read.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/queue.h"

namespace koru {

enum class ExportFormat { kHtml, kExcel, kWord, kAscii, kXml, kPrint };

struct ExportFormatInfo {
  ExportFormat format;
  std::string_view code;       // as the format list names it
  std::string_view text;       // as the dialog shows it
  std::string_view extension;  // of the file written
};
inline constexpr std::array<ExportFormatInfo, 6> kExportFormats = {{
    {ExportFormat::kHtml, "HTML", "HTML", ".html"},
    {ExportFormat::kExcel, "EXCEL", "Excel", ".xlsx"},
    {ExportFormat::kWord, "WORD", "Word", ".docx"},
    {ExportFormat::kAscii, "ASCII", "Texto ASCII", ".txt"},
    {ExportFormat::kXml, "XML", "XML", ".xml"},
    {ExportFormat::kPrint, "PRT", "Archivo de impresión", ".prn"},
}};
const ExportFormatInfo& FormatInfo(ExportFormat format);

// One written column: its heading, width in characters, display picture
// (a numeric "@n" picture makes Excel cells numbers and print columns
// right-aligned) and the index of its value in each row.
struct WrittenColumn {
  std::string title;
  int width = 0;
  std::string picture;
  size_t source = 0;
};

// The rows an export writes. A writer reads them in order from the first,
// and may read them again from the first.
class ExportRows {
 public:
  virtual ~ExportRows() = default;
  virtual size_t Count() const = 0;
  // How many values each row holds.
  virtual size_t Cells() const = 0;
  // The values of row `row` (from 1, in range); valid until the next call.
  virtual const std::vector<Value>& Row(size_t row) = 0;
};

// The rows of an in-memory queue.
class QueueExportRows final : public ExportRows {
 public:
  explicit QueueExportRows(const Queue& queue) : queue_(queue) {}
  size_t Count() const override { return queue_.Records(); }
  size_t Cells() const override { return queue_.buffer().fields().size(); }
  const std::vector<Value>& Row(size_t row) override { return queue_.RowValues(row); }

 private:
  const Queue& queue_;
};

// What is written: the title, the columns in order, and the rows, whose
// values are read by each column's source index and written as text with
// trailing blanks removed.
struct ExportSheet {
  std::string title;
  std::vector<WrittenColumn> columns;
  ExportRows* rows = nullptr;
  std::string separator = ";";  // ASCII text
};

// Writes `sheet` to `path` through a temporary file in the same folder that
// replaces `path` only when complete. Empty on success; otherwise the reason,
// and nothing is left under either name.
std::string WriteExportFile(ExportFormat format, const ExportSheet& sheet, const std::filesystem::path& path);

}  // namespace koru
