// O_FCTHSL, the salary factor of a salary-history row.
#pragma once

#include <string_view>

namespace koru {

// The factor by which the row's salary is paid, from the row's employee,
// its type-dependent code (the hourly code of type "H") and its salary type.
// Salaries are kept as they are paid, so every row with a salary type ("H"
// hourly, "F" fixed) answers 1; a row without one (a cleared buffer: no
// salary history) answers 0.
double O_FCTHSL(std::string_view employee, std::string_view code, std::string_view salary_type);

}  // namespace koru
