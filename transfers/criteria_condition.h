// The conditions that the criteria windows build from the chosen rows of the
// criteria queue GLO:QCL: the employee condition (each chosen column equal to
// its value), the transfer condition (the chosen rows of a transfer kind as
// pairs of DTRV kind and previous value), the ORDER BY column, and the check
// that a row's column is a real column of a table the window's statement reads.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "model/glo_qcl.h"
#include "platform/runtime/queue.h"

namespace koru {

// Whether `column` (QCL:CAMPO: "TABLE.FIELD", or such parts joined by the
// concatenation operator "||") names only real columns of `tables`; letter
// case is not significant. A blank column reads nothing.
bool ReadsOnlyTables(std::string_view column, std::initializer_list<std::string_view> tables);

// Whether every row of `queue` (over `qcl`) has a column that `tables` hold.
// The queue's current row is left as it was read last.
bool QueueReadsOnlyTables(Queue& queue, model::QCL& qcl, std::initializer_list<std::string_view> tables);

// What the chosen rows (QCL:CNS above zero) give, in queue order. Rows whose
// column is not a column of the window's tables add nothing.
struct CriteriaConditions {
  std::string employee;  // GLO:FILTRADO
  std::string transfer;  // FILTRO_DTRV
  std::string order;     // GLO:ORDEN: the column of the last chosen row
};

// `base` is where the employee condition starts (empty, or the fee base
// condition); `with_transfers` builds the transfer condition too. Each test
// is the upper-cased column, " = " and the value as a literal; the values
// keep their letter case.
CriteriaConditions BuildCriteriaConditions(Queue& queue, model::QCL& qcl, std::string_view base,
                                           bool with_transfers,
                                           std::initializer_list<std::string_view> tables);

}  // namespace koru
