/*
 * Adds a data export to the print preview: a menu command that hands the report's spooled rows to
 * WINEXPEXCEL. Opening the window registers the command, and the event handler starts the export
 * once that command is accepted. The export describes its columns and parameters in two local
 * queues, while the cells come from the spool. Cell order, heading order and the column list in
 * the parameters must agree, since cells carry no column number.
 */
#include "capture/nom2204v_preview.h"

#include <algorithm>

#include "capture/nom2204v.h"
#include "frame/abrir_archivo.h"
#include "model/q6.h"
#include "model/qhl6.h"
#include "platform/runtime/event.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/win_exp_excel.h"

namespace koru {
namespace {

// The export's columns: number, title, width and picture.
struct ExportHeading {
  int id;
  std::string_view title;
  int width;
  std::string_view picture;
};
constexpr ExportHeading kExportHeadings[] = {
    {1, "campo", 100, "@s16"},
    {2, "descripcion", 100, "@s50"},
    {3, "EMPLEADO", 100, "@s20"},
    {4, "apeNmb", 100, "@S20"},
    {5, "CONCEPTO", 100, "@s4"},
    {6, "HORAS", 100, "@n9.2"},
    {7, "VALOR", 100, "@n13.2"},
    {8, "FECHA DEL PERIODO DE LIQUIDACIóN", 100, "@d6."},
    {9, "FECHA DE GRABACIóN", 100, "@d6."},
    {10, "CENTRO DE COSTO", 100, "@s20"},
};
// The parameter queue's entries, in order.
constexpr std::string_view kExportParameters[] = {
    "1,2,3,4,5,6,7,8,9,10,", ";", "Spanish", "", "1", "", "10", kReportExportFormats, "REPORT"};

}  // namespace

// Builds one row whose cell n belongs to heading n, so VALOR, the seventh cell, falls under column
// 7. Table text is clipped here; campo, descripcion and apenmb are copied as passed.
std::vector<std::string> ReportExportRow(std::string_view campo, std::string_view descripcion,
                                         const model::NVN& nvn, std::string_view apenmb) {
  return {std::string(campo),
          std::string(descripcion),
          Clip(nvn.EMPLEADO.value()),
          std::string(apenmb),
          Clip(nvn.CONCEPTO.value()),
          ValueToText(nvn.HORAS.ToValue()),
          ValueToText(nvn.VALOR.ToValue()),
          ValueToText(nvn.F_P_LIQ.ToValue()),
          ValueToText(nvn.F_NOVEDAD.ToValue()),
          Clip(nvn.CCOSTO.value())};
}

ReportPreview::ReportPreview(Module& module, ThreadContext& thread, std::vector<std::filesystem::path> pages,
                             ExportSpool& rows, Printer print)
    : PrintPreviewClass(thread, std::move(pages), module.work_folder(), std::move(print)),
      module_(module),
      rows_(rows) {}

void ReportPreview::Open() {
  PrintPreviewClass::Open();
  AddMenuCommand(std::string(kReportExportCommand), std::string(kReportExportCommandText));
  // The module's translator, as on every window of the module.
  AddItem(module_.TextTranslator);
}

int ReportPreview::TakeEvent() {
  int level = PrintPreviewClass::TakeEvent();
  // The zero test keeps an event without a field from matching should Feq yield 0.
  if (event_id() == event::kAccepted && field() != 0 && field() == Feq(kReportExportCommand)) Export();
  return level;
}

void ReportPreview::Export() {
  // A failed spool ends the export with a message before anything is handed on.
  if (!rows_.ok()) {
    Message(std::string(kReportExportLost), std::string(kReportCaption), MessageIcon::kExclamation);
    return;
  }
  // Record buffer for the queue: each pass sets all four fields before Add, so no value carries
  // over from the previous heading.
  model::QHL6 qhl;
  Queue columns(qhl);
  for (const ExportHeading& h : kExportHeadings) {
    qhl.ID = h.id;
    qhl.NOMBRE = h.title;
    qhl.LONGITUD = h.width;
    qhl.PICT = h.picture;
    columns.Add();
  }
  model::Q6 q;
  Queue parameters(q);
  // Empty entries are added too, which keeps later ones in position.
  for (std::string_view entry : kExportParameters) {
    q.FIELDPAR = entry;
    parameters.Add();
  }
  std::string key(kNom2204vKey);
  std::replace(key.begin(), key.end(), ':', '_');
  std::string base = Clip(module_.current_folder().string()) + "\\" + key;
  // The callback captures this number by value, so it holds no pointer to the preview.
  int window_id = window().id();
  WINEXPEXCEL(thread(), columns, rows_, parameters, 0, kReportExportTitle, uint8_t{1}, std::nullopt,
              std::string_view(base),
              [window_id](ThreadContext& t, const std::string& path) { ABRIR_ARCHIVO(t, window_id, path); });
}

}  // namespace koru
