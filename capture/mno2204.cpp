/*
 * Lets the clerk choose what a novelty report covers, then composes its SQL condition and order as
 * text and runs it. The chosen values live in the module's GLO record, which the controls edit
 * directly and the report reads, so nothing is passed as an argument. The report type decides how
 * the two bounds are checked: a code type against its own table, a structure type against DTS or
 * DTX, with a select opened when the value is not found. CAMBIA_TIPO_INFORME must run after each
 * change of type, since the structure methods rely on the kind and the per-company flag it leaves
 * behind.
 */
#include "capture/mno2204.h"

#include <string>
#include <vector>

#include "capture/payroll_context_fields.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/are.h"
#include "model/cco.h"
#include "model/cnm.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/dpt.h"
#include "model/dtr.h"
#include "model/dts.h"
#include "model/dtx.h"
#include "model/emp.h"
#include "model/env.h"
#include "model/nom.h"
#include "model/ofi.h"
#include "model/tnm.h"
#include "model/trc.h"
#include "model/vsv.h"
#include "model/wad.h"
#include "model/zeb_selfsv.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/dufe/verdtr.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kPeriodSelect = "NOM:SLCCPR";
constexpr std::string_view kStructureValueSelect = "YOVAN:BRWDTS";
constexpr std::string_view kCompanyValueSelect = "YOVAN:BRWDTX";

// Controls.
constexpr std::string_view kBreakCheck = "?GLO:SALTO";
constexpr std::string_view kTypeList = "?GLO:TIPO_INF";
constexpr std::string_view kLowerEntry = "?GLO:DESDE";
constexpr std::string_view kLowerButton = "?Button5";
constexpr std::string_view kUpperEntry = "?GLO:HASTA";
constexpr std::string_view kUpperButton = "?Button6";
constexpr std::string_view kReportButton = "?Button8";
constexpr std::string_view kCloseButton = "?Close";

// The controls per-control security is asked for, named exactly so.
const std::vector<std::string> kSecurable = {std::string(kPayrollTypeEntry), std::string(kPayrollClassEntry),
                                             std::string(kPayrollButton),    std::string(kYearEntry),
                                             std::string(kMonthEntry),       std::string(kPeriodEntry),
                                             std::string(kPeriodButton),     "?glo:desde",
                                             std::string(kLowerButton),      "?glo:hasta",
                                             std::string(kUpperButton),      std::string(kReportButton),
                                             std::string(kCloseButton)};

constexpr std::string_view kFirstType = "Empleado";
constexpr std::string_view kBreakText = "Salto de Pagina por Rompimiento ?";
constexpr std::string_view kMissingText = "Indique campos de Pantalla ";
constexpr std::string_view kMissingCaption = "Revise";
// A chosen code or value is cut to the bound's width.
constexpr int kBoundWidth = 12;

// The condition's pieces. The payroll and the period are compared column by
// column, so that each key column can use its index and no two different
// periods can join to the same text.
constexpr std::string_view kTypeTest = "TIPO_NOM = ";
// This piece and the next three bring their own leading AND, so they can only follow the payroll
// type test.
constexpr std::string_view kClassTest = " AND CLASE_NOM = ";
constexpr std::string_view kYearTest = " AND ANO = ";
constexpr std::string_view kMonthTest = " AND MES = ";
constexpr std::string_view kPeriodTest = " AND PERIODO = ";
constexpr std::string_view kAnd = " AND ";
// Ends in a comma because the report type's own columns complete the clause; it is not valid SQL
// alone.
constexpr std::string_view kOrderPrefix = "ORDER BY tipo_NOM,clase_NOM,ano,MES,PERIODO,";

// The tables the window opens, lent to the selects it calls.
struct ReportTables {
  ReportTables(Module& m, ThreadContext& t, Connection& c) : set(m, t, c) {}
  // Declared first, because each table below is constructed with it. A table whose buffer is read
  // back after a bound select (EMP, CPT, ENV, OFI, DTS, DTX) carries kTableLent.
  TableSet set;
  ThreadTable<model::ARE> are{set, kTableRelation};
  ThreadTable<model::CCO> cco{set, kTableRelation};
  ThreadTable<model::DPT> dpt{set, kTableRelation};
  ThreadTable<model::ENV> env{set, kTableRelation | kTableLent};
  ThreadTable<model::VSV> vsv{set, kTableRelation};
  ThreadTable<model::CPR> cpr{set, kTableFile | kTableLent};
  ThreadTable<model::NOM> nom{set, kTableFile | kTableLent};
  ThreadTable<model::TNM> tnm{set, kTableFile};
  ThreadTable<model::CNM> cnm{set, kTableFile};
  ThreadTable<model::OFI> ofi{set, kTableFile | kTableLent};
  ThreadTable<model::WAD> wad{set, kTableFile};
  ThreadTable<model::CPT> cpt{set, kTableFile | kTableLent};
  ThreadTable<model::TRC> trc{set, kTableFile};
  ThreadTable<model::DTR> dtr{set, kTableFile | kTableLent};
  ThreadTable<model::DTS> dts{set, kTableFile | kTableLent};
  ThreadTable<model::DTX> dtx{set, kTableFile | kTableLent};
  ThreadTable<model::EMP> emp{set, kTableFile | kTableLent};
};

// One of the two bounds and its controls.
struct Bound {
  // A reference to the GLO field itself, so a value assigned through a Bound is at once what the
  // screen and the condition use.
  CStringField& value;
  std::string_view entry, button;
  // Marks the bound whose change may pull the other one up.
  bool lower;
};

class ReportParameters final : public SecuredWindow {
 public:
  // context_ is built from buffers inside tables_, so tables_ has to remain the earlier member.
  ReportParameters(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kMno2204Title), std::string(kMno2204Key), kSecurable),
        tables_(module, thread, conn),
        context_(*this, tables_.nom.file(), tables_.nom.buffer(), tables_.cpr.file(), tables_.cpr.buffer()) {
    AddUpdateProcedure(kPayrollLookup, std::string(kPayrollSelect));
    AddUpdateProcedure(kPeriodLookup, std::string(kPeriodSelect));
  }

  int Init() override;
  int TakeAccepted() override;

 private:
  model::GLO& glo() { return module().GLO; }
  Bound LowerBound() { return {glo().DESDE, kLowerEntry, kLowerButton, true}; }
  Bound UpperBound() { return {glo().HASTA, kUpperEntry, kUpperButton, false}; }
  // Looked up afresh on each call, so it follows the list's current text; nullptr when that text
  // is not one of the types.
  const ReportType* Type() { return FindReportType(Clip(glo().TIPO_INF.value())); }
  void DefineWindow();

  void CAMBIA_TIPO_INFORME();
  void VER_ESTRUCTURA();
  void ShowBoundButtons(bool shown);
  // The kind of the structure values: DTR's own spelling when the structure
  // check found the kind, else the report type's text.
  std::string StructureKind();
  // An accepted bound; false when its lookup was cancelled.
  bool CheckBound(const Bound& bound);
  // A bound's lookup button.
  void ChooseBound(const Bound& bound);
  // The table behind a code type's bounds, keyed by its code alone.
  struct CodeTable {
    // References into the window's own tables, so a CodeTable can be returned by value and still
    // reach the live buffer, including the row a select leaves there.
    Record& record;
    FileManager& file;
    CStringField& code;
  };
  CodeTable CodeTableOf(const ReportType& type);
  // The code table of a code type primed at `code`; false when the row is
  // not there.
  bool ReadCode(const ReportType& type, std::string_view code);
  // The type's select opened directly with the select request; the chosen
  // code, cut to the bound's width, into `bound` when completed.
  bool SelectCode(const ReportType& type, CStringField& bound);
  // VALIDA_DESDE / VALIDA_HASTA: false when the lookup was cancelled.
  bool ValidateStructure(CStringField& bound);
  // BUSCA_DESDE / BUSCA_HASTA.
  bool BrowseStructure(CStringField& bound);
  void PrimeStructure(std::string_view value);
  bool OpenSelect(std::string_view select);
  void RaiseUpperBound();

  void ARMA_FILTRO_INFORME();
  void VER_SELFSERVICE();

  ReportTables tables_;
  PayrollContextFields context_;
  WindowResizeClass resizer_;
  // The structure check's answer and the kind's per-company flag.
  std::string structure_answer_;
  // Chooses the table of the structure values: DTX, keyed with the company, when 1, and DTS when
  // 0.
  uint8_t per_company_ = 0;
};

void ReportParameters::DefineWindow() {
  Window& w = window();
  model::GLO& g = glo();
  w.width = 232;
  w.height = 124;
  context_.Define(8, 8, PayrollContextFields::PeriodOrder::kEntryFirst);
  Control& salto = w.Add(ControlKind::kCheck, std::string(kBreakCheck));
  salto.text = std::string(kBreakText);
  salto.use = &g.SALTO;
  salto.x = 8;
  salto.y = 42;
  Control& prompt = w.Add(ControlKind::kPrompt, std::string(kTypeList) + ":PROMPT");
  prompt.text = "Tipo de Informe :";
  prompt.x = 8;
  prompt.y = 58;
  Control& list = w.Add(ControlKind::kDropList, std::string(kTypeList));
  list.use = &g.TIPO_INF;
  list.picture = "@s20";
  list.x = 82;
  list.y = 58;
  list.width = 90;
  // The choices come from the same table that FindReportType searches, so a picked text matches
  // its entry exactly.
  for (const ReportType& type : kReportTypes) list.choices.emplace_back(type.name);
  // Lays out one bound from its left edge: prompt at x, entry at x + 30, button at x + 98. For the
  // upper bound x is 118, so the entry spans 148 to 214 and the button 216 to 228, within the
  // window's width of 232.
  auto bound = [&](std::string_view label, std::string_view text, CStringField& use, std::string_view button,
                   int x) {
    Control& p = w.Add(ControlKind::kPrompt, std::string(label) + ":PROMPT");
    p.text = std::string(text);
    p.x = x;
    p.y = 76;
    Control& e = w.Add(ControlKind::kEntry, std::string(label));
    e.use = &use;
    e.picture = "@s12";
    e.x = x + 30;
    e.y = 76;
    e.width = 66;
    e.height = 10;
    Control& b = w.Add(ControlKind::kButton, std::string(button));
    b.text = "...";
    b.x = x + 98;
    b.y = 75;
    b.width = 12;
    b.height = 12;
  };
  bound(kLowerEntry, "Desde :", g.DESDE, kLowerButton, 8);
  bound(kUpperEntry, "Hasta :", g.HASTA, kUpperButton, 118);
  Control& report = w.Add(ControlKind::kButton, std::string(kReportButton));
  report.text = "Informes";
  report.x = 116;
  report.y = 100;
  report.width = 54;
  report.height = 14;
  Control& close = w.Add(ControlKind::kButton, std::string(kCloseButton));
  close.text = "Cancelar";
  close.icon = "Exits.ico";
  close.x = 172;
  close.y = 100;
  close.width = 54;
  close.height = 14;
}

// The type is set and its rule applied after the window opens but before control security, which
// then has the last word on the buttons.
int ReportParameters::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  DefineWindow();
  CancelControl = Feq(kCloseButton);
  if (OpenTables(tables_.set) != kLevelBenign) return kLevelFatal;
  Window& w = window();
  w.Open();
  // Each opening starts on this type whatever GLO held before; the bounds are not touched here.
  glo().TIPO_INF = std::string(kFirstType);
  CAMBIA_TIPO_INFORME();
  w.Display();
  ApplyControlSecurity();
  resizer_.Init(w);
  AddItem(resizer_);
  return kLevelBenign;
}

void ReportParameters::ShowBoundButtons(bool shown) {
  // A button that per-control security hid stays hidden (its lock holds).
  window()[kLowerButton].SetHidden(!shown);
  window()[kUpperButton].SetHidden(!shown);
}

void ReportParameters::CAMBIA_TIPO_INFORME() {
  ShowBoundButtons(true);
  // Forgets the previous type's kind, which StructureKind would otherwise go on returning.
  structure_answer_.clear();
  const ReportType* type = Type();
  if (type && type->structure()) VER_ESTRUCTURA();
  window().Display();
}

// The lookup buttons stay hidden unless the structure check finds the kind. For "Depto", an empty
// answer leaves them hidden, while a found kind sets the per-company flag from DTR's IND_CIA and
// shows them again.
void ReportParameters::VER_ESTRUCTURA() {
  ShowBoundButtons(false);
  model::DTR& dtr = tables_.dtr.buffer();
  structure_answer_ =
      Clip(VERDTR(tables_.dtr.file().connection(), Clip(glo().TIPO_INF.value()), dtr, thread().errors()));
  if (structure_answer_.empty()) return;
  per_company_ = static_cast<uint8_t>(dtr.IND_CIA.value() != 0 ? 1 : 0);
  ShowBoundButtons(true);
}

std::string ReportParameters::StructureKind() {
  return structure_answer_.empty() ? Clip(glo().TIPO_INF.value()) : structure_answer_;
}

bool ReportParameters::OpenSelect(std::string_view select) {
  // The bound selects are called directly; their answer is the window's.
  thread().GlobalRequest = request::kSelect;
  // Cleared so that a completion left by an earlier call cannot be taken for this select's answer.
  thread().GlobalResponse = 0;
  module().procedures().Call(thread(), select);
  Response = thread().GlobalResponse;
  return thread().GlobalResponse == response::kCompleted;
}

// Meant for the four code types only. The last return serves OFICIO by elimination, so a new code
// type needs its own test above it, or it would be checked against OFI.
ReportParameters::CodeTable ReportParameters::CodeTableOf(const ReportType& type) {
  ReportTables& t = tables_;
  if (type.column == "EMPLEADO") return {t.emp.buffer(), t.emp.file(), t.emp.buffer().EMPLEADO};
  if (type.column == "CONCEPTO") return {t.cpt.buffer(), t.cpt.file(), t.cpt.buffer().CONCEPTO};
  if (type.column == "ENVIO") return {t.env.buffer(), t.env.file(), t.env.buffer().ENVIO};
  return {t.ofi.buffer(), t.ofi.file(), t.ofi.buffer().OFICIO};
}

bool ReportParameters::ReadCode(const ReportType& type, std::string_view code) {
  CodeTable table = CodeTableOf(type);
  // The record is cleared first, so that nothing of an earlier row remains beside the code when
  // the fetch misses.
  table.record.Clear();
  table.code = std::string(code);
  return table.file.TryFetch(table.record.primary_key()) == kLevelBenign;
}

bool ReportParameters::SelectCode(const ReportType& type, CStringField& bound) {
  if (!OpenSelect(type.select)) return false;
  // The select leaves its chosen row in the table's buffer, and the code is taken from there. Sub
  // counts from 1, so a code of 15 characters keeps its first 12.
  bound = Sub(Clip(CodeTableOf(type).code.value()), 1, kBoundWidth);
  return true;
}

// Puts the kind and the value into the key fields of the table in use, and the kind into GLO as
// well. Both the keyed fetch and the select start from this state, so it must run before either.
void ReportParameters::PrimeStructure(std::string_view value) {
  glo().INDICE = StructureKind();
  if (per_company_) {
    model::DTX& dtx = tables_.dtx.buffer();
    dtx.Clear();
    // The per-company table needs the user's company in its key; DTS has no such part.
    dtx.COMPANIA = glo().CIAUSR.value();
    dtx.INDICE = StructureKind();
    dtx.CODIGO = std::string(value);
  } else {
    model::DTS& dts = tables_.dts.buffer();
    dts.Clear();
    dts.INDICE = StructureKind();
    dts.CODIGO = std::string(value);
  }
}

// A value found by key is kept as typed; a missing one opens the browse, whose choice replaces it.
bool ReportParameters::ValidateStructure(CStringField& bound) {
  PrimeStructure(Clip(bound.value()));
  bool found = per_company_ ? tables_.dtx.file().TryFetch(tables_.dtx.buffer().DTXLLAVE) == kLevelBenign
                            : tables_.dts.file().TryFetch(tables_.dts.buffer().DTSLLAVE) == kLevelBenign;
  return found || BrowseStructure(bound);
}

bool ReportParameters::BrowseStructure(CStringField& bound) {
  // Primed here too, because the lookup button comes straight to this method without passing
  // through ValidateStructure.
  PrimeStructure(Clip(bound.value()));
  if (!OpenSelect(per_company_ ? kCompanyValueSelect : kStructureValueSelect)) return false;
  std::string value =
      per_company_ ? tables_.dtx.buffer().CODIGO.value() : tables_.dts.buffer().CODIGO.value();
  bound = Sub(Clip(value), 1, kBoundWidth);
  return true;
}

// Keeps the range from being empty. With DESDE "200" and HASTA "100", HASTA becomes "200"; a blank
// HASTA also takes DESDE's value. The comparison is between texts, character by character, not
// between numbers.
void ReportParameters::RaiseUpperBound() {
  model::GLO& g = glo();
  if (Clip(g.HASTA.value()) < Clip(g.DESDE.value())) g.HASTA = g.DESDE.value();
}

// A blank bound that is not required passes without a lookup, and so does any value when no type
// matches. For a code type the select opens only if ReadCode misses, as the || stops at the first
// success.
bool ReportParameters::CheckBound(const Bound& bound) {
  const ReportType* type = Type();
  Control* c = window().Get(field());
  if (type && (!Blank(bound.value.value()) || (c && c->required))) {
    bool accepted = type->structure()
                        ? ValidateStructure(bound.value)
                        : ReadCode(*type, Clip(bound.value.value())) || SelectCode(*type, bound.value);
    if (!accepted) {
      // On a cancelled lookup the cursor goes back to the entry, and neither the other bound nor
      // the window is refreshed.
      window().Select(Feq(bound.entry));
      return false;
    }
  }
  if (bound.lower) RaiseUpperBound();
  Reset();
  return true;
}

void ReportParameters::ChooseBound(const Bound& bound) {
  // Brings the text still on the screen into GLO before the lookup starts from it.
  Update();
  const ReportType* type = Type();
  if (type) {
    if (type->structure()) {
      BrowseStructure(bound.value);
    } else {
      // The result is not needed: the select opens whether or not the code exists, and the read is
      // there to leave the typed code's row in the buffer.
      ReadCode(*type, Clip(bound.value.value()));
      SelectCode(*type, bound.value);
    }
  }
  // Runs after a cancelled lookup as well; the bound then still has its earlier value.
  if (bound.lower) RaiseUpperBound();
  Reset(true);
}

int ReportParameters::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;
  const int f = field();
  // The payroll and period controls belong to the context; once it has handled one, there is
  // nothing left to do here.
  if (context_.TakeAccepted(f)) return kLevelBenign;
  if (f == Feq(kTypeList)) {
    // The old bounds are codes of another column, so they are emptied before the new type's rule
    // is applied.
    glo().DESDE = "";
    glo().HASTA = "";
    CAMBIA_TIPO_INFORME();
    window().Display();
  } else if (f == Feq(kLowerEntry)) {
    // The result can be dropped, since a refused bound has already been given the cursor.
    CheckBound(LowerBound());
  } else if (f == Feq(kUpperEntry)) {
    CheckBound(UpperBound());
  } else if (f == Feq(kLowerButton)) {
    ChooseBound(LowerBound());
  } else if (f == Feq(kUpperButton)) {
    ChooseBound(UpperBound());
  } else if (f == Feq(kReportButton)) {
    Update();
    ARMA_FILTRO_INFORME();
  }
  return kLevelBenign;
}

// Composes FILTRADO and ORDEN, then calls the report, which takes both from GLO. All seven values
// must be filled; the first blank one stops the run with a message, and the cursor goes to the
// payroll type whichever value it was.
void ReportParameters::ARMA_FILTRO_INFORME() {
  model::GLO& g = glo();
  for (const CStringField* required :
       {&g.DESDE, &g.HASTA, &g.TIPO_NOM, &g.CLASE_NOM, &g.ANO, &g.MES, &g.PRD}) {
    if (!Blank(required->value())) continue;
    Message(std::string(kMissingText), std::string(kMissingCaption), MessageIcon::kInformation);
    window().Select(Feq(kPayrollTypeEntry));
    return;
  }
  const ReportType* type = Type();
  // The list offers only the 17 types; a type changed from outside the list
  // composes nothing rather than an unbounded report.
  if (!type) return;
  // For "Concepto" the text runs TIPO_NOM, CLASE_NOM, ANO, MES and PERIODO, each tested for
  // equality, then CONCEPTO >= the lower bound and CONCEPTO <= the upper one. Both ends are
  // therefore included, and FNSQLFMT turns each value into SQL text.
  std::string condition = std::string(kTypeTest) + FNSQLFMT(g.TIPO_NOM) + std::string(kClassTest) +
                          FNSQLFMT(g.CLASE_NOM) + std::string(kYearTest) + FNSQLFMT(g.ANO) +
                          std::string(kMonthTest) + FNSQLFMT(g.MES) + std::string(kPeriodTest) +
                          FNSQLFMT(g.PRD) + std::string(kAnd) + std::string(type->lower) + FNSQLFMT(g.DESDE) +
                          std::string(kAnd) + std::string(type->upper) + FNSQLFMT(g.HASTA);
  // Must come before FILTRO_SELF is read, since the call works on GLO. A non-empty filter is
  // joined with AND and can only narrow the rows.
  VER_SELFSERVICE();
  std::string self = Clip(g.FILTRO_SELF.value());
  if (!self.empty()) condition += std::string(kAnd) + self;
  g.FILTRADO = condition;
  // For "Concepto" this gives the five period columns followed by CONCEPTO,EMPLEADO,F_P_LIQ. The
  // type's column comes first after the period, so rows of one group arrive together.
  g.ORDEN = std::string(kOrderPrefix) + " " + std::string(type->order);
  module().procedures().Call(thread(), kNoveltyReportProcedure);
  window().Display();
}

void ReportParameters::VER_SELFSERVICE() {
  model::SELFSV& selfsv = module().SELFSV;
  // Cleared so that values from an earlier use of this shared record do not reach the call; only
  // the table name is then set.
  selfsv.Clear();
  selfsv.DATO1 = "NVN";
  O_VERSELFSV(tables_.nom.file().connection(), selfsv, glo(), 0, kSelfServiceCondition, thread().errors());
}

}  // namespace

const ReportType* FindReportType(std::string_view name) {
  for (const ReportType& type : kReportTypes)
    if (type.name == name) return &type;
  return nullptr;
}

void VepaMno2204(Module& module, ThreadContext& thread) {
  Connection* conn = thread.connection();
  // The window's constructor needs a real connection, so a thread without one answers as cancelled
  // before anything is built.
  if (!conn) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  ReportParameters window(module, thread, *conn);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
