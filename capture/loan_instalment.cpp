/*
 * Fills a novelty's loan fields from an instalment row.
 */
#include "capture/loan_instalment.h"

#include "platform/runtime/strings.h"

namespace koru {

void LoadLoanInstalment(model::NVN& novelty, const model::LIB& instalment, bool loan_concept) {
  novelty.CPTO_ASOC = "";
  novelty.OPERACION = "";
  // CUOTA_P keeps its earlier value on this path; the loan mismatch below empties it.
  if (!loan_concept) return;
  if (Clip(instalment.N_PRESTAMO.value()) != Clip(novelty.N_PRESTAMO.value())) {
    novelty.CUOTA_P = "";
    return;
  }
  novelty.CUOTA_P = instalment.CUOTA_P.value();
  if (!Clip(instalment.CPTO_ASOC.value()).empty()) {
    novelty.CPTO_ASOC = instalment.CPTO_ASOC.value();
    novelty.OPERACION = "3";
  }
}

}  // namespace koru
