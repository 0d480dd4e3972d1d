// LOMPA:WINCLA(entity), the classification window: the clerk gives a range
// (or one value) for any of the entity's criteria and marks the ones to
// order by; "Aceptar" leaves the condition in GLO:FILTRADO and the column
// list in GLO:ORDEN. Columns come only from the criteria rows (QCL:CAMPO)
// and every value passes through FNSQLFMT.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/glo.h"
#include "model/glo_qcl.h"
#include "platform/runtime/queue.h"
#include "platform/runtime/session.h"

namespace koru {

inline constexpr std::string_view kWinClaProcedure = "LOMPA:WINCLA";
inline constexpr std::string_view kWinClaAccept = "?Aceptar";
inline constexpr std::string_view kWinClaCancel = "?Cancelar";
// The labels of criterion `n` (1-based): "?DESDE:n", "?HASTA:n", "?ORDEN:n".
std::string WinClaLabel(std::string_view part, size_t n);

// One criterion as the clerk left it.
struct ClassificationChoice {
  std::string campo;  // QCL:CAMPO
  std::string desde;
  std::string hasta;
  bool ordenar = false;
};

// The condition and the order of `choices`: a value alone (or both ends
// equal) is "CAMPO = v", a range "CAMPO >= a AND CAMPO <= b", an upper end
// alone "CAMPO <= b"; conditions joined with " AND ", order columns with ",".
void ComposeClassification(const std::vector<ClassificationChoice>& choices, std::string* filtrado,
                           std::string* orden);

// Runs the window for `entity` on `thread`: fills `queue` (buffer `qcl`)
// with the entity's criteria, and on "Aceptar" sets GLO:FILTRADO and
// GLO:ORDEN and answers completed in GlobalResponse; cancelled otherwise.
void LompaWinCla(ThreadContext& thread, model::GLO& glo, model::QCL& qcl, Queue& queue,
                 std::string_view entity);

}  // namespace koru
