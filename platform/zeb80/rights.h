// The shared library's access rights: whether a user may run a procedure,
// with the four rights flags, and the per-control security codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

struct ProcedureRights {
  bool allowed = false;
  uint8_t insert = 0;     // ZEB:A_ADI
  uint8_t change = 0;     // ZEB:A_MOD
  uint8_t erase = 0;      // ZEB:A_BOR
  uint8_t view_only = 0;  // ZEB:A_VERONLY
};

// O_VERIFI: the user's rights on the procedure of the application: the
// user's own row, else the row of the user's security group; no row, an
// unknown or inactive user, or a database that cannot be read refuse.
ProcedureRights O_VERIFI(Connection& conn, std::string_view user, std::string_view application,
                         std::string_view procedure, ErrorStatus& status);

// LEERSPR: "1" when per-control security is defined for the procedure.
std::string LEERSPR(Connection& conn, std::string_view application, std::string_view procedure,
                    ErrorStatus& status);

// LEERSCC: the two-character code of the control for the security group;
// blank when none is defined.
std::string LEERSCC(Connection& conn, std::string_view application, std::string_view procedure,
                    std::string_view control, std::string_view group, ErrorStatus& status);

// Marks the procedure as having per-control security (the row LEERSPR reads).
bool MarkControlSecurity(Connection& conn, std::string_view application, std::string_view procedure,
                         ErrorStatus& status);

// Stores the code of one control (what the security-definition dialog saves)
// and marks the procedure, so that the code applies at its next opening.
bool StoreSecurityCode(Connection& conn, std::string_view application, std::string_view procedure,
                       std::string_view control, std::string_view group, std::string_view code,
                       ErrorStatus& status);

}  // namespace koru
