/*
 * Turns pending fee payments of one payroll period into novelty rows, with a withholding row
 * beside each fee where one is configured. Run checks rights, period and concept, loads the
 * payments already written, then reads the joined list and passes each row to Payment, which calls
 * Write. Rows are only staged during the loop; Publish releases them together at the end, and a
 * cancel or a read error discards them. The table buffers, nvn_ and status_ are shared state:
 * Write reads what PeriodExists and Payment left there. Log lines gather in pending_ until Flush.
 */
#include "transfers/genera_honorarios.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "capture/employee_lists.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "generation/batch_control.h"
#include "model/cpr.h"
#include "model/emp.h"
#include "model/empm.h"
#include "model/empp.h"
#include "model/nvn.h"
#include "platform/classlib/progress_window.h"
#include "platform/data/staged_run.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/sql_rows.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kAlphanumeric = "Alfanumerica";
constexpr std::string_view kNumeric = "Numerica";
constexpr std::string_view kConceptDescription = "concepto de Honorarios";
constexpr std::string_view kTraceDescription = "Debug Generación de Honorarios";
constexpr std::string_view kWithholdingDescription = "concepto de Retencion Honorarios";
constexpr std::string_view kFactorDescription = "Factor de Retencion Honorarios";
constexpr std::string_view kFactorDefault = "10";
// Both concept codes are cut to this width as they are read from the settings, so the log, the
// paid check and the rows use the same code.
constexpr size_t kConceptWidth = 4;

constexpr std::string_view kBaseCondition = " EMPM.ACUM_PAG < EMPM.VALOR * EMPM.HORAS AND  EMPM.TIPO = ";
constexpr std::string_view kContractType = "A";
constexpr std::string_view kSelect = " SELECT * FROM EMPP, EMPM, EMP ";
constexpr std::string_view kCount = " SELECT COUNT(*) FROM EMPP, EMPM, EMP ";
constexpr std::string_view kJoin =
    " WHERE  EMPP.CNSEMPH = EMPM.CNSEMPH AND  EMPP.ASIGNATRURA = EMPM.ASIGNATRURA AND  EMPP.EMPLEADO = "
    "EMPM.EMPLEADO AND  EMPM.EMPLEADO = EMP.EMPLEADO AND  EMPP.ESTADO = ";
constexpr std::string_view kPending = "1";
constexpr std::string_view kAnd = " AND ";
constexpr std::string_view kActiveOpen = " (EMP.ESTADO = ";
constexpr std::string_view kActiveOr = " OR ";
constexpr std::string_view kActiveClose = " EMP.ESTADO IS NULL )";
constexpr std::string_view kPayrollType = " EMP.TIPO_NOM = ";
constexpr std::string_view kPayrollClass = " EMP.CLASE_NOM = ";
constexpr std::string_view kOrderBy = " ORDER BY ";
constexpr std::string_view kDefaultOrder = " ORDER BY EMPP.EMPLEADO";

// The fees already written in the period: employee and payment code.
constexpr std::string_view kPaidSql =
    "SELECT EMPLEADO, N_PRESTAMO FROM NVN WHERE TIPO_NOM = ? AND CLASE_NOM = ? AND ANO = ? AND MES = ? "
    "AND PERIODO = ? AND CONCEPTO = ?";

// Log lines.
constexpr std::string_view kTraceLine = " CARGANDO EMPLEADO DE NOVEDADES ";
constexpr std::string_view kEmployee = " EMPLEADO ";
constexpr std::string_view kValue = " VALOR ";
constexpr std::string_view kContractText = " EMPP:CNSEMPH ";
constexpr std::string_view kSubjectText = " EMPP:ASIGNATRURA ";
constexpr std::string_view kWithholdingText = " LOC:CONCEPTORET ";
constexpr std::string_view kFactorText = " LOC:FACTOR ";
constexpr std::string_view kAdded = " ADD NVN EMPLEADO ";
constexpr std::string_view kConceptText = " CONCEPTO ";
constexpr std::string_view kCnsempzText = " NVN:CNSEMPZ ";
constexpr std::string_view kAlreadyPaid =
    " YA TIENE NOVEDAD DE HONORARIOS EN EL PERIODO, NO SE GRABA DE NUEVO: PAGO ";
constexpr std::string_view kRefusedRow = " NOVEDAD NO GRABADA: ";
constexpr std::string_view kNotWhole = " CONTRATO NO ES UN NUMERO ENTERO, NVN:CNSEMPZ 0: ";
constexpr std::string_view kCancelled = "Proceso de honorarios cancelado: no se grabó ninguna novedad";
constexpr std::string_view kProgressTitle = "Generando Novedades para Honorarios";
constexpr std::string_view kProcessing = "procesando ";
constexpr std::string_view kStopBetween = " EMPP  ";
// The payment code is cut to this width both in N_PRESTAMO and in the key looked up in paid_. The
// two cuts must stay equal, or a longer code would never match its stored row and would be paid
// again.
constexpr size_t kPaymentCodeWidth = 12;
// At each such turn the run shows its progress, writes the gathered log lines and lets the user
// cancel.
constexpr long kRowsPerTurn = 100;

// A number as the log writes it: plain, without a picture.
std::string Plain(double value) {
  // Whole amounts print without decimals: 1500.0 gives "1500" and 12.5 gives "12.5". The bound
  // keeps the cast within the range of long long; larger values take the "%.10g" form.
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string PaidKey(std::string_view employee, std::string_view code) {
  // The separator keeps the two parts apart: without it employee "12" with code "3" would equal
  // employee "1" with code "23".
  return Clip(employee) + '\x1f' + Clip(code);
}

// The payments' WHERE text, shared by the statement and its count.
std::string PaymentsCondition(const model::GLO& glo) {
  // The statement and the count must select the same rows, or the percentage shown would be off.
  // FILTRADO is joined as a bare SQL condition, with its AND supplied here, and is left out when
  // blank.
  return std::string(kJoin) + FNSQLFMT(kPending) + std::string(kAnd) + std::string(kActiveOpen) +
         FNSQLFMT("") + std::string(kActiveOr) + std::string(kActiveClose) + std::string(kAnd) +
         std::string(kPayrollType) + FNSQLFMT(glo.TIPO_NOM.value()) + std::string(kAnd) +
         std::string(kPayrollClass) + FNSQLFMT(glo.CLASE_NOM.value()) +
         (Blank(glo.FILTRADO.value()) ? "" : std::string(kAnd) + Clip(glo.FILTRADO.value()));
}

class FeeRun {
 public:
  FeeRun(SecuredWindow& window, const FeeSettings& settings, Connection& conn)
      : window_(window),
        module_(window.module()),
        glo_(window.module().GLO),
        settings_(settings),
        conn_(conn),
        tables_(window.module(), window.thread(), conn),
        staged_(conn, nvn_, status_) {}

  // Writes the lines still pending on whichever path Run returns, such as the cancel line logged
  // just before its return.
  ~FeeRun() { Flush(); }

  bool Run();

 private:
  // The lines of the rows between two turns are written together, the log
  // opened once for them.
  void Log(std::string line) { pending_.push_back(std::move(line)); }
  void Flush() {
    module_.AddLogLines(pending_);
    pending_.clear();
  }
  bool PeriodExists();
  bool LoadPaid();
  // One payment row of the list: its fee and withholding, or its log lines.
  void Payment();
  bool Write(std::string_view concept_code, double value, double base, int32_t contract);
  int32_t Contract();
  bool Publish();

  SecuredWindow& window_;
  Module& module_;
  model::GLO& glo_;
  // Held by reference, so the caller's settings must outlive the run.
  const FeeSettings& settings_;
  Connection& conn_;
  TableSet tables_;
  OwnTable<model::EMPP> empp_{tables_};
  OwnTable<model::EMPM> empm_{tables_};
  OwnTable<model::EMP> emp_{tables_};
  OwnTable<model::CPR> cpr_{tables_};
  std::vector<std::string> pending_;
  // nvn_ and status_ stay declared before staged_, whose constructor takes both; every novelty is
  // built in this one record and then staged from it.
  model::NVN nvn_;
  ErrorStatus status_;
  StagedRun staged_;
  BatchTotals totals_;
  std::unordered_set<std::string> paid_;
  // Goes up only after a row is staged, so a refused row leaves no gap in the numbers 0, 1, 2 and
  // so on.
  int32_t number_ = 0;
};

// Besides answering, it leaves the period's row in cpr_'s buffer, from which Write takes
// MES_CONTABLE for each novelty; nothing may reuse that buffer during the run.
bool FeeRun::PeriodExists() {
  model::CPR& cpr = cpr_.buffer();
  cpr.Clear();
  cpr.TIPO_NOM = glo_.TIPO_NOM.value();
  cpr.CLASE_NOM = glo_.CLASE_NOM.value();
  cpr.ANO = glo_.ANO.value();
  cpr.MES = glo_.MES.value();
  cpr.PERIODO = glo_.PRD.value();
  return cpr_.file().TryFetch(cpr.CPRLLAVE) == kLevelBenign;
}

// Fills paid_ with the fees the period already holds, so a repeated run skips them. The keys must
// be pushed in the order of the question marks in kPaidSql, with the concept last. Only the fee
// concept is looked up, and a fee found there also holds back its withholding.
bool FeeRun::LoadPaid() {
  std::vector<Value> keys;
  for (const CStringField* f : {&glo_.TIPO_NOM, &glo_.CLASE_NOM, &glo_.ANO, &glo_.MES, &glo_.PRD})
    keys.push_back(Value{Clip(f->value())});
  keys.push_back(Value{settings_.concept_code});
  std::string sql(kPaidSql);
  for (size_t i = 1, at = 0; (at = sql.find('?', at)) != std::string::npos; ++i) {
    std::string placeholder = conn_.Placeholder(static_cast<int>(i));
    sql.replace(at, 1, placeholder);
    // Steps past the inserted text, because a placeholder that itself contains "?" would otherwise
    // be found again and the loop would not end.
    at += placeholder.size();
  }
  return ForEachRow(
      conn_, sql, keys,
      [&](const Statement& row) {
        paid_.insert(PaidKey(ValueToText(row.Column(0)), ValueToText(row.Column(1))));
      },
      status_);
}

// A contract code that is not a whole number is logged and becomes 0, so the payment is still
// written. Payment calls this once and gives the result to both rows, which keeps the log line
// single.
int32_t FeeRun::Contract() {
  const model::EMPM& empm = empm_.buffer();
  std::optional<int32_t> number = ContractNumber(empm.CNSEMPH.value());
  if (number) return *number;
  Log(std::string(kEmployee) + Clip(empm.EMPLEADO.value()) + std::string(kNotWhole) +
      Clip(empm.CNSEMPH.value()));
  return 0;
}

// Builds and stages one novelty from the rows that Payment has left in the buffers. base goes to
// TASA: 0 for the fee, the full fee for its withholding. On refusal it logs the reason and returns
// false, leaving number_ as it was.
bool FeeRun::Write(std::string_view concept_code, double value, double base, int32_t contract) {
  const model::EMPP& empp = empp_.buffer();
  const model::EMPM& m = empm_.buffer();
  const model::EMP& emp = emp_.buffer();
  model::NVN& n = nvn_;
  n.Clear();
  n.NUMERO = number_;
  StampBatchKeys({Clip(glo_.TIPO_NOM.value()), Clip(glo_.CLASE_NOM.value()), Clip(glo_.ANO.value()),
                  Clip(glo_.MES.value()), Clip(glo_.PRD.value()), Clip(glo_.ENVIO.value())},
                 n);
  n.EMPLEADO = m.EMPLEADO.value();
  n.CONCEPTO = std::string(concept_code);
  // Halves round away from zero, so a withholding of 1234.5 is stored as 1235.
  n.VALOR = std::round(value);
  n.TASA = base;
  n.F_P_LIQ = empp.F_PAGO.value();
  n.F_NOVEDAD = empp.F_PAGO.value();
  n.MES_CONTABLE = cpr_.buffer().MES_CONTABLE.value();
  n.N_PRESTAMO = Utf8Prefix(Clip(empp.CNSEMPP.value()), kPaymentCodeWidth);
  n.CNSEMPZ = contract;
  n.AREA = m.AREA.value();
  n.DPTO = m.DPTO.value();
  n.CCOSTO = m.CCOSTO.value();
  n.GRUPO = m.GRUPO.value();
  n.SUBGRUPO = m.SUBGRUPO.value();
  n.UBICACION = m.UBICACION.value();
  n.NIVEL = m.NIVEL.value();
  n.SECCION = m.SECCION.value();
  n.SUC_CIA = m.SUC_CIA.value();
  n.DIVISION = m.DIVISION.value();
  n.SUBDIVISION = m.SUBDIVISION.value();
  n.PROYECTO = m.PROYECTO.value();
  n.CLASE_EMP = m.CLASE_EMP.value();
  n.REL_LABORAL = m.REL_LABORAL.value();
  n.REL_SINDICAL = m.REL_SINDICAL.value();
  n.OFICIO = emp.OFICIO.value();
  n.DATO_EMP = emp.DATO_EMP.value();
  n.USUARIO = glo_.USUARIO.value();
  n.OPERACION = " ";
  // Marks the blank as a real value, so that OPERACION is not taken for null.
  n.OPERACION.MarkNotNull();
  StageResult staged = StageNovelty(staged_, n, totals_);
  if (staged != StageResult::kStaged) {
    Log(std::string(kEmployee) + Clip(n.EMPLEADO.value()) + std::string(kConceptText) +
        std::string(concept_code) + std::string(kRefusedRow) + status_.message() + " " +
        status_.file_message());
    return false;
  }
  ++number_;
  Log(std::string(kAdded) + Clip(n.EMPLEADO.value()) + std::string(kValue) + Plain(n.VALOR) +
      std::string(kConceptText) + Clip(n.CONCEPTO.value()) + std::string(kCnsempzText) +
      std::to_string(n.CNSEMPZ.value()));
  return true;
}

void FeeRun::Payment() {
  const model::EMPP& empp = empp_.buffer();
  const std::string employee = Clip(empp.EMPLEADO.value());
  double value = empp.VALOR;
  Log(std::string(kEmployee) + employee + std::string(kValue) + Plain(value) + std::string(kContractText) +
      Clip(empp.CNSEMPH.value()) + std::string(kSubjectText) + Clip(empp.ASIGNATRURA.value()));
  // Written as a negation so that a value that is not a number is refused along with zero and
  // negative ones.
  if (!(value > 0)) return;
  const std::string key = PaidKey(employee, Utf8Prefix(Clip(empp.CNSEMPP.value()), kPaymentCodeWidth));
  if (paid_.count(key)) {
    Log(std::string(kEmployee) + employee + std::string(kAlreadyPaid) + Clip(empp.CNSEMPP.value()));
    return;
  }
  model::EMPM& m = empm_.buffer();
  // The list is read through empp_ alone, so the contract and the employee are fetched again into
  // their own buffers by the payment's keys.
  m.Clear();
  m.EMPLEADO = empp.EMPLEADO.value();
  m.CNSEMPH = empp.CNSEMPH.value();
  m.ASIGNATRURA = empp.ASIGNATRURA.value();
  if (empm_.file().TryFetch(m.EMPMLLAVE) != kLevelBenign) {
    // Joined a moment ago: the payment's own keys stand for the contract.
    m.Clear();
    m.EMPLEADO = empp.EMPLEADO.value();
    m.CNSEMPH = empp.CNSEMPH.value();
    m.ASIGNATRURA = empp.ASIGNATRURA.value();
  }
  model::EMP& emp = emp_.buffer();
  emp.Clear();
  emp.EMPLEADO = empp.EMPLEADO.value();
  // A missing employee leaves the buffer cleared, not holding the previous payment's person, whose
  // OFICIO and DATO_EMP would otherwise go into this novelty.
  if (emp_.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) emp.Clear();
  glo_.NMBEMP = std::string(kProcessing) + Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value());
  const int32_t contract = Contract();
  if (!Write(settings_.concept_code, value, 0, contract)) return;
  // Added only once the fee is staged, so a later row of the list with the same employee and cut
  // payment code is skipped within this run too.
  paid_.insert(key);
  const double base = value;
  Log(std::string(kEmployee) + employee + std::string(kValue) + Plain(value) + std::string(kWithholdingText) +
      Left(settings_.withholding, static_cast<int>(kConceptWidth)) + std::string(kFactorText) +
      Plain(settings_.factor));
  // Reached only after the fee was staged. With a fee of 12345 and a factor of 10 the value is
  // 1234.5, and 12345 travels along as the base.
  if (!Blank(settings_.withholding) && settings_.factor > 0) {
    value = value * (settings_.factor / 100);
    Write(settings_.withholding, value, base, contract);
  }
}

// The caller's NUMERO, VALORES and HORAS grow only after the rows are published, so a failed
// publication shows its message and leaves those totals alone. Having staged nothing is no error.
bool FeeRun::Publish() {
  if (staged_.staged() == 0) return true;
  if (staged_.PublishRows() != PublishResult::kPublished) {
    window_.Message(std::string(kFeeNotPublished) + status_.message() + " " + status_.file_message(),
                    std::string(kFeeNotDoneCaption), MessageIcon::kStop);
    return true;
  }
  glo_.NUMERO = glo_.NUMERO.value() + static_cast<int32_t>(totals_.numero);
  glo_.VALORES = glo_.VALORES + totals_.valores;
  glo_.HORAS = glo_.HORAS + totals_.horas;
  return true;
}

// Returns false only where StopOnSqlError returns true; a missing right, period or concept, a
// cancel and a failed publication all return true after their message or log line.
bool FeeRun::Run() {
  if (window_.rights_sum() == 0) {
    window_.Message(std::string(kFeeNoRights), std::string(kFeeNotDoneCaption), MessageIcon::kInformation);
    return true;
  }
  if (tables_.Open() != kLevelBenign) {
    window_.Message(std::string(kFeeNotPublished) + window_.thread().errors().file_message(),
                    std::string(kFeeNotDoneCaption), MessageIcon::kStop);
    return true;
  }
  // Closes the tables on every return from here on, including the early ones.
  struct Closer {
    TableSet& t;
    ~Closer() { t.Close(); }
  } closer{tables_};
  if (!PeriodExists()) {
    window_.Message(std::string(kFeeNoPeriod), std::string(kFeeNoPeriodCaption), MessageIcon::kInformation);
    return true;
  }
  if (Blank(settings_.concept_code)) {
    window_.Message(std::string(kFeeNoConcept), "", MessageIcon::kInformation);
    return true;
  }
  const std::string statement = Clip(FeePaymentsStatement(glo_));
  if (settings_.trace != 0) Log(std::string(kTraceLine) + statement);
  FileManager& payments = empp_.file();
  if (!LoadPaid()) {
    Flush();
    // The paid query ran with status_, so its error is copied into the status that is handed to
    // StopOnSqlError.
    payments.status() = status_;
    return !StopOnSqlError(window_, window_.key(), payments.status(), kPaidSql, {.between = kStopBetween});
  }
  if (!staged_.Open()) {
    window_.Message(std::string(kFeeNotPublished) + status_.message() + " " + status_.file_message(),
                    std::string(kFeeNotDoneCaption), MessageIcon::kStop);
    return true;
  }
  ProgressWindow progress(window_.thread(), std::string(kProgressTitle));
  double total = 0;
  // The count serves only the percentage, so an unattended run spares the query and its total
  // stays 0.
  if (!module_.Unattended()) {
    ErrorStatus count_status;
    total = ReadSum(conn_, std::string(kCount) + PaymentsCondition(glo_), {}, count_status);
  }
  if (!payments.SetSql(statement)) {
    Flush();
    return !StopOnSqlError(window_, window_.key(), payments.status(), statement, {.between = kStopBetween});
  }
  long counter = 0, rows = 0;
  int step;
  while ((step = payments.Next()) == kLevelBenign) {
    ++rows;
    // The turn comes before the row's own Payment, so at row 100 the name shown is that of the
    // last payment handled, and a cancel leaves row 100 untouched. With 400 rows counted the
    // window shows 25; without a total it shows 0.
    if (++counter == kRowsPerTurn) {
      counter = 0;
      glo_.TREG = total > 0 ? static_cast<int32_t>(rows * 100 / total) : 0;
      progress.Show(glo_.TREG.value(), Clip(glo_.NMBEMP.value()));
      Flush();
      if (!progress.Yield()) {
        payments.EndSql();
        staged_.Discard();
        Log(std::string(kCancelled));
        return true;
      }
    }
    Payment();
  }
  payments.EndSql();
  Flush();
  // Any other level that ends the loop counts as the end of the list and goes on to Publish. After
  // a fatal one the list may be incomplete, so nothing staged from it is kept.
  if (step == kLevelFatal) {
    staged_.Discard();
    return !StopOnSqlError(window_, window_.key(), payments.status(), statement, {.between = kStopBetween});
  }
  return Publish();
}

}  // namespace

// Reads the four settings through one owner and one status. Blank texts are kept as they are: Run
// refuses a blank fee concept, while a blank withholding concept just switches the withholding
// off.
FeeSettings ReadFeeSettings(Module& module, Connection& conn, ErrorStatus& status) {
  VariableOwner owner = ModuleVariableOwner(module);
  auto read = [&](std::string_view key, std::string_view description, std::string_view type,
                  std::string_view fallback) {
    return LEERVSV(conn, owner, key, description, type, fallback, status);
  };
  FeeSettings s;
  s.concept_code =
      Clip(Utf8Prefix(read(kFeeConceptKey, kConceptDescription, kAlphanumeric, ""), kConceptWidth));
  s.trace = AsByte(read(kFeeTraceKey, kTraceDescription, kAlphanumeric, ""));
  s.withholding =
      Clip(Utf8Prefix(read(kFeeWithholdingKey, kWithholdingDescription, kAlphanumeric, ""), kConceptWidth));
  s.factor = AsNumber(read(kFeeFactorKey, kFactorDescription, kNumeric, kFactorDefault));
  return s;
}

// Holds for contracts not yet paid in full: 40 hours at 50 make 2000, so 1500 paid still passes
// and 2000 does not. FeePaymentsStatement does not add this text itself; it takes further
// conditions from FILTRADO.
std::string FeeBaseCondition() { return std::string(kBaseCondition) + FNSQLFMT(kContractType); }

std::string FeePaymentsStatement(const model::GLO& glo) {
  std::string order = Clip(glo.ORDEN.value());
  return std::string(kSelect) + PaymentsCondition(glo) +
         (Blank(order) ? std::string(kDefaultOrder) : std::string(kOrderBy) + order);
}

// An empty code gives 0, while text that is not wholly a number, or exceeds 32 bits, gives no
// value: "12A" and "3000000000" both fail.
std::optional<int32_t> ContractNumber(std::string_view consecutive) {
  std::string_view text = Trim(consecutive);
  if (text.empty()) return 0;
  // from_chars does not accept a leading plus sign, so "+12" is read as "12"; a lone "+" leaves no
  // digits and fails below.
  if (text.front() == '+') text.remove_prefix(1);
  int32_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

bool GENERA_HONORARIOS(SecuredWindow& window, const FeeSettings& settings) {
  Connection* conn = window.thread().connection();
  // Without a connection there is nothing to generate, and the answer is the same true as for a
  // finished run.
  if (!conn) return true;
  FeeRun run(window, settings, *conn);
  return run.Run();
}

}  // namespace koru
