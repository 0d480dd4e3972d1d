/*
 * Binds two browses to shared table buffers, so the novelty list follows whichever employee the
 * upper list has put in the EMP buffer. Init works in a fixed order: rights, tables, controls, key
 * values, browse binding, opening, security, and last the menus, which depend on the buttons that
 * security left visible. Queue rows are filled by pairing a source array with a row's fields by
 * index, so row struct, source array and column indexes must change together. TakeAccepted adds
 * the export to the base class's handling, and Run passes the window's answer to GlobalResponse.
 */
#include "capture/brw_nvn_cor.h"

#include <memory>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "capture/employee_novelty_window.h"
#include "frame/thread_table.h"
#include "model/ahe.h"
#include "model/axe.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/emv.h"
#include "model/nvn.h"
#include "model/vsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The novelty form, which the novelty list runs for its actions.
constexpr std::string_view kFrmNvn = "Vepa:FrmNVN";
// Links the novelty list to its form: AskProcedure and AddUpdateProcedure in Init must be given
// the same number.
constexpr uint16_t kFormNumber = 1;

// Controls of its own.
constexpr std::string_view kChange = "?Change";
constexpr std::string_view kDelete = "?Delete";
constexpr std::string_view kClose = "?Close";
constexpr std::string_view kHelp = "?Help";

// The controls that per-control security may hide or disable, in order.
const std::vector<std::string> kSecurable = {"?Close",  "?Help",         "?EvoExportar", "?Change",
                                             "?Delete", "?EMP:EMPLEADO", "?EMP:APELLIDO"};

// The novelty list's first nine columns as the export hands them over; two
// are narrower than the list shows them.
constexpr ExportColumn kExportColumns[] = {
    {"Envío", "@s2"},
    {"Concepto", "@s4"},
    {"Descripción", "@s15"},
    {"Fecha del Periodo de Liquidación", "@d6."},
    {"Horas", "@n-9.2"},
    {"Valor", "@n-15.2"},
    {"Centro de Costo", "@s6"},
    {"Número del Préstamo", "@s12"},
    {"Cuota del Préstamo", "@s3"},
};

// The rows of the employee list: the shown columns, then the hidden ones.
struct EmployeeRow : FieldGroup {
  // Field order is a contract: Init pairs these eleven fields by index with employee_sources, and
  // the list columns point at indexes 0 to 6. A field added in the middle shifts both.
  EmployeeRow() : FieldGroup("QEMP") {}
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField APENMB{this, "APENMB", 36};
  DateField F_ANTIGUEDAD{this, "F_ANTIGUEDAD"};
  DateField F_INGRESO{this, "F_INGRESO"};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField AREA{this, "AREA", 21};
  CStringField OFICIO{this, "OFICIO", 21};
  CStringField APELLIDO{this, "APELLIDO", 161};
  CStringField NOMBRE{this, "NOMBRE", 161};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
};

// The rows of the novelty list: the nine shown columns in order (the export
// reads them by position), then the row's identity, hidden.
struct NoveltyRow : FieldGroup {
  // Init pairs these seventeen fields by index with novelty_sources. A new shown column would have
  // to go before CNSNVN, with the source array, the list columns and the export columns moved in
  // step.
  NoveltyRow() : FieldGroup("QNVN") {}
  CStringField ENVIO{this, "ENVIO", 3};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField DESCPT{this, "DESCPT", 16};
  DateField F_P_LIQ{this, "F_P_LIQ"};
  RealField HORAS{this, "HORAS"};
  RealField VALOR{this, "VALOR"};
  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField N_PRESTAMO{this, "N_PRESTAMO", 13};
  CStringField CUOTA_P{this, "CUOTA_P", 4};
  LongField CNSNVN{this, "CNSNVN"};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PERIODO{this, "PERIODO", 3};
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  RealField NUMERO{this, "NUMERO"};
};

// The tables of the window, in the thread's buffers: the hub's where it
// lent them (its employee, its period row), else the window's own. The form
// sees the highlighted employee and novelty, and the period row.
struct Tables {
  // The set is declared first because the tables below take it in their own initializers, and
  // members are built in declaration order.
  Tables(Module& m, ThreadContext& t, Connection& c) : set(m, t, c) {}
  TableSet set;
  ThreadTable<model::AHE> ahe{set, kTableRelation};
  ThreadTable<model::NVN> nvn{set, kTableRelation | kTableLent};
  ThreadTable<model::CPT> cpt{set, kTableFile};
  ThreadTable<model::AXE> axe{set, kTableFile};
  ThreadTable<model::EMP> emp{set, kTableFile | kTableLent};
  ThreadTable<model::EMV> emv{set, kTableFile};
  OwnTable<model::VSV> vsv{set};
  ThreadTable<model::CPR> cpr{set, kTableLent};
};

// The base class supplies the employee half of the window and the common event handling; this
// class adds the novelty list, its two actions and the export.
class CorrectionWindow : public EmployeeNoveltyWindow {
 public:
  CorrectionWindow(Module& module, ThreadContext& thread, const ListExporter* exporter)
      : EmployeeNoveltyWindow(module, thread, std::string(kBrwNvnCorTitle), std::string(kBrwNvnCorProcedure),
                              kSecurable),
        exporter_(exporter),
        employees_(*this),
        novelties_(*this) {}
  ~CorrectionWindow() override {
    // The pointer is still null when Init stopped at the rights or the connection, so there is
    // nothing to close then. The body runs before the members are destroyed, while the browses and
    // queues still exist.
    if (tables_) tables_->set.Close();
  }

  int Init() override;
  int TakeAccepted() override;

 private:
  void DefineWindow();
  std::string HighlightedEmployee() override;

  // Not owned. Null selects the ExportList call without an exporter argument; otherwise it points
  // at the caller's object, which outlives the window because Run returns after the window is
  // done.
  const ListExporter* exporter_;
  std::unique_ptr<Tables> tables_;
  EmployeeListSettings settings_;
  EmployeeRow employee_row_;
  // The queue works through the row it is given, so the row must be declared before it and live as
  // long. The novelty pair below follows the same rule.
  Queue employee_queue_{employee_row_};
  NoveltyRow novelty_row_;
  Queue novelty_queue_{novelty_row_};
  StepLocatorClass concept_locator_;
  PayrollEmployeeBrowse employees_;
  EmployeeNoveltyBrowse novelties_;
};

// Runs before Init asks Feq for a control or binds a browse to a list, since the controls exist
// from here on.
void CorrectionWindow::DefineWindow() {
  Window& w = window();
  w.width = 420;
  w.height = 300;
  AddPayrollAndPeriod();
  // The third value of a column is the index of its field in EmployeeRow: 0 is EMPLEADO and 6 is
  // OFICIO. Fields 7 to 10 have no column and stay hidden.
  AddEmployeeList({
      ListColumn{"Empleado", "", 0, "@s12", 48},
      ListColumn{"Apellidos                Nombre", "", 1, "@s35", 125},
      ListColumn{"Antiguedad", "Fechas", 2, "@d6.", 40},
      ListColumn{"Ingreso", "Fechas", 3, "@d6.", 40},
      ListColumn{"Estado", "", 4, "@s1", 25},
      ListColumn{"Area", "", 5, "@s4", 16},
      ListColumn{"Oficio", "", 6, "@s12", 48},
  });
  AddLocatorTabs(120);

  Control& sheet = w.Add(ControlKind::kSheet, "?Sheet1");
  sheet.x = 4;
  sheet.y = 156;
  Control& tab = w.Add(ControlKind::kTab, "?Tab:3", sheet.id());
  tab.text = "Novedades";
  AddButton(kExportButton, kExportButtonText, 8, 170, tab.id());
  Control& novelties = w.Add(ControlKind::kList, std::string(kNoveltyListControl), tab.id());
  novelties.x = 8;
  novelties.y = 186;
  novelties.width = 400;
  novelties.height = 80;  // eight rows a page
  novelties.columns = {
      ListColumn{"Envío", "", 0, "@s2", 14},
      ListColumn{"Concepto", "", 1, "@s4", 20},
      ListColumn{"Descripción", "", 2, "@s15", 60},
      ListColumn{"Fecha del Periodo de Liquidación", "", 3, "@d6.", 40},
      ListColumn{"Horas", "", 4, "@n-15.4", 50},
      ListColumn{"Valor", "", 5, "@n-15.2", 60},
      ListColumn{"Centro de Costo", "", 6, "@s20", 48},
      ListColumn{"Número del Préstamo", "", 7, "@s12", 48},
      ListColumn{"Cuota del Préstamo", "", 8, "@s3", 16},
  };
  AddButton(kChange, kPopupChangeText, 8, 270, tab.id());
  AddButton(kDelete, kPopupDeleteText, 62, 270, tab.id());
  AddButton(kClose, "Salir", 348, 100);
  AddButton(kHelp, "Ayuda", 348, 118);
}

// A refused right returns the level of CheckRights, while a missing connection or a failed table
// opening returns kLevelFatal. In those cases no control has been defined and no browse bound.
int CorrectionWindow::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  tables_ = std::make_unique<Tables>(module(), thread(), *conn);
  Tables& t = *tables_;
  UseTables(t.emp.buffer(), t.nvn.buffer(), t.cpt.file(), t.cpt.buffer(), t.emv.file(), t.emv.buffer());
  if (OpenTables(t.set) != kLevelBenign) return kLevelFatal;
  DefineWindow();
  CancelControl = Feq(kClose);

  model::GLO& g = module().GLO;
  model::EMP& emp = t.emp.buffer();
  model::NVN& nvn = t.nvn.buffer();
  // These assignments fix the payroll and period part of the keys that the browses walk. Clearing
  // either buffer later in Init would lose it; PERIODO comes from GLO.PRD, not from a field of its
  // own name.
  emp.TIPO_NOM = g.TIPO_NOM.value();
  emp.CLASE_NOM = g.CLASE_NOM.value();
  nvn.TIPO_NOM = g.TIPO_NOM.value();
  nvn.CLASE_NOM = g.CLASE_NOM.value();
  nvn.ANO = g.ANO.value();
  nvn.MES = g.MES.value();
  nvn.PERIODO = g.PRD.value();

  Window& w = window();
  employees_.Init(kEmployeeListControl, employee_queue_, t.emp.file());
  novelties_.Init(kNoveltyListControl, novelty_queue_, t.nvn.file());
  // Under a view request the buttons are not tied to the list at all. The insert label is blank
  // because the window has no insert button.
  if (Request != request::kView) novelties_.SetUpdateControls("", kChange, kDelete);
  w.Open();

  settings_ = ReadEmployeeListSettings(*conn, module(), thread().errors());

  model::ZEB& zeb = module().ZEB;
  // Both calls may hide Change or Delete, so they must stay ahead of the hidden() tests at the end
  // of Init.
  HideButtonsWithoutRights("", kChange, kDelete);
  ApplyControlSecurity();

  AddEmployeeOrders(employees_);
  Field* employee_sources[] = {&emp.EMPLEADO, &g.APENMB,   &emp.F_ANTIGUEDAD, &emp.F_INGRESO,
                               &emp.ESTADO,   &emp.AREA,   &emp.OFICIO,       &emp.APELLIDO,
                               &emp.NOMBRE,   &g.TIPO_NOM, &g.CLASE_NOM};
  // The loop is bounded by the row, not by the array: a field added to EmployeeRow without a
  // source here would read past the end of employee_sources.
  for (size_t i = 0; i < employee_row_.fields().size(); ++i)
    employees_.AddField(*employee_sources[i], *employee_row_.fields()[i]);

  // The key's leading components keep the period set above; every batch
  // of the period is listed.
  novelties_.AddSortOrder(nvn.NVNLLAVE2);
  // Ties the list to the live EMP buffer field rather than to a copied code, which is how moving
  // the highlight above changes the novelties below.
  novelties_.AddRange(nvn.EMPLEADO, emp.EMPLEADO);
  concept_locator_.Init(nvn.CONCEPTO);
  novelties_.AddLocator(concept_locator_);
  Field* novelty_sources[] = {
      &nvn.ENVIO,  &nvn.CONCEPTO,   &concept_description(), &nvn.F_P_LIQ,  &nvn.HORAS,    &nvn.VALOR,
      &nvn.CCOSTO, &nvn.N_PRESTAMO, &nvn.CUOTA_P,           &nvn.CNSNVN,   &nvn.TIPO_NOM, &nvn.CLASE_NOM,
      &nvn.ANO,    &nvn.MES,        &nvn.PERIODO,           &nvn.EMPLEADO, &nvn.NUMERO};
  for (size_t i = 0; i < novelty_row_.fields().size(); ++i)
    novelties_.AddField(*novelty_sources[i], *novelty_row_.fields()[i]);
  novelties_.AskProcedure = kFormNumber;
  AddUpdateProcedure(kFormNumber, std::string(kFrmNvn));

  FilterEmployees(employees_, settings_.by_company);

  // Context menus and actions follow the buttons and the rights: nothing is
  // inserted here, so the insert right alone decides the menus.
  bool any_hidden = w[kChange].hidden() || w[kDelete].hidden();
  // A sum of zero switches off the three tests on single rights below, but not the menu test,
  // which looks at the rights directly.
  bool by_rights = rights_sum() > 0;
  for (BrowseClass* list : {static_cast<BrowseClass*>(&employees_), static_cast<BrowseClass*>(&novelties_)}) {
    if (by_rights && zeb.A_ADI.value() == 0) list->InsertControl = 0;
    if (by_rights && zeb.A_MOD.value() == 0) list->ChangeControl = 0;
    if (by_rights && zeb.A_BOR.value() == 0) list->DeleteControl = 0;
    // One zero right or one hidden button is enough to drop the menu from both lists. With A_ADI
    // 1, A_MOD 1 and A_BOR 0 the menu goes, although ChangeControl is kept if its button shows.
    if (any_hidden || zeb.A_ADI.value() == 0 || zeb.A_MOD.value() == 0 || zeb.A_BOR.value() == 0)
      list->RemovePopup();
    // Applies whatever the rights sum is, so a button hidden by control security takes its action
    // with it in both lists.
    if (w[kChange].hidden()) list->ChangeControl = 0;
    if (w[kDelete].hidden()) list->DeleteControl = 0;
  }
  return kLevelBenign;
}

// Position 0 means that no row is highlighted and gives a blank code. Otherwise the row is loaded
// from the queue first, because employee_row_ may still hold another row.
std::string CorrectionWindow::HighlightedEmployee() {
  if (employees_.selected() == 0) return "";
  employee_queue_.Get(employees_.selected());
  return employee_row_.EMPLEADO.value();
}

// The base class acts first and its level is what is returned; the steps here add to its handling
// and do not change the outcome.
int CorrectionWindow::TakeAccepted() {
  int level = EmployeeNoveltyWindow::TakeAccepted();
  const int f = field();
  if (f == Feq(kEmployeeCodeEntry)) {
    window().Select(Feq(kNoveltyListControl));
  } else if (f == Feq(kExportButton)) {
    Update();
    if (exporter_)
      ExportList(module(), novelties_, kExportColumns, kBrwNvnCorProcedure, *exporter_);
    else
      ExportList(module(), novelties_, kExportColumns, kBrwNvnCorProcedure);
    // Taking the window's values reads the locator entries back into the
    // employee buffer through their shorter pictures; the buffer that the
    // form sees must hold the highlighted employee as stored.
    employees_.UpdateViewRecord();
  }
  return level;
}

// Shared by both entry points. The window lives on this stack frame, so its tables are closed
// before control returns to the hub.
void Run(Module& module, ThreadContext& thread, const ListExporter* exporter) {
  CorrectionWindow window(module, thread, exporter);
  thread.GlobalResponse = window.Run();
}

}  // namespace

void VepaBrwNVNcor(Module& module, ThreadContext& thread) { Run(module, thread, nullptr); }

void VepaBrwNVNcor(Module& module, ThreadContext& thread, const ListExporter& exporter) {
  Run(module, thread, &exporter);
}

}  // namespace koru
