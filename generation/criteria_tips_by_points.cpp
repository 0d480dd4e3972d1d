// The special tip (type E): a tip total split among the employees of the
// payroll in proportion to points x paid hours. The paid hours come from the
// liquidated movement and the novelties of the hours grouping in the month's
// periods that overlap the current one, and from the special tips already in
// the tips batch; the points from the trade, the employee's subgroup or the
// tip distribution table. Every positive share becomes one novelty; the share
// of a person missing from EMP becomes a 55-byte line of the tip file.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/thread_table.h"
#include "generation/criteria_run.h"
#include "generation/criteria_tables.h"
#include "generation/rounding_codes.h"
#include "model/dnom.h"
#include "model/dnox.h"
#include "model/nvt.h"
#include "model/ofi.h"
#include "model/vsy.h"
#include "platform/data/text_file.h"
#include "platform/dufe/concept_variables.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/safe_path.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kAttention = "Atencion";
constexpr std::string_view kNoConcept = "Concepto para el pago de la propina especial ";
constexpr std::string_view kNoConceptMessageEnd = " no existe - Revise";
constexpr std::string_view kNoConceptLogEnd = " no existe";
constexpr std::string_view kNobody = "Empleados sin procesa para calculo de Propina - Revise novedades ";
constexpr std::string_view kTipFileRefused =
    "Ruta Archivo Vepa:Archivo no valida, debe quedar dentro de la carpeta de salida - Revise: ";
constexpr std::string_view kZeroPoints =
    " Total de Puntos por Horas en cero, no se reparte la propina - Revise horas y puntos ";

// Per-concept variables of the special-tip concept.
constexpr std::string_view kVarTablaOfi = "Vepa:TablaOfi";
// "S" here makes BUSCAPTOS replace an employee's hours with the run's fixed hours once they pass
// kHoursLimit. Any other value leaves the hours as counted.
constexpr std::string_view kVarSalfijoCrit = "Vepa:SalfijoCrit";
// Read only when the run asks for open periods, and then "S" is the value that makes VER_PERIODO
// check the state of a row's period.
constexpr std::string_view kVarFiltraPrdDef = "Vepa:FiltraPrdDef";
// Run upper-cases what it reads, so this becomes "NO", which matches none of the "O" and "S"
// values tested further on.
constexpr std::string_view kVarDefault = "No";

// Loading.
constexpr std::string_view kTraceLoad = "... inicia CARGAEMPNVN CARGANDO EMPLEADO DE NOVEDADES ";
constexpr std::string_view kOrder = " ORDER BY EMP.APELLIDO,EMP.EMPLEADO";
constexpr std::string_view kTraceEmployees = " CARGANDO EMPLEADO ";
constexpr std::string_view kTraceEmployee = " Inicia Empleado ";
constexpr std::string_view kTraceOnlyOpen = " Koru:SoloPrdAbiertos ";
constexpr std::string_view kTraceFilterDef = " Vepa:FiltraPrdDef ";
constexpr std::string_view kNoRows = " Para el empleado ";
constexpr std::string_view kNoRowsEnd = " No existe NVN ni MLQ - revise";
constexpr std::string_view kTraceLoadEnd = " fin CARGAEMPNVN por NVN RECORDS(QEMPL) ";
constexpr std::string_view kTraceAreaFilter = " BUSCAR_FILTROaREA loc:filtroAREA ";
constexpr std::string_view kTraceMlq = " Buscando Fijos BUSACARFIJOSMLQ CARGANDO EMPLEADO DE MLQ ";
constexpr std::string_view kTraceNvn = "... inicia vernvn CARGANDO EMPLEADO DE NOVEDADES ";
constexpr std::string_view kTraceTipsBatch = " Cargando Propinas del Envio de Propinas ";
constexpr std::string_view kTracePair = " grabando queue conceptos por periodo EMPLEADO ";
constexpr std::string_view kTraceNoPoints = " EN GRABAQEMPL PARA  ";
constexpr std::string_view kTraceAdd = " ADD QEMPL ";
constexpr std::string_view kTracePut = " PUT QEMPL ";
constexpr std::string_view kNoTrade = " 1-.No se Graban Horas  ";
constexpr std::string_view kCountedInMlq = "   2-. No se Graban Horas  ";

// Points.
constexpr std::string_view kTracePoints = " INICIA BUSCAPTOS RECORDS(QEMPL) ";
constexpr std::string_view kTraceFixedHours = " EN BUSCAPTOS SE CAMBIARON LAS HORAS PARA  ";
constexpr std::string_view kTracePointHours = " EN BUSCAPTOS EMPLEADO ";
constexpr std::string_view kTracePointsEnd = " fin BUSCAPTOS LOC:PTOTAL ";
constexpr std::string_view kTraceDnox = " bUSCAR_DNOX ";
constexpr std::string_view kTraceDnoxAdd = " ADICIONANDO POR DNOX QEMPL:EMPLEADO ";
constexpr std::string_view kTraceDnoxSame = "IGUAL POR DNOX QEMPL:EMPLEADO ";
constexpr std::string_view kTraceDnoxSet = " rEGRABANDO POR DNOX QEMPL:EMPLEADO ";
constexpr std::string_view kTipDistribution = "PROPINA";
// Compared with a strict "greater than": 240 hours stay as they are, 240.5 are replaced.
constexpr double kHoursLimit = 240;

// Shares and summary.
constexpr std::string_view kTraceShares = " inicia BUSCAR_PROP LOC:VALORPTO ";
constexpr std::string_view kTraceShare = " en BUSCAR_PROP EMPLEADO ";
// Besides being the note itself, this text is what Summary compares with to tell the employees
// without a tip from those missing in EMP.
constexpr std::string_view kNoTip = "Sin Propina";
constexpr std::string_view kMissing = "Empleado No existe ";
constexpr std::string_view kTipFileError = " ERROR NVT ";
constexpr std::string_view kSummary = " ---------------- RESUMEN GENERAL ---------------";
constexpr std::string_view kSummaryPayroll = "   Nomina ";
constexpr std::string_view kSummaryPeriod = " Periodo ";
constexpr std::string_view kSummaryTotal = "  Valor Total de Propinas ";
constexpr std::string_view kSummaryReal = " Valor Real ";
constexpr std::string_view kSummaryDifference = "                 Diferencia ";
constexpr std::string_view kSummaryCount = "  Numero de Propinas Procesadas ";
constexpr std::string_view kSummaryWritten = " Numero de Propinas Grabadas ";
constexpr std::string_view kSummaryValue = "  Valor Propinas PROCESADAS ";
constexpr std::string_view kSummaryValueWritten = " Valor Propinas Grabadas ";
constexpr std::string_view kSummaryNoTip = " Empleados sin Propina ";
constexpr std::string_view kSummaryMissing = " ----------- Empleados QUE no existen ";
constexpr std::string_view kSummaryEmployee = " Empleado ";
constexpr std::string_view kSummaryNote = " Observacion ";
constexpr std::string_view kSummaryShare = " QEMPL:PROPINA ";
constexpr std::string_view kTipPicture = "@n013.2";

constexpr long kRowsPerYield = 100;

// Where a counted row comes from (BUSACARFIJOSMLQ#).
enum Source : int { kFromNovelties = 0, kFromMovement = 1, kFromTipsBatch = 2, kFromDistribution = 3 };

// One row of hours as GRABAQEMPL sees it in the NVN buffer.
struct HoursRow {
  // The rows are built by position, so this order must match the braces in BUSACARFIJOSMLQ, VERNVN
  // and BUSCAR_NVNPROP. It differs from the column order of the hours statements.
  std::string empleado, oficio, periodo, concepto;
  double horas = 0;
  // Holds VLR_PUNTO for rows read from NVN and 0 for movement rows. Its one effect is to set
  // `especial` when the row opens an entry.
  double salmes = 0;
};

// One entry of the tip queue QEMPL.
struct TipEntry {
  // Sum of the counted rows. BUSCAPTOS may overwrite it with the fixed hours before the points are
  // multiplied.
  double horas = 0;
  std::string oficio;
  // Taken from the row that opened the entry; later rows add hours but leave the points alone.
  // Only the distribution table can change them afterwards, and only for entries opened with "S".
  double puntos = 0;
  // Points x hours, set by BUSCAPTOS once both factors are final; the share is this times the
  // value per point.
  double punmes = 0;
  double propina = 0;
  bool especial = false;
  // Stays empty for a share written as a novelty, and Summary leaves out entries with an empty
  // note.
  std::string observacion;
  // The points source the entry was opened with. It is empty for an employee who entered through
  // the distribution table, which is how BUSCAR_DNOX knows to ignore that employee's later rows.
  std::string tablaofi;
};

std::string Text(const Value& v) { return Clip(ValueToText(v)); }

}  // namespace

// Holds the state of one special-tip run. CARGAEMPNVN fills the queue qempl_ with hours and
// points, employee by employee, and then adds the tips batch through BUSCAR_NVNPROP. BUSCAPTOS
// lets the distribution table correct or extend the queue and sums points x hours into ptotal_.
// BUSCAR_PROP divides the tip by that total, writes the shares and closes with Summary. The steps
// depend on this order, since each one reads what the one before left in the queue. A stop request
// shows in run_.stopped_, which is tested after the steps that read rows.
class TipDistribution {
 public:
  // run.tables_ is dereferenced here, so the run must have its tables before this object is made.
  // The tip file works on nvt_ and nvt_status_ by reference, so those two members are declared
  // ahead of it.
  explicit TipDistribution(CriteriaRun& run)
      : run_(run),
        g_(run.module_.GLO),
        in_(run.inputs_),
        t_(*run.tables_),
        ofi_(run.module_, run.thread_, run.conn_),
        dnom_(run.module_, run.thread_, run.conn_),
        dnox_(run.module_, run.thread_, run.conn_),
        vsy_(run.module_, run.thread_, run.conn_),
        nvt_file_(nvt_, nvt_status_, /*trim_lines=*/false, RecordEnd::kInRecord) {}

  // Run returns from several places; flushing here covers them, so no buffered log line is left
  // behind.
  ~TipDistribution() { Flush(); }
  TipDistribution(const TipDistribution&) = delete;
  TipDistribution& operator=(const TipDistribution&) = delete;

  // GENERAR's steps for type E.
  void Run();

 private:
  // The run's lines go through the run's own batching, so they keep their
  // order with everything else the run writes.
  void Log(const std::string& line) { run_.Log(line); }
  // The argument is built by the caller before the debug test is reached. That is why the longer
  // traces inside row loops sit in their own `if (in_.debug)`: without it their text would be
  // assembled for every row of a normal run.
  void Trace(std::string line) {
    if (in_.debug) Log(std::move(line));
  }
  void Flush() { run_.FlushLog(); }
  // The buffered lines are flushed first, so the message comes after the lines that led to it.
  void Tell(const std::string& text, const std::string& log_text) {
    Flush();
    run_.Tell(text, std::string(kAttention), log_text, true);
  }
  // A false result means the statement can't be read, and the callers return without entering
  // their row loop.
  bool CheckSql(FileManager& file, bool ran) {
    Flush();
    return run_.VER_ERROR_SQL(file, ran);
  }
  // The hours statements don't go through a FileManager, so their error is copied into an
  // ErrorStatus for the same reporting routine. Callers put the statement's text in run_.filtro_
  // beforehand.
  void ReportSql(const SqlError& error) {
    Flush();
    ErrorStatus status;
    status.Set(kFileSystemError, error.code, error.message);
    run_.VER_ERROR_SQL(status, false);
  }
  // One counter serves the row loops of all steps. On false a loop breaks, still closes its
  // cursor, and leaves it to the caller to test run_.stopped_.
  bool Yield() { return run_.YieldEvery(events_, kRowsPerYield); }
  bool unattended() const { return run_.unattended(); }

  bool ResolveTipFile();
  bool PrepareHourReads();
  void CARGAEMPNVN();
  void BUSCAR_FILTROAREA();
  double BUSACARFIJOSMLQ(Source source, const model::EMP& emp);
  void VERNVN(const model::EMP& emp);
  bool VER_PERIODO(const std::string& periodo);
  bool GRABAQEMPL(const HoursRow& row, const model::EMP& emp, Source source);
  bool BUSCA_OFICIO(const std::string& oficio, double& puntos);
  void BUSCAR_NVNPROP();
  void BUSCAPTOS();
  void BUSCAR_DNOX();
  void BUSCAR_PROP();
  void Summary(double suma, long escritas, long no_escritas);
  void WriteTipLine(const std::string& empleado, const TipEntry& entry);
  bool FetchEmployee(const std::string& code);
  std::string HoursCondition(std::string_view table) const;
  // The hours statement of `table` as the trace and the error show it.
  std::string HoursStatement(std::string_view table, const std::string& empleado) const;
  // Runs `stmt` with the employee bound and hands each row to `row`; an
  // error goes through VER_ERROR_SQL with the statement of `table`.
  template <typename RowFn>
  void ForEachBound(Statement* stmt, std::string_view table, const std::string& empleado, RowFn row);

  CriteriaRun& run_;
  model::GLO& g_;
  CriteriaInputs& in_;
  CriteriaRun::Tables& t_;
  OwnTable<model::OFI> ofi_;
  OwnTable<model::DNOM> dnom_;
  OwnTable<model::DNOX> dnox_;
  ThreadTable<model::VSY> vsy_;  // the hub's system-variables row, when lent
  ConceptVariables variables_;
  std::string tablaofi_, salfijocrit_, filtraprddef_;
  // Either empty or a complete "IN (...)" text, which BUSCAR_DNOX places directly after the column
  // name DNOX.AREA.
  std::string filtroarea_;
  // Keyed by the clipped employee code, so there is one entry per person, and the totals, the
  // shares and the summary lists all run in code order.
  std::map<std::string, TipEntry> qempl_;
  // Concept and period pairs found in the movement of the employee being loaded. It is emptied for
  // each employee; otherwise one person's movement would suppress another's novelties.
  std::set<std::pair<std::string, std::string>> qcpt_;
  std::map<std::string, std::optional<double>> trades_;  // OFI:PUNTOS by trade
  // True means the period is left out. The period alone is enough as a key because payroll, class,
  // year and month are the same for the whole run.
  std::map<std::string, bool> periods_skipped_;
  std::unique_ptr<Statement> mlq_hours_;
  std::unique_ptr<Statement> nvn_hours_;
  std::string mlq_condition_, nvn_condition_;
  // Set by ResolveTipFile; BUSCAR_PROP dereferences it without a test, so that check must come
  // first.
  std::optional<PathInside> tip_file_;
  model::NVT nvt_;
  ErrorStatus nvt_status_;
  TextFile nvt_file_;
  // True only when the tip file was both created and opened. While it is false WriteTipLine does
  // nothing, and the novelties are still written.
  bool nvt_ready_ = false;
  double ptotal_ = 0;
  long events_ = 0;
  // Rows of the current employee whose period was accepted, whether or not GRABAQEMPL then counted
  // their hours. Together with nvn_rows_ it decides whether the "no rows" line is logged.
  long mlq_rows_ = 0;
  long nvn_rows_ = 0;
};

void CriteriaRun::SpecialTip() {
  TipDistribution tips(*this);
  tips.Run();
}

// Validates first and counts later: an unknown concept, a refused file name, a statement that
// can't be prepared or an empty queue ends the run before any share is written.
void TipDistribution::Run() {
  std::string concepto = Clip(in_.cpto_prop);
  if (!run_.Known(concepto)) {
    Tell(std::string(kNoConcept) + concepto + std::string(kNoConceptMessageEnd),
         std::string(kNoConcept) + concepto + std::string(kNoConceptLogEnd));
    return;
  }
  // The tip file's name is checked before anything is counted, so that a
  // name that leaves the clerk's folder stops the run with nothing written.
  if (!ResolveTipFile()) return;
  in_.concepto = concepto;
  qempl_.clear();
  variables_.Load(run_.conn_, {concepto}, run_.thread_.errors());
  tablaofi_ = Upper(Clip(variables_.Get(concepto, kVarDefault, kVarTablaOfi)));
  salfijocrit_ = Upper(Clip(variables_.Get(concepto, kVarDefault, kVarSalfijoCrit)));
  // Left empty when the run doesn't ask for open periods, and VER_PERIODO then accepts every row.
  if (Upper(Clip(in_.solo_periodos_abiertos)) == "V")
    filtraprddef_ = Upper(Clip(variables_.Get(concepto, kVarDefault, kVarFiltraPrdDef)));

  if (!PrepareHourReads()) return;
  CARGAEMPNVN();
  if (run_.stopped_) return;
  // The queue must already hold someone from the movement, the novelties or the tips batch, as the
  // distribution table is not read until BUSCAPTOS.
  if (qempl_.empty()) {
    Tell(std::string(kNobody), " " + std::string(kNobody));
    return;
  }
  BUSCAPTOS();
  if (run_.stopped_) return;
  BUSCAR_PROP();
  // The control row of a special tip counts 1, but only when a share was
  // written: a run that wrote nothing ends as "No generado".
  BatchTotals& totals = run_.writer_->totals();
  if (totals.numero > 0) totals.numero = 1;
}

bool TipDistribution::ResolveTipFile() {
  std::string name = Clip(in_.archivo);
  std::optional<std::filesystem::path> folder = run_.thread_.session().screen().output_folder();
  // The name is resolved against the session's output folder or, when the session has none,
  // against the module's current folder. An empty result means the name was refused.
  tip_file_ = ResolveInside(folder ? *folder : run_.module_.current_folder(), name);
  if (tip_file_) return true;
  std::string text = std::string(kTipFileRefused) + name;
  Tell(text, text);
  return false;
}

// Builds the part of the hours filter that is the same for every employee. It starts with " AND"
// because it is appended to the employee condition. The text of run_.periodos_ goes into the IN
// list as it stands, so it must already be a valid list of literals.
std::string TipDistribution::HoursCondition(std::string_view table) const {
  std::string t(table);
  return " AND  " + t + ".TIPO_NOM = " + FNSQLFMT(g_.TIPO_NOM) + " AND  " + t +
         ".CLASE_NOM = " + FNSQLFMT(g_.CLASE_NOM) + " AND  " + t + ".ANO = " + FNSQLFMT(g_.ANO) + " AND  " +
         t + ".MES = " + FNSQLFMT(g_.MES) + " AND  " + t + ".PERIODO IN (" + run_.periodos_ + ") AND  " + t +
         ".CONCEPTO IN ( SELECT CONCEPTO FROM CAD WHERE AGRUPACION = " + FNSQLFMT(Clip(in_.agrup_horas)) +
         ")";
}

// The hours of one employee are read by two statements prepared once for
// the run, the employee bound; the other values are formatted literals.
bool TipDistribution::PrepareHourReads() {
  // Both conditions are set before the early return because HoursStatement uses them for traces
  // even when no period was accepted.
  mlq_condition_ = HoursCondition("MLQ");
  nvn_condition_ = HoursCondition("NVN");
  // No period accepted: there is no row to read, and an empty IN () is no
  // statement either engine runs alike.
  if (run_.periodos_.empty()) return true;
  Connection& conn = run_.conn_;
  std::string placeholder = conn.Placeholder(1);
  // The callback in BUSACARFIJOSMLQ reads these columns by position, from 0 for PERIODO to 4 for
  // OFICIO. Changing the list means changing the indexes there.
  std::string mlq =
      "SELECT MLQ.PERIODO, MLQ.EMPLEADO, MLQ.CONCEPTO, MLQ.HORAS, MLQ.OFICIO FROM MLQ  WHERE  "
      "MLQ.EMPLEADO = " +
      placeholder + mlq_condition_;
  // Same first five columns as the movement statement, plus VLR_PUNTO at position 5, which VERNVN
  // reads.
  std::string nvn =
      "SELECT NVN.PERIODO, NVN.EMPLEADO, NVN.CONCEPTO, NVN.HORAS, NVN.OFICIO, NVN.VLR_PUNTO FROM NVN  WHERE  "
      "NVN.EMPLEADO = " +
      placeholder + nvn_condition_;
  // The pairs hold pointers, so the assignment inside the loop reaches the members themselves. The
  // first statement that fails is reported and ends the preparation.
  for (auto [text, stmt] : {std::pair{&mlq, &mlq_hours_}, std::pair{&nvn, &nvn_hours_}}) {
    *stmt = conn.Prepare(*text);
    if (*stmt) continue;
    run_.filtro_ = *text;
    ReportSql(conn.error());
    return false;
  }
  return true;
}

// Gives a readable equivalent of the prepared statement, with the employee as a literal instead of
// the placeholder. It is meant for display; the text that runs is the one in PrepareHourReads.
std::string TipDistribution::HoursStatement(std::string_view table, const std::string& empleado) const {
  std::string t(table);
  return "SELECT * FROM " + t + "  WHERE  " + t + ".EMPLEADO = " + FNSQLFMT(empleado) +
         (table == "MLQ" ? mlq_condition_ : nvn_condition_);
}

template <typename RowFn>
void TipDistribution::ForEachBound(Statement* stmt, std::string_view table, const std::string& empleado,
                                   RowFn row) {
  // The statements are null when no period was accepted. The employee then simply has no rows, and
  // BUSACARFIJOSMLQ returns 0 hours.
  if (!stmt) return;
  // The same statement serves one employee after another, so the previous read is ended before the
  // new code is bound.
  stmt->Reset();
  stmt->Bind(1, Value{empleado});
  Statement::Step step;
  while ((step = stmt->Next()) == Statement::Step::kRow) {
    // Breaking here leaves `step` at kRow, so a stop request is not reported as an SQL error.
    if (!Yield()) break;
    row(*stmt);
  }
  if (step == Statement::Step::kError) {
    run_.filtro_ = HoursStatement(table, empleado);
    ReportSql(stmt->error());
  }
  stmt->Reset();
}

// Loads the employee into the shared EMP buffer and leaves that buffer blank when the code is not
// found. Don't call it inside the EMP loop of CARGAEMPNVN: that loop passes the same buffer on as
// its current employee.
bool TipDistribution::FetchEmployee(const std::string& code) {
  model::EMP& emp = t_.emp.buffer();
  emp.Clear();
  emp.EMPLEADO = code;
  if (t_.emp.file().TryFetch(emp.EMPLLAVE) == kLevelBenign) return true;
  emp.Clear();
  return false;
}

void TipDistribution::CARGAEMPNVN() {
  Trace(std::string(kTraceLoad));
  filtroarea_.clear();
  std::string& filtro = run_.filtro_;
  filtro = " SELECT * FROM EMP  WHERE  EMP.TIPO_NOM  = " + FNSQLFMT(g_.TIPO_NOM) + " AND " +
           " EMP.CLASE_NOM = " + FNSQLFMT(g_.CLASE_NOM);
  std::string filtrado = Clip(g_.FILTRADO.value());
  // An unattended run narrows the employees with the stored filter, an attended one with the
  // chosen area. Either way filtroarea_ is set as well, so the distribution table can be limited
  // to the same area.
  if (unattended() && !filtrado.empty()) {
    filtro += " AND " + filtrado;
    BUSCAR_FILTROAREA();
  } else if (!unattended() && !Blank(in_.area)) {
    filtro += " AND  EMP.AREA = " + FNSQLFMT(Clip(in_.area));
    filtroarea_ = "IN (" + FNSQLFMT(Clip(in_.area)) + ")";
  }
  filtro += " " + std::string(kOrder);
  Trace(std::string(kTraceEmployees) + Clip(filtro));

  FileManager& file = t_.emp.file();
  bool ran = file.SetSql(filtro);
  if (!CheckSql(file, ran)) return;
  const model::EMP& emp = t_.emp.buffer();
  while (ran && file.Next() == kLevelBenign) {
    if (!Yield()) break;
    ++run_.procesados_;
    // Percentage in whole numbers: 50 employees of 200 give 25, and 1 of 300 gives 0. An unknown
    // total gives 0 instead of a division by zero.
    g_.TREG = run_.total_emp_ > 0 ? static_cast<int32_t>(run_.procesados_ * 100 / run_.total_emp_) : 0;
    if (in_.debug) {
      Trace(" ");
      Trace(std::string(kTraceEmployee) + emp.EMPLEADO.value() + std::string(kTraceOnlyOpen) +
            in_.solo_periodos_abiertos + std::string(kTraceFilterDef) + filtraprddef_);
    }
    mlq_rows_ = 0;
    nvn_rows_ = 0;
    qcpt_.clear();
    // The movement must be read before the novelties: it fills qcpt_, which GRABAQEMPL consults to
    // drop novelty hours already present in the movement.
    BUSACARFIJOSMLQ(kFromMovement, emp);
    if (run_.stopped_) break;
    VERNVN(emp);
    if (run_.stopped_) break;
    if (mlq_rows_ == 0 && nvn_rows_ == 0)
      Log(std::string(kNoRows) + Clip(emp.EMPLEADO.value()) + std::string(kNoRowsEnd));
  }
  // Reached after a break as well, so the EMP cursor is closed before BUSCAR_NVNPROP fetches
  // single employees into the same buffer.
  file.EndSql();
  if (run_.stopped_) return;
  qcpt_.clear();
  BUSCAR_NVNPROP();
  if (run_.stopped_) return;
  Trace(std::string(kTraceLoadEnd) + std::to_string(qempl_.size()));
  Trace(" ");
}

// The unattended filter ends with the area condition, an "IN (...)" list,
// which the distribution table applies to its own area. A filter without
// such a list sets no area condition.
void TipDistribution::BUSCAR_FILTROAREA() {
  std::string filtrado = Clip(g_.FILTRADO.value());
  size_t at = filtrado.find("IN (");
  long pi = at == std::string::npos ? 0 : static_cast<long>(at) + 1;
  long pf = static_cast<long>(filtrado.size());
  // Takes everything from the first "IN (" to the end of the filter. For example, "EMP.AREA IN
  // ('01','02')" leaves "IN ('01','02')". The position numbers above serve the trace alone.
  if (at != std::string::npos) filtroarea_ = filtrado.substr(at);
  Trace(std::string(kTraceAreaFilter) + filtroarea_ + " PI# " + std::to_string(pi) + " PF# " +
        std::to_string(pf) + " PF#-PI# " + std::to_string(pf - pi));
}

// Has two uses. During loading it passes the movement rows to GRABAQEMPL and returns 0; for the
// distribution table it only adds up the hours and returns them, leaving the queue and qcpt_
// untouched.
double TipDistribution::BUSACARFIJOSMLQ(Source source, const model::EMP& emp) {
  double horas_tabla = 0;
  std::string empleado = Clip(emp.EMPLEADO.value());
  if (in_.debug) Trace(std::string(kTraceMlq) + HoursStatement("MLQ", empleado));
  ForEachBound(mlq_hours_.get(), "MLQ", empleado, [&](const Statement& r) {
    HoursRow row{Text(r.Column(1)), Text(r.Column(4)),          Text(r.Column(0)),
                 Text(r.Column(2)), ValueToNumber(r.Column(3)), 0};
    if (!VER_PERIODO(row.periodo)) return;
    ++mlq_rows_;
    if (source == kFromDistribution) {
      horas_tabla += row.horas;
      return;
    }
    // The row's employee is the employee of the loop, already in the buffer.
    GRABAQEMPL(row, emp, source);
    // The pair is cut to 4 and 2 characters. GRABAQEMPL cuts its row the same way, and the two
    // must stay alike or the lookup would never match.
    std::pair<std::string, std::string> pair{Sub(row.concepto, 1, 4), Sub(row.periodo, 1, 2)};
    // The insert stands to the left of the debug test so that it also happens in runs without
    // tracing.
    if (qcpt_.insert(pair).second && in_.debug) {
      Trace(std::string(kTracePair) + empleado + " QCPT:CONCEPTO " + pair.first + " QCPT:PERIODO " +
            pair.second);
    }
  });
  return horas_tabla;
}

// Counts the novelty rows of one employee. It relies on qcpt_ describing that same employee, so it
// must follow BUSACARFIJOSMLQ for that person.
void TipDistribution::VERNVN(const model::EMP& emp) {
  std::string empleado = Clip(emp.EMPLEADO.value());
  if (in_.debug) Trace(std::string(kTraceNvn) + HoursStatement("NVN", empleado));
  ForEachBound(nvn_hours_.get(), "NVN", empleado, [&](const Statement& r) {
    HoursRow row{Text(r.Column(1)), Text(r.Column(4)),          Text(r.Column(0)),
                 Text(r.Column(2)), ValueToNumber(r.Column(3)), ValueToNumber(r.Column(5))};
    if (!VER_PERIODO(row.periodo)) return;
    ++nvn_rows_;
    GRABAQEMPL(row, emp, kFromNovelties);
  });
}

// Whether the row's period counts: with open periods only, a period that is
// missing or not open does not. Each period is read once a run.
bool TipDistribution::VER_PERIODO(const std::string& periodo) {
  // Both settings are needed before a period is checked: "V" from the run and "S" from the
  // concept.
  if (Upper(Clip(in_.solo_periodos_abiertos)) != "V" || filtraprddef_ != "S") return true;
  auto found = periods_skipped_.find(periodo);
  if (found != periods_skipped_.end()) return !found->second;
  model::CPR& cpr = t_.cpr.buffer();
  cpr.Clear();
  cpr.TIPO_NOM = g_.TIPO_NOM.value();
  cpr.CLASE_NOM = g_.CLASE_NOM.value();
  cpr.ANO = g_.ANO.value();
  cpr.MES = g_.MES.value();
  cpr.PERIODO = periodo;
  // A blank ESTADO is what counts as open. The result is remembered for missing periods too, so
  // they are not looked up again.
  bool skipped = t_.cpr.file().TryFetch(cpr.CPRLLAVE) != kLevelBenign || !Blank(cpr.ESTADO.value());
  periods_skipped_[periodo] = skipped;
  return !skipped;
}

// Returns whether the trade exists and sets its points, 0 when it doesn't. A trade that exists
// with 0 points still returns true, so callers must not read false as "no points".
bool TipDistribution::BUSCA_OFICIO(const std::string& oficio, double& puntos) {
  auto found = trades_.find(oficio);
  if (found == trades_.end()) {
    model::OFI& ofi = ofi_.buffer();
    ofi.Clear();
    ofi.OFICIO = oficio;
    std::optional<double> points;
    if (ofi_.file().TryFetch(ofi.OFILLAVE) == kLevelBenign) points = AsNumber(Clip(ofi.PUNTOS.value()));
    // A trade that was not found is stored as an empty value, which saves repeating the failed
    // lookup for each row.
    found = trades_.emplace(oficio, points).first;
  }
  puntos = found->second.value_or(0);
  return found->second.has_value();
}

// Adds the row's employee to the queue, or the row's hours to its entry.
// True when the row was counted.
bool TipDistribution::GRABAQEMPL(const HoursRow& row, const model::EMP& emp, Source source) {
  std::string subgrupo = Clip(emp.SUBGRUPO.value());
  auto found = qempl_.find(row.empleado);
  // First row that can open an entry for this person. It has to bring points as well as hours; the
  // rows that follow only add hours.
  if (found == qempl_.end()) {
    TipEntry entry;
    entry.horas = row.horas;
    // With "O" the points come from the trade on the row, so the trade of the opening row decides
    // them. With "S" the employee's subgroup is read as a number: subgroup "08" gives 8 points.
    if (tablaofi_ == "O") {
      entry.oficio = row.oficio;
      BUSCA_OFICIO(row.oficio, entry.puntos);
    } else if (tablaofi_ == "S") {
      entry.oficio = Clip(emp.OFICIO.value());
      if (subgrupo.empty() || subgrupo == "00") return false;
      entry.puntos = AsNumber(subgrupo);
    }
    entry.especial = row.salmes > 0;
    // No entry is made without positive points, and the row's hours are dropped with it. The
    // employee's next row tries again, so under "O" a later row with a trade that has points can
    // still open the entry. With neither "O" nor "S" the points stay 0 and every opening row ends
    // here.
    if (entry.puntos <= 0) {
      if (in_.debug) {
        Trace(" ");
        Trace(std::string(kTraceNoPoints) + row.empleado + " OFICIO " + entry.oficio + " SIN PUNTOS " +
              NumberText(entry.puntos) + " NVN:PERIODO " + row.periodo + " Vepa:TablaOfi " + tablaofi_);
        Trace(" NO GRABAR");
      }
      return false;
    }
    entry.tablaofi = tablaofi_;
    if (in_.debug) {
      Trace(" ");
      Trace(std::string(kTraceAdd) + row.empleado + " OFICIO " + entry.oficio + " PUNTOS " +
            NumberText(entry.puntos) + " QEMPL:HORAS " + NumberText(entry.horas) + " NVN:HORAS " +
            NumberText(row.horas) + " NVN:PERIODO " + row.periodo + " nvn:concepto  " + row.concepto +
            " BUSACARFIJOSMLQ# " + std::to_string(source) + " NVN:SALMES " + NumberText(row.salmes) +
            " ESPECIAL " + (entry.especial ? "1" : "") + " Vepa:TablaOfi " + tablaofi_ + " EMP:SUBgrupo " +
            subgrupo);
    }
    qempl_.emplace(row.empleado, std::move(entry));
    return true;
  }
  TipEntry& entry = found->second;
  if (tablaofi_ == "O") {
    // Under "O" the trade of a later row only has to exist; its points are discarded because the
    // entry keeps those it was opened with.
    double ignored = 0;
    if (!BUSCA_OFICIO(row.oficio, ignored)) {
      Log(" ");
      Log(std::string(kNoTrade) + row.empleado + " OFICIO " + row.oficio + " SIN PUNTOS " +
          NumberText(entry.puntos) + " NVN:PERIODO " + row.periodo + " NVN:HORAS " + NumberText(row.horas));
      Log(" ");
      return false;
    }
  } else if (subgrupo.empty()) {
    return false;
  }
  // Keeps hours from counting twice. If the movement had concept 0100 in period 01 for this
  // employee, a novelty with the same concept and period is logged and its hours are not added.
  // Rows of the tips batch are not subject to this test.
  if (source == kFromNovelties && qcpt_.contains({Sub(row.concepto, 1, 4), Sub(row.periodo, 1, 2)})) {
    Log(std::string(kCountedInMlq) + row.empleado + " por NVN:CONCEPTO " + row.concepto + " NVN:PERIODO " +
        row.periodo + " NVN:HORAS " + NumberText(row.horas));
    return false;
  }
  entry.horas += row.horas;
  if (in_.debug) {
    Trace(std::string(kTracePut) + row.empleado + " OFICIO " + entry.oficio + " PUNTOS " +
          NumberText(entry.puntos) + " QEMPL:HORAS " + NumberText(entry.horas) + " NVN:HORAS " +
          NumberText(row.horas) + " NVN:PERIODO " + row.periodo + " nvn:concepto  " + row.concepto +
          " BUSACARFIJOSMLQ# " + std::to_string(source) + " NVN:SALMES " + NumberText(row.salmes) +
          " ESPECIAL " + (entry.especial ? "1" : ""));
  }
  return true;
}

// Adds the special tips already stored for this concept in the current period, restricted to the
// batch named by ENVIO_PROPINA and to the same employees or area as the main load.
void TipDistribution::BUSCAR_NVNPROP() {
  std::string& filtro = run_.filtro_;
  filtro = "SELECT * FROM NVN  WHERE  NVN.TIPO_NOM = " + FNSQLFMT(g_.TIPO_NOM) + " AND " +
           " NVN.CLASE_NOM = " + FNSQLFMT(g_.CLASE_NOM) + " AND " + " NVN.ANO = " + FNSQLFMT(g_.ANO) +
           " AND " + " NVN.MES = " + FNSQLFMT(g_.MES) + " AND " + " NVN.PERIODO  = " + FNSQLFMT(g_.PRD) +
           " AND " + " NVN.ENVIO    = " + FNSQLFMT(vsy_.buffer().ENVIO_PROPINA) + " AND " +
           " NVN.CONCEPTO = " + FNSQLFMT(in_.concepto);
  std::string filtrado = Clip(g_.FILTRADO.value());
  if (unattended() && !filtrado.empty()) {
    filtro += " AND  NVN.EMPLEADO IN (SELECT EMPLEADO FROM EMP WHERE " + filtrado + ") ";
  } else if (!unattended() && !Blank(in_.area)) {
    filtro +=
        " AND  NVN.EMPLEADO IN (SELECT EMPLEADO FROM EMP WHERE EMP.AREA = " + FNSQLFMT(Clip(in_.area)) + ") ";
  }
  Trace(std::string(kTraceTipsBatch) + filtro);
  FileManager& file = t_.nvn.file();
  bool ran = file.SetSql(filtro);
  if (!CheckSql(file, ran)) return;
  const model::NVN& nvn = t_.nvn.buffer();
  while (ran && file.Next() == kLevelBenign) {
    if (!Yield()) break;
    HoursRow row{Clip(nvn.EMPLEADO.value()), Clip(nvn.OFICIO.value()), nvn.PERIODO.value(),
                 Clip(nvn.CONCEPTO.value()), nvn.HORAS.value(),        nvn.VLR_PUNTO.value()};
    // The result is ignored on purpose of the flow: for an unknown person the buffer is blank, and
    // under "O" the row can still open an entry from its trade. This is how somebody missing from
    // EMP gets into the queue and later into the tip file. Under "S" the blank subgroup keeps the
    // person out.
    FetchEmployee(row.empleado);
    GRABAQEMPL(row, t_.emp.buffer(), kFromTipsBatch);
  }
  file.EndSql();
}

void TipDistribution::BUSCAPTOS() {
  ptotal_ = 0;
  Trace(std::string(kTracePoints) + std::to_string(qempl_.size()));
  // Must come before the loop, since it can add employees and change points that the total has to
  // include.
  BUSCAR_DNOX();
  if (run_.stopped_) return;
  for (auto& [empleado, entry] : qempl_) {
    // The fetch is tested first, so a person missing from EMP keeps the counted hours. With fixed
    // hours of 200, an employee with 300 hours goes down to 200, while one with 240 stays at 240.
    if (FetchEmployee(empleado) && salfijocrit_ == "S" && entry.horas > kHoursLimit) {
      double antes = entry.horas;
      entry.horas = in_.horas_fijo;
      Trace(" ");
      Trace(std::string(kTraceFixedHours) + empleado + "  qemplhoras$ " + NumberText(antes) +
            " QEMPL:HORAS " + NumberText(entry.horas) + " LOC:HORASFIJO " + NumberText(in_.horas_fijo));
    }
    // 10 points and 200 hours weigh 2000. The total is summed from these same products, so the
    // shares before rounding add up to the tip.
    entry.punmes = entry.puntos * entry.horas;
    ptotal_ += entry.punmes;
    if (in_.debug) {
      Trace(std::string(kTracePointHours) + empleado + " QEMPL:PUNMES " + NumberText(entry.punmes) +
            " QEMPL:HORAS " + NumberText(entry.horas) + " QEMPL:PUNTOS " + NumberText(entry.puntos) +
            " LOC:PTOTAL " + NumberText(ptotal_));
    }
  }
  Trace(std::string(kTracePointsEnd) + NumberText(ptotal_));
  Trace(" ");
}

// The distribution table's rows are read in the order they were added, so
// that for an employee who enters through it the first row is always the
// same one. Without an area the table is read whole.
void TipDistribution::BUSCAR_DNOX() {
  std::string& filtro = run_.filtro_;
  filtro = " SELECT * FROM DNOX  WHERE ";
  if (!filtroarea_.empty()) filtro += " DNOX.AREA " + filtroarea_ + " AND ";
  filtro +=
      " DNOX.CNSDNOM IN( SELECT DNOM.CNSDNOM FROM DNOM  WHERE  DNOM.TIPO = " + FNSQLFMT(kTipDistribution) +
      " AND  DNOM.CODIGO IN( SELECT EMP.EMPLEADO FROM EMP  WHERE  EMP.TIPO_NOM  = " + FNSQLFMT(g_.TIPO_NOM) +
      " AND  EMP.CLASE_NOM = " + FNSQLFMT(g_.CLASE_NOM) + " ))" + " ORDER BY DNOX.CNSDNOX";
  Trace(std::string(kTraceDnox) + filtro);
  FileManager& file = dnox_.file();
  bool ran = file.SetSql(filtro);
  if (!CheckSql(file, ran)) return;
  const model::DNOX& dnox = dnox_.buffer();
  model::DNOM& dnom = dnom_.buffer();
  while (ran && file.Next() == kLevelBenign) {
    dnom.Clear();
    dnom.CNSDNOM = dnox.CNSDNOM.value();
    // A detail row whose header or employee can't be fetched is passed over and the reading goes
    // on.
    if (dnom_.file().TryFetch(dnom.DNOMLLAVE) != kLevelBenign) continue;
    if (!FetchEmployee(Clip(dnom.CODIGO.value()))) continue;
    const model::EMP& emp = t_.emp.buffer();
    std::string empleado = Clip(emp.EMPLEADO.value());
    std::string puntos_texto = Clip(dnox.PUNTOS.value());
    auto found = qempl_.find(empleado);
    if (found == qempl_.end()) {
      TipEntry entry;
      entry.puntos = AsNumber(puntos_texto);
      // An employee who enters here gets hours from the movement alone; novelties are not read for
      // them. The points come from this row, even if they are 0.
      entry.horas = BUSACARFIJOSMLQ(kFromDistribution, emp);
      if (run_.stopped_) break;
      if (in_.debug) {
        Trace(std::string(kTraceDnoxAdd) + empleado + " QEMPL:PUNTOS " + NumberText(entry.puntos) +
              " QEMPL:HORAS " + NumberText(entry.horas));
      }
      qempl_.emplace(empleado, std::move(entry));
      continue;
    }
    TipEntry& entry = found->second;
    // Only entries whose points came from the subgroup can be changed by the table. Entries opened
    // by trade, and those this loop added itself, keep what they have.
    if (Upper(Clip(entry.tablaofi)) != "S") continue;
    // The subgroup and the table's points are compared as text, so "8" and "08" count as
    // different. The points are then set again from the table, to the same number.
    bool same = Upper(Clip(emp.AREA.value())) == Upper(Clip(dnox.AREA.value())) &&
                Clip(emp.SUBGRUPO.value()) == puntos_texto;
    if (!same) entry.puntos = AsNumber(puntos_texto);
    if (in_.debug) {
      Trace(std::string(same ? kTraceDnoxSame : kTraceDnoxSet) + empleado + " QEMPL:PUNTOS " +
            NumberText(entry.puntos) + " QEMPL:HORAS " + NumberText(entry.horas));
    }
  }
  file.EndSql();
}

void TipDistribution::WriteTipLine(const std::string& empleado, const TipEntry& entry) {
  if (!nvt_ready_) return;  // reported once, when the file could not be made
  nvt_.Clear();
  nvt_.EMPLEADO = empleado;
  nvt_.OFICIO = entry.oficio;
  nvt_.VALOR = Format(entry.propina, kTipPicture);
  // The line end is part of the record, matching RecordEnd::kInRecord in the constructor, so both
  // characters must be filled for every line.
  nvt_.FIN = "\r";
  nvt_.LIN = "\n";
  if (nvt_file_.Append() != kLevelBenign) {
    Log(std::string(kTipFileError) + nvt_status_.message() + "  " + std::to_string(nvt_status_.code()));
  }
}

void TipDistribution::BUSCAR_PROP() {
  // Every distribution starts with an empty tip file. A file that cannot be
  // made is reported once; its lines are then not tried one by one.
  run_.module_.KORU.NOMBRE_NVT = Clip(in_.archivo);
  nvt_file_.SetName(tip_file_->resolved.string());
  // Any earlier file of that name is dropped first, so lines from a previous distribution can't
  // remain. The result is not tested because the file may not exist yet.
  nvt_file_.Remove();
  nvt_ready_ = nvt_file_.Create() == kLevelBenign && nvt_file_.Open() == kLevelBenign;
  if (!nvt_ready_) {
    Log(std::string(kTipFileError) + nvt_status_.message() + "  " + std::to_string(nvt_status_.code()) + " " +
        tip_file_->shown);
  }

  // A total of points x hours of 0 gives no value per point: nothing is
  // shared and no control row is written.
  if (ptotal_ == 0) {
    // Also protects the division below. The tip file has already been created by now, so it is
    // left behind empty.
    Log(std::string(kZeroPoints) + NumberText(ptotal_));
    nvt_file_.Close();
    return;
  }
  // With a tip of 1000 and two employees at 10 points x 100 hours and 5 points x 200 hours, the
  // total is 2000 and each point-hour is worth 0.5, which gives 500 to each of them before
  // rounding.
  double valorpto = in_.valor / ptotal_;
  Trace(std::string(kTraceShares) + NumberText(valorpto) + " LOC:VALOR " + NumberText(in_.valor) +
        " LOC:PTOTAL " + NumberText(ptotal_));
  Trace(" ");

  double suma = 0;
  long escritas = 0;
  long no_escritas = 0;
  for (auto& [empleado, entry] : qempl_) {
    entry.observacion.clear();
    double unrounded = entry.punmes * valorpto;
    // Each share is rounded on its own, so their sum can differ from the tip; Summary reports that
    // difference.
    entry.propina = RoundByCode(unrounded, "T", RoundingRun::kCriteria);
    if (in_.debug) {
      Trace(std::string(kTraceShare) + empleado + " QEMPL:PROPINA " + NumberText(entry.propina) +
            " QEMPLPROPINA$ " + NumberText(unrounded) + " QEMPL:PUNMES " + NumberText(entry.punmes) +
            " LOC:VALORPTO " + NumberText(valorpto));
    }
    // Tested after rounding, so a share that rounds down to 0 is treated as no tip. Such an entry
    // gets neither a novelty nor a line in the tip file.
    if (entry.propina <= 0) {
      entry.observacion = kNoTip;
      ++no_escritas;
      continue;
    }
    if (in_.debug) {
      Trace(" QEMPL:PROPINA " + NumberText(entry.propina) + " QEMPL:ESPECIAL " + (entry.especial ? "1" : ""));
    }
    suma += entry.propina;
    ++escritas;
    // Fetched again because the EMP buffer still holds whichever employee was read last, and the
    // writer takes the person's data from it.
    if (FetchEmployee(empleado)) {
      model::EMP& emp = t_.emp.buffer();
      // The novelty's subgroup carries the employee's points (in the buffer,
      // never in the table).
      emp.SUBGRUPO = NumberText(entry.puntos);
      GeneratedNovelty novelty{in_.concepto, entry.propina, entry.horas, valorpto};
      // Sends out the lines buffered so far before the writer runs, which keeps the log in order
      // if the writer reports something.
      Flush();
      run_.writer_->Write(emp, novelty);
    } else {
      WriteTipLine(empleado, entry);
      entry.observacion = kMissing;
      ++no_escritas;
    }
  }
  Summary(suma, escritas, no_escritas);
  nvt_file_.Close();
}

// Logs the totals of the run and, when somebody was left without a novelty, the names in two
// lists. It reads the notes BUSCAR_PROP left in the queue, so it must run after the share loop.
void TipDistribution::Summary(double suma, long escritas, long no_escritas) {
  Log(std::string(kSummary));
  Log(std::string(kSummaryPayroll) + g_.TIPO_NOM.value() + g_.CLASE_NOM.value() +
      std::string(kSummaryPeriod) + Clip(g_.ANO.value()) + Clip(g_.MES.value()) + Clip(g_.PRD.value()));
  Log(std::string(kSummaryTotal) + NumberText(in_.valor) + std::string(kSummaryReal) + NumberText(suma));
  // Only reported: no share is adjusted. A difference below the log's
  // precision is none.
  std::string diferencia = NumberText(in_.valor - suma);
  // A tip of 1000 with shares adding up to 999 logs a difference of 1. The test is on the
  // formatted text, so what would print as 0 is not logged.
  if (diferencia != "0") Log(std::string(kSummaryDifference) + diferencia);
  // When every employee in the queue received a novelty there is nothing to list, and the summary
  // ends with the totals.
  if (no_escritas == 0) return;
  Log(std::string(kSummaryCount) + std::to_string(qempl_.size()) + std::string(kSummaryWritten) +
      std::to_string(escritas));
  Log(std::string(kSummaryValue) + NumberText(suma) + std::string(kSummaryValueWritten) + NumberText(suma));
  // Called twice over the same queue: true picks the entries noted as without a tip, false those
  // with any other note, which here means missing from EMP.
  auto list = [&](bool no_tip) {
    for (const auto& [empleado, entry] : qempl_) {
      std::string note = Clip(entry.observacion);
      if (note.empty() || (Upper(note) == Upper(kNoTip)) != no_tip) continue;
      Log(std::string(kSummaryEmployee) + empleado + std::string(kSummaryNote) + note +
          std::string(kSummaryShare) + NumberText(entry.propina));
    }
  };
  Log(" ");
  Log(std::string(kSummaryNoTip));
  list(true);
  Log(" ");
  Log(std::string(kSummaryMissing));
  list(false);
}

}  // namespace koru
