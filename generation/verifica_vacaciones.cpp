// The vacation rules of an advance concept: no advance for an employee away
// the whole period, or whose vacation rows all prevent payment; the part of
// the period after a departure or after a return paid by days, with the
// vacation-return table deciding whether a return is paid at all.
#include <algorithm>
#include <string>

#include "generation/advance_run.h"
#include "platform/dufe/o_tabimp.h"
#include "platform/dufe/o_vacaci.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

std::string Num(double value) { return ValueToText(Value{value}); }
std::string DateText(int32_t date) { return Format(Value{int64_t{date}}, "@D6."); }
std::string Code(const std::string& text) { return Upper(Clip(text)); }

// The fraction of the paid part that `days` make; none for a part without
// days, and never below 0 (a date after the paid part pays nothing).
double Fraction(double days, double total_days) {
  if (!(total_days > 0)) return 0;
  return std::max(days, 0.0) / total_days;
}

}  // namespace

void AdvanceRun::VERIFICA_VACACIONES() {
  tbc_.REVVACA = Var("NVN:RevVaca");
  std::string check = Code(tbc_.REVVACA);
  if (check == "N" || check.empty()) return;
  tbc_.FACTDIASVAC = Var("Nvn:FactDiasvac");
  // A concept without the variable has no return table: the default "No"
  // would name a table that does not exist and refuse every return.
  tbc_.TABLAIRVAC = Var("Nvn:TablaIRvac", "");
  if (tracing()) Trace(" NVN:TablaIRvac " + tbc_.TABLAIRVAC + " NVN:FactDiasvac " + tbc_.FACTDIASVAC);
  PORVACACI();
  if (tracing())
    Trace(" Verifica Vacaciones para el Empleado " + emp_.buffer().EMPLEADO.value() + " Concepto " +
          concept_ + " GLO:W_VAC " + std::to_string(glo().W_VAC.value()) + " LiqPorRegVaca# " +
          std::to_string(w_.LiqPorRegVaca) + " FactorDias$ " + Num(w_.FactorDias));
}

void AdvanceRun::PORVACACI() {
  model::GLO& g = glo();
  if (tracing()) Trace(" INICIA PORVACACI GLO:W_VAC " + std::to_string(g.W_VAC.value()));
  w_.FactorDiasVac = 0;
  w_.DiasVac = 0;
  w_.row_blocks = 0;
  if (g.W_VAC.value() == kVacationSeveral) {
    int passing = 0;
    for (size_t i = 1; i <= qvac_.Records(); ++i) {
      if (!qvac_.Get(i)) break;
      g.F_SAL_R = qvac_row_.F_SAL_R.value();
      g.F_REG_R = qvac_row_.F_REG_R.value();
      g.W_VAC = qvac_row_.W_VAC.value();
      w_.row_blocks = 0;
      DIAS_VACACIONES();
      if (w_.row_blocks != 1) ++passing;
    }
    g.W_VAC = kVacationSeveral;
    if (passing == 0) w_.LiqPorRegVaca = 0;
  } else {
    DIAS_VACACIONES();
    if (w_.row_blocks == 1) w_.LiqPorRegVaca = 0;
  }
  if (tracing()) Trace(" FIN PORVACACI FactorDias$ " + Num(w_.FactorDias));
  if (w_.FactorDiasVac != 0) w_.FactorDias = w_.FactorDiasVac;
}

void AdvanceRun::DIAS_VACACIONES() {
  const model::GLO& g = glo();
  switch (g.W_VAC.value()) {
    case kVacationWholePeriod:
      w_.row_blocks = 1;
      break;
    case kVacationLeaves: {
      double worked = static_cast<double>(w_.F_FINAL) - g.F_SAL_R.value() + 1 + w_.DIASFEB;
      w_.FactorDiasVac += Fraction(worked, w_.DIASTOTALES);
      if (tracing())
        Trace(" DiasTrab$ " + Num(worked) + " LOC:F_FINAL " + DateText(w_.F_FINAL) + " GLO:F_SAL_R " +
              DateText(g.F_SAL_R.value()) + " GLO:W_VAC " + std::to_string(g.W_VAC.value()) +
              " FactorDiasVac$ " + Num(w_.FactorDiasVac) + " DIASFEB# " + std::to_string(w_.DIASFEB));
      break;
    }
    case kVacationReturns: {
      w_.DiasVac = static_cast<double>(g.F_REG_R.value()) - g.F_INICIAL.value() + 1 + w_.DIASFEB;
      double back = static_cast<double>(w_.F_FINAL) - g.F_REG_R.value() + 1 + w_.DIASFEB;
      if (tracing())
        Trace(" DiasVac$ " + Num(w_.DiasVac) + " GLO:F_Reg_R " + DateText(g.F_REG_R.value()) +
              " GLO:F_Inicial " + DateText(g.F_INICIAL.value()) + " TBC:TablaIRvac " + tbc_.TABLAIRVAC +
              " DiasReg$ " + Num(back) + " DIASFEB# " + std::to_string(w_.DIASFEB));
      VER_TABLA_VACACIONES();
      if (Code(tbc_.FACTDIASVAC) == "S" || Blank(tbc_.TABLAIRVAC))
        w_.FactorDiasVac += Fraction(back, w_.DIASTOTALES);
      if (tracing())
        Trace(" DIAS REGRESO " + Num(static_cast<double>(w_.F_FINAL) - g.F_REG_R.value() + 1) +
              " GLO:F_Reg_R " + DateText(g.F_REG_R.value()) + " LOC:F_FINAL " + DateText(w_.F_FINAL) +
              " FactorDias$ " + Num(w_.FactorDias) + " DiasReg$ " + Num(back) + " DIASTOTALES$ " +
              Num(w_.DIASTOTALES) + " FactorDiasVac$ " + Num(w_.FactorDiasVac));
      break;
    }
    default:
      break;
  }
}

void AdvanceRun::VER_TABLA_VACACIONES() {
  std::string table = Clip(tbc_.TABLAIRVAC);
  if (table.empty()) return;
  ErrorStatus status;
  int answer = O_TABIMP(conn_, table, w_.DiasVac, status);
  if (answer <= 0) w_.row_blocks = 1;
  if (tracing())
    Trace(" TBC:TablaIRvac   " + tbc_.TABLAIRVAC + " DiasVac$ " + Num(w_.DiasVac) + " w_TImp# " +
          std::to_string(answer) + " LiqPorRegVaca# " + std::to_string(w_.LiqPorRegVaca));
}

}  // namespace koru
