#include "transfers/novelty_cells.h"

#include <utility>

#include "capture/known_concept.h"
#include "platform/runtime/procedure_table.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The structure kinds of the structure-value cells, by the NVN field they edit.
struct StructureColumn {
  std::string_view field;
  std::string_view kind;
};
constexpr StructureColumn kStructureColumns[] = {
    {"CCOSTO", "Ccosto"}, {"UBICACION", "Ubicacion"}, {"DPTO", "Depto"}, {"AREA", "Area"}};

// An empty lookup cell that the clerk leaves stands without opening the
// list (the row's required cells are checked when it completes); the
// lookup button still opens it.
bool EmptyStands(EditClass& cell, bool forced) {
  const Control* c = cell.control();
  return !forced && c && Clip(c->value_text).empty() && cell.UpdateField();
}

// A concept or structure value that the clerk neither finds nor chooses in
// the list stands as typed, and the row editor goes on: left open, the cell
// would open the list again at every key that leaves it, and a row whose
// concept is outside the recording grouping (a fee's) could never be
// corrected. The row's completion still refuses a concept that does not exist.
int NotChosenStands() { return edit_action::kAccepted; }

// The employee: a known code stands, another opens the employee list. Then,
// whatever the outcome, the row takes the employee's classification (empty
// for a code that is not an employee) and its dates.
class EmployeeCell final : public EditLookupClass {
 public:
  EmployeeCell(ThreadTable<model::EMP>& emp, model::NVN& nvn, NoveltyRowState& state)
      : emp_(emp), nvn_(nvn), state_(state) {
    model::EMP& e = emp.buffer();
    SetLookup(std::string(kNoveltyEmployeeList), &e.EMPLEADO, &emp.file(), &e.EMPLLAVE);
    Req = true;
  }
  int AskLookup(bool forced) override {
    int answer = EmptyStands(*this, forced) ? edit_action::kAccepted : EditLookupClass::AskLookup(forced);
    if (answer == edit_action::kRefused) return answer;
    CopyEmployee();
    return answer;
  }

 private:
  void CopyEmployee() {
    model::EMP& e = emp_.buffer();
    e.Clear();
    e.EMPLEADO = Clip(nvn_.EMPLEADO.value());
    if (emp_.file().TryFetch(e.EMPLLAVE) != kLevelBenign) e.Clear();
    model::NVN& n = nvn_;
    n.CCOSTO = e.CCOSTO.value();
    n.DPTO = e.DPTO.value();
    n.AREA = e.AREA.value();
    n.GRUPO = e.GRUPO.value();
    n.SUBGRUPO = e.SUBGRUPO.value();
    n.UBICACION = e.UBICACION.value();
    n.OFICIO = e.OFICIO.value();
    n.SECCION = e.SECCION.value();
    n.SUC_CIA = e.SUC_CIA.value();
    n.PROYECTO = e.PROYECTO.value();
    n.TURNO = e.TURNO.value();
    n.HORARIO = e.HORARIO.value();
    n.NIVEL = e.NIVEL.value();
    n.DIVISION = e.DIVISION.value();
    n.SUBDIVISION = e.SUBDIVISION.value();
    n.CLASE_EMP = e.CLASE_EMP.value();
    n.REL_LABORAL = e.REL_LABORAL.value();
    n.REL_SINDICAL = e.REL_SINDICAL.value();
    n.F_P_LIQ = state_.last_liquidation != 0 ? state_.last_liquidation : state_.period.end;
    n.F_NOVEDAD = state_.period.end;
    n.MONEDA.MarkNotNull();
    n.OTRAMND = 0;
  }

  ThreadTable<model::EMP>& emp_;
  model::NVN& nvn_;
  NoveltyRowState& state_;
};

// The liquidation date: an empty date becomes the period's end; a date
// outside the period is refused with a message and stays in the cell.
class LiquidationDateCell final : public EditCalendarClass {
 public:
  explicit LiquidationDateCell(NoveltyRowState& state) : state_(state) { Req = true; }
  int TakeEvent(const Event& e) override {
    // An accepted entry followed at once by the key that leaves it is one
    // gesture of the clerk: a date refused on the accept is refused again
    // without a second message.
    const bool told = told_;
    told_ = false;
    int answer = EditCalendarClass::TakeEvent(e);
    if (answer == edit_action::kCancel || answer == edit_action::kRefused) return answer;
    if (e.id == event::kAccepted) return answer;  // TakeAccepted checked it
    return Check(answer, answer != edit_action::kNone, told);
  }
  int TakeAccepted(int action) override {
    int answer = EditCalendarClass::TakeAccepted(action);
    if (answer == edit_action::kRefused) return answer;
    answer = Check(answer, true, false);
    told_ = answer == edit_action::kRefused && action == edit_action::kAccepted;
    return answer;
  }

 private:
  // `leaving`: the clerk accepts the cell or moves on, so the date is
  // tested; `told`: the clerk saw the refusal of this date just now.
  int Check(int answer, bool leaving, bool told) {
    const double shown = field()->Number();
    if (!UpdateField()) return edit_action::kRefused;
    if (field()->Number() == 0) {
      field()->SetNumber(state_.period.end);
      Display();
    }
    if (!leaving) return answer;
    const double date = field()->Number();
    if (date > state_.period.end || date < state_.period.start) {
      if (!told || date != shown) {
        window().session().screen().Beep();
        window().Message(std::string(kDateOutsidePeriodText), std::string(kNoveltyCheckCaption),
                         MessageIcon::kStop);
      }
      return edit_action::kRefused;
    }
    return answer;
  }

  NoveltyRowState& state_;
  bool told_ = false;  // the last accept refused the date with the message
};

// The concept, looked up in the concept groupings by the recording
// grouping and the typed concept; the grouping list offers that grouping.
class ConceptCell final : public EditLookupClass {
 public:
  ConceptCell(ThreadTable<model::CAD>& cad, std::string grouping)
      : cad_(cad), grouping_(std::move(grouping)) {
    model::CAD& c = cad.buffer();
    SetLookup(std::string(kNoveltyConceptList), &c.CONCEPTO, &cad.file(), &c.CADLLAVE);
    Req = true;
  }
  int AskLookup(bool forced) override {
    if (EmptyStands(*this, forced)) return edit_action::kAccepted;
    cad_.buffer().AGRUPACION = Utf8Prefix(grouping_, 4);
    int answer = EditLookupClass::AskLookup(forced);
    return answer == edit_action::kNone ? NotChosenStands() : answer;
  }

 private:
  ThreadTable<model::CAD>& cad_;
  std::string grouping_;
};

// A structure value of one kind, held per company (DTX, with GLO:CIAUSR)
// when the kind's row says so, otherwise once (DTS).
class StructureCell final : public EditLookupClass {
 public:
  StructureCell(NoveltyCellTables& tables, model::GLO& glo, std::string_view kind)
      : tables_(tables), glo_(glo), kind_(kind) {
    SetLookup(std::string(kValueList));
  }
  int AskLookup(bool forced) override {
    if (EmptyStands(*this, forced)) return edit_action::kAccepted;
    if (!UpdateField()) return edit_action::kRefused;
    std::string value = Clip(field()->Text());
    const StructureValueKind kind = Kind();
    ListOpener open = [this](std::string_view list) {
      procedure_ = std::string(list);
      return CallLookup();
    };
    bool stands = forced ? tables_.values.Choose(kind, value, glo_, open)
                         : tables_.values.Check(kind, value, glo_, open);
    if (!stands) return NotChosenStands();
    field()->SetText(value);
    Display();
    return edit_action::kAccepted;
  }

 private:
  StructureValueKind Kind() {
    bool per_company = false;
    if (tables_.dtr) {
      model::DTR& dtr = tables_.dtr->buffer();
      dtr.Clear();
      dtr.INDICE = kind_;
      per_company = tables_.dtr->file().TryFetch(dtr.DTRLLAVE) == kLevelBenign && dtr.IND_CIA.value() != 0;
    }
    return {kind_, per_company, Clip(glo_.CIAUSR.value())};
  }

  NoveltyCellTables& tables_;
  model::GLO& glo_;
  std::string kind_;
};

// The trade, checked against the trade table.
class TradeCell final : public EditLookupClass {
 public:
  explicit TradeCell(ThreadTable<model::OFI>& ofi) {
    model::OFI& o = ofi.buffer();
    SetLookup(std::string(kNoveltyTradeList), &o.OFICIO, &ofi.file(), &o.OFILLAVE);
  }
  int AskLookup(bool forced) override {
    return EmptyStands(*this, forced) ? edit_action::kAccepted : EditLookupClass::AskLookup(forced);
  }
};

}  // namespace

NoveltyCells::NoveltyCells(NoveltyCellTables& tables, model::NVN& nvn, model::GLO& glo,
                           NoveltyRowState& state)
    : tables_(tables), nvn_(nvn), glo_(glo), state_(state) {}

NoveltyCells::~NoveltyCells() = default;

void NoveltyCells::AddTo(BrowseEIPManager& eip, const std::vector<std::string_view>& columns) {
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string_view field = columns[i];
    if (field.empty()) continue;
    std::unique_ptr<EditClass> cell;
    if (field == "EMPLEADO") {
      cell = std::make_unique<EmployeeCell>(*tables_.emp, nvn_, state_);
    } else if (field == "F_P_LIQ") {
      cell = std::make_unique<LiquidationDateCell>(state_);
    } else if (field == "CONCEPTO") {
      cell = std::make_unique<ConceptCell>(*tables_.cad, tables_.grouping);
    } else if (field == "OFICIO") {
      cell = std::make_unique<TradeCell>(*tables_.ofi);
    } else {
      for (const StructureColumn& s : kStructureColumns)
        if (field == s.field) cell = std::make_unique<StructureCell>(tables_, glo_, s.kind);
      if (!cell) cell = std::make_unique<EditEntryClass>();
    }
    eip.AddControl(*cell, i + 1);
    cells_.push_back(std::move(cell));
  }
}

std::string NoveltyRowEditor::Refusal() {
  const std::string employee = Clip(nvn_.EMPLEADO.value());
  const std::string concept_code = Clip(nvn_.CONCEPTO.value());
  // An empty required cell is the row editor's own refusal.
  if (employee.empty() || concept_code.empty()) return "";
  model::EMP& e = emp_.buffer();
  e.Clear();
  e.EMPLEADO = employee;
  if (emp_.file().TryFetch(e.EMPLLAVE) != kLevelBenign) {
    e.Clear();
    return std::string(kUnknownEmployeeText) + employee;
  }
  return RefusedConcept(emp_.file().connection(), concept_code, emp_.file().status());
}

int NoveltyRowEditor::TakeCompleted() {
  std::string refusal = Refusal();
  if (!refusal.empty()) {
    browse().window().Message(refusal, std::string(kNoveltyCheckCaption), MessageIcon::kExclamation);
    return kLevelNotify;
  }
  int level = BrowseEIPManager::TakeCompleted();
  if (level == kLevelBenign) state_.last_liquidation = nvn_.F_P_LIQ.value();
  return level;
}

}  // namespace koru
