/*
 * Runs an editable novelty list whose columns, title and first order come from a
 * NoveltyBrowseVariant. RunNoveltyBrowse builds a NoveltyWindow, which owns the tables, the row
 * queue, the list and the in-place editor, while NoveltyList reads the pages and starts new rows.
 * The two work on shared state: the NVN record buffer, number_, taken before an insert and copied
 * into the new row, and GLO:APENMB, through which an employee's name reaches a row. Init must keep
 * its order: rights, controls, tables, list, sort orders, row fields and filter, then the first
 * load. A page is read with blank names first, and these are filled in afterwards from one
 * statement.
 */
#include "transfers/novelty_browse.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "capture/list_export.h"
#include "capture/novelty_period.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/cad.h"
#include "model/cns.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/dtr.h"
#include "model/emp.h"
#include "model/nvn.h"
#include "model/ofi.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/dufe/ogencns.h"
#include "platform/runtime/strings.h"
#include "transfers/brw_cad.h"
#include "transfers/context_period.h"
#include "transfers/novelty_cells.h"
#include "transfers/run_window.h"

namespace koru {
namespace {

// Controls.
constexpr std::string_view kList = "?Browse:1";
constexpr std::string_view kSheet = "?CurrentTab";
constexpr std::string_view kEmployeeTab = "?Tab:1";
constexpr std::string_view kConceptTab = "?Tab:2";
constexpr std::string_view kBatchTab = "?Tab:3";
constexpr std::string_view kEmployeeEntry = "?NVN:EMPLEADO";
constexpr std::string_view kConceptEntry = "?NVN:CONCEPTO";
constexpr std::string_view kBatchEntry = "?NVN:ENVIO";
constexpr std::string_view kInsert = "?Insert";
constexpr std::string_view kChange = "?Change";
constexpr std::string_view kDelete = "?Delete";
constexpr std::string_view kClose = "?Close";
constexpr std::string_view kHelp = "?Help";
constexpr std::string_view kSelect = "?Select";
constexpr std::string_view kPromptSuffix = ":PROMPT";

const std::vector<std::string> kSecurable = {
    std::string(kExportButton), std::string(kEmployeeEntry), std::string(kInsert),     std::string(kChange),
    std::string(kDelete),       std::string(kConceptEntry),  std::string(kBatchEntry), std::string(kClose),
    std::string(kHelp),         std::string(kSelect)};

// The view filter of the payroll context and batch.
constexpr std::string_view kTipoNom = "TIPO_NOM =  ";
constexpr std::string_view kClaseNom = "CLASE_NOM = ";
constexpr std::string_view kAno = "ANO = ";
constexpr std::string_view kMes = "MES = ";
constexpr std::string_view kEnvio = "ENVIO = ";
constexpr std::string_view kPeriodo = "PERIODO = ";
constexpr std::string_view kAnd = " AND ";
constexpr std::string_view kSelfServiceTable = "NVN";
// The numbering of new novelties.
constexpr std::string_view kNumberingModule = "VEPA";
constexpr std::string_view kNumberingFailedText = "No se pudo tomar el número de la novedad: ";
// The names of a page's employees, their codes bound after it.
constexpr std::string_view kEmployeeNames = "SELECT EMPLEADO, APELLIDO, NOMBRE FROM EMP WHERE EMPLEADO IN (";

// The fields that identify a novelty, carried unseen in each list row.
constexpr std::string_view kIdentity[] = {"CNSNVN",  "TIPO_NOM",   "CLASE_NOM", "ANO",   "MES",
                                          "PERIODO", "N_PRESTAMO", "CUOTA_P",   "NUMERO"};

// A list row made to match the columns: one field of the source's type per
// column, then the identity fields not shown.
class ListRow final : public FieldGroup {
 public:
  ListRow() : FieldGroup("QNVN") {}
  // Appends a field with the name and type of `like`, plus its size for the two string kinds; a
  // type without a case of its own becomes a RealField. The reference returned stays good as more
  // fields are added, because owned_ holds pointers and its growth moves only those.
  Field& Add(const Field& like) {
    const std::string name = like.name();
    std::unique_ptr<Field> f;
    switch (like.type()) {
      case FieldType::kCString:
        f = std::make_unique<CStringField>(this, name, like.size());
        break;
      case FieldType::kString:
        f = std::make_unique<StringField>(this, name, like.size());
        break;
      case FieldType::kDate:
        f = std::make_unique<DateField>(this, name);
        break;
      case FieldType::kLong:
        f = std::make_unique<LongField>(this, name);
        break;
      default:
        f = std::make_unique<RealField>(this, name);
        break;
    }
    owned_.push_back(std::move(f));
    return *owned_.back();
  }

 private:
  // Keeps the fields alive for as long as the row; the queue and the browse work on the row and
  // its fields, so the row must outlive their use.
  std::vector<std::unique_ptr<Field>> owned_;
};

class NoveltyWindow;

// Lives inside the window as a member and reaches back through owner_ to its buffers, tables and
// number_, so it must not outlive the window.
class NoveltyList final : public BrowseClass {
 public:
  explicit NoveltyList(NoveltyWindow& owner);
  int Fetch(FillDirection direction, size_t count) override;
  void SetQueueRecord() override;
  void PrimeRecord() override;
  int ResetSort(bool force) override;
  uint8_t Ask(uint8_t request) override;

 private:
  // Names the employees of the rows read from `first` on, all of them
  // through one statement: one read a row would be one round trip a row on
  // a server. When that statement fails, each employee is read by its key.
  void NameEmployees(size_t first);

  NoveltyWindow& owner_;
  // The employees of the rows, each read once a reading: a page's rows
  // share a few.
  RowsReadOnce employees_;
  bool reading_page_ = false;  // names wait for NameEmployees
};

class NoveltyWindow final : public SecuredWindow {
 public:
  NoveltyWindow(Module& module, ThreadContext& thread, Connection& conn, const NoveltyBrowseVariant& variant)
      : SecuredWindow(module, thread, std::string(variant.title), std::string(variant.key), kSecurable),
        variant_(variant),
        tables_(module, thread, conn),
        browse_(*this),
        eip_(browse_, emp_, nvn_.buffer(), state_),
        cells_(cell_tables_, nvn_.buffer(), module.GLO, state_) {
    SetHasLookups(false);
    // The cells get the window's own tables by pointer; these are members, so the pointers hold as
    // long as the window does.
    cell_tables_.emp = &emp_;
    cell_tables_.cad = &cad_;
    cell_tables_.ofi = &ofi_;
    cell_tables_.dtr = &dtr_;
  }

  int Init() override;
  int TakeAccepted() override;

 private:
  friend class NoveltyList;
  void DefineWindow();
  void AddOrders();
  void SetViewFilter();
  Field& Source(std::string_view name);
  size_t SelectedTab();

  // Held by reference: the variant must stay alive until the window is destroyed.
  const NoveltyBrowseVariant& variant_;
  // The order of these members matters: the tables are built on tables_, the queue on row_, the
  // list on emp_, and the editor and cells on the list, the tables and state_. Members are
  // constructed in declaration order and destroyed in reverse, so moving one above what it uses
  // would hand over an object not yet constructed.
  TableSet tables_;
  ThreadTable<model::NVN> nvn_{tables_, kTableRelation};
  ThreadTable<model::CAD> cad_{tables_, kTableRelation | kTableLent};
  ThreadTable<model::EMP> emp_{tables_, kTableFile | kTableLent};
  ThreadTable<model::CPT> cpt_{tables_, kTableFile};
  ThreadTable<model::OFI> ofi_{tables_, kTableFile | kTableLent};
  ThreadTable<model::DTR> dtr_{tables_, kTableFile};
  ThreadTable<model::CPR> cpr_{tables_, kTableFile};
  NoveltyCellTables cell_tables_{tables_};
  NoveltyRowState state_;
  ListRow row_;
  Queue queue_{row_};
  NoveltyList browse_;
  NoveltyRowEditor eip_;
  NoveltyCells cells_;
  EntryLocatorClass employee_locator_, concept_locator_, batch_locator_;
  WindowResizeClass resizer_;
  int32_t number_ = 0;  // the number taken for the row being inserted
};

NoveltyList::NoveltyList(NoveltyWindow& owner)
    : BrowseClass(owner), owner_(owner), employees_(owner.emp_.file()) {}

int NoveltyList::Fetch(FillDirection direction, size_t count) {
  // The rows already held mark where the new ones begin, which counts on the base class appending
  // to fetched_. With 20 rows held and 10 read, NameEmployees handles positions 20 to 29 and
  // leaves the earlier names alone.
  const size_t first = fetched_.size();
  // Cleared before and after the reading, so that an employee remembered from one page does not
  // supply a name to a later one.
  employees_.Clear();
  reading_page_ = true;
  int level = BrowseClass::Fetch(direction, count);
  reading_page_ = false;
  NameEmployees(first);
  employees_.Clear();
  return level;
}

void NoveltyList::SetQueueRecord() {
  model::GLO& g = owner_.module().GLO;
  // While a page is being read the name stays blank, to be filled in by NameEmployees. Outside a
  // page reading, a single row gets its name at once through the employee's key.
  if (reading_page_) {
    g.APENMB = "";
  } else {
    model::EMP& emp = owner_.emp_.buffer();
    employees_.Read(Clip(owner_.nvn_.buffer().EMPLEADO.value()));
    g.APENMB = Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value());
  }
  // The base call comes last because the name column takes its value from GLO:APENMB, which must
  // be set by then.
  BrowseClass::SetQueueRecord();
}

void NoveltyList::NameEmployees(size_t first) {
  // With no new rows the statement would end in an empty IN list, which is not valid SQL.
  if (first >= fetched_.size()) return;
  // A column's position in the variant is also its position in the row, because Init adds the
  // fields of the columns first and in the same order. With the shared lead columns the code is at
  // 0 and the name at 1. The variant must have both columns, or these defaults would point at an
  // unrelated cell.
  size_t code_at = 0, name_at = 0;
  const auto& columns = owner_.variant_.columns;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].source == "EMPLEADO") code_at = i;
    if (columns[i].source == kEmployeeNameSource) name_at = i;
  }
  std::vector<std::string> codes;
  for (size_t i = first; i < fetched_.size(); ++i) {
    std::string code = Clip(ValueToText(fetched_[i].row[code_at]));
    // Each employee is bound once however many rows share the code: rows with A, B, A give two
    // codes and two placeholders. Codes are clipped here and again when looked up, so trailing
    // blanks do not cause a mismatch.
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
  }
  Connection& conn = owner_.tables_.connection();
  std::string sql(kEmployeeNames);
  // Placeholders and Bind count from 1 while the vector counts from 0, hence i + 1 in both loops.
  for (size_t i = 0; i < codes.size(); ++i)
    sql += (i ? ", " : "") + conn.Placeholder(static_cast<int>(i + 1));
  sql += ")";
  std::map<std::string, std::string> names;
  bool read = false;
  if (CachedStatement stmt = conn.PrepareCached(sql)) {
    for (size_t i = 0; i < codes.size(); ++i) stmt->Bind(static_cast<int>(i + 1), Value{codes[i]});
    Statement::Step step;
    while ((step = stmt->Next()) == Statement::Step::kRow)
      names[Clip(ValueToText(stmt->Column(0)))] =
          Clip(ValueToText(stmt->Column(1))) + " " + Clip(ValueToText(stmt->Column(2)));
    // Only a reading that ran to its end counts. When it stops on an error, the names gathered so
    // far are not used and the rows fall back to reading by key.
    read = step == Statement::Step::kDone;
    stmt->Reset();
  }
  model::GLO& g = owner_.module().GLO;
  model::EMP& emp = owner_.emp_.buffer();
  for (size_t i = first; i < fetched_.size(); ++i) {
    std::string code = Clip(ValueToText(fetched_[i].row[code_at]));
    if (read) {
      auto named = names.find(code);
      // An employee not found gets one blank, the same text that an empty surname and an empty
      // name give when joined.
      g.APENMB = named != names.end() ? named->second : " ";
    } else {
      employees_.Read(code);
      g.APENMB = Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value());
    }
    // The name goes through GLO:APENMB so that the cell holds a value of the same form as one set
    // by SetQueueRecord.
    fetched_[i].row[name_at] = g.APENMB.ToValue();
  }
}

// Only an available insert takes a number; other requests go straight to the base class. The
// number waits in number_ until PrimeRecord writes it to NUMERO.
uint8_t NoveltyList::Ask(uint8_t request) {
  if (request == request::kInsert && ActionAvailable(request)) {
    // The number is taken before the row starts: when the numbering fails
    // the clerk is told and no row is started.
    model::GLO& g = owner_.module().GLO;
    g.MODULO = kNumberingModule;
    model::CNS cns;
    ErrorStatus status;
    if (!OGENCNS(owner_.tables_.connection(), Clip(g.MODULO.value()), cns, status)) {
      owner_.Message(std::string(kNumberingFailedText) + status.file_message(),
                     std::string(kNoveltyCheckCaption), MessageIcon::kStop);
      return response::kCancelled;
    }
    owner_.number_ = cns.CONSECUTIVO.value();
  }
  return BrowseClass::Ask(request);
}

// The base class primes the record first, so the payroll context, batch and number set here are
// the values that remain.
void NoveltyList::PrimeRecord() {
  BrowseClass::PrimeRecord();
  model::NVN& n = owner_.nvn_.buffer();
  const model::GLO& g = owner_.module().GLO;
  SetNoveltyPeriod(n, g);
  n.ENVIO = g.ENVIO.value();
  // OPERACION must not go out as null: it is marked as not null, and an empty value becomes one
  // blank.
  n.OPERACION.MarkNotNull();
  if (n.OPERACION.value().empty()) n.OPERACION = " ";
  n.NUMERO = owner_.number_;
}

// The tab's number is used directly as the number of the sort order, so AddOrders must add its
// orders in the order of the tabs.
int NoveltyList::ResetSort(bool force) { return SetSort(owner_.SelectedTab(), force); }

// Counts from 1. The employee tab, and also a missing sheet, give 1.
size_t NoveltyWindow::SelectedTab() {
  const Control* sheet = window().Find(kSheet);
  if (sheet && sheet->selected_tab == Feq(kConceptTab)) return 2;
  if (sheet && sheet->selected_tab == Feq(kBatchTab)) return 3;
  return 1;
}

// Turns a column's source into the live field that supplies it. The name must be
// kEmployeeNameSource or a field of NVN, as the result of the lookup is dereferenced at once.
Field& NoveltyWindow::Source(std::string_view name) {
  if (name == kEmployeeNameSource) return module().GLO.APENMB;
  return *nvn_.buffer().FindField(name);
}

void NoveltyWindow::DefineWindow() {
  Window& w = window();
  w.width = 640;
  w.height = 300;
  model::GLO& g = module().GLO;
  auto add_string = [&](std::string_view label, Field& value, int x, int y, int width) {
    Control& c = w.Add(ControlKind::kString, std::string(label));
    // The control points at the field itself, not at a copy of its value. The picture follows the
    // field's size: size 4 gives @s4.
    c.use = &value;
    c.picture = "@s" + std::to_string(value.size());
    c.x = x;
    c.y = y;
    c.width = width;
  };
  Control& payroll = w.Add(ControlKind::kPrompt, "?GLO:TIPO_NOM" + std::string(kPromptSuffix));
  payroll.text = "Nómina :";
  payroll.x = 4;
  payroll.y = 4;
  add_string("?GLO:TIPO_NOM", g.TIPO_NOM, 50, 4, 24);
  add_string("?GLO:CLASE_NOM", g.CLASE_NOM, 76, 4, 24);
  Control& exporter = w.Add(ControlKind::kButton, std::string(kExportButton));
  exporter.text = kExportButtonText;
  exporter.x = 580;
  exporter.y = 4;
  exporter.width = 52;
  exporter.height = 14;
  Control& period = w.Add(ControlKind::kPrompt, "?GLO:ANO" + std::string(kPromptSuffix));
  period.text = "Período :";
  period.x = 120;
  period.y = 4;
  add_string("?GLO:ANO", g.ANO, 166, 4, 24);
  add_string("?GLO:MES", g.MES, 192, 4, 16);

  Control& list = w.Add(ControlKind::kList, std::string(kList));
  list.x = 4;
  list.y = 22;
  list.width = 632;
  list.height = 180;
  // Each column carries the index it is about to take, 0 for the first, which matches the order in
  // which Init adds the row's fields. Changing one order without the other would show values under
  // the wrong titles.
  for (const NoveltyBrowseColumn& c : variant_.columns)
    list.columns.push_back(ListColumn{std::string(c.title), std::string(c.group), list.columns.size(),
                                      std::string(c.picture), c.width, c.alignment});

  Control& sheet = w.Add(ControlKind::kSheet, std::string(kSheet));
  sheet.x = 4;
  sheet.y = 206;
  sheet.width = 400;
  sheet.height = 70;
  model::NVN& n = nvn_.buffer();
  struct TabSpec {
    std::string_view tab, text, entry, prompt;
    Field* field;
    std::string_view picture;
  };
  const TabSpec tabs[] = {{kEmployeeTab, "Por Empleado ", kEmployeeEntry, "Empleado :", &n.EMPLEADO, "@s20"},
                          {kConceptTab, "Por Concepto", kConceptEntry, "Concepto :", &n.CONCEPTO, "@s4"},
                          {kBatchTab, "Por Envio", kBatchEntry, "Envío :", &n.ENVIO, "@s2"}};
  for (const TabSpec& t : tabs) {
    Control& tab = w.Add(ControlKind::kTab, std::string(t.tab), sheet.id());
    tab.text = t.text;
    if (t.tab == kEmployeeTab) {
      // The first tab starts out selected, so SelectedTab gives 1 and the first load uses the
      // first sort order.
      sheet.selected_tab = tab.id();
      Control& prd = w.Add(ControlKind::kString, "?GLO:PRD", tab.id());
      prd.use = &g.PRD;
      prd.picture = "@s2";
      prd.x = 10;
      prd.y = 224;
    }
    Control& prompt =
        w.Add(ControlKind::kPrompt, std::string(t.entry) + std::string(kPromptSuffix), tab.id());
    prompt.text = t.prompt;
    prompt.x = 40;
    prompt.y = 224;
    Control& entry = w.Add(ControlKind::kEntry, std::string(t.entry), tab.id());
    entry.use = t.field;
    entry.picture = t.picture;
    entry.x = 90;
    entry.y = 224;
    entry.width = 84;
    // The edit buttons are children of the employee tab, unlike the close, help and select
    // buttons, which belong to the window.
    if (t.tab == kEmployeeTab) {
      int x = 180;
      for (const auto& [label, text] :
           {std::pair{kInsert, "&Insertar"}, std::pair{kChange, "&Cambiar"}, std::pair{kDelete, "&Borrar"}}) {
        Control& b = w.Add(ControlKind::kButton, std::string(label), tab.id());
        b.text = text;
        b.x = x;
        b.y = 244;
        b.width = 52;
        b.height = 14;
        // Button width 52 plus a gap of 4: the three buttons stand at 180, 236 and 292.
        x += 56;
      }
    }
  }
  int x = 420;
  for (const auto& [label, text] :
       {std::pair{kClose, "Salir"}, std::pair{kHelp, "Ayuda"}, std::pair{kSelect, "&Seleccionar"}}) {
    Control& b = w.Add(ControlKind::kButton, std::string(label));
    b.text = text;
    b.x = x;
    b.y = 280;
    b.width = 52;
    b.height = 14;
    x += 56;
  }
}

// Adds one sort order per tab, in tab order. Ranges and locators go to the order added last, so
// each AddSortOrder must be followed by its own limits and locator before the next one is added.
void NoveltyWindow::AddOrders() {
  model::NVN& n = nvn_.buffer();
  model::GLO& g = module().GLO;
  // The period's rows: the key's leading components fixed to the context.
  auto limit_to_period = [&] {
    browse_.AddRange(n.TIPO_NOM, g.TIPO_NOM);
    browse_.AddRange(n.CLASE_NOM, g.CLASE_NOM);
    browse_.AddRange(n.ANO, g.ANO);
    browse_.AddRange(n.MES, g.MES);
    browse_.AddRange(n.PERIODO, g.PRD);
  };
  Window& w = window();
  if (variant_.first_tab_by_employee) {
    browse_.AddSortOrder(n.NVNLLAVE2);
    limit_to_period();
    employee_locator_.Init(n.EMPLEADO, w[kEmployeeEntry]);
    browse_.AddLocator(employee_locator_);
  } else {
    // This order has no key, range or locator, so only the condition from SetViewFilter limits its
    // rows. It must still be added, or the concept and batch orders would move down to 1 and 2.
    browse_.AddSortOrder();
  }
  browse_.AddSortOrder(n.NVNLLAVE4);
  limit_to_period();
  concept_locator_.Init(n.CONCEPTO, w[kConceptEntry]);
  browse_.AddLocator(concept_locator_);
  browse_.AddSortOrder(n.NVNLLAVE1);
  limit_to_period();
  batch_locator_.Init(n.ENVIO, w[kBatchEntry]);
  browse_.AddLocator(batch_locator_);
}

void NoveltyWindow::SetViewFilter() {
  model::GLO& g = module().GLO;
  // The condition holds for the whole view, so all three tabs, the batch tab included, show only
  // the novelties of GLO:ENVIO.
  const std::string base = std::string(kTipoNom) + FNSQLFMT(g.TIPO_NOM) + std::string(kAnd) +
                           std::string(kClaseNom) + FNSQLFMT(g.CLASE_NOM) + std::string(kAnd) +
                           std::string(kAno) + FNSQLFMT(g.ANO) + std::string(kAnd) + std::string(kMes) +
                           FNSQLFMT(g.MES) + std::string(kAnd) + std::string(kEnvio) + FNSQLFMT(g.ENVIO) +
                           std::string(kAnd) + std::string(kPeriodo) + FNSQLFMT(g.PRD);
  model::SELFSV& selfsv = module().SELFSV;
  // SELFSV is emptied before the table name goes in, so that nothing from an earlier request
  // remains. The clerk's condition is then read from GLO:FILTRO_SELF.
  selfsv.Clear();
  selfsv.DATO1 = kSelfServiceTable;
  O_VERSELFSV(tables_.connection(), selfsv, g, 0, kSelfServiceCondition, thread().errors());
  std::string full = base;
  // A blank self-service condition is left out, since a trailing AND would break the statement.
  if (!Blank(g.FILTRO_SELF.value())) full = base + std::string(kAnd) + Clip(g.FILTRO_SELF.value());
  // A refused filter stays set, so the list stays empty with the error: the
  // condition without the clerk's self-service part would show novelties
  // the clerk may not see.
  browse_.SetSqlFilter(Utf8Prefix(full, 10039));
}

int NoveltyWindow::Init() {
  // Rights are checked before controls are defined or tables opened, so a refused clerk leaves
  // with nothing to undo.
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  DefineWindow();
  CancelControl = Feq(kClose);
  if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;
  // The period is read through cpr_, so this has to come after the tables are open.
  state_.period = ReadContextPeriod(cpr_, module().GLO);
  cell_tables_.grouping = RecordingGrouping(module(), tables_.connection(), thread().errors());

  browse_.Init(kList, queue_, nvn_.file());
  browse_.SetSelectControl(kSelect, false);
  // A view request gets no update controls, so the list is not wired to insert, change or delete.
  if (Request != request::kView) browse_.SetUpdateControls(kInsert, kChange, kDelete);
  // Holds one entry per column, so that positions agree with the list. The employee name gets an
  // empty entry: it comes from EMP and is not a field of the novelty.
  std::vector<std::string_view> edited;
  for (const NoveltyBrowseColumn& c : variant_.columns)
    edited.push_back(c.source == kEmployeeNameSource ? std::string_view() : c.source);
  cells_.AddTo(eip_, edited);
  eip_.DeleteAction = eip_action::kAlways;

  Window& w = window();
  w.Open();
  model::ZEB& zeb = module().ZEB;
  HideButtonsWithoutRights(kInsert, kChange, kDelete);
  ApplyControlSecurity();

  AddOrders();
  // The shown columns must come first, as NameEmployees and the list find cells by column
  // position.
  for (const NoveltyBrowseColumn& c : variant_.columns)
    browse_.AddField(Source(c.source), row_.Add(Source(c.source)));
  // An identity field that is already a column is not added twice. The shared lead and trail
  // columns make 18 and contain none of these nine names, so without middle columns the row has 27
  // fields, the unseen ones at positions 18 to 26.
  for (std::string_view name : kIdentity) {
    bool shown = false;
    for (const NoveltyBrowseColumn& c : variant_.columns) shown = shown || c.source == name;
    if (!shown) browse_.AddField(Source(name), row_.Add(Source(name)));
  }
  resizer_.Init(w);
  AddItem(resizer_);
  // The editor is given the rights itself, in addition to the hidden buttons, because it is the
  // part that carries out the changes in the row.
  eip_.ApplyRights(zeb.A_ADI.value(), zeb.A_MOD.value(), zeb.A_BOR.value(), zeb.A_VERONLY.value());
  // Set before Reset, so that the first load is already limited to the context and the clerk's
  // condition.
  SetViewFilter();
  Reset(true);
  return kLevelBenign;
}

int NoveltyWindow::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  // The base class may have ended or closed the window while handling the event, so nothing more
  // is done then.
  if (level != kLevelBenign || !window().is_open()) return level;
  if (field() == Feq(kExportButton)) {
    // Built from the variant's columns alone, so the unseen identity fields are not listed among
    // the export's columns.
    std::vector<ExportColumn> columns;
    for (const NoveltyBrowseColumn& c : variant_.columns) columns.push_back({c.title, c.picture});
    ExportList(module(), browse_, columns, key());
  }
  return level;
}

}  // namespace

void RunNoveltyBrowse(Module& module, ThreadContext& thread, const NoveltyBrowseVariant& variant) {
  Connection* conn = thread.connection();
  // Without a connection no window is built, and the caller gets the answer of a cancelled browse.
  if (!conn) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  // The window lives only for this call, which keeps its references to the variant and the
  // connection within their lifetime.
  NoveltyWindow window(module, thread, *conn, variant);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
