/*
 * Shows the concepts in a list sorted by the chosen tab and leaves the selected one in the CPT
 * buffer. Init builds the window, opens the tables, adds one sort order a tab and loads the list.
 * As rows load, ConceptBrowse asks the window whether self-service rules and the agreement let a
 * row show. A refused SQL statement can end the list, which sets a flag that filters out the
 * remaining rows and closes the window as cancelled.
 */
#include "capture/slc_cpt.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/list_export.h"
#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "model/cpt.h"
#include "model/cptv.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/sort_header_class.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Consulta de Conceptos - Convenios";

// The agreement check: one statement per concept row.
constexpr std::string_view kAgreementSql = "SELECT * FROM CPTV  WHERE CPTV.CONCEPTO   = ";
constexpr std::string_view kAgreementSqlAnd = " AND ";
constexpr std::string_view kAgreementSqlConvenio = "CPTV.CONVENIO   = ";
// The statement text's capacity, CSTRING(10040).
constexpr size_t kStatementCapacity = 10039;

// Controls.
constexpr std::string_view kList = "?BROWSE:1";
constexpr std::string_view kSheet = "?CurrentTab";
constexpr std::string_view kTabByConcept = "?Tab:1";
constexpr std::string_view kTabByPriority = "?Tab:2";
constexpr std::string_view kTabByPolicy = "?Tab:3";
constexpr std::string_view kTabByDescription = "?Tab:4";
constexpr std::string_view kConceptEntry = "?CPT:CONCEPTO";
constexpr std::string_view kTypeEntry = "?CPT:TIPO";
constexpr std::string_view kPolicyEntry = "?CPT:POL_PERIOD";
constexpr std::string_view kDescriptionEntry = "?CPT:DESCRIPCION";
constexpr std::string_view kPolicyVariable = "?Button5";
constexpr std::string_view kSelect = "?Select:2";
constexpr std::string_view kClose = "?Close";
constexpr std::string_view kHelp = "?Help";

// These labels are handed to the secured window's constructor; a control meant to be securable has
// to be named here as well as added in DefineWindow.
const std::vector<std::string> kSecurable = {"?CPT:CONCEPTO", "?CPT:TIPO",        "?CPT:POL_PERIOD",
                                             "?Button5",      "?CPT:DESCRIPCION", "?EvoExportar",
                                             "?Select:2",     "?Close",           "?Help"};

// The list's columns, which are also the export's fixed table.
struct Column {
  std::string_view heading;
  std::string_view group;
  std::string_view picture;  // for the export
  std::string_view shown;    // on the list
  int width;
  bool right = false;
};
constexpr std::string_view kPolicies = "Políticas";
// Position matters: entry i heads queue field i and CPT field i, so a change of order here must be
// made in QueueRow too.
constexpr std::array<Column, 14> kColumns = {{
    {"Concepto", "", "@s4", "@s4", 36},
    {"Descripción", "", "@s30", "@s30", 120},
    {"Tipo", "", "@s1", "@s1", 20},
    {"Prioridad", "", "@n-6", "@n-6", 36, true},
    {"Períodica", kPolicies, "", "@s5", 36},
    {"Liquidación definitiva", kPolicies, "@s5", "@s5", 36},
    {"Consolidación", kPolicies, "@s5", "@s5", 36},
    {"Restricciones", kPolicies, "@s5", "@s5", 36},
    {"Fuera de Nomina", kPolicies, "@s5", "@s5", 36},
    {"Presupuesto", kPolicies, "@s5", "@s5", 36},
    {"Factor del Básico", "", "@n-10.2", "@n-10.2", 44, true},
    {"del Módulo de Prestamos", "", "@s1", "@s1", 20},
    {"del Módulo de Ahorros", "", "@s1", "@s1", 20},
    {"Forma de Acumulación", "", "@s1", "@s1", 20},
}};

// The list queue: the 14 columns of CPT in list order.
struct QueueRow : FieldGroup {
  // String sizes include the terminating null: CONCEPTO at 5 holds the four characters of its @s4
  // picture. DESCRIPCION holds 60, of which the list shows 30.
  QueueRow() : FieldGroup("QCPT") {}
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 61};
  CStringField TIPO{this, "TIPO", 2};
  LongField PRIORIDAD{this, "PRIORIDAD"};
  CStringField POL_PERIOD{this, "POL_PERIOD", 6};
  CStringField POL_DEF{this, "POL_DEF", 6};
  CStringField POL_CONSOL{this, "POL_CONSOL", 6};
  CStringField POL_RESTRIC{this, "POL_RESTRIC", 6};
  CStringField POL_FNOM{this, "POL_FNOM", 6};
  CStringField POL_PPTO{this, "POL_PPTO", 6};
  RealField FACTOR{this, "FACTOR"};
  CStringField MOD_PREST{this, "MOD_PREST", 2};
  CStringField MOD_AHORRO{this, "MOD_AHORRO", 2};
  CStringField ACUMULA{this, "ACUMULA", 2};
};

class SlcCpt;

// The concept list: sorted by the tab, its row check hides what the user
// may not see and, with agreements, what the agreement does not carry.
class ConceptBrowse : public BrowseClass {
 public:
  explicit ConceptBrowse(SlcCpt& window);
  int ResetSort(bool force) override;
  void TakeNewSelection() override;
  int ValidateRecord() override;

 private:
  SlcCpt& window_;
};

class SlcCpt : public SecuredWindow {
 public:
  SlcCpt(Module& module, ThreadContext& thread, std::string_view agreement)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kSlcCptProcedure), kSecurable),
        agreement_(agreement),
        tables_(module, thread, *thread.connection()),
        browse_(*this) {
    SetHasLookups(false);
  }

  int Init() override;
  int TakeAccepted() override;

  model::CPT& cpt() { return cpt_.buffer(); }
  // The tab chosen on the sheet: 1 to 4.
  int CurrentTab() {
    // The sheet reports the control number of its selected tab, so it is compared with the tabs'
    // numbers. A missing sheet or an unmatched number counts as the concept tab.
    const Control* sheet = window().Find(kSheet);
    int selected = sheet ? sheet->selected_tab : 0;
    if (selected == Feq(kTabByPriority)) return 2;
    if (selected == Feq(kTabByPolicy)) return 3;
    if (selected == Feq(kTabByDescription)) return 4;
    return 1;
  }
  // FILTRO_CPTV_CONVENIO: whether the agreement carries the concept in the
  // buffer; always when the payroll works without agreements.
  bool InAgreement();
  // O_VERSELFSV on the concept in the buffer.
  bool SelfServiceShows();
  bool ended() const { return ended_; }

 private:
  void DefineWindow();
  // The stop message of a refused statement: the clerk goes on, or ends
  // the list (cancelled).
  void StopOnSql(const std::string& statement);

  std::string agreement_;
  // Declared before the two tables, because members are built in declaration order and both tables
  // register themselves here. In the same way row_ must precede queue_.
  TableSet tables_;
  ThreadTable<model::CPT> cpt_{tables_};
  ThreadTable<model::CPTV> cptv_{tables_, kTableBuffer};
  QueueRow row_;
  Queue queue_{row_};
  ConceptBrowse browse_;
  EntryLocatorClass type_locator_;
  EntryLocatorClass policy_locator_;
  EntryLocatorClass description_locator_;
  EntryLocatorClass concept_locator_;
  // A click on a heading orders the list by that column until a tab is chosen.
  SortHeaderClass sort_header_;
  ToolbarClass toolbar_;
  WindowResizeClass resizer_;
  ErrorStatus self_service_status_;
  bool ended_ = false;  // the clerk ended the list at a stop message
};

ConceptBrowse::ConceptBrowse(SlcCpt& window) : BrowseClass(window), window_(window) {}

// Sort orders are numbered as Init adds them, and the concept key is added last. Tab 2 therefore
// uses order 1, tab 3 order 2, tab 4 order 3, and the first tab order 4. Changing the sequence in
// Init means changing these numbers.
int ConceptBrowse::ResetSort(bool force) {
  switch (window_.CurrentTab()) {
    case 2:
      return SetSort(1, force);
    case 3:
      return SetSort(2, force);
    case 4:
      return SetSort(3, force);
    default:
      return SetSort(4, force);
  }
}

void ConceptBrowse::TakeNewSelection() {
  // The base handles the new selection first; the entry on the current tab is then redrawn, as it
  // is bound to the CPT buffer and should show the selected row.
  BrowseClass::TakeNewSelection();
  std::string_view follows = kConceptEntry;
  switch (window_.CurrentTab()) {
    case 2:
      follows = kTypeEntry;
      break;
    case 3:
      follows = kPolicyEntry;
      break;
    case 4:
      follows = kDescriptionEntry;
      break;
    default:
      break;
  }
  window_.window().Display(window_.Feq(follows));
}

int ConceptBrowse::ValidateRecord() {
  // Once the clerk has ended the list, the rest of the load filters its rows here, without sending
  // further statements or raising the stop message again.
  if (window_.ended()) return record::kFiltered;
  // The self-service check comes before the agreement check, so a row it hides does not cost an
  // SQL statement.
  if (!window_.SelfServiceShows()) return record::kFiltered;
  if (!window_.InAgreement()) return record::kFiltered;
  return BrowseClass::ValidateRecord();
}

bool SlcCpt::SelfServiceShows() {
  model::SELFSV& ask = module().SELFSV;
  // SELFSV belongs to the module, so values from an earlier question are cleared before the
  // concept is set.
  ask.Clear();
  ask.DATO3 = cpt().CONCEPTO.value();
  // Rules that cannot be read hide the row: the service answers 0 then.
  return O_VERSELFSV(cptv_.file().connection(), ask, module().GLO, 0, kSelfServiceCheckRow,
                     self_service_status_) != 0;
}

bool SlcCpt::InAgreement() {
  // A zero indicator lets the concept through without any SQL, and the agreement passed by the
  // caller then plays no part.
  if (AsNumber(Clip(module().GLO.IND_CONVENIO.value())) == 0) return true;
  // Both values go through FNSQLFMT before they join the text, which tests CONCEPTO and CONVENIO
  // together.
  std::string statement = std::string(kAgreementSql) + FNSQLFMT(cpt().CONCEPTO) +
                          std::string(kAgreementSqlAnd) + std::string(kAgreementSqlConvenio) +
                          FNSQLFMT(agreement_);
  // The limit of 10039 is the 10040 of the CSTRING less its terminating null.
  statement = Clip(Utf8Prefix(statement, kStatementCapacity));
  FileManager& cptv = cptv_.file();
  bool found = false;
  if (cptv.SetSql(statement)) {
    // One row is enough to prove the agreement carries the concept, so no more are fetched; a read
    // that brings none leaves the concept out.
    found = cptv.Next() == kLevelBenign;
  } else {
    // found stays false here, so the row is hidden even when the clerk chooses to go on. The call
    // comes before EndSql because it reports the status the file manager holds.
    StopOnSql(statement);
  }
  cptv.EndSql();
  return found;
}

void SlcCpt::StopOnSql(const std::string& statement) {
  const ErrorStatus& status = cptv_.file().status();
  // A false answer means the clerk goes on: the list stays open and later rows are still checked.
  if (!StopOnSqlError(*this, key(), status, statement)) return;
  ended_ = true;
  Response = response::kCancelled;
  // The close is posted as an event rather than done here, since this code can run in the middle
  // of loading rows.
  if (window().is_open()) window().Post(event::kCloseWindow);
}

void SlcCpt::DefineWindow() {
  Window& w = window();
  model::CPT& c = cpt();
  Control& list = w.Add(ControlKind::kList, std::string(kList));
  Control& sheet = w.Add(ControlKind::kSheet, std::string(kSheet));
  // Returns the new tab's control number, which the entries below take as their parent.
  auto tab = [&](std::string_view label, std::string text) {
    Control& t = w.Add(ControlKind::kTab, std::string(label), sheet.id());
    t.text = std::move(text);
    return t.id();
  };
  auto entry = [&](std::string_view label, std::string prompt, Field& field, std::string picture,
                   int parent) {
    w.Add(ControlKind::kPrompt, std::string(label) + ":Prompt", parent).text = std::move(prompt);
    Control& e = w.Add(ControlKind::kEntry, std::string(label), parent);
    // Bound to the CPT buffer, the entry shows the current row's value.
    e.use = &field;
    e.picture = std::move(picture);
  };
  // The tab call is an argument, so the tab is created before the prompt and entry that go under
  // it.
  entry(kConceptEntry, "Concepto :", c.CONCEPTO, "@s4", tab(kTabByConcept, "Por Concepto"));
  entry(kTypeEntry, "Tipo :", c.TIPO, "@s1", tab(kTabByPriority, "Por Prioridad"));
  // The number is kept because this tab holds a button besides its entry.
  int policy = tab(kTabByPolicy, "Por Política ");
  entry(kPolicyEntry, "Política :", c.POL_PERIOD, "@s5", policy);
  w.Add(ControlKind::kButton, std::string(kPolicyVariable), policy).text = "Variable Por Politica";
  entry(kDescriptionEntry, "Descripcion :", c.DESCRIPCION, "@s30", tab(kTabByDescription, "Por Descripcion"));
  w.Add(ControlKind::kButton, std::string(kExportButton)).text = std::string(kExportButtonText);
  w.Add(ControlKind::kButton, std::string(kSelect)).text = std::string(kPopupSelectText);
  w.Add(ControlKind::kButton, std::string(kClose)).text = "Salir";
  w.Add(ControlKind::kButton, std::string(kHelp)).text = "Ayuda";
  for (size_t i = 0; i < kColumns.size(); ++i) {
    const Column& col = kColumns[i];
    // The index i selects the queue field for the column; the picture used is the one for the
    // list, not the one for the export.
    ListColumn shown{std::string(col.heading), std::string(col.group), i, std::string(col.shown), col.width};
    if (col.right) shown.alignment = Alignment::kRight;
    list.columns.push_back(std::move(shown));
  }
}

int SlcCpt::Init() {
  // Rights come first, so a refused user returns before any control is added or table opened.
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  AddItem(toolbar_);
  DefineWindow();
  CancelControl = Feq(kClose);
  if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;

  model::CPT& c = cpt();
  // The list starts at the concept the caller left in the buffer.
  std::vector<Value> as_left = c.Snapshot();
  // Taken now, along with the snapshot above, because loading the list overwrites the CPT buffer.
  std::string caller_concept = Clip(c.CONCEPTO.value());
  browse_.Init(kList, queue_, cpt_.file());
  browse_.SetSelectControl(kSelect, true);
  Window& w = window();
  w.Open();
  toolbar_.Init(w);
  ApplyControlSecurity();

  // One order a tab, each with its entry locator.
  auto add_order = [&](const Key& key, EntryLocatorClass& locator, Field& field, std::string_view entry) {
    browse_.AddSortOrder(key);
    // The locator needs the entry control itself, which DefineWindow has already created.
    locator.Init(field, w[entry]);
    browse_.AddLocator(locator);
  };
  // These four calls fix the order numbers 1 to 4 that ConceptBrowse::ResetSort relies on.
  add_order(c.CPTLLAVE1, type_locator_, c.TIPO, kTypeEntry);
  add_order(c.CPTLLAVE2, policy_locator_, c.POL_PERIOD, kPolicyEntry);
  add_order(c.CPTLLAVE3, description_locator_, c.DESCRIPCION, kDescriptionEntry);
  add_order(c.CPTLLAVE, concept_locator_, c.CONCEPTO, kConceptEntry);
  // Fields are paired by position, so the leading CPT fields must match QueueRow in order and
  // type; a field inserted in one would shift the later pairs.
  for (size_t i = 0; i < row_.fields().size(); ++i) browse_.AddField(*c.fields()[i], *row_.fields()[i]);

  sort_header_.Init(browse_);
  resizer_.Init(w);
  AddItem(resizer_);
  // Forces the first load, which runs the row checks and so may already set ended_.
  browse_.ResetSort(true);
  // Puts the caller's row back and treats it as the result of a completed select, so the list
  // moves to it. This is skipped when the clerk ended the list during the load or the caller left
  // no concept.
  if (!ended_ && !caller_concept.empty()) {
    c.Restore(as_left);
    browse_.ResetFromAsk(request::kSelect, response::kCompleted);
  }
  w.Select(Feq(kConceptEntry));
  return kLevelBenign;
}

int SlcCpt::TakeAccepted() {
  // The base handles the control first, and its level is what the method returns; the export does
  // not change it.
  int level = SecuredWindow::TakeAccepted();
  if (field() == Feq(kExportButton)) {
    Update();
    std::vector<ExportColumn> columns;
    // The export takes the headings and order from the same table as the list, but uses the export
    // pictures.
    for (const Column& col : kColumns) columns.push_back({col.heading, col.picture});
    ExportList(module(), browse_, columns, kSlcCptProcedure);
  }
  return level;
}

}  // namespace

void KoruSlcCPT(Module& module, ThreadContext& thread, std::string_view agreement) {
  // Tested before the window is built, because the constructor dereferences the connection.
  if (!thread.connection()) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  SlcCpt window(module, thread, agreement);
  // This copy serves a cancelled run and is separate from the one in Init, which positions the
  // list. It must be taken before Run, while the buffer still holds the caller's row.
  std::vector<Value> as_left = window.cpt().Snapshot();
  uint8_t answer = window.Run();
  // A cancelled list leaves the caller's buffer as it was.
  if (answer != response::kCompleted) window.cpt().Restore(as_left);
  thread.GlobalResponse = answer;
}

}  // namespace koru
