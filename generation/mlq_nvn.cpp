/*
 * Lets a clerk turn the settled movement of one payroll period into novelties of another through a
 * form and a single conversion run. The controls write into two stores: the module's globals hold
 * the period keys and the batch, loc_ holds the options. TakeAccepted fills both from typed keys
 * and lookups. "Aceptar" leads to PROCESO, which checks the input, tests that the target batch is
 * free, fetches the target period and hands a ConversionRequest to CONVIERTE_MLQ. The conversion
 * reports back through ConversionHost, which the window itself implements. Init must succeed
 * before any of this, because it creates the tables.
 */
#include "generation/mlq_nvn.h"

#include <memory>
#include <string>
#include <vector>

#include "frame/module.h"
#include "frame/run_log.h"
#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "generation/convierte_mlq.h"
#include "model/agc.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/env.h"
#include "model/mndc.h"
#include "model/nom.h"
#include "model/nvn.h"
#include "platform/classlib/progress_window.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Convertir Movimiento Liquidado en Novedades";
constexpr std::string_view kTraceNote = "Visualizar == > Vepa:Mlq_NVN";

// Lookups by their number; the button "?CallLookup:n" opens number n.
constexpr uint16_t kLookupSourcePayroll = 1;
// The button of lookup 1 is plain "?CallLookup" with no suffix; numbered labels start here with
// "?CallLookup:2".
constexpr uint16_t kLookupSourcePeriod = 2;
constexpr uint16_t kLookupTargetPayroll = 3;
constexpr uint16_t kLookupTargetPeriod = 4;
constexpr uint16_t kLookupBatch = 5;
constexpr uint16_t kLookupConcept = 6;
constexpr uint16_t kLookupGrouping = 7;
constexpr uint16_t kLookupSourceRate = 8;
constexpr uint16_t kLookupTargetRate = 9;

// Messages.
constexpr std::string_view kCaption = "Atencion";
// PROCESO gives this one text for each gap it finds, including a rate left at zero while the rate
// change is checked.
constexpr std::string_view kMissing = "Diligencie Campos de la Pantalla";
constexpr std::string_view kBatch = "Envio ";
constexpr std::string_view kBatchTaken = " ya generado - Revise";
constexpr std::string_view kNoTargetPeriod = "Periodo A no Encontrado - Revise";
constexpr std::string_view kHeader = "Para la Conversion de Movimiento Liquidado - VEPA:MLQ_NVN  ";
constexpr std::string_view kHeaderUser = "        El Usuario ";
constexpr std::string_view kHeaderCompany = " De la Empresa ";
// DefineWindow splits this at each bar to fill the drop list. The chosen text itself, not its
// position, goes into the request, and Init sets the default by writing "No", so the two spellings
// must stay equal.
constexpr std::string_view kRounding = "No|1|10|100|1000";

// The duplicate-batch check on the target period, column by column.
constexpr std::string_view kBatchCheckSql = "SELECT * FROM NVN  WHERE  NVN.TIPO_NOM = ";

// Handed to SecuredWindow as the controls open to access rules. The entries must match the labels
// given in DefineWindow. The option check boxes and the rounding list are not among them.
const std::vector<std::string> kSecurable = {
    "?GLO:CLASE_NOM", "?GLO:TIPO_NOM",   "?CallLookup",    "?glo:tipo_nom_h", "?glo:clase_nom_h",
    "?CallLookup:3",  "?GLO:ANO",        "?GLO:MES",       "?GLO:PRD",        "?CallLookup:2",
    "?glo:ano_h",     "?glo:mes_h",      "?glo:prd_h",     "?CallLookup:4",   "?GLO:ENVIO",
    "?CallLookup:5",  "?LOC:MONEDAD",    "?LOC:FECHAMNDh", "?LOC:MONEDAh",    "?LOC:FECHAMNDD",
    "?loc:tasad",     "?CallLookup:8",   "?loc:tasah",     "?CallLookup:9",   "?loc:concepto",
    "?CallLookup:6",  "?loc:agrupacion", "?CallLookup:7",  "?Button4",        "?Close"};

// The rate block: shown only while "Por Cambio de Tasa ?" is checked.
const std::vector<std::string> kRateBlock = {"?LOC:MONEDAD:PROMPT",
                                             "?LOC:MONEDAD",
                                             "?LOC:FECHAMNDD:PROMPT",
                                             "?LOC:FECHAMNDD",
                                             "?loc:tasad:PROMPT",
                                             "?loc:tasad",
                                             "?CallLookup:8",
                                             "?LOC:MONEDAh:PROMPT",
                                             "?LOC:MONEDAh",
                                             "?LOC:FECHAMNDh:PROMPT",
                                             "?LOC:FECHAMNDh",
                                             "?loc:tasah:PROMPT",
                                             "?loc:tasah",
                                             "?CallLookup:9"};
// Prompt, entry and button are shown and hidden as one group, so that no prompt is left standing
// beside a hidden entry.
const std::vector<std::string> kNetControls = {"?loc:concepto:PROMPT", "?loc:concepto", "?CallLookup:6"};
const std::vector<std::string> kGroupingControls = {"?loc:agrupacion:PROMPT", "?loc:agrupacion",
                                                    "?CallLookup:7"};

// The order of members matters: set is built first because each table registers with it, and it is
// destroyed last. The tables marked kTableLent are the ones whose buffers TakeAccepted reads after
// a lookup; NVN serves the batch check only.
struct ConversionTables {
  ConversionTables(Module& m, ThreadContext& t, Connection& c) : set(m, t, c) {}
  TableSet set;
  OwnTable<model::NOM> nom{set, kTableFile | kTableLent};
  OwnTable<model::CPR> cpr{set, kTableFile | kTableLent};
  OwnTable<model::ENV> env{set, kTableFile | kTableLent};
  OwnTable<model::MNDC> mndc{set, kTableFile | kTableLent};
  OwnTable<model::CPT> cpt{set, kTableFile | kTableLent};
  OwnTable<model::AGC> agc{set, kTableFile | kTableLent};
  OwnTable<model::NVN> nvn{set, kTableFile};
};

class MlqNvnWindow : public SecuredWindow, public ConversionHost {
 public:
  // The controls are defined here and not in Init, which is possible because they need only the
  // globals and loc_, both of which exist once the constructor body runs. Tables wait for Init,
  // where a missing connection can be answered with a level.
  MlqNvnWindow(Module& module, ThreadContext& thread)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kMlqNvnProcedure), kSecurable) {
    DefineWindow();
    // Source and target use the same selection procedure under different numbers: 1 and 3 for
    // payrolls, 2 and 4 for periods, 8 and 9 for rates. The number tells TakeAccepted's calls
    // apart, not the procedure name.
    AddUpdateProcedure(kLookupSourcePayroll, "NOM:SLCNOM");
    AddUpdateProcedure(kLookupSourcePeriod, "NOM:SLCCPRN");
    AddUpdateProcedure(kLookupTargetPayroll, "NOM:SLCNOM");
    AddUpdateProcedure(kLookupTargetPeriod, "NOM:SLCCPRN");
    AddUpdateProcedure(kLookupBatch, "NOM:SLCENVN");
    AddUpdateProcedure(kLookupConcept, "JU2:SLCCPT");
    AddUpdateProcedure(kLookupGrouping, "JU2:BRWAGC");
    AddUpdateProcedure(kLookupSourceRate, "JU2:BRWMND");
    AddUpdateProcedure(kLookupTargetRate, "JU2:BRWMND");
  }
  // tables_ is still null when Init stopped at the rights check or found no connection, hence the
  // test.
  ~MlqNvnWindow() override {
    if (tables_) tables_->set.Close();
  }

  int Init() override;
  int TakeAccepted() override;

  bool Progress(int percent, const std::string& text) override;
  bool EndOnError(const std::string& report) override;

 private:
  // The options live only as long as the window. String sizes are one more than the entry pictures
  // show, for instance 5 for "@s4" and 21 for "@s20".
  struct LOC : FieldGroup {
    LOC() : FieldGroup("LOC") {}
    ByteField CGHTASA{this, "CGHTASA"};
    CStringField MONEDAD{this, "MONEDAD", 21};
    DateField FECHAMNDD{this, "FECHAMNDD"};
    RealField TASAD{this, "TASAD"};
    CStringField MONEDAH{this, "MONEDAH", 21};
    DateField FECHAMNDH{this, "FECHAMNDH"};
    RealField TASAH{this, "TASAH"};
    ByteField NETO{this, "NETO"};
    CStringField CONCEPTO{this, "CONCEPTO", 5};
    ByteField AGRUPA{this, "AGRUPA"};
    CStringField AGRUPACION{this, "AGRUPACION", 5};
    ByteField CPTEQ{this, "CPTEQ"};
    ByteField PASAHORAS{this, "PASAHORAS"};
    ByteField NVNADICIONAL{this, "NVNADICIONAL"};
    CStringField REDONDEO{this, "REDONDEO", 21};
    CStringField SQL{this, "SQL", 10040};
    DateField F_FIN_H{this, "F_FIN_H"};
  };

  // These globals belong to the module, so a key entered here is still set after the window is
  // gone, unlike the options in loc_.
  model::GLO& glo() { return module().GLO; }
  void DefineWindow();
  void MUESTRA_OPCIONES();
  void PROCESO();
  // Step 2: false when the batch already holds novelties of the target
  // period, or the check could not be made.
  bool TargetBatchIsFree();
  // Call it after PROCESO has stored F_FIN_H, because the value is copied into the request as it
  // stands.
  ConversionRequest Request() const;

  // Changes only the hidden flag of each control; the caller has to call Display afterwards.
  void Show(const std::vector<std::string>& labels, bool on) {
    for (const std::string& label : labels) window()[label].SetHidden(!on);
  }

  LOC loc_;
  // Null until Init has passed the rights check and found a connection.
  std::unique_ptr<ConversionTables> tables_;
  // Exists only while CONVIERTE_MLQ runs. Progress uses it without a test, so it must be set
  // before the conversion starts.
  std::unique_ptr<ProgressWindow> progress_;
  WindowResizeClass resizer_;
};

// Lays the form out row by row with a running y. Fields are bound by address, so loc_ and the
// globals must outlive the use of the controls.
void MlqNvnWindow::DefineWindow() {
  Window& w = window();
  model::GLO& g = glo();
  w.width = 360;
  w.height = 250;
  int y = 8;
  // The helpers capture y by reference, so each places its control on the row that is current at
  // the moment of the call, not the one at definition.
  auto prompt = [&](std::string label, std::string text, int x) {
    Control& c = w.Add(ControlKind::kPrompt, std::move(label));
    c.text = std::move(text);
    c.x = x;
    c.y = y;
  };
  auto entry = [&](std::string label, Field* use, std::string picture, int width, int x, std::string tip) {
    Control& c = w.Add(ControlKind::kEntry, std::move(label));
    c.use = use;
    c.picture = std::move(picture);
    c.tip = std::move(tip);
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = 10;
  };
  // A button is 12 high and an entry 10, so starting one unit higher centres the button on the
  // entry beside it.
  auto button = [&](std::string label, std::string text, int x, int width = 12) {
    Control& c = w.Add(ControlKind::kButton, std::move(label));
    c.text = std::move(text);
    c.x = x;
    c.y = y - 1;
    c.width = width;
    c.height = 12;
  };
  auto check = [&](std::string label, std::string text, Field* use) {
    Control& c = w.Add(ControlKind::kCheck, std::move(label));
    c.text = std::move(text);
    c.use = use;
    c.x = 8;
    c.y = y;
  };
  prompt("?DESDE", "Desde", 60);
  prompt("?HASTA", "Hasta", 200);
  prompt("?TRACE", std::string(kTraceNote), 270);
  // Each step opens a new row. From 8 the first steps give 22 for the payrolls, 36 for the periods
  // and 50 for the batch. The last row lands at 224, with the bar at 234 to 242, inside the height
  // of 250; a new row uses up that margin.
  y += 14;
  prompt("?GLO:TIPO_NOM:PROMPT", "Nómina :", 8);
  entry("?GLO:TIPO_NOM", &g.TIPO_NOM, "@s4", 26, 60, "Tipo de Nómina");
  entry("?GLO:CLASE_NOM", &g.CLASE_NOM, "@s4", 26, 90, "Clase de Nómina");
  button("?CallLookup", "...", 120);
  entry("?glo:tipo_nom_h", &g.TIPO_NOM_H, "@s4", 26, 200, "Nomina");
  entry("?glo:clase_nom_h", &g.CLASE_NOM_H, "@s4", 26, 230, "Nomina");
  button("?CallLookup:3", "...", 260);
  y += 14;
  prompt("?GLO:ANO:PROMPT", "Período :", 8);
  entry("?GLO:ANO", &g.ANO, "@s4", 26, 60, "Año");
  entry("?GLO:MES", &g.MES, "@s2", 16, 90, "Mes");
  entry("?GLO:PRD", &g.PRD, "@s2", 16, 108, "Periodo");
  button("?CallLookup:2", "...", 128);
  entry("?glo:ano_h", &g.ANO_H, "@s4", 26, 200, "Periodo");
  entry("?glo:mes_h", &g.MES_H, "@s2", 16, 230, "Periodo");
  entry("?glo:prd_h", &g.PRD_H, "@s2", 16, 248, "Periodo");
  button("?CallLookup:4", "...", 268);
  y += 14;
  prompt("?GLO:ENVIO:PROMPT", "Envío :", 8);
  entry("?GLO:ENVIO", &g.ENVIO, "@s2", 16, 60, "Envío Genrado por el Módulo");
  button("?CallLookup:5", "...", 80);
  y += 16;
  check("?LOC:CGHTASA", "Por Cambio de Tasa ?", &loc_.CGHTASA);
  y += 14;
  prompt("?LOC:MONEDAD:PROMPT", "Moneda :", 8);
  entry("?LOC:MONEDAD", &loc_.MONEDAD, "@s20", 60, 60, "Moneda");
  prompt("?LOC:MONEDAh:PROMPT", "Moneda :", 170);
  entry("?LOC:MONEDAh", &loc_.MONEDAH, "@s20", 60, 200, "Moneda");
  y += 12;
  prompt("?LOC:FECHAMNDD:PROMPT", "Fecha :", 8);
  entry("?LOC:FECHAMNDD", &loc_.FECHAMNDD, "@d6.", 50, 60, "Fecha ");
  prompt("?LOC:FECHAMNDh:PROMPT", "Fecha :", 170);
  entry("?LOC:FECHAMNDh", &loc_.FECHAMNDH, "@d6.", 50, 200, "Fecha");
  y += 12;
  prompt("?loc:tasad:PROMPT", "Tasa :", 8);
  entry("?loc:tasad", &loc_.TASAD, "@n-14.2", 50, 60, "Tasa");
  button("?CallLookup:8", "...", 114);
  prompt("?loc:tasah:PROMPT", "Tasa :", 170);
  entry("?loc:tasah", &loc_.TASAH, "@n-14.2", 50, 200, "Tasa");
  button("?CallLookup:9", "...", 254);
  y += 16;
  check("?LOC:NETO", "Genera Novedades Netas ?", &loc_.NETO);
  prompt("?loc:concepto:PROMPT", "Concepto del Neto :", 170);
  entry("?loc:concepto", &loc_.CONCEPTO, "@s4", 26, 250, "Concepto del Neto");
  button("?CallLookup:6", "...", 280);
  y += 14;
  check("?LOC:AGRUPA", "Solo Conceptos de la Agrupacion ?", &loc_.AGRUPA);
  prompt("?loc:agrupacion:PROMPT", "Agrupacion :", 170);
  entry("?loc:agrupacion", &loc_.AGRUPACION, "@s4", 26, 250, "Agrupacion ");
  button("?CallLookup:7", "...", 280);
  y += 14;
  check("?LOC:CPTEQ", "Manejo de Conceptos Equivalentes ?", &loc_.CPTEQ);
  y += 14;
  check("?LOC:PASAHORAS", "Transfiere Horas ?", &loc_.PASAHORAS);
  y += 14;
  check("?LOC:NVNADICIONAL", "Novedades Adicionales ?", &loc_.NVNADICIONAL);
  y += 14;
  prompt("?LOC:REDONDEO:PROMPT", "Redondeo :", 8);
  Control& rounding = w.Add(ControlKind::kDropList, "?LOC:REDONDEO");
  rounding.use = &loc_.REDONDEO;
  rounding.picture = "@s20";
  rounding.tip = "Redondeo";
  // Cuts one choice per pass. For "No|1|10|100|1000" the first bar is at 2, which yields "No" and
  // leaves "1|10|100|1000". The last pass finds no bar, so substr takes the whole rest, "1000",
  // and the loop ends with five choices.
  for (std::string_view rest = kRounding;;) {
    size_t bar = rest.find('|');
    rounding.choices.emplace_back(rest.substr(0, bar));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  rounding.x = 60;
  rounding.y = y;
  rounding.width = 50;
  rounding.height = 10;
  y += 18;
  button("?Button4", "Aceptar", 200, 60);
  button("?Close", "Cancelar", 280, 60);
  y += 16;
  Control& text = w.Add(ControlKind::kString, "?GLO:NMBEMP");
  text.use = &g.NMBEMP;
  text.picture = "@s60";
  text.x = 8;
  text.y = y;
  // This bar has no bound field. Progress sets its value directly, next to the global GLO:TREG.
  Control& bar = w.Add(ControlKind::kProgress, "?GLO:TREG");
  bar.x = 8;
  bar.y = y + 10;
  bar.width = 340;
  bar.height = 8;
}

// Returns early on a failed step, so the order is rights, connection, tables, and only then the
// visible window. A clerk refused by the rights check never causes a table to be opened.
int MlqNvnWindow::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  CancelControl = Feq("?Close");
  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  tables_ = std::make_unique<ConversionTables>(module(), thread(), *conn);
  if (OpenTables(tables_->set) != kLevelBenign) return kLevelFatal;
  Window& w = window();
  w.Open();
  // Defaults are written before MUESTRA_OPCIONES, which derives the visible controls from them.
  // With these values the rate, net and grouping blocks start hidden, while hours and additional
  // novelties start checked.
  loc_.CGHTASA = 0;
  loc_.TASAD = 0;
  loc_.TASAH = 0;
  loc_.NETO = 0;
  loc_.AGRUPA = 0;
  loc_.CPTEQ = 0;
  loc_.PASAHORAS = 1;
  loc_.NVNADICIONAL = 1;
  loc_.REDONDEO = "No";
  MUESTRA_OPCIONES();
  // A clerk whose rights sum is 0 sees the window but cannot start the run.
  if (rights_sum() == 0) w["?Button4"].SetDisabled(true);
  // Runs after MUESTRA_OPCIONES and the rights test on "?Button4", so access rules are applied to
  // controls already in their starting state.
  ApplyControlSecurity();
  resizer_.Init(w);
  AddItem(resizer_);
  return kLevelBenign;
}

// Derives visibility and required flags from the check boxes, and keeps net novelties and
// equivalent concepts from being on together. It begins from a neutral state, so it can be called
// after each change without remembering the previous one.
void MlqNvnWindow::MUESTRA_OPCIONES() {
  Window& w = window();
  w["?LOC:CPTEQ"].SetHidden(false);
  Show(kNetControls, false);
  w["?loc:concepto"].required = false;
  // Net wins when both are set. With NETO = 1 and CPTEQ = 1, CPTEQ becomes 0 here, so the later
  // CPTEQ block is skipped and the concept stays visible and required.
  if (loc_.NETO.value()) {
    w["?LOC:CPTEQ"].SetHidden(true);
    loc_.CPTEQ = 0;
    Show(kNetControls, true);
    w["?loc:concepto"].required = true;
  }
  Show(kGroupingControls, loc_.AGRUPA.value() != 0);
  w["?loc:agrupacion"].required = loc_.AGRUPA.value() != 0;
  // Reached only with NETO off. Emptying the concept keeps a value typed earlier from travelling
  // in the request while its entry is hidden.
  if (loc_.CPTEQ.value()) {
    Show(kNetControls, false);
    w["?loc:concepto"].required = false;
    loc_.CONCEPTO = "";
    loc_.NETO = 0;
  }
  // Hiding the block does not clear the rates. They stay in loc_, and the request's rate_change
  // flag tells whether they count.
  Show(kRateBlock, loc_.CGHTASA.value() != 0);
  w.Display();
}

// The base class goes first, and any level but benign ends the handling here. After that the
// accepted control's number picks one branch. The lambdas copy from the table buffers, so they
// make sense only after a typed key or a lookup has filled the buffer.
int MlqNvnWindow::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;
  const int f = field();
  auto is = [&](std::string_view label) { return f == Feq(label); };
  model::GLO& g = glo();
  ConversionTables& t = *tables_;
  model::NOM& nom = t.nom.buffer();
  model::CPR& cpr = t.cpr.buffer();
  model::MNDC& mndc = t.mndc.buffer();

  // The target payroll is proposed from the source only while it is blank. A clerk who has already
  // chosen a target keeps it when the source changes later.
  auto source_payroll = [&] {
    g.CLASE_NOM = nom.CLASE_NOM.value();
    if (Blank(g.TIPO_NOM_H.value())) {
      g.TIPO_NOM_H = nom.TIPO_NOM.value();
      g.CLASE_NOM_H = nom.CLASE_NOM.value();
    }
  };
  auto source_period = [&] {
    g.MES = cpr.MES.value();
    g.PRD = cpr.PERIODO.value();
  };
  auto target_period = [&] {
    g.MES_H = cpr.MES.value();
    g.PRD_H = cpr.PERIODO.value();
  };
  // A period is identified within its payroll, so type and class go into the buffer first. Clear
  // removes what an earlier period, perhaps of the other side, left there.
  auto preset_period = [&](const CStringField& tipo, const CStringField& clase) {
    cpr.Clear();
    cpr.TIPO_NOM = tipo.value();
    cpr.CLASE_NOM = clase.value();
  };
  // Takes the date along with the rate, so the form shows the day of the rate row found and not
  // the one asked for.
  auto source_rate = [&] {
    loc_.TASAD = mndc.TASA.value();
    loc_.FECHAMNDD = mndc.FECHA.value();
  };
  auto target_rate = [&] {
    loc_.TASAH = mndc.TASA.value();
    loc_.FECHAMNDH = mndc.FECHA.value();
  };

  // The payroll's class is copied only when TakeTypedKey answers true; otherwise the buffer is not
  // taken as the row of the typed payroll.
  if (is("?GLO:TIPO_NOM")) {
    if (TakeTypedKey(g.TIPO_NOM, nom.TIPO_NOM, t.nom.file(), nom.NOMLLAVE, kLookupSourcePayroll))
      source_payroll();
  } else if (is("?CallLookup")) {
    TakeLookupButton(g.TIPO_NOM, nom.TIPO_NOM, kLookupSourcePayroll);
    source_payroll();
  } else if (is("?glo:tipo_nom_h")) {
    if (TakeTypedKey(g.TIPO_NOM_H, nom.TIPO_NOM, t.nom.file(), nom.NOMLLAVE, kLookupTargetPayroll))
      g.CLASE_NOM_H = nom.CLASE_NOM.value();
  } else if (is("?CallLookup:3")) {
    TakeLookupButton(g.TIPO_NOM_H, nom.TIPO_NOM, kLookupTargetPayroll);
    g.CLASE_NOM_H = nom.CLASE_NOM.value();
  } else if (is("?GLO:ANO")) {
    // A typed year completes a key whose other parts are already on the form, so month and period
    // are put into the buffer as well. The button branch leaves them out, since the clerk picks
    // them from the list.
    preset_period(g.TIPO_NOM, g.CLASE_NOM);
    cpr.MES = g.MES.value();
    cpr.PERIODO = g.PRD.value();
    if (TakeTypedKey(g.ANO, cpr.ANO, t.cpr.file(), cpr.CPRLLAVE, kLookupSourcePeriod)) source_period();
  } else if (is("?CallLookup:2")) {
    // Update comes before the payroll fields are read into the buffer; the period list depends on
    // them.
    Update();
    preset_period(g.TIPO_NOM, g.CLASE_NOM);
    TakeLookupButton(g.ANO, cpr.ANO, kLookupSourcePeriod);
    source_period();
  } else if (is("?glo:ano_h")) {
    preset_period(g.TIPO_NOM_H, g.CLASE_NOM_H);
    cpr.MES = g.MES_H.value();
    cpr.PERIODO = g.PRD_H.value();
    if (TakeTypedKey(g.ANO_H, cpr.ANO, t.cpr.file(), cpr.CPRLLAVE, kLookupTargetPeriod)) target_period();
  } else if (is("?CallLookup:4")) {
    Update();
    preset_period(g.TIPO_NOM_H, g.CLASE_NOM_H);
    TakeLookupButton(g.ANO_H, cpr.ANO, kLookupTargetPeriod);
    target_period();
  } else if (is("?GLO:ENVIO")) {
    TakeTypedKey(g.ENVIO, t.env.buffer().ENVIO, t.env.file(), t.env.buffer().ENVLLAVE, kLookupBatch);
  } else if (is("?CallLookup:5")) {
    TakeLookupButton(g.ENVIO, t.env.buffer().ENVIO, kLookupBatch);
  } else if (is("?LOC:MONEDAD") || is("?CallLookup:8")) {
    if (is("?CallLookup:8")) Update();
    // The date is part of what identifies a rate row, so it is set after Clear and before the
    // currency is looked up. The typed currency and the button share this branch and differ in who
    // supplies the currency.
    mndc.Clear();
    mndc.FECHA = loc_.FECHAMNDD.value();
    if (is("?CallLookup:8")) {
      TakeLookupButton(loc_.MONEDAD, mndc.MONEDA, kLookupSourceRate);
      source_rate();
    } else if (TakeTypedKey(loc_.MONEDAD, mndc.MONEDA, t.mndc.file(), mndc.MNDCLLAVE, kLookupSourceRate)) {
      source_rate();
    }
  } else if (is("?LOC:MONEDAh") || is("?CallLookup:9")) {
    if (is("?CallLookup:9")) Update();
    mndc.Clear();
    mndc.FECHA = loc_.FECHAMNDH.value();
    if (is("?CallLookup:9")) {
      TakeLookupButton(loc_.MONEDAH, mndc.MONEDA, kLookupTargetRate);
      target_rate();
    } else if (TakeTypedKey(loc_.MONEDAH, mndc.MONEDA, t.mndc.file(), mndc.MNDCLLAVE, kLookupTargetRate)) {
      target_rate();
    }
  } else if (is("?loc:concepto")) {
    TakeTypedKey(loc_.CONCEPTO, t.cpt.buffer().CONCEPTO, t.cpt.file(), t.cpt.buffer().CPTLLAVE,
                 kLookupConcept);
  } else if (is("?CallLookup:6")) {
    TakeLookupButton(loc_.CONCEPTO, t.cpt.buffer().CONCEPTO, kLookupConcept);
  } else if (is("?loc:agrupacion")) {
    TakeTypedKey(loc_.AGRUPACION, t.agc.buffer().AGRUPACION, t.agc.file(), t.agc.buffer().AGCLLAVE,
                 kLookupGrouping);
  } else if (is("?CallLookup:7")) {
    TakeLookupButton(loc_.AGRUPACION, t.agc.buffer().AGRUPACION, kLookupGrouping);
  } else if (is("?LOC:CGHTASA") || is("?LOC:NETO") || is("?LOC:AGRUPA") || is("?LOC:CPTEQ")) {
    // These four boxes decide which controls are visible. The hours and additional boxes change
    // nothing on the form and need no branch.
    MUESTRA_OPCIONES();
  } else if (is("?Button4")) {
    Update();
    // A clerk whose rights sum is 0 never starts the run.
    if (rights_sum() != 0) PROCESO();
    window().Post(event::kCloseWindow);
  }
  window().Display();
  return kLevelBenign;
}

// Copies the form into a request that stands by itself, so the conversion does not read the
// globals for its keys or options.
ConversionRequest MlqNvnWindow::Request() const {
  // glo() is not const, so the cast lets this const method call it; the globals are only read
  // here.
  const model::GLO& g = const_cast<MlqNvnWindow*>(this)->glo();
  ConversionRequest r;
  // Braced values are matched by position, so their order must follow the members of the request's
  // source and target. The batch goes with the target alone.
  r.source = {Clip(g.TIPO_NOM.value()), Clip(g.CLASE_NOM.value()), Clip(g.ANO.value()), Clip(g.MES.value()),
              Clip(g.PRD.value())};
  r.target = {Clip(g.TIPO_NOM_H.value()), Clip(g.CLASE_NOM_H.value()), Clip(g.ANO_H.value()),
              Clip(g.MES_H.value()),      Clip(g.PRD_H.value()),       Clip(g.ENVIO.value())};
  r.f_fin_h = loc_.F_FIN_H.value();
  ConversionOptions& o = r.options;
  o.rate_change = loc_.CGHTASA.value() == 1;
  o.tasa_d = loc_.TASAD.value();
  o.tasa_h = loc_.TASAH.value();
  o.net = loc_.NETO.value() != 0;
  o.net_concept = Clip(loc_.CONCEPTO.value());
  o.grouping = loc_.AGRUPA.value() != 0;
  o.agrupacion = Clip(loc_.AGRUPACION.value());
  o.equivalents = loc_.CPTEQ.value() != 0;
  o.pass_hours = loc_.PASAHORAS.value() != 0;
  o.additional = loc_.NVNADICIONAL.value() != 0;
  o.rounding = Clip(loc_.REDONDEO.value());
  return r;
}

// Has three outcomes: a failed query reports the error and answers false, a row found reports the
// batch as taken and answers false, and no row answers true.
bool MlqNvnWindow::TargetBatchIsFree() {
  model::GLO& g = glo();
  // FNSQLFMT turns each global into an SQL value, so the statement holds no raw form text. All six
  // columns of the target are compared; the same batch number in another period does not block the
  // run.
  loc_.SQL = std::string(kBatchCheckSql) + FNSQLFMT(g.TIPO_NOM_H) +
             " AND  NVN.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM_H) + " AND  NVN.ANO = " + FNSQLFMT(g.ANO_H) +
             " AND  NVN.MES = " + FNSQLFMT(g.MES_H) + " AND  NVN.PERIODO = " + FNSQLFMT(g.PRD_H) +
             " AND  NVN.ENVIO = " + FNSQLFMT(g.ENVIO);
  FileManager& nvn = tables_->nvn.file();
  std::string sql = Clip(loc_.SQL.value());
  // A statement that did not start is given the fatal level without calling Next, so both kinds of
  // failure meet in one test. EndSql follows in either case, before any message is shown.
  bool ran = nvn.SetSql(sql);
  int read = ran ? nvn.Next() : kLevelFatal;
  nvn.EndSql();
  if (read == kLevelFatal) {
    // A check that could not be made never passes for an empty batch.
    StopOnSqlError(*this, kMlqNvnProcedure, thread().errors(), sql);
    return false;
  }
  // One row is enough to refuse the batch, so the rest of the result is not read.
  if (read == kLevelBenign) {
    Message(std::string(kBatch) + Clip(g.ENVIO.value()) + std::string(kBatchTaken), std::string(kCaption),
            MessageIcon::kQuestion);
    return false;
  }
  return true;
}

// Runs the checks from cheap to costly and returns at the first that fails. The log and the
// progress window are created only after the last check, so a refused run leaves no log behind.
void MlqNvnWindow::PROCESO() {
  model::GLO& g = glo();
  bool missing = false;
  // All eleven keys are needed: five of the source, five of the target and the batch.
  for (const CStringField* key : {&g.TIPO_NOM, &g.CLASE_NOM, &g.ANO, &g.MES, &g.PRD, &g.TIPO_NOM_H,
                                  &g.CLASE_NOM_H, &g.ANO_H, &g.MES_H, &g.PRD_H, &g.ENVIO})
    if (Blank(key->value())) missing = true;
  // Rates count only when the change is checked. With CGHTASA = 1, TASAD = 4000 and TASAH = 0 the
  // run is refused; with CGHTASA = 0 the same zero passes.
  if (loc_.CGHTASA.value() == 1 && (loc_.TASAD.value() == 0 || loc_.TASAH.value() == 0)) missing = true;
  if (loc_.NETO.value() && Blank(loc_.CONCEPTO.value())) missing = true;
  if (loc_.AGRUPA.value() && Blank(loc_.AGRUPACION.value())) missing = true;
  if (missing) {
    Message(std::string(kMissing), std::string(kCaption), MessageIcon::kQuestion);
    return;
  }
  if (!TargetBatchIsFree()) return;

  model::CPR& cpr = tables_->cpr.buffer();
  // Clears what the last lookup left in the shared buffer, then sets the five key fields, so the
  // fetch finds exactly the target period.
  cpr.Clear();
  cpr.TIPO_NOM = g.TIPO_NOM_H.value();
  cpr.CLASE_NOM = g.CLASE_NOM_H.value();
  cpr.ANO = g.ANO_H.value();
  cpr.MES = g.MES_H.value();
  cpr.PERIODO = g.PRD_H.value();
  if (tables_->cpr.file().TryFetch(cpr.CPRLLAVE) != kLevelBenign) {
    Message(std::string(kNoTargetPeriod), std::string(kCaption), MessageIcon::kQuestion);
    return;
  }
  // Stored before Request is called, which takes it from loc_.
  loc_.F_FIN_H = cpr.F_FIN.value();

  RunLog log(module(), thread());
  log.Start();
  log.Add(std::string(kHeader) + Format(static_cast<int64_t>(Today()), "@d6."));
  log.Add(std::string(kHeaderUser) + g.USUARIO.value() + std::string(kHeaderCompany) +
          Clip(g.EMPRESA.value()));
  // Marks the end of the heading, so it belongs after both heading lines and before the conversion
  // can add its own.
  log.HeaderWritten();

  // The payroll context stays as it is: the run takes the source keys from
  // the request, so other windows never see the target period as theirs.
  progress_ = std::make_unique<ProgressWindow>(thread(), std::string(kTitle));
  CONVIERTE_MLQ(module(), thread(), Request(), *this);
  // Dropped as soon as the conversion returns, before the form's own counter is reset and redrawn.
  progress_.reset();
  g.TREG = 0;
  window().Display();
  log.Finish(window().id());
}

// Called by the conversion while it runs. The figures go to the globals, the form's bar and the
// separate progress window, and Yield's answer is passed back to the conversion.
bool MlqNvnWindow::Progress(int percent, const std::string& text) {
  model::GLO& g = glo();
  g.TREG = percent;
  g.NMBEMP = text;
  Window& w = window();
  w["?GLO:TREG"].progress = percent;
  w.Display();
  progress_->Show(percent, text);
  return progress_->Yield();
}

// Answers whether to end the run after an error. Unattended, nobody could reply to a question, so
// the report goes to the log and the answer is false.
bool MlqNvnWindow::EndOnError(const std::string& report) {
  if (module().Unattended()) {
    module().AddLogLine(report);
    return false;
  }
  return AskToEndProcedure(*this, kMlqNvnProcedure, report);
}

}  // namespace

// Run blocks until the window is done. The response is stored before the window is destroyed,
// which is when its tables are closed.
void VepaMLQ_NVN(Module& module, ThreadContext& thread) {
  MlqNvnWindow window(module, thread);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
