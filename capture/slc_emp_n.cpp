/*
 * Shows the employees of the payroll type and class held in GLO as a selection window and hands
 * the chosen one back through the EMP buffer the caller lent. Init opens the tables, builds the
 * window, registers three sort orders and lets FILTRO_EMP compose one SQL condition for the whole
 * list. While the window runs, the browse fills ListRow from EMP plus a name built in GLO.APENMB,
 * and the sheet's tab decides the sort order and the entry that follows the highlight. Kill undoes
 * the changes to EMP unless a choice was completed.
 */
#include "capture/slc_emp_n.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "capture/employee_select.h"
#include "capture/list_export.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/emp.h"
#include "model/emv.h"
#include "model/vsv.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/query_class.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Consultar Empleados por Nomina Convenio";

// Controls.
constexpr std::string_view kList = "?Browse:1";
constexpr std::string_view kPhoto = "?IMAGE1";
constexpr std::string_view kSheet = "?CurrentTab";
constexpr std::string_view kByCodeTab = "?Tab:1";
constexpr std::string_view kBySurnameTab = "?Tab:2";
constexpr std::string_view kByDocumentTab = "?Tab:3";
constexpr std::string_view kCodeEntry = "?EMP:EMPLEADO";
constexpr std::string_view kSurnameEntry = "?EMP:APELLIDO";
constexpr std::string_view kDocumentEntry = "?EMP:DOCTO_IDENT";
constexpr std::string_view kQuery = "?Query";
constexpr std::string_view kClose = "?Close";
constexpr std::string_view kSelect = "?Select:2";

const std::vector<std::string> kSecurable = {std::string(kExportButton),
                                             std::string(kCodeEntry),
                                             std::string(kSurnameEntry),
                                             std::string(kDocumentEntry),
                                             std::string(kQuery),
                                             std::string(kClose),
                                             "?Help",
                                             std::string(kSelect)};

// Query by example: its section in the settings file and its icons.
constexpr std::string_view kQuerySection = "EMP";
constexpr std::string_view kQueryIcon = "QkQBE.ico";
constexpr std::string_view kQueryLoadIcon = "QkLoad.ico";

// The employee filter's fragments.
constexpr std::string_view kClase = "CLASE_NOM = ";
constexpr std::string_view kTipo = "TIPO_NOM = ";
constexpr std::string_view kAnd = " AND ";
constexpr std::string_view kCompany = "CDGCIA = ";
// An employee still employed has a blank state, stored empty or never set.
constexpr std::string_view kStillEmployed = "(ESTADO = '' OR ESTADO IS NULL)";
// The employees of the agreement, one condition for the whole list. It asks
// the agreement row of each employee read (the EMPV key), so a page costs
// its own rows: a list of the agreement's codes would read all of them for
// every page.
constexpr std::string_view kInAgreement =
    "EXISTS (SELECT 1 FROM EMPV WHERE EMPV.EMPLEADO = EMP.EMPLEADO AND EMPV.CONVENIO = ";
// Closes the parenthesis that kInAgreement opens; the formatted agreement goes between the two, so
// neither fragment is usable alone.
constexpr std::string_view kInAgreementEnd = ")";

// What the name column's Shift+click orders by.
constexpr std::string_view kNameOrder = "EMP:APELLIDO";

// A heading of the list; its position in kColumns is also the index of the ListRow field it shows.
struct Column {
  std::string_view heading;
  std::string_view group;
  int width;
  std::string_view picture;
};
// The order here must match ListRow and the sources in DefineList, which are paired by index
// alone. Index 1, the name, is also skipped by number when Init fills the query, so moving it
// means changing that test.
constexpr std::array<Column, 17> kColumns = {{
    {"Empleado", "", 48, "@s20"},
    {"Apellidos                Nombre", "", 125, "@s35"},
    {"Documento de Identidad", "", 48, "@s20"},
    {"Antiguedad", "Fechas", 40, "@d6."},
    {"Ingreso", "Fechas", 40, "@d6."},
    {"Estado", "", 14, "@s1"},
    {"Area", "", 16, "@s20"},
    {"Oficio", "", 48, "@s12"},
    {"Departamento", "", 12, "@s20"},
    {"Centro de Costo", "", 24, "@s20"},
    {"Grupo", "", 48, "@s16"},
    {"Subgrupo", "", 45, "@s16"},
    {"Ubicacion Geografica", "", 57, "@s16"},
    {"Tipo de Nómina", "", 8, "@s2"},
    {"Clase de Nómina", "", 8, "@s2"},
    {"Apellido", "", 100, "@s25"},
    {"Nombre", "", 100, "@s25"},
}};

// The export's columns: the list's own headings and pictures.
constexpr std::array<ExportColumn, kColumns.size()> ExportColumns() {
  // Computed at compile time from kColumns, so a heading or picture changed there reaches the
  // export as well. Group and width are left behind.
  std::array<ExportColumn, kColumns.size()> out{};
  for (size_t i = 0; i < kColumns.size(); ++i) out[i] = {kColumns[i].heading, kColumns[i].picture};
  return out;
}
constexpr auto kExportColumns = ExportColumns();

// One listed row; column N shows field N.
struct ListRow : FieldGroup {
  ListRow() : FieldGroup("LST") {}
  // Each field takes the group as its owner, and fields() is later walked by index, so declaration
  // order is the column order. A field inserted here needs a heading and a source at the same
  // position.
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField APENMB{this, "APENMB", 36};
  CStringField DOCTO_IDENT{this, "DOCTO_IDENT", 21};
  DateField F_ANTIGUEDAD{this, "F_ANTIGUEDAD"};
  DateField F_INGRESO{this, "F_INGRESO"};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField AREA{this, "AREA", 21};
  CStringField OFICIO{this, "OFICIO", 21};
  CStringField DPTO{this, "DPTO", 21};
  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField GRUPO{this, "GRUPO", 21};
  CStringField SUBGRUPO{this, "SUBGRUPO", 21};
  CStringField UBICACION{this, "UBICACION", 21};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField APELLIDO{this, "APELLIDO", 161};
  CStringField NOMBRE{this, "NOMBRE", 161};
};

class SelectWindow;

// The list: each row's name; another sort order drops the heading order;
// the highlighted row's value shows in the current tab's locator.
class EmployeeBrowse : public BrowseClass {
 public:
  EmployeeBrowse(SelectWindow& window, KeyOrderHeader& header);
  void SetQueueRecord() override;
  int SetSort(size_t n, bool force) override;
  int ResetSort(bool force) override;
  void TakeNewSelection() override;

 private:
  SelectWindow& window_;
  KeyOrderHeader& header_;
  // Sort orders are counted from 1, so the starting 0 makes the first SetSort count as a change.
  size_t last_sort_ = 0;
};

class SelectWindow : public SecuredWindow {
 public:
  SelectWindow(Module& module, ThreadContext& thread, std::string_view agreement)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kSlcEmpNProcedure), kSecurable),
        agreement_(agreement),
        browse_(*this, header_) {
    // Set in the constructor, before Run can reach Init.
    SetHasLookups(false);
  }
  ~SelectWindow() override {
    // tables_ is still null when Init stopped at the rights check or for want of a connection, and
    // then there is nothing to close.
    if (tables_) tables_->set.Close();
  }

  int Init() override;
  int Kill() override;
  int TakeAccepted() override;
  int TakeEvent() override;
  int TakeFieldEvent() override;

  // Dereferences tables_, so it may be called only after Init has created the tables.
  model::EMP& emp() { return tables_->emp.buffer(); }
  // The tab chosen on the sheet: 1 by code, 2 by surname, 3 by document.
  int CurrentTab();

 private:
  struct Tables {
    // The set has to be the first member: the tables below are constructed with it, and being
    // declared later they are destroyed before it.
    Tables(Module& module, ThreadContext& thread, Connection& conn) : set(module, thread, conn) {}
    TableSet set;
    ThreadTable<model::EMP> emp{set, kTableRelation};
    OwnTable<model::VSV> vsv{set, kTableRelation};
    OwnTable<model::EMV> emv{set};
  };

  void DefineWindow();
  void DefineList();
  void FILTRO_EMP();
  void ShowPhoto();

  std::string agreement_;
  // Read once in Init, before FILTRO_EMP tests it; a setting changed while the window is open has
  // no effect on this list.
  EmployeeListSettings settings_;
  std::unique_ptr<Tables> tables_;
  std::vector<Value> as_left_;  // the caller's EMP buffer as it was lent
  // Members are built in declaration order: queue_ is constructed from row_, and browse_ keeps a
  // reference to header_, so each must stay below the one it refers to.
  ListRow row_;
  Queue queue_{row_};
  KeyOrderHeader header_;
  EmployeeBrowse browse_;
  EntryLocatorClass surname_locator_, document_locator_, code_locator_;
  QueryClass query_;
  ToolbarClass toolbar_;
  WindowResizeClass resizer_;
};

EmployeeBrowse::EmployeeBrowse(SelectWindow& window, KeyOrderHeader& header)
    : BrowseClass(window), window_(window), header_(header) {}

void EmployeeBrowse::SetQueueRecord() {
  const model::EMP& emp = window_.emp();
  // The name has to be ready before the base call, which copies the source fields into the row.
  // APELLIDO "PEREZ" and NOMBRE "ANA" give "PEREZ ANA"; a longer name is cut at 35, to match the
  // row field of size 36 and the picture @s35.
  window_.module().GLO.APENMB = Utf8Prefix(Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value()), 35);
  BrowseClass::SetQueueRecord();
}

int EmployeeBrowse::SetSort(size_t n, bool force) {
  int answer = BrowseClass::SetSort(n, force);
  // A repeated call with the same number keeps the heading order, so a forced reset on the same
  // tab does not lose it. Going from order 3 to 1 clears it, since it belonged to the order just
  // left.
  if (n != last_sort_) header_.ClearSort();
  last_sort_ = n;
  return answer;
}

int EmployeeBrowse::ResetSort(bool force) {
  int tab = window_.CurrentTab();
  // Tabs and sort orders are numbered differently: Init adds surname first, document second and
  // code last. Tab 2 therefore gives order 1, tab 3 gives order 2, and tab 1 gives order 3.
  // Changing the AddSortOrder sequence requires changing this line.
  return SetSort(tab == 2 ? 1 : tab == 3 ? 2 : 3, force);
}

void EmployeeBrowse::TakeNewSelection() {
  BrowseClass::TakeNewSelection();
  // Read after the base call, so that the buffer reflects the new selection and not the previous
  // one.
  const model::EMP& emp = window_.emp();
  Window& w = window_.window();
  switch (window_.CurrentTab()) {
    case 2:
      w[kSurnameEntry].text = Clip(emp.APELLIDO.value());
      break;
    case 3:
      w[kDocumentEntry].text = Clip(emp.DOCTO_IDENT.value());
      break;
    default:
      w[kCodeEntry].text = Clip(emp.EMPLEADO.value());
  }
}

int SelectWindow::CurrentTab() {
  const Control* sheet = window().Find(kSheet);
  // Without a sheet the answer is the code tab, the same as for an unrecognised selection, so
  // callers get a number from 1 to 3.
  if (!sheet) return 1;
  if (sheet->selected_tab == Feq(kBySurnameTab)) return 2;
  if (sheet->selected_tab == Feq(kByDocumentTab)) return 3;
  return 1;
}

void SelectWindow::DefineWindow() {
  Window& w = window();
  w.width = 460;
  w.height = 230;
  Control& exporter = w.Add(ControlKind::kButton, std::string(kExportButton));
  exporter.text = kExportButtonText;
  exporter.icon = "Export.ico";
  w.Add(ControlKind::kImage, std::string(kPhoto)).text = "Logo.jpg";
  Control& list = w.Add(ControlKind::kList, std::string(kList));
  list.height = 150;
  Control& sheet = w.Add(ControlKind::kSheet, std::string(kSheet));
  struct Tab {
    std::string_view label, text, prompt, entry, picture, tip;
  };
  const Tab tabs[] = {
      {kByCodeTab, "Por Empleado", "Empleado :", kCodeEntry, "@s20", "Código Empleado"},
      {kBySurnameTab, "Por Apellido", "Apellido :", kSurnameEntry, "@s25", "Apellido"},
      {kByDocumentTab, "Por Documento", "Documento de Identidad :", kDocumentEntry, "@s20",
       "Documento de Identidad"},
  };
  // One pass per tab. The prompt's label is derived from its entry, as in "?EMP:APELLIDO:PROMPT",
  // and both get the tab's id as parent so that they belong to that page.
  for (const Tab& t : tabs) {
    Control& tab = w.Add(ControlKind::kTab, std::string(t.label), sheet.id());
    tab.text = std::string(t.text);
    w.Add(ControlKind::kPrompt, std::string(t.entry) + ":PROMPT", tab.id()).text = std::string(t.prompt);
    Control& entry = w.Add(ControlKind::kEntry, std::string(t.entry), tab.id());
    entry.picture = std::string(t.picture);
    entry.tip = std::string(t.tip);
  }
  // The window starts on the code tab, for which ResetSort picks order 3.
  sheet.selected_tab = w[kByCodeTab].id();
  w.Add(ControlKind::kButton, std::string(kQuery)).text = "&Buscar";
  w.Add(ControlKind::kButton, std::string(kClose)).text = "Salir";
  w.Add(ControlKind::kButton, "?Help").text = "Ayuda";
  w.Add(ControlKind::kButton, std::string(kSelect)).text = "&Seleccionar";
}

void SelectWindow::DefineList() {
  model::EMP& e = emp();
  // One source for each ListRow field, in the same order. The second is GLO.APENMB, because EMP
  // holds surname and name apart and SetQueueRecord joins them there.
  Field* sources[] = {&e.EMPLEADO,    &module().GLO.APENMB,
                      &e.DOCTO_IDENT, &e.F_ANTIGUEDAD,
                      &e.F_INGRESO,   &e.ESTADO,
                      &e.AREA,        &e.OFICIO,
                      &e.DPTO,        &e.CCOSTO,
                      &e.GRUPO,       &e.SUBGRUPO,
                      &e.UBICACION,   &e.TIPO_NOM,
                      &e.CLASE_NOM,   &e.APELLIDO,
                      &e.NOMBRE};
  Control& list = window()[kList];
  const auto& shown = row_.fields();
  // The field index is stored in the ListColumn too, which ties heading i to row field i. kColumns
  // is read without a bounds test, so it must have at least as many entries as ListRow has fields;
  // both have 17.
  for (size_t i = 0; i < shown.size(); ++i) {
    browse_.AddField(*sources[i], *shown[i]);
    const Column& c = kColumns[i];
    list.columns.push_back(
        ListColumn{std::string(c.heading), std::string(c.group), i, std::string(c.picture), c.width});
  }
}

int SelectWindow::Init() {
  // Rights come first: a refused clerk leaves before a window is defined or a table opened.
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  DefineWindow();
  CancelControl = Feq(kClose);
  tables_ = std::make_unique<Tables>(module(), thread(), *conn);
  Tables& t = *tables_;
  // Taken before the tables are opened and before TIPO_NOM and CLASE_NOM are overwritten below, so
  // that Kill can give back exactly what the caller had.
  as_left_ = t.emp.buffer().Snapshot();
  if (OpenTables(t.set) != kLevelBenign) return kLevelFatal;
  browse_.Init(kList, queue_, t.emp.file());
  browse_.SetSelectControl(kSelect, true);
  AddItem(toolbar_);
  settings_ = ReadEmployeeListSettings(*conn, module(), thread().errors());

  Window& w = window();
  w.Open();
  toolbar_.Init(w);
  model::GLO& g = module().GLO;
  model::EMP& e = emp();
  // The payroll's type and class go into the record buffer before the sort orders are registered;
  // the surname order is ranged on CLASE_NOM.
  e.TIPO_NOM = g.TIPO_NOM.value();
  e.CLASE_NOM = g.CLASE_NOM.value();
  ApplyControlSecurity();

  // The module's reference wins when it is set; otherwise its own settings object is used.
  INIClass& settings = module().IniManagerRef ? *module().IniManagerRef : module().IniManager;
  query_.Init(*this, settings, std::string(kQuerySection), std::string(kQueryIcon),
              std::string(kQueryLoadIcon));
  query_.SetButton(kQuery);

  // The position of each AddSortOrder is the number ResetSort asks for. The range and locator
  // calls that follow belong to the order just added, so the three groups must not be interleaved.
  browse_.AddSortOrder(e.EMPLLAVE2);
  browse_.AddRange(e.CLASE_NOM, g.CLASE_NOM);
  w[kSurnameEntry].use = &e.APELLIDO;
  surname_locator_.Init(e.APELLIDO, w[kSurnameEntry]);
  browse_.AddLocator(surname_locator_);
  browse_.AddSortOrder(e.EMPLLAVE7);
  w[kDocumentEntry].use = &e.DOCTO_IDENT;
  document_locator_.Init(e.DOCTO_IDENT, w[kDocumentEntry]);
  browse_.AddLocator(document_locator_);
  browse_.AddSortOrder(e.EMPLLAVE);
  w[kCodeEntry].use = &e.EMPLEADO;
  code_locator_.Init(e.EMPLEADO, w[kCodeEntry]);
  browse_.AddLocator(code_locator_);

  DefineList();
  resizer_.Init(w);
  AddItem(resizer_);
  // Runs after DefineList because it takes the source fields that AddField registered there. Index
  // i means the same column in browse_.fields() and in kColumns.
  for (size_t i = 0; i < kColumns.size(); ++i) {
    if (i == 1) continue;  // the name is not a column of the list's table
    query_.AddItem(*browse_.fields()[i].first, std::string(kColumns[i].heading),
                   std::string(kColumns[i].picture));
  }
  query_.Attach(browse_);
  // Left until the sort orders, fields and query are in place, because it ends by resetting the
  // window and so loads the list.
  FILTRO_EMP();
  header_.Init(browse_);
  return kLevelBenign;
}

void SelectWindow::FILTRO_EMP() {
  model::GLO& g = module().GLO;
  // Class and type are the two conditions present in each case; the rest are joined on with AND.
  // With user_retired "S", by_company 0 and IND_CONVENIO 1, the result is class, type, blank state
  // and the EXISTS test, with no company condition.
  std::string base = std::string(kClase) + FNSQLFMT(g.CLASE_NOM) + std::string(kAnd) + std::string(kTipo) +
                     FNSQLFMT(g.TIPO_NOM);
  if (Comparable(settings_.user_retired) == "S")
    base = Clip(base) + std::string(kAnd) + std::string(kStillEmployed);
  if (settings_.by_company != 0)
    base = Clip(base) + std::string(kAnd) + std::string(kCompany) + FNSQLFMT(g.COMPANIA);
  // With agreements, only the employees of the agreement handed over: one
  // condition on the list, not one statement a row.
  if (AsNumber(g.IND_CONVENIO.value()) != 0)
    base = Clip(base) + std::string(kAnd) + std::string(kInAgreement) + FNSQLFMT(agreement_) +
           std::string(kInAgreementEnd);
  // The clerk's self-service rules always apply: a user variable cannot lift
  // an access restriction.
  g.FILTRO_SELF = "";
  // SELFSV is shared through the module, so it is cleared before DATO1 is set; values left by an
  // earlier request would otherwise go along with this one.
  model::SELFSV& selfsv = module().SELFSV;
  selfsv.Clear();
  selfsv.DATO1 = "EMP";
  O_VERSELFSV(tables_->emp.file().connection(), selfsv, g, 0, kSelfServiceCondition, thread().errors());
  std::string full = Clip(base);
  // FILTRO_SELF was emptied before the call, so text found here is not left over from another
  // list. When it is blank nothing is appended, which avoids a condition ending in a bare AND.
  if (!Blank(g.FILTRO_SELF.value())) full = Clip(base) + std::string(kAnd) + Clip(g.FILTRO_SELF.value());
  // A refused filter stays set, so the list stays empty with the error: the
  // condition without the clerk's self-service part would show employees
  // the clerk may not see.
  browse_.SetSqlFilter(Clip(full));
  Reset(true);
}

void SelectWindow::ShowPhoto() {
  std::string employee;
  // Rows count from 1 and 0 means none is highlighted. On an empty list, or with a selection past
  // the last row, the employee stays empty and is passed on as such. front() is EMPLEADO, the
  // first field of ListRow.
  if (browse_.selected() > 0 && browse_.selected() <= queue_.Records())
    employee = ValueToText(queue_.RowValues(browse_.selected()).front());
  ShowEmployeePhoto(tables_->emv.file(), tables_->emv.buffer(), module().GLO, employee, window()[kPhoto]);
  window().Display();
}

int SelectWindow::TakeEvent() {
  // The photo is refreshed on window events in general, not just on a new selection. The tests
  // keep it from touching tables that Init has not created or a window that is closed or closing.
  if (tables_ && event_id() != event::kCloseWindow && window().is_open()) ShowPhoto();
  return SecuredWindow::TakeEvent();
}

int SelectWindow::TakeAccepted() {
  // The base class handles the control first; any level but benign ends the handling here, so no
  // export is started.
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;
  if (field() == Feq(kExportButton)) {
    Update();
    ExportList(module(), browse_, kExportColumns, kSlcEmpNProcedure);
  }
  return kLevelBenign;
}

int SelectWindow::TakeFieldEvent() {
  Control& list = window()[kList];
  if (event_id() == event::kAlertKey && field() == list.id() && keycode() == mouse_key::kShiftLeft) {
    // Shift+click on the first row orders by the column under the mouse,
    // past the sort header, whose state stays as it was.
    std::string order = ShiftClickOrder(list, row_, emp().prefix(), kNameOrder);
    // An empty order or one the browse refuses leaves the list as it is, without a reload. The
    // current locator is passed along, so the entry in use keeps working under the new order.
    if (!order.empty() && browse_.ReplaceSort(Clip(order), browse_.locator())) Reset(true);
  }
  return SecuredWindow::TakeFieldEvent();
}

int SelectWindow::Kill() {
  int level = SecuredWindow::Kill();
  // When the base does not answer benign, this returns before the buffer is touched.
  if (level != kLevelBenign) return level;
  // Only a chosen employee stays in the caller's buffer.
  if (tables_ && Response != response::kCompleted) tables_->emp.buffer().Restore(as_left_);
  return kLevelBenign;
}

}  // namespace

void KoruSlcEMPn(Module& module, ThreadContext& thread, std::string_view agreement) {
  // The window lives for this one call; its destructor closes the tables after Run has answered.
  SelectWindow window(module, thread, agreement);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
