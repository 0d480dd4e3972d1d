/*
 * Applies the rules that ASV holds for the signed-in user and company, in one of two ways.
 * PrepareCondition writes an SQL condition to GLO:FILTRO_SELF for the caller to place in its own
 * query, while CheckRow tests one employee and concept directly. In both, a kind of rule restricts
 * only if the owner has at least one rule of that kind, and rules that cannot be read count as
 * restricting.
 */
#include "platform/dufe/o_verselfsv.h"

#include <set>
#include <string>
#include <string_view>

#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/sql_rows.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The kinds of rule, as ASV:TABLA holds them.
constexpr std::string_view kEmployees = "EMP";
constexpr std::string_view kConcepts = "CPT";

// A table's columns that the rules restrict.
struct RestrictedColumn {
  std::string_view table, rule, column;
};
// NVN stands here twice, so an owner with both kinds of rule sees only the rows that meet both
// conditions.
constexpr RestrictedColumn kRestrictedColumns[] = {
    {"EMP", kEmployees, "EMP.EMPLEADO"},
    {"NVN", kEmployees, "NVN.EMPLEADO"},
    {"NVN", kConcepts, "NVN.CONCEPTO"},
};

// The rule owner, upper-cased: user and company codes match without regard
// to case, so a condition that a caller turns to capitals still matches.
struct Owner {
  std::string user, company;
};
Owner OwnerOf(const model::GLO& glo) {
  return {Upper(Clip(glo.USUARIO.value())), Upper(Clip(glo.CIAUSR.value()))};
}

// Takes placeholders 1 and 2, so a statement that uses it must bind the company first and the user
// second, and number its own from 3.
std::string OwnerCondition(Connection& conn) {
  return "UPPER(COMPANIA) = " + conn.Placeholder(1) + " AND UPPER(USUARIO) = " + conn.Placeholder(2);
}

// The kinds of rule the owner has. An unreadable table counts as every kind.
std::set<std::string> RuleKinds(Connection& conn, const Owner& owner, ErrorStatus& status) {
  std::set<std::string> kinds;
  bool read = ForEachRow(
      conn, "SELECT DISTINCT TABLA FROM ASV WHERE " + OwnerCondition(conn),
      {Value{owner.company}, Value{owner.user}},
      [&](const Statement& row) { kinds.insert(Upper(Clip(ValueToText(row.Column(0))))); }, status);
  if (!read) kinds = {std::string(kEmployees), std::string(kConcepts)};
  return kinds;
}

void PrepareCondition(Connection& conn, const model::SELFSV& request, model::GLO& glo, ErrorStatus& status) {
  std::string table = Upper(Clip(request.DATO1.value()));
  Owner owner = OwnerOf(glo);
  std::set<std::string> kinds;
  bool restricts_table = false;
  for (const RestrictedColumn& c : kRestrictedColumns) restricts_table |= c.table == table;
  // A table without restricted columns costs no query and ends with a blank filter.
  if (restricts_table) kinds = RuleKinds(conn, owner, status);
  std::string condition;
  for (const RestrictedColumn& c : kRestrictedColumns) {
    if (c.table != table || !kinds.count(std::string(c.rule))) continue;
    if (!condition.empty()) condition += " AND ";
    // The values are written as literals because the condition leaves here as plain text, with no
    // way to bind them. An owner with only employee rules who asks for NVN gets a single test on
    // NVN.EMPLEADO.
    condition += std::string(c.column) +
                 " IN (SELECT ASV.CODIGO FROM ASV WHERE UPPER(ASV.COMPANIA) = " + FNSQLFMT(owner.company) +
                 " AND UPPER(ASV.USUARIO) = " + FNSQLFMT(owner.user) +
                 " AND ASV.TABLA = " + FNSQLFMT(c.rule) + ")";
  }
  // The parentheses keep the condition whole when it is joined to others.
  if (!condition.empty()) condition = "(" + condition + ")";
  // The codes' widths keep the condition far below the global's capacity;
  // should it ever not fit, nothing is shown rather than a cut condition.
  if (Utf8Length(condition) > static_cast<size_t>(glo.FILTRO_SELF.size() - 1)) condition = "1 = 0";
  glo.FILTRO_SELF = condition;
}

// The query gives one row for each kind of rule the owner has, with 1 if any of its codes matches.
// With employee rules for 10 and 20, employee 20 gives 1 and is shown, while 30 gives 0 and is
// not. A kind without rules gives no row and so hides nothing.
uint8_t CheckRow(Connection& conn, const model::SELFSV& request, const model::GLO& glo, ErrorStatus& status) {
  std::string employee = Clip(request.DATO1.value());
  std::string concept_code = Clip(request.DATO3.value());
  Owner owner = OwnerOf(glo);
  bool shown = true;
  // Placeholders 3 and 4 come first in the text, but the values are listed by number.
  bool read = ForEachRow(
      conn,
      "SELECT TABLA, MAX(CASE WHEN (TABLA = " + FNSQLFMT(kEmployees) +
          " AND CODIGO = " + conn.Placeholder(3) + ") OR (TABLA = " + FNSQLFMT(kConcepts) +
          " AND CODIGO = " + conn.Placeholder(4) + ") THEN 1 ELSE 0 END) FROM ASV WHERE " +
          OwnerCondition(conn) + " GROUP BY TABLA",
      {Value{owner.company}, Value{owner.user}, Value{employee}, Value{concept_code}},
      [&](const Statement& row) {
        std::string kind = Upper(Clip(ValueToText(row.Column(0))));
        bool listed = ValueToNumber(row.Column(1)) != 0;
        if (kind == kEmployees && !employee.empty() && !listed) shown = false;
        if (kind == kConcepts && !concept_code.empty() && !listed) shown = false;
      },
      status);
  // `shown` may still be true after a failed read, so `read` has to be tested as well.
  return read && shown ? 1 : 0;
}

}  // namespace

bool HasSelfServiceRules(Connection& conn, const model::GLO& glo, ErrorStatus& status) {
  status.Clear();
  // A failed read makes RuleKinds answer both kinds, which gives true here.
  return !RuleKinds(conn, OwnerOf(glo), status).empty();
}

uint8_t O_VERSELFSV(Connection& conn, const model::SELFSV& request, model::GLO& glo, uint8_t mode1,
                    uint8_t mode2, ErrorStatus& status) {
  status.Clear();
  if (mode1 != 0) return 1;
  if (mode2 == kSelfServiceCondition) {
    PrepareCondition(conn, request, glo, status);
    return 1;
  }
  if (mode2 == kSelfServiceCheckRow) return CheckRow(conn, request, glo, status);
  return 1;
}

}  // namespace koru
