/*
 * Lists the employees' transfers with each employee's name and leaves inserting, changing and
 * deleting to a separate form. TransferWindow::Init sets up the controls, the tables, the browse
 * and the buttons the clerk's rights allow. TransferBrowse::SetQueueRecord adds the name while
 * rows are built. An accepted code entry passes through TakeAccepted to FILTRO_EMPLEADO, which
 * finds the first matching transfer and then restores the list. The window and its browse share
 * the DTRV and EMP buffers and the LOC fields.
 */
#include "transfers/brw_dtrv.h"

#include <string>
#include <vector>

#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/dtrv.h"
#include "model/emp.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/strings.h"
#include "transfers/frm_dtrv.h"
#include "transfers/run_window.h"
#include "transfers/transfer_rule.h"

namespace koru {
namespace {

// Ties the browse to its form: Init gives the same number to AskProcedure and to
// AddUpdateProcedure, and the two must agree for the buttons to reach the form.
constexpr uint16_t kFormNumber = 1;

// Controls.
constexpr std::string_view kList = "?Browse:1";
constexpr std::string_view kSelect = "?Select:2";
constexpr std::string_view kInsert = "?Insert:4";
constexpr std::string_view kChange = "?Change:4";
constexpr std::string_view kDelete = "?Delete:4";
constexpr std::string_view kCodeEntry = "?LOC:CODIGOENTIDAD";
constexpr std::string_view kClose = "?Close";

const std::vector<std::string> kSecurable = {std::string(kSelect),    std::string(kInsert),
                                             std::string(kChange),    std::string(kDelete),
                                             std::string(kCodeEntry), std::string(kClose)};

// The employee-code search: the entity's transfers whose code begins with
// the typed text, then the entity's transfers again.
constexpr std::string_view kEntityFilter = "ENTIDAD = ";
constexpr std::string_view kCodeFilter = " AND CODIGOENTIDAD LIKE ";

// The list's rows: the ten columns in order.
struct ListRow : FieldGroup {
  // The order is binding twice over: DefineWindow points its columns at these fields by index, and
  // Init pairs them by position with its array of sources. A field added or moved here has to be
  // added or moved in both places.
  ListRow() : FieldGroup("QDTRV") {}
  CStringField CODIGOENTIDAD{this, "CODIGOENTIDAD", 21};
  StringField NOMBRE{this, "NOMBRE", 40};
  CStringField INDICE{this, "INDICE", 21};
  CStringField DATOINDICE{this, "DATOINDICE", 21};
  CStringField DATOINDICEA{this, "DATOINDICEA", 21};
  DateField FCAMBIO{this, "FCAMBIO"};
  DateField FVIGENCIA{this, "FVIGENCIA"};
  CStringField COD_MOTIVO{this, "COD_MOTIVO", 3};
  CStringField CNSDTRV{this, "CNSDTRV", 41};
  CStringField ENTIDAD{this, "ENTIDAD", 21};
};

// Two values with no column of their own in the transfer table: the name put together for the row
// being built, and the code the clerk types to search.
struct LOC : FieldGroup {
  LOC() : FieldGroup("LOC") {}
  StringField NOMBRE{this, "NOMBRE", 40};
  CStringField CODIGOENTIDAD{this, "CODIGOENTIDAD", 21};
};

class TransferWindow;

class TransferBrowse final : public BrowseClass {
 public:
  explicit TransferBrowse(TransferWindow& owner);
  void SetQueueRecord() override;

 private:
  TransferWindow& owner_;
};

class TransferWindow final : public SecuredWindow {
 public:
  TransferWindow(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kBrwDtrvTitle), std::string(kBrwDtrvProcedure), kSecurable),
        tables_(module, thread, conn),
        browse_(*this) {}

  int Init() override;
  int TakeAccepted() override;

 private:
  friend class TransferBrowse;
  void DefineWindow();
  void FILTRO_EMPLEADO();

  // Declared ahead of the thread tables, which are built from it.
  TableSet tables_;
  // Lent, so that the form works on the highlighted transfer.
  ThreadTable<model::DTRV> dtrv_{tables_, kTableRelation | kTableLent};
  ThreadTable<model::EMP> emp_{tables_, kTableRelation | kTableLent};
  LOC loc_;
  ListRow row_;
  Queue queue_{row_};
  TransferBrowse browse_;
  WindowResizeClass resizer_;
};

TransferBrowse::TransferBrowse(TransferWindow& owner) : BrowseClass(owner), owner_(owner) {}

// The transfer's code serves as the employee key. The name must be ready before the base class
// copies the fields into the row, so that call comes last.
void TransferBrowse::SetQueueRecord() {
  model::EMP& emp = owner_.emp_.buffer();
  emp.Clear();
  emp.EMPLEADO = Clip(owner_.dtrv_.buffer().CODIGOENTIDAD.value());
  // When no employee has the code, the buffer is cleared and the name comes out as the single
  // blank between two empty parts, not as the name of another employee.
  if (owner_.emp_.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) emp.Clear();
  owner_.loc_.NOMBRE = Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value());
  BrowseClass::SetQueueRecord();
}

void TransferWindow::DefineWindow() {
  Window& w = window();
  // Wide enough for the columns up to the motive; the list scrolls for the rest.
  w.width = 600;
  w.height = 260;
  Control& list = w.Add(ControlKind::kList, std::string(kList));
  list.x = 4;
  list.y = 4;
  list.width = 592;
  list.height = 150;
  const std::string values = "Dato de la Estructura";
  const std::string dates = "De las Fechas";
  // The third value of each column is the index of its field in ListRow, 0 to 9. Neighbouring
  // columns with the same second text, such as Actual and Anterior, share a group heading.
  list.columns = {
      ListColumn{"Empleado", "", 0, "@s20", 64},
      ListColumn{"Nombre", "", 1, "@s40", 103},
      ListColumn{"Estructura", "", 2, "@s20", 62},
      ListColumn{"Actual", values, 3, "@s20", 80},
      ListColumn{"Anterior", values, 4, "@s20", 65},
      ListColumn{"Del", dates, 5, "@d6.", 59, Alignment::kRight},
      ListColumn{"Al", dates, 6, "@d6.", 63, Alignment::kRight},
      ListColumn{"Motivo", "", 7, "@s2", 28},
      ListColumn{"Consecutivo", "", 8, "@s40", 80},
      ListColumn{"Entidad", "", 9, "@s20", 80},
  };
  // Each button is 52 wide and the next starts 54 further on, so they stand at 380, 434, 488 and
  // 542. The last ends at 594, inside the window's 600 and in line with the close button below.
  int x = 380;
  for (const auto& [label, text] : {std::pair{kSelect, "&Seleccionar"}, std::pair{kInsert, "&Insertar"},
                                    std::pair{kChange, "&Cambiar"}, std::pair{kDelete, "&Borrar"}}) {
    Control& b = w.Add(ControlKind::kButton, std::string(label));
    b.text = text;
    b.x = x;
    b.y = 158;
    b.width = 52;
    b.height = 14;
    x += 54;
  }
  Control& sheet = w.Add(ControlKind::kSheet, "?CurrentTab");
  sheet.x = 4;
  sheet.y = 176;
  sheet.width = 300;
  sheet.height = 40;
  Control& tab = w.Add(ControlKind::kTab, "?Tab:1", sheet.id());
  tab.text = "Por Estructura";
  sheet.selected_tab = tab.id();
  Control& prompt = w.Add(ControlKind::kPrompt, std::string(kCodeEntry) + ":PROMPT", tab.id());
  prompt.text = "Empleado :";
  prompt.x = 10;
  prompt.y = 194;
  Control& code = w.Add(ControlKind::kEntry, std::string(kCodeEntry), tab.id());
  code.use = &loc_.CODIGOENTIDAD;
  code.picture = "@s20";
  code.x = 60;
  code.y = 194;
  Control& close = w.Add(ControlKind::kButton, std::string(kClose));
  close.text = "Sa&lir";
  close.x = 542;
  close.y = 236;
  close.width = 52;
  close.height = 14;
}

// Rights come before any control, and open tables before the browse is given its file. The buttons
// are hidden before the actions are settled further down, because that part reads which of them
// are hidden. The list is loaded at the very end.
int TransferWindow::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  DefineWindow();
  CancelControl = Feq(kClose);
  if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;

  model::DTRV& dtrv = dtrv_.buffer();
  browse_.Init(kList, queue_, dtrv_.file());
  browse_.SetSelectControl(kSelect, true);
  if (Request != request::kView) browse_.SetUpdateControls(kInsert, kChange, kDelete);
  Window& w = window();
  w.Open();
  model::ZEB& zeb = module().ZEB;
  HideButtonsWithoutRights(kInsert, kChange, kDelete);
  ApplyControlSecurity();

  // The standing condition: the employees' transfers, a prefix of the key.
  browse_.AddSortOrder(dtrv.DTRVLLAVE1);
  browse_.AddRangeValue(dtrv.ENTIDAD, Value{std::string(kTransferEntity)});
  // Must keep the order of the fields in ListRow. The second source is the computed name, while
  // the others come straight from the DTRV buffer.
  Field* sources[] = {&dtrv.CODIGOENTIDAD, &loc_.NOMBRE,  &dtrv.INDICE,    &dtrv.DATOINDICE,
                      &dtrv.DATOINDICEA,   &dtrv.FCAMBIO, &dtrv.FVIGENCIA, &dtrv.COD_MOTIVO,
                      &dtrv.CNSDTRV,       &dtrv.ENTIDAD};
  // The loop counts the row's fields, not the sources, so a field added to ListRow without a
  // source here would read past the end of the array.
  for (size_t i = 0; i < row_.fields().size(); ++i) browse_.AddField(*sources[i], *row_.fields()[i]);
  browse_.AskProcedure = kFormNumber;
  AddUpdateProcedure(kFormNumber, std::string(kFrmDtrvProcedure));
  resizer_.Init(w);
  AddItem(resizer_);

  // The actions and the context menu follow the rights and the buttons.
  const bool by_rights = rights_sum() > 0;
  // A control number of 0 takes the action away from the browse itself, beyond hiding its button.
  // The three checks apply only when the sum of rights is above zero.
  if (by_rights && zeb.A_ADI.value() == 0) browse_.InsertControl = 0;
  if (by_rights && zeb.A_MOD.value() == 0) browse_.ChangeControl = 0;
  if (by_rights && zeb.A_BOR.value() == 0) browse_.DeleteControl = 0;
  // One hidden button or one right at 0 is enough to drop the whole context menu. With A_ADI and
  // A_MOD at 1 and A_BOR at 0, for instance, insert and change remain on their buttons but no
  // longer in a menu.
  if (w[kInsert].hidden() || w[kChange].hidden() || w[kDelete].hidden() || zeb.A_ADI.value() == 0 ||
      zeb.A_MOD.value() == 0 || zeb.A_BOR.value() == 0)
    browse_.RemovePopup();
  // A button may be hidden although the right exists, for instance by control security, so the
  // visible state is checked on its own and the action goes with the button.
  if (w[kInsert].hidden()) browse_.InsertControl = 0;
  if (w[kChange].hidden()) browse_.ChangeControl = 0;
  if (w[kDelete].hidden()) browse_.DeleteControl = 0;
  Reset(true);
  return kLevelBenign;
}

// Searches by filtering twice. Typing "12" makes the pattern "12%", with trailing blanks clipped
// so that they do not become part of it. An empty entry makes "%", which any code matches, so the
// search then narrows nothing.
void TransferWindow::FILTRO_EMPLEADO() {
  const std::string entity = std::string(kEntityFilter) + FNSQLFMT(kTransferEntity);
  // The first transfer whose code begins with the text is highlighted, and
  // stays so when the whole list comes back.
  browse_.SetSqlFilter(entity + std::string(kCodeFilter) + FNSQLFMT(Clip(loc_.CODIGOENTIDAD.value()) + "%"));
  // The narrowed list has to be loaded before the filter is widened again, since this load is what
  // moves the highlight to the match.
  Reset(true);
  browse_.SetSqlFilter(entity);
  Reset(true);
}

// The base class handles the event first, and its level is returned unchanged. The search runs
// whatever that level is, but only when the accepted control is the code entry.
int TransferWindow::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  if (field() == Feq(kCodeEntry)) FILTRO_EMPLEADO();
  return level;
}

}  // namespace

void KoruBrwDTRV(Module& module, ThreadContext& thread) { RunWindow<TransferWindow>(module, thread); }

}  // namespace koru
