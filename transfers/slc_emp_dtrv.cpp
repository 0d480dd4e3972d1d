/*
 * Fills the module's queue QLOC with employee codes and names, shows it in a list and hands the
 * chosen code back in GLO.STRING99. Init reads the payroll's period, then reuses the queue or has
 * Load refill it: the employee query runs first and the transfer query second, and both record
 * their codes in one set so that no code is listed twice in a load. BuiltFrom supplies the key
 * that decides the reuse. TakeAccepted moves the selection to a typed code, or stores the choice
 * and posts the close.
 */
#include "transfers/slc_emp_dtrv.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "model/cpr.h"
#include "model/dtrv.h"
#include "model/emp.h"
#include "model/wdum.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/strings.h"
#include "transfers/context_period.h"
#include "transfers/run_window.h"

namespace koru {
namespace {

// Controls.
constexpr std::string_view kCodeEntry = "?LOC:EMPLEADO";
constexpr std::string_view kSelect = "?Button2";
constexpr std::string_view kList = "?List1";
constexpr std::string_view kClose = "?Close";

const std::vector<std::string> kSecurable = {std::string(kCodeEntry), std::string(kSelect),
                                             std::string(kClose)};

// The payroll's active employees.
constexpr std::string_view kEmployeeStatement =
    " SELECT DISTINCT EMP.EMPLEADO, EMP.APELLIDO, EMP.NOMBRE FROM EMP  WHERE  EMP.ESTADO = ";
constexpr std::string_view kEmployeeTipoNom = " EMP.TIPO_NOM = ";
constexpr std::string_view kEmployeeClaseNom = " EMP.CLASE_NOM = ";
// The transfers of the payroll's active employees.
constexpr std::string_view kTransferStatement = " SELECT * FROM DTRV, EMP  WHERE  DTRV.ENTIDAD = ";
// Ends with its own AND, so LoadTransfers puts the next condition straight after it without kAnd.
constexpr std::string_view kTransferEmployee = " DTRV.CODIGOENTIDAD = EMP.EMPLEADO AND ";
constexpr std::string_view kTransferTipoNom = " EMP.TIPO_NOM  = ";
constexpr std::string_view kTransferClaseNom = " EMP.CLASE_NOM = ";
constexpr std::string_view kTransferEstado = " EMP.ESTADO    = ";
// LoadTransfers stops at the first change date past the period, which holds only while the rows
// come in this order.
constexpr std::string_view kTransferOrder = " ORDER BY DTRV.FCAMBIO";
constexpr std::string_view kAnd = " AND ";
constexpr std::string_view kEmployeeEntity = "EMP";
// Between the run-time's and the driver's text of the stop messages.
constexpr std::string_view kEmployeeStop = " EMP DISTINCT ";
constexpr std::string_view kTransferStop = " DTRV ";
// The longest statement; a longer one is cut.
constexpr size_t kStatementLimit = 10039;
// The load lets the window process its events once every so many rows.
constexpr long kRowsPerTurn = 100;

// Holds the code typed in the window. DefineWindow gives the entry control a pointer to this
// field, so it must live as long as the window does.
struct LOC : FieldGroup {
  LOC() : FieldGroup("LOC") {}
  StringField EMPLEADO{this, "EMPLEADO", 20};
};

class EmployeeListWindow final : public SecuredWindow {
 public:
  EmployeeListWindow(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kSlcEmpDtrvTitle), std::string(kSlcEmpDtrvProcedure),
                      kSecurable),
        tables_(module, thread, conn) {
    SetHasLookups(false);
  }

  int Init() override;
  int TakeAccepted() override;

 private:
  void DefineWindow();
  // What the list is built from now.
  std::string BuiltFrom() const;
  void Load();
  void LoadEmployees(std::unordered_set<std::string>& listed);
  void LoadTransfers(std::unordered_set<std::string>& listed);
  // One event turn every kRowsPerTurn rows; false when the session closes.
  bool Turn(long& counter);
  void Add(const std::string& code, const std::string& name, std::unordered_set<std::string>& listed);

  // Members are built in the order they are declared, and each table below is made with this set,
  // so it must stay first.
  TableSet tables_;
  ThreadTable<model::CPR> cpr_{tables_, kTableFile};
  ThreadTable<model::DTRV> dtrv_{tables_, kTableFile};
  ThreadTable<model::WDUM> wdum_{tables_, kTableFile};
  ThreadTable<model::EMP> emp_{tables_, kTableFile};
  LOC loc_;
};

void EmployeeListWindow::DefineWindow() {
  Window& w = window();
  w.width = 300;
  w.height = 240;
  Control& sheet = w.Add(ControlKind::kSheet, "?CurrentTab");
  Control& tab = w.Add(ControlKind::kTab, "?Tab:1", sheet.id());
  tab.text = "Por Empleado";
  sheet.selected_tab = tab.id();
  w.Add(ControlKind::kPrompt, std::string(kCodeEntry) + ":PROMPT", tab.id()).text = "Empleado :";
  Control& entry = w.Add(ControlKind::kEntry, std::string(kCodeEntry), tab.id());
  entry.use = &loc_.EMPLEADO;
  entry.picture = "@s20";
  w.Add(ControlKind::kButton, std::string(kSelect), tab.id()).text = "&Seleccionar";
  Control& list = w.Add(ControlKind::kList, std::string(kList), tab.id());
  // The list shows the module's queue itself, not a copy, so the rows remain for the next opening
  // after this window is gone.
  list.queue = &module().QLOC;
  list.height = 160;
  // The numbers 0 and 1 pick the queue's fields, code and then name. TakeAccepted also relies on
  // the code being the first field.
  list.columns = {ListColumn{"Empleado", "", 0, "@s20", 80}, ListColumn{"Nombre", "", 1, "@s40", 180}};
  w.Add(ControlKind::kButton, std::string(kClose)).text = "S&alir";
}

std::string EmployeeListWindow::BuiltFrom() const {
  const Module& m = const_cast<EmployeeListWindow*>(this)->module();
  const model::GLO& g = m.GLO;
  const model::CPR& cpr = const_cast<EmployeeListWindow*>(this)->cpr_.buffer();
  // Each part ends with a line break so that neighbours cannot run together: the parts 1 and 23
  // give a different key from 12 and 3, though both would read 123 if simply joined.
  std::string from;
  for (const std::string& part :
       {g.TIPO_NOM.value(), g.CLASE_NOM.value(), g.ANO.value(), g.MES.value(), g.PRD.value(),
        std::to_string(cpr.F_INI.value()), std::to_string(cpr.F_FIN.value()), Clip(g.FILTRADO.value()),
        Clip(m.KORU.FILTRO_DTRV.value())})
    from += Clip(part) + '\n';
  return from;
}

int EmployeeListWindow::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  DefineWindow();
  CancelControl = Feq(kClose);
  if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;
  // Must come before BuiltFrom and LoadTransfers, which both take the period's dates from the
  // buffer of cpr_.
  ReadContextPeriod(cpr_, module().GLO);
  Window& w = window();
  w.Open();
  ApplyControlSecurity();
  // The list serves later openings until a criteria window empties it, or
  // until it would be a list of another period, filter or condition.
  const std::string from = BuiltFrom();
  // A queue without rows is loaded even when the key matches, so a selection that finds nobody is
  // queried again at each opening.
  if (module().QLOC.Records() == 0 || module().QLOC_BUILT_FROM != from) {
    module().QLOC_BUILT_FROM = from;
    Load();
  }
  w.MarkChanged();
  w.Display();
  return kLevelBenign;
}

// Rows 1 to 99 only raise the counter; the 100th resets it and yields to the session. On false the
// loaders leave their loop before adding the current row, and still reach EndSql. Rows skipped
// later in the loop count too, because the loaders call this first.
bool EmployeeListWindow::Turn(long& counter) {
  if (++counter < kRowsPerTurn) return true;
  counter = 0;
  return session().Yield(thread());
}

// Appends without testing for a duplicate: the caller must look in `listed` first. The code is
// recorded here so that later rows of either query find it.
void EmployeeListWindow::Add(const std::string& code, const std::string& name,
                             std::unordered_set<std::string>& listed) {
  model::QLOC& q = module().QLOC_BUFFER;
  q.EMPLEADO = code;
  q.NOMBRE = name;
  module().QLOC.Add();
  listed.insert(code);
}

// The set starts empty together with the queue. An employee found by both queries, say code 17, is
// therefore listed once, by LoadEmployees, and LoadTransfers adds just the codes still absent.
void EmployeeListWindow::Load() {
  module().QLOC.Free();
  std::unordered_set<std::string> listed;
  LoadEmployees(listed);
  LoadTransfers(listed);
  window().MarkChanged();
}

void EmployeeListWindow::LoadEmployees(std::unordered_set<std::string>& listed) {
  const model::GLO& g = module().GLO;
  std::string statement = std::string(kEmployeeStatement) + FNSQLFMT(" ") + std::string(kAnd) +
                          std::string(kEmployeeTipoNom) + FNSQLFMT(g.TIPO_NOM) + std::string(kAnd) +
                          std::string(kEmployeeClaseNom) + FNSQLFMT(g.CLASE_NOM);
  if (!Blank(g.FILTRADO.value())) statement = Clip(statement) + std::string(kAnd) + Clip(g.FILTRADO.value());
  statement = Clip(Utf8Prefix(statement, kStatementLimit));
  FileManager& file = wdum_.file();
  if (!file.SetSql(statement)) {
    StopOnSqlError(*this, key(), file.status(), statement, {.between = kEmployeeStop});
    return;
  }
  // The selected columns arrive by position: CAMPO1 is the code, CAMPO2 the surname and CAMPO3 the
  // first name. A change to the SELECT's column order must be followed here.
  model::WDUM& row = wdum_.buffer();
  long counter = 0;
  while (file.Next() == kLevelBenign) {
    if (!Turn(counter)) break;
    std::string code = Clip(row.CAMPO1.value());
    // DISTINCT compares the code and both names together, so it does not by itself rule out a
    // repeated code.
    if (listed.count(code)) continue;  // the list holds each code once
    Add(code, Clip(row.CAMPO2.value()) + " " + Clip(row.CAMPO3.value()), listed);
  }
  file.EndSql();
}

void EmployeeListWindow::LoadTransfers(std::unordered_set<std::string>& listed) {
  const model::GLO& g = module().GLO;
  std::string statement = std::string(kTransferStatement) + FNSQLFMT(kEmployeeEntity) + std::string(kAnd) +
                          std::string(kTransferEmployee) + std::string(kTransferTipoNom) +
                          FNSQLFMT(g.TIPO_NOM) + std::string(kAnd) + std::string(kTransferClaseNom) +
                          FNSQLFMT(g.CLASE_NOM) + std::string(kAnd) + std::string(kTransferEstado) +
                          FNSQLFMT("");
  const std::string condition = Clip(module().KORU.FILTRO_DTRV.value());
  // The parentheses keep an OR inside the condition from undoing the payroll tests joined before
  // it.
  if (!Blank(condition)) statement += std::string(kAnd) + "(" + condition + ")";
  statement += kTransferOrder;
  statement = Clip(Utf8Prefix(statement, kStatementLimit));
  FileManager& file = dtrv_.file();
  if (!file.SetSql(statement)) {
    StopOnSqlError(*this, key(), file.status(), statement, {.between = kTransferStop});
    return;
  }
  const model::CPR& cpr = cpr_.buffer();
  const int32_t start = cpr.F_INI.value(), end = cpr.F_FIN.value();
  model::DTRV& dtrv = dtrv_.buffer();
  model::EMP& emp = emp_.buffer();
  long counter = 0;
  while (file.Next() == kLevelBenign) {
    if (!Turn(counter)) break;
    // The previous value held from the change date to the effective date:
    // it counts when that span overlaps the period.
    if (dtrv.FVIGENCIA.value() < start) continue;
    // With a period of 100 to 130, a change on 90 effective on 110 counts, one effective on 99 is
    // skipped, and a change on 131 ends the read because later rows change no earlier. Dates equal
    // to either limit count. The effective date is not the sort key, so its test can skip a row
    // but not stop.
    if (dtrv.FCAMBIO.value() > end) break;
    std::string code = Clip(dtrv.CODIGOENTIDAD.value());
    if (listed.count(code)) continue;
    emp.Clear();
    emp.EMPLEADO = code;
    // A failed fetch may leave the buffer unfit to show, so it is cleared; the code is still
    // listed, with a blank name.
    if (emp_.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) emp.Clear();
    Add(code, Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value()), listed);
  }
  file.EndSql();
}

// The base class goes first, and nothing more is done if it reports a level or the window has
// closed. A typed code must match a whole code, trailing blanks aside; without a match the
// selection stays where it was.
int EmployeeListWindow::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign || !window().is_open()) return level;
  Window& w = window();
  Queue& qloc = module().QLOC;
  model::QLOC& q = module().QLOC_BUFFER;
  Control& list = w[kList];
  if (field() == Feq(kCodeEntry)) {
    const std::string typed = Clip(loc_.EMPLEADO.value());
    for (size_t r = 1; r <= qloc.Records(); ++r) {
      if (Clip(ValueToText(qloc.RowValues(r).front())) != typed) continue;
      list.selected_row = r;
      w.MarkChanged();
      break;
    }
  } else if (field() == Feq(kSelect)) {
    std::string code;
    // The code is read before the sort, because the selected row number refers to the present
    // order. With no row selected the code stays empty, and that empty value is what STRING99
    // receives.
    if (list.selected_row > 0 && qloc.Get(list.selected_row)) code = Clip(q.EMPLEADO.value());
    qloc.Sort({SortKey{&q.EMPLEADO}});
    w.MarkChanged();
    w.Display();
    module().GLO.STRING99 = code;
    Response = response::kCancelled;
    w.Post(event::kCloseWindow);
  }
  return level;
}

}  // namespace

void KoruSlcEMPDTRV(Module& module, ThreadContext& thread) {
  RunWindow<EmployeeListWindow>(module, thread);
  // Neither button answers completed.
  thread.GlobalResponse = response::kCancelled;
}

}  // namespace koru
