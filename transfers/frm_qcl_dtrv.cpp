/*
 * Edits one criterion row held in QCL_BUFFER and gives it back to the queue on acceptance. Init
 * builds the controls, opens the tables and fills code_tables_, which later ties a kind's name to
 * its list, key and code field. TakeAccepted then sends a typed value to CheckValue, the "..."
 * button to LookUp and "Aceptar" to Accept. Both value paths share a table's buffer with the list
 * they open: the typed code goes into it first, and the chosen code is read from it afterwards.
 * Payroll and structure kinds have branches of their own, because a single code field does not
 * describe them.
 */
#include "transfers/frm_qcl_dtrv.h"

#include <string>
#include <vector>

#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/ctb.h"
#include "model/dtr.h"
#include "model/emp.h"
#include "model/nom.h"
#include "model/ofi.h"
#include "model/rel.h"
#include "model/rsi.h"
#include "model/tur.h"
#include "platform/dufe/verdtr.h"
#include "platform/runtime/strings.h"
#include "transfers/run_window.h"
#include "transfers/structure_values.h"

namespace koru {
namespace {

// Controls.
constexpr std::string_view kKindShown = "?QCL:CLASIFICA";
constexpr std::string_view kPriority = "?QCL:CNS";
constexpr std::string_view kColumnShown = "?QCL:CAMPO";
constexpr std::string_view kValueEntry = "?QCL:DESDE";
constexpr std::string_view kLookupButton = "?BUTTON3";
constexpr std::string_view kAcceptButton = "?BUTTON2";
constexpr std::string_view kCancelButton = "?CANCEL";

// As the form hands them to per-control security.
const std::vector<std::string> kSecurable = {"?QCL:DESDE", "?Button3", "?Button2", "?Cancel"};

// The criterion kinds checked against a code table, and their lists.
constexpr std::string_view kEmployeeKind = "Empleado";
constexpr std::string_view kLabourKind = "RelLaboral";
constexpr std::string_view kUnionKind = "RelSindical";
constexpr std::string_view kTradeKind = "Oficio";
constexpr std::string_view kPayrollKind = "Nomina";
constexpr std::string_view kShiftKind = "Turno";
constexpr std::string_view kContractKind = "ContratoTrabajo";
constexpr std::string_view kEmployeeList = "JU2:SLCEMP";
constexpr std::string_view kLabourList = "COMUN:BRWREL";
constexpr std::string_view kUnionList = "COMUN:BRWRSI";
constexpr std::string_view kTradeList = "COMUN:BRWOFI";
constexpr std::string_view kPayrollList = "NOM:SLCNOM";
constexpr std::string_view kShiftList = "JA3:BRWTUR";
constexpr std::string_view kContractList = "WIDI:BRWCTB";

// The structure kinds, spelled exactly.
constexpr std::string_view kStructureKinds[] = {
    "Area",          "Depto",    "CCosto",      "Ubicacion", "Grupo",    "Subgrupo", "Nivel",
    "ClaseEmpleado", "Division", "SubDivision", "Proyecto",  "Sucursal", "Seccion",  "Producto"};

// Values are cut to this width before they go into DESDE, and the kind's name before it goes into
// ORDEN_NOMBRE; the entry's "@s20" picture has the same length.
constexpr size_t kValueWidth = 20;

// A code table of the checks: its list, its one-field key, and its code.
struct CodeTable {
  std::string_view kind;
  std::string_view list;
  FileManager* file;
  const Key* key;
  Field* code;
};

class CriterionForm final : public SecuredWindow {
 public:
  CriterionForm(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kFrmQclDtrvTitle), std::string(kFrmQclDtrvProcedure),
                      kSecurable, Kind::kForm),
        tables_(module, thread, conn) {}

  int Init() override;
  int TakeAccepted() override;

 private:
  model::QCL& qcl() { return module().QCL_BUFFER; }
  void DefineWindow();
  std::string Kind() { return Clip(qcl().CLASIFICA.value()); }
  const CodeTable* TableOf(std::string_view kind);
  bool IsStructure(std::string_view kind) const;
  StructureValueKind ValueKind();
  // The check of the typed value: true when it stands or was chosen.
  bool CheckValue();
  // The lookup button: the kind's list at once.
  void LookUp();
  bool OpenCodeList(const CodeTable& table, std::string& value);
  void RaiseSecondValue();
  void Accept();
  uint8_t OpenList(std::string_view list) { return RunByName(list, request::kSelect); }

  // Must stay declared before the tables and values_, whose initialisers take it: members are
  // built in the order of their declaration.
  TableSet tables_;
  ThreadTable<model::EMP> emp_{tables_, kTableFile | kTableLent};
  ThreadTable<model::REL> rel_{tables_, kTableFile | kTableLent};
  ThreadTable<model::RSI> rsi_{tables_, kTableFile | kTableLent};
  ThreadTable<model::OFI> ofi_{tables_, kTableFile | kTableLent};
  ThreadTable<model::NOM> nom_{tables_, kTableFile | kTableLent};
  ThreadTable<model::TUR> tur_{tables_, kTableFile | kTableLent};
  ThreadTable<model::CTB> ctb_{tables_, kTableFile | kTableLent};
  StructureValues values_{tables_};
  // Its rows point into the buffers of the table members above, so they hold only while this form
  // lives; it is empty until Init fills it.
  std::vector<CodeTable> code_tables_;
};

void CriterionForm::DefineWindow() {
  Window& w = window();
  model::QCL& q = qcl();
  w.width = 260;
  w.height = 90;
  auto add = [&](ControlKind kind, std::string_view label, Field* use, std::string picture, int x, int y) {
    Control& c = w.Add(kind, std::string(label));
    c.use = use;
    c.picture = std::move(picture);
    c.x = x;
    c.y = y;
    // A plain return would deduce Control and hand back a copy, so the texts, tips and icons set
    // below would never reach the window's own control.
    return std::ref(c);
  };
  add(ControlKind::kString, "?STRING1", nullptr, "", 8, 8).get().text = "Clasificacion :";
  add(ControlKind::kString, kKindShown, &q.CLASIFICA, "@s20", 70, 8);
  add(ControlKind::kPrompt, "?QCL:CNS:PROMPT", nullptr, "", 160, 8).get().text = "Prioridad";
  add(ControlKind::kSpin, kPriority, &q.CNS, "@n3", 200, 8).get().tip = "Prioridad";
  add(ControlKind::kString, kColumnShown, &q.CAMPO, "@s40", 8, 24);
  add(ControlKind::kEntry, kValueEntry, &q.DESDE, "@s20", 8, 40).get().tip = "Desde";
  add(ControlKind::kButton, kLookupButton, nullptr, "", 100, 40).get().text = "...";
  Control& ok = add(ControlKind::kButton, kAcceptButton, nullptr, "", 130, 66);
  ok.text = "Aceptar";
  ok.icon = "Aceptar.ICO";
  Control& cancel = add(ControlKind::kButton, kCancelButton, nullptr, "", 190, 66);
  cancel.text = "Cancelar";
  cancel.icon = "cancelar.ico";
}

int CriterionForm::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  DefineWindow();
  CancelControl = Feq(kCancelButton);
  if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;
  // Payroll has no row here because its code spans two fields, TIPO_NOM and CLASE_NOM; CheckValue
  // and LookUp test for it before they ask TableOf.
  code_tables_ = {
      {kEmployeeKind, kEmployeeList, &emp_.file(), &emp_.buffer().EMPLLAVE, &emp_.buffer().EMPLEADO},
      {kLabourKind, kLabourList, &rel_.file(), &rel_.buffer().RELLLAVE, &rel_.buffer().REL_LABORAL},
      {kUnionKind, kUnionList, &rsi_.file(), &rsi_.buffer().RSILLAVE, &rsi_.buffer().REL_SINDICAL},
      {kTradeKind, kTradeList, &ofi_.file(), &ofi_.buffer().OFILLAVE, &ofi_.buffer().OFICIO},
      {kShiftKind, kShiftList, &tur_.file(), &tur_.buffer().TURLLAVE, &tur_.buffer().TURNO},
      {kContractKind, kContractList, &ctb_.file(), &ctb_.buffer().CTBLLAVE, &ctb_.buffer().TP_CONTR},
  };
  Window& w = window();
  w.Open();
  // Only a criterion whose IND_BUSCA is set offers the list button; the value is still checked on
  // entry without it.
  w[kLookupButton].SetHidden(qcl().IND_BUSCA.value() == 0);
  ApplyControlSecurity();
  w.Display();
  return kLevelBenign;
}

// Compares the kind exactly and gives null for payroll, structure and unknown kinds, which lets
// the callers go on to their next branch.
const CodeTable* CriterionForm::TableOf(std::string_view kind) {
  for (const CodeTable& t : code_tables_)
    if (t.kind == kind) return &t;
  return nullptr;
}

bool CriterionForm::IsStructure(std::string_view kind) const {
  for (std::string_view k : kStructureKinds)
    if (k == kind) return true;
  return false;
}

StructureValueKind CriterionForm::ValueKind() {
  // The values are kept under the kind as the kinds' table spells it.
  model::DTR dtr;
  ErrorStatus status;
  std::string kind = VERDTR(tables_.connection(), Kind(), dtr, status);
  // When the kinds' table yields no name, the criterion's own spelling is used, so the values are
  // still looked for under some kind.
  if (kind.empty()) kind = Kind();
  return {kind, qcl().IND_CIA.value() != 0, Clip(module().GLO.CIAUSR.value())};
}

// Relies on the list leaving its chosen row in the buffer that table.code belongs to. Unless the
// list answers completed, value keeps what the caller passed.
bool CriterionForm::OpenCodeList(const CodeTable& table, std::string& value) {
  if (OpenList(table.list) != response::kCompleted) return false;
  value = Clip(table.code->Text());
  return true;
}

// Tries the value in the table of its kind and opens the list only when the fetch fails. An empty
// value, or a kind that no branch knows, stands without a check. On false DESDE keeps the typed
// text, since it is written only after the last test.
bool CriterionForm::CheckValue() {
  model::QCL& q = qcl();
  std::string value = Clip(q.DESDE.value());
  if (value.empty()) return true;
  const std::string kind = Kind();
  bool valid = true;
  if (kind == kPayrollKind) {
    model::NOM& nom = nom_.buffer();
    nom.Clear();
    // Sub counts from 1, so "0102" is fetched as TIPO_NOM "01" and CLASE_NOM "02", and a choice
    // from the list is joined again in that order.
    nom.TIPO_NOM = Sub(value, 1, 2);
    nom.CLASE_NOM = Sub(value, 3, 2);
    if (nom_.file().TryFetch(nom.NOMLLAVE) != kLevelBenign) {
      valid = OpenList(kPayrollList) == response::kCompleted;
      if (valid) value = Clip(nom.TIPO_NOM.value()) + Clip(nom.CLASE_NOM.value());
    }
  } else if (const CodeTable* table = TableOf(kind)) {
    table->file->buffer().Clear();
    table->code->SetText(value);
    if (table->file->TryFetch(*table->key) != kLevelBenign) valid = OpenCodeList(*table, value);
  } else if (IsStructure(kind)) {
    valid = values_.Check(ValueKind(), value, module().GLO,
                          [this](std::string_view list) { return OpenList(list); });
  }
  if (!valid) return false;
  q.DESDE = Utf8Prefix(value, kValueWidth);
  return true;
}

// Unlike CheckValue, it opens the list even when the typed code exists, and puts that code into
// the buffer beforehand. A list left without a choice keeps DESDE, but the second value is raised
// in either case.
void CriterionForm::LookUp() {
  Update();
  model::QCL& q = qcl();
  std::string value = Clip(q.DESDE.value());
  const std::string kind = Kind();
  bool chosen = false;
  if (kind == kPayrollKind) {
    model::NOM& nom = nom_.buffer();
    nom.Clear();
    nom.TIPO_NOM = Sub(value, 1, 2);
    nom.CLASE_NOM = Sub(value, 3, 2);
    chosen = OpenList(kPayrollList) == response::kCompleted;
    if (chosen) value = Clip(nom.TIPO_NOM.value()) + Clip(nom.CLASE_NOM.value());
  } else if (const CodeTable* table = TableOf(kind)) {
    table->file->buffer().Clear();
    table->code->SetText(value);
    chosen = OpenCodeList(*table, value);
  } else if (IsStructure(kind)) {
    chosen = values_.Choose(ValueKind(), value, module().GLO,
                            [this](std::string_view list) { return OpenList(list); });
  }
  if (chosen) q.DESDE = Utf8Prefix(value, kValueWidth);
  RaiseSecondValue();
  window().Display();
}

// Keeps HASTA from sorting below DESDE, compared as text: with DESDE "0102" an empty HASTA becomes
// "0102", while "0300" stays. An empty DESDE changes nothing, as no text sorts below it.
void CriterionForm::RaiseSecondValue() {
  model::QCL& q = qcl();
  const std::string value = Clip(q.DESDE.value());
  if (Clip(q.HASTA.value()) < value) q.HASTA = value;
}

void CriterionForm::Accept() {
  Update();
  model::QCL& q = qcl();
  // The sort below reads ORDEN, so the priority must be copied before the row is put. If
  // priorities 1, 2 and 3 are queued and the first is changed to 5, its row moves behind the other
  // two.
  q.ORDEN = q.CNS.value();
  q.ORDEN_NOMBRE = Utf8Prefix(Clip(q.CLASIFICA.value()), kValueWidth);
  // The row goes back in place, then to its place among the priorities.
  Queue& queue = module().QCL;
  if (queue.Put()) {
    queue.Delete();
    queue.AddSorted({SortKey{&q.ORDEN}});
  }
  Response = response::kCompleted;
  window().Post(event::kCloseWindow);
}

int CriterionForm::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;
  const int f = field();
  if (f == Feq(kValueEntry)) {
    if (!CheckValue()) {
      window().Display();
      // Focus goes back to the entry, so a value that is neither in its table nor replaced from
      // the list does not pass as accepted here.
      window().Select(f);
      return kLevelNotify;
    }
    RaiseSecondValue();
    window().Display();
  } else if (f == Feq(kLookupButton)) {
    LookUp();
  } else if (f == Feq(kAcceptButton)) {
    Accept();
  }
  return kLevelBenign;
}

}  // namespace

void KoruFrmQCLDTRV(Module& module, ThreadContext& thread) { RunWindow<CriterionForm>(module, thread); }

}  // namespace koru
