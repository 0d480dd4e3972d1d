/*
 * Builds the two statements of the previous-value search and runs them in turn through the one
 * FileManager that the caller lends. The first pass walks the employee's transfers of a kind and
 * keeps the last row; the second reads that transfer again by consecutive and identity. Both fill
 * the same buffer, so the values are copied into the proposal as they arrive, and a statement that
 * was accepted is ended before the search goes on.
 */
#include "transfers/transfer_rule.h"

#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kEarlierSql = "SELECT * FROM DTRV WHERE  DTRV.ENTIDAD = ";
constexpr std::string_view kEarlierEmployee = " DTRV.CODIGOENTIDAD = ";
constexpr std::string_view kEarlierKind = " DTRV.INDICE = ";
// The search keeps the last row it reads, so undated transfers sort first and win only when no
// dated one exists; among equal dates the highest IDDTRV wins.
constexpr std::string_view kEarlierOrder =
    " ORDER BY CASE WHEN DTRV.FCAMBIO IS NULL THEN 0 ELSE 1 END, DTRV.FCAMBIO, DTRV.IDDTRV";
constexpr std::string_view kTransferSql = "SELECT * FROM DTRV WHERE  DTRV.CNSDTRV = ";
constexpr std::string_view kTransferIdentity = " DTRV.IDDTRV = ";
constexpr std::string_view kAnd = " AND ";
constexpr size_t kValueWidth = 20;

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string EmployeeValueOfKind(const model::EMP& emp, std::string_view kind) {
  const std::string wanted = Upper(Clip(kind));
  for (const EmployeeKind& k : kEmployeeKinds)
    if (Upper(k.kind) == wanted) return Utf8Prefix(Clip((emp.*k.field).value()), kValueWidth);
  return "";
}

std::string TransferConsecutive(int32_t day, int32_t clock) {
  CivilDate d = ToCivil(day);
  std::string year = std::to_string(d.year);
  // Padding keeps the date part at eight digits. The clock is not padded: 5 March 2024 at 4512300
  // gives "202403054512300", and clocks 9 and 10 of one day do not sort in time order as text.
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year + TwoDigits(d.month) + TwoDigits(d.day) + std::to_string(clock);
}

std::string EarlierTransfersStatement(std::string_view entity, std::string_view employee,
                                      std::string_view kind) {
  return std::string(kEarlierSql) + FNSQLFMT(entity) + std::string(kAnd) + std::string(kEarlierEmployee) +
         FNSQLFMT(employee) + std::string(kAnd) + std::string(kEarlierKind) + FNSQLFMT(kind) +
         std::string(kEarlierOrder);
}

std::string TransferStatement(std::string_view consecutive, int32_t identity) {
  // The consecutive is not unique (two saves in one hundredth share it), so
  // the row's identity keeps the read on the transfer the search found.
  return std::string(kTransferSql) + FNSQLFMT(consecutive) + std::string(kAnd) +
         std::string(kTransferIdentity) + std::to_string(identity);
}

std::optional<PreviousValue> LatestTransferValue(FileManager& earlier, std::string_view entity,
                                                 std::string_view employee, std::string_view kind,
                                                 const RefusedStatement& refused) {
  auto& row = static_cast<model::DTRV&>(earlier.buffer());
  std::string latest;
  bool found = false;
  PreviousValue proposal;
  const std::string search = EarlierTransfersStatement(entity, employee, kind);
  if (!earlier.SetSql(Clip(search))) {
    // Either answer ends in nullopt here, since no row was found; the answer matters for the
    // second statement, where true keeps the row already found.
    if (!refused(search)) return std::nullopt;
  } else {
    while (earlier.Next() == kLevelBenign) {
      found = true;
      // Overwritten on each row, so a blank consecutive in the last row gives nullopt even when an
      // earlier row had one.
      latest = Clip(row.CNSDTRV.value());
      proposal.value = row.DATOINDICE.value();
      proposal.date = row.FVIGENCIA.value();
    }
    earlier.EndSql();
  }
  if (!found || latest.empty()) return std::nullopt;
  // The latest transfer read again by its consecutive; when no row comes
  // back the search's row, the same transfer, stands.
  const std::string read = TransferStatement(latest, row.IDDTRV.value());
  if (!earlier.SetSql(Clip(read))) {
    if (!refused(read)) return std::nullopt;
    return proposal;
  }
  if (earlier.Next() == kLevelBenign) {
    proposal.value = row.DATOINDICE.value();
    proposal.date = row.FVIGENCIA.value();
  }
  earlier.EndSql();
  return proposal;
}

}  // namespace koru
