/*
 * Runs the rights lookups of rights.h over the thread's own connection and error status. Without a
 * connection nothing is read, and callers get the same answers as for missing rows: 0, an empty
 * string or two blanks.
 */
#include "platform/zeb80/services.h"

#include "platform/zeb80/rights.h"

namespace koru {

uint8_t O_VERIFI(ThreadContext& thread, model::ZEB& zeb, std::string_view user, std::string_view application,
                 std::string_view procedure) {
  ProcedureRights rights;
  if (Connection* conn = thread.connection())
    rights = O_VERIFI(*conn, user, application, procedure, thread.errors());
  // The flags are written on a refusal too, so the rights of a procedure checked earlier do not
  // linger in the globals.
  zeb.A_ADI = rights.insert;
  zeb.A_MOD = rights.change;
  zeb.A_BOR = rights.erase;
  zeb.A_VERONLY = rights.view_only;
  return rights.allowed ? 1 : 0;
}

std::string LEERSPR(ThreadContext& thread, std::string_view application, std::string_view procedure) {
  Connection* conn = thread.connection();
  return conn ? LEERSPR(*conn, application, procedure, thread.errors()) : "";
}

std::string LEERSCC(ThreadContext& thread, std::string_view application, std::string_view procedure,
                    std::string_view control, std::string_view group) {
  Connection* conn = thread.connection();
  return conn ? LEERSCC(*conn, application, procedure, control, group, thread.errors()) : "  ";
}

}  // namespace koru
