// Profit sharing (type U): the employees with accumulations in the year
// before the payroll year are loaded with their days worked in it (less
// absences) and their income or dependents; once all are loaded, the one or
// two amounts are shared out by those totals, each share becomes a novelty,
// and every employee gets a pipe-separated line in the export file.
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "frame/abrir_archivo.h"
#include "generation/criteria_run.h"
#include "generation/criteria_tables.h"
#include "generation/rounding_codes.h"
#include "model/emv.h"
#include "platform/data/text_line_writer.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/o_revape.h"
#include "platform/dufe/o_salpro.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/safe_path.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// The concepts.
constexpr std::string_view kConceptDescription = "Concepto de Utilidades";
constexpr std::string_view kConceptType = "Alfanumerica";
constexpr std::string_view kFirstConceptKey = "Koru:CptoUtil";
constexpr std::string_view kSecondConceptKey = "Koru:CptoUtil2";
constexpr size_t kConceptWidth = 4;  // LOC:CPTO_PROP, LOC:CPTO_UTIL2
constexpr std::string_view kUnknownConcept = "Concepto para el pago de la Utilidades Koru:CptoUtil ";
constexpr std::string_view kUnknownConceptMessageEnd = " no existe - Revise";
constexpr std::string_view kUnknownConceptLogEnd = " no existe";
constexpr std::string_view kAttention = "Atencion";
constexpr std::string_view kNoSecondConcept =
    " Koru:CptoUtil2 en blanco: no se generan novedades de la segunda parte";

// The export file.
constexpr std::string_view kExportProcess = "WinNvCritUtil";  // ZEB:PROCESO
constexpr std::string_view kExportDestination = "ARCHIVO";    // ZEB:DESTINO
constexpr std::string_view kExportExtension = ".txt";
constexpr size_t kTmpFileWidth = 60;       // ZEB:TMPFILE
constexpr size_t kExportLineWidth = 5000;  // ASC4:STRING
constexpr std::string_view kStarting = "  iniciando ";
constexpr std::string_view kStartingFile = " zeb:tmpfile ";
constexpr std::string_view kMethodLine = " Koru:TipCal ";
constexpr std::string_view kMethodValue = " LOC:VALOR ";
constexpr std::string_view kOutsideFolder = "Archivo de Utilidades fuera de la carpeta de salida - Revise ";
constexpr std::string_view kNotCreated = "Archivo de Utilidades no se pudo crear ";
constexpr std::string_view kHeaderM =
    "CODIGO|DOCUMENTO|NOMBRE|ESTADO|F_INGRESO|F_RETIRO|TOTAL DIAS TRABAJADOS|TOTAL DIAS TRAB "
    "INCIDENCIAS|TOTAL INGRESOS ANUAL|CANTIDAD POR DIAS|CANTIDAD POR IMPORTE|TOTAL DE PTU|";
constexpr std::string_view kHeaderE =
    "TRABAJADOR|CURP|NOMBRE|ESTADO|F_INGRESO|F_RETIRO|DIAS TRABAJADOS IEES|NUMERO DE CARGAS|DIAS POR "
    "CARGAS|CALCULO AL 10%|CALCULO AL 5%|TOTAL DEL 15%|";
constexpr std::string_view kActive = "ACTIVO";
constexpr std::string_view kTerminated = "BAJA";
constexpr std::string_view kDatePicture = "@D6.";
constexpr std::string_view kAmountPicture = "@n-14.2";

// The load.
constexpr std::string_view kTraceStart = "... inicia CARGAEMPACU CARGANDO EMPLEADO DE NOVEDADES ";
constexpr std::string_view kTraceYear = "    ANO ";
constexpr std::string_view kTraceYearFrom = " F_INIO ";
constexpr std::string_view kTraceYearTo = " F_FINO ";
constexpr std::string_view kTraceLoading = " CARGANDO EMPLEADO ";
constexpr std::string_view kOrder = " ORDER BY EMP.APELLIDO,EMP.EMPLEADO";
constexpr std::string_view kTraceEmployee = " Inicia Empleado ";
constexpr std::string_view kTraceCalendar = " Koru:TipCld ";
constexpr std::string_view kTraceFrom = " LOC:F_INI ";
constexpr std::string_view kTraceTo = " LOC:F_FIN ";
constexpr std::string_view kTraceDays = " LOC:DIASLAB ";
constexpr std::string_view kTraceFirstDay = " DAYFI# ";
constexpr std::string_view kTraceLastDay = " DAYFF# ";
constexpr std::string_view kTraceAbsences = " LOC:AUSE ";
constexpr std::string_view kTraceNet = " LOC:DIASNET ";
constexpr std::string_view kTraceIncome = " W_Valor$ ";
constexpr std::string_view kTraceTotalDays = " LOC:TOTALDIAS ";
constexpr std::string_view kTraceTotalIncome = " LOC:TOTALACU ";
constexpr std::string_view kTraceAdd = " ---ADD QEMP1 QEMP1:EMPLEADO ";
constexpr std::string_view kTraceEntryDays = " QEMP1:DIASLAB ";
constexpr std::string_view kTraceEntryNet = " QEMP1:DIASNET ";
constexpr std::string_view kTraceEntryBase = " QEMP1:BASE ";
constexpr std::string_view kTracePut = " PUT QEMP1 QEMP1:EMPLEADO ";
constexpr std::string_view kTraceEntryDependentDays = " QEMP1:DIASCARG ";
constexpr std::string_view kTraceEntryTotalDays = " LOC:TOTALDIAS ";
constexpr std::string_view kTraceShare1 = " QEMP1:UTIL1 ";
constexpr std::string_view kTraceShare2 = " QEMP1:UTIL2 ";
constexpr std::string_view kTraceShareTotal = " QEMP1:UTILT ";
constexpr std::string_view kTraceMethodM = " CALCULA_UTIL RECORDS(QEMP1) ";
constexpr std::string_view kTraceMethodMConcept = " Koru:CptoUtil ";
constexpr std::string_view kTraceMethodMConcept2 = " Koru:CptoUtil2 ";
constexpr std::string_view kTraceMethodE = " CALCULA_UTIL2 RECORDS(QEMP1) ";

constexpr std::string_view kPassFailed = " ERROR CALCULANDO UTILIDADES ";
constexpr long kRowsPerYield = 100;

// One entry of QEMP1.
struct ProfitEntry {
  std::string empleado;
  long diaslab = 0;
  long diasnet = 0;
  double base = 0;
  double util1 = 0;
  double util2 = 0;
  double utilt = 0;
  long cargas = 0;
  long diascarg = 0;
};

// The run's totals, the divisors of the shares.
struct ProfitTotals {
  long dias = 0;      // LOC:TOTALDIAS
  double acu = 0;     // LOC:TOTALACU
  long diascarg = 0;  // the sum of days times dependents
};

// `amount` × `part` ÷ `total`; a total of 0 (or less) shares nothing out.
double Share(double amount, double part, double total) {
  if (!(total > 0)) return 0;
  return part / total * amount;
}

// LOC:DIASLAB: calendar days from `from` to `to` (end not counted), or with
// `thirty_day_months` days in months of 30 (day 31 counts as 30) and both
// ends counted. `first_day` and `last_day` get DAYFI and DAYFF (0 for
// calendar days).
long DaysWorked(int32_t from, int32_t to, bool thirty_day_months, int& first_day, int& last_day) {
  first_day = 0;
  last_day = 0;
  if (!thirty_day_months) return to - from;
  first_day = std::min(Day(from), 30);
  last_day = std::min(Day(to), 30);
  return (Year(to) - Year(from)) * 360L + (Month(to) - Month(from)) * 30L + (last_day - first_day) + 1;
}

// The number of dependents in an employee variable's text: its whole part;
// a text that holds no number, or a negative one, gives none.
long Dependents(std::string_view text) {
  double value = AsNumber(Clip(text));
  if (!std::isfinite(value) || value <= 0) return 0;
  return static_cast<long>(std::floor(value));
}

// The site's rounding code as the shares are rounded by it: clipped, in
// upper case.
std::string ShareRoundingCode(std::string_view code) { return Upper(Clip(code)); }

// The rounding of the shares by the site's code (ShareRoundingCode); a code
// that is none of the rounding codes leaves them. The first method rounds to
// units when the code is blank; the second leaves them.
double RoundShare(double value, const std::string& code, bool blank_rounds) {
  if (code.empty()) return blank_rounds ? RoundByCode(value, "U", RoundingRun::kCriteria) : value;
  return RoundByCode(value, code, RoundingRun::kCriteria);
}

// The export file's name: the process, the clerk's code and ".txt", at most
// ZEB:TMPFILE's width; a long code is cut, never the extension.
std::string ExportFileName(std::string_view user) {
  std::string stem = std::string(kExportProcess) + Clip(user);
  size_t room = kTmpFileWidth - kExportExtension.size();
  return Utf8Prefix(stem, room) + std::string(kExportExtension);
}

}  // namespace

// The profit-sharing step of one run: the export file, the queue QEMP1 and
// the working values of CARGAEMPACU and the calculations.
class ProfitSharingStep {
 public:
  ProfitSharingStep(CriteriaRun& run, std::string second_concept)
      : run_(run), second_concept_(std::move(second_concept)) {}

  // ABRE_ARCHIVO_UTIL, the load and the method's calculation.
  void CARGAEMPACU();

 private:
  void ABRE_ARCHIVO_UTIL();
  void AGREGA_QEMP1(const model::EMP& emp, long diaslab, long diasnet, double income, long cargas,
                    long diascarg);
  long LEE_CARGAS(const model::EMP& emp);
  void CALCULA_UTIL();
  void CALCULA_UTIL2();
  // The entry's employee as the database holds it now, with GLO:APENMB
  // set; null when it is gone. The calculation walks the employee query a
  // second time, whose rows come in the queue's order, and reads by key only
  // an entry whose row is not the next one (the rows changed meanwhile).
  const model::EMP* ReadEmployee(const ProfitEntry& entry);
  void StartSecondPass();
  void EndSecondPass();
  // Whether the run's destination takes the export lines.
  bool ExportsLines() const;
  void ExportLine(const model::EMP& emp, const ProfitEntry& entry, bool method_m);
  void WriteLine(const std::string& line);
  void Novelty(const model::EMP& emp, const std::string& concepto, double valor);

  CriteriaRun& run_;
  std::string second_concept_;
  TextLineWriter export_;
  long lines_ = 0;          // lines written to the export
  bool exporting_ = false;  // the calculation writes export lines
  fs::path export_path_;
  std::unique_ptr<OwnTable<model::EMV>> emv_;     // the dependents, read by key
  std::unique_ptr<OwnTable<model::EMP>> by_key_;  // an employee read by key
  std::string load_sql_;                          // the employee query
  bool second_pass_ = false;                      // its second walk is open
  bool row_waiting_ = false;                      // its current row is not used yet
  std::string method_;
  std::vector<ProfitEntry> queue_;  // QEMP1, in load order
  std::string export_line_;         // the line being built, its room kept
  ProfitTotals totals_;
};

void CriteriaRun::ProfitSharing() {
  VariableOwner owner = ModuleVariableOwner(module_);
  auto concept_variable = [&](std::string_view key) {
    std::string value = LEERVSV(conn_, owner, key, kConceptDescription, kConceptType, "", thread_.errors());
    return Utf8Prefix(value, kConceptWidth);
  };
  inputs_.cpto_prop = concept_variable(kFirstConceptKey);
  std::string second = concept_variable(kSecondConceptKey);
  if (!Known(inputs_.cpto_prop)) {
    std::string lead = std::string(kUnknownConcept) + Clip(inputs_.cpto_prop);
    if (!unattended())
      window_->Message(lead + std::string(kUnknownConceptMessageEnd), std::string(kAttention),
                       MessageIcon::kQuestion);
    Log(lead + std::string(kUnknownConceptLogEnd));
    return;
  }
  inputs_.concepto = Clip(inputs_.cpto_prop);
  ProfitSharingStep step(*this, Clip(second));
  step.CARGAEMPACU();
}

void ProfitSharingStep::CARGAEMPACU() {
  CriteriaRun& r = run_;
  model::GLO& g = r.module_.GLO;
  const CriteriaInputs& in = r.inputs_;
  method_ = Upper(Clip(in.tipcal));
  int year = static_cast<int>(AsNumber(Clip(g.ANO.value()))) - 1;
  const int32_t year_from = DateFromParts(1, 1, year);
  const int32_t year_to = DateFromParts(12, 30, year);
  totals_ = {};
  ABRE_ARCHIVO_UTIL();
  queue_.clear();
  r.Trace(std::string(kTraceStart));
  r.Trace(std::string(kTraceYear) + std::to_string(year) + std::string(kTraceYearFrom) +
          Format(year_from, kDatePicture) + std::string(kTraceYearTo) + Format(year_to, kDatePicture));
  model::TNM& tnm = r.tables_->tnm.buffer();
  tnm.Clear();
  tnm.TIPO_NOM = g.TIPO_NOM.value();
  if (r.tables_->tnm.file().TryFetch(tnm.TNMLLAVE) != kLevelBenign) tnm.Clear();

  r.filtro_ = " SELECT * FROM EMP  WHERE  EMP.TIPO_NOM  = " + FNSQLFMT(g.TIPO_NOM) + " AND " +
              " EMP.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) + " AND " +
              " EMP.EMPLEADO IN (SELECT EMPLEADO FROM ACU WHERE ACU.TIPO_NOM = " + FNSQLFMT(g.TIPO_NOM) +
              " AND " + " ACU.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) +
              " AND ACU.ANO = " + FNSQLFMT(std::to_string(year)) + ")";
  // The classification the window asked for restricts the employees on the
  // desktop as it does unattended.
  std::string filtrado = Clip(g.FILTRADO.value());
  if (!filtrado.empty()) r.filtro_ = Clip(r.filtro_) + " AND " + filtrado;
  r.filtro_ = Clip(r.filtro_) + " " + std::string(kOrder);
  r.Trace(std::string(kTraceLoading) + r.filtro_);

  FileManager& file = r.tables_->emp.file();
  load_sql_ = r.filtro_;
  bool ran = file.SetSql(r.filtro_);
  if (!r.VER_ERROR_SQL(file, ran) || !ran) return;
  const model::EMP& emp = r.tables_->emp.buffer();
  const bool thirty_day_months = Clip(in.tipcld) == "C";
  const bool trace = in.debug;
  std::function<void(std::string_view)> trace_absence;
  if (in.debug) trace_absence = [&r](std::string_view line) { r.Trace(std::string(line)); };
  ErrorStatus& status = r.thread_.errors();
  // The incomes and the absences of the whole payroll in the year, each read
  // in one pass.
  const std::string payroll_type = Clip(g.TIPO_NOM.value());
  const std::string payroll_class = Clip(g.CLASE_NOM.value());
  AccumulatedAmountReader incomes(r.conn_, in.agrupac, payroll_type, payroll_class, year_from, year_to);
  const bool absences_count = !Blank(in.tipau);
  AbsenceDaysReader absences(r.conn_, in.tipau, payroll_type, payroll_class, year_from, year_to);
  if (r.total_emp_ > 0) queue_.reserve(static_cast<size_t>(r.total_emp_));
  long counter = 0;
  while (file.Next() == kLevelBenign) {
    if (!r.YieldEvery(counter, kRowsPerYield)) break;
    ++r.procesados_;
    g.TREG = r.total_emp_ > 0 ? static_cast<int32_t>(r.procesados_ * 100 / r.total_emp_) : 0;
    int32_t from = year_from;
    int32_t to = year_to;
    long cargas = 0;
    long diascarg = 0;
    int32_t seniority = emp.F_ANTIGUEDAD.value();
    if (seniority >= year_from && seniority <= year_to) from = seniority;
    int32_t termination = emp.F_RETIRO.value();
    if (Clip(emp.ESTADO.value()) == "R" && termination >= from && termination <= year_to) to = termination;
    if (trace)
      r.Trace(std::string(kTraceEmployee) + emp.EMPLEADO.value() + std::string(kTraceCalendar) + in.tipcld +
              std::string(kTraceFrom) + Format(from, kDatePicture) + std::string(kTraceTo) +
              Format(to, kDatePicture));
    int first_day = 0, last_day = 0;
    long diaslab = DaysWorked(from, to, thirty_day_months, first_day, last_day);
    if (trace)
      r.Trace(std::string(kTraceEmployee) + emp.EMPLEADO.value() + std::string(kTraceCalendar) + in.tipcld +
              std::string(kTraceDays) + std::to_string(diaslab) + std::string(kTraceFrom) +
              Format(from, kDatePicture) + std::string(kTraceTo) + Format(to, kDatePicture) +
              std::string(kTraceFirstDay) + std::to_string(first_day) + std::string(kTraceLastDay) +
              std::to_string(last_day));
    long ause = 0;
    if (absences_count)
      ause = static_cast<long>(std::trunc(absences.Read(emp, from, to, in.agrupau, status, trace_absence)));
    double income = 0;
    if (method_ == "M") {
      income =
          incomes.Read(emp.EMPLEADO.value(), emp.TIPO_NOM.value(), emp.CLASE_NOM.value(), from, to, status);
    } else if (method_ == "E") {
      cargas = LEE_CARGAS(emp);
      diascarg = cargas * diaslab;
      totals_.diascarg += diascarg;
    }
    long diasnet = diaslab - ause;
    if (diasnet <= 0) diasnet = 0;
    std::string line;
    if (trace) {
      line = std::string(kTraceDays) + std::to_string(diaslab) + std::string(kTraceAbsences) +
             std::to_string(ause) + std::string(kTraceNet) + std::to_string(diasnet) +
             std::string(kTraceIncome) + NumberText(income);
      r.Trace(line);
    }
    totals_.dias += diasnet;
    totals_.acu += income;
    if (trace)
      r.Trace(line + std::string(kTraceTotalDays) + std::to_string(totals_.dias) +
              std::string(kTraceTotalIncome) + NumberText(totals_.acu));
    AGREGA_QEMP1(emp, diaslab, diasnet, method_ == "M" ? income : 0, cargas, diascarg);
    if (r.stopped_) break;
  }
  file.EndSql();
  if (!r.stopped_ && (method_ == "M" || method_ == "E")) {
    // The calculation reads every employee again. On SQLite one read
    // transaction over the pass spares each read its own; the staged rows
    // it adds live in the connection's temporary tables, so it takes no lock
    // from other clerks. Should it fail to end, the staged rows cannot be
    // trusted and nothing is published.
    Connection& conn = r.conn_;
    bool snapshot = conn.engine() == Engine::kSqlite && !conn.in_transaction() && conn.Begin();
    StartSecondPass();
    if (method_ == "M")
      CALCULA_UTIL();
    else
      CALCULA_UTIL2();
    EndSecondPass();
    if (snapshot && !conn.Commit()) {
      r.Log(std::string(kPassFailed) + conn.error().message);
      conn.Rollback();
      r.stopped_ = true;
    }
  }
  if (!r.stopped_) r.Trace(" ");
  if (export_.is_open()) {
    if (!export_.Close())
      r.Log(std::string(kNotCreated) + export_path_.filename().string() + " " + export_.error());
    // On the desktop the clerk receives the file the run wrote, unless it
    // holds nothing.
    if (!r.unattended() && !r.stopped_ && lines_ > 0) ABRIR_ARCHIVO(r.thread_, 0, export_path_.string());
  }
}

void ProfitSharingStep::ABRE_ARCHIVO_UTIL() {
  CriteriaRun& r = run_;
  Module& module = r.module_;
  model::ZEB& zeb = module.ZEB;
  zeb.PROCESO = std::string(kExportProcess);
  zeb.DESTINO = Upper("Archivo");
  std::string name = ExportFileName(module.GLO.USUARIO.value());
  zeb.TMPFILE = name;
  r.Log(std::string(kStarting) + Clip(zeb.PROCESO.value()) + std::string(kStartingFile) +
        Clip(zeb.TMPFILE.value()));
  // The file goes into the clerk's output folder; where the screen has none,
  // into the suite's program folder, or the module's own folder.
  fs::path folder;
  if (auto output = module.session().screen().output_folder())
    folder = *output;
  else if (!Blank(zeb.PATHPROGRAMA.value()))
    folder = Clip(zeb.PATHPROGRAMA.value());
  else
    folder = module.current_folder();
  std::optional<PathInside> inside = ResolveInside(folder, name);
  if (!inside) {
    r.Tell(std::string(kOutsideFolder) + name, std::string(kAttention), std::string(kOutsideFolder) + name,
           true);
  } else {
    export_path_ = inside->resolved;
    // Unattended, the module's text-line file names the export, as the suite
    // reads it; a desktop run keeps its own file and leaves that name alone.
    if (r.unattended()) module.KORU.NOMBRE_ASC4 = Utf8Prefix(export_path_.string(), 80);
    if (!export_.Create(export_path_))
      r.Log(std::string(kNotCreated) + inside->shown + " " + export_.error());
  }
  r.Log(std::string(kMethodLine) + r.inputs_.tipcal + std::string(kMethodValue) +
        NumberText(r.inputs_.valor));
  if (!ExportsLines()) return;
  if (method_ == "M")
    WriteLine(std::string(kHeaderM));
  else if (method_ == "E")
    WriteLine(std::string(kHeaderE));
}

void ProfitSharingStep::WriteLine(const std::string& line) {
  if (!export_.is_open()) return;
  if (export_.Append(line, kExportLineWidth))
    ++lines_;
  else
    run_.Log(std::string(kNotCreated) + export_path_.filename().string() + " " + export_.error());
}

long ProfitSharingStep::LEE_CARGAS(const model::EMP& emp) {
  if (!emv_) emv_ = std::make_unique<OwnTable<model::EMV>>(run_.module_, run_.thread_, run_.conn_);
  model::EMV& emv = emv_->buffer();
  emv.Clear();
  emv.EMPLEADO = Clip(emp.EMPLEADO.value());
  emv.VARIABLE = Clip(run_.inputs_.varemv);
  if (emv_->file().TryFetch(emv.EMVLLAVE) != kLevelBenign) return 0;
  return Dependents(emv.VALOR.value());
}

void ProfitSharingStep::AGREGA_QEMP1(const model::EMP& emp, long diaslab, long diasnet, double income,
                                     long cargas, long diascarg) {
  ProfitEntry entry;
  entry.empleado = Clip(emp.EMPLEADO.value());
  entry.diaslab = diaslab;
  entry.diasnet = diasnet;
  entry.base = income;
  entry.cargas = cargas;
  entry.diascarg = diascarg;
  if (run_.inputs_.debug)
    run_.Trace(std::string(kTraceAdd) + entry.empleado + std::string(kTraceEntryDays) +
               std::to_string(diaslab) + std::string(kTraceEntryNet) + std::to_string(diasnet) +
               std::string(kTraceEntryBase) + NumberText(income));
  queue_.push_back(std::move(entry));
}

void ProfitSharingStep::StartSecondPass() {
  FileManager& file = run_.tables_->emp.file();
  second_pass_ = !load_sql_.empty() && file.SetSql(load_sql_);
  row_waiting_ = false;
}

void ProfitSharingStep::EndSecondPass() {
  if (second_pass_) run_.tables_->emp.file().EndSql();
  second_pass_ = false;
  row_waiting_ = false;
}

const model::EMP* ProfitSharingStep::ReadEmployee(const ProfitEntry& entry) {
  model::GLO& g = run_.module_.GLO;
  if (second_pass_ && !row_waiting_) {
    row_waiting_ = run_.tables_->emp.file().Next() == kLevelBenign;
    if (!row_waiting_) EndSecondPass();
  }
  model::EMP& row = run_.tables_->emp.buffer();
  if (row_waiting_ && Clip(row.EMPLEADO.value()) == entry.empleado) {
    row_waiting_ = false;
    SetEmployeeName(g, row);
    return &row;
  }
  if (!by_key_) by_key_ = std::make_unique<OwnTable<model::EMP>>(run_.module_, run_.thread_, run_.conn_);
  model::EMP& emp = by_key_->buffer();
  emp.Clear();
  emp.EMPLEADO = entry.empleado;
  if (by_key_->file().TryFetch(emp.EMPLLAVE) != kLevelBenign) return nullptr;
  SetEmployeeName(g, emp);
  return &emp;
}

void ProfitSharingStep::Novelty(const model::EMP& emp, const std::string& concepto, double valor) {
  if (!(valor > 0)) return;
  GeneratedNovelty novelty{concepto, valor, 0, 0};
  run_.writer_->Write(emp, novelty);
}

void ProfitSharingStep::CALCULA_UTIL() {
  CriteriaRun& r = run_;
  const CriteriaInputs& in = r.inputs_;
  r.Trace(std::string(kTraceMethodM) + std::to_string(queue_.size()) + std::string(kTraceMethodMConcept) +
          in.cpto_prop + std::string(kTraceMethodMConcept2) + second_concept_);
  const std::string code = ShareRoundingCode(in.redondeo);
  exporting_ = ExportsLines();
  for (ProfitEntry& e : queue_) {
    const model::EMP* found = ReadEmployee(e);
    if (!found) continue;
    const model::EMP& emp = *found;
    e.util1 = Share(in.valor / 2, static_cast<double>(e.diasnet), static_cast<double>(totals_.dias));
    e.util2 = Share(in.valor / 2, e.base, totals_.acu);
    e.util1 = RoundShare(e.util1, code, true);
    e.util2 = RoundShare(e.util2, code, true);
    e.utilt = RoundShare(e.util1 + e.util2, code, true);
    if (in.debug)
      r.Trace(std::string(kTracePut) + e.empleado + std::string(kTraceEntryDays) + std::to_string(e.diaslab) +
              std::string(kTraceEntryNet) + std::to_string(e.diasnet) + std::string(kTraceEntryBase) +
              NumberText(e.base) + std::string(kTraceShare1) + NumberText(e.util1) +
              std::string(kTraceShare2) + NumberText(e.util2) + std::string(kTraceShareTotal) +
              NumberText(e.utilt));
    ExportLine(emp, e, true);
    Novelty(emp, in.concepto, e.utilt);
  }
}

void ProfitSharingStep::CALCULA_UTIL2() {
  CriteriaRun& r = run_;
  const CriteriaInputs& in = r.inputs_;
  r.Trace(std::string(kTraceMethodE) + std::to_string(queue_.size()));
  // A blank second concept names no concept: its shares are exported but
  // written as no novelty.
  if (second_concept_.empty()) r.Log(std::string(kNoSecondConcept));
  const std::string code = ShareRoundingCode(in.redondeo);
  exporting_ = ExportsLines();
  for (ProfitEntry& e : queue_) {
    const model::EMP* found = ReadEmployee(e);
    if (!found) continue;
    const model::EMP& emp = *found;
    e.util1 = Share(in.valor, static_cast<double>(e.diasnet), static_cast<double>(totals_.dias));
    e.util2 = Share(in.valor2, static_cast<double>(e.diascarg), static_cast<double>(totals_.diascarg));
    e.util1 = RoundShare(e.util1, code, false);
    e.util2 = RoundShare(e.util2, code, false);
    e.utilt = RoundShare(e.util1 + e.util2, code, false);
    if (in.debug)
      r.Trace(std::string(kTracePut) + e.empleado + std::string(kTraceEntryDays) + std::to_string(e.diaslab) +
              std::string(kTraceEntryNet) + std::to_string(e.diasnet) +
              std::string(kTraceEntryDependentDays) + std::to_string(e.diascarg) +
              std::string(kTraceEntryTotalDays) + std::to_string(totals_.dias) + std::string(kTraceShare1) +
              NumberText(e.util1) + std::string(kTraceShare2) + NumberText(e.util2) +
              std::string(kTraceShareTotal) + NumberText(e.utilt));
    ExportLine(emp, e, false);
    Novelty(emp, in.cpto_prop, e.util1);
    if (!second_concept_.empty()) Novelty(emp, second_concept_, e.util2);
  }
}

bool ProfitSharingStep::ExportsLines() const {
  return Upper(Clip(run_.module_.ZEB.DESTINO.value())) == kExportDestination;
}

void ProfitSharingStep::ExportLine(const model::EMP& emp, const ProfitEntry& e, bool method_m) {
  if (!exporting_) return;
  std::string& line = export_line_;
  line.clear();
  auto field = [&line](std::string_view text) {
    line += text;
    line += '|';
  };
  field(Clip(emp.EMPLEADO.value()));
  field(Clip(emp.DOCTO_IDENT.value()));
  field(Clip(run_.module_.GLO.APENMB.value()));
  field(Clip(emp.ESTADO.value()) == "R" ? kTerminated : kActive);
  field(Format(emp.F_ANTIGUEDAD.value(), kDatePicture));
  field(Format(emp.F_RETIRO.value(), kDatePicture));
  if (method_m) {
    field(Format(e.diaslab, "@n-05"));
    field(Format(e.diasnet, "@n-05"));
    field(Format(e.base, kAmountPicture));
  } else {
    field(Format(e.diasnet, "@n-5"));
    field(Format(e.cargas, "@n-5"));
    field(Format(e.diascarg, "@n-6"));
  }
  field(Format(e.util1, kAmountPicture));
  field(Format(e.util2, kAmountPicture));
  field(Format(e.utilt, kAmountPicture));
  WriteLine(line);
}

}  // namespace koru
