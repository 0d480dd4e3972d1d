// The employee's salary before the advances: the salary-history row in
// force, its conversion from another currency, the hourly salary and the
// vacation rows.
#include <cmath>
#include <memory>
#include <string>

#include "generation/advance_run.h"
#include "platform/dufe/o_cnshsl.h"
#include "platform/dufe/o_fcthsl.h"
#include "platform/dufe/o_vacaci.h"
#include "platform/dufe/polsalariomnd.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kCurrencyStart = " INICIA moneda para Empleado ";
constexpr std::string_view kCurrencyConcept = " Concepto ";
constexpr std::string_view kCurrencyFailed = " Salario por otra moneda CON INCOVENIENTES revise el debug";
constexpr std::string_view kNoPeriodHours =
    "Tipo de nomina sin dias del periodo u horas por dia (TNM:DIAS_P, TNM:HRS_DIA): salario por hora 0 - "
    "Revise";

}  // namespace

void AdvanceRun::PREPARA_SALARIO() {
  model::GLO& g = glo();
  const model::NOM& nom = nom_.buffer();
  g.TASA = 1;
  g.MONEDA = nom.MONEDA.value();
  g.NOMTIPOTASA = nom.TIPOTASA.value();
  // Only types "H" and "F" fill these below; without the reset, another type would keep the values
  // of the employee before.
  g.HSLCNMED = "";
  g.HSLPORCDESAL = 0;
  g.HSLPLUS = 0;
  model::HSL& hsl = hsl_.buffer();
  hsl.Clear();
  ErrorStatus status;
  // The reader is tied to one closing date, so it is kept from employee to employee and rebuilt
  // only when F_FINAL changes.
  if (!salaries_ || salaries_as_of_ != g.F_FINAL.value()) {
    salaries_ = std::make_unique<SalaryHistoryReader>(conn_, g.F_FINAL.value());
    salaries_as_of_ = g.F_FINAL.value();
  }
  // A failed read leaves a cleared row, so the salary and type come out empty and no conversion
  // follows.
  if (salaries_->Read(emp_.buffer(), hsl, status) != 0) hsl.Clear();
  g.HSLTPSALARIO = Clip(hsl.TPSALARIO.value());
  std::string type = Upper(Clip(hsl.TPSALARIO.value()));
  if (type == "H") {
    g.HSLCNMED = hsl.COD_HORA.value();
  } else if (type == "F") {
    g.HSLCNMED = hsl.CNSEMPB.value();
    g.HSLPORCDESAL = hsl.PORCDESAL.value();
    g.HSLPLUS = hsl.PLUS.value();
  }
  g.SALARIO = hsl.SALARIO.value();
  // Needs HSLCNMED as set by the type branches above, so it cannot move before them.
  g.HSLFCT = O_FCTHSL(hsl.EMPLEADO.value(), g.HSLCNMED.value(), hsl.TPSALARIO.value());
  SALARIO_OTRA_MONEDA();
}

void AdvanceRun::SALARIO_OTRA_MONEDA() {
  const model::HSL& hsl = hsl_.buffer();
  // Without another currency or a rate type, the rate of 1 and the payroll's own currency set by
  // PREPARA_SALARIO stand.
  if (hsl.OTRAMND.value() == 0 || Blank(hsl.TIPOTASA.value())) return;
  model::GLO& g = glo();
  const model::EMP& e = emp_.buffer();
  if (tbc_.DEBUG != 0)
    LogLine(std::string(kCurrencyStart) + Clip(e.EMPLEADO.value()) + std::string(kCurrencyConcept) +
            module_.TAB_C_BUFFER.CONCEPTO.value());
  g.MONEDA = hsl.MONEDA.value();
  ErrorStatus status;
  // A failed conversion is only logged; the run goes on with this employee.
  if (POLSALARIOMND(conn_, g, nom_.buffer().MONEDA.value(), g.F_FINAL.value(), status) != 0)
    LogLine("Para empleado " + Clip(e.EMPLEADO.value()) + std::string(kCurrencyFailed));
}

// Reads GLO:SALARIO, so PREPARA_SALARIO must have run for this employee. With 15 days of 8 hours,
// a salary of 2400 is divided by 120 and gives 20 an hour.
void AdvanceRun::SALARIO_HORA() {
  model::GLO& g = glo();
  g.W_SALA_ACT = g.SALARIO.value();
  // A payroll type without days or hours per day has no hourly salary; the
  // run says so once instead of storing an infinite amount.
  double period_hours = tnm_.DIAS_P.value() * tnm_.HRS_DIA.value();
  if (period_hours > 0 && std::isfinite(period_hours)) {
    g.W_SALH_ACT = g.SALARIO.value() / period_hours;
    return;
  }
  g.W_SALH_ACT = 0;
  if (!warned_period_hours_) LogLine(kNoPeriodHours);
  warned_period_hours_ = true;
}

void AdvanceRun::CARGA_VACACIONES() {
  const model::EMP& e = emp_.buffer();
  if (tbc_.DEBUG != 0)
    LogLine(" Empleado " + Clip(e.EMPLEADO.value()) + " loc:vrifVac " + std::to_string(LOC_VRIFVAC ? 1 : 0));
  // With the check off, the queue and the vacation globals stay as they were.
  if (!LOC_VRIFVAC) return;
  if (!MayHave(with_vacations_)) {
    // What the vacation service answers for an employee without rows.
    model::GLO& g = glo();
    // The queue and the three globals are reset together, since skipping the service would
    // otherwise leave the rows and dates of the employee before.
    qvac_.Free();
    g.W_VAC = kVacationNone;
    g.F_SAL_R = 0;
    g.F_REG_R = 0;
    return;
  }
  ErrorStatus status;
  O_VACACI(conn_, e, glo(), qvac_, qvac_row_, status);
}

}  // namespace koru
