// User variables and per-concept variables: settings read by key, each user
// of each company with values of their own.
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// Who reads: the variables are kept per user and company.
struct VariableOwner {
  std::string user;
  std::string company;
};

// LEERVSV: the value in force of the user variable `key`. The first read of a
// key creates it with its description, type ("Alfanumerica" or "Numerica")
// and default, and answers the default; so does a database that cannot be
// read (with `status` set), so a caller always has a value to go on with.
std::string LEERVSV(Connection& conn, const VariableOwner& owner, std::string_view key,
                    std::string_view description, std::string_view type, std::string_view default_value,
                    ErrorStatus& status);

// VARCPTGEN: the value of the per-concept variable `variable` of `concept`,
// or `default_value` when the concept has none.
std::string VARCPTGEN(Connection& conn, std::string_view concept_code, std::string_view default_value,
                      std::string_view variable, ErrorStatus& status);

}  // namespace koru
