// O_VERSELFSV, the self-service filter: what the signed-in user (GLO:USUARIO
// of the company GLO:CIAUSR) may see, as the self-service rules (ASV) say.
#pragma once

#include <cstdint>

#include "model/glo.h"
#include "model/zeb_selfsv.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// What the callers ask for.
inline constexpr uint8_t kSelfServiceCheckRow = 0;   // (0, 0): may this row be shown?
inline constexpr uint8_t kSelfServiceCondition = 9;  // (0, 9): the condition on a table

// With (0, 9) and "EMP" or "NVN" in SELFSV:DATO1: GLO:FILTRO_SELF := the SQL
// condition on that table's rows (qualified columns, literals through
// FNSQLFMT, the rules read by a subquery), blank when the user has no rule for
// it or for another table; answers 1. With (0, 0): answers 0 when the
// employee in DATO1 or the concept in DATO3 (each checked only when not
// blank) is outside the user's rules, else 1. Rules that cannot be read
// restrict: the condition is kept and the row check answers 0, with `status`
// set. Any other mode answers 1 and changes nothing.
uint8_t O_VERSELFSV(Connection& conn, const model::SELFSV& request, model::GLO& glo, uint8_t mode1,
                    uint8_t mode2, ErrorStatus& status);

// Whether the signed-in user has any self-service rule, in one read; true
// when the rules cannot be read. When false the row check (0, 0) answers 1
// for every row, so a list that checks many rows asks this once a reading
// and checks its rows only when it answers true.
bool HasSelfServiceRules(Connection& conn, const model::GLO& glo, ErrorStatus& status);

}  // namespace koru
