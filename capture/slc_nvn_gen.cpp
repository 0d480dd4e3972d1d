/*
 * Shows the novelties of one payroll period in a read-only list with three orders, one per tab.
 * Init builds the window and the tables, registers the orders, binds the columns and then applies
 * the SQL filter, which loads the list. NoveltyBrowse drops rows outside the agreement range and
 * looks up the employee, concept and batch of a row before it is copied to the queue. The globals
 * carry the period, the agreement range, the self-service condition and the photo setting, and the
 * thread's NVN buffer holds the row the caller may take away.
 */
#include "capture/slc_nvn_gen.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "capture/list_export.h"
#include "capture/novelty_period.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/emv.h"
#include "model/env.h"
#include "model/nvn.h"
#include "model/vsv.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Consulta de Novedades";

// Controls.
constexpr std::string_view kList = "?Browse:1";
constexpr std::string_view kSheet = "?CurrentTab";
constexpr std::string_view kImage = "?IMAGE1";
constexpr std::string_view kEmployeeEntry = "?NVN:EMPLEADO";
constexpr std::string_view kConceptEntry = "?NVN:CONCEPTO";
constexpr std::string_view kBatchEntry = "?NVN:ENVIO";
constexpr std::string_view kSelect = "?Select";

const std::vector<std::string> kSecurable = {std::string(kExportButton),
                                             std::string(kEmployeeEntry),
                                             std::string(kConceptEntry),
                                             std::string(kBatchEntry),
                                             "?Close",
                                             "?Help",
                                             std::string(kSelect)};

// The base condition of the view's filter, fragment by fragment.
constexpr std::string_view kTipoNom = "TIPO_NOM  =  ";
constexpr std::string_view kClaseNom = "CLASE_NOM = ";
constexpr std::string_view kAno = "ANO = ";
constexpr std::string_view kMes = "MES = ";
constexpr std::string_view kPeriodo = "PERIODO = ";
// FILTRO_NVN puts a value after each fragment and this word between them: TIPO_NOM  =  v1 AND
// CLASE_NOM = v2 AND ANO = v3 AND MES = v4 AND PERIODO = v5. The blanks at both ends keep it apart
// from its neighbours.
constexpr std::string_view kAnd = " AND ";
// The company of a novelty is its employee's: the novelty table carries no
// company column of its own, so the condition asks the employee table.
constexpr std::string_view kCompany = " EMPLEADO IN (SELECT EMP.EMPLEADO FROM EMP WHERE EMP.CDGCIA = ";
constexpr std::string_view kCompanyEnd = ")";
constexpr std::string_view kSelfServiceTable = "NVN";

// The export's columns: the list's first 14, two with pictures of their own.
constexpr std::array<ExportColumn, 14> kExportColumns = {{
    {"Empleado", "@s12"},
    {"Apellidos   Nombre", "@s35"},
    {"Cpto", "@s4"},
    {"Descripcion", "@s30"},
    {"Env", "@s2"},
    {"Descripción", "@s30"},
    {"Horas", "@n-9.2"},
    {"Valor", "@n-15.2"},
    {"del Periodo", "@d6."},
    {"Convenio", "@s20"},
    {"Concepto", "@s30"},
    {"Tipo", "@s2"},
    {"Clase", "@s2"},
    {"Centro de Costo", "@s20"},
}};

// One listed novelty: the 14 columns, then what travels hidden with the row.
struct ListRow : FieldGroup {
  // The declaration order matters: DefineList numbers the visible columns 0 to 13 in this order,
  // and TakePhoto takes the employee from the first value. APENMB has 36 for a name that is cut to
  // 35.
  ListRow() : FieldGroup("LST") {}
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField APENMB{this, "APENMB", 36};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField CPT_DESCRIPCION{this, "CPT_DESCRIPCION", 61};
  CStringField ENVIO{this, "ENVIO", 3};
  CStringField ENV_DESCRIPCION{this, "ENV_DESCRIPCION", 31};
  RealField HORAS{this, "HORAS"};
  RealField VALOR{this, "VALOR"};
  DateField F_P_LIQ{this, "F_P_LIQ"};
  CStringField CONVENIO{this, "CONVENIO", 21};
  CStringField CPTCONVENIO{this, "CPTCONVENIO", 31};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField CCOSTO{this, "CCOSTO", 21};
  LongField CNSNVN{this, "CNSNVN"};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PERIODO{this, "PERIODO", 3};
  CStringField N_PRESTAMO{this, "N_PRESTAMO", 13};
  CStringField CUOTA_P{this, "CUOTA_P", 4};
  RealField NUMERO{this, "NUMERO"};
};

class QueryWindow;

// The list: the agreement range of the context, the order of the chosen
// tab, and the name and descriptions of each row.
class NoveltyBrowse : public BrowseClass {
 public:
  NoveltyBrowse(QueryWindow& window);
  int ValidateRecord() override;
  int ResetSort(bool force) override;
  void SetQueueRecord() override;

 private:
  QueryWindow& query_;
};

// The members are declared in the order they depend on each other: queue_ is built on row_, and
// browse_ is destroyed before the queue and the tables it works on.
class QueryWindow : public SecuredWindow {
 public:
  QueryWindow(Module& module, ThreadContext& thread)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kSlcNvnGenKey), kSecurable),
        browse_(*this) {
    SetHasLookups(false);
  }
  ~QueryWindow() override {
    // tables_ is still null when Init stopped at the rights or the connection.
    if (tables_) tables_->set.Close();
  }

  int Init() override;
  int TakeAccepted() override;
  int TakeEvent() override;

  model::GLO& glo() { return module().GLO; }
  struct Tables {
    Tables(Module& module, ThreadContext& thread, Connection& conn) : set(module, thread, conn) {}
    TableSet set;
    OwnTable<model::CPT> cpt{set};
    OwnTable<model::ENV> env{set};
    // The one thread table here: the caller finds the chosen novelty in its buffer. The others are
    // the window's own.
    ThreadTable<model::NVN> nvn{set, kTableFile};
    OwnTable<model::VSV> vsv{set};
    OwnTable<model::EMP> emp{set};
    OwnTable<model::EMV> emv{set};
  };
  Tables& tables() { return *tables_; }
  // The tab chosen on the sheet, from 1.
  size_t CurrentTab();

 private:
  void DefineWindow();
  void DefineList();
  void TakePhoto();
  void FILTRO_NVN();

  std::unique_ptr<Tables> tables_;
  ListRow row_;
  Queue queue_{row_};
  NoveltyBrowse browse_;
  EntryLocatorClass employee_locator_, concept_locator_, batch_locator_;
  ToolbarClass toolbar_;
  WindowResizeClass resizer_;
  uint8_t by_company_ = 0;
  std::vector<int> tabs_;
};

NoveltyBrowse::NoveltyBrowse(QueryWindow& window) : BrowseClass(window), query_(window) {}

// The agreement range applies only when IND_CONVENIO is 1. Both ends are included, and the
// comparison is of upper-cased text, not of numbers: from 10 to 20, agreement 15 passes and 21 is
// filtered, but so is 9, because its first character sorts after the 2. A row that passes still
// gets the base class's checks.
int NoveltyBrowse::ValidateRecord() {
  model::GLO& g = query_.glo();
  if (AsNumber(g.IND_CONVENIO.value()) == 1) {
    std::string agreement = Upper(Clip(query_.tables().nvn.buffer().CONVENIO.value()));
    if (agreement < Upper(Clip(g.CONVENIO.value())) || agreement > Upper(Clip(g.CONVENIO_H.value())))
      return record::kFiltered;
  }
  return BrowseClass::ValidateRecord();
}

// Maps the tab to the order's number as registered in Init: concept is 1, batch 2 and employee 3.
// Tab 1, which is also CurrentTab's fallback, therefore lands on 3. A change to the sequence there
// needs the same change here.
int NoveltyBrowse::ResetSort(bool force) {
  switch (query_.CurrentTab()) {
    case 2:
      return SetSort(1, force);
    case 3:
      return SetSort(2, force);
    default:
      return SetSort(3, force);
  }
}

// The name and the descriptions are not read from NVN, so each is fetched into its own buffer
// before the base class copies the bound fields to the row. A buffer is cleared before its key is
// set and again when the fetch fails, so a novelty with an unknown concept shows a blank
// description and not the previous row's.
void NoveltyBrowse::SetQueueRecord() {
  QueryWindow::Tables& t = query_.tables();
  const model::NVN& nvn = t.nvn.buffer();
  model::EMP& emp = t.emp.buffer();
  emp.Clear();
  emp.EMPLEADO = nvn.EMPLEADO.value();
  if (t.emp.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) emp.Clear();
  // Cut to what the row's APENMB has room for: a surname of 20 plain letters, the blank and a name
  // of 20 make 41 and lose the last 6.
  query_.glo().APENMB = Utf8Prefix(Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value()), 35);
  model::CPT& cpt = t.cpt.buffer();
  cpt.Clear();
  cpt.CONCEPTO = nvn.CONCEPTO.value();
  if (t.cpt.file().TryFetch(cpt.CPTLLAVE) != kLevelBenign) cpt.Clear();
  model::ENV& env = t.env.buffer();
  env.Clear();
  env.ENVIO = nvn.ENVIO.value();
  if (t.env.file().TryFetch(env.ENVLLAVE) != kLevelBenign) env.Clear();
  BrowseClass::SetQueueRecord();
}

// Tab ids come from the window, so the selected id is turned into a position: with ids 15, 18 and
// 21 in tabs_, a selected 18 gives 2. A missing sheet or an unknown id gives 1.
size_t QueryWindow::CurrentTab() {
  Control* sheet = window().Find(kSheet);
  if (!sheet) return 1;
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i] == sheet->selected_tab) return i + 1;
  return 1;
}

void QueryWindow::DefineWindow() {
  Window& w = window();
  model::GLO& g = glo();
  w.width = 460;
  w.height = 250;
  auto prompt = [&](std::string label, std::string text, int parent = 0) {
    w.Add(ControlKind::kPrompt, std::move(label), parent).text = std::move(text);
  };
  auto shown = [&](std::string label, Field* use, int chars) {
    Control& c = w.Add(ControlKind::kString, std::move(label));
    c.use = use;
    c.picture = "@s" + std::to_string(chars);
  };
  prompt("?GLO:TIPO_NOM:PROMPT", "Nómina :");
  shown("?GLO:TIPO_NOM", &g.TIPO_NOM, 4);
  shown("?GLO:CLASE_NOM", &g.CLASE_NOM, 4);
  prompt("?GLO:ANO:PROMPT", "Período :");
  shown("?GLO:ANO", &g.ANO, 4);
  shown("?GLO:MES", &g.MES, 2);
  shown("?GLO:PRD", &g.PRD, 2);
  w.Add(ControlKind::kImage, std::string(kImage));
  Control& exporter = w.Add(ControlKind::kButton, std::string(kExportButton));
  exporter.text = kExportButtonText;
  Control& list = w.Add(ControlKind::kList, std::string(kList));
  list.height = 150;
  Control& sheet = w.Add(ControlKind::kSheet, std::string(kSheet));
  struct TabSpec {
    const char* label;
    const char* text;
    std::string_view entry;
    const char* prompt;
    int chars;
    const char* tip;
  };
  const TabSpec tabs[] = {
      {"?Tab:1", "Por Empleado ", kEmployeeEntry, "Empleado :", 20, ""},
      {"?Tab:2", "Por Concepto", kConceptEntry, "Concepto :", 4, ""},
      {"?Tab:3", "Por Envio", kBatchEntry, "Envío :", 2, "Lote o Envío"},
  };
  for (const TabSpec& t : tabs) {
    Control& tab = w.Add(ControlKind::kTab, t.label, sheet.id());
    tab.text = t.text;
    tabs_.push_back(tab.id());
    prompt(std::string(t.entry) + ":PROMPT", t.prompt, tab.id());
    Control& entry = w.Add(ControlKind::kEntry, std::string(t.entry), tab.id());
    entry.picture = "@s" + std::to_string(t.chars);
    entry.tip = t.tip;
  }
  sheet.selected_tab = tabs_.front();
  w.Add(ControlKind::kButton, "?Close").text = "Salir";
  w.Add(ControlKind::kButton, "?Help").text = "Ayuda";
  w.Add(ControlKind::kButton, std::string(kSelect)).text = "&Seleccionar";
}

void QueryWindow::DefineList() {
  model::NVN& nvn = tables_->nvn.buffer();
  Control& list = window()[kList];
  struct Column {
    Field& source;
    Field& shown;
    const char* heading;
    const char* group;
    const char* picture;
    int width;
  };
  const Column columns[] = {
      {nvn.EMPLEADO, row_.EMPLEADO, "Empleado", "", "@s20", 80},
      {glo().APENMB, row_.APENMB, "Apellidos   Nombre", "", "@s35", 140},
      {nvn.CONCEPTO, row_.CONCEPTO, "Cpto", "Concepto", "@s4", 20},
      {tables_->cpt.buffer().DESCRIPCION, row_.CPT_DESCRIPCION, "Descripcion", "Concepto", "@s30", 120},
      {nvn.ENVIO, row_.ENVIO, "Env", "Envío", "@s2", 14},
      {tables_->env.buffer().DESCRIPCION, row_.ENV_DESCRIPCION, "Descripción", "Envío", "@s30", 120},
      {nvn.HORAS, row_.HORAS, "Horas", "", "@n-15.4", 60},
      {nvn.VALOR, row_.VALOR, "Valor", "", "@n-15.2", 60},
      {nvn.F_P_LIQ, row_.F_P_LIQ, "del Periodo", "Fechas", "@d6.", 44},
      {nvn.CONVENIO, row_.CONVENIO, "Convenio", "Del convenio", "@s20", 80},
      {nvn.CPTCONVENIO, row_.CPTCONVENIO, "Concepto", "Del convenio", "@s30", 120},
      {nvn.TIPO_NOM, row_.TIPO_NOM, "Tipo", "", "@s2", 16},
      {nvn.CLASE_NOM, row_.CLASE_NOM, "Clase", "", "@s2", 16},
      {nvn.CCOSTO, row_.CCOSTO, "Centro de Costo", "", "@s20", 80},
  };
  size_t index = 0;
  for (const Column& c : columns) {
    browse_.AddField(c.source, c.shown);
    list.columns.push_back(ListColumn{c.heading, c.group, index++, c.picture, c.width});
  }
  // Added after the visible columns, so these take positions 14 to 20 and no heading refers to
  // them.
  browse_.AddField(nvn.CNSNVN, row_.CNSNVN);
  browse_.AddField(nvn.ANO, row_.ANO);
  browse_.AddField(nvn.MES, row_.MES);
  browse_.AddField(nvn.PERIODO, row_.PERIODO);
  browse_.AddField(nvn.N_PRESTAMO, row_.N_PRESTAMO);
  browse_.AddField(nvn.CUOTA_P, row_.CUOTA_P);
  browse_.AddField(nvn.NUMERO, row_.NUMERO);
}

// A failure returns before the list is loaded: CheckRights passes its own level on, while a
// missing connection or an unopened table is fatal. The order follows what each step needs:
// controls before Feq looks for one, tables before the entries and ranges that refer to their
// buffers, and orders and columns before the filter that loads the list.
int QueryWindow::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  DefineWindow();
  CancelControl = Feq("?Close");
  tables_ = std::make_unique<Tables>(module(), thread(), *conn);
  Tables& t = *tables_;
  if (OpenTables(t.set) != kLevelBenign) return kLevelFatal;
  model::GLO& g = glo();
  model::NVN& nvn = t.nvn.buffer();
  // The ranges below name TIPO_NOM, CLASE_NOM, ANO and MES without a value field, so the buffer
  // has to hold the period by then.
  SetNoveltyPeriod(nvn, g);

  Window& w = window();
  w[kEmployeeEntry].use = &nvn.EMPLEADO;
  w[kConceptEntry].use = &nvn.CONCEPTO;
  w[kBatchEntry].use = &nvn.ENVIO;
  browse_.Init(kList, queue_, t.nvn.file());
  browse_.SetSelectControl(kSelect, false);
  AddItem(toolbar_);
  w.Open();
  toolbar_.Init(w);
  // Read before FILTRO_NVN, which adds the company condition when this is not zero.
  by_company_ = ReadEmployeeListSettings(*conn, module(), thread().errors()).by_company;
  ApplyControlSecurity();

  struct Order {
    const Key& key;
    EntryLocatorClass& locator;
    Field& located;
    std::string_view entry;
  };
  const Order orders[] = {
      {nvn.NVNLLAVE4, concept_locator_, nvn.CONCEPTO, kConceptEntry},
      {nvn.NVNLLAVE1, batch_locator_, nvn.ENVIO, kBatchEntry},
      {nvn.NVNLLAVE2, employee_locator_, nvn.EMPLEADO, kEmployeeEntry},
  };
  // The ranges and the locator attach to the order added just before them, so the five ranges are
  // repeated for each order. PERIODO names its value field because the global is called PRD.
  for (const Order& o : orders) {
    browse_.AddSortOrder(o.key);
    browse_.AddRange(nvn.TIPO_NOM);
    browse_.AddRange(nvn.CLASE_NOM);
    browse_.AddRange(nvn.ANO);
    browse_.AddRange(nvn.MES);
    browse_.AddRange(nvn.PERIODO, g.PRD);
    o.locator.Init(o.located, w[o.entry]);
    browse_.AddLocator(o.locator);
  }
  DefineList();
  resizer_.Init(w);
  AddItem(resizer_);
  FILTRO_NVN();
  TakePhoto();
  return kLevelBenign;
}

// Builds the condition in up to three layers joined by AND: the period, the employee's company
// when by_company_ is set, and the self-service text when FILTRO_SELF is not blank. A blank text
// must add no AND, which would leave the condition ending in an operator. The Reset at the end
// loads the rows under the new filter.
void QueryWindow::FILTRO_NVN() {
  model::GLO& g = glo();
  std::string base = std::string(kTipoNom) + FNSQLFMT(g.TIPO_NOM) + std::string(kAnd) +
                     std::string(kClaseNom) + FNSQLFMT(g.CLASE_NOM) + std::string(kAnd) + std::string(kAno) +
                     FNSQLFMT(g.ANO) + std::string(kAnd) + std::string(kMes) + FNSQLFMT(g.MES) +
                     std::string(kAnd) + std::string(kPeriodo) + FNSQLFMT(g.PRD);
  if (by_company_ != 0)
    base = Clip(base) + std::string(kAnd) + std::string(kCompany) + FNSQLFMT(g.COMPANIA) +
           std::string(kCompanyEnd);
  model::SELFSV& selfsv = module().SELFSV;
  selfsv.Clear();
  selfsv.DATO1 = kSelfServiceTable;
  O_VERSELFSV(tables_->nvn.file().connection(), selfsv, g, 0, kSelfServiceCondition, thread().errors());
  std::string full = Clip(base);
  if (!Blank(g.FILTRO_SELF.value())) full = Clip(base) + std::string(kAnd) + Clip(g.FILTRO_SELF.value());
  // A refused filter stays set, so the list stays empty with the error: the
  // condition without the clerk's self-service part would show novelties
  // the clerk may not see.
  browse_.SetSqlFilter(full);
  Reset(true);
}

// The photo is looked up only when FOTO_VER is S, but the window is redrawn either way.
void QueryWindow::TakePhoto() {
  model::GLO& g = glo();
  if (Clip(g.FOTO_VER.value()) == "S") {
    // The employee of the highlighted row as listed, not the buffer that the
    // employee locator types into.
    std::string employee;
    // Rows count from 1, so on an empty list or without a selection the employee stays empty. The
    // first value of a row is the employee because ListRow declares it first.
    if (browse_.selected() > 0 && browse_.selected() <= queue_.Records())
      employee = ValueToText(queue_.RowValues(browse_.selected()).front());
    ShowEmployeePhoto(tables_->emv.file(), tables_->emv.buffer(), g, employee, window()[kImage]);
  }
  window().Display();
}

// The photo is refreshed only once Init has made the tables, and not for the event that closes the
// window.
int QueryWindow::TakeEvent() {
  int level = SecuredWindow::TakeEvent();
  // After the event's own handling, so that the picture follows the row the
  // event highlighted.
  if (tables_ && event_id() != event::kCloseWindow) TakePhoto();
  return level;
}

int QueryWindow::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;
  if (field() == Feq(kExportButton)) {
    Update();
    ExportList(module(), browse_, kExportColumns, kSlcNvnGenKey);
  }
  return kLevelBenign;
}

}  // namespace

// No connection is tested here because Init does so and returns fatal without one.
void VepaSlcNvnGen(Module& module, ThreadContext& thread) {
  QueryWindow window(module, thread);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
