// Creating the shared database: every table of the catalogue with its
// indexes, leaving what already exists intact.
#pragma once

#include <string>

#include "platform/sql/connection.h"

namespace koru {

// Creates what is missing, in one transaction. False with one clear line in
// *error when the database refused.
bool CreateSchema(Connection& conn, std::string* error);

}  // namespace koru
