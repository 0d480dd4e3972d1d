// The demo company: a small, coherent data set on which every window can be
// tried. Loaded once into an empty database.
#pragma once

#include <string>

#include "platform/sql/connection.h"

namespace koru {

// Loads the demo rows in one transaction. When the database already holds
// the demo company, nothing is loaded and the answer is true. False with one
// clear line in *error when the database refused.
bool LoadDemoData(Connection& conn, std::string* error);

}  // namespace koru
