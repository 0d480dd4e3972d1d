#include "capture/known_concept.h"

#include "model/cpt.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kUnknownText = "El concepto no existe: ";
constexpr std::string_view kUnreadableText = "No se pudo leer el concepto. ";

}  // namespace

std::string RefusedConcept(Connection& conn, std::string_view code, ErrorStatus& status) {
  // A buffer of its own: the window's concept row stays as it is.
  model::CPT cpt;
  FileManager file(conn, cpt, status);
  cpt.Clear();
  cpt.CONCEPTO = Clip(code);
  if (file.TryFetch(cpt.CPTLLAVE) == kLevelBenign) return "";
  if (status.code() == kRecordNotFound) return std::string(kUnknownText) + Clip(code);
  return std::string(kUnreadableText) + status.file_message();
}

}  // namespace koru
