// ZEB80:WINEXPEXCEL, the shared library's list exporter: a dialog where the
// clerk chooses one of the formats handed over and the file name, then the
// chosen columns of the rows are written (HTML, Excel, Word, ASCII text,
// XML or a print file) and the file goes to the file launcher.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/queue.h"
#include "platform/runtime/session.h"
#include "platform/zeb80/export_writers.h"

namespace koru {

// The dialog's title (followed by the export's title) and its texts.
inline constexpr std::string_view kExportTitle = "Exportar";
inline constexpr std::string_view kExportCaption = "Exportar";
inline constexpr std::string_view kExportNoFileText = "Debe indicar el archivo de exportación";
inline constexpr std::string_view kExportNoFolderText = "No existe la carpeta";
inline constexpr std::string_view kExportWriteFailedText = "No se pudo escribir el archivo";
inline constexpr std::string_view kExportReplaceText = "El archivo ya existe. ¿Desea reemplazarlo?";
inline constexpr std::string_view kExportOutsideFolderText =
    "Debe indicar un archivo dentro de su carpeta de trabajo";
inline constexpr std::string_view kExportNoFormatsText = "No hay formatos de exportación disponibles";

// Hands a written file to the clerk. Without one, the file goes to the
// screen's file offer.
using ExportFileOpener = std::function<void(ThreadContext& thread, const std::string& path)>;

// `columns` has rows of model::QHL6, `rows` of model::QDAT and `parameters`
// of model::Q6: column selector ("1,2,"), separator, language, three
// settings and the format list ("HTML|EXCEL|WORD|ASCII|XML|PRT|"). `mode`,
// `flag` and `option` are taken and not used. `file_base` is the default
// file name without its extension ("\" or "/" between folders). Where the
// screen has an output folder (a browser session), the file is named
// relative to it and written only inside it. Runs on the caller's thread;
// cancelled or unattended, nothing is written.
void WINEXPEXCEL(ThreadContext& thread, Queue& columns, Queue& rows, Queue& parameters, int16_t mode,
                 std::string_view title, uint8_t flag, std::optional<uint8_t> option = std::nullopt,
                 std::optional<std::string_view> file_base = std::nullopt, const ExportFileOpener& open = {});
// The same over rows that need not sit in memory (a spooled report).
void WINEXPEXCEL(ThreadContext& thread, Queue& columns, ExportRows& rows, Queue& parameters, int16_t mode,
                 std::string_view title, uint8_t flag, std::optional<uint8_t> option = std::nullopt,
                 std::optional<std::string_view> file_base = std::nullopt, const ExportFileOpener& open = {});

}  // namespace koru
