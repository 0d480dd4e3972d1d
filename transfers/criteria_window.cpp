/*
 * Shows the criteria queue, lets the clerk edit its rows, and turns the chosen ones into the
 * conditions of a single run. Init checks the rights, opens the derived window's tables and seeds
 * the queue if needed before the window opens. Continue stores the conditions in the global
 * groups, writes the log's header, calls the derived window's RunBody, finishes the log and closes
 * the window. The queue belongs to the module, so its rows outlast this window.
 */
#include "transfers/criteria_window.h"

#include <algorithm>
#include <cstdio>

#include "frame/run_log.h"
#include "platform/dufe/o_crearqcl.h"
#include "platform/dufe/odriverpegar.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "transfers/criteria_condition.h"
#include "transfers/frm_qcl_dtrv.h"

namespace koru {
namespace {

constexpr std::string_view kSheet = "?SHEET1";
constexpr std::string_view kTab = "?TAB1";
constexpr std::string_view kTabText = "Indicar Forma de Clasificacion";
constexpr std::string_view kEditText = "Indicar Clasificacion";
constexpr std::string_view kContinueText = "Continuar con Informe";
constexpr std::string_view kCancelText = "Cancelar";
constexpr std::string_view kUserLine = "        El Usuario ";
constexpr std::string_view kCompanyLine = " De la Empresa ";

// As the windows hand them to per-control security.
const std::vector<std::string> kSecurable = {"?Button2", "?Button3", "?Cancel"};

// Today as dd.mm.yyyy.
std::string TodayWithPoints() {
  // A four-digit year gives ten characters, as in 05.03.2024, which with the end mark fits the 16.
  CivilDate d = ToCivil(Today());
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
  return text;
}

}  // namespace

// The kind is kept by reference, and its table list does not own its elements, so both must
// outlive the window.
CriteriaWindow::CriteriaWindow(Module& module, ThreadContext& thread, Connection& conn,
                               const CriteriaKind& kind)
    : SecuredWindow(module, thread, std::string(kind.title), std::string(kind.key), kSecurable),
      conn_(conn),
      kind_(kind) {
  SetHasLookups(false);
}

void CriteriaWindow::DefineWindow() {
  Window& w = window();
  w.width = 400;
  w.height = 200;
  Control& sheet = w.Add(ControlKind::kSheet, std::string(kSheet));
  Control& tab = w.Add(ControlKind::kTab, std::string(kTab), sheet.id());
  tab.text = kTabText;
  Control& list = w.Add(ControlKind::kList, std::string(kCriteriaList), tab.id());
  list.queue = &module().QCL;
  // CNS, NOMBRE, DESDE, HASTA, CAMPO and CLASIFICA of the queue's row.
  list.columns = {ListColumn{"Prioridad", "", 0, "@n3", 30}, ListColumn{"Nombre", "", 9, "@s40", 120},
                  ListColumn{"Desde", "", 2, "@s20", 60},    ListColumn{"Hasta", "", 3, "@s20", 60},
                  ListColumn{"", "", 4, "@s40", 90},         ListColumn{"Clasificacion", "", 1, "@s20", 60}};
  w.Add(ControlKind::kButton, std::string(kCriteriaEdit)).text = kEditText;
  w.Add(ControlKind::kButton, std::string(kCriteriaContinue)).text = kContinueText;
  Control& cancel = w.Add(ControlKind::kButton, std::string(kCriteriaCancel));
  cancel.text = kCancelText;
  cancel.icon = "cancelar.ico";
}

int CriteriaWindow::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  DefineWindow();
  CancelControl = Feq(kCriteriaCancel);
  if (OpenTables(tables()) != kLevelBenign) return kLevelFatal;
  // The tables are open by now, so the derived window may read them here, and what it sets is in
  // place before the queue is seeded.
  Opened();
  Seed();
  window().Open();
  ApplyControlSecurity();
  window().Display();
  return kLevelBenign;
}

// The queue keeps what an earlier window left in it, unless one of its rows
// names a column that this window's statements cannot read (the criteria of
// the novelties, or of the other window's table): those would make every
// run's statement fail, so the queue is seeded again for this entity.
void CriteriaWindow::Seed() {
  Queue& queue = module().QCL;
  model::QCL& qcl = module().QCL_BUFFER;
  if (queue.Records() > 0 && QueueReadsOnlyTables(queue, qcl, kind_.tables)) return;
  ErrorStatus status;
  O_CREARQCL(conn_, module().GLO, qcl, queue, kind_.entity, status);
  // Called only after a fresh seeding, so a queue that is kept does not get the window's own rows
  // a second time.
  Seeded();
}

void CriteriaWindow::EditCriterion() {
  Queue& queue = module().QCL;
  size_t row = window()[kCriteriaList].selected_row;
  // No row is highlighted when the number is 0, as queue rows count from 1.
  if (row == 0 || !queue.Get(row)) return;
  Update();
  module().procedures().Call(thread(), kFrmQclDtrvProcedure);
  queue.Sort({SortKey{&module().QCL_BUFFER.ORDEN, true}});
  // The number is kept, not the criterion: after the sort another row may stand there. With row 5
  // highlighted and 4 records left, row 4 is selected.
  window()[kCriteriaList].selected_row = std::min(row, queue.Records());
  window().MarkChanged();
  window().Display();
}

void CriteriaWindow::BuildConditions() {
  model::GLO& glo = module().GLO;
  CriteriaConditions c = BuildCriteriaConditions(module().QCL, module().QCL_BUFFER, BaseCondition(),
                                                 kind_.builds_transfer_condition, kind_.tables);
  glo.FILTRADO = c.employee;
  module().KORU.FILTRO_DTRV = c.transfer;
  ODRIVERPEGAR(conn_.engine(), glo);
}

void CriteriaWindow::Continue() {
  Update();
  model::GLO& glo = module().GLO;
  glo.FILTRADO = "";
  module().KORU.FILTRO_DTRV = "";
  // A first pass for the ORDER BY column alone, so the base condition and the transfers are left
  // out. BuildConditions makes the second pass, which fills the filters cleared above.
  CriteriaConditions chosen =
      BuildCriteriaConditions(module().QCL, module().QCL_BUFFER, "", false, kind_.tables);
  glo.ORDEN = chosen.order;
  if (Blank(glo.ORDEN.value()))
    Message(std::string(kNoCriterionText), std::string(kNoCriterionCaption), MessageIcon::kInformation);
  Response = response::kCompleted;
  // The run.
  module().QLOC.Free();
  BuildConditions();
  RunLog log(module(), thread());
  log.Start();
  log.Add(std::string(kind_.header) + TodayWithPoints());
  log.Add(std::string(kUserLine) + glo.USUARIO.value() + std::string(kCompanyLine) +
          Clip(glo.EMPRESA.value()));
  log.HeaderWritten();
  bool goes_on = RunBody();
  log.Finish();
  // Completed was set above; a run the clerk ended turns it into cancelled. The log is finished in
  // either case.
  if (!goes_on) Response = response::kCancelled;
  window().Post(event::kCloseWindow);
}

int CriteriaWindow::TakeAccepted() {
  // The base handles the event first, and any level other than benign stops the window's own
  // buttons.
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;
  const int f = field();
  if (f == Feq(kCriteriaEdit)) {
    EditCriterion();
  } else if (f == Feq(kCriteriaContinue)) {
    Continue();
  }
  return kLevelBenign;
}

}  // namespace koru
