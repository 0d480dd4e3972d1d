/*
 * Edits one employee transfer: who, which structure kind, the new and previous values, the dates
 * and the motive. Init primes the row, opens the window and reads the related names; after that
 * TakeAccepted sends each accepted control to its step. The kind's step reads the working values
 * that the employee's step left, so the employee is to be taken before the kind. On an insert it
 * proposes the previous value and date from the latest earlier transfer or, failing that, from the
 * employee's record. TakeCompleted stamps the user, the date and the consecutive just before the
 * base completes the request.
 */
#include "transfers/frm_dtrv.h"

#include <string>
#include <vector>

#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "model/dtr.h"
#include "model/dtrv.h"
#include "model/emp.h"
#include "model/tmt.h"
#include "model/trc.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/verdtr.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/o_calendar.h"
#include "transfers/run_window.h"
#include "transfers/structure_values.h"
#include "transfers/transfer_rule.h"

namespace koru {
namespace {

// The lookups by number, each opened with the select request.
constexpr uint16_t kEmployeeLookup = 1;
constexpr uint16_t kKindLookup = 2;
constexpr uint16_t kMotiveLookup = 3;
constexpr std::string_view kEmployeeList = "JU2:SLCEMP";
constexpr std::string_view kKindList = "YOVAN:SLCDTR";
constexpr std::string_view kMotiveList = "JU2:BRWTMT";

// Controls.
constexpr std::string_view kEmployeeEntry = "?DTRV:CODIGOENTIDAD";
constexpr std::string_view kEmployeeButton = "?CallLookup";
constexpr std::string_view kKindEntry = "?DTRV:INDICE";
constexpr std::string_view kKindButton = "?CallLookup:2";
constexpr std::string_view kNewEntry = "?DTRV:DATOINDICE";
constexpr std::string_view kNewButton = "?Button6";
constexpr std::string_view kPreviousEntry = "?DTRV:DATOINDICEA";
constexpr std::string_view kPreviousButton = "?Button10";
constexpr std::string_view kFromEntry = "?DTRV:FCAMBIO";
constexpr std::string_view kFromCalendar = "?Button9";
constexpr std::string_view kToEntry = "?DTRV:FVIGENCIA";
constexpr std::string_view kToCalendar = "?Button7";
constexpr std::string_view kMotiveEntry = "?DTRV:COD_MOTIVO";
constexpr std::string_view kMotiveButton = "?CallLookup:3";
constexpr std::string_view kOk = "?OK";
constexpr std::string_view kCancel = "?Cancel";
constexpr std::string_view kHelp = "?Help";

const std::vector<std::string> kSecurable = {std::string(kEmployeeEntry),
                                             std::string(kEmployeeButton),
                                             std::string(kKindEntry),
                                             std::string(kKindButton),
                                             std::string(kNewEntry),
                                             std::string(kNewButton),
                                             std::string(kPreviousEntry),
                                             std::string(kPreviousButton),
                                             std::string(kFromEntry),
                                             std::string(kFromCalendar),
                                             std::string(kToEntry),
                                             std::string(kToCalendar),
                                             std::string(kMotiveEntry),
                                             std::string(kMotiveButton),
                                             std::string(kOk),
                                             std::string(kCancel),
                                             std::string(kHelp)};

// The field history key.
constexpr int kHistoryKey = key::kCtrl + 'H';
// Between the run-time's and the driver's text in the stop message.
constexpr std::string_view kStopTable = " DTRV ";
// The width of the structure-kind check's answer that counts.
constexpr size_t kKindAnswerWidth = 12;

// The form's own values.
struct LOC : FieldGroup {
  LOC() : FieldGroup("LOC") {}
  StringField NOMBRE{this, "NOMBRE", 40};
  CStringField DESINDICE{this, "DESINDICE", 151};
  CStringField DESINDICEANT{this, "DESINDICEANT", 151};
};

// A request not listed gives an empty title. The constructor passes GlobalRequest, as the base
// class needs the title before the form itself exists.
std::string_view TitleOf(uint8_t request_code) {
  switch (request_code) {
    case request::kView:
      return kFrmDtrvViewTitle;
    case request::kInsert:
      return kFrmDtrvInsertTitle;
    case request::kChange:
      return kFrmDtrvChangeTitle;
    default:
      return "";
  }
}

class TransferForm final : public SecuredWindow {
 public:
  TransferForm(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(TitleOf(thread.GlobalRequest)),
                      std::string(kFrmDtrvProcedure), kSecurable, Kind::kForm),
        tables_(module, thread, conn) {
    AddUpdateProcedure(kEmployeeLookup, std::string(kEmployeeList));
    AddUpdateProcedure(kKindLookup, std::string(kKindList));
    AddUpdateProcedure(kMotiveLookup, std::string(kMotiveList));
  }

  int Init() override;
  void PrimeFields() override;
  int TakeAccepted() override;
  int TakeCompleted() override;

 private:
  model::DTRV& dtrv() { return dtrv_.buffer(); }
  model::GLO& glo() { return module().GLO; }
  void DefineWindow();
  void LockForViewing();
  int SelectAgain(std::string_view label);
  // A code typed (or required) is read by key; a missing one opens the
  // lookup. False when the lookup was cancelled: the entry is selected again.
  bool CheckOrPick(std::string_view entry, Field& value, Field& key_field, FileManager& file, const Key& key,
                   uint16_t lookup);
  bool Checked(std::string_view entry, const Field& value);
  void ReadEmployee();
  void ReadKind();
  void ReadMotive();
  void TakeEmployee();
  // The kind's calling order: the working values, the employee's value, the
  // previous-value rule on an insert, the structure check, the display.
  void TakeKind();
  StructureValueKind ValueKind();
  ListOpener Opener();
  bool ValidValue(CStringField& value);
  void ChooseValue(CStringField& value);
  void Descriptions();
  void TakeCalendar(DateField& date);

  // The rule's steps.
  void TRAER_DATO_EMP();
  void BUSCAR_ULTIMO_DTRV();
  void ANTERIOR_EMP();
  void VER_ESTRUCTURA();
  void REFRESCA_ESTRUCTURA();

  // Declared first because the table members below take it while they are constructed, and members
  // are built in the order of declaration.
  TableSet tables_;
  ThreadTable<model::DTR> dtr_{tables_, kTableRelation | kTableLent};
  ThreadTable<model::DTRV> dtrv_{tables_, kTableRelation | kTableLent};
  ThreadTable<model::TMT> tmt_{tables_, kTableRelation | kTableLent};
  ThreadTable<model::EMP> emp_{tables_, kTableFile | kTableLent};
  OwnTable<model::TRC> trc_{tables_};
  // The previous-value search reads earlier transfers here, never into the
  // form's row, whose identity must stay its own.
  OwnTable<model::DTRV> earlier_{tables_};
  StructureValues values_{tables_};
  LOC loc_;
  WindowResizeClass resizer_;

  // The working values of one opening.
  model::EMP snapshot_;
  // Codes the rule searches with, copied from the row when the employee or the kind is taken; they
  // do not follow the entries by themselves.
  std::string working_entity_, working_employee_, working_kind_;
  // What the employee's own record gives for the kind: the fallback when no earlier transfer is
  // found.
  std::string employee_value_;
  int32_t employee_date_ = 0;
  std::string previous_value_;
  int32_t previous_date_ = 0;
  bool ended_ = false;  // the clerk ended the form at a stop message
};

void TransferForm::DefineWindow() {
  Window& w = window();
  model::DTRV& d = dtrv();
  w.width = 330;
  w.height = 196;
  Control& sheet = w.Add(ControlKind::kSheet, "?Sheet1");
  Control& tab = w.Add(ControlKind::kTab, "?Tab:1", sheet.id());
  tab.text = "General";
  sheet.selected_tab = tab.id();
  auto add = [&](ControlKind kind, std::string_view label, std::string text, int x, int y, int parent) {
    Control& c = w.Add(kind, std::string(label), parent);
    c.text = std::move(text);
    c.x = x;
    c.y = y;
    return std::ref(c);
  };
  // `use` holds the field's address: what the steps below read into the buffers is what the window
  // shows, so the buffers must stay in place while it is open.
  auto entry = [&](std::string_view label, Field& use, std::string picture, int x, int y, int parent,
                   ControlKind kind = ControlKind::kEntry) {
    Control& c = add(kind, label, "", x, y, parent);
    c.use = &use;
    c.picture = std::move(picture);
    return std::ref(c);
  };
  auto button = [&](std::string_view label, std::string text, int x, int y, int parent) {
    Control& c = add(ControlKind::kButton, label, std::move(text), x, y, parent);
    c.width = 14;
    c.height = 12;
  };
  const int t = tab.id();
  add(ControlKind::kPrompt, "?DTRV:CODIGOENTIDAD:PROMPT", "Empleado :", 8, 20, t);
  entry(kEmployeeEntry, d.CODIGOENTIDAD, "@s20", 60, 20, t);
  button(kEmployeeButton, "...", 146, 20, t);
  entry("?LOC:NOMBRE", loc_.NOMBRE, "@s40", 164, 20, t, ControlKind::kString);
  add(ControlKind::kPrompt, "?DTRV:INDICE:PROMPT", "Estructura :", 8, 36, t);
  entry(kKindEntry, d.INDICE, "@s20", 60, 36, t);
  button(kKindButton, "...", 146, 36, t);
  Control& values = add(ControlKind::kGroup, "?GROUP2", "Dato de la Estuctura ", 8, 52, t);
  values.width = 310;
  values.height = 44;
  const int g2 = values.id();
  add(ControlKind::kPrompt, "?DTRV:DATOINDICE:PROMPT", "Actual  :", 14, 62, g2);
  entry(kNewEntry, d.DATOINDICE, "@s20", 60, 62, g2);
  button(kNewButton, "...", 146, 62, g2);
  entry("?LOC:DESINDICE", loc_.DESINDICE, "@s20", 164, 62, g2, ControlKind::kString);
  entry("?LOC:DESINDICEANT", loc_.DESINDICEANT, "@s20", 164, 78, g2, ControlKind::kString);
  add(ControlKind::kPrompt, "?DTRV:DATOINDICEA:PROMPT", "Anterior  :", 14, 78, g2);
  entry(kPreviousEntry, d.DATOINDICEA, "@s20", 60, 78, g2);
  button(kPreviousButton, "...", 146, 78, g2);
  Control& dates = add(ControlKind::kGroup, "?GROUP1", "De las Fechas :del Cambio ", 8, 100, t);
  dates.width = 310;
  dates.height = 28;
  const int g1 = dates.id();
  add(ControlKind::kPrompt, "?DTRV:FCAMBIO:PROMPT", "Del :", 14, 110, g1);
  entry(kFromEntry, d.FCAMBIO, "@d6.", 40, 110, g1);
  button(kFromCalendar, "...", 100, 110, g1);
  add(ControlKind::kPrompt, "?DTRV:FVIGENCIA:PROMPT", "Al :", 130, 110, g1);
  entry(kToEntry, d.FVIGENCIA, "@d6.", 150, 110, g1);
  button(kToCalendar, "...", 210, 110, g1);
  add(ControlKind::kPrompt, "?DTRV:COD_MOTIVO:PROMPT", "Motivo :", 8, 134, t);
  entry(kMotiveEntry, d.COD_MOTIVO, "@s2", 60, 134, t);
  button(kMotiveButton, "...", 80, 134, t);
  entry("?TMT:MOTIVO", tmt_.buffer().MOTIVO, "@s120", 98, 134, t, ControlKind::kString);
  entry("?DTRV:USUARIO", d.USUARIO, "@s8", 60, 150, t, ControlKind::kString);
  entry("?DTRV:FUSUARIO", d.FUSUARIO, "@d6.", 110, 150, t, ControlKind::kString);
  for (const auto& [label, text, x] :
       {std::tuple{kOk, "&Aceptar", 150}, std::tuple{kCancel, "&Cancelar", 204},
        std::tuple{kHelp, "&Help", 258}}) {
    // Each button starts 54 after the one before, its width of 50 and a gap of 4: 150, 204, 258.
    Control& c = add(ControlKind::kButton, label, text, x, 174, 0);
    c.width = 50;
    c.height = 14;
  }
  // A transfer is of an employee and a kind, and says what the value is now.
  for (std::string_view label : {kEmployeeEntry, kKindEntry, kNewEntry}) w[label].required = true;
}

int TransferForm::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  EnableHistory(kHistoryKey);
  DefineWindow();
  SetPrimary(&dtrv_.file());
  CancelControl = Feq(kCancel);
  if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;
  // Cleared before the priming below, as PrimeFields sets it for a new row.
  working_entity_.clear();
  if (Request == request::kView) {
    // With no OK control, accepting OK does not complete a request; TakeAccepted closes the window
    // as cancelled instead.
    OkControl = 0;
  } else {
    OkControl = Feq(kOk);
    if (PrimeUpdate() != kLevelBenign) return kLevelNotify;
  }

  Window& w = window();
  w.Open();
  ReadEmployee();
  // Set before REFRESCA_ESTRUCTURA and Descriptions, which go by the working kind and not by the
  // row.
  working_kind_ = dtrv().INDICE.value();
  ReadKind();
  ReadMotive();
  REFRESCA_ESTRUCTURA();
  Descriptions();
  w.Display();
  ApplyControlSecurity();
  // The row being deleted is shown as it is stored; one opened for viewing
  // takes no input either.
  if (Request == request::kView || Request == request::kDelete) LockForViewing();
  resizer_.Init(w);
  AddItem(resizer_);
  return kLevelBenign;
}

// Today is only a starting value for the "Al" date; the clerk can still change it. The base
// priming runs last, so it finds these values set.
void TransferForm::PrimeFields() {
  model::DTRV& d = dtrv();
  d.IDDTRV = 0;
  d.ENTIDAD = std::string(kTransferEntity);
  working_entity_ = d.ENTIDAD.value();
  d.FVIGENCIA = Today();
  WindowManager::PrimeFields();
}

void TransferForm::LockForViewing() {
  const int ok = Feq(kOk), cancel = Feq(kCancel);
  // Texts bound to a field are left alone, as they take no input. OK and Cancel stay in use, since
  // a delete still has to be confirmed or given up.
  for (const auto& c : window().controls()) {
    if (c->use && c->kind() != ControlKind::kString) {
      c->read_only = true;
    } else if (c->kind() == ControlKind::kButton && c->id() != ok && c->id() != cancel) {
      c->SetDisabled(true);
    }
  }
}

int TransferForm::SelectAgain(std::string_view label) {
  window().Select(Feq(label));
  return kLevelNotify;
}

// A blank value is checked only where the entry is required: an empty motive or previous value
// passes, an empty kind or new value does not.
bool TransferForm::Checked(std::string_view entry, const Field& value) {
  return !Clip(value.Text()).empty() || window()[entry].required;
}

bool TransferForm::CheckOrPick(std::string_view entry, Field& value, Field& key_field, FileManager& file,
                               const Key& key, uint16_t lookup) {
  if (!Checked(entry, value)) return true;
  // The key field belongs to the table's buffer, so the typed code becomes the search key.
  key_field.SetText(Clip(value.Text()));
  if (file.TryFetch(key) == kLevelBenign) return true;
  if (Run(lookup, request::kSelect) != response::kCompleted) {
    SelectAgain(entry);
    return false;
  }
  value.SetText(Clip(key_field.Text()));
  return true;
}

// The buffer is cleared on a miss, so an unknown code does not show the name of the employee read
// before. The name is then just the blank between the two parts.
void TransferForm::ReadEmployee() {
  model::EMP& emp = emp_.buffer();
  emp.Clear();
  emp.EMPLEADO = Clip(dtrv().CODIGOENTIDAD.value());
  if (emp_.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) emp.Clear();
  loc_.NOMBRE = Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value());
}

// Reads the kind named in the form's row, not the one left in the buffer, so a cancelled lookup
// does not leave another kind behind. When there is no such kind, ValueKind and VER_ESTRUCTURA
// find cleared fields.
void TransferForm::ReadKind() {
  model::DTR& dtr = dtr_.buffer();
  dtr.Clear();
  dtr.INDICE = Clip(dtrv().INDICE.value());
  if (dtr_.file().TryFetch(dtr.DTRLLAVE) != kLevelBenign) dtr.Clear();
}

void TransferForm::ReadMotive() {
  model::TMT& tmt = tmt_.buffer();
  tmt.Clear();
  tmt.COD_MOTIVO = Clip(dtrv().COD_MOTIVO.value());
  if (tmt_.file().TryFetch(tmt.TMTLLAVE) != kLevelBenign) tmt.Clear();
}

void TransferForm::TakeEmployee() {
  working_employee_ = dtrv().CODIGOENTIDAD.value();
  ReadEmployee();
  // A copy, because a lookup may read another employee into the EMP buffer, while the rule needs
  // this one's values when the kind is taken.
  snapshot_.CopyFrom(emp_.buffer());
  window().Display();
}

// The order matters: the employee's value must be known before the search, which falls back on it,
// and the structure check and descriptions go by the working kind set here.
void TransferForm::TakeKind() {
  working_entity_ = std::string(kTransferEntity);
  working_employee_ = dtrv().CODIGOENTIDAD.value();
  working_kind_ = dtrv().INDICE.value();
  TRAER_DATO_EMP();
  // Only an insert proposes: on a change the stored previous value and
  // "Del" date stay as they are.
  if (Request == request::kInsert) {
    BUSCAR_ULTIMO_DTRV();
    // The window is already closing, so nothing more is written to the row.
    if (ended_) return;
    dtrv().DATOINDICEA = previous_value_;
    dtrv().FCAMBIO = previous_date_;
  }
  REFRESCA_ESTRUCTURA();
  Descriptions();
  window().Display();
}

// Reads the snapshot, not the EMP buffer. The value depends on the kind, while the date is
// F_ANTIGUEDAD whatever the kind.
void TransferForm::TRAER_DATO_EMP() {
  employee_value_ = EmployeeValueOfKind(snapshot_, dtrv().INDICE.value());
  employee_date_ = snapshot_.F_ANTIGUEDAD.value();
}

// Fills the previous value and date. A found transfer with value "B12" and day 80000 gives just
// those; with none found, the employee's value and F_ANTIGUEDAD take their place.
void TransferForm::BUSCAR_ULTIMO_DTRV() {
  if (Request != request::kInsert) return;
  // Handed to the search to report a refusal. True means the clerk chose to go on; false comes
  // after the form was marked as ended and its closing posted.
  auto refused = [this](const std::string&) {
    const ErrorStatus& status = thread().errors();
    std::string report = status.message() + std::string(kStopTable) + status.file_message();
    if (!AskToEndProcedure(*this, key(), report)) return true;
    ended_ = true;
    Response = response::kCancelled;
    window().Post(event::kCloseWindow);
    return false;
  };
  std::optional<PreviousValue> latest =
      LatestTransferValue(earlier_.file(), working_entity_, working_employee_, working_kind_, refused);
  // An ended search must not be taken for one that found nothing, or the fallback would fill the
  // values.
  if (ended_) return;
  if (latest) {
    previous_value_ = latest->value;
    previous_date_ = latest->date;
  } else {
    ANTERIOR_EMP();
  }
}

void TransferForm::ANTERIOR_EMP() {
  previous_value_ = employee_value_;
  previous_date_ = employee_date_;
}

// Shows the choice button when the kind's check gives an answer. The company and the working kind
// are looked up in TRC, and `asked` stays empty when there is no such row.
void TransferForm::VER_ESTRUCTURA() {
  model::TRC& trc = trc_.buffer();
  trc.Clear();
  trc.COMPANIA = Clip(glo().CIAUSR.value());
  trc.INDICE = Clip(working_kind_);
  std::string asked;
  if (trc_.file().TryFetch(trc.TRCLLAVE) == kLevelBenign) asked = Clip(trc.INDICE.value());
  model::DTR probe;
  ErrorStatus status;
  std::string answer = VERDTR(tables_.connection(), asked, probe, status);
  // Only the first 12 positions count: an answer that is blank there leaves the button hidden,
  // even with text after them.
  if (!Clip(Utf8Prefix(answer, kKindAnswerWidth)).empty()) window()[kNewButton].SetHidden(false);
  // Taken from the DTR row, so ReadKind must have run; a kind it did not find leaves GLO:INDICE
  // blank.
  glo().INDICE = dtr_.buffer().INDICE.value();
}

// Hidden first, since VER_ESTRUCTURA can only show the button; without this, one shown for an
// earlier kind would stay.
void TransferForm::REFRESCA_ESTRUCTURA() {
  window()[kNewButton].SetHidden(true);
  VER_ESTRUCTURA();
  window().Display();
}

// Joins the working kind with the DTR row's IND_CIA, so both must have been set for the same kind.
StructureValueKind TransferForm::ValueKind() {
  return {working_kind_, dtr_.buffer().IND_CIA.value() != 0, Clip(glo().CIAUSR.value())};
}

// The opener holds `this`, so it is to be used only while the form lives. Each call opens the
// named list with the select request.
ListOpener TransferForm::Opener() {
  return [this](std::string_view list) { return RunByName(list, request::kSelect); };
}

// Works on a clipped copy, and the row takes it back only when Check accepts it, so a refused
// entry stays as it was.
bool TransferForm::ValidValue(CStringField& value) {
  std::string text = Clip(value.value());
  bool valid = values_.Check(ValueKind(), text, glo(), Opener());
  if (valid) value = text;
  Descriptions();
  return valid;
}

void TransferForm::ChooseValue(CStringField& value) {
  std::string text = Clip(value.value());
  if (values_.Choose(ValueKind(), text, glo(), Opener())) value = text;
  Descriptions();
}

// Both values belong to the same kind, so one ValueKind serves the two. Call it after a change of
// kind or value, or the texts beside the entries fall out of step.
void TransferForm::Descriptions() {
  const StructureValueKind kind = ValueKind();
  loc_.DESINDICE = values_.Description(kind, dtrv().DATOINDICE.value());
  loc_.DESINDICEANT = values_.Description(kind, dtrv().DATOINDICEA.value());
}

void TransferForm::TakeCalendar(DateField& date) {
  // Update comes first, so that a date just typed is in the field when the calendar opens on it.
  // Without a choice the date stays.
  Update();
  if (std::optional<int32_t> chosen = O_CALENDAR(thread(), date.value())) date = *chosen;
  window().Display();
}

int TransferForm::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  // The base may have closed the window, in which case its controls are not to be touched.
  if (level != kLevelBenign || !window().is_open()) return level;
  const int f = field();
  auto is = [&](std::string_view label) { return f == Feq(label); };
  model::DTRV& d = dtrv();
  Window& w = window();
  if (is(kOk) && Request == request::kView) {
    Response = response::kCancelled;
    w.Post(event::kCloseWindow);
  } else if (is(kEmployeeEntry)) {
    if (!CheckOrPick(kEmployeeEntry, d.CODIGOENTIDAD, emp_.buffer().EMPLEADO, emp_.file(),
                     emp_.buffer().EMPLLAVE, kEmployeeLookup))
      return kLevelNotify;
    TakeEmployee();
  } else if (is(kEmployeeButton)) {
    // Picking by button skips the check of a typed code, and a cancelled lookup leaves the code as
    // it was. TakeEmployee runs either way and reads the name again from the row's code.
    Update();
    emp_.buffer().EMPLEADO = Clip(d.CODIGOENTIDAD.value());
    if (Run(kEmployeeLookup, request::kSelect) == response::kCompleted)
      d.CODIGOENTIDAD = Clip(emp_.buffer().EMPLEADO.value());
    TakeEmployee();
  } else if (is(kKindEntry)) {
    if (!CheckOrPick(kKindEntry, d.INDICE, dtr_.buffer().INDICE, dtr_.file(), dtr_.buffer().DTRLLAVE,
                     kKindLookup))
      return kLevelNotify;
    // ReadKind comes before TakeKind, whose structure check and descriptions use the DTR row it
    // reads.
    ReadKind();
    TakeKind();
  } else if (is(kKindButton)) {
    Update();
    dtr_.buffer().INDICE = Clip(d.INDICE.value());
    if (Run(kKindLookup, request::kSelect) == response::kCompleted)
      d.INDICE = Clip(dtr_.buffer().INDICE.value());
    ReadKind();
    TakeKind();
  } else if (is(kNewEntry) || is(kPreviousEntry)) {
    CStringField& value = is(kNewEntry) ? d.DATOINDICE : d.DATOINDICEA;
    const std::string_view entry = is(kNewEntry) ? kNewEntry : kPreviousEntry;
    if (Checked(entry, value) && !ValidValue(value)) {
      // Refused: the entry keeps the focus until a valid value is given.
      w.Display();
      return SelectAgain(entry);
    }
    // ValidValue has done this already unless it was skipped; a value just blanked still needs its
    // old description replaced.
    Descriptions();
    w.Display();
  } else if (is(kNewButton) || is(kPreviousButton)) {
    Update();
    ChooseValue(is(kNewButton) ? d.DATOINDICE : d.DATOINDICEA);
    w.Display();
  } else if (is(kFromCalendar)) {
    TakeCalendar(d.FCAMBIO);
  } else if (is(kToCalendar)) {
    TakeCalendar(d.FVIGENCIA);
  } else if (is(kMotiveEntry)) {
    // The motive is not among the required entries, so a blank code passes, and ReadMotive then
    // looks up the blank code.
    if (!CheckOrPick(kMotiveEntry, d.COD_MOTIVO, tmt_.buffer().COD_MOTIVO, tmt_.file(),
                     tmt_.buffer().TMTLLAVE, kMotiveLookup))
      return kLevelNotify;
    ReadMotive();
    w.Display();
  } else if (is(kMotiveButton)) {
    Update();
    tmt_.buffer().COD_MOTIVO = Clip(d.COD_MOTIVO.value());
    if (Run(kMotiveLookup, request::kSelect) == response::kCompleted)
      d.COD_MOTIVO = Clip(tmt_.buffer().COD_MOTIVO.value());
    ReadMotive();
    w.Display();
  }
  return kLevelBenign;
}

int TransferForm::TakeCompleted() {
  // View and delete are left out, so a row being deleted keeps the stamp it was stored with.
  if (Request == request::kInsert || Request == request::kChange) {
    Update();
    model::DTRV& d = dtrv();
    d.USUARIO = Clip(glo().USUARIO.value());
    d.FUSUARIO = Today();
    // Built from the day and the clock at completion, so a change gives the row its consecutive
    // anew, as an insert does.
    d.CNSDTRV = TransferConsecutive(Today(), Clock());
  }
  return SecuredWindow::TakeCompleted();
}

}  // namespace

void KoruFrmDTRV(Module& module, ThreadContext& thread) { RunWindow<TransferForm>(module, thread); }

}  // namespace koru
