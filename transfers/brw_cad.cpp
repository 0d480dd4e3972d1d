/*
 * Shows the concepts of one grouping in a list whose cells are edited in place.
 * GroupingWindow::Init reads the grouping, checks rights, opens the tables and then joins the
 * browse, the cell editors, the locator and the toolbar. For the rows the browse looks up each
 * concept's description through SetQueueRecord, and PrimeRecord gives new rows the grouping. The
 * window, the browse and the concept cell share the CAD and CPT buffers and the LOC description,
 * so what a lookup leaves in a buffer is what the cell then reads.
 */
#include "transfers/brw_cad.h"

#include <memory>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/cad.h"
#include "model/cpt.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/browse_eip_manager.h"
#include "platform/classlib/edit_entry_class.h"
#include "platform/classlib/edit_lookup_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/runtime/strings.h"
#include "transfers/run_window.h"

namespace koru {
namespace {

// The grouping in force, a user variable.
constexpr std::string_view kGroupingKey = "Kotru:GrbAgr";
constexpr std::string_view kGroupingDescription = "Agrupación de Grabación ";
constexpr std::string_view kGroupingType = "Alfanumerica";
constexpr std::string_view kGroupingDefault = "HEXT";
// The list's condition, added to the view's own.
constexpr std::string_view kGroupingFilter = "+ AGRUPACION = ";
// The concept select of the sibling library.
constexpr std::string_view kConceptSelect = "JU2:SLCCPT";

// Controls.
constexpr std::string_view kConceptEntry = "?CAD:CONCEPTO";
constexpr std::string_view kList = "?List";
constexpr std::string_view kSelect = "?Select";
constexpr std::string_view kInsert = "?Insert";
constexpr std::string_view kChange = "?Change";
constexpr std::string_view kDelete = "?Delete";
constexpr std::string_view kClose = "?Close";
constexpr std::string_view kHelp = "?Help";

// The controls handed to SecuredWindow as open to per-control security. The list itself is not
// among them.
const std::vector<std::string> kSecurable = {
    std::string(kConceptEntry), std::string(kSelect), std::string(kInsert), std::string(kChange),
    std::string(kDelete),       std::string(kClose),  std::string(kHelp)};

// The order of the fields is the order of the columns: DefineWindow refers to them by index, 0 for
// AGRUPACION up to 3 for PORCENT. The text sizes are one more than the pictures show, 5 for "@s4"
// and 31 for "@s30".
struct ListRow : FieldGroup {
  ListRow() : FieldGroup("QCAD") {}
  CStringField AGRUPACION{this, "AGRUPACION", 5};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField NMBCPT{this, "NMBCPT", 31};
  RealField PORCENT{this, "PORCENT"};
};

// The concept's description as the list shows it.
struct LOC : FieldGroup {
  LOC() : FieldGroup("LOC") {}
  CStringField NMBCPT{this, "NMBCPT", 31};
};

class GroupingWindow;

class GroupingBrowse final : public BrowseClass {
 public:
  explicit GroupingBrowse(GroupingWindow& owner);
  void PrimeRecord() override;
  void SetQueueRecord() override;

 private:
  GroupingWindow& owner_;
};

// The concept cell: a known code stands, any other opens the concept
// select; the description cell then shows the concept's description.
class ConceptCell final : public EditLookupClass {
 public:
  ConceptCell(model::CPT& cpt, LOC& loc) : cpt_(cpt), loc_(loc) {}
  // The base class does the lookup and leaves the concept in the CPT buffer. The description is
  // copied only when the code was accepted, so an abandoned lookup leaves the shown text as it
  // was.
  int AskLookup(bool forced) override {
    int answer = EditLookupClass::AskLookup(forced);
    if (answer == edit_action::kAccepted) loc_.NMBCPT = Utf8Prefix(Clip(cpt_.DESCRIPCION.value()), 30);
    return answer;
  }

 private:
  model::CPT& cpt_;
  LOC& loc_;
};

class GroupingWindow final : public SecuredWindow {
 public:
  GroupingWindow(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kBrwCadTitle), std::string(kBrwCadProcedure), kSecurable),
        tables_(module, thread, conn),
        browse_(*this),
        eip_(browse_),
        concept_cell_(cpt_.buffer(), loc_) {
    SetHasLookups(false);
  }

  int Init() override;

 private:
  friend class GroupingBrowse;
  void DefineWindow();

  std::string grouping_;
  // Members are built in the order of declaration, and that order matters: the thread tables take
  // tables_, the editing manager takes browse_, and the concept cell takes the CPT buffer and
  // loc_.
  TableSet tables_;
  ThreadTable<model::CAD> cad_{tables_, kTableRelation};
  // Lent, so that the concept select leaves its choice where the cell reads it.
  ThreadTable<model::CPT> cpt_{tables_, kTableFile | kTableLent};
  LOC loc_;
  ListRow row_;
  Queue queue_{row_};
  GroupingBrowse browse_;
  BrowseEIPManager eip_;
  ConceptCell concept_cell_;
  EditEntryClass description_cell_, percent_cell_;
  EntryLocatorClass locator_;
  ToolbarClass toolbar_;
};

GroupingBrowse::GroupingBrowse(GroupingWindow& owner) : BrowseClass(owner), owner_(owner) {}

// A new row gets the grouping in force after the base class has primed the record. Without it the
// row would fall outside the list's own filter and vanish once saved.
void GroupingBrowse::PrimeRecord() {
  BrowseClass::PrimeRecord();
  owner_.cad_.buffer().AGRUPACION = Utf8Prefix(owner_.grouping_, 4);
}

// The description is not stored in CAD, so it is fetched by concept before the base class copies
// the fields into the list row. Calling the base class first would show the description of the row
// before.
void GroupingBrowse::SetQueueRecord() {
  model::CPT& cpt = owner_.cpt_.buffer();
  cpt.Clear();
  cpt.CONCEPTO = owner_.cad_.buffer().CONCEPTO.value();
  // A concept that is not on file clears the buffer, which leaves the description blank instead of
  // keeping remains of the attempted fetch.
  if (owner_.cpt_.file().TryFetch(cpt.CPTLLAVE) != kLevelBenign) cpt.Clear();
  owner_.loc_.NMBCPT = Utf8Prefix(Clip(cpt.DESCRIPCION.value()), 30);
  BrowseClass::SetQueueRecord();
}

void GroupingWindow::DefineWindow() {
  Window& w = window();
  w.width = 300;
  w.height = 220;
  // Returns the control it was given, so that the text can be set in the same statement.
  auto place = [](Control& c, int x, int y, int width, int height) -> Control& {
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    return c;
  };
  Control& sheet = place(w.Add(ControlKind::kSheet, "?CurrentTab"), 4, 4, 292, 196);
  Control& tab = w.Add(ControlKind::kTab, "?Tab:1", sheet.id());
  tab.text = std::string(kBrwCadTitle);
  place(w.Add(ControlKind::kPrompt, std::string(kConceptEntry) + ":PROMPT", tab.id()), 12, 24, 44, 10).text =
      "Concepto :";
  Control& entry = place(w.Add(ControlKind::kEntry, std::string(kConceptEntry), tab.id()), 60, 24, 30, 10);
  // The entry works directly on the concept in the CAD buffer, the same field the locator is given
  // in Init.
  entry.use = &cad_.buffer().CONCEPTO;
  entry.picture = "@s4";
  entry.tip = "Código del Concepto";
  struct Button {
    std::string_view label, text;
    int x, y;
  };
  const Button buttons[] = {{kSelect, "&Selecccionar", 236, 22},
                            {kInsert, "&Insertar", 124, 182},
                            {kChange, "&Cambiar", 180, 182},
                            {kDelete, "&Borrar", 236, 182}};
  for (const Button& b : buttons)
    place(w.Add(ControlKind::kButton, std::string(b.label), tab.id()), b.x, b.y, 52, 14).text = b.text;
  Control& list = place(w.Add(ControlKind::kList, std::string(kList), tab.id()), 12, 40, 276, 140);
  list.columns = {ListColumn{"Agrupación", "", 0, "@s4", 40}, ListColumn{"Concepto", "", 1, "@s4", 40},
                  ListColumn{"Descripción", "", 2, "@s30", 120},
                  ListColumn{"Porcentaje", "", 3, "@n6.2", 40}};
  place(w.Add(ControlKind::kButton, std::string(kClose)), 188, 204, 52, 14).text = "&Salir";
  place(w.Add(ControlKind::kButton, std::string(kHelp)), 244, 204, 52, 14).text = "&Ayuda";
}

// The order matters: rights are checked before anything is built, the controls exist before the
// browse refers to them, and the tables are open before the browse receives the file. The first
// load comes last, when sort order, fields and filter are in place.
int GroupingWindow::Init() {
  Connection& conn = tables_.connection();
  grouping_ = RecordingGrouping(module(), conn, thread().errors());
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  DefineWindow();
  CancelControl = Feq(kClose);
  if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;

  model::CAD& cad = cad_.buffer();
  browse_.Init(kList, queue_, cad_.file());
  browse_.SetSelectControl(kSelect, false);
  // Under a view request the browse gets no insert, change or delete buttons, whatever the clerk's
  // rights.
  if (Request != request::kView) browse_.SetUpdateControls(kInsert, kChange, kDelete);
  concept_cell_.SetLookup(std::string(kConceptSelect), &cpt_.buffer().CONCEPTO, &cpt_.file(),
                          &cpt_.buffer().CPTLLAVE);
  for (EditClass* cell :
       {static_cast<EditClass*>(&concept_cell_), static_cast<EditClass*>(&description_cell_),
        static_cast<EditClass*>(&percent_cell_)})
    cell->Req = true;
  // These numbers count the list's columns from 1, unlike the field indexes in DefineWindow, which
  // count from 0. Concepto is 2, Descripción 3 and Porcentaje 4. Column 1, the grouping, has no
  // cell, so it cannot be edited here.
  eip_.AddControl(concept_cell_, 2);
  eip_.AddControl(description_cell_, 3);
  eip_.AddControl(percent_cell_, 4);
  eip_.DeleteAction = eip_action::kAlways;
  eip_.ArrowAction = eip_action::kRemain | eip_action::kRetainColumn;

  Window& w = window();
  w.Open();
  model::ZEB& zeb = module().ZEB;
  HideButtonsWithoutRights(kInsert, kChange, kDelete);
  ApplyControlSecurity();

  browse_.AddSortOrder(cad.CADLLAVE1);
  locator_.Init(cad.CONCEPTO, w[kConceptEntry]);
  browse_.AddLocator(locator_);
  browse_.AddField(cad.AGRUPACION, row_.AGRUPACION);
  browse_.AddField(cad.CONCEPTO, row_.CONCEPTO);
  // The source is the LOC field, not a table column, and it holds the right text only because
  // SetQueueRecord fills it for the row being built.
  browse_.AddField(loc_.NMBCPT, row_.NMBCPT);
  browse_.AddField(cad.PORCENT, row_.PORCENT);
  AddItem(toolbar_);
  toolbar_.Init(w);
  eip_.ApplyRights(zeb.A_ADI.value(), zeb.A_MOD.value(), zeb.A_BOR.value(), zeb.A_VERONLY.value());
  // Only the rows of the grouping in force, added to the view's own filter.
  browse_.SetSqlFilter(std::string(kGroupingFilter) + FNSQLFMT(grouping_));
  // Loads the list only now that the filter is set; an earlier load would have brought in rows of
  // other groupings.
  Reset(true);
  return kLevelBenign;
}

}  // namespace

std::string RecordingGrouping(Module& module, Connection& conn, ErrorStatus& status) {
  return LEERVSV(conn, ModuleVariableOwner(module), kGroupingKey, kGroupingDescription, kGroupingType,
                 kGroupingDefault, status);
}

void KapuBrwCAD(Module& module, ThreadContext& thread) { RunWindow<GroupingWindow>(module, thread); }

}  // namespace koru
