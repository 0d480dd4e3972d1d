// NOM2204V, the novelty report: the novelties of the period that the report
// parameters select, in their order, grouped by the report type, with a
// total per group and the running grand total in every page footer. The
// output-device dialog chooses what the run makes before its preview: a
// comma-separated text file (".zut"), numbered copies of the pages with an
// index file (".wqe"), e-mail of those pages. Every completed run then shows
// the preview, whose "Imprimir" prints as the run's printer settings say:
// for "Disco" the run's PDF into the file named, through CUPS where a
// printer is named, otherwise the PDF handed to the clerk's browser. The
// logo is read only from the module's picture folder.
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/report/page.h"

namespace koru {

inline constexpr std::string_view kNom2204vProcedure = "NOM2204V";
inline constexpr std::string_view kNom2204vKey = "nom2204v";
inline constexpr std::string_view kReportProgressTitle = "Generando Reportes...";
inline constexpr std::string_view kReportNotFound = " No ubicado";
inline constexpr std::string_view kReportIndexFirstLine =
    "#REPORT,AT(229,1979,8219,8292),PAPER(PAPER:USER,11000,11000)#DETAIL,AT(21,21,8240,167)";
inline constexpr std::string_view kReportBadFileText = "El nombre de archivo no es válido: ";
inline constexpr std::string_view kReportCaption = "Informe de Novedades";
inline constexpr std::string_view kReportLogoRefusedText =
    "El logo no está en la carpeta de imágenes; el informe sale sin logo: ";
inline constexpr std::string_view kReportLogoUnreadableText =
    "No se puede leer el logo (se usa el del módulo): ";
// The PDF that "Imprimir" hands to the clerk when there is no printer here.
inline constexpr std::string_view kReportPdfName = "nom2204v.pdf";

// The module's own logo: a framed mark, printed when the clerk names no
// picture or names one that is not there.
report::Image ReportBuiltInLogo();

// Runs the report on the caller's thread. GlobalResponse is completed when
// the report ran to its end, cancelled otherwise (dialog cancelled, right
// refused, Cancel pressed, a failed statement); only a completed run leaves
// files behind and shows the preview.
void NOM2204V(Module& module, ThreadContext& thread);

}  // namespace koru
