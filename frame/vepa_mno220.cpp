/*
 * Lets a payroll context be fixed and validated, then opens the novelty procedures on it, from a
 * window or from one action record. Both routes share the module's globals, the table buffers in
 * HubTables and the flags in LOC. Init checks the rights, opens the tables and reads the user
 * variables; then it either carries out the record and ends, or shows the window. There, accepted
 * keys lead to VER_BOTONES, which offers actions once VALIDA_LLAVES has found each key. The
 * criteria and advances launches first check that the batch has no rows yet. Tables must be open
 * before any validation or launch.
 */
#include "frame/vepa_mno220.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "frame/process_log.h"
#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "model/cnm.h"
#include "model/cns.h"
#include "model/cnv.h"
#include "model/cpr.h"
#include "model/dtr.h"
#include "model/dts.h"
#include "model/dtx.h"
#include "model/emp.h"
#include "model/emph.h"
#include "model/emv.h"
#include "model/env.h"
#include "model/hsl.h"
#include "model/in_record.h"
#include "model/mnd.h"
#include "model/mndc.h"
#include "model/nom.h"
#include "model/nvn.h"
#include "model/ptud.h"
#include "model/tnm.h"
#include "model/trc.h"
#include "model/vsv.h"
#include "model/vsy.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/data/relation_manager.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The window's title, followed by ZEB:CNFOPCION clipped.
constexpr std::string_view kTitle = "Grabación de Novedades de Nómina ";

// The lookups by their number in the window's dispatcher.
constexpr uint16_t kLookupPayroll = 1;
constexpr uint16_t kLookupPeriod = 2;
constexpr uint16_t kLookupBatch = 3;
constexpr uint16_t kLookupAgreement = 4;
constexpr std::string_view kSlcNom = "NOM:SLCNOM";
constexpr std::string_view kSlcCpr = "NOM:SLCCPR";
constexpr std::string_view kSlcEnvn = "NOM:SLCENVN";
constexpr std::string_view kSlcCnvab = "NEB1X:SLCCNVAB";

// The procedures the actions open.
constexpr std::string_view kBrwNvn = "Vepa:BrwNVN";
constexpr std::string_view kNom2202 = "Vepa:Nom2202";
// LANZA_CRITERIOS opens this one unattended and kNom2202 from the desktop.
constexpr std::string_view kWinNvCrit = "Vepa:WinNvCrit";
constexpr std::string_view kWinNvnGen = "Vepa:WinNVNGen";
constexpr std::string_view kBrwNvnCor = "Vepa:BrwNVNcor";
constexpr std::string_view kGenAnticipos = "Koru:GenAnticipos";
constexpr std::string_view kWinClaHon = "Koru:WinClaHon";
constexpr std::string_view kBrwNvnHon = "Koru:BrwNVNHON";
constexpr std::string_view kWinClaDtrv = "Koru:WinClaDTRV";

// Messages, captions and log lines.
constexpr std::string_view kAutomaticText = "Envio es Automatico ";
constexpr std::string_view kAutomaticCaption = "Atencion ";
constexpr std::string_view kCheckCaption = "Revise";
constexpr std::string_view kNoPeriod = "Periodo no encontrado";
constexpr std::string_view kNoPayrollType = "Tipo de nomina definido";
constexpr std::string_view kNoPayrollClass = "Clase de nomina definido";
constexpr std::string_view kNoBatch = "ENVIO no definido";
constexpr std::string_view kNoAgreement = "CONVENIO no definido";
constexpr std::string_view kBatchTaken = "Envio ";
constexpr std::string_view kBatchTakenText = " ya generado - Revise";
constexpr std::string_view kBatchTakenCaption = "Hay que extraerlo";
constexpr std::string_view kBatchTakenLog = " ya generado - Revise Hay que extraerlo, Proceso no continuado";
constexpr std::string_view kNoAdvances =
    "NO SE MANEJAN ANTICIPOS LA VARIABLE DE USUARIO Koru:Anticipos no esta Activada en S";
constexpr std::string_view kSqlError = " ERROR ";

// Statements.
constexpr std::string_view kBatchCheckSql = "SELECT * FROM NVN  WHERE NVN.TIPO_NOM = ";
constexpr std::string_view kSystemVariablesSql = "SELECT * FROM VSY";

// User variables.
constexpr std::string_view kAdvancesKey = "Koru:Anticipos";
constexpr std::string_view kAdvancesDescription = "Generacion de Anticipos";
constexpr std::string_view kFeesKey = "Koru:Honorarios";
constexpr std::string_view kFeesDescription = "Generacion de Honorarios";
constexpr std::string_view kAlphanumeric = "Alfanumerica";
constexpr std::string_view kNo = "N";

// Unattended action codes.
constexpr std::string_view kActionAdvances = "14.0";
constexpr std::string_view kActionCriteria = "14.1";
// Handled exactly as kActionCriteria: both codes end in LANZA_CRITERIOS.
constexpr std::string_view kActionCriteriaToo = "14.2";

// The controls that per-control security may hide or disable, in order.
const std::vector<std::string> kSecurable = {
    "?GLO:TIPO_NOM", "?GLO:CLASE_NOM", "?CallLookup:2", "?GLO:ANO",      "?GLO:MES",        "?CallLookup",
    "?GLO:ENVIO",    "?CallLookup:3",  "?GLO:CONVENIO", "?CallLookup:4", "?GLO:CONVENIO_H", "?CallLookup:5",
    "?GLO:PRD",      "?Button4",       "?Button5",      "?Button6",      "?Button8",        "?Close",
    "?Button9",      "?Button13",      "?Button14",     "?Button10"};

// The actions the refresh hides and shows; "Salir" and "Traslados" stay.
const std::vector<std::string> kActions = {"?Button9", "?Button4",  "?Button5", "?Button6",
                                           "?Button8", "?Button13", "?Button14"};
// Shown while GLO:IND_CONVENIO reads as 1 and hidden otherwise; VER_BOTONES hides them first, then
// decides.
const std::vector<std::string> kAgreementControls = {"?GLO:CONVENIO:PROMPT", "?GLO:CONVENIO", "?CallLookup:4",
                                                     "?GLO:CONVENIO_H", "?CallLookup:5"};

// What the hub opens: the relations, in their order, and the tables it
// registers for use. They stay open while the procedures it opens run, and
// those procedures reach every buffer: the period row of the context, and
// the row a selection list leaves.
struct HubTables {
  // The members are built before this body runs, so a_nvn already exists when it is lent to the
  // thread.
  HubTables(Module& m, ThreadContext& t, Connection& c) : set(m, t, c) {
    a_nvn_loan.emplace(m.siblings().buffers().Lend(t, a_nvn));
  }

  // Must stay the first member: each table below takes it in its initializer, and since members
  // are destroyed in reverse order, the tables go before the set they refer to.
  TableSet set;
  // Used; a payroll class also opens its payrolls and their periods, a
  // currency its conversions.
  OwnTable<model::CPR> cpr{set, kTableFile | kTableLent};
  OwnTable<model::NOM> nom{set, kTableFile | kTableLent};
  OwnTable<model::TNM> tnm{set, kTableFile | kTableLent};
  OwnTable<model::EMV> emv{set, kTableFile | kTableLent};
  OwnTable<model::TRC> trc{set, kTableFile | kTableLent};
  OwnTable<model::DTR> dtr{set, kTableFile | kTableLent};
  OwnTable<model::DTS> dts{set, kTableFile | kTableLent};
  OwnTable<model::DTX> dtx{set, kTableFile | kTableLent};
  OwnTable<model::MNDC> mndc{set, kTableFile | kTableLent};
  OwnTable<model::CNV> cnv{set, kTableFile | kTableLent};
  OwnTable<model::HSL> hsl{set, kTableFile | kTableLent};
  OwnTable<model::EMPH> emph{set, kTableFile | kTableLent};
  OwnTable<model::EMP> emp{set, kTableFile | kTableLent};
  // Opened through their relation managers, in this order.
  OwnTable<model::CNM> cnm{set, kTableRelation | kTableLent, {&nom, &cpr}};
  OwnTable<model::CNS> cns{set, kTableRelation | kTableLent};
  OwnTable<model::ENV> env{set, kTableRelation | kTableLent};
  OwnTable<model::MND> mnd{set, kTableRelation | kTableLent, {&mndc}};
  OwnTable<model::NVN> nvn{set, kTableRelation | kTableLent};
  OwnTable<model::PTUD> ptud{set, kTableRelation | kTableLent};
  OwnTable<model::VSV> vsv{set, kTableRelation | kTableLent};
  OwnTable<model::VSY> vsy{set, kTableRelation | kTableLent};
  // The fast entry's form buffer: the thread's second novelty buffer, kept
  // while the hub runs so that the fast entry shows at its next opening what
  // the previous one left.
  model::NVN a_nvn{"A_NVN"};
  // Declared after a_nvn so that the loan is destroyed before the buffer it lends; the other order
  // would leave the thread a loan on a dead buffer.
  std::optional<LentBuffers::Loan> a_nvn_loan;
};

// One instance serves one call of the procedure. The constructor needs no database: it lays out
// the window and registers the four lookups. Everything that touches tables waits for Init, so
// tables_ is null until then, and methods that dereference it must not run earlier.
class Hub : public SecuredWindow {
 public:
  Hub(Module& module, ThreadContext& thread, std::string_view parameter)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kHubKey), kSecurable),
        parameter_(parameter) {
    DefineWindow();
    AddUpdateProcedure(kLookupPayroll, std::string(kSlcNom));
    AddUpdateProcedure(kLookupPeriod, std::string(kSlcCpr));
    AddUpdateProcedure(kLookupBatch, std::string(kSlcEnvn));
    AddUpdateProcedure(kLookupAgreement, std::string(kSlcCnvab));
  }
  // Init can stop before the tables are made (no connection, right refused), hence the test for
  // null.
  ~Hub() override {
    if (tables_) tables_->set.Close();
  }

  int Init() override;
  int TakeAccepted() override;
  // The agreement lookup takes the year, month and period as arguments.
  uint8_t Run(uint16_t number, uint8_t request) override;
  using SecuredWindow::Run;

 private:
  // The hub's state for one run of the procedure.
  struct LOC : FieldGroup {
    LOC() : FieldGroup("LOC") {}
    // Each statement is stored here before it runs, because VER_ERROR_SQL quotes this field in its
    // report. A statement run without being stored would be reported with the text of the previous
    // one.
    CStringField SQL{this, "SQL", 10040};
    // 1 when the last batch check found a novelty row. It means something only if
    // VER_ENVIO_GENERADO returned true.
    ByteField GENERADO{this, "GENERADO"};
    // 0 or 1. Set by VER_BOTONES for a blank key and by RefuseKey for a failed one; VALIDA_LLAVES
    // does not reset it, so whoever calls that must zero it first.
    LongField ERROR{this, "ERROR"};
    LongField LEYO_VSY{this, "LEYO_VSY"};
    // Both variables are compared through IsS: ANTICIPOS governs "?Button9" and action 14.0,
    // HONORARIOS governs "?Button13" and "?Button14".
    CStringField ANTICIPOS{this, "ANTICIPOS", 5};
    CStringField HONORARIOS{this, "HONORARIOS", 5};
  };

  model::GLO& glo() { return module().GLO; }
  // Asked afresh each time: nothing caches the answer.
  bool unattended() { return module().Unattended(); }

  void DefineWindow();
  int OpenTables();

  void VER_BOTONES();
  // Before an action that does not refresh first: the refresh validates the
  // whole context again. False, with the validation's messages, when the
  // context is incomplete or does not validate, or the refresh no longer
  // offers `action`.
  bool ValidateBeforeLaunch(std::string_view action);
  void VALIDA_LLAVES();
  // False when the check could not be made (its statement failed): then no
  // generation may start, whatever LOC:GENERADO says.
  bool VER_ENVIO_GENERADO();
  void LANZA_CRITERIOS();
  void LANZA_ANTICIPOS();
  void LEER_VARIABLES();
  // After a statement: reports a pending error. False when the clerk chose
  // to end the procedure at the stop message.
  bool VER_ERROR_SQL();
  void ACCION_PARAMETRO();
  void ESTILO_LISTA() {}

  // A failed check of the validation: a message and the focus on the
  // desktop, a log line unattended.
  void RefuseKey(std::string_view text, std::string_view focus);
  void LogLine(const std::string& line) { module().AddLogLine(line); }
  // A procedure that is not there fails an unattended call.
  void Open(std::string_view procedure) {
    if (!module().procedures().Call(thread(), procedure)) failed_ = true;
  }

  // The indicator is kept as text and compared as a number, so the test does not depend on how the
  // 1 is padded.
  bool WithAgreements() { return AsNumber(glo().IND_CONVENIO.value()) == 1; }
  void AgreementFollowUp();

  // An owned copy of the caller's view, read by ACCION_PARAMETRO.
  std::string parameter_;
  LOC loc_;
  model::IN in_;
  // Owns the row buffers that the three description controls point into, so it must not be
  // replaced while the window is in use without binding them again.
  std::unique_ptr<HubTables> tables_;
  bool ended_ = false;   // the clerk ended the procedure at a stop message
  bool failed_ = false;  // an unattended call could not be carried out
  ToolbarClass toolbar_;
  WindowResizeClass resizer_;
};

// Runs from the constructor, before there are tables: entries bind straight to the globals, while
// the three descriptions get a null field for now. The labels are the link to the rest of the
// class, since kSecurable, kActions, VER_BOTONES and TakeAccepted find controls by them; renaming
// one means changing it in each of those places.
void Hub::DefineWindow() {
  Window& w = window();
  model::GLO& g = glo();
  w.width = 330;
  w.height = 150;
  auto prompt = [&](std::string label, std::string text, int x, int y, int parent = 0) {
    Control& c = w.Add(ControlKind::kPrompt, std::move(label), parent);
    c.text = std::move(text);
    c.x = x;
    c.y = y;
  };
  auto entry = [&](ControlKind kind, std::string label, Field* use, int chars, int x, int y, int parent = 0) {
    Control& c = w.Add(kind, std::move(label), parent);
    c.use = use;
    c.picture = "@s" + std::to_string(chars);
    c.x = x;
    c.y = y;
    // Width follows from the picture: five units a character plus six of margin, so a 4-character
    // key is 26 wide and a 30-character description 156.
    c.width = chars * 5 + 6;
    c.height = 10;
  };
  auto button = [&](std::string label, std::string text, int x, int y, int width, int parent = 0) {
    Control& c = w.Add(ControlKind::kButton, std::move(label), parent);
    c.text = std::move(text);
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = 12;
  };
  prompt("?GLO:TIPO_NOM:PROMPT", "Nómina :", 8, 10);
  entry(ControlKind::kEntry, "?GLO:TIPO_NOM", &g.TIPO_NOM, 4, 82, 10);
  entry(ControlKind::kEntry, "?GLO:CLASE_NOM", &g.CLASE_NOM, 4, 110, 10);
  button("?CallLookup:2", "...", 144, 9, 12);
  // The descriptions show the rows that the tables hold; bound once the
  // tables are made, in Init.
  entry(ControlKind::kString, "?NOM:DESCRIPCION", nullptr, 30, 160, 10);
  prompt("?GLO:ANO:PROMPT", "Período de Proceso :", 8, 26);
  entry(ControlKind::kEntry, "?GLO:ANO", &g.ANO, 4, 82, 26);
  entry(ControlKind::kEntry, "?GLO:MES", &g.MES, 2, 110, 26);
  button("?CallLookup", "...", 144, 25, 12);
  entry(ControlKind::kString, "?CPR:DESCRIPCION", nullptr, 30, 160, 26);
  entry(ControlKind::kEntry, "?GLO:ENVIO", &g.ENVIO, 2, 82, 42);
  prompt("?GLO:ENVIO_D:PROMPT", "Envio :", 8, 42);
  button("?CallLookup:3", "...", 144, 41, 12);
  entry(ControlKind::kString, "?ENV:DESCRIPCION", nullptr, 30, 160, 42);
  Control& group = w.Add(ControlKind::kGroup, "?GROUP1");
  group.text = "Convenios ";
  group.x = 4;
  group.y = 56;
  group.width = 322;
  group.height = 26;
  prompt("?GLO:CONVENIO:PROMPT", "Desde :", 8, 66, group.id());
  entry(ControlKind::kEntry, "?GLO:CONVENIO", &g.CONVENIO, 12, 40, 66, group.id());
  button("?CallLookup:4", "...", 110, 65, 12, group.id());
  entry(ControlKind::kEntry, "?GLO:CONVENIO_H", &g.CONVENIO_H, 20, 128, 66, group.id());
  button("?CallLookup:5", "...", 238, 65, 12, group.id());
  entry(ControlKind::kEntry, "?GLO:PRD", &g.PRD, 2, 126, 26);
  button("?Button4", "Individual", 4, 90, 76);
  button("?Button5", "Global segun Criterios", 84, 90, 84);
  button("?Button6", "General", 172, 90, 76);
  button("?Button8", "Corrección ", 252, 90, 74);
  Control& close = w.Add(ControlKind::kButton, "?Close");
  close.text = "Salir";
  close.icon = "Exits.ico";
  close.x = 252;
  close.y = 128;
  close.width = 74;
  close.height = 14;
  button("?Button9", "Anticipos", 4, 108, 76);
  button("?Button13", "Honorarios", 84, 108, 84);
  button("?Button14", "Consulta Envio", 172, 108, 76);
  button("?Button10", "Traslados", 252, 108, 74);
}

// Makes the tables and binds the descriptions to their buffers, then lets the base class open the
// set. Any result other than benign is returned as fatal, so Init has a single failure to handle.
int Hub::OpenTables() {
  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  tables_ = std::make_unique<HubTables>(module(), thread(), *conn);
  Window& w = window();
  w["?NOM:DESCRIPCION"].use = &tables_->nom.buffer().DESCRIPCION;
  w["?CPR:DESCRIPCION"].use = &tables_->cpr.buffer().DESCRIPCION;
  w["?ENV:DESCRIPCION"].use = &tables_->env.buffer().DESCRIPCION;
  return SecuredWindow::OpenTables(tables_->set) == kLevelBenign ? kLevelBenign : kLevelFatal;
}

int Hub::Init() {
  // Unattended, a database that does not answer fails the call (and is not
  // taken for a refused right), and so do tables that cannot be opened.
  if (unattended() && !thread().connection()) {
    LogLine(std::string(kSqlError) + thread().errors().file_message());
    module().SetUnattendedOutcome(UnattendedOutcome::kFailed);
    return kLevelFatal;
  }
  // Comes before the tables are opened, so a user without the right causes no table to be opened
  // by the hub.
  int level = CheckRights();
  if (level != kLevelBenign) {
    if (unattended()) module().SetUnattendedOutcome(UnattendedOutcome::kNoRight);
    return level;
  }
  AddItem(toolbar_);
  CancelControl = Feq("?Close");
  if (OpenTables() != kLevelBenign) {
    if (unattended()) {
      LogLine(std::string(kSqlError) + thread().errors().message() + " " + thread().errors().file_message());
      module().SetUnattendedOutcome(UnattendedOutcome::kFailed);
    }
    return kLevelFatal;
  }
  // Statements that compare composite keys join their columns with the
  // concatenation operator of the database in use.
  glo().DRIVERPEGAR = DriverConcatOperator(tables_->nvn.file().connection().engine());

  if (unattended()) {
    // The variables must be read first: ACCION_PARAMETRO consults LOC:ANTICIPOS before it launches
    // advances.
    LEER_VARIABLES();
    ACCION_PARAMETRO();
    // failed_ is raised by a procedure that could not be called or by an SQL error. A refused key
    // or a batch that already has rows leaves it false: the call then counts as carried out and
    // the reason is in the log. Fatal is returned even on success, because that is what keeps the
    // window from being opened and run.
    module().SetUnattendedOutcome(failed_ ? UnattendedOutcome::kFailed : UnattendedOutcome::kCarriedOut);
    return kLevelFatal;
  }

  Window& w = window();
  w.title = std::string(kTitle) + Clip(module().ZEB.CNFOPCION.value());
  w.Open();
  toolbar_.Init(w);
  LEER_VARIABLES();
  // The clerk may have chosen to end at the stop message while the variables were being read; the
  // window must then not go on.
  if (ended_) return kLevelFatal;
  model::GLO& g = glo();
  // The desktop starts from a blank context whatever the globals held, so the refresh below sets
  // LOC:ERROR to 1 and leaves all of kActions hidden until the keys are filled in. The unattended
  // branch has already returned and keeps the keys of its record.
  g.ANO = "";
  g.ENVIO = "";
  g.MES = "";
  g.PRD = "";
  g.TIPO_NOM = "";
  g.CLASE_NOM = "";
  g.CONVENIO = "";
  VER_BOTONES();
  w.Display();
  ESTILO_LISTA();
  ApplyControlSecurity();
  resizer_.Init(w);
  AddItem(resizer_);
  return kLevelBenign;
}

// The other three lookups take no arguments and go through the base dispatcher. The values are
// read from the globals at the moment of the call, so the list receives the year, month and period
// currently set.
uint8_t Hub::Run(uint16_t number, uint8_t request_code) {
  if (number != kLookupAgreement) return SecuredWindow::Run(number, request_code);
  // The dispatcher's rule, then the list with its three arguments.
  const model::GLO& g = glo();
  return RunByName(kSlcCnvab, request_code, {g.ANO.value(), g.MES.value(), g.PRD.value()});
}

// Recomputes from scratch which actions are offered. It hides them all, looks for blank keys,
// validates, and then shows what the batch and the user variables allow. Blank keys end it without
// a message; keys that are filled in but not found are reported by VALIDA_LLAVES. Callers read the
// result from LOC:ERROR.
void Hub::VER_BOTONES() {
  Window& w = window();
  model::GLO& g = glo();
  // Hidden before any check, so that both early returns below leave no action on offer.
  for (const std::string& label : kActions) w[label].SetHidden(true);
  loc_.ERROR = 0;
  for (const CStringField* key : {&g.ANO, &g.ENVIO, &g.MES, &g.PRD, &g.TIPO_NOM, &g.CLASE_NOM})
    if (Blank(key->value())) loc_.ERROR = 1;
  for (const std::string& label : kAgreementControls) w[label].SetHidden(true);
  if (WithAgreements()) {
    for (const std::string& label : kAgreementControls) w[label].SetHidden(false);
    if (Blank(g.CONVENIO.value()) || Blank(g.CONVENIO_H.value())) loc_.ERROR = 1;
  }
  // A reference to the live buffer, not a copy. The notice below judges the row already there,
  // left by a lookup or by the previous validation; the test after VALIDA_LLAVES sees the row that
  // validation has just fetched.
  const model::ENV& env = tables_->env.buffer();
  if (Clip(env.AUTOMATICO.value()) == "S")
    Message(std::string(kAutomaticText), std::string(kAutomaticCaption), MessageIcon::kInformation);
  if (loc_.ERROR.value() == 1) {
    w.Display();
    return;
  }
  VALIDA_LLAVES();
  if (loc_.ERROR.value() == 1) return;
  // An automatic batch offers corrections alone. Any other offers the four novelty actions, plus
  // advances and fees where the user's variables are on: with ANTICIPOS "S" and HONORARIOS "N",
  // five buttons appear.
  if (IsS(env.AUTOMATICO.value())) {
    w["?Button8"].SetHidden(false);
  } else {
    for (const char* label : {"?Button4", "?Button5", "?Button6", "?Button8"}) w[label].SetHidden(false);
    if (IsS(loc_.ANTICIPOS.value())) w["?Button9"].SetHidden(false);
    if (IsS(loc_.HONORARIOS.value())) {
      w["?Button13"].SetHidden(false);
      w["?Button14"].SetHidden(false);
    }
  }
  w.Display();
}

// Blank keys are looked for here before the refresh, because LOC:ERROR alone cannot tell a blank
// key from one that was not found. The difference decides who reports: with all keys filled in,
// VALIDA_LLAVES has already shown its messages during the refresh, and repeating it would show
// them twice.
bool Hub::ValidateBeforeLaunch(std::string_view action) {
  model::GLO& g = glo();
  bool complete = true;
  for (const CStringField* key : {&g.ANO, &g.ENVIO, &g.MES, &g.PRD, &g.TIPO_NOM, &g.CLASE_NOM})
    if (Blank(key->value())) complete = false;
  if (WithAgreements() && (Blank(g.CONVENIO.value()) || Blank(g.CONVENIO_H.value()))) complete = false;
  VER_BOTONES();
  if (loc_.ERROR.value() == 1) {
    // The refresh says nothing of an incomplete context; the launch is
    // refused with what the validation finds missing.
    if (!complete) {
      loc_.ERROR = 0;
      VALIDA_LLAVES();
      // Reached when each fetch succeeds although something is blank. A missing upper agreement is
      // such a case, since VALIDA_LLAVES fetches CONVENIO and not CONVENIO_H.
      if (loc_.ERROR.value() == 0) RefuseKey(kNoAgreement, "?GLO:CONVENIO_H");
    }
    return false;
  }
  // A valid context is not enough, as the refresh may have left this action hidden: "?Button5" on
  // an automatic batch, or "?Button9" without advances. "?Button10" is not among kActions, so the
  // refresh does not hide it.
  Control* c = window().Find(action);
  return c && !c->hidden();
}

// Raises the flag but does not stop the validation, so three wrong keys give three messages or
// three log lines in a row.
void Hub::RefuseKey(std::string_view text, std::string_view focus) {
  loc_.ERROR = 1;
  if (unattended()) {
    LogLine(std::string(text) + " " + std::string(kCheckCaption));
    return;
  }
  Message(std::string(text), std::string(kCheckCaption), MessageIcon::kQuestion);
  window().Select(Feq(focus));
}

// Looks up each key of the context by clearing the row, setting the key fields and fetching. The
// fetched rows stay in the buffers on purpose: the descriptions on the window display them, and
// VER_BOTONES reads the batch's AUTOMATICO from there. All checks run even after one fails.
void Hub::VALIDA_LLAVES() {
  model::GLO& g = glo();
  HubTables& t = *tables_;
  // The period is identified by five values together, payroll type and class, year, month and
  // period, so a mistake in any of them is reported as a period not found.
  model::CPR& cpr = t.cpr.buffer();
  cpr.Clear();
  cpr.TIPO_NOM = g.TIPO_NOM.value();
  cpr.CLASE_NOM = g.CLASE_NOM.value();
  cpr.ANO = g.ANO.value();
  cpr.MES = g.MES.value();
  cpr.PERIODO = g.PRD.value();
  if (t.cpr.file().TryFetch(cpr.CPRLLAVE) != kLevelBenign) RefuseKey(kNoPeriod, "?GLO:TIPO_NOM");

  model::TNM& tnm = t.tnm.buffer();
  tnm.Clear();
  tnm.TIPO_NOM = g.TIPO_NOM.value();
  if (t.tnm.file().TryFetch(tnm.TNMLLAVE) != kLevelBenign) RefuseKey(kNoPayrollType, "?GLO:TIPO_NOM");

  model::CNM& cnm = t.cnm.buffer();
  cnm.Clear();
  cnm.CLASE_NOM = g.CLASE_NOM.value();
  if (t.cnm.file().TryFetch(cnm.CNMLLAVE) != kLevelBenign) RefuseKey(kNoPayrollClass, "?GLO:TIPO_NOM");

  model::ENV& env = t.env.buffer();
  env.Clear();
  env.ENVIO = g.ENVIO.value();
  if (t.env.file().TryFetch(env.ENVLLAVE) != kLevelBenign) RefuseKey(kNoBatch, "?GLO:ENVIO");

  if (WithAgreements()) {
    model::CNV& cnv = t.cnv.buffer();
    cnv.Clear();
    cnv.CONVENIO = g.CONVENIO.value();
    if (t.cnv.file().TryFetch(cnv.CNVLLAVE) != kLevelBenign) RefuseKey(kNoAgreement, "?GLO:CONVENIO");
  }
}

// Looks for novelty rows under the six keys of the context; one row is enough to call the batch
// generated. The return value says whether the check was made, not whether the batch is free, so
// callers must test LOC:GENERADO as well. An existing row gives GENERADO 1 and true; a failed
// statement gives GENERADO 0 and false.
bool Hub::VER_ENVIO_GENERADO() {
  model::GLO& g = glo();
  loc_.GENERADO = 0;
  loc_.SQL = std::string(kBatchCheckSql) + FNSQLFMT(g.TIPO_NOM) + " AND " +
             "NVN.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) + " AND " + "NVN.ANO = " + FNSQLFMT(g.ANO) + " AND " +
             "NVN.MES = " + FNSQLFMT(g.MES) + " AND " + "NVN.PERIODO = " + FNSQLFMT(g.PRD) + " AND " +
             "NVN.ENVIO = " + FNSQLFMT(g.ENVIO);
  FileManager& nvn = tables_->nvn.file();
  bool ran = nvn.SetSql(Clip(loc_.SQL.value()));
  VER_ERROR_SQL();
  // A check that could not be made must not pass for an empty batch: the
  // generation stops with the error.
  if (!ran) return false;
  int read = nvn.Next();
  nvn.EndSql();  // only the first row counts
  // A fatal read is an error and refuses the launch. A level that is neither fatal nor benign
  // means that no row came back, so GENERADO stays 0 and the launch may go on.
  if (read == kLevelFatal) {
    VER_ERROR_SQL();
    return false;
  }
  if (read == kLevelBenign) loc_.GENERADO = 1;
  if (loc_.GENERADO.value() == 1) {
    if (unattended()) {
      LogLine(std::string(kBatchTaken) + g.ENVIO.value() + std::string(kBatchTakenLog));
    } else {
      Message(std::string(kBatchTaken) + g.ENVIO.value() + std::string(kBatchTakenText),
              std::string(kBatchTakenCaption), MessageIcon::kQuestion);
    }
  }
  return true;
}

// Both conditions are needed: the first stops on a check that failed, the second on a batch that
// already has rows. Testing GENERADO alone would let a failed check through, because it is zeroed
// before the statement runs.
void Hub::LANZA_CRITERIOS() {
  if (!VER_ENVIO_GENERADO() || loc_.GENERADO.value() != 0) return;
  Open(unattended() ? kWinNvCrit : kNom2202);
}

// Expects the caller to have established that advances are enabled: ValidateBeforeLaunch does so
// through the hidden state of "?Button9", ACCION_PARAMETRO by testing LOC:ANTICIPOS.
void Hub::LANZA_ANTICIPOS() {
  if (!VER_ENVIO_GENERADO() || loc_.GENERADO.value() != 0) return;
  Open(kGenAnticipos);
}

// Loads the system variables' row into the VSY buffer, then the two user variables that decide
// which actions exist. If the clerk ends at the stop message it returns early with both variables
// unread, which is why Init tests ended_ right after the call.
void Hub::LEER_VARIABLES() {
  loc_.LEYO_VSY = 0;
  loc_.SQL = std::string(kSystemVariablesSql);
  FileManager& vsy = tables_->vsy.file();
  bool ran = vsy.SetSql(Clip(loc_.SQL.value()));
  if (!VER_ERROR_SQL()) return;
  // When the statement failed but the run goes on, the read is skipped and treated as finding no
  // row, so the buffer is cleared below instead of keeping old contents.
  int read = ran ? vsy.Next() : kLevelNotify;
  vsy.EndSql();  // the first row is the system variables' row
  if (read == kLevelBenign) {
    loc_.LEYO_VSY = 1;
  } else {
    tables_->vsy.buffer().Clear();
  }
  model::GLO& g = glo();
  model::ZEB& zeb = module().ZEB;
  // The variables belong to a user within a company. The company set in the globals wins; the one
  // in ZEB is used when that is blank.
  VariableOwner owner{Clip(zeb.USUARIO.value()),
                      Blank(g.COMPANIA.value()) ? Clip(zeb.COMPANIA.value()) : Clip(g.COMPANIA.value())};
  Connection& conn = vsy.connection();
  loc_.ANTICIPOS =
      LEERVSV(conn, owner, kAdvancesKey, kAdvancesDescription, kAlphanumeric, kNo, thread().errors());
  loc_.HONORARIOS = LEERVSV(conn, owner, kFeesKey, kFeesDescription, kAlphanumeric, kNo, thread().errors());
}

// A true result means "carry on", not "no error": it is also returned when the clerk chooses to
// continue and for every unattended error, which is recorded in failed_ instead. Callers that
// depend on the statement must therefore test its own result too, as VER_ENVIO_GENERADO does with
// ran.
bool Hub::VER_ERROR_SQL() {
  const ErrorStatus& status = thread().errors();
  if (status.message().empty()) return true;
  std::string report = SqlErrorReport(status, Clip(loc_.SQL.value()), {.lead = kSqlError});
  if (unattended()) {
    LogLine(report);
    failed_ = true;
    return true;
  }
  // The stop message: the clerk goes on, or ends the hub.
  if (!AskToEndProcedure(*this, kHubKey, report)) return true;
  ended_ = true;
  // The procedure is not ended on the spot: the close event is posted for the window to process,
  // and the false result tells the caller to stop meanwhile.
  if (window().is_open()) window().Post(event::kCloseWindow);
  return false;
}

// Cuts the record into fields, copies them to the globals that the launched procedures read,
// validates the context and runs the one action named by TPPROCESO. An invalid key ends it after
// the log lines. A code other than the three known ones opens nothing and logs nothing.
void Hub::ACCION_PARAMETRO() {
  // The record: the parameter's first 66 characters, the rest blank.
  std::string record = Utf8Prefix(parameter_, model::IN::kWidth);
  // Lengths are counted in characters, not bytes, so accented letters do not shift the fields. The
  // prefix above cannot exceed the width, hence the count of blanks is never negative: a
  // 60-character parameter gets 6.
  record += std::string(model::IN::kWidth - Utf8Length(record), ' ');
  int offset = 1;
  // The fields are cut one after another in the order in which the group lists them, with
  // positions counted from 1: a first field of 4 characters would take 1 to 4 and the next would
  // start at 5. Reordering or resizing a field moves all those behind it. The cast requires that
  // each field of the group be a StringField.
  for (Field* f : in_.fields()) {
    auto* field = static_cast<StringField*>(f);
    int width = static_cast<int>(field->size());
    *field = Sub(record, offset, width);
    offset += width;
  }
  // The globals take the codes without their padding, as they are stored.
  model::GLO& g = glo();
  model::ModuleGlobals& koru = module().KORU;
  g.TIPO_NOM = Clip(in_.TIPO_NOM.value());
  g.CLASE_NOM = Clip(in_.CLASE_NOM.value());
  g.ANO = Clip(in_.ANO.value());
  g.MES = Clip(in_.MES.value());
  g.PRD = Clip(in_.PRD.value());
  g.ENVIO = Clip(in_.ENVIO.value());
  koru.PARAM_VALOR = AsNumber(in_.VALOR_PROPINA.value());
  koru.PARAM_TIPO = in_.TIPONVN.value();
  g.IND_CONVENIO = Clip(in_.IND_CONVENIO.value());
  g.CONVENIO = Clip(in_.CONVENIO.value());
  koru.PARAM_VALOR_U = AsNumber(in_.VALOR1.value());
  koru.PARAM_VALOR2_U = AsNumber(in_.VALOR2.value());

  // Zeroed here because VALIDA_LLAVES can only raise it; unattended, no refresh has done so
  // before.
  loc_.ERROR = 0;
  VALIDA_LLAVES();
  if (loc_.ERROR.value() == 1) return;
  std::string code = Upper(Clip(in_.TPPROCESO.value()));
  if (code == kActionAdvances) {
    if (IsS(loc_.ANTICIPOS.value())) {
      LANZA_ANTICIPOS();
    } else {
      LogLine(std::string(kNoAdvances));
    }
  } else if (code == kActionCriteria || code == kActionCriteriaToo) {
    LANZA_CRITERIOS();
  }
}

// Keeps the agreement range from running backwards: unless the upper end is above the lower one,
// it is set equal to it. The comparison is on text, so a range from 0100 to 0050 becomes 0100 to
// 0100, while 0100 to 0200 is left alone.
void Hub::AgreementFollowUp() {
  model::GLO& g = glo();
  if (!(Clip(g.CONVENIO_H.value()) > Clip(g.CONVENIO.value()))) g.CONVENIO_H = g.CONVENIO.value();
  VER_BOTONES();
  window().Display();
}

// Handles an accepted control in three stages: actions are checked first, then the base class does
// its part, then the control's own branch runs. A refused action returns benign before the second
// stage, so the window stays open and nothing is launched.
int Hub::TakeAccepted() {
  const int f = field();
  auto is = [&](std::string_view label) { return f == Feq(label); };
  // For these three the refresh itself is the check. It reports keys that are not found, while a
  // blank key refuses the action silently.
  if (is("?Button4") || is("?Button6") || is("?Button8")) {
    VER_BOTONES();
    if (loc_.ERROR.value() == 1) return kLevelBenign;
  }
  // The other actions launch only on a context that validates now: a key
  // typed after the last refresh is validated before anything opens.
  for (const char* action : {"?Button5", "?Button9", "?Button13", "?Button14", "?Button10"}) {
    if (!is(action)) continue;
    Update();
    if (!ValidateBeforeLaunch(action)) return kLevelBenign;
  }
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;

  model::GLO& g = glo();
  HubTables& t = *tables_;
  model::NOM& nom = t.nom.buffer();
  model::CPR& cpr = t.cpr.buffer();
  model::ENV& env = t.env.buffer();
  model::CNV& cnv = t.cnv.buffer();
  // A payroll row carries both type and class, so looking up the type also fixes the class from
  // the row left in the buffer. The refresh follows because the context has changed.
  auto payroll_follow_up = [&] {
    g.CLASE_NOM = nom.CLASE_NOM.value();
    VER_BOTONES();
  };
  // The period list is entered through the year, but the row found also decides month and period;
  // the three then come from the same row.
  auto period_follow_up = [&] {
    g.MES = cpr.MES.value();
    g.PRD = cpr.PERIODO.value();
    VER_BOTONES();
  };

  if (is("?GLO:TIPO_NOM")) {
    if (TakeTypedKey(g.TIPO_NOM, nom.TIPO_NOM, t.nom.file(), nom.NOMLLAVE, kLookupPayroll))
      payroll_follow_up();
  } else if (is("?CallLookup:2")) {
    TakeLookupButton(g.TIPO_NOM, nom.TIPO_NOM, kLookupPayroll);
    payroll_follow_up();
  } else if (is("?GLO:ANO")) {
    if (TakeTypedKey(g.ANO, cpr.ANO, t.cpr.file(), cpr.CPRLLAVE, kLookupPeriod)) period_follow_up();
  } else if (is("?CallLookup")) {
    TakeLookupButton(g.ANO, cpr.ANO, kLookupPeriod);
    period_follow_up();
  } else if (is("?GLO:ENVIO")) {
    if (TakeTypedKey(g.ENVIO, env.ENVIO, t.env.file(), env.ENVLLAVE, kLookupBatch)) VER_BOTONES();
  } else if (is("?CallLookup:3")) {
    TakeLookupButton(g.ENVIO, env.ENVIO, kLookupBatch);
    VER_BOTONES();
  } else if (is("?GLO:CONVENIO")) {
    // The agreement test comes first so that, without agreements, a value in this entry is neither
    // looked up nor followed by a refresh.
    if (WithAgreements() &&
        TakeTypedKey(g.CONVENIO, cnv.CONVENIO, t.cnv.file(), cnv.CNVLLAVE, kLookupAgreement))
      AgreementFollowUp();
  } else if (is("?CallLookup:4")) {
    if (WithAgreements()) {
      TakeLookupButton(g.CONVENIO, cnv.CONVENIO, kLookupAgreement);
      AgreementFollowUp();
    } else {
      Update();
    }
  } else if (is("?GLO:CONVENIO_H")) {
    // The upper end is looked up through the same table and key as the lower one, so the CNV
    // buffer holds whichever agreement was fetched last. This branch does not call
    // AgreementFollowUp, so the upper value is kept as entered.
    if (WithAgreements() &&
        TakeTypedKey(g.CONVENIO_H, cnv.CONVENIO, t.cnv.file(), cnv.CNVLLAVE, kLookupAgreement))
      VER_BOTONES();
  } else if (is("?CallLookup:5")) {
    if (WithAgreements()) {
      TakeLookupButton(g.CONVENIO_H, cnv.CONVENIO, kLookupAgreement);
      VER_BOTONES();
    } else {
      Update();
    }
  } else if (is("?Button4")) {
    Update();
    Open(kBrwNvn);
    Reset(true);
  } else if (is("?Button5")) {
    // The launch is made inside LANZA_CRITERIOS, which may refuse it because of the batch; unlike
    // the directly opened actions, this branch does no reset afterwards.
    Update();
    LANZA_CRITERIOS();
  } else if (is("?Button6")) {
    Update();
    Open(kWinNvnGen);
    Reset(true);
  } else if (is("?Button8")) {
    Update();
    Open(kBrwNvnCor);
    Reset(true);
  } else if (is("?Button9")) {
    Update();
    LANZA_ANTICIPOS();
  } else if (is("?Button13")) {
    Update();
    Open(kWinClaHon);
    Reset(true);
  } else if (is("?Button14")) {
    Update();
    Open(kBrwNvnHon);
    Reset(true);
  } else if (is("?Button10")) {
    Update();
    Open(kWinClaDtrv);
    Reset(true);
  }
  return kLevelBenign;
}

}  // namespace

// The hub lives on this call's stack, so its destructor closes the tables once Run is over,
// whether the window was shown, a check in Init failed or an action record was carried out.
void VepaMno220(Module& module, ThreadContext& thread, std::string_view parameter) {
  Hub hub(module, thread, parameter);
  thread.GlobalResponse = hub.Run();
}

}  // namespace koru
