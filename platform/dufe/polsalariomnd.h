// POLSALARIOMND, the salary in another currency: converts GLO:SALARIO into
// the payroll's currency by the rates of the currency table (MNDC).
#pragma once

#include <cstdint>
#include <string_view>

#include "model/glo.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// The rate is the latest MNDC row of the salary's currency (GLO:MONEDA)
// against `payroll_currency`, of the payroll's rate type (GLO:NOMTIPOTASA),
// dated on or before `as_of` (any date when it is 0). Answers 0 with GLO:SALARIO multiplied by it and
// GLO:TASA := the rate; also 0, changing nothing, when the two currencies are
// one. Answers 1 and leaves GLO:SALARIO and GLO:TASA as they were when there
// is no such rate, the rate is not above 0 or not finite, or the rates cannot
// be read (`status` set).
uint8_t POLSALARIOMND(Connection& conn, model::GLO& glo, std::string_view payroll_currency, int32_t as_of,
                      ErrorStatus& status);

}  // namespace koru
