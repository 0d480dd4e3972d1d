/*
 * Lists the EMPV rows that match the payroll type, class and agreement in GLO and leaves the
 * chosen one in the EMPV buffer the caller lent. Init opens the tables, connects the browse to
 * them, sets one sort order and one fixed SQL condition, and positions the list from the caller's
 * values. For each row the browse reads the matching EMP record to build the name in GLO.APENMB,
 * then copies the fields into ListRow. Kill restores the caller's buffer unless the choice was
 * completed.
 */
#include "capture/slc_empv.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "capture/employee_select.h"
#include "capture/list_export.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/emp.h"
#include "model/empv.h"
#include "model/emv.h"
#include "model/vsv.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/query_class.h"
#include "platform/classlib/sort_header_class.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Consultar Empleados por Nomina Convenio";

// Controls.
constexpr std::string_view kList = "?Browse:1";
constexpr std::string_view kSheet = "?CurrentTab";
constexpr std::string_view kEmployeeEntry = "?EMPV:EMPLEADO";
constexpr std::string_view kQuery = "?Query";
constexpr std::string_view kSelect = "?Select:2";

const std::vector<std::string> kSecurable = {
    std::string(kExportButton), std::string(kEmployeeEntry), std::string(kQuery), "?Close", "?Help",
    std::string(kSelect)};

// Query by example: its section in the settings file and its icons.
constexpr std::string_view kQuerySection = "EMPV";
constexpr std::string_view kQueryIcon = "QkQBE.ico";
constexpr std::string_view kQueryLoadIcon = "QkLoad.ico";

// The rows of the context: its payroll type and class and its agreement.
constexpr std::string_view kTipo = "TIPO = ";
constexpr std::string_view kClase = "CLASE = ";
constexpr std::string_view kConvenio = "CONVENIO = ";
constexpr std::string_view kAnd = " AND ";

// What the name column's Shift+click asks to order by.
constexpr std::string_view kNameOrder = "EMP:APELLIDO";

constexpr std::string_view kNameHeading = "Apellidos                Nombre";

struct Column {
  std::string_view heading;
  std::string_view group;
  int width;
  std::string_view picture;
};
// Headings for the first 14 fields of ListRow, paired by index; the row has a fifteenth field that
// gets none. Index 1 must remain the name, because the query setup skips it by number.
constexpr std::array<Column, 14> kColumns = {{
    {"Empleado", "", 80, "@s20"},
    {kNameHeading, "", 125, "@s35"},
    {"Fecha Antigüedad", "Fechas", 40, "@d6."},
    {"Fecha de Retiro", "Fechas", 40, "@d6."},
    {"Estado", "", 10, "@s1"},
    {"Area", "", 80, "@s20"},
    {"Oficio", "", 48, "@s12"},
    {"Departamento", "", 80, "@s20"},
    {"Centro de Costo", "", 80, "@s20"},
    {"Grupo", "", 64, "@s16"},
    {"Subgrupo", "", 64, "@s16"},
    {"Ubicacion Geografica", "", 64, "@s16"},
    {"tipo de nomina", "", 8, "@s2"},
    {"Clase", "", 8, "@s2"},
}};

// Written out separately from kColumns, so a heading, picture or position changed in one table has
// to be changed in the other for the export to match the screen.
constexpr std::array<ExportColumn, 14> kExportColumns = {{
    {"Empleado", "@s20"},
    {kNameHeading, "@s35"},
    {"Fecha Antigüedad", "@d6."},
    {"Fecha de Retiro", "@d6."},
    {"Estado", "@s1"},
    {"Area", "@s20"},
    {"Oficio", "@s12"},
    {"Departamento", "@s20"},
    {"Centro de Costo", "@s20"},
    {"Grupo", "@s16"},
    {"Subgrupo", "@s16"},
    {"Ubicacion Geografica", "@s16"},
    {"tipo de nomina", "@s2"},
    {"Clase", "@s2"},
}};

// One listed row; column N shows field N.
struct ListRow : FieldGroup {
  ListRow() : FieldGroup("LST") {}
  // Declaration order is the pairing key: DefineList joins field i to source i and, up to index
  // 13, to heading i.
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField APENMB{this, "APENMB", 36};
  DateField F_ANTIGUEDAD{this, "F_ANTIGUEDAD"};
  DateField F_RETIRO{this, "F_RETIRO"};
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
  // Carried in the queue without a column, so the agreement travels with the row but is neither
  // shown nor exported. It has to stay last, since the headings stop at the field before it.
  CStringField CONVENIO{this, "CONVENIO", 21};
};

class SelectWindow;

using HeaderSort = KeyOrderHeader;

// The list: each row's name from the employee table; another sort order
// drops the heading order.
class EmployeeBrowse : public BrowseClass {
 public:
  EmployeeBrowse(WindowManager& window, model::GLO& glo, HeaderSort& header)
      : BrowseClass(window), glo_(glo), header_(header) {}
  // Must run before the first row is loaded: SetQueueRecord uses both pointers without testing
  // them, and they are null until now.
  void SetTables(ThreadTable<model::EMPV>& empv, OwnTable<model::EMP>& emp) {
    empv_ = &empv;
    emp_ = &emp;
  }

  void SetQueueRecord() override {
    // This record serves only to look up the name. It is cleared first, so that the key is the one
    // value in it when the fetch starts.
    model::EMP& emp = emp_->buffer();
    emp.Clear();
    emp.EMPLEADO = empv_->buffer().EMPLEADO.value();
    // An employee without an EMP record must not show the name of another row, so a failed fetch
    // empties the buffer again. The row is still listed, with a blank name.
    if (emp_->file().TryFetch(emp.EMPLLAVE) != kLevelBenign) emp.Clear();
    // Set before the base call copies the sources into the row. "PEREZ" and "ANA" become "PEREZ
    // ANA", and the text is cut at 35 to match the picture @s35.
    glo_.APENMB = Utf8Prefix(Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value()), 35);
    BrowseClass::SetQueueRecord();
  }

  int SetSort(size_t n, bool force) override {
    int answer = BrowseClass::SetSort(n, force);
    // A heading order is dropped only when the number differs from the last one. last_sort_ starts
    // at 0, so the first call with order 1 clears it, and later calls with 1 keep it.
    if (n != last_sort_) header_.ClearSort();
    last_sort_ = n;
    return answer;
  }

 private:
  model::GLO& glo_;
  HeaderSort& header_;
  ThreadTable<model::EMPV>* empv_ = nullptr;
  OwnTable<model::EMP>* emp_ = nullptr;
  size_t last_sort_ = 0;
};

class SelectWindow : public SecuredWindow {
 public:
  SelectWindow(Module& module, ThreadContext& thread)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kSlcEmpvProcedure), kSecurable),
        browse_(*this, module.GLO, header_) {
    SetHasLookups(false);
  }
  ~SelectWindow() override {
    // Init may have returned before creating the tables, in which case there is nothing to close.
    if (tables_) tables_->set.Close();
  }

  int Init() override;
  int Kill() override;
  int TakeAccepted() override;
  int TakeFieldEvent() override;

 private:
  struct Tables {
    Tables(Module& module, ThreadContext& thread, Connection& conn) : set(module, thread, conn) {}
    // Declared first because the four tables are constructed with it; they are also destroyed
    // before it.
    TableSet set;
    ThreadTable<model::EMPV> empv{set, kTableFile};
    OwnTable<model::EMP> emp{set};
    OwnTable<model::VSV> vsv{set};
    OwnTable<model::EMV> emv{set};
  };

  void DefineWindow();
  void DefineList();

  std::unique_ptr<Tables> tables_;
  std::vector<Value> as_left_;  // the caller's EMPV buffer as it was lent
  ListRow row_;
  // Built from row_, which must therefore be declared above it; in the same way header_ stands
  // above browse_, which keeps a reference to it.
  Queue queue_{row_};
  HeaderSort header_;
  EmployeeBrowse browse_;
  EntryLocatorClass locator_;
  QueryClass query_;
  ToolbarClass toolbar_;
  WindowResizeClass resizer_;
};

void SelectWindow::DefineWindow() {
  Window& w = window();
  w.width = 460;
  w.height = 230;
  Control& exporter = w.Add(ControlKind::kButton, std::string(kExportButton));
  exporter.text = kExportButtonText;
  exporter.icon = "Export.ico";
  w.Add(ControlKind::kImage, "?IMAGE1").text = "Logo.jpg";
  Control& list = w.Add(ControlKind::kList, std::string(kList));
  list.height = 150;
  Control& sheet = w.Add(ControlKind::kSheet, std::string(kSheet));
  Control& tab = w.Add(ControlKind::kTab, "?Tab:1", sheet.id());
  tab.text = "Por Empleado";
  // With a single tab and a single sort order, no mapping from tab to order is needed here.
  sheet.selected_tab = tab.id();
  w.Add(ControlKind::kPrompt, std::string(kEmployeeEntry) + ":PROMPT", tab.id()).text = "Empleado :";
  Control& entry = w.Add(ControlKind::kEntry, std::string(kEmployeeEntry), tab.id());
  entry.picture = "@s20";
  entry.tip = "Código Empleado";
  w.Add(ControlKind::kButton, std::string(kQuery)).text = "&Buscar";
  w.Add(ControlKind::kButton, "?Close").text = "Salir";
  w.Add(ControlKind::kButton, "?Help").text = "Ayuda";
  w.Add(ControlKind::kButton, std::string(kSelect)).text = "&Seleccionar";
}

void SelectWindow::DefineList() {
  model::EMPV& empv = tables_->empv.buffer();
  // Fifteen sources, one for each ListRow field in the same order. The name comes from GLO.APENMB,
  // which SetQueueRecord fills, and not from the EMPV record.
  Field* sources[] = {&empv.EMPLEADO, &module().GLO.APENMB, &empv.F_ANTIGUEDAD, &empv.F_RETIRO,
                      &empv.ESTADO,   &empv.AREA,           &empv.OFICIO,       &empv.DPTO,
                      &empv.CCOSTO,   &empv.GRUPO,          &empv.SUBGRUPO,     &empv.UBICACION,
                      &empv.TIPO_NOM, &empv.CLASE_NOM,      &empv.CONVENIO};
  Control& list = window()[kList];
  const auto& shown = row_.fields();
  for (size_t i = 0; i < shown.size(); ++i) {
    browse_.AddField(*sources[i], *shown[i]);
    // The field is registered with the browse before this test, so CONVENIO, at index 14, reaches
    // the queue but adds no list column. Without the test the next line would read past the end of
    // kColumns.
    if (i >= kColumns.size()) continue;
    const Column& c = kColumns[i];
    list.columns.push_back(
        ListColumn{std::string(c.heading), std::string(c.group), i, std::string(c.picture), c.width});
  }
}

int SelectWindow::Init() {
  // Checked before anything is built, so a refusal leaves no window and no open table behind.
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  DefineWindow();
  CancelControl = Feq("?Close");
  tables_ = std::make_unique<Tables>(module(), thread(), *conn);
  Tables& t = *tables_;
  // The snapshot has to precede the opening of the tables and the change to CONVENIO further down;
  // Kill puts these values back when nothing is chosen.
  as_left_ = t.empv.buffer().Snapshot();
  if (OpenTables(t.set) != kLevelBenign) return kLevelFatal;
  // Done before browse_.Init, so the browse has its tables by the time it can load a row.
  browse_.SetTables(t.empv, t.emp);
  browse_.Init(kList, queue_, t.empv.file());
  browse_.SetSelectControl(kSelect, true);
  AddItem(toolbar_);

  Window& w = window();
  w.Open();
  toolbar_.Init(w);
  ApplyControlSecurity();

  model::EMPV& empv = t.empv.buffer();
  model::GLO& g = module().GLO;
  // A settings object referred to by the module takes precedence over the module's own.
  INIClass& settings = module().IniManagerRef ? *module().IniManagerRef : module().IniManager;
  query_.Init(*this, settings, std::string(kQuerySection), std::string(kQueryIcon),
              std::string(kQueryLoadIcon));
  query_.SetButton(kQuery);

  browse_.AddSortOrder(empv.EMPVLAVE);
  w[kEmployeeEntry].use = &empv.EMPLEADO;
  locator_.Init(empv.EMPLEADO, w[kEmployeeEntry]);
  browse_.AddLocator(locator_);
  // The three conditions are joined unconditionally, whatever their values: unlike the EMP list,
  // the agreement limits the rows here without asking whether the payroll works with agreements,
  // and it comes from GLO, not from a parameter.
  browse_.SetSqlFilter(std::string(kTipo) + FNSQLFMT(g.TIPO_NOM) + std::string(kAnd) + std::string(kClase) +
                       FNSQLFMT(g.CLASE_NOM) + std::string(kAnd) + std::string(kConvenio) +
                       FNSQLFMT(g.CONVENIO));
  DefineList();
  // Needs the fields registered by DefineList. The limit is the number of headings, so CONVENIO is
  // not offered in the query.
  for (size_t i = 0; i < kColumns.size(); ++i) {
    if (i == 1) continue;  // the name is not a column of the list's table
    query_.AddItem(*browse_.fields()[i].first, std::string(kColumns[i].heading),
                   std::string(kColumns[i].picture));
  }
  query_.Attach(browse_);
  resizer_.Init(w);
  AddItem(resizer_);
  header_.Init(browse_);
  // The list starts at the caller's employee within the agreement, or at
  // the row after it.
  empv.CONVENIO = g.CONVENIO.value();
  // Called last, when the order, filter and fields are set, because it positions the list from the
  // values in the buffer. Filling CONVENIO beforehand completes the position with the agreement of
  // the context instead of the one the caller had.
  browse_.ResetFromAsk(request::kSelect, response::kCompleted);
  return kLevelBenign;
}

int SelectWindow::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  // A level other than benign from the base ends the handling before the export is considered.
  if (level != kLevelBenign) return level;
  if (field() == Feq(kExportButton)) {
    Update();
    ExportList(module(), browse_, kExportColumns, kSlcEmpvProcedure);
  }
  return kLevelBenign;
}

int SelectWindow::TakeFieldEvent() {
  Control& list = window()[kList];
  if (event_id() == event::kAlertKey && field() == list.id() && keycode() == mouse_key::kShiftLeft) {
    // Shift+click on the first row orders by the column under the mouse,
    // past the sort header, whose state stays as it was. The name column is
    // not a column of the list's table: the view cannot order by it, and
    // the order stays as it is.
    std::string order = ShiftClickOrder(list, row_, tables_->empv.buffer().prefix(), kNameOrder);
    // The list is reloaded only if there is an order and the browse accepts it. The base class
    // still receives the event afterwards, whatever happened here.
    if (!order.empty() && browse_.ReplaceSort(Clip(order), browse_.locator())) Reset(true);
  }
  return SecuredWindow::TakeFieldEvent();
}

int SelectWindow::Kill() {
  int level = SecuredWindow::Kill();
  // Returns early on any other level, leaving the buffer unchanged.
  if (level != kLevelBenign) return level;
  // Only a chosen row stays in the caller's buffer.
  if (tables_ && Response != response::kCompleted) tables_->empv.buffer().Restore(as_left_);
  return kLevelBenign;
}

}  // namespace

void KoruSlcEmpv(Module& module, ThreadContext& thread) {
  // Tables and window last for this call only; what outlives it is the answer in GlobalResponse
  // and, after a choice, the row in EMPV.
  SelectWindow window(module, thread);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
