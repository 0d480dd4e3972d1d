// O_BASENV, the liquidated base of a concept grouping: what the period in
// force liquidated to an employee in the concepts of a grouping (CAD).
#pragma once

#include <cstdint>
#include <string_view>

#include "model/glo.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

inline constexpr uint8_t kBaseAmount = 0;
inline constexpr uint8_t kBaseHours = 1;

// The sum of MLQ:VALOR (`what` kBaseAmount) or MLQ:HORAS (kBaseHours) of
// `employee` in the period of the payroll context (GLO:TIPO_NOM, CLASE_NOM,
// ANO, MES, PRD) over the concepts of `grouping`. 0 for a blank grouping or
// employee, no movement, or movement that cannot be read (`status` set).
double O_BASENV(Connection& conn, const model::GLO& glo, std::string_view grouping, std::string_view employee,
                uint8_t what, ErrorStatus& status);

}  // namespace koru
