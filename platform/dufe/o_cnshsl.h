// O_CNSHSL, the salary-history service: the salary row in force for an
// employee.
#pragma once

#include <cstdint>
#include <memory>

#include "model/emp.h"
#include "model/hsl.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// Loads into `hsl` the salary-history row of `emp`'s employee in force on
// `as_of`: the latest F_SALARIO not after it (any date when `as_of` is 0), a
// row without a date counting as the oldest and ties going to the row added
// last. Answers 0 when a row was loaded; 1, with `hsl` cleared, when the
// employee has none or the history cannot be read (`status` then says why).
uint8_t O_CNSHSL(Connection& conn, const model::EMP& emp, int32_t as_of, model::HSL& hsl,
                 ErrorStatus& status);

// O_CNSHSL for a run over many employees: the statement is prepared once for
// the date `as_of` and bound per employee; each Load answers as O_CNSHSL.
class SalaryHistoryReader {
 public:
  SalaryHistoryReader(Connection& conn, int32_t as_of) : conn_(conn), as_of_(as_of) {}
  uint8_t Load(const model::EMP& emp, model::HSL& hsl, ErrorStatus& status);

 private:
  Connection& conn_;
  int32_t as_of_;
  std::unique_ptr<Statement> stmt_;
};

}  // namespace koru
