// O_GETDEV, the suite's output-device dialog: the clerk chooses where a
// report goes (screen preview, printer, text file, disk through the generic
// printer, page pictures, e-mail), the output file, the copies, the
// orientation, the logo and an own font. Accepted, the choices are left in
// the ZEB globals; cancelled, they stay as they were and GlobalRequest is
// left at kDeviceCancelledRequest.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/zeb.h"
#include "platform/runtime/session.h"

namespace koru {

inline constexpr std::string_view kGetDevTitle = "Dispositivo de Salida";
// The destinations, as ZEB:DESTINO holds them.
inline constexpr std::string_view kDestinationPreview = "Pantalla";
inline constexpr std::string_view kDestinationPrinter = "Impresora";
inline constexpr std::string_view kDestinationFile = "Archivo";
inline constexpr std::string_view kDestinationDisk = "Disco";
inline constexpr std::string_view kDestinationPages = "MetaFile";
inline constexpr std::string_view kDestinationMail = "Email";
inline constexpr std::array<std::string_view, 6> kDestinations = {kDestinationPreview, kDestinationPrinter,
                                                                  kDestinationFile,    kDestinationDisk,
                                                                  kDestinationPages,   kDestinationMail};
// What GlobalRequest holds after a cancelled dialog.
inline constexpr uint8_t kDeviceCancelledRequest = 2;
// The messages of the dialog's checks, and their caption.
inline constexpr std::string_view kGetDevNoFileText = "Debe indicar el archivo de salida";
inline constexpr std::string_view kGetDevNoFontText = "Debe indicar el tipo de letra";
inline constexpr std::string_view kGetDevCheckCaption = "Revise";

// Runs the dialog on the caller's thread. Its controls are labelled after
// the globals they set ("?ZEB:DESTINO", "?ZEB:TMPFILE" ...), with "?OK" and
// "?Cancel". GlobalResponse tells completed or cancelled.
void O_GETDEV(ThreadContext& thread, model::ZEB& zeb);

}  // namespace koru
