// O_CREARQCL: fills the shared criteria queue GLO:QCL with the classification
// criteria of an entity, as the configuration (CLE, DTR, TRC) defines them.
#pragma once

#include <string_view>

#include "model/glo.h"
#include "model/glo_qcl.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/queue.h"
#include "platform/sql/connection.h"

namespace koru {

// Empties `queue` (whose buffer must be `qcl`) and adds one row per criterion
// of `entity` ("NVN", "A_NVN", "EMP", "EMPM"), in the configured order. A row
// carries the kind, its column ("TABLE.FIELD", or columns joined by the
// engine's concatenation operator), its name, and for a structure dimension
// IND_CIA from the kind's DTR row and IND_BUSCA set only when the company
// GLO:CIAUSR keeps the kind (TRC); for another criterion, IND_BUSCA as
// configured. "A_NVN" is the novelty
// form's working copy: the criteria of "NVN" with columns of "A_NVN". A
// criterion whose column is not a column of the entity's table is left out,
// so the queue only ever names real columns. False, with the queue empty and
// `status` set, when the configuration cannot be read.
bool O_CREARQCL(Connection& conn, const model::GLO& glo, model::QCL& qcl, Queue& queue,
                std::string_view entity, ErrorStatus& status);

}  // namespace koru
