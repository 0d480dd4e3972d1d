/*
 * Turns the chosen rows of the criteria queue into SQL text and checks that the columns they name
 * exist. Each build reads the queue from first to last, passes a row's column through the column
 * check before it reaches the statement, and adds the row's value as a literal made by FNSQLFMT.
 * The queue and its buffer are shared, so a pass leaves the buffer on the row it read last.
 */
#include "transfers/criteria_condition.h"

#include <memory>

#include "model/catalog.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/strings.h"
#include "transfers/transfer_rule.h"

namespace koru {
namespace {

constexpr std::string_view kConcat = "||";
constexpr std::string_view kEquals = " = ";
constexpr std::string_view kAnd = " AND ";
constexpr std::string_view kOr = " OR ";
constexpr std::string_view kPairStart = "  (DTRV.INDICE   = ";
constexpr std::string_view kPairValue = " AND DTRV.DATOINDICEA = ";
constexpr std::string_view kPairEnd = ")";

// Splits at the first point, so "EMP.NOMBRE" gives table EMP and name NOMBRE. A part with no
// point, or with nothing on either side of it, is refused before a record is made to look the
// field up.
bool ReadsColumn(std::string_view part, std::initializer_list<std::string_view> tables) {
  std::string text(Trim(part));
  size_t point = text.find('.');
  if (point == std::string::npos || point == 0) return false;
  std::string table = Upper(text.substr(0, point));
  std::string name = text.substr(point + 1);
  bool listed = false;
  for (std::string_view t : tables) listed = listed || Upper(t) == table;
  if (!listed || name.empty()) return false;
  std::unique_ptr<Record> record = model::NewTableRecord(table);
  if (!record) return false;
  const Field* field = record->FindField(Upper(name));
  return field != nullptr && Upper(field->name()) == Upper(name);
}

// The transfer kind that `kind` names (compared clipped and without case),
// spelled as the transfer records keep it; empty when it is none.
std::string_view TransferKindOf(std::string_view kind) {
  const std::string wanted = Upper(Clip(kind));
  for (const EmployeeKind& k : kEmployeeKinds)
    if (Upper(k.kind) == wanted) return k.kind;
  return {};
}

}  // namespace

bool ReadsOnlyTables(std::string_view column, std::initializer_list<std::string_view> tables) {
  std::string text = Clip(column);
  if (Blank(text)) return false;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(kConcat, from);
    // At the last part `at` is npos, and substr with that count takes the rest of the text. An
    // empty part, as in "A.B||", fails the column check.
    std::string_view part = std::string_view(text).substr(from, at == std::string::npos ? at : at - from);
    if (!ReadsColumn(part, tables)) return false;
    if (at == std::string::npos) return true;
    from = at + kConcat.size();
  }
}

bool QueueReadsOnlyTables(Queue& queue, model::QCL& qcl, std::initializer_list<std::string_view> tables) {
  for (size_t i = 1; i <= queue.Records(); ++i) {
    queue.Get(i);
    if (!ReadsOnlyTables(qcl.CAMPO.value(), tables)) return false;
  }
  return true;
}

CriteriaConditions BuildCriteriaConditions(Queue& queue, model::QCL& qcl, std::string_view base,
                                           bool with_transfers,
                                           std::initializer_list<std::string_view> tables) {
  CriteriaConditions c;
  c.employee = std::string(base);
  for (size_t i = 1; i <= queue.Records(); ++i) {
    queue.Get(i);
    if (qcl.CNS.value() <= 0) continue;
    const std::string column = Clip(qcl.CAMPO.value());
    if (!ReadsOnlyTables(column, tables)) continue;
    c.order = column;
    std::string test = Upper(column) + std::string(kEquals) + FNSQLFMT(Clip(qcl.DESDE.value()));
    // Rows are joined with AND, so a base condition stays in force beside the tests.
    c.employee = Blank(c.employee) ? test : Clip(c.employee) + std::string(kAnd) + test;
    if (!with_transfers) continue;
    std::string_view kind = TransferKindOf(qcl.CLASIFICA.value());
    if (kind.empty()) continue;
    std::string pair = std::string(kPairStart) + FNSQLFMT(kind) + std::string(kPairValue) +
                       FNSQLFMT(qcl.DESDE.value()) + std::string(kPairEnd);
    // Pairs are joined with OR: a transfer row holds one kind, so AND over two kinds would match
    // none.
    c.transfer = Blank(c.transfer) ? pair : Clip(c.transfer) + std::string(kOr) + Clip(pair);
  }
  return c;
}

}  // namespace koru
