#include "capture/brw_nvn_cor.h"

#include <memory>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/ahe.h"
#include "model/axe.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/emv.h"
#include "model/nvn.h"
#include "model/vsv.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/runtime/field.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The novelty form, which the novelty list runs for its actions.
constexpr std::string_view kFrmNvn = "Vepa:FrmNVN";
constexpr uint16_t kFormNumber = 1;

// Controls.
constexpr std::string_view kEmployeeList = "?Browse:1";
constexpr std::string_view kNoveltyList = "?List";
constexpr std::string_view kPhoto = "?IMAGE1";
constexpr std::string_view kLocatorSheet = "?CurrentTab";
constexpr std::string_view kByCodeTab = "?Tab:1";
constexpr std::string_view kBySurnameTab = "?Tab:2";
constexpr std::string_view kCodeEntry = "?EMP:EMPLEADO";
constexpr std::string_view kSurnameEntry = "?EMP:APELLIDO";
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

class CorrectionWindow;

class EmployeeBrowse final : public BrowseClass {
 public:
  explicit EmployeeBrowse(CorrectionWindow& owner);
  void SetQueueRecord() override;
  int ResetSort(bool force) override;

 private:
  CorrectionWindow& owner_;
};

class NoveltyBrowse final : public BrowseClass {
 public:
  explicit NoveltyBrowse(CorrectionWindow& owner);
  int ValidateRecord() override;
  void SetQueueRecord() override;
  int Fetch(FillDirection direction, size_t count) override;

 private:
  CorrectionWindow& owner_;
};

class CorrectionWindow : public SecuredWindow {
 public:
  CorrectionWindow(Module& module, ThreadContext& thread, const ListExporter* exporter)
      : SecuredWindow(module, thread, std::string(kBrwNvnCorTitle), std::string(kBrwNvnCorProcedure),
                      kSecurable),
        exporter_(exporter),
        employees_(*this),
        novelties_(*this) {}

  int Init() override;
  int TakeEvent() override;
  int TakeAccepted() override;
  int TakeWindowEvent() override;

 private:
  friend class EmployeeBrowse;
  friend class NoveltyBrowse;

  model::GLO& glo() { return module().GLO; }
  void DefineWindow();
  void FILTRO_EMP();
  void ShowPhoto();
  bool BySurname();

  const ListExporter* exporter_;
  std::unique_ptr<Tables> tables_;
  std::unique_ptr<ConceptDescriptions> concepts_;
  // Whether the rows being read need the self-service row check: false
  // when the clerk has no self-service rule, which every row would pass.
  bool check_self_service_ = true;
  EmployeeListSettings settings_;
  // The concept's description as the novelty list shows it.
  struct LOC : FieldGroup {
    LOC() : FieldGroup("LOC") {}
    CStringField DESCPT{this, "DESCPT", 16};
  } loc_;

  EmployeeRow employee_row_;
  Queue employee_queue_{employee_row_};
  NoveltyRow novelty_row_;
  Queue novelty_queue_{novelty_row_};
  EntryLocatorClass surname_locator_;
  EntryLocatorClass code_locator_;
  StepLocatorClass concept_locator_;
  EmployeeBrowse employees_;
  NoveltyBrowse novelties_;
};

EmployeeBrowse::EmployeeBrowse(CorrectionWindow& owner) : BrowseClass(owner), owner_(owner) {}
void EmployeeBrowse::SetQueueRecord() {
  const model::EMP& emp = owner_.tables_->emp.buffer();
  owner_.glo().APENMB = Utf8Prefix(Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value()), 35);
  BrowseClass::SetQueueRecord();
}
int EmployeeBrowse::ResetSort(bool force) { return SetSort(owner_.BySurname() ? 1 : 2, force); }

NoveltyBrowse::NoveltyBrowse(CorrectionWindow& owner) : BrowseClass(owner), owner_(owner) {}

// The window changes and deletes what it lists, so each novelty passes the
// clerk's self-service rules, as in the novelty browse.
int NoveltyBrowse::ValidateRecord() {
  int verdict = BrowseClass::ValidateRecord();
  if (verdict != record::kOk || !owner_.check_self_service_) return verdict;
  Tables& t = *owner_.tables_;
  return NoveltyShownBySelfService(t.nvn.file().connection(), owner_.module(),
                                   t.emp.buffer().EMPLEADO.value(), t.nvn.buffer().CONCEPTO.value(),
                                   owner_.thread().errors())
             ? record::kOk
             : record::kFiltered;
}

void NoveltyBrowse::SetQueueRecord() {
  Tables& t = *owner_.tables_;
  owner_.concepts_->Read(t.nvn.buffer().CONCEPTO.value());
  owner_.loc_.DESCPT = Sub(t.cpt.buffer().DESCRIPCION.value(), 1, 15);
  BrowseClass::SetQueueRecord();
}

int NoveltyBrowse::Fetch(FillDirection direction, size_t count) {
  // The clerk's rules are read once a reading, not once a row.
  owner_.check_self_service_ =
      HasSelfServiceRules(owner_.tables_->nvn.file().connection(), owner_.glo(), owner_.thread().errors());
  owner_.concepts_->Clear();
  int level = BrowseClass::Fetch(direction, count);
  owner_.concepts_->Clear();
  return level;
}

void CorrectionWindow::DefineWindow() {
  Window& w = window();
  model::GLO& g = glo();
  model::EMP& emp = tables_->emp.buffer();
  w.width = 420;
  w.height = 300;
  auto prompt = [&](std::string label, std::string text, int x, int y, int parent = 0) {
    Control& c = w.Add(ControlKind::kPrompt, std::move(label), parent);
    c.text = std::move(text);
    c.x = x;
    c.y = y;
  };
  auto shown = [&](std::string label, Field& use, std::string picture, int x, int y) {
    Control& c = w.Add(ControlKind::kString, std::move(label));
    c.use = &use;
    c.picture = std::move(picture);
    c.x = x;
    c.y = y;
  };
  auto button = [&](std::string_view label, std::string_view text, int x, int y, int parent = 0) {
    Control& c = w.Add(ControlKind::kButton, std::string(label), parent);
    c.text = std::string(text);
    c.x = x;
    c.y = y;
    c.width = 50;
    c.height = 14;
  };
  prompt("?GLO:TIPO_NOM:PROMPT", "Nómina :", 4, 4);
  shown("?GLO:TIPO_NOM", g.TIPO_NOM, "@s4", 40, 4);
  shown("?GLO:CLASE_NOM", g.CLASE_NOM, "@s4", 62, 4);
  prompt("?GLO:ANO:PROMPT", "Período :", 100, 4);
  shown("?GLO:ANO", g.ANO, "@s4", 136, 4);
  shown("?GLO:MES", g.MES, "@s2", 158, 4);
  shown("?GLO:PRD", g.PRD, "@s2", 172, 4);

  Control& photo = w.Add(ControlKind::kImage, std::string(kPhoto));
  photo.x = 348;
  photo.y = 16;
  photo.width = 68;
  photo.height = 80;
  Control& employees = w.Add(ControlKind::kList, std::string(kEmployeeList));
  employees.x = 4;
  employees.y = 16;
  employees.width = 340;
  employees.height = 100;  // ten rows a page
  employees.tip = "Consultando Empleados";
  employees.columns = {
      ListColumn{"Empleado", "", 0, "@s12", 48},
      ListColumn{"Apellidos                Nombre", "", 1, "@s35", 125},
      ListColumn{"Antiguedad", "Fechas", 2, "@d6.", 40},
      ListColumn{"Ingreso", "Fechas", 3, "@d6.", 40},
      ListColumn{"Estado", "", 4, "@s1", 25},
      ListColumn{"Area", "", 5, "@s4", 16},
      ListColumn{"Oficio", "", 6, "@s12", 48},
  };

  Control& locators = w.Add(ControlKind::kSheet, std::string(kLocatorSheet));
  locators.x = 4;
  locators.y = 120;
  Control& by_code = w.Add(ControlKind::kTab, std::string(kByCodeTab), locators.id());
  by_code.text = "Por Empleado";
  prompt("?EMP:EMPLEADO:PROMPT", "Empleado :", 8, 136, by_code.id());
  Control& code = w.Add(ControlKind::kEntry, std::string(kCodeEntry), by_code.id());
  code.use = &emp.EMPLEADO;
  code.picture = "@s20";
  code.tip = "Código asignado al Empleado";
  code.x = 50;
  code.y = 136;
  Control& by_surname = w.Add(ControlKind::kTab, std::string(kBySurnameTab), locators.id());
  by_surname.text = "Por Apellido";
  prompt("?EMP:APELLIDO:PROMPT", "Apellido :", 8, 136, by_surname.id());
  Control& surname = w.Add(ControlKind::kEntry, std::string(kSurnameEntry), by_surname.id());
  surname.use = &emp.APELLIDO;
  surname.picture = "@s25";
  surname.tip = "Apellido";
  surname.x = 50;
  surname.y = 136;

  Control& sheet = w.Add(ControlKind::kSheet, "?Sheet1");
  sheet.x = 4;
  sheet.y = 156;
  Control& tab = w.Add(ControlKind::kTab, "?Tab:3", sheet.id());
  tab.text = "Novedades";
  button(kExportButton, kExportButtonText, 8, 170, tab.id());
  Control& novelties = w.Add(ControlKind::kList, std::string(kNoveltyList), tab.id());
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
  button(kChange, kPopupChangeText, 8, 270, tab.id());
  button(kDelete, kPopupDeleteText, 62, 270, tab.id());
  button(kClose, "Salir", 348, 100);
  button(kHelp, "Ayuda", 348, 118);
}

int CorrectionWindow::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  tables_ = std::make_unique<Tables>(module(), thread(), *conn);
  concepts_ = std::make_unique<ConceptDescriptions>(tables_->cpt.file(), tables_->cpt.buffer());
  if (OpenTables(tables_->set) != kLevelBenign) return kLevelFatal;
  DefineWindow();
  CancelControl = Feq(kClose);

  model::GLO& g = glo();
  model::EMP& emp = tables_->emp.buffer();
  model::NVN& nvn = tables_->nvn.buffer();
  emp.TIPO_NOM = g.TIPO_NOM.value();
  emp.CLASE_NOM = g.CLASE_NOM.value();
  nvn.TIPO_NOM = g.TIPO_NOM.value();
  nvn.CLASE_NOM = g.CLASE_NOM.value();
  nvn.ANO = g.ANO.value();
  nvn.MES = g.MES.value();
  nvn.PERIODO = g.PRD.value();

  Window& w = window();
  employees_.Init(kEmployeeList, employee_queue_, tables_->emp.file());
  novelties_.Init(kNoveltyList, novelty_queue_, tables_->nvn.file());
  if (Request != request::kView) novelties_.SetUpdateControls("", kChange, kDelete);
  w.Open();

  settings_ = ReadEmployeeListSettings(*conn, module(), thread().errors());

  model::ZEB& zeb = module().ZEB;
  if (rights_sum() > 0) {
    w[kChange].SetHidden(zeb.A_MOD.value() == 0);
    w[kDelete].SetHidden(zeb.A_BOR.value() == 0);
  }
  ApplyControlSecurity();

  employees_.AddSortOrder(emp.EMPLLAVE5);
  surname_locator_.Init(emp.APELLIDO, w[kSurnameEntry]);
  employees_.AddLocator(surname_locator_);
  employees_.AddSortOrder(emp.EMPLLAVE);
  code_locator_.Init(emp.EMPLEADO, w[kCodeEntry]);
  employees_.AddLocator(code_locator_);
  Field* employee_sources[] = {&emp.EMPLEADO, &g.APENMB,   &emp.F_ANTIGUEDAD, &emp.F_INGRESO,
                               &emp.ESTADO,   &emp.AREA,   &emp.OFICIO,       &emp.APELLIDO,
                               &emp.NOMBRE,   &g.TIPO_NOM, &g.CLASE_NOM};
  for (size_t i = 0; i < employee_row_.fields().size(); ++i)
    employees_.AddField(*employee_sources[i], *employee_row_.fields()[i]);

  // The key's leading components keep the period set above; every batch
  // of the period is listed.
  novelties_.AddSortOrder(nvn.NVNLLAVE2);
  novelties_.AddRange(nvn.EMPLEADO, emp.EMPLEADO);
  concept_locator_.Init(nvn.CONCEPTO);
  novelties_.AddLocator(concept_locator_);
  Field* novelty_sources[] = {&nvn.ENVIO,    &nvn.CONCEPTO,  &loc_.DESCPT,    &nvn.F_P_LIQ, &nvn.HORAS,
                              &nvn.VALOR,    &nvn.CCOSTO,    &nvn.N_PRESTAMO, &nvn.CUOTA_P, &nvn.CNSNVN,
                              &nvn.TIPO_NOM, &nvn.CLASE_NOM, &nvn.ANO,        &nvn.MES,     &nvn.PERIODO,
                              &nvn.EMPLEADO, &nvn.NUMERO};
  for (size_t i = 0; i < novelty_row_.fields().size(); ++i)
    novelties_.AddField(*novelty_sources[i], *novelty_row_.fields()[i]);
  novelties_.AskProcedure = kFormNumber;
  AddUpdateProcedure(kFormNumber, std::string(kFrmNvn));

  FILTRO_EMP();

  // Context menus and actions follow the buttons and the rights: nothing is
  // inserted here, so the insert right alone decides the menus.
  bool any_hidden = w[kChange].hidden() || w[kDelete].hidden();
  bool by_rights = rights_sum() > 0;
  for (BrowseClass* list : {static_cast<BrowseClass*>(&employees_), static_cast<BrowseClass*>(&novelties_)}) {
    if (by_rights && zeb.A_ADI.value() == 0) list->InsertControl = 0;
    if (by_rights && zeb.A_MOD.value() == 0) list->ChangeControl = 0;
    if (by_rights && zeb.A_BOR.value() == 0) list->DeleteControl = 0;
    if (any_hidden || zeb.A_ADI.value() == 0 || zeb.A_MOD.value() == 0 || zeb.A_BOR.value() == 0)
      list->RemovePopup();
    if (w[kChange].hidden()) list->ChangeControl = 0;
    if (w[kDelete].hidden()) list->DeleteControl = 0;
  }
  return kLevelBenign;
}

void CorrectionWindow::FILTRO_EMP() {
  // A refused filter stays set, self-service condition included: the list
  // then shows no employee and the error, never the rows the condition hides.
  employees_.SetSqlFilter(PayrollEmployeeFilter(tables_->emp.file().connection(), module(),
                                                settings_.by_company, thread().errors()));
  Reset(true);
}

bool CorrectionWindow::BySurname() {
  const Control* sheet = window().Find(kLocatorSheet);
  return sheet && sheet->selected_tab == Feq(kBySurnameTab);
}

void CorrectionWindow::ShowPhoto() {
  // The photo follows the employee list's highlighted row.
  std::string employee;
  if (employees_.selected() > 0) {
    employee_queue_.Get(employees_.selected());
    employee = employee_row_.EMPLEADO.value();
  }
  ShowEmployeePhoto(tables_->emv.file(), tables_->emv.buffer(), glo(), employee, window()[kPhoto]);
  window().Display();
}

int CorrectionWindow::TakeEvent() {
  int level = SecuredWindow::TakeEvent();
  if (event_id() == event::kCloseWindow || !window().is_open()) return level;
  // The novelty list follows the highlighted employee, however it was
  // reached (a pick, a locator, a page); then the photo follows too.
  Reset(false);
  ShowPhoto();
  return level;
}

int CorrectionWindow::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  const int f = field();
  if (f == Feq(kCodeEntry)) {
    window().Select(Feq(kNoveltyList));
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

int CorrectionWindow::TakeWindowEvent() {
  int level = SecuredWindow::TakeWindowEvent();
  if (event_id() == event::kOpenWindow) window().Select(Feq(kCodeEntry));
  return level;
}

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
