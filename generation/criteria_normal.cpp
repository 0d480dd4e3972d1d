// The employee step of a normal (N) criteria run: the window's conditions,
// the payroll type and the salary history, then one computed novelty or one
// per association row.
#include <string>
#include <vector>

#include "generation/criteria_run.h"
#include "generation/criteria_tables.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_cnshsl.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kEmployee = "Empleado ";
constexpr std::string_view kNoPayrollType = " sin NOMINA DEFINIDA";
constexpr std::string_view kNoSalary = " sin salario definido";
constexpr std::string_view kNoDailySalary = " sin salario definido ";
constexpr std::string_view kDays = " LOC:DIAS ";
constexpr long kRowsPerYield = 100;

// A condition holds when its field is empty, or the employee's value equals
// it (case kept, trailing blanks not counted).
bool Holds(const std::string& condition, const std::string& value) {
  return Blank(condition) || Clip(condition) == Clip(value);
}

}  // namespace

std::vector<Field*> CriteriaRun::StepFields(model::EMP& emp) {
  return {&emp.EMPLEADO, &emp.TIPO_NOM,    &emp.TURNO,       &emp.DPTO,
          &emp.CONTRATO, &emp.REL_LABORAL, &emp.REL_SINDICAL};
}

bool CriteriaRun::PassesConditions(const model::EMP& emp) {
  if (!Holds(inputs_.turno, emp.TURNO.value())) return false;
  if (!Holds(inputs_.dpto, emp.DPTO.value())) return false;
  if (!Holds(inputs_.rel_laboral, emp.REL_LABORAL.value())) return false;
  if (!Holds(inputs_.rel_sindical, emp.REL_SINDICAL.value())) return false;
  if (!Holds(inputs_.tp_contr, emp.CONTRATO.value())) return false;
  if (!Blank(inputs_.agrupacion)) {
    model::OGR& ogr = tables_->ogr.buffer();
    ogr.EMPLEADO = emp.EMPLEADO.value();
    ogr.AGRUPACION = Clip(inputs_.agrupacion);
    if (tables_->ogr.file().TryFetch(ogr.OGRLLAVE) != kLevelBenign) return false;
    if (Clip(ogr.DATO.value()) != Clip(inputs_.dato)) return false;
  }
  return true;
}

const CriteriaRun::PayrollType* CriteriaRun::FindPayrollType(const std::string& code) {
  // Each payroll type is read once per run.
  auto found = payroll_types_.find(code);
  if (found == payroll_types_.end()) {
    model::TNM& tnm = tables_->tnm.buffer();
    tnm.TIPO_NOM = code;
    std::optional<PayrollType> type;
    if (tables_->tnm.file().TryFetch(tnm.TNMLLAVE) == kLevelBenign)
      type = PayrollType{tnm.DIAS_P.value(), tnm.HRS_DIA.value()};
    found = payroll_types_.emplace(code, type).first;
  }
  return found->second ? &*found->second : nullptr;
}

void CriteriaRun::EmployeeStep(const model::EMP& emp) {
  if (!PassesConditions(emp)) return;
  std::string code = emp.EMPLEADO.value();
  const PayrollType* type = FindPayrollType(Clip(emp.TIPO_NOM.value()));
  if (!type) {
    Log(std::string(kEmployee) + code + std::string(kNoPayrollType));
    return;
  }
  model::HSL& hsl = tables_->hsl;
  hsl.Clear();
  // O_CNSHSL, its statement prepared once for the run.
  if (!salaries_) salaries_ = std::make_unique<SalaryHistoryReader>(conn_, fin_periodo_);
  if (salaries_->Read(emp, hsl, thread_.errors()) != 0) {
    Log(std::string(kEmployee) + code + std::string(kNoSalary));
    return;
  }
  payroll_dias_p_ = type->dias_p;
  payroll_hrs_dia_ = type->hrs_dia;
  if (inputs_.dias > 0) {
    // A payroll type without days in its period gives no daily salary: the
    // employee is skipped as one without a salary, never divided by zero.
    saldia_ = type->dias_p > 0 ? hsl.SALARIO.value() / type->dias_p : 0;
    if (!(saldia_ > 0)) {
      Log(std::string(kEmployee) + code + std::string(kNoDailySalary) + std::string(kDays) +
          NumberText(inputs_.dias));
      return;
    }
  }
  if (!Blank(inputs_.asociacion)) {
    BUSCAR_ASE(emp);
    return;
  }
  CALCULA_VALOR();
  GeneratedNovelty novelty{inputs_.concepto, w_valor_, w_horas_, 0};
  writer_->Write(emp, novelty);
}

void CriteriaRun::CALCULA_VALOR() {
  // The factor of 0 or less counts as 100, for this and every later employee.
  if (inputs_.factor <= 0) inputs_.factor = 100;
  if (inputs_.dias > 0) {
    w_valor_ = saldia_ * inputs_.dias * inputs_.factor / 100;
    if (inputs_.grabar_horas) w_horas_ = inputs_.dias * payroll_hrs_dia_ * inputs_.factor / 100;
    if (inputs_.solo_horas) {
      w_horas_ = inputs_.dias;
      w_valor_ = 0;
    }
  } else {
    w_valor_ = inputs_.valor * inputs_.factor / 100;
  }
}

void CriteriaRun::BUSCAR_ASE(const model::EMP& emp) {
  model::ASO& aso = tables_->aso.buffer();
  aso.ASOCIACION = Clip(inputs_.asociacion);
  if (tables_->aso.file().TryFetch(aso.ASOLLAVE) != kLevelBenign) return;
  filtro_ = "SELECT * FROM ASE  WHERE  ASE.EMPLEADO = " + FNSQLFMT(emp.EMPLEADO) + " AND " +
            " ASE.ASOCIACION = " + FNSQLFMT(Clip(inputs_.asociacion));
  if (inputs_.concepto_asociacion) filtro_ += " AND  ASE.CONCEPTO = " + FNSQLFMT(Clip(inputs_.concepto));
  filtro_ += " ORDER BY ASE.CONCEPTO";
  FileManager& file = tables_->ase.file();
  bool ran = file.SetSql(filtro_);
  if (!VER_ERROR_SQL(file, ran) || !ran) return;
  const model::ASE& ase = tables_->ase.buffer();
  long counter = 0;
  while (file.Next() == kLevelBenign) {
    if (!YieldEvery(counter, kRowsPerYield)) break;
    w_valor_ = 0;
    w_horas_ = 0;
    CALCULA_VALOR();
    // The row's concept serves this novelty only: the next row and the next
    // employee start again from the generation concept.
    std::string concepto = inputs_.concepto;
    if (w_valor_ == 0) {
      if (ase.VALOR.value() == 0) continue;
      w_valor_ = ase.VALOR.value();
      if (!inputs_.concepto_asociacion) concepto = ase.CONCEPTO.value();
    }
    if (w_valor_ > 0) {
      GeneratedNovelty novelty{concepto, w_valor_, w_horas_, 0};
      writer_->Write(emp, novelty);
    }
  }
  file.EndSql();
}

}  // namespace koru
