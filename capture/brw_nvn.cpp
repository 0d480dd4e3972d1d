/*
 * Runs a window with two linked lists: the employees of a payroll, and below them the novelties of
 * the highlighted employee, which a separate form inserts, changes and deletes. Init sets it up in
 * a fixed order: rights, tables, controls, payroll context in the table buffers, the opening of
 * the window, fields and sort orders, user variables, and last the filters and permitted actions.
 * A record travels from its table buffer through the field pairs into a row group, then into a
 * queue that the list shows by field position. The EMP buffer is the shared link: the novelty
 * range reads its employee code, the row checks read its fields, and the form sees it too. While
 * the lists load, EmployeeCheck and NoveltyCheck decide which rows appear.
 */
#include "capture/brw_nvn.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "capture/employee_novelty_window.h"
#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/empv.h"
#include "model/emv.h"
#include "model/lqe.h"
#include "model/nvn.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The novelty form, which the novelty list runs for its actions.
constexpr std::string_view kFrmNvn = "Vepa:FrmNVN";
// Ties the novelty list to its form: AskProcedure and AddUpdateProcedure in Init must be given the
// same number, or the list's actions would not reach the form registered here.
constexpr uint16_t kFormNumber = 1;

// Controls.
constexpr std::string_view kInsert = "?Insert";
constexpr std::string_view kChange = "?Change";
constexpr std::string_view kDelete = "?Delete";
constexpr std::string_view kClose = "?Close";

// The controls that per-control security may hide or disable, in order.
const std::vector<std::string> kSecurable = {"?Close",  "?Help",   "?EvoExportar",  "?Insert",
                                             "?Change", "?Delete", "?EMP:EMPLEADO", "?EMP:APELLIDO"};

// User variables.
constexpr std::string_view kAlphanumeric = "Alfanumerica";
constexpr std::string_view kNumeric = "Numerica";
// The value stored under this key is a batch, compared with GLO.ENVIO in EmployeeCheck; it is not
// a yes/no switch.
constexpr std::string_view kSettlementKey = "Lqe:EnvioDistr";
constexpr std::string_view kSettlementDescription = "Envios para Distribucion de Liquidaciones Defintivas";
constexpr std::string_view kTradeKey = "Vepa:CptoOficio";
constexpr std::string_view kTradeDescription = "Concepto Oficio";
// Serves two variables: read as it stands for FOTO_TIPO, and with the user's code appended for
// that user's own permission.
constexpr std::string_view kPhotoKey = "Emp:Foto";
constexpr std::string_view kPhotoDescription = "Foto del Empleado";
constexpr std::string_view kCompanyKey = "EmpXCia";
constexpr std::string_view kCompanyDescription = "Empleados por Compania";
constexpr std::string_view kPhotoUserDescription = "Verifica si el Usuario puede ver la foto";

// The agreement check of an employee.
constexpr std::string_view kAgreementSql = "SELECT * FROM EMPV  WHERE EMPV.EMPLEADO = ";

// The novelty list's columns as the export hands them over.
constexpr ExportColumn kExportColumns[] = {
    {"Concepto", "@s4"},
    {"Descripción", "@s15"},
    {"Fecha del Periodo de Liquidación", "@d6."},
    {"Horas", "@n-9.2"},
    {"Valor", "@n13.2"},
    {"Centro de Costo", "@s6"},
    {"Departamento", "@s20"},
    {"Division", "@s20"},
    {"Proyecto", "@s20"},
    {"Número del Préstamo", "@s12"},
    {"Cuota del Préstamo", "@s3"},
    {"Moneda", "@s3"},
    {"Fecha Moneda", "@d6."},
    {"Tasa", "@n10.2"},
    {"Convenio", "@s20"},
    {"Concepto", "@s30"},
    {"Consecutivo", "@n010"},
    {"Tipo", "@s2"},
    {"Clase", "@s2"},
    {"Año", "@s4"},
    {"Mes", "@s2"},
    {"Periodo", "@s2"},
    {"Empleado", "@s20"},
    {"Envío", "@s2"},
};

// The rows of the employee list: the shown columns, then the hidden ones.
struct EmployeeRow : FieldGroup {
  // The list columns address these fields by position, 0 for EMPLEADO to 7 for DIVISION, so a
  // field inserted among them would shift the columns after it. Text sizes are one above the
  // longest text held, as 36 for the 35 characters of APENMB.
  EmployeeRow() : FieldGroup("QEMP") {}
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField APENMB{this, "APENMB", 36};
  DateField F_ANTIGUEDAD{this, "F_ANTIGUEDAD"};
  DateField F_INGRESO{this, "F_INGRESO"};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField AREA{this, "AREA", 21};
  CStringField OFICIO{this, "OFICIO", 21};
  CStringField DIVISION{this, "DIVISION", 21};
  // From here on the positions are 8 and above, which no list column uses, so these values travel
  // with the row unseen.
  CStringField APELLIDO{this, "APELLIDO", 161};
  CStringField NOMBRE{this, "NOMBRE", 161};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
};

// The rows of the novelty list: the 24 shown columns in order (the export
// reads them by position), then the row's identity, hidden.
struct NoveltyRow : FieldGroup {
  // Three lists must stay in step: these fields, kExportColumns and the column numbers in
  // DefineWindow. TASA, for instance, is position 13 in all three; moving it here alone would put
  // another field's value under the "Tasa" heading.
  NoveltyRow() : FieldGroup("QNVN") {}
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 16};
  DateField F_P_LIQ{this, "F_P_LIQ"};
  RealField HORAS{this, "HORAS"};
  RealField VALOR{this, "VALOR"};
  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField DPTO{this, "DPTO", 21};
  CStringField DIVISION{this, "DIVISION", 21};
  CStringField PROYECTO{this, "PROYECTO", 21};
  CStringField N_PRESTAMO{this, "N_PRESTAMO", 13};
  CStringField CUOTA_P{this, "CUOTA_P", 4};
  CStringField MONEDA{this, "MONEDA", 4};
  DateField FECHAMONEDA{this, "FECHAMONEDA"};
  RealField TASA{this, "TASA"};
  CStringField CONVENIO{this, "CONVENIO", 21};
  CStringField CPTCONVENIO{this, "CPTCONVENIO", 31};
  RealField NUMERO{this, "NUMERO"};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PERIODO{this, "PERIODO", 3};
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField ENVIO{this, "ENVIO", 3};
  LongField CNSNVN{this, "CNSNVN"};
};

// The tables of the window, in the thread's buffers: the caller's where it
// lent them (the hub's period row, a final settlement), else the window's own.
// The form sees the highlighted employee and novelty, and the period row.
struct Tables {
  // The set must stay the first member: the tables below take it in their initializers, and
  // members are built in the order of declaration.
  Tables(Module& m, ThreadContext& t, Connection& c) : set(m, t, c) {}
  TableSet set;
  ThreadTable<model::NVN> nvn{set, kTableRelation | kTableLent};
  ThreadTable<model::EMP> emp{set, kTableFile | kTableLent};
  ThreadTable<model::CPT> cpt{set, kTableFile};
  ThreadTable<model::EMPV> empv{set, kTableFile};
  ThreadTable<model::EMV> emv{set, kTableFile};
  // Nothing here reads a record into this buffer. EmployeeCheck compares against the row it
  // already holds, so the settlement has to be in place before the employee list loads.
  ThreadTable<model::LQE> lqe{set, kTableBuffer};
  ThreadTable<model::CPR> cpr{set, kTableLent};
};

class NoveltyBrowseWindow;

// The employee list: only the employees of the settlement and of the
// agreement range pass.
class EmployeeBrowse final : public PayrollEmployeeBrowse {
 public:
  explicit EmployeeBrowse(NoveltyBrowseWindow& owner);
  int ValidateRecord() override;

 private:
  NoveltyBrowseWindow& window_;
};

// Owns the tables, both queues and both lists. The lists hold on to rows, queues and buffers that
// belong to this object, so it must stay alive and in place while the window runs.
class NoveltyBrowseWindow : public EmployeeNoveltyWindow {
 public:
  NoveltyBrowseWindow(Module& module, ThreadContext& thread, const ListExporter* exporter)
      : EmployeeNoveltyWindow(module, thread, std::string(kBrwNvnTitle), std::string(kBrwNvnProcedure),
                              kSecurable),
        exporter_(exporter),
        employees_(*this),
        novelties_(*this) {}
  // The tables do not exist when Init stopped at the rights check or found no connection, hence
  // the test. Closing happens in the body, before the members are destroyed.
  ~NoveltyBrowseWindow() override {
    if (tables_) tables_->set.Close();
  }

  int Init() override;
  int TakeAccepted() override;
  // The company, self-service and agreement rules on each novelty row.
  int NoveltyCheck() override;
  // The settlement and agreement rules on each employee row.
  int EmployeeCheck();

 private:
  model::GLO& glo() { return module().GLO; }
  void DefineWindow();
  int OpenTables();
  void ReadVariables();
  // Whether the employee in the EMP buffer holds an agreement of the range;
  // false, after the stop message, when the check could not be made.
  bool EMPLEADO_EN_CONVENIO();
  std::string HighlightedEmployee() override;

  // Not owned; null selects the default export. The caller's exporter has to outlive the window.
  const ListExporter* exporter_;
  // Created in OpenTables rather than in the constructor, because the tables need the thread's
  // connection, which may be absent.
  std::unique_ptr<Tables> tables_;
  bool ended_ = false;  // the clerk ended the procedure at a stop message

  // Window-local state.
  uint8_t company_restriction_ = 0;
  // The batch that stands for final settlements; empty turns the settlement rule of EmployeeCheck
  // off.
  std::string settlement_batch_;

  // Each row group is declared before the queue that is built on it, and the queues before the
  // lists; keep that order, since construction follows it and destruction reverses it.
  EmployeeRow employee_row_;
  Queue employee_queue_{employee_row_};
  NoveltyRow novelty_row_;
  Queue novelty_queue_{novelty_row_};
  // Handed to the novelty list in Init. Declared ahead of that list so that it is destroyed after
  // it.
  StepLocatorClass number_locator_;
  EmployeeBrowse employees_;
  EmployeeNoveltyBrowse novelties_;
};

// Defined after the window class because ValidateRecord calls into it, and at the point where
// EmployeeBrowse is declared the window is just a forward declaration.
EmployeeBrowse::EmployeeBrowse(NoveltyBrowseWindow& owner) : PayrollEmployeeBrowse(owner), window_(owner) {}
int EmployeeBrowse::ValidateRecord() { return window_.EmployeeCheck(); }

// Places the controls before the window opens. Init, the security rules and TakeAccepted look them
// up by the names given here, so a renamed control must be renamed in the constants as well.
void NoveltyBrowseWindow::DefineWindow() {
  Window& w = window();
  model::GLO& g = glo();
  w.width = 420;
  w.height = 300;
  AddPayrollAndPeriod();
  AddPrompt("?GLO:ENVIO:PROMPT", "Envio :", 200, 4);
  AddShown("?GLO:ENVIO", g.ENVIO, "@s2", 230, 4);
  AddShown("?GLO:CONVENIO", g.CONVENIO, "@s12", 250, 4);
  // The third value of a column is the position of its field in EmployeeRow, not its place on the
  // screen.
  AddEmployeeList({
      ListColumn{"Empleado", "", 0, "@s20", 48},
      ListColumn{"Apellidos                Nombre", "", 1, "@s35", 125},
      ListColumn{"Antiguedad", "Fechas", 2, "@d6.", 40},
      ListColumn{"Ingreso", "Fechas", 3, "@d6.", 40},
      ListColumn{"Estado", "", 4, "@s1", 25},
      ListColumn{"Area", "", 5, "@s4", 16},
      ListColumn{"Oficio", "", 6, "@s12", 48},
      ListColumn{"Division", "", 7, "@s20", 80},
  });
  Control& close = w.Add(ControlKind::kButton, std::string(kClose));
  close.text = "Salir";
  close.x = 348;
  close.y = 100;
  close.width = 68;
  close.height = 14;
  Control& help = w.Add(ControlKind::kButton, "?Help");
  help.text = "Ayuda";
  help.x = 348;
  help.y = 118;
  help.width = 68;
  help.height = 14;

  Control& sheet = w.Add(ControlKind::kSheet, "?Sheet1");
  sheet.x = 4;
  sheet.y = 120;
  Control& tab = w.Add(ControlKind::kTab, "?Tab:3", sheet.id());
  tab.text = "Novedades";
  AddButton(kExportButton, kExportButtonText, 8, 134, tab.id());
  Control& novelties = w.Add(ControlKind::kList, std::string(kNoveltyListControl), tab.id());
  novelties.x = 8;
  novelties.y = 150;
  novelties.width = 400;
  novelties.height = 80;  // eight rows a page
  auto column = [](std::string heading, std::string group, size_t field, std::string picture, int width) {
    return ListColumn{std::move(heading), std::move(group), field, std::move(picture), width};
  };
  // The pictures here differ from those of the export on purpose of neither list relying on the
  // other: hours of 7.3333 show four decimals in this list but two, 7.33, in the export, and a
  // cost centre is shown to 20 characters here and to 6 there. A change to one picture does not
  // carry over.
  novelties.columns = {
      column("Concepto", "", 0, "@s4", 20),
      column("Descripción", "", 1, "@s15", 60),
      column("Fecha del Periodo de Liquidación", "", 2, "@d6.", 40),
      column("Horas", "", 3, "@n-15.4", 50),
      column("Valor", "", 4, "@n22.8", 80),
      column("Centro de Costo", "", 5, "@s20", 48),
      column("Departamento", "", 6, "@s20", 48),
      column("Division", "", 7, "@s20", 48),
      column("Proyecto", "", 8, "@s20", 48),
      column("Número del Préstamo", "", 9, "@s12", 48),
      column("Cuota del Préstamo", "", 10, "@s3", 16),
      column("Moneda", "Otra Moneda", 11, "@s3", 20),
      column("Fecha Moneda", "Otra Moneda", 12, "@d6.", 40),
      column("Tasa", "Otra Moneda", 13, "@n10.2", 40),
      column("Convenio", "Del convenio", 14, "@s20", 48),
      column("Concepto", "Del convenio", 15, "@s30", 80),
      column("Consecutivo", "", 16, "@n010", 44),
      column("Tipo", "", 17, "@s2", 16),
      column("Clase", "", 18, "@s2", 16),
      column("Año", "", 19, "@s4", 20),
      column("Mes", "", 20, "@s2", 14),
      column("Periodo", "", 21, "@s2", 14),
      column("Empleado", "", 22, "@s20", 48),
      column("Envío", "", 23, "@s2", 14),
  };
  AddButton(kInsert, kPopupInsertText, 8, 234, tab.id());
  AddButton(kChange, kPopupChangeText, 62, 234, tab.id());
  AddButton(kDelete, kPopupDeleteText, 116, 234, tab.id());

  AddLocatorTabs(254);
}

// Gives back benign or fatal and nothing between, so Init has a single test to make. Without a
// connection it leaves before the tables are created, and Init must then not touch them.
int NoveltyBrowseWindow::OpenTables() {
  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  tables_ = std::make_unique<Tables>(module(), thread(), *conn);
  Tables& t = *tables_;
  // The base window does the shared employee and novelty work on these same buffers, so it is
  // given them here, before Init fills in the payroll context.
  UseTables(t.emp.buffer(), t.nvn.buffer(), t.cpt.file(), t.cpt.buffer(), t.emv.file(), t.emv.buffer());
  // The qualifier is required: the OpenTables without parameters declared in this class hides the
  // inherited one that takes a table set.
  return SecuredWindow::OpenTables(t.set) == kLevelBenign ? kLevelBenign : kLevelFatal;
}

int NoveltyBrowseWindow::Init() {
  int level = CheckRights();
  // A refusal is passed on as it is, before any table is opened or control created.
  if (level != kLevelBenign) return level;
  if (OpenTables() != kLevelBenign) return kLevelFatal;
  DefineWindow();
  CancelControl = Feq(kClose);

  model::GLO& g = glo();
  model::EMP& emp = tables_->emp.buffer();
  model::NVN& nvn = tables_->nvn.buffer();
  // Both buffers get the payroll type and class, and the novelty buffer also year, month, period
  // and batch. The novelty key depends on these values to stay within the current period, so they
  // must be set before the list is loaded.
  emp.TIPO_NOM = g.TIPO_NOM.value();
  emp.CLASE_NOM = g.CLASE_NOM.value();
  nvn.TIPO_NOM = g.TIPO_NOM.value();
  nvn.CLASE_NOM = g.CLASE_NOM.value();
  nvn.ANO = g.ANO.value();
  nvn.MES = g.MES.value();
  nvn.PERIODO = g.PRD.value();
  nvn.ENVIO = g.ENVIO.value();
  // Cleared at each opening so that a value from an earlier run of the window is not carried into
  // this one.
  module().KORU.ULTIMA_F_P_LIQ = 0;

  Connection& conn = tables_->nvn.file().connection();
  // Read ahead of the other variables, and before the employee list is filled, because
  // EmployeeCheck needs it for the first row. The default is empty, which means no settlement
  // rule.
  settlement_batch_ = LEERVSV(conn, ModuleVariableOwner(module()), kSettlementKey, kSettlementDescription,
                              kAlphanumeric, "", thread().errors());

  Window& w = window();
  employees_.Init(kEmployeeListControl, employee_queue_, tables_->emp.file());
  novelties_.Init(kNoveltyListControl, novelty_queue_, tables_->nvn.file());
  w.Open();
  // When the window was requested for viewing, the novelty list is given no buttons to insert,
  // change or delete with.
  if (Request != request::kView) novelties_.SetUpdateControls(kInsert, kChange, kDelete);

  model::ZEB& zeb = module().ZEB;
  // This and the control security must come before the end of Init, where the hidden state of the
  // three buttons decides which menus and actions remain.
  HideButtonsWithoutRights(kInsert, kChange, kDelete);
  ApplyControlSecurity();

  employees_.AddField(emp.EMPLEADO, employee_row_.EMPLEADO);
  // The source is a GLO field, not a field of EMP: the column shows whatever that field holds when
  // the row is filled.
  employees_.AddField(g.APENMB, employee_row_.APENMB);
  employees_.AddField(emp.F_ANTIGUEDAD, employee_row_.F_ANTIGUEDAD);
  employees_.AddField(emp.F_INGRESO, employee_row_.F_INGRESO);
  employees_.AddField(emp.ESTADO, employee_row_.ESTADO);
  employees_.AddField(emp.AREA, employee_row_.AREA);
  employees_.AddField(emp.OFICIO, employee_row_.OFICIO);
  employees_.AddField(emp.DIVISION, employee_row_.DIVISION);
  employees_.AddField(emp.APELLIDO, employee_row_.APELLIDO);
  employees_.AddField(emp.NOMBRE, employee_row_.NOMBRE);
  // Class and type also come from GLO, so they repeat the payroll the window was opened for
  // instead of reading the employee's own.
  employees_.AddField(g.CLASE_NOM, employee_row_.CLASE_NOM);
  employees_.AddField(g.TIPO_NOM, employee_row_.TIPO_NOM);
  AddEmployeeOrders(employees_);

  novelties_.AddField(nvn.CONCEPTO, novelty_row_.CONCEPTO);
  // Not a field of NVN: the base window supplies the concept's description.
  novelties_.AddField(concept_description(), novelty_row_.DESCRIPCION);
  novelties_.AddField(nvn.F_P_LIQ, novelty_row_.F_P_LIQ);
  novelties_.AddField(nvn.HORAS, novelty_row_.HORAS);
  novelties_.AddField(nvn.VALOR, novelty_row_.VALOR);
  novelties_.AddField(nvn.CCOSTO, novelty_row_.CCOSTO);
  novelties_.AddField(nvn.DPTO, novelty_row_.DPTO);
  novelties_.AddField(nvn.DIVISION, novelty_row_.DIVISION);
  novelties_.AddField(nvn.PROYECTO, novelty_row_.PROYECTO);
  novelties_.AddField(nvn.N_PRESTAMO, novelty_row_.N_PRESTAMO);
  novelties_.AddField(nvn.CUOTA_P, novelty_row_.CUOTA_P);
  novelties_.AddField(nvn.MONEDA, novelty_row_.MONEDA);
  novelties_.AddField(nvn.FECHAMONEDA, novelty_row_.FECHAMONEDA);
  novelties_.AddField(nvn.TASA, novelty_row_.TASA);
  novelties_.AddField(nvn.CONVENIO, novelty_row_.CONVENIO);
  novelties_.AddField(nvn.CPTCONVENIO, novelty_row_.CPTCONVENIO);
  novelties_.AddField(nvn.NUMERO, novelty_row_.NUMERO);
  novelties_.AddField(nvn.TIPO_NOM, novelty_row_.TIPO_NOM);
  novelties_.AddField(nvn.CLASE_NOM, novelty_row_.CLASE_NOM);
  novelties_.AddField(nvn.ANO, novelty_row_.ANO);
  novelties_.AddField(nvn.MES, novelty_row_.MES);
  novelties_.AddField(nvn.PERIODO, novelty_row_.PERIODO);
  novelties_.AddField(nvn.EMPLEADO, novelty_row_.EMPLEADO);
  novelties_.AddField(nvn.ENVIO, novelty_row_.ENVIO);
  novelties_.AddField(nvn.CNSNVN, novelty_row_.CNSNVN);
  // The key's leading components keep the payroll context set above.
  novelties_.AddSortOrder(nvn.NVNLLAVE1);
  // This links the two lists. The range refers to the employee code in the EMP buffer, so the
  // novelties follow the employee that buffer holds; anything that overwrites the buffer must put
  // the highlighted employee back.
  novelties_.AddRange(nvn.EMPLEADO, emp.EMPLEADO);
  number_locator_.Init(nvn.NUMERO);
  novelties_.AddLocator(number_locator_);
  novelties_.AskProcedure = kFormNumber;
  AddUpdateProcedure(kFormNumber, std::string(kFrmNvn));

  // Has to precede the next line: until the variables are read, company_restriction_ is still 0
  // and the employee filter would be built without it.
  ReadVariables();
  FilterEmployees(employees_, company_restriction_);

  // Context menus and actions follow the buttons and the rights.
  bool any_hidden = w[kInsert].hidden() || w[kChange].hidden() || w[kDelete].hidden();
  // The menus are all or nothing: one hidden button or one missing right removes them from both
  // lists, even if the other actions remain allowed.
  if (any_hidden || zeb.A_ADI.value() == 0 || zeb.A_MOD.value() == 0 || zeb.A_BOR.value() == 0) {
    employees_.RemovePopup();
    novelties_.RemovePopup();
  }
  // Rights take away an action just when rights_sum() is above 0; otherwise a hidden button alone
  // does. With a sum above 0, A_ADI = 1, A_MOD = 0, A_BOR = 1 and no button hidden for another
  // reason, changing is switched off while inserting and deleting stay.
  bool by_rights = rights_sum() > 0;
  if ((by_rights && zeb.A_ADI.value() == 0) || w[kInsert].hidden()) novelties_.InsertControl = 0;
  if ((by_rights && zeb.A_MOD.value() == 0) || w[kChange].hidden()) novelties_.ChangeControl = 0;
  if ((by_rights && zeb.A_BOR.value() == 0) || w[kDelete].hidden()) novelties_.DeleteControl = 0;
  return kLevelBenign;
}

// Reads the settings that the window keeps for itself and those it leaves in KORU and GLO, where
// code outside the window can see them. The settlement batch is not among them; Init reads it
// earlier.
void NoveltyBrowseWindow::ReadVariables() {
  model::GLO& g = glo();
  Connection& conn = tables_->nvn.file().connection();
  ErrorStatus& status = thread().errors();
  VariableOwner owner = ModuleVariableOwner(module());
  module().KORU.CPTO_OFICIO =
      AsByte(LEERVSV(conn, owner, kTradeKey, kTradeDescription, kAlphanumeric, "", status));
  g.FOTO_TIPO = LEERVSV(conn, owner, kPhotoKey, kPhotoDescription, kAlphanumeric, "", status);
  // The default "0" leaves the company rule off, so novelties are then not compared with the
  // current company.
  company_restriction_ =
      AsByte(LEERVSV(conn, owner, kCompanyKey, kCompanyDescription, kNumeric, "0", status));
  // With no photo type set there is nothing to show, so the answer is "N" and the user's own
  // variable is not consulted.
  if (Clip(g.FOTO_TIPO.value()).empty()) {
    g.FOTO_VER = "N";
  } else {
    // For user DEMO the key becomes "Emp:FotoDEMO". The default "S" lets a user without a setting
    // of their own see the photo.
    g.FOTO_VER = LEERVSV(conn, owner, std::string(kPhotoKey) + Clip(g.USUARIO.value()), kPhotoUserDescription,
                         kAlphanumeric, "S", status);
  }
}

// Runs for the employee in the EMP buffer. kFiltered skips this row and goes on to the next, while
// kOutOfRange ends the load. The settlement test comes first because it needs no query, unlike the
// agreement test.
int NoveltyBrowseWindow::EmployeeCheck() {
  // Once the clerk has ended the procedure, further rows must not run the query again and bring up
  // the same stop message.
  if (ended_) return record::kOutOfRange;
  model::GLO& g = glo();
  const model::EMP& emp = tables_->emp.buffer();
  std::string settlement = Comparable(settlement_batch_);
  // If the settlement batch is "09" and GLO.ENVIO is "09", just the employee in the LQE buffer
  // passes; with GLO.ENVIO "01", or no settlement batch, this test lets the row through.
  if (!settlement.empty() && Comparable(g.ENVIO.value()) == settlement &&
      Comparable(emp.EMPLEADO.value()) != Comparable(tables_->lqe.buffer().EMPLEADO.value()))
    return record::kFiltered;
  // False has two meanings here, no agreement or a failed check, so ended_ is looked at again to
  // tell a skipped row from the end of the load.
  if (!EMPLEADO_EN_CONVENIO()) return ended_ ? record::kOutOfRange : record::kFiltered;
  return record::kOk;
}

// With IND_CONVENIO at 0 every employee qualifies and no query is made. Otherwise this costs one
// query for each employee tested, and both ends of the range count as inside it.
bool NoveltyBrowseWindow::EMPLEADO_EN_CONVENIO() {
  model::GLO& g = glo();
  if (AsNumber(g.IND_CONVENIO.value()) == 0) return true;
  const model::EMP& emp = tables_->emp.buffer();
  std::string sql = std::string(kAgreementSql) + FNSQLFMT(emp.EMPLEADO) + " AND " +
                    "EMPV.CONVENIO  >= " + FNSQLFMT(g.CONVENIO) + " AND " +
                    "EMPV.CONVENIO <= " + FNSQLFMT(g.CONVENIO_H);
  FileManager& empv = tables_->empv.file();
  ErrorStatus& status = thread().errors();
  // Clears an error left by earlier work, so that the stop message below reports this statement.
  status.Clear();
  // Starts as fatal so that a statement refused by SetSql, where Next is not called, takes the
  // same path as a failed read.
  int read = kLevelFatal;
  if (empv.SetSql(Clip(sql))) read = empv.Next();
  // Ends the statement on success and failure alike, before any of the returns below, so the next
  // employee starts with the file free.
  empv.EndSql();  // only the first row counts
  if (read == kLevelBenign) return true;
  // Notify means that the query ran and found no row: an ordinary answer, which must not raise the
  // stop message.
  if (read == kLevelNotify) return false;
  // The stop message: the statement goes to the clipboard; the clerk goes
  // on (the employee is not listed) or ends the procedure.
  if (StopOnSqlError(*this, kBrwNvnProcedure, status, Clip(sql))) {
    // Posting the close just queues it, and the list goes on loading in the meantime; the flag is
    // what makes EmployeeCheck stop at once.
    ended_ = true;
    window().Post(event::kCloseWindow);
  }
  return false;
}

int NoveltyBrowseWindow::NoveltyCheck() {
  model::GLO& g = glo();
  const model::EMP& emp = tables_->emp.buffer();
  const model::NVN& nvn = tables_->nvn.buffer();
  // The company compared is that of the employee in the EMP buffer, not one of the novelty, so the
  // rule shows or hides all of an employee's novelties together. Trailing spaces do not count.
  if (company_restriction_ != 0 && Clip(emp.CDGCIA.value()) != Clip(g.COMPANIA.value()))
    return record::kFiltered;
  if (!NoveltyShown()) return record::kFiltered;
  // Applies for the value 1 exactly, whereas the employee check is active for any value but 0.
  if (AsNumber(g.IND_CONVENIO.value()) == 1) {
    // The bounds are inclusive and compared as text: with a range of "10" to "20", "15" stays and
    // "25" is filtered. A novelty with a blank agreement falls below a nonblank lower bound and is
    // filtered too.
    std::string agreement = Comparable(nvn.CONVENIO.value());
    if (agreement < Comparable(g.CONVENIO.value()) || agreement > Comparable(g.CONVENIO_H.value()))
      return record::kFiltered;
  }
  return record::kOk;
}

// Positions in the queue count from 1, and 0 means that no row is selected, which gives an empty
// code. Get loads the row into employee_row_, replacing what the group held.
std::string NoveltyBrowseWindow::HighlightedEmployee() {
  if (employees_.selected() == 0) return "";
  employee_queue_.Get(employees_.selected());
  return employee_row_.EMPLEADO.value();
}

// The base window handles the event first and its level is what is returned; the steps here add to
// that and do not change the result.
int NoveltyBrowseWindow::TakeAccepted() {
  int level = EmployeeNoveltyWindow::TakeAccepted();
  const int f = field();
  // After a code has been entered to find an employee, the focus moves to that employee's
  // novelties so the clerk can go on from there.
  if (f == Feq(kEmployeeCodeEntry)) {
    window().Select(Feq(kNoveltyListControl));
  } else if (f == Feq(kInsert)) {
    Update();
    window().Select(Feq(kNoveltyListControl));
  } else if (f == Feq(kExportButton)) {
    // Both branches export the same rows and columns; they differ in who writes the result.
    if (exporter_)
      ExportList(module(), novelties_, kExportColumns, kBrwNvnProcedure, *exporter_);
    else
      ExportList(module(), novelties_, kExportColumns, kBrwNvnProcedure);
  }
  // Taking the window's values reads the locator entries back into the
  // employee buffer through their shorter pictures; the buffer that the form
  // sees must hold the highlighted employee as stored.
  if (f == Feq(kInsert) || f == Feq(kExportButton)) employees_.UpdateViewRecord();
  return level;
}

// Blocks until the window closes, which is why a plain pointer to the exporter is enough. The
// response is stored before the window's destructor closes the tables.
void Run(Module& module, ThreadContext& thread, const ListExporter* exporter) {
  NoveltyBrowseWindow window(module, thread, exporter);
  thread.GlobalResponse = window.Run();
}

}  // namespace

void VepaBrwNVN(Module& module, ThreadContext& thread) { Run(module, thread, nullptr); }

// The exporter is used by reference during the call and not kept afterwards.
void VepaBrwNVN(Module& module, ThreadContext& thread, const ListExporter& exporter) {
  Run(module, thread, &exporter);
}

}  // namespace koru
