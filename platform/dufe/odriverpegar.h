// ODRIVERPEGAR: leaves the concatenation operator of the database in use in
// GLO:DRIVERPEGAR, where statements that compare composite keys take it.
#pragma once

#include <string>

#include "model/glo.h"
#include "platform/sql/connection.h"

namespace koru {

// Sets GLO:DRIVERPEGAR to the operator of `engine` and answers it.
std::string ODRIVERPEGAR(Engine engine, model::GLO& glo);

}  // namespace koru
