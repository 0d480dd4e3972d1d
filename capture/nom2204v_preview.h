// The novelty report's preview: the class library's print preview with the
// menu command "Exportacion", which hands the rows the run printed (spooled
// to a temporary file as they print) to the shared exporter.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frame/module.h"
#include "model/nvn.h"
#include "platform/report/print_preview.h"
#include "platform/zeb80/export_spool.h"

namespace koru {

inline constexpr std::string_view kReportExportCommand = "?Exportacion";
inline constexpr std::string_view kReportExportCommandText = "Exportacion";
inline constexpr std::string_view kReportExportTitle = "Report the NVN";
// The exporter's formats for the report: every list format but the print file.
inline constexpr std::string_view kReportExportFormats = "HTML|EXCEL|WORD|ASCII|XML|";
inline constexpr std::string_view kReportExportLost =
    "No se pudieron guardar las filas del informe para exportarlas";
// The values of an export row the report fills.
inline constexpr size_t kReportExportCells = 10;

// The export row of the printed novelty: the group value and description,
// employee, name, concept, hours, value, the two dates as stored day
// numbers and the cost centre.
std::vector<std::string> ReportExportRow(std::string_view campo, std::string_view descripcion,
                                         const model::NVN& nvn, std::string_view apenmb);

class ReportPreview final : public report::PrintPreviewClass {
 public:
  // `rows` holds every row the run printed, in print order; it must outlive
  // the preview.
  ReportPreview(Module& module, ThreadContext& thread, std::vector<std::filesystem::path> pages,
                ExportSpool& rows, Printer print);

  void Open() override;
  int TakeEvent() override;

 private:
  void Export();

  Module& module_;
  ExportSpool& rows_;
};

}  // namespace koru
