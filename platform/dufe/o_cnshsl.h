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

// O_CNSHSL for one employee after another, on one date, through one prepared
// statement: a run over a whole payroll prepares it once.
class SalaryHistoryReader {
 public:
  SalaryHistoryReader(Connection& conn, int32_t as_of) : conn_(conn), as_of_(as_of) {}
  SalaryHistoryReader(const SalaryHistoryReader&) = delete;
  SalaryHistoryReader& operator=(const SalaryHistoryReader&) = delete;

  // What O_CNSHSL(conn, emp, as_of, hsl, status) answers.
  uint8_t Read(const model::EMP& emp, model::HSL& hsl, ErrorStatus& status);

 private:
  Connection& conn_;
  int32_t as_of_;
  std::unique_ptr<Statement> statement_;
};

}  // namespace koru
