// The instalment rule of a loan novelty, shared by the novelty form and the
// fast entry window.
#pragma once

#include "model/lib.h"
#include "model/nvn.h"

namespace koru {

// CARGA_LIBRANZA on `novelty`: its associated concept and operation code are
// emptied; for a loan concept it takes the instalment number of `instalment`
// and, when that instalment has an associated concept, the concept and the
// operation "3". Only an instalment of the novelty's own loan counts: one of
// another loan (the row a lookup left in hand) gives no instalment.
void LoadLoanInstalment(model::NVN& novelty, const model::LIB& instalment, bool loan_concept);

}  // namespace koru
