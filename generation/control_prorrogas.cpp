// The incapacity extension control of the advances: an employee whose
// incapacity, alone or with the extensions that continue it, lasts longer
// than the threshold of Nvn:CtrolIncapac gets no advance.
#include <algorithm>
#include <string>

#include "generation/advance_run.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kIncapacityStatement = " SELECT * FROM INE  WHERE  INE.EMPLEADO = ";
constexpr std::string_view kIncapacityOrder = " ORDER BY INE.F_INI";
constexpr std::string_view kExtensionCondition = " INE.FECHA_ANT = ";
constexpr std::string_view kExtensionOrder = " ORDER BY INE.FECHA_ANT";

std::string Num(double value) { return ValueToText(Value{value}); }

// The days of an incapacity row, first and last day included.
double RowDays(int32_t first, int32_t last) { return static_cast<double>(last) - first + 1; }

}  // namespace

bool AdvanceRun::CARGA_INCAPACIDADES() {
  qine_.clear();
  qinep_.clear();
  if (!(LOC_CTROLINCAPAC > 0)) return true;  // the control is off
  if (!MayHave(with_incapacities_)) return true;
  const model::EMP& e = emp_.buffer();
  std::string sql = std::string(kIncapacityStatement) + FNSQLFMT(e.EMPLEADO) + std::string(kIncapacityOrder);
  FileManager& ine = ine_.file();
  if (!ine.SetSql(sql)) return VER_ERROR_SQL(sql, true);
  const model::INE& row = ine_.buffer();
  bool go_on = true;
  while (ine.Next() == kLevelBenign) {
    if (!CountEvent()) {
      go_on = false;
      break;
    }
    int32_t previous = row.FECHA_ANT.value();
    if (previous > 0) {
      if (std::find(qinep_.begin(), qinep_.end(), previous) == qinep_.end()) {
        qinep_.insert(std::upper_bound(qinep_.begin(), qinep_.end(), previous), previous);
      }
      continue;
    }
    int32_t start = row.F_INI.value();
    auto at = std::lower_bound(qine_.begin(), qine_.end(), start,
                               [](const Incapacity& i, int32_t s) { return i.F_INI < s; });
    if (at != qine_.end() && at->F_INI == start) continue;  // a second incapacity of that day
    qine_.insert(at, Incapacity{start, row.F_FIN.value(), row.FINIR.value(), row.FFINR.value()});
  }
  ine.EndSql();
  return go_on;
}

double AdvanceRun::BUSCA_PRORROGAS(int32_t chain_start, bool& go_on) {
  const model::EMP& e = emp_.buffer();
  model::INE& row = ine_.buffer();
  // The date goes into the statement as the database's own date literal, so
  // that it compares with the stored dates on every engine.
  row.FECHA_ANT = chain_start;
  std::string sql = std::string(kIncapacityStatement) + FNSQLFMT(e.EMPLEADO) + " AND " +
                    std::string(kExtensionCondition) + FNSQLFMT(row.FECHA_ANT) + std::string(kExtensionOrder);
  FileManager& ine = ine_.file();
  double days = 0;
  if (!ine.SetSql(sql)) {
    go_on = VER_ERROR_SQL(sql, true);
    return 0;
  }
  while (ine.Next() == kLevelBenign) days += RowDays(row.F_INI.value(), row.F_FIN.value());
  ine.EndSql();
  return days;
}

bool AdvanceRun::CONTROL_PRORROGAS(int32_t& verdict) {
  const model::EMP& e = emp_.buffer();
  double threshold = LOC_CTROLINCAPAC;
  for (int32_t chain : qinep_) {
    if (LOC_DEBUG != 0)
      LogLine(" emp:EMPLEADO " + e.EMPLEADO.value() + " QINEP:F_INI " + Format(Value{int64_t{chain}}, "@D6"));
    double total = 0;
    auto first =
        std::find_if(qine_.begin(), qine_.end(), [chain](const Incapacity& i) { return i.F_INI == chain; });
    if (first != qine_.end()) total = RowDays(first->F_INI, first->F_FIN);
    bool go_on = true;
    total += BUSCA_PRORROGAS(chain, go_on);
    if (!go_on) return false;
    if (LOC_DEBUG != 0)
      LogLine(" SUMA - EMP:EMPLEADO " + e.EMPLEADO.value() + " TOTALDIAS$ " + Num(total) +
              " Nvn:CtrolIncapac " + Num(threshold));
    if (total > threshold) {
      verdict = 1;
      return true;
    }
  }
  for (const Incapacity& i : qine_) {
    if (RowDays(i.F_INI, i.F_FIN) > threshold) {
      verdict = 1;
      return true;
    }
  }
  return true;
}

}  // namespace koru
