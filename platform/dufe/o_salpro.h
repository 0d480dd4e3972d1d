// O_SALPRO, the accumulated amount of a concept grouping: what was liquidated
// to an employee, in the concepts of a grouping (CAD), over a date range.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// The sum of MLQ:VALOR of `employee` in the payroll `payroll_type` and
// `payroll_class`, over the concepts of `grouping`, in the periods (CPR)
// whose last day lies from `from` to `to`, both included. 0 for a blank
// grouping or employee, a range that ends before it starts, no movement, or
// movement that cannot be read (`status` then says why). The flag arguments
// that callers hand this service in one fixed form change nothing and are
// not taken.
double O_SALPRO(Connection& conn, std::string_view grouping, std::string_view employee,
                std::string_view payroll_type, std::string_view payroll_class, int32_t from, int32_t to,
                ErrorStatus& status);

}  // namespace koru
