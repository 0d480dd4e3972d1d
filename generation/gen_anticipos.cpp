/*
 * Generates the advance novelties of one payroll, period and batch, from a window on the desktop
 * or directly inside Init when the module is unattended. AdvanceWindow checks rights, tables and
 * batch, reads the user variables into an AdvanceRun and starts PROCESO. PROCESO copies the period
 * row into GLO, lets CARGACPT collect the concepts that manage advances, then lets
 * GENERA_ANTICIPOS walk the employees, holding the rows in a staged run until Publish. Both
 * classes work on the GLO context and the thread's CPR and TNM buffers, so those rows must be in
 * place before PROCESO. ended_ carries a cancel or an SQL stop up through the calls.
 */
#include "generation/gen_anticipos.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/process_log.h"
#include "frame/run_log.h"
#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "generation/advance_run.h"
#include "model/hsl.h"
#include "platform/classlib/progress_window.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/o_prdact.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kKey = "Koru:GenAnticipos";
const std::vector<std::string> kSecurable = {"?Ok", "?Close", "?loc:Debug"};

constexpr std::string_view kSheet = "?Sheet1";
constexpr std::string_view kTabGeneral = "?Tab:1";
constexpr std::string_view kTabVariables = "?Tab:2";
constexpr std::string_view kProgressText = "?GLO:NMBEMP";
constexpr std::string_view kProgressBar = "?GLO:TREG";
constexpr std::string_view kVariableNote = "?STRING2";
constexpr std::string_view kVariableNoteText = "Visulizar con ==> Koru:GenAnticipos";

// The opening messages of the desktop.
constexpr std::string_view kNoEmployees = "No Hay Empleados Disponibles";
constexpr std::string_view kNoSalaryHistory = "No Hay Historia Salarial Disponible";
constexpr std::string_view kCheckCaption = "Revise";
constexpr std::string_view kBatchTakenCaption = "Atencion";
constexpr std::string_view kBatch = "Envio ";
constexpr std::string_view kBatchTaken = " ya generado - Revise";
// The unattended checks' lines.
constexpr std::string_view kNoPeriod = "Periodo no encontrado  ";
constexpr std::string_view kNoPeriodEnd = " proceso no continuado aTencion";
constexpr std::string_view kNoBatchEnd = " NO PASADO EN PARAMETROS - Revise Atencion";
constexpr std::string_view kBatchTakenLog = " ya generado - Revise Atencion";
// A clerk without any right on the procedure sees it but cannot run it.
constexpr std::string_view kNoRights = "El usuario no tiene derechos para generar anticipos - Revise";

// The user variables of the run.
constexpr std::string_view kDebugKey = "Koru:GenAnticipos";
constexpr std::string_view kDebugDescription = "Visualizar la Generacion de Anticipos";
constexpr std::string_view kDebugEmpKey = "Koru:GenAnticiposEMP";
constexpr std::string_view kDebugEmpDescription = "Visualizar la Generacion de Anticipos POR EMPLEADO";
constexpr std::string_view kIncapacityKey = "Nvn:CtrolIncapac";
constexpr std::string_view kIncapacityDescription = "Control de Incapacidades mayores a este numero de Dias";
constexpr std::string_view kDateFormatKey = "Sys:FormatFecha";
constexpr std::string_view kDateFormatDescription = "Formato Fecha Mssql=@D12 Oracle=@D10";
constexpr std::string_view kDateFormatDefault = "@D12";
constexpr std::string_view kNumeric = "Numerica";
constexpr std::string_view kAlphanumeric = "Alfanumerica";

// The window's own copy of the debug level. Init fills it from the run once the checks pass, the
// entry on the Variables tab edits it, and TakeAccepted hands it back, so a value typed before
// cancelling does not reach the run.
struct Locals : FieldGroup {
  Locals() : FieldGroup("LOC") {}
  ByteField DEBUG{this, "DEBUG"};
};

// Rows of a table, or -1 when it cannot be counted.
int64_t CountRows(Connection& conn, std::string_view table) {
  // The table name goes into the statement as it stands, so pass fixed names; the callers here
  // pass "EMP" and "HSL". A failed prepare and a failed step both give -1, which Init treats like
  // an empty table and GENERA_ANTICIPOS counts as zero.
  auto stmt = conn.Prepare("SELECT COUNT(*) FROM " + std::string(table));
  if (!stmt || stmt->Next() != Statement::Step::kRow) return -1;
  return static_cast<int64_t>(AsNumber(ValueToText(stmt->Column(0))));
}

class AdvanceWindow : public SecuredWindow {
 public:
  AdvanceWindow(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kGenAnticiposTitle), std::string(kKey), kSecurable),
        tables_(module, thread, conn),
        cpr_(tables_, kTableBuffer),
        tnm_(tables_, kTableBuffer),
        conn_(conn) {
    SetHasLookups(false);
  }

  // Rights come first, then the controls, the tables and the run object, and only then does the
  // path split. Unattended, the complete run takes place in here; on the desktop the remaining
  // checks decide whether the window stays open for the clerk.
  int Init() override {
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    DefineWindow();
    CancelControl = Feq(kGenAnticiposClose);
    if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;
    // run_ is null until this point, and LEER_VARIABLES, VALIDA_ENVIO and TakeAccepted use it
    // without a test, so they must not be reached earlier. It is bound to the same CPR and TNM
    // buffers that FetchPeriod and ContextRowsReady fill.
    run_ = std::make_unique<AdvanceRun>(module(), thread(), conn_, cpr_.buffer(), tnm_.buffer(), Hooks());
    if (module().Unattended()) {
      // The variables go first because the batch check and the run already consult LOC_DEBUG and
      // the other settings. The fatal level is returned after a successful run too; here it means
      // that there is no window to go on with, not that the run failed.
      LEER_VARIABLES();
      VALIDA_ENVIO();
      return kLevelFatal;  // the window is never shown
    }
    Window& w = window();
    w.Open();
    ApplyControlSecurity();
    if (CountRows(conn_, "EMP") <= 0) return Refuse(std::string(kNoEmployees), kCheckCaption);
    if (CountRows(conn_, "HSL") <= 0) return Refuse(std::string(kNoSalaryHistory), kCheckCaption);
    LEER_VARIABLES();
    int taken = run_->CUENTA_NVN_ENVIO();
    // A count of -1 is a check that could not be made. It closes the window just as a taken batch
    // does, so a database error is not mistaken for a free batch.
    if (run_->ended() || taken < 0) return kLevelFatal;
    if (taken > 0)
      return Refuse(std::string(kBatch) + Clip(glo().ENVIO.value()) + std::string(kBatchTaken),
                    kBatchTakenCaption);
    loc_.DEBUG = run_->LOC_DEBUG;
    w.Display();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    if (field() == Feq(kGenAnticiposOk)) {
      Update();
      // The rights sum is tested here and not in Init, so a clerk without rights can open and read
      // the window. The benign return leaves it open after the message.
      if (rights_sum() == 0) {
        Message(std::string(kNoRights), std::string(kCheckCaption), MessageIcon::kExclamation);
        return kLevelBenign;
      }
      run_->LOC_DEBUG = loc_.DEBUG;
      if (ContextRowsReady()) {
        ProgressWindow progress(thread(), std::string(kGenAnticiposTitle));
        // The hooks reach the progress window through progress_, which points at a local of this
        // block. It is set just around PROCESO and cleared before the local is destroyed, since
        // show and yield would otherwise use a dead object.
        progress_ = &progress;
        run_->PROCESO();
        progress_ = nullptr;
      }
      window()[std::string(kProgressBar)].progress = 0;
      window().Display();
      // The window closes after one attempt, whatever became of it; the run's log lines tell the
      // outcome. Another batch needs the procedure opened again.
      Response = response::kCompleted;
      window().Post(event::kCloseWindow);
      return kLevelBenign;
    }
    return SecuredWindow::TakeAccepted();
  }

 private:
  model::GLO& glo() { return module().GLO; }

  void DefineWindow() {
    Window& w = window();
    w.width = 260;
    w.height = 110;
    Control& sheet = w.Add(ControlKind::kSheet, std::string(kSheet));
    Control& general = w.Add(ControlKind::kTab, std::string(kTabGeneral), sheet.id());
    general.text = "General";
    Control& ok = w.Add(ControlKind::kButton, std::string(kGenAnticiposOk), general.id());
    ok.text = "Aceptar";
    ok.icon = "Aceptar.ICO";
    Control& close = w.Add(ControlKind::kButton, std::string(kGenAnticiposClose), general.id());
    close.text = "Cancelar";
    close.icon = "Exits.ico";
    Control& text = w.Add(ControlKind::kString, std::string(kProgressText), general.id());
    // The control is tied to the GLO field itself, so the name that PROCESA_EMPLEADOS stores there
    // appears at the next Display. The bar's range of 0 to 100 matches the percentage that the
    // show hook receives.
    text.use = &glo().NMBEMP;
    text.picture = "@s60";
    Control& bar = w.Add(ControlKind::kProgress, std::string(kProgressBar), general.id());
    bar.progress_low = 0;
    bar.progress_high = 100;
    Control& variables = w.Add(ControlKind::kTab, std::string(kTabVariables), sheet.id());
    variables.text = "Variables";
    w.Add(ControlKind::kString, std::string(kVariableNote), variables.id()).text = kVariableNoteText;
    Control& debug = w.Add(ControlKind::kEntry, std::string(kGenAnticiposDebug), variables.id());
    debug.use = &loc_.DEBUG;
    debug.picture = "@n1";
  }

  int Refuse(const std::string& text, std::string_view caption) {
    Message(text, std::string(caption), MessageIcon::kQuestion);
    return kLevelFatal;
  }

  // The run knows no window; it calls these three functions. stop answers true to end the run,
  // while yield answers false to end it, and without a progress window yield lets the run go on.
  // They capture this, so the run must not outlive the window.
  AdvanceRunHooks Hooks() {
    AdvanceRunHooks hooks;
    hooks.stop = [this](const ErrorStatus& status, const std::string& statement, bool to_clipboard) {
      return StopOnSqlError(*this, key(), status, statement,
                            {.lead = " ERROR ", .to_clipboard = to_clipboard});
    };
    hooks.show = [this](int percent, const std::string& text) {
      if (module().Unattended()) return;
      window()[std::string(kProgressBar)].progress = percent;
      window().Display();
      if (progress_) progress_->Show(percent, text);
    };
    hooks.yield = [this] { return progress_ ? progress_->Yield() : true; };
    return hooks;
  }

  void LEER_VARIABLES() {
    model::ZEB& zeb = module().ZEB;
    // The variables belong to a user and a company. The company of GLO wins, and the one of ZEB
    // serves only while the first is blank.
    VariableOwner owner{Clip(zeb.USUARIO.value()), Blank(glo().COMPANIA.value())
                                                       ? Clip(zeb.COMPANIA.value())
                                                       : Clip(glo().COMPANIA.value())};
    ErrorStatus& status = thread().errors();
    // Level 0 is silent, any other level logs the SQL statements, and level 2 also logs each
    // concept that CARGACPT examines. A filled LOC_DEBUGEMP later replaces this level employee by
    // employee.
    run_->LOC_DEBUG = AsByte(LEERVSV(conn_, owner, kDebugKey, kDebugDescription, kNumeric, "", status));
    run_->LOC_DEBUGEMP = LEERVSV(conn_, owner, kDebugEmpKey, kDebugEmpDescription, kAlphanumeric, "", status);
    run_->LOC_CTROLINCAPAC =
        AsNumber(LEERVSV(conn_, owner, kIncapacityKey, kIncapacityDescription, kAlphanumeric, "", status));
    run_->LOC_FORMATFECHA = LEERVSV(conn_, owner, kDateFormatKey, kDateFormatDescription, kAlphanumeric,
                                    kDateFormatDefault, status);
  }

  // Reads the context's period row by its key.
  bool FetchPeriod() {
    model::CPR& cpr = cpr_.buffer();
    // Cleared first so that no field of an earlier row stays behind the new key. The period is
    // called PRD in GLO and PERIODO in CPR.
    cpr.Clear();
    cpr.TIPO_NOM = glo().TIPO_NOM.value();
    cpr.CLASE_NOM = glo().CLASE_NOM.value();
    cpr.ANO = glo().ANO.value();
    cpr.MES = glo().MES.value();
    cpr.PERIODO = glo().PRD.value();
    return cpr_.file().TryFetch(cpr.CPRLLAVE) == kLevelBenign;
  }

  // The period and payroll-type rows of the context, as the hub left them in
  // this thread's buffers; read again when the buffers hold other rows. A
  // payroll type that cannot be read leaves its buffer cleared (no days).
  bool ContextRowsReady() {
    const model::GLO& g = glo();
    model::CPR& cpr = cpr_.buffer();
    // The five key columns are compared one by one and clipped, so trailing blanks alone do not
    // cause another read.
    bool same = Clip(cpr.TIPO_NOM.value()) == Clip(g.TIPO_NOM.value()) &&
                Clip(cpr.CLASE_NOM.value()) == Clip(g.CLASE_NOM.value()) &&
                Clip(cpr.ANO.value()) == Clip(g.ANO.value()) &&
                Clip(cpr.MES.value()) == Clip(g.MES.value()) &&
                Clip(cpr.PERIODO.value()) == Clip(g.PRD.value());
    if (!same && !FetchPeriod()) {
      run_->LogLine(std::string(kNoPeriod) + g.ENVIO.value() + std::string(kNoPeriodEnd));
      return false;
    }
    model::TNM& tnm = tnm_.buffer();
    if (Clip(tnm.TIPO_NOM.value()) != Clip(g.TIPO_NOM.value())) {
      tnm.Clear();
      tnm.TIPO_NOM = g.TIPO_NOM.value();
      if (tnm_.file().TryFetch(tnm.TNMLLAVE) != kLevelBenign) {
        tnm.Clear();
        // The code is put back after the clearing, so the buffer matches the context and the next
        // call does not try the missing row again.
        tnm.TIPO_NOM = g.TIPO_NOM.value();
      }
    }
    return true;
  }

  // The unattended checks, each failure one log line; the run when they pass.
  void VALIDA_ENVIO() {
    // The order decides which single line is logged: period, batch number, batch already used,
    // rights. The batch number is tested before the count because the count needs it as a key.
    const model::GLO& g = glo();
    if (!FetchPeriod()) {
      run_->LogLine(std::string(kNoPeriod) + g.ENVIO.value() + std::string(kNoPeriodEnd));
      return;
    }
    if (Blank(g.ENVIO.value())) {
      run_->LogLine(std::string(kBatch) + g.ENVIO.value() + std::string(kNoBatchEnd));
      return;
    }
    int taken = run_->CUENTA_NVN_ENVIO();
    // Nothing is logged here because CUENTA_NVN_ENVIO has already passed the error to
    // VER_ERROR_SQL, which writes the line when unattended.
    if (taken < 0) return;
    if (taken > 0) {
      run_->LogLine(std::string(kBatch) + g.ENVIO.value() + std::string(kBatchTakenLog));
      return;
    }
    if (rights_sum() == 0) {
      run_->LogLine(kNoRights);
      return;
    }
    // FetchPeriod has just filled the period buffer, so what this call usually still has to read
    // is the payroll-type row.
    if (ContextRowsReady()) run_->PROCESO();
  }

  TableSet tables_;
  ThreadTable<model::CPR> cpr_;
  ThreadTable<model::TNM> tnm_;
  Connection& conn_;
  Locals loc_;
  // Declared after the table buffers it was built from, and therefore destroyed before them. Keep
  // that order when adding members.
  std::unique_ptr<AdvanceRun> run_;
  ProgressWindow* progress_ = nullptr;
};

// The process-log texts of the run.
constexpr std::string_view kHeader1 = "Para la Generacion de Anticipos KORU:GENANTICIPOS ";
constexpr std::string_view kHeaderUser = "        El Usuario ";
constexpr std::string_view kHeaderCompany = " De la Empresa ";
constexpr std::string_view kHeaderVersion = " VERSION ";
constexpr std::string_view kHeaderWeb = " ZEB:PROCESO_WEB ";
constexpr std::string_view kHeaderDebug = " Loc:Debug ";
constexpr std::string_view kHeaderDebugEmp = " Loc:DebugEMP ";
constexpr std::string_view kHeaderPayroll = " Nomina ";
constexpr std::string_view kHeaderPeriod = " Periodo ";
constexpr std::string_view kHeaderStart = " glo:F_Inicial ";
constexpr std::string_view kHeaderEnd = " glo:F_Final ";
constexpr std::string_view kNoAdvanceConcepts =
    "Conceptos No Manejan Anticipos Revise Variable NVN:MnjAnticipos";
constexpr std::string_view kNotGenerated = " No generado - Revise";
constexpr std::string_view kNoPayroll = " nOMINA NO ENCONTRADA ";
constexpr std::string_view kNoPayrollEmployee = " EMPLEADO ";
constexpr std::string_view kNoSalary = "Empleado sin salario definido ";
constexpr std::string_view kExtensionControl = "Empleado NO LIQUIDADO POR CONTROL DE PRORROGAS ";
constexpr std::string_view kCancelled = "Generacion de Anticipos cancelada: no se grabo ninguna novedad";
constexpr std::string_view kPublishFailed = "Envio no grabado: no se grabo ninguna novedad ";
constexpr std::string_view kProcessing = "procesando ";
constexpr std::string_view kSqlLead = " ERROR ";

constexpr std::string_view kConceptStatement =
    " SELECT * FROM CPT ORDER BY CPT.TIPO,CPT.PRIORIDAD,CPT.CONCEPTO";
constexpr std::string_view kEmployeeStatement = " SELECT * FROM EMP  WHERE  EMP.TIPO_NOM = ";
constexpr std::string_view kEmployeeOrder = " ORDER BY EMP.APELLIDO,EMP.EMPLEADO";
constexpr std::string_view kSystemVariables = "SELECT * FROM VSY";

// The shared event counter hands over once every this many rows.
constexpr long kRowsPerTurn = 100;

std::string DateText(int32_t date, std::string_view picture = "@D6.") {
  return Format(Value{int64_t{date}}, picture);
}

}  // namespace

AdvanceRun::AdvanceRun(Module& module, ThreadContext& thread, Connection& conn, model::CPR& cpr,
                       model::TNM& tnm, AdvanceRunHooks hooks)
    : module_(module),
      thread_(thread),
      conn_(conn),
      cpr_(cpr),
      tnm_(tnm),
      hooks_(std::move(hooks)),
      cpt_(module, thread, conn),
      emp_(module, thread, conn),
      nom_(module, thread, conn),
      hsl_(module, thread, conn),
      ine_(module, thread, conn),
      empb_(module, thread, conn),
      empc_(module, thread, conn),
      ase_(module, thread, conn),
      vsy_(module, thread, conn),
      nvn_(module, thread, conn) {}

void AdvanceRun::LogLine(std::string_view line) { module_.AddLogLine(line); }

// Follows tbc_.DEBUG and not LOC_DEBUG, so the two kinds of trace line are switched separately.
void AdvanceRun::Trace(const std::string& line) {
  if (tbc_.DEBUG != 0) LogLine(line);
}

// True means go on, false means stop. Unattended it logs the error and returns true in every case,
// so a caller must itself cope with the statement that failed. On the desktop the stop hook
// decides, and a stop sets ended_, which keeps the run from publishing.
bool AdvanceRun::VER_ERROR_SQL(const std::string& statement, bool to_clipboard) {
  const ErrorStatus& status = thread_.errors();
  if (module_.Unattended()) {
    LogLine(SqlErrorReport(status, Clip(statement), {.lead = kSqlLead}));
  } else if (hooks_.stop && hooks_.stop(status, Clip(statement), to_clipboard)) {
    ended_ = true;
    return false;
  }
  return true;
}

// Called once per row of work. Calls 1 to 99 only count; call 100 resets the counter and yields,
// which is where a cancel is noticed. False means cancelled, with ended_ set, and the caller must
// leave its loop.
bool AdvanceRun::CountEvent() {
  if (module_.Unattended()) return true;
  if (++event_counter_ < kRowsPerTurn) return true;
  event_counter_ = 0;
  if (hooks_.yield && !hooks_.yield()) {
    ended_ = true;
    return false;
  }
  return true;
}

// Gives 1 when the batch has novelties, 0 when it has none and -1 when that could not be found
// out. It is a test for presence, not a number of rows.
int AdvanceRun::CUENTA_NVN_ENVIO() {
  const model::GLO& g = glo();
  // Each key column is compared with its own value: a joined text would let
  // "01"+"10" match "011"+"0".
  std::string sql = "SELECT * FROM NVN  WHERE  NVN.TIPO_NOM = " + FNSQLFMT(g.TIPO_NOM) +
                    " AND  NVN.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) + " AND  NVN.ANO = " + FNSQLFMT(g.ANO) +
                    " AND  NVN.MES = " + FNSQLFMT(g.MES) + " AND  NVN.PERIODO = " + FNSQLFMT(g.PRD) +
                    " AND  NVN.ENVIO = " + FNSQLFMT(g.ENVIO);
  FileManager& nvn = nvn_.file();
  if (!nvn.SetSql(sql)) {
    VER_ERROR_SQL(sql);
    return -1;  // a check that could not be made never passes for an empty batch
  }
  if (LOC_DEBUG != 0) LogLine(sql);
  // One row is enough to know that the batch is taken, so the result is not read further. A fatal
  // level is an error; any other level that is not benign counts as no row.
  int read = nvn.Next();
  nvn.EndSql();
  if (read == kLevelFatal) {
    VER_ERROR_SQL(sql);
    return -1;
  }
  return read == kLevelBenign ? 1 : 0;
}

// Expects the CPR and TNM rows of the context in their buffers. The period's keys and dates are
// copied into GLO first, because the batch keys, the employee query and the log header are taken
// from there.
void AdvanceRun::PROCESO() {
  model::GLO& g = glo();
  g.TIPO_NOM = cpr_.TIPO_NOM.value();
  g.CLASE_NOM = cpr_.CLASE_NOM.value();
  g.ANO = cpr_.ANO.value();
  g.MES = cpr_.MES.value();
  g.PRD = cpr_.PERIODO.value();
  g.F_INICIAL = cpr_.F_INI.value();
  g.F_FINAL = cpr_.F_FIN.value();
  O_PRDACT(cpr_, g);

  g.N_CPT = 0;
  {
    std::string sql(kSystemVariables);
    FileManager& vsy = vsy_.file();
    bool ran = vsy.SetSql(sql);
    // A stop chosen by the clerk leaves before the process log is started. If the run goes on, the
    // VSY buffer is cleared, as it is for an empty table, so no row of an earlier read is used.
    if (!ran && !VER_ERROR_SQL(sql)) return;
    if (!ran || vsy.Next() != kLevelBenign) vsy_.buffer().Clear();
    vsy.EndSql();
  }
  module_.TAB_C.Free();
  LOC_NUMERO = 1;
  // An empty key never equals a payroll key, which always contains its separator, so the first
  // employee forces a fresh read of NOM.
  payroll_read_.clear();
  warned_period_hours_ = false;
  employee_count_ = 0;
  g.TREG = 0;
  g.NUMERO = 0;
  g.VALORES = 0;
  g.HORAS = 0;
  totals_ = BatchTotals{};
  // Both flags are reset before the first step that can set them; a leftover ended_ would skip
  // GENERA_ANTICIPOS.
  ended_ = false;
  published_ = false;

  RunLog log(module_, thread_);
  // The header lines belong between Start and HeaderWritten; lines about the work itself come
  // after.
  log.Start();
  LogLine(std::string(kHeader1) + DateText(Today(), "@D6"));
  LogLine(std::string(kHeaderUser) + g.USUARIO.value() + std::string(kHeaderCompany) +
          Clip(g.EMPRESA.value()));
  LogLine(std::string(kHeaderVersion) + Clip(module_.ZEB.CNFOPCION.value()) + std::string(kHeaderWeb) +
          module_.ZEB.PROCESO_WEB.value());
  LogLine(std::string(kHeaderDebug) + std::to_string(LOC_DEBUG) + std::string(kHeaderDebugEmp) +
          Clip(LOC_DEBUGEMP));
  LogLine(std::string(kHeaderPayroll) + g.TIPO_NOM.value() + g.CLASE_NOM.value() +
          std::string(kHeaderPeriod) + Clip(g.ANO.value()) + Clip(g.MES.value()) + Clip(g.PRD.value()) +
          std::string(kHeaderStart) + DateText(g.F_INICIAL.value()) + std::string(kHeaderEnd) +
          DateText(g.F_FINAL.value()));
  log.HeaderWritten();

  // Must precede GENERA_ANTICIPOS, which needs concepts_ to have any work and LOC_VRIFVAC to know
  // whether to read the vacation index.
  CARGACPT();
  if (!ended_) GENERA_ANTICIPOS();
  if (staged_) staged_->Discard();  // whatever was not published
  staged_.reset();
  // Covers a cancel by the clerk and a stop on an SQL error alike, as both set ended_.
  if (ended_ && !published_) LogLine(kCancelled);

  module_.TAB_C.Free();
  g.TREG = 0;
  log.Finish();
}

void AdvanceRun::CARGACPT() {
  // Collected over the concepts: one that asks for the vacation check is enough to set it for the
  // whole run.
  LOC_VRIFVAC = false;
  concepts_.clear();
  std::string sql(kConceptStatement);
  FileManager& cpt = cpt_.file();
  bool ran = cpt.SetSql(sql);
  if (!ran) {
    // concepts_ stays empty here. If the run was not stopped, GENERA_ANTICIPOS then logs that no
    // concept manages advances and generates nothing.
    VER_ERROR_SQL(sql);
    return;
  }
  if (LOC_DEBUG != 0) LogLine(Clip(sql));
  // The concept rows first, then their variables in one read.
  std::vector<std::unique_ptr<model::CPT>> rows;
  std::vector<std::string> codes;
  while (cpt.Next() == kLevelBenign) {
    rows.push_back(std::make_unique<model::CPT>());
    rows.back()->CopyFrom(cpt_.buffer());
    codes.push_back(Clip(cpt_.buffer().CONCEPTO.value()));
  }
  cpt.EndSql();
  variables_.Load(conn_, codes, thread_.errors());

  model::GLO& g = glo();
  model::TAB_C& c = module_.TAB_C_BUFFER;
  for (const auto& concept_row : rows) {
    const model::CPT& row = *concept_row;
    std::string code = Clip(row.CONCEPTO.value());
    std::string manages = variables_.Get(code, "No", "NVN:MnjAnticipos");
    if (LOC_DEBUG == 2) LogLine(" concepto " + code + " loc:mnjAnticipos " + manages);
    // Only an "S", in either case and with trailing blanks ignored, lets the concept in; "Si" or a
    // blank leaves it out.
    if (Upper(Clip(manages)) != "S") continue;
    std::string revvaca = variables_.Get(code, "No", "NVN:RevVaca");
    std::string rev = Upper(Clip(revvaca));
    if (rev != "N" && !rev.empty()) LOC_VRIFVAC = true;
    if (LOC_DEBUG == 2)
      LogLine(" concepto " + code + " Con Anticipo " + " NVN:RevVaca " + revvaca + " loc:vrifVac " +
              std::to_string(LOC_VRIFVAC ? 1 : 0));
    g.N_CPT = g.N_CPT.value() + 1;
    c.TIPO = row.TIPO.value();
    c.PRIORIDAD = row.PRIORIDAD.value();
    c.CONCEPTO = row.CONCEPTO.value();
    c.DESCRIPCION = row.DESCRIPCION.value();
    c.MOD_PREST = row.MOD_PREST.value();
    c.MOD_AHORRO = row.MOD_AHORRO.value();
    c.ACUMULA = row.ACUMULA.value();
    c.NUMERO1 = 0;
    c.NUMERO2 = 0;
    c.FACTOR = row.FACTOR.value();
    c.POLITICA1 = "";
    c.POLITICA2 = "";
    c.CODIGO1 = row.POL_PERIOD.value();
    c.CODIGO2 = row.POL_DEF.value();
    c.ASOCIACION = row.POL_CONSOL.value();
    c.CODIGO3 = row.POL_RESTRIC.value();
    // The sort compares TIPO alone, so PRIORIDAD and CONCEPTO count only through the order in
    // which the query delivers the rows.
    module_.TAB_C.AddSorted({SortKey{&c.TIPO}});
  }
  // The run walks its own copy of the queue's concepts: another advance run
  // of the module (another window of the clerk) refills GLO:TAB_C at its
  // start, and may do so at any of this run's yields.
  concepts_.clear();
  // Queue positions start at 1. Get loads the record into the same buffer that filled the queue,
  // which is why the code is read from c.
  for (size_t i = 1; i <= module_.TAB_C.Records(); ++i)
    if (module_.TAB_C.Get(i)) concepts_.push_back(Clip(c.CONCEPTO.value()));
  if (LOC_DEBUG != 0) {
    auto pad = [](std::string s) {
      s.resize(20, ' ');
      return s;
    };
    LogLine(" fin CARGAcpt  GLO:TAB_C " + pad(std::to_string(module_.TAB_C.Records())) + " GLO:N_CPT " +
            pad(std::to_string(g.N_CPT.value())) + " LOC:DEBUGEMP " + pad(LOC_DEBUGEMP) + " LOC:DEBUG " +
            std::to_string(LOC_DEBUG));
  }
}

void AdvanceRun::GENERA_ANTICIPOS() {
  model::GLO& g = glo();
  if (concepts_.empty()) {
    LogLine(kNoAdvanceConcepts);
    return;
  }
  // Counts the complete EMP table, not just this payroll, so the percentage can end below 100: 200
  // employees of the payroll out of 1000 rows finish at 20.
  employee_total_ = static_cast<long>(std::max<int64_t>(CountRows(conn_, "EMP"), 0));
  employee_count_ = 0;
  g.TREG = 0;

  staged_ = std::make_unique<StagedRun>(conn_, novelty_, thread_.errors());
  if (!staged_->Open()) {
    LogLine(std::string(kPublishFailed) + staged_->status().message());
    return;
  }
  // Needs LOC_VRIFVAC from CARGACPT and LOC_CTROLINCAPAC from the user variables, and must be done
  // before the first employee is processed.
  LoadEmployeeIndexes();
  std::string sql = std::string(kEmployeeStatement) + FNSQLFMT(g.TIPO_NOM) + " AND " +
                    " EMP.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) + std::string(kEmployeeOrder);
  FileManager& emp = emp_.file();
  bool ran = emp.SetSql(sql);
  if (!ran) {
    // When the run goes on after a failed query, it falls through to Publish with zero totals,
    // which logs the batch as not generated.
    if (!VER_ERROR_SQL(sql)) return;
  } else {
    if (LOC_DEBUG != 0) LogLine(Clip(sql));
    // PROCESA_EMPLEADOS overwrites LOC_DEBUG for each row while LOC_DEBUGEMP is filled, so the
    // level chosen by the clerk is kept and put back after the loop.
    uint8_t typed_debug = LOC_DEBUG;
    while (emp.Next() == kLevelBenign) {
      if (!PROCESA_EMPLEADOS()) break;
    }
    emp.EndSql();
    LOC_DEBUG = typed_debug;
    if (ended_) return;
  }
  Publish();
}

// False ends the loop over the employees; true goes to the next one. An employee who cannot be
// processed is logged and answered with true, so one bad row does not stop the others.
bool AdvanceRun::PROCESA_EMPLEADOS() {
  model::GLO& g = glo();
  model::EMP& e = emp_.buffer();
  if (!CountEvent()) return false;
  ++employee_count_;
  // Whole percent, rounded down: employee 50 of 200 gives 5000 / 200 = 25, and employee 1 gives 0.
  // The test avoids a division by zero when EMP could not be counted.
  g.TREG = employee_total_ > 0 ? static_cast<int32_t>(employee_count_ * 100 / employee_total_) : 0;
  g.NMBEMP = std::string(kProcessing) + Clip(e.APELLIDO.value()) + " " + Clip(e.NOMBRE.value());
  if (hooks_.show) hooks_.show(static_cast<int>(g.TREG.value()), g.NMBEMP.value());
  if (!Blank(LOC_DEBUGEMP)) LOC_DEBUG = Upper(Clip(e.EMPLEADO.value())) == Upper(Clip(LOC_DEBUGEMP)) ? 1 : 0;

  // Every employee of the list belongs to the context's payroll: its row is
  // read once and kept while the keys stay the same.
  model::NOM& nom = nom_.buffer();
  // The separator keeps the two codes apart: without it "01" with "10" and "011" with "0" would
  // both read "0110" and share one payroll row.
  std::string payroll = Clip(e.TIPO_NOM.value()) + '\x1f' + Clip(e.CLASE_NOM.value());
  if (payroll != payroll_read_) {
    nom.Clear();
    nom.TIPO_NOM = e.TIPO_NOM.value();
    nom.CLASE_NOM = e.CLASE_NOM.value();
    payroll_found_ = nom_.file().TryFetch(nom.NOMLLAVE) == kLevelBenign;
    payroll_read_ = payroll;
  }
  // The failed read is remembered with the key, so the following employees of that payroll are
  // logged without asking the database again.
  if (!payroll_found_) {
    LogLine(std::string(kNoPayroll) + Clip(e.TIPO_NOM.value()) + Clip(e.CLASE_NOM.value()) +
            std::string(kNoPayrollEmployee) + e.EMPLEADO.value());
    return true;
  }
  PREPARA_SALARIO();
  // Written as not greater than zero, so a zero and a negative salary are both refused before any
  // hourly value is worked out.
  if (!(g.SALARIO.value() > 0)) {
    LogLine(std::string(kNoSalary) + e.EMPLEADO.value());
    return true;
  }
  SALARIO_HORA();
  CARGA_VACACIONES();
  if (!CARGA_INCAPACIDADES()) return false;
  // With both incapacity lists empty there is nothing to control and the step is skipped. A
  // verdict of 1 leaves this employee out with a log line; any other verdict lets the concepts be
  // generated.
  if (!qine_.empty() || !qinep_.empty()) {
    int32_t verdict = 0;
    if (!CONTROL_PRORROGAS(verdict)) return false;
    if (verdict == 1) {
      LogLine(std::string(kExtensionControl) + e.EMPLEADO.value());
      return true;
    }
  }
  return CONCEPTOS_EMPLEADO();
}

// Reads in one query per table which employees have any VAC or INE row at all, so that MayHave can
// answer from memory. A table is read only when its control is active.
void AdvanceRun::LoadEmployeeIndexes() {
  auto load = [this](std::string_view table, bool wanted) -> std::optional<std::unordered_set<std::string>> {
    if (!wanted) return std::nullopt;
    auto stmt = conn_.Prepare("SELECT DISTINCT EMPLEADO FROM " + std::string(table));
    if (!stmt) return std::nullopt;
    std::unordered_set<std::string> codes;
    Statement::Step step;
    while ((step = stmt->Next()) == Statement::Step::kRow) codes.insert(Clip(ValueToText(stmt->Column(0))));
    // A list cut short by an error is thrown away, because a code missing from it would pass for
    // an employee without rows.
    if (step == Statement::Step::kError) return std::nullopt;
    return codes;
  };
  with_vacations_ = load("VAC", LOC_VRIFVAC);
  with_incapacities_ = load("INE", LOC_CTROLINCAPAC > 0);
}

// False is certain: the index was read and lacks the code. Without an index the answer is true,
// meaning that the employee has to be looked up.
bool AdvanceRun::MayHave(const std::optional<std::unordered_set<std::string>>& index) {
  return !index || index->count(Clip(emp_.buffer().EMPLEADO.value())) > 0;
}

void AdvanceRun::Publish() {
  model::GLO& g = glo();
  // With no row staged the publishing call is not made. This is also where a run ends whose
  // employee query failed but was allowed to continue.
  if (totals_.numero == 0) {
    LogLine(std::string(kBatch) + g.ENVIO.value() + std::string(kNotGenerated));
    return;
  }
  BatchKeys keys{Clip(g.TIPO_NOM.value()), Clip(g.CLASE_NOM.value()), Clip(g.ANO.value()),
                 Clip(g.MES.value()),      Clip(g.PRD.value()),       Clip(g.ENVIO.value())};
  ErrorStatus status;
  // The batch can be filled by someone else between the check at the opening and this moment,
  // hence the separate result for a batch that is no longer empty.
  PublishResult result =
      PublishGeneratedBatch(*staged_, keys, totals_, Clip(g.USUARIO.value()), Today(), Clock(), status);
  if (result == PublishResult::kPublished) {
    published_ = true;
    return;
  }
  // Nothing reached the batch: the totals say so.
  g.NUMERO = 0;
  g.VALORES = 0;
  g.HORAS = 0;
  if (result == PublishResult::kBatchNotEmpty) {
    LogLine(std::string(kBatch) + g.ENVIO.value() + std::string(kBatchTaken));
  } else {
    LogLine(std::string(kPublishFailed) + status.message());
  }
}

// Without a connection no window is built and the caller sees a cancelled response; otherwise the
// window's own response is passed on.
void KoruGenAnticipos(Module& module, ThreadContext& thread) {
  Connection* conn = thread.connection();
  if (!conn) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  AdvanceWindow window(module, thread, *conn);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
