/*
 * Runs a window that lists a payroll's employees, the highlighted one's photo and novelty rows,
 * with one locator tab for the code and one for the surname. The two browses call back into the
 * window, which holds the record buffers, the concept rows already read and the self-service flag.
 * UseTables must come first, since most of the other methods follow the pointers it stores, and
 * AddLocatorTabs must precede AddEmployeeOrders, which looks up its entries.
 */
#include "capture/employee_novelty_window.h"

#include "platform/dufe/o_verselfsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kLocatorSheet = "?CurrentTab";
constexpr std::string_view kByCodeTab = "?Tab:1";
constexpr std::string_view kBySurnameTab = "?Tab:2";

}  // namespace

PayrollEmployeeBrowse::PayrollEmployeeBrowse(EmployeeNoveltyWindow& owner)
    : BrowseClass(owner), owner_(owner) {}

// The name is composed before the base call, so that GLO:APENMB already belongs to this employee
// when the queue row is filled.
void PayrollEmployeeBrowse::SetQueueRecord() {
  SetEmployeeName(owner_.module().GLO, owner_.emp_buffer());
  BrowseClass::SetQueueRecord();
}

// The numbers follow the sequence in which AddEmployeeOrders adds the orders: 1 is EMPLLAVE5 with
// the surname locator, 2 is EMPLLAVE with the code locator. Changing that sequence means changing
// them here.
int PayrollEmployeeBrowse::ResetSort(bool force) { return SetSort(owner_.BySurname() ? 1 : 2, force); }

EmployeeNoveltyBrowse::EmployeeNoveltyBrowse(EmployeeNoveltyWindow& owner)
    : BrowseClass(owner), owner_(owner) {}

int EmployeeNoveltyBrowse::ValidateRecord() {
  int verdict = BrowseClass::ValidateRecord();
  // The base verdict comes first: NoveltyCheck is asked only about a row the base accepts, and a
  // rejection by the base is returned unchanged.
  return verdict != record::kOk ? verdict : owner_.NoveltyCheck();
}

void EmployeeNoveltyBrowse::SetQueueRecord() {
  // Must precede the base call, which would otherwise fill the row with the description of the row
  // before.
  owner_.DescribeNovelty();
  BrowseClass::SetQueueRecord();
}

int EmployeeNoveltyBrowse::Fetch(FillDirection direction, size_t count) {
  owner_.BeginReading();
  int level = BrowseClass::Fetch(direction, count);
  // The second call drops the concepts kept for this page, so a row described outside a fetch is
  // read from the table again and not from an old copy.
  owner_.BeginReading();
  return level;
}

EmployeeNoveltyWindow::EmployeeNoveltyWindow(Module& module, ThreadContext& thread, std::string title,
                                             std::string key, std::vector<std::string> securable)
    : SecuredWindow(module, thread, std::move(title), std::move(key), std::move(securable)) {}

// Only addresses are kept, so the buffers and files must outlive the window's use of them. `cpt`
// has to be the buffer of `cpt_file`: RowsReadOnce fills the file's buffer, and DescribeNovelty
// then reads the description through `cpt`.
void EmployeeNoveltyWindow::UseTables(model::EMP& emp, model::NVN& nvn, FileManager& cpt_file,
                                      model::CPT& cpt, FileManager& emv_file, model::EMV& emv) {
  conn_ = &emv_file.connection();
  emp_ = &emp;
  nvn_ = &nvn;
  concepts_ = std::make_unique<RowsReadOnce>(cpt_file);
  emv_file_ = &emv_file;
  emv_ = &emv;
  cpt_ = &cpt;
}

void EmployeeNoveltyWindow::BeginReading() {
  // Asked once a reading, so that without self-service rules NoveltyShown lets each row pass with
  // no query of its own.
  check_self_service_ = HasSelfServiceRules(*conn_, module().GLO, thread().errors());
  concepts_->Clear();
}

bool EmployeeNoveltyWindow::NoveltyShown() {
  // The employee is taken from the EMP buffer and not from the novelty, so that buffer must hold
  // the employee whose novelties are being read.
  return !check_self_service_ || NoveltyShownBySelfService(*conn_, module(), emp_->EMPLEADO.value(),
                                                           nvn_->CONCEPTO.value(), thread().errors());
}

void EmployeeNoveltyWindow::DescribeNovelty() {
  // A page's rows share a few concepts: each is read once a reading.
  concepts_->Read(nvn_->CONCEPTO.value());
  // Keeps the first 15 characters. An unknown concept gives a blank description, because Read
  // clears the buffer when it finds no row.
  loc_.DESCRIPCION = Sub(cpt_->DESCRIPCION.value(), 1, 15);
}

void EmployeeNoveltyWindow::AddPrompt(std::string label, std::string text, int x, int y, int parent) {
  Control& c = window().Add(ControlKind::kPrompt, std::move(label), parent);
  c.text = std::move(text);
  c.x = x;
  c.y = y;
}

void EmployeeNoveltyWindow::AddShown(std::string label, Field& use, std::string picture, int x, int y) {
  Control& c = window().Add(ControlKind::kString, std::move(label));
  // The control keeps the field's address, so the field must live as long as the control.
  c.use = &use;
  c.picture = std::move(picture);
  c.x = x;
  c.y = y;
}

void EmployeeNoveltyWindow::AddButton(std::string_view label, std::string_view text, int x, int y,
                                      int parent) {
  Control& c = window().Add(ControlKind::kButton, std::string(label), parent);
  c.text = std::string(text);
  c.x = x;
  c.y = y;
  c.width = 50;
  c.height = 14;
}

void EmployeeNoveltyWindow::AddPayrollAndPeriod() {
  model::GLO& g = module().GLO;
  AddPrompt("?GLO:TIPO_NOM:PROMPT", "Nómina :", 4, 4);
  AddShown("?GLO:TIPO_NOM", g.TIPO_NOM, "@s4", 40, 4);
  AddShown("?GLO:CLASE_NOM", g.CLASE_NOM, "@s4", 62, 4);
  AddPrompt("?GLO:ANO:PROMPT", "Período :", 100, 4);
  AddShown("?GLO:ANO", g.ANO, "@s4", 136, 4);
  AddShown("?GLO:MES", g.MES, "@s2", 158, 4);
  AddShown("?GLO:PRD", g.PRD, "@s2", 172, 4);
}

void EmployeeNoveltyWindow::AddEmployeeList(std::vector<ListColumn> columns) {
  Window& w = window();
  Control& employees = w.Add(ControlKind::kList, std::string(kEmployeeListControl));
  employees.x = 4;
  employees.y = 16;
  employees.width = 340;
  employees.height = 100;  // ten rows a page
  employees.tip = "Consultando Empleados";
  employees.columns = std::move(columns);
  Control& photo = w.Add(ControlKind::kImage, std::string(kEmployeePhotoControl));
  // The list ends at 4 + 340 = 344, which leaves a gap of 4 before the photo.
  photo.x = 348;
  photo.y = 16;
  photo.width = 68;
  photo.height = 80;
}

// Both tabs place their prompt and entry at the same height, since one tab shows at a time: with
// `y` 120 both entries stand at 136. The entries edit the EMP buffer's own fields, the same ones
// the locators are later bound to.
void EmployeeNoveltyWindow::AddLocatorTabs(int y) {
  Window& w = window();
  Control& locators = w.Add(ControlKind::kSheet, std::string(kLocatorSheet));
  locators.x = 4;
  locators.y = y;
  Control& by_code = w.Add(ControlKind::kTab, std::string(kByCodeTab), locators.id());
  by_code.text = "Por Empleado";
  AddPrompt("?EMP:EMPLEADO:PROMPT", "Empleado :", 8, y + 16, by_code.id());
  Control& code = w.Add(ControlKind::kEntry, std::string(kEmployeeCodeEntry), by_code.id());
  code.use = &emp_->EMPLEADO;
  code.picture = "@s20";
  code.tip = "Código asignado al Empleado";
  code.x = 50;
  code.y = y + 16;
  Control& by_surname = w.Add(ControlKind::kTab, std::string(kBySurnameTab), locators.id());
  by_surname.text = "Por Apellido";
  AddPrompt("?EMP:APELLIDO:PROMPT", "Apellido :", 8, y + 16, by_surname.id());
  Control& surname = w.Add(ControlKind::kEntry, std::string(kEmployeeSurnameEntry), by_surname.id());
  surname.use = &emp_->APELLIDO;
  surname.picture = "@s25";
  surname.tip = "Apellido";
  surname.x = 50;
  surname.y = y + 16;
}

void EmployeeNoveltyWindow::AddEmployeeOrders(BrowseClass& employees) {
  Window& w = window();
  // Each locator is added right after its sort order, because AddLocator attaches it to the order
  // added last.
  employees.AddSortOrder(emp_->EMPLLAVE5);
  surname_locator_.Init(emp_->APELLIDO, w[kEmployeeSurnameEntry]);
  employees.AddLocator(surname_locator_);
  employees.AddSortOrder(emp_->EMPLLAVE);
  code_locator_.Init(emp_->EMPLEADO, w[kEmployeeCodeEntry]);
  employees.AddLocator(code_locator_);
}

void EmployeeNoveltyWindow::FilterEmployees(BrowseClass& employees, uint8_t by_company) {
  // A refused filter stays set, self-service condition included: the list
  // then shows no employee and the error, never the rows the condition hides.
  employees.SetSqlFilter(PayrollEmployeeFilter(*conn_, module(), by_company, thread().errors()));
  // Forced, so that the employees are read again under the new condition even when nothing else
  // has changed.
  Reset(true);
}

bool EmployeeNoveltyWindow::BySurname() {
  const Control* sheet = window().Find(kLocatorSheet);
  // Without the sheet the answer is false, and the employees are then sorted by code.
  return sheet && sheet->selected_tab == Feq(kBySurnameTab);
}

void EmployeeNoveltyWindow::ShowPhoto() {
  model::GLO& g = module().GLO;
  // ShowEmployeePhoto makes the same test; repeating it here also spares the search for the
  // highlighted employee and the redisplay.
  if (Clip(g.FOTO_VER.value()) != "S") return;
  ShowEmployeePhoto(*emv_file_, *emv_, g, HighlightedEmployee(), window()[kEmployeePhotoControl]);
  window().Display();
}

int EmployeeNoveltyWindow::TakeEvent() {
  int level = SecuredWindow::TakeEvent();
  // The base call may have closed the window, and events can arrive before UseTables has set
  // `emp_`; in these cases neither the lists nor the photo may be touched.
  if (event_id() == event::kCloseWindow || !window().is_open() || !emp_) return level;
  // The reset comes before the photo, so that the photo is that of the employee highlighted after
  // any change of tab or position.
  Reset(false);
  ShowPhoto();
  return level;
}

int EmployeeNoveltyWindow::TakeWindowEvent() {
  int level = SecuredWindow::TakeWindowEvent();
  // Selected after the base has handled the opening, so the focus ends in the code entry, on the
  // first tab.
  if (event_id() == event::kOpenWindow) window().Select(Feq(kEmployeeCodeEntry));
  return level;
}

}  // namespace koru
