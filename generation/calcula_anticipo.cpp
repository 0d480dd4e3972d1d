// The advance of one concept for one employee: whether it is paid this
// period, how many days it covers, its base by advance type, its share, its
// rounding, and the novelty staged for it.
#include <algorithm>
#include <cmath>
#include <string>

#include "generation/advance_run.h"
#include "generation/rounding_codes.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_basenv.h"
#include "platform/dufe/o_conper.h"
#include "platform/dufe/o_lastday.h"
#include "platform/dufe/o_salpro.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kBenefitStatement = "SELECT * FROM EMPB WHERE  EMPB.EMPLEADO = ";
constexpr std::string_view kBenefitOrder = " ORDER BY EMPB.CNSEMPB";
constexpr std::string_view kRefusedNovelty = "Novedad no grabada: Empleado ";
constexpr std::string_view kRefusedConcept = " Concepto ";
// Only the text handed to the stop message as the refused statement; it is not executed here.
constexpr std::string_view kNoveltyInsert = "INSERT INTO NVN";

// The employee's fields copied into the novelty under the same name.
constexpr std::string_view kCopiedFields[] = {
    "CCOSTO",   "AREA",        "DPTO",         "OFICIO",   "UBICACION", "GRUPO",       "SUBGRUPO",
    "NIVEL",    "SECCION",     "SUC_CIA",      "PROYECTO", "DIVISION",  "SUBDIVISION", "CLASE_EMP",
    "PRODUCTO", "REL_LABORAL", "REL_SINDICAL", "CONTRATO", "CODIGO_B",  "DATO_EMP",    "CLASIF_C"};

std::string Num(double value) { return ValueToText(Value{value}); }
std::string DateText(int32_t date) { return Format(Value{int64_t{date}}, "@D6."); }
// Brings a setting to one form before it is compared, so that "s" and "S" choose the same branch.
std::string Code(const std::string& text) { return Upper(Clip(text)); }

}  // namespace

// Reads a setting of the concept in concept_, which must therefore be set before the first call.
// The default "No" is neither "S" nor "N", so an unset flag matches neither test.
std::string AdvanceRun::Var(std::string_view variable, std::string_view default_value) {
  return variables_.Get(concept_, default_value, variable);
}

// Runs each concept of the run for the employee in the EMP buffer. A concept that is not paid
// still counts as success; false comes only from CALCULA_ANTICIPO and means that the whole run
// must stop, so the remaining concepts are not tried.
bool AdvanceRun::CONCEPTOS_EMPLEADO() {
  const model::EMP& e = emp_.buffer();
  for (const std::string& code : concepts_) {
    concept_ = code;
    module_.TAB_C_BUFFER.CONCEPTO = code;
    // Reset for each concept, so that no setting read for the previous one carries over. Several
    // settings are read only on some paths and would otherwise keep an old value.
    tbc_ = AdvanceConceptSettings{};
    // With the run's own debug switch on, every concept is traced and its setting need not be
    // read.
    double xdebug = LOC_DEBUG == 1 ? 0 : AsNumber(Var("NVN:Debug"));
    tbc_.DEBUG = LOC_DEBUG == 1 || xdebug != 0 ? 1 : 0;
    std::string manages = Var("NVN:MnjAnticipos");
    if (tracing())
      Trace("----INICIA Debug para Empleado " + e.EMPLEADO.value() + " Concepto " + concept_ +
            " NVN:MnjAnticipos " + manages + " GLO:w_Salh_Act " + Num(glo().W_SALH_ACT.value()) +
            " xdebug# " + Num(xdebug) + " loc:Debug " + std::to_string(LOC_DEBUG));
    if (Code(manages) != "S") continue;
    if (!CALCULA_ANTICIPO()) return false;
  }
  return true;
}

// Tests first whether the concept is paid at all, then fixes the days, the entry-date and vacation
// factors and the share, and last computes, rounds and stages the amount. Each "not paid" exit
// returns true; false can come only from GRABA_NVN. The helpers called on the way take their input
// from tbc_ and leave their results in w_, so the order of the steps matters.
bool AdvanceRun::CALCULA_ANTICIPO() {
  const model::GLO& g = glo();
  const model::EMP& e = emp_.buffer();
  const int32_t seniority = e.F_ANTIGUEDAD.value();
  w_ = AdvanceWork{};
  double hours = 0;

  tbc_.ORIGEN = Var("Origen");
  if (Code(tbc_.ORIGEN) == "N") {
    if (tracing()) Trace(" Concepto no Liquidado  por Origen " + tbc_.ORIGEN);
    return true;
  }
  tbc_.NPAG = Var("Npag");
  // Compared without upper-casing, so only a capital S leaves the concept out.
  if (Clip(tbc_.NPAG) == "S") {
    if (tracing()) Trace(" Concepto no Liquidado  por Npag" + tbc_.NPAG);
    return true;
  }
  tbc_.N_CON_PER = AsByte(Var("NVN:N_Con_Per"));
  if (O_CONPER(g, tbc_.N_CON_PER) == 0) {
    if (tracing()) Trace("No Liquidado por Condicionador NVN:N_Con_Per " + std::to_string(tbc_.N_CON_PER));
    return true;
  }
  // An employee who enters on the period's last day or later gets no advance, whatever the
  // concept's entry control says.
  if (seniority >= g.F_FINAL.value()) {
    if (tracing())
      Trace("No Liquidado por Control de Ingreso " + DateText(seniority) + " glo:F_final " +
            DateText(g.F_FINAL.value()));
    return true;
  }

  // The days of the part of the period being paid.
  tbc_.CTLINGRESO = Var("NVN:CtlIngreso");
  tbc_.TPDIAST = Var("NVN:TpDiast");
  const std::string control = Code(tbc_.CTLINGRESO);
  // Both ends count: a period from the 1st to the 15th gives 15 - 1 + 1 = 15 days.
  w_.DIASTOTALES = static_cast<double>(g.F_FINAL.value()) - g.F_INICIAL.value() + 1;
  w_.F_FINAL = g.F_FINAL.value();
  w_.DIASFEB = 0;
  // This setting goes before the entry control: with both at "P", the days come from F_I to F_F,
  // not from half the payroll's days. MANEJOFEBRERO must run first, because its complement is part
  // of the sum.
  if (Code(tbc_.TPDIAST) == "P") {
    MANEJOFEBRERO();
    w_.DIASTOTALES = static_cast<double>(g.F_F.value()) - g.F_I.value() + 1 + w_.DIASFEB;
    w_.F_FINAL = g.F_F.value();
  } else if (control == "P") {
    // Half the payroll's days, counted from the period's start: 30 days give 15, and a start on
    // the 1st ends on the 15th. An odd number keeps its half day in DIASTOTALES, while the last
    // day is cut to a whole one: 15 gives 7.5 days and ends on the 7th.
    w_.DIASTOTALES = tnm_.DIAS_P.value() / 2;
    w_.F_FINAL = g.F_INICIAL.value() + static_cast<int32_t>(std::trunc(w_.DIASTOTALES)) - 1;
  }
  // The hours for the advance types that set none of their own below.
  w_.w_hrs = w_.DIASTOTALES * tnm_.HRS_DIA.value();
  w_.FactorDias = 1;

  // The entry-date control.
  tbc_.CTLDIAINGRESO = static_cast<int32_t>(AsNumber(Var("NVN:CtlDiaIngreso")));
  if (tracing())
    Trace("    NVN:CtlIngreso " + tbc_.CTLINGRESO + " DIASTOTALES$ " + Num(w_.DIASTOTALES) + " LOC:F_FINAL " +
          DateText(w_.F_FINAL) + " TNM:DIAS_P " + Num(tnm_.DIAS_P.value()) + " w_hrs$ " + Num(w_.w_hrs) +
          " NVN:CtlDiaIngreso " + std::to_string(tbc_.CTLDIAINGRESO));
  if (control == "S" || control == "P") {
    // Without a day of its own, "S" controls on the 5th and "P" on the 16th of the month in which
    // the period starts.
    int32_t day = tbc_.CTLDIAINGRESO > 0 ? tbc_.CTLDIAINGRESO : (control == "S" ? 5 : 16);
    // A control day beyond the month's last day controls on that last day.
    int32_t start = g.F_INICIAL.value();
    day = std::min(day, DaysInMonth(Year(start), Month(start)));
    int32_t fcontrol = DateFromParts(Month(start), day, Year(start));
    // The control day itself is already too late: with the 5th, an entry on the 4th is paid and
    // one on the 5th is not.
    if (seniority >= fcontrol) {
      if (tracing())
        Trace("No Liquidado por Control de Ingreso " + DateText(seniority) + " Fcontrol$ " +
              DateText(fcontrol) +
              (control == "P" ? " NVN:CtlDiaIngreso " + std::to_string(day) : std::string()));
      return true;
    }
    if (control == "P") {
      // Needed when the control day lies beyond the part being paid: with day 20 and a part that
      // ends on the 15th, an entry on the 17th passes the test above but has no day to be paid.
      if (seniority > w_.F_FINAL) {
        if (tracing())
          Trace("No Liquidado por Control de Ingreso " + DateText(seniority) + " LOC:F_FINAL " +
                DateText(w_.F_FINAL));
        return true;
      }
      if (seniority > start) {
        // A period without days pays no part of it.
        double paid = static_cast<double>(w_.F_FINAL) - seniority + 1 + w_.DIASFEB;
        // The share of days from the entry on: entering on the 6th of a part from the 1st to the
        // 15th leaves 10 of 15 days, a factor of 0.667. The February complement is in both the
        // days paid and the total, so the two stay comparable. An entry on or before the start
        // keeps the factor 1.
        w_.FactorDias = w_.DIASTOTALES > 0 ? std::max(paid, 0.0) / w_.DIASTOTALES : 0;
      }
      if (tracing())
        Trace("    Control de Ingreso " + DateText(seniority) + " glo:F_Inicial " + DateText(start) +
              " LOC:F_FINAL " + DateText(w_.F_FINAL) + " FactorDias$ " + Num(w_.FactorDias) +
              " DIASTOTALES$ " + Num(w_.DIASTOTALES) + " DIASFEB# " + std::to_string(w_.DIASFEB));
    }
  }

  // The vacation rules answer through this field: 1 lets the concept go on, and any other value
  // ends it without a novelty.
  w_.LiqPorRegVaca = 1;
  VERIFICA_VACACIONES();
  if (w_.LiqPorRegVaca != 1) {
    if (tracing())
      Trace("No Liquidado por Vacaciones " + std::to_string(w_.LiqPorRegVaca) + " glo:w_vac " +
            std::to_string(g.W_VAC.value()));
    return true;
  }

  // The share: the stored number over 10 000, the whole base when unset.
  double p = AsNumber(Var("NVN:Porcent")) / 100;
  // Written as a negated test so that NaN, like zero or a negative number, also falls back to 100.
  // A stored 5000 gives 50 here and a share of 0.5 below.
  if (!(p > 0)) p = 100;
  tbc_.PORCENT = p;
  tbc_.TPANTICIPO = Var("NVN:TpAnticipo");
  const std::string type = Code(tbc_.TPANTICIPO);
  if (tracing())
    Trace("    NVN:Porcent " + Num(p) + " NVN:TpAnticipo " + tbc_.TPANTICIPO + " GLO:W_VAC " +
          std::to_string(g.W_VAC.value()) + " LiqPorRegVaca# " + std::to_string(w_.LiqPorRegVaca) +
          " FactorDias$ " + Num(w_.FactorDias) + " emp:F_antiguedad " + DateText(seniority) +
          " glo:F_INICIAL " + DateText(g.F_INICIAL.value()) + " glo:F_final " + DateText(g.F_FINAL.value()));

  const double share = p / 100;
  const double period_hours = tnm_.DIAS_P.value() * tnm_.HRS_DIA.value();
  const std::string employee = Clip(e.EMPLEADO.value());
  hours = w_.w_hrs;
  ErrorStatus status;
  // The salary types multiply the hourly salary by a number of hours and give the novelty the same
  // portion of those hours. With an hourly salary of 10, 120 advance hours and a share of 0.5,
  // SALARIO gives a value of 600 and 60 hours. SALARIOI takes the complement: a share of 0.4 pays
  // 0.6 of the period.
  if (type == "SALARIO") {
    w_.value = g.W_SALH_ACT.value() * tnm_.HRS_ANTICIPO.value() * share;
    hours = tnm_.HRS_ANTICIPO.value() * share;
  } else if (type == "SALARIOP") {
    w_.value = period_hours * g.W_SALH_ACT.value() * share;
    hours = period_hours * share;
  } else if (type == "SALARIOI") {
    w_.value = period_hours * g.W_SALH_ACT.value() * (1 - share);
    hours = period_hours * (1 - share);
  } else if (type == "BENEFICIO") {
    ANTICIPO_BENEFICIO();
  } else if (type == "ASOCIACION") {
    BUSCAR_ASE();
  } else if (type == "NVN" || type == "NVNC" || type == "MESANT") {
    tbc_.AGRUPBASE = Var("NVN:AgrupBase", "Ag");
    const std::string grouping = Clip(tbc_.AGRUPBASE);
    // Without a grouping there is no base to read, so the concept ends with no novelty.
    if (grouping.empty()) return true;
    if (type == "MESANT") {
      // The base runs from the first day of the month that holds the day before the period up to
      // that day: a period starting on 1 March reads 1 to 28 February, or to the 29th in a leap
      // year.
      int32_t f_fin = g.F_INICIAL.value() - 1;
      int32_t f_ini = DateFromParts(Month(f_fin), 1, Year(f_fin));
      double base = O_SALPRO(conn_, grouping, employee, Clip(e.TIPO_NOM.value()), Clip(e.CLASE_NOM.value()),
                             f_ini, f_fin, status);
      if (tracing())
        Trace(" Base de Pago " + Num(base) + " TBC:AgrupBase " + tbc_.AGRUPBASE + " F_ini$ " +
              DateText(f_ini) + " F_fin$ " + DateText(f_fin) + " Glo:F_INICIAL " +
              DateText(g.F_INICIAL.value()));
      w_.value = base * share;
      if (tracing()) Trace(" Base de Pago " + Num(w_.value) + " Tbc:porcent " + Num(p));
    } else {
      double amount = O_BASENV(conn_, g, grouping, employee, kBaseAmount, status);
      double base_hours = O_BASENV(conn_, g, grouping, employee, kBaseHours, status);
      // NVNC turns the part outside the share into a negative novelty: a base of 1000 with a share
      // of 0.4 gives -600, and the hours follow the same factor.
      double factor = type == "NVN" ? share : -(1 - share);
      w_.value = amount * factor;
      hours = base_hours * factor;
    }
  } else if (type == "FIJO") {
    tbc_.VLRANTICIPOF = AsNumber(Var("NVN:VlrAnticipoF"));
    if (!(tbc_.VLRANTICIPOF > 0)) return true;
    w_.value = tbc_.VLRANTICIPOF * share;
  }
  if (tracing())
    Trace(" Base de Pago " + Num(w_.value) + " NVN:TpAnticipo " + tbc_.TPANTICIPO + " w_hrs$ " + Num(hours) +
          " FactorDias$ " + Num(w_.FactorDias));

  // Both must be zero for nothing to be written; an amount without hours, or hours without an
  // amount, still goes on to a novelty.
  if (w_.value == 0 && hours == 0) return true;
  // The day factor comes before the rounding, since applying it afterwards would bring back the
  // fractions that the rounding removed. The hours are not rounded.
  double value = w_.value * w_.FactorDias;
  double novelty_hours = hours * w_.FactorDias;
  REDONDEO(value);
  return GRABA_NVN(value, novelty_hours);
}

// Sets DIASFEB, the days that bring a February up to 30. It stays 0 in other months, when the
// concept's setting is "N" or when the payroll's calendar is not "C". The payroll row must already
// be in the NOM buffer.
void AdvanceRun::MANEJOFEBRERO() {
  const model::GLO& g = glo();
  w_.DIASFEB = 0;
  const int32_t start = g.F_INICIAL.value();
  const std::string line = "-- En manejofebrero_porVac  Mes# " + std::to_string(Month(start)) +
                           " GLO:F_INICIAL " + DateText(start);
  if (tracing()) Trace(line);
  if (Month(start) != 2) return;
  if (tracing()) Trace(line);
  tbc_.PAGADIASFEB = Var("NVN:PagaDiasFeb");
  const std::string calendar = nom_.buffer().Calendario.value();
  if (tracing()) Trace("-- PagaDiasFeb " + tbc_.PAGADIASFEB + " NOM:Calendario " + calendar);
  if (Code(tbc_.PAGADIASFEB) == "N" || Code(calendar) != "C") return;
  int32_t last_day = O_LASTDAY(start);
  // Gives 2 in a 28-day February and 1 in a leap year, so a part from the 16th to the 28th counts
  // 13 + 2 = 15 days.
  w_.DIASFEB = 30 - last_day;
  if (tracing())
    Trace("-- En manejofebrero  DayF$ " + std::to_string(last_day) + " FechaFeb$ " +
          DateText(DateFromParts(2, last_day, Year(start))) + " DIASFEB# " + std::to_string(w_.DIASFEB));
}

// Returns the number of the employee's latest benefit record, or an empty text when there is none
// or the statement is refused.
std::string AdvanceRun::CARGA_BENEFICIOS() {
  const model::EMP& e = emp_.buffer();
  std::string sql = std::string(kBenefitStatement) + FNSQLFMT(e.EMPLEADO) + std::string(kBenefitOrder);
  FileManager& empb = empb_.file();
  std::string record;
  if (!empb.SetSql(sql)) {
    VER_ERROR_SQL(sql);
    return record;
  }
  // The record numbers are text; the latest record is the highest number,
  // whatever their text order ("9" before "10").
  double highest = 0;
  while (empb.Next() == kLevelBenign) {
    std::string number = Clip(empb_.buffer().CNSEMPB.value());
    double value = AsNumber(number);
    // The empty test takes the first row whatever its number. Between equal numbers the later row
    // wins, so "7" read after "07" replaces it.
    if (record.empty() || value >= highest) {
      record = number;
      highest = value;
    }
  }
  empb.EndSql();
  return record;
}

// Finds the benefit record, then the amount of the configured concept in it, and leaves the
// advance in w_.value. When the row is missing or marked as calculated, it returns early and the
// value stays at the 0 set by CALCULA_ANTICIPO.
void AdvanceRun::ANTICIPO_BENEFICIO() {
  const model::GLO& g = glo();
  const model::EMP& e = emp_.buffer();
  // With salary type "F" the record number comes from the salary history values in the context,
  // and the benefit table is not read.
  std::string record = Code(g.HSLTPSALARIO.value()) == "F" ? Clip(g.HSLCNMED.value()) : CARGA_BENEFICIOS();
  if (tracing())
    Trace(" HSL:TPSALARIO " + g.HSLTPSALARIO.value() + " EMPC:CNSEMPB " + record + " TBC:CONCEPTO " +
          concept_);
  tbc_.CPTBENEF = Var("NVN:CptBenef");
  model::EMPC& empc = empc_.buffer();
  empc.Clear();
  empc.EMPLEADO = e.EMPLEADO.value();
  empc.CNSEMPB = record;
  empc.CONCEPTO = Clip(tbc_.CPTBENEF);
  // The key is read from the buffer, so its three fields are filled, after the clear, before the
  // fetch.
  if (empc_.file().TryFetch(empc.EMPCLLAVE) != kLevelBenign) {
    if (tracing())
      Trace(" No encontrado EMPC " + e.EMPLEADO.value() + " EMPC:CNSEMPB " + record + " NVN:CptBenef " +
            tbc_.CPTBENEF);
    return;
  }
  if (AsNumber(empc.CALCULADO.value()) == 1) {
    if (tracing())
      Trace(" Valor Calculado no se Anticipa " + e.EMPLEADO.value() + " EMPC:CNSEMPB " + record +
            " NVN:CptBenef " + tbc_.CPTBENEF);
    return;
  }
  // PORCENT is a percentage, 40 and not 0.4, hence the division; CALCULA_ANTICIPO must have set it
  // before this call.
  w_.value = empc.VALOR.value() * tbc_.PORCENT / 100;
}

// Takes the share of the employee's amount for the configured association and concept. A missing
// row, or an amount that is not positive, leaves w_.value at 0.
void AdvanceRun::BUSCAR_ASE() {
  const model::EMP& e = emp_.buffer();
  tbc_.CPTASC = Var("NVN:CptAsc");
  module_.TAB_C_BUFFER.ASOCIACION = Var("NVN:Asociacion");
  model::ASE& ase = ase_.buffer();
  ase.Clear();
  ase.EMPLEADO = e.EMPLEADO.value();
  ase.ASOCIACION = Clip(module_.TAB_C_BUFFER.ASOCIACION.value());
  ase.CONCEPTO = Clip(tbc_.CPTASC);
  if (ase_.file().TryFetch(ase.ASELLAVE) != kLevelBenign) return;
  if (ase.VALOR.value() > 0) w_.value = ase.VALOR.value() * tbc_.PORCENT / 100;
}

// Rounds the amount in place by the concept's rounding code, which also stays in the shared
// concept entry.
void AdvanceRun::REDONDEO(double& value) {
  module_.TAB_C_BUFFER.REDONDEO = Var("NVN:Redondeo");
  value = RoundByCode(value, module_.TAB_C_BUFFER.REDONDEO.value(), RoundingRun::kAdvance);
}

// Fills novelty_, the buffer from which the staged run takes its row, and stages it. True means
// that the run goes on, even when this novelty was not staged; false means that the clerk ended
// the run.
bool AdvanceRun::GRABA_NVN(double value, double hours) {
  model::GLO& g = glo();
  const model::EMP& e = emp_.buffer();
  model::NVN& n = novelty_;
  n.Clear();
  n.NUMERO = static_cast<double>(LOC_NUMERO);
  n.TIPO_NOM = g.TIPO_NOM.value();
  n.CLASE_NOM = g.CLASE_NOM.value();
  n.ANO = g.ANO.value();
  n.MES = g.MES.value();
  n.PERIODO = g.PRD.value();
  n.ENVIO = g.ENVIO.value();
  n.EMPLEADO = e.EMPLEADO.value();
  n.CONCEPTO = concept_;
  n.F_P_LIQ = cpr_.F_FIN.value();
  n.F_NOVEDAD = Today();
  n.VALOR = value;
  n.HORAS = hours;
  n.OPERACION = " ";
  // Marked explicitly so that the blank is held as a value and not as null.
  n.OPERACION.MarkNotNull();
  // The field pairs are looked up by name for the first novelty and then reused. The pointers lead
  // into novelty_ and the EMP buffer, so both must stay in place for the whole run. A name missing
  // from either record is skipped.
  if (copied_fields_.empty()) {
    for (std::string_view name : kCopiedFields) {
      Field* to = n.FindField(name);
      const Field* from = e.FindField(name);
      if (to && from) copied_fields_.emplace_back(to, from);
    }
    // CLASIF_B carries the division too.
    if (Field* clasif_b = n.FindField("CLASIF_B")) copied_fields_.emplace_back(clasif_b, &e.DIVISION);
  }
  for (const auto& [to, from] : copied_fields_) to->SetText(from->Text());
  n.USUARIO = g.USUARIO.value();

  StageResult result = StageNovelty(*staged_, n, totals_);
  if (result == StageResult::kStaged) {
    if (tracing())
      Trace(" Graba Novedad " + Num(n.VALOR.value()) + " Concepto " + concept_ + " " + e.APELLIDO.value());
    // Moves on only after a staged row, so a refused novelty leaves no gap in the numbers. The
    // context's totals below follow the same rule and run alongside totals_, which goes into the
    // control row.
    ++LOC_NUMERO;
    g.NUMERO = g.NUMERO.value() + 1;
    g.VALORES = g.VALORES.value() + n.VALOR.value();
    g.HORAS = g.HORAS.value() + n.HORAS.value();
    return true;
  }
  const ErrorStatus& status = staged_->status();
  if (result == StageResult::kRefused || module_.Unattended()) {
    // Not a number the database could hold, or no one to ask: the line
    // says which novelty is missing, and the run goes on.
    LogLine(std::string(kRefusedNovelty) + Clip(e.EMPLEADO.value()) + std::string(kRefusedConcept) +
            concept_ + " " + status.message() + " " + status.file_message());
    return true;
  }
  // Without a stop hook, or when the clerk chooses to continue, the run goes on without this
  // novelty. Otherwise ended_ records that it was cut short.
  if (hooks_.stop && hooks_.stop(status, std::string(kNoveltyInsert), false)) {
    ended_ = true;
    return false;
  }
  return true;
}

}  // namespace koru
