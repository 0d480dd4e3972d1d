// Printing a report's PDF. A run prints with settings of its own (the
// printer, the copies, the switch that sends the print stream to a file), so
// nothing one run switches carries over to the next. The PDF goes through
// CUPS (`lp`, run without a shell) when a printer is named and lp is
// installed; otherwise the caller hands it to the clerk's browser.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace koru::report {

// The settings-file section and entry that name the module's printer.
inline constexpr std::string_view kPrinterSection = "Impresora";
inline constexpr std::string_view kPrinterNameEntry = "Nombre";
inline constexpr std::string_view kBadPrinterText = "El nombre de la impresora no es válido: ";
inline constexpr std::string_view kPrintFailedText = "No se pudo imprimir en ";

struct PrinterSettings {
  std::string printer;  // the CUPS printer; empty: none named
  int copies = 1;
  // The print stream goes to `file` instead of a printer.
  bool to_file = false;
  std::filesystem::path file;
};

// Whether `name` can be handed to lp as a printer: not empty, not taken for
// an option (a leading '-'), no control characters.
bool ValidPrinterName(std::string_view name);

// The lp program in the folders of `search_path` (as PATH lists them);
// empty when there is none.
std::filesystem::path FindLp(std::string_view search_path);

enum class PrintOutcome {
  kPrinted,    // written to the file, or accepted by lp
  kToBrowser,  // no printer to print on here: the caller hands the PDF on
  kFailed,
};

struct PrintResult {
  PrintOutcome outcome = PrintOutcome::kFailed;
  std::string error;  // what to show the clerk when it failed
};

// Prints `pdf` as `settings` say: into the file for the file switch; with
// `lp -d PRINTER [-n COPIES] PDF` when a printer is named and lp is found in
// the PATH of the process; otherwise answers kToBrowser.
PrintResult PrintPdf(const PrinterSettings& settings, const std::filesystem::path& pdf);

}  // namespace koru::report
