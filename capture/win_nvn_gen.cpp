// The fast entry window: its controls, tables, opening, the refresh made on
// every event, the list of the form employee's novelties and the entry.
#include "capture/win_nvn_gen.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "capture/win_nvn_gen_window.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace fast_entry {
namespace {

constexpr std::string_view kTitle = "Grabación General de Novedades";

// The controls that per-control security may hide or disable, in order.
const std::vector<std::string> kSecurable = {
    "?A_NVN:CONVENIO",  "?Button26",      "?A_NVN:EMPLEADO",    "?Button8",
    "?A_NVN:CNSEMPZ",   "?Button27",      "?A_NVN:CONCEPTO",    "?Button10",
    "?A_NVN:HORAS",     "?A_NVN:VALOR",   "?A_NVN:CANTIDAD",    "?Button28",
    "?A_NVN:NIVEL",     "?Button10:2",    "?A_NVN:DIVISION",    "?A_NVN:SUBDIVISION",
    "?Button29",        "?A_NVN:CCOSTO",  "?Button30",          "?A_NVN:N_PRESTAMO",
    "?Button22",        "?A_NVN:CUOTA_P", "?A_NVN:OFICIO",      "?Button23",
    "?A_NVN:DPTO",      "?Button24",      "?A_NVN:AREA",        "?Button25",
    "?A_NVN:GRUPO",     "?Button20",      "?A_NVN:SUBGRUPO",    "?Button11",
    "?A_NVN:UBICACION", "?Button12",      "?A_NVN:PROYECTO",    "?Button31",
    "?A_NVN:SUC_CIA",   "?Button32",      "?A_NVN:SECCION",     "?Button33",
    "?A_NVN:CLASE_EMP", "?Button34",      "?A_NVN:PRODUCTO",    "?Button35",
    "?A_NVN:LABOR",     "?Button19",      "?A_NVN:SUERTE",      "?Button13",
    "?A_NVN:EQUIPO",    "?Button14",      "?A_NVN:OBSERVACION", "?Button18",
    "?Button15",        "?Button16",      "?Button17",          "?Close"};

// The seven controls of the agreement group.
const std::vector<std::string_view> kAgreementGroup = {
    "?A_NVN:CONVENIO:PROMPT", kAgreement,   kAgreementButton,  kAgreementConcept,
    "?A_NVN:CNSEMPZ:PROMPT",  kConsecutive, kConsecutiveButton};

// User variables read at opening.
constexpr std::string_view kAlphanumeric = "Alfanumerica";
constexpr std::string_view kPhotoKey = "Emp:Foto";
constexpr std::string_view kPhotoDescription = "Foto del Empleado";
constexpr std::string_view kPhotoUserDescription = "Verifica si el Usuario puede ver la foto";
constexpr std::string_view kTradeKey = "Vepa:CptoOficio";
constexpr std::string_view kTradeDescription = "Concepto de oficio";

// The dimension rows of the form, in window order: prompt text, the kind
// whose controls they are, and the entry's width.
struct DimensionRow {
  std::string_view prompt, kind;
  int chars;
};
// DefineWindow skips 14 row pitches, one for each of these rows, before it places LABOR, so a row
// added or removed here needs that number changed too.
constexpr DimensionRow kDimensionRows[] = {
    {"Division :", "Division", 20},
    {"Subdivision :", "SubDivision", 20},
    {"Nivel :", "Nivel", 20},
    {"Centro de Costo :", "Ccosto", 20},
    {"Departamento :", "Depto", 20},
    {"Area :", "Area", 20},
    {"Grupo :", "Grupo", 16},
    {"Subgrupo :", "Subgrupo", 16},
    {"Ubicación :", "Ubicacion", 16},
    {"Proyecto:", "Proyecto", 20},
    {"Sucursal :", "Sucursal", 16},
    {"Seccion :", "Seccion", 16},
    {"Clase de Empleado :", "ClaseEmpleado", 20},
    {"Producto", "Producto", 16},
};

}  // namespace

// --- buffers and tables -------------------------------------------------------

// --- the list -------------------------------------------------------------------

NoveltyList::NoveltyList(FastEntryWindow& window) : BrowseClass(window), owner_(window) {}

// A verdict of the base class other than ok stands. With IND_CONVENIO at 1 the row must also carry
// the form's agreement; the clipped texts are compared exactly, so a difference in letter case is
// enough to filter the row.
int NoveltyList::ValidateRecord() {
  int verdict = BrowseClass::ValidateRecord();
  if (verdict != record::kOk) return verdict;
  if (owner_.AgreementsOne() &&
      Clip(owner_.tables_->nvn.buffer().CONVENIO.value()) != Clip(owner_.form().CONVENIO.value()))
    return record::kFiltered;
  return record::kOk;
}

// What the two row readers hold lasts for one fill of the list. They are cleared before it, so
// that nothing read for an earlier page is reused after a change to the tables, and again after
// it. Both pointers are null until the first row has been formatted.
int NoveltyList::Fetch(FillDirection direction, size_t count) {
  auto clear = [this] {
    if (concepts_read_) concepts_read_->Clear();
    if (employees_read_) employees_read_->Clear();
  };
  clear();
  int level = BrowseClass::Fetch(direction, count);
  clear();
  return level;
}

// Loads the concept and the employee into their buffers before the base class copies the bound
// fields to the queue. The readers are made on first use because the tables do not exist yet when
// the list is constructed. With IND_CONVENIO at 1 the employee read is the form's, otherwise the
// row's.
void NoveltyList::SetQueueRecord() {
  Tables& t = *owner_.tables_;
  if (!concepts_read_) concepts_read_ = std::make_unique<RowsReadOnce>(t.cpt.file());
  if (!employees_read_) employees_read_ = std::make_unique<RowsReadOnce>(t.emp.file());
  model::NVN& nvn = t.nvn.buffer();
  concepts_read_->Read(nvn.CONCEPTO.value());
  model::EMP& emp = t.emp.buffer();
  employees_read_->Read(owner_.AgreementsOne() ? owner_.form().EMPLEADO.value() : nvn.EMPLEADO.value());
  // Two blanks separate the names and the whole is cut to 45, the width of the list's @s45: 25
  // plain letters, the blanks and 25 more make 52 and lose 7.
  owner_.loc_.NOMBRE = Utf8Prefix(Clip(emp.APELLIDO.value()) + "  " + Clip(emp.NOMBRE.value()), 45);
  BrowseClass::SetQueueRecord();
}

// --- the window -------------------------------------------------------------------

FastEntryWindow::FastEntryWindow(Module& module, ThreadContext& thread)
    : SecuredWindow(module, thread, std::string(kTitle), std::string(kWinNvnGenProcedure), kSecurable),
      list_(*this) {
  DefineWindow();
  // The lookups, the form and the query are opened directly by name.
  SetHasLookups(false);
}

// The dimensions work on the form and the window, so they go before the tables are closed. tables_
// is null when Init stopped early.
FastEntryWindow::~FastEntryWindow() {
  dimensions_.reset();
  if (tables_) tables_->set.Close();
}

// Only the value 1 shows the agreement group, presets the form's agreement and restricts the list
// to it. AgreementsOn holds for every nonzero value, so 2 gives false here and true there.
bool FastEntryWindow::AgreementsOne() { return AsNumber(glo().IND_CONVENIO.value()) == 1; }
bool FastEntryWindow::AgreementsOn() { return AsNumber(glo().IND_CONVENIO.value()) != 0; }

// A label the window lacks is skipped. Showing a control overrides an earlier hide whatever its
// reason, so the order of these calls and of control security matters.
void FastEntryWindow::ShowControls(const std::vector<std::string_view>& labels, bool shown) {
  for (std::string_view l : labels)
    if (Control* c = window().Find(l)) c->SetHidden(!shown);
}

// The fast entry's layout in dialog units: the form in two columns of rows
// (the entries of the novelty on the left, the dimensions on the right), the
// photo right of them, then the actions and the list, all inside 484 x 329.
namespace layout {
// Left entries start at 6 + 76 = 82 and end by 178, their lookup buttons run from 180 to 192, and
// the right column begins at 196. Widening one of these means moving the next.
constexpr int kLeft = 6, kRight = 196;  // the two columns of the form
constexpr int kEntry = 76;              // the entry right of its prompt
constexpr int kButton = 174;            // the lookup button
constexpr int kEntryWidth = 96;         // the widest entry of a column
constexpr int kFirstRow = 28, kRowPitch = 11;
// The notes end at 220, the action buttons run from 224 to 238 and the list from 242 to 324, which
// stays within the height of 329.
constexpr int kNotesRow = 210, kActionsRow = 224, kListRow = 242, kListHeight = 82;
}  // namespace layout

// Controls are placed by a cursor, x and y, that the lambdas share by reference: the header
// helpers move x, row and display move y, and column resets both. The order of the calls is
// therefore the layout. This runs in the constructor, before any table exists, so no field can be
// bound here.
void FastEntryWindow::DefineWindow() {
  Window& w = window();
  w.width = 484;
  w.height = 329;
  int x = 8, y = 4;
  auto prompt = [&](std::string label, std::string_view text, int parent) {
    Control& c = w.Add(ControlKind::kPrompt, std::move(label), parent);
    c.text = std::string(text);
    c.x = x;
    c.y = y;
  };
  // Fields are bound to the form buffer once the tables are made (Init).
  auto entry = [&](ControlKind kind, std::string label, std::string picture, int chars,
                   int parent) -> Control& {
    Control& c = w.Add(kind, std::move(label), parent);
    c.picture = std::move(picture);
    c.x = x + layout::kEntry;
    c.y = y;
    // Five units a character plus 6, capped at 96: 4 characters give 26 and 16 give 86, while 20
    // would give 106 and get 96, which keeps the entry clear of its button.
    c.width = std::min(chars * 5 + 6, layout::kEntryWidth);
    c.height = 10;
    return c;
  };
  auto button = [&](std::string label, std::string_view text, int parent) {
    Control& c = w.Add(ControlKind::kButton, std::move(label), parent);
    c.text = std::string(text);
    c.x = x + layout::kButton;
    c.y = y;
    c.width = 12;
    c.height = 10;
  };

  // The header line: the consecutive number, then the payroll, period and
  // batch, each after its prompt.
  auto header = [&](std::string label, std::string picture, int chars) {
    Control& c = w.Add(ControlKind::kString, std::move(label));
    c.picture = std::move(picture);
    c.x = x;
    c.y = y;
    c.width = chars * 5 + 4;
    c.height = 10;
    x += c.width;
  };
  auto header_prompt = [&](std::string label, std::string_view text, int width) {
    prompt(std::move(label), text, 0);
    // back() is the prompt added on the line before, so no other control may be added between the
    // two.
    w.controls().back()->width = width;
    x += width;
  };
  header("?A_NVN:NUMERO", "@n07", 7);
  x += 8;
  header_prompt("?NOMINA:PROMPT", "Nomina :", 32);
  header("?A_NVN:TIPO_NOM", "@s2", 2);
  header("?A_NVN:CLASE_NOM", "@s2", 2);
  x += 8;
  header_prompt("?PERIODO:PROMPT", "Período :", 36);
  header("?A_NVN:ANO", "@s4", 4);
  header("?A_NVN:MES", "@s2", 2);
  header("?A_NVN:PERIODO", "@s2", 2);
  x += 8;
  header_prompt("?ENVIO:PROMPT", "Envio :", 30);
  header("?A_NVN:ENVIO", "@s2", 2);

  // The upper sheet with the form.
  Control& sheet = w.Add(ControlKind::kSheet, "?SHEET1");
  Control& tab = w.Add(ControlKind::kTab, "?TAB1", sheet.id());
  tab.text = "Por Número";
  sheet.selected_tab = tab.id();
  const int p = tab.id();
  auto column = [&](int left) {
    x = left;
    // One pitch above the first row, because row and display step down before they place anything:
    // 28 - 11 = 17, and the first row lands on 28.
    y = layout::kFirstRow - layout::kRowPitch;
  };
  auto row = [&](std::string_view field, std::string_view text, ControlKind kind, std::string picture,
                 int chars, std::string_view lookup) {
    y += layout::kRowPitch;
    std::string label = "?A_NVN:" + std::string(field);
    prompt(label + std::string(kPromptSuffixLabel), text, p);
    entry(kind, label, std::move(picture), chars, p);
    if (!lookup.empty()) button(std::string(lookup), "...", p);
  };
  // A display on a row of its own, under the entry it describes.
  auto display = [&](std::string_view label, std::string picture, int chars) {
    y += layout::kRowPitch;
    Control& c = entry(ControlKind::kString, std::string(label), std::move(picture), chars, p);
    // No lookup button stands beside a display, so it may take that space too: 174 + 12 - 76 = 110
    // reaches the right edge of the buttons above.
    c.width = layout::kButton + 12 - layout::kEntry;
  };
  column(layout::kLeft);
  row("CONVENIO", "Convenio :", ControlKind::kEntry, "@s20", 20, kAgreementButton);
  display(kAgreementConcept, "@s12", 12);
  row("CNSEMPZ", "Cns Convenio :", ControlKind::kEntry, "@n-14", 14, kConsecutiveButton);
  row("F_NOVEDAD", "Fecha de Novedad :", ControlKind::kSpin, "@d6.", 10, "");
  row("EMPLEADO", "Empleado :", ControlKind::kEntry, "@s21", 21, kEmployeeButton);
  display(kEmployeeName, "@s45", 45);
  row("CONCEPTO", "Concepto :", ControlKind::kEntry, "@s4", 4, kConceptButton);
  display(kConceptText, "@s20", 20);
  row("F_P_LIQ", "Fecha de Liquidación :", ControlKind::kSpin, "@d6.", 10, "");
  row("HORAS", "Horas :", ControlKind::kEntry, "@n-15.4", 15, "");
  row("VALOR", "Valor :", ControlKind::kEntry, "@n15.2", 15, "");
  row("CANTIDAD", "Cantidad :", ControlKind::kEntry, "@n11.2", 11, "");
  column(layout::kRight);
  for (const DimensionRow& d : kDimensionRows) {
    const DimensionKind* kind = FindDimensionKind(d.kind);
    DimensionControls controls = ControlsOf(DimensionWindow::kFastEntry, *kind);
    y += layout::kRowPitch;
    prompt(controls.prompt, d.prompt, p);
    entry(ControlKind::kEntry, controls.entry, "@s" + std::to_string(d.chars), d.chars, p);
    button(controls.button, "...", p);
  }
  // The rows after the dimensions continue the left column below the
  // novelty's own entries.
  column(layout::kLeft);
  // The novelty's entries and their three displays fill 12 rows, so the cursor moves to 17 + 132 =
  // 149 and N_PRESTAMO lands on 160. A row added above needs this count raised.
  y += 12 * layout::kRowPitch;
  row("N_PRESTAMO", "# del Préstamo :", ControlKind::kEntry, "@s12", 12, kAccountButton);
  row("CUOTA_P", "Cuota", ControlKind::kEntry, "@s3", 3, "");
  row("OFICIO", "Oficio :", ControlKind::kEntry, "@s12", 12, kTradeButton);
  column(layout::kRight);
  y += 14 * layout::kRowPitch;
  row("LABOR", "Labor :", ControlKind::kEntry, "@s4", 4, kLabourButton);
  row("SUERTE", "Suerte :", ControlKind::kEntry, "@s8", 8, kPlotButton);
  column(layout::kLeft);
  // Fifteen rows are taken by now, the 12 above and the three placed after them. EQUIPO lands on
  // 193 and ends at 203, clear of the notes at 210.
  y += 15 * layout::kRowPitch;
  row("EQUIPO", "Equipo :", ControlKind::kEntry, "@s8", 8, kEquipmentButton);
  x = layout::kLeft;
  y = layout::kNotesRow;
  prompt("?A_NVN:OBSERVACION" + std::string(kPromptSuffixLabel), "Observacion :", p);
  // The usual cap would leave 96 units. The notes get 196 + 174 + 12 - 6 - 76 = 300 instead, from
  // 82 to 382, the right edge of the right column's buttons.
  entry(ControlKind::kEntry, "?A_NVN:OBSERVACION", "@s255", 60, p).width =
      layout::kRight + layout::kButton + 12 - layout::kLeft - layout::kEntry;

  // The photo and the query button right of the sheet.
  x = 400;
  y = 20;
  Control& photo = w.Add(ControlKind::kImage, std::string(kPhoto));
  photo.x = x;
  photo.y = y;
  photo.width = 76;
  photo.height = 80;
  Control& query = w.Add(ControlKind::kButton, std::string(kQuery));
  query.text = "Consulta General";
  query.x = x;
  query.y = 104;
  query.width = 76;
  query.height = 14;

  // The row actions between the sheets.
  struct Action {
    std::string_view label, text, icon;
  };
  int bx = 8;
  for (const Action& a : {Action{kInsert, "&Insertar", "A.ICO"}, Action{kChange, "Cambiar", "c.ico"},
                          Action{kDelete, "Borrar", "b.ico"}, Action{kClose, "Salir", "Exits.ico"}}) {
    Control& c = w.Add(ControlKind::kButton, std::string(a.label));
    c.text = std::string(a.text);
    c.icon = std::string(a.icon);
    c.x = bx;
    c.y = layout::kActionsRow;
    c.width = 60;
    c.height = 14;
    bx += 64;
  }

  // The lower sheet with the list.
  Control& sheet2 = w.Add(ControlKind::kSheet, "?SHEET2");
  Control& tab2 = w.Add(ControlKind::kTab, "?TAB2", sheet2.id());
  sheet2.selected_tab = tab2.id();
  Control& list = w.Add(ControlKind::kList, std::string(kList), tab2.id());
  list.x = 8;
  list.y = layout::kListRow;
  list.width = 468;
  list.height = layout::kListHeight;
  struct Column {
    std::string_view heading, picture;
    int width;
    Alignment alignment;
  };
  // A heading's position becomes its field number, so this order must match the first 18 pairs
  // bound in SetUpList. The batch appears twice, at 4 and 12, and has a row field of its own for
  // each.
  const Column columns[] = {
      {"Empleado", "@s21", 48, Alignment::kLeft},
      {"Apellidos y Nombre", "@s45", 78, Alignment::kLeft},
      {"Concepto", "@s4", 19, Alignment::kLeft},
      {"Descripcion", "@s60", 77, Alignment::kLeft},
      {"Envío", "@s2", 18, Alignment::kLeft},
      {"Horas", "@n-15.4", 36, Alignment::kLeft},
      {"Valor", "@n13.2", 48, Alignment::kLeft},
      {"Cantidad", "@n11.2", 41, Alignment::kLeft},
      {"Fecha del Periodo de Liquidación", "@d6.", 40, Alignment::kLeft},
      {"Tipo", "@s2", 8, Alignment::kLeft},
      {"Clase", "@s2", 8, Alignment::kLeft},
      {"Consecutivo", "@n012", 28, Alignment::kLeft},
      {"Envío", "@s2", 8, Alignment::kLeft},
      {"Año", "@s4", 16, Alignment::kLeft},
      {"Mes", "@s2", 8, Alignment::kLeft},
      {"Periodo", "@s2", 8, Alignment::kLeft},
      {"Convenio", "@s20", 80, Alignment::kLeft},
      {"CNSEMPZ", "@n-14", 56, Alignment::kRight},
  };
  size_t index = 0;
  for (const Column& c : columns) {
    ListColumn column;
    column.heading = std::string(c.heading);
    column.field = index++;
    column.picture = std::string(c.picture);
    column.width = c.width;
    column.alignment = c.alignment;
    list.columns.push_back(std::move(column));
  }
}

void FastEntryWindow::SetUpList() {
  Tables& t = *tables_;
  model::NVN& nvn = t.nvn.buffer();
  TranslatorClass& translator = module().TextTranslator;
  list_.popup().SetTranslator(
      [&translator](std::string_view text) { return translator.TranslateString(text); });
  list_.AddSortOrder(nvn.NVNLLAVE2);
  ListRow& r = row_;
  model::CPT& cpt = t.cpt.buffer();
  model::EMP& emp = t.emp.buffer();
  // The first 18 pairs follow the headings set in DefineWindow; those from CCOSTO on have no
  // heading and only travel with the row. NOMBRE comes from the window's own loc_, which
  // SetQueueRecord fills before the row is copied.
  const std::pair<Field*, Field*> bound[] = {
      {&nvn.EMPLEADO, &r.EMPLEADO},
      {&loc_.NOMBRE, &r.NOMBRE},
      {&nvn.CONCEPTO, &r.CONCEPTO},
      {&cpt.DESCRIPCION, &r.DESCRIPCION},
      {&nvn.ENVIO, &r.ENVIO},
      {&nvn.HORAS, &r.HORAS},
      {&nvn.VALOR, &r.VALOR},
      {&nvn.CANTIDAD, &r.CANTIDAD},
      {&nvn.F_P_LIQ, &r.F_P_LIQ},
      {&nvn.TIPO_NOM, &r.TIPO_NOM},
      {&nvn.CLASE_NOM, &r.CLASE_NOM},
      {&nvn.NUMERO, &r.NUMERO},
      {&nvn.ENVIO, &r.ENVIO2},
      {&nvn.ANO, &r.ANO},
      {&nvn.MES, &r.MES},
      {&nvn.PERIODO, &r.PERIODO},
      {&nvn.CONVENIO, &r.CONVENIO},
      {&nvn.CNSEMPZ, &r.CNSEMPZ},
      {&nvn.CCOSTO, &r.CCOSTO},
      {&nvn.TURNO, &r.TURNO},
      {&nvn.HORARIO, &r.HORARIO},
      {&nvn.OFICIO, &r.OFICIO},
      {&nvn.CUENTA, &r.CUENTA},
      {&nvn.DPTO, &r.DPTO},
      {&nvn.MES_CONTABLE, &r.MES_CONTABLE},
      {&nvn.N_PRESTAMO, &r.N_PRESTAMO},
      {&nvn.CUOTA_P, &r.CUOTA_P},
      {&nvn.OPERACION, &r.OPERACION},
      {&nvn.LABOR, &r.LABOR},
      {&nvn.SUERTE, &r.SUERTE},
      {&nvn.EQUIPO, &r.EQUIPO},
      {&nvn.F_NOVEDAD, &r.F_NOVEDAD},
      {&nvn.ANO_AJ, &r.ANO_AJ},
      {&nvn.MES_AJ, &r.MES_AJ},
      {&nvn.PERIODO_AJ, &r.PERIODO_AJ},
      {&nvn.CPTO_ASOC, &r.CPTO_ASOC},
      {&nvn.AREA, &r.AREA},
      {&nvn.GRUPO, &r.GRUPO},
      {&nvn.SUBGRUPO, &r.SUBGRUPO},
      {&nvn.UBICACION, &r.UBICACION},
      {&emp.EMPLEADO, &r.EMP_EMPLEADO},
      {&nvn.CNSNVN, &r.CNSNVN},
  };
  for (const auto& [source, target] : bound) list_.AddField(*source, *target);
}

void FastEntryWindow::ReadUserVariables() {
  model::GLO& g = glo();
  model::ZEB& zeb = module().ZEB;
  // The variables are read for a user and a company: the company in the globals or, when that is
  // blank, the one in ZEB.
  VariableOwner owner{Clip(zeb.USUARIO.value()),
                      Blank(g.COMPANIA.value()) ? Clip(zeb.COMPANIA.value()) : Clip(g.COMPANIA.value())};
  Connection& conn = connection();
  ErrorStatus& status = thread().errors();
  g.FOTO_TIPO = LEERVSV(conn, owner, kPhotoKey, kPhotoDescription, kAlphanumeric, "", status);
  // Without a photo type the answer stays N and the user's own variable is not read. Otherwise
  // that variable decides, and the query window tests the same global for S before it shows a
  // photo.
  g.FOTO_VER = "N";
  if (!Blank(g.FOTO_TIPO.value()))
    g.FOTO_VER = LEERVSV(conn, owner, std::string(kPhotoKey) + Clip(g.USUARIO.value()), kPhotoUserDescription,
                         kAlphanumeric, "S", status);
  std::string trade = LEERVSV(conn, owner, kTradeKey, kTradeDescription, kAlphanumeric, "", status);
  // The concept is kept as a number, so leading zeros are lost: 0045 becomes 45.
  module().KORU.CPTO_OFICIO = static_cast<int64_t>(AsNumber(trade));
}

// The steps depend on each other: rights and tables first, then the bindings and the period, then
// the open window, the form's defaults and the list, with the filter last. A return on the way
// leaves tables_ or dimensions_ null, which TakeEvent and the destructor allow for.
int FastEntryWindow::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  model::ZEB& zeb = module().ZEB;
  // Copied right after CheckRights, because ZEB belongs to the module and other procedures opened
  // from this window share it.
  may_insert_ = zeb.A_ADI.value();
  may_change_ = zeb.A_MOD.value();
  may_delete_ = zeb.A_BOR.value();
  opened_request_ = Request;
  AddItem(toolbar_);
  CancelControl = Feq(kClose);

  Connection* conn = thread().connection();
  if (!conn) return kLevelFatal;
  tables_ = std::make_unique<Tables>(module(), thread(), *conn);
  if (OpenTables(tables_->set) != kLevelBenign) return kLevelFatal;

  // Every entry of the form edits the form buffer; the two descriptions are
  // the window's own.
  Window& w = window();
  model::NVN& a = form();
  for (const auto& c : w.controls()) {
    const std::string& label = c->label();
    // Prompts share the prefix, as ?A_NVN:CONVENIO:PROMPT does, so they are skipped by their kind.
    // For the rest the label without its question mark is the name looked up: ?A_NVN:HORAS asks
    // the form for A_NVN:HORAS.
    if (label.rfind("?A_NVN:", 0) != 0 || c->kind() == ControlKind::kPrompt) continue;
    c->use = a.FindField(label.substr(1));
  }
  C(kEmployeeName).use = &loc_.EMPAPELLIDO_NOMBRE;
  C(kConceptText).use = &loc_.CPTDESCRIPCION;

  loc_.CONDICION_EMPLEADO = " EMPLEADO = " + FNSQLFMT(a.EMPLEADO);
  tables_->nvn.buffer().Clear();
  VER_EMPZ();
  LLAVE_PERIODO();
  // Tested before the list is initialised and the window opened, so a stop by then shows the clerk
  // nothing.
  if (ended_) return kLevelFatal;

  list_.Init(kList, list_queue_, tables_->nvn.file());
  w.Open();
  toolbar_.Init(w);
  ReadUserVariables();
  ShowControls({kInsert, kChange, kDelete}, false);
  dimensions_ =
      std::make_unique<CostDimensions>(module(), thread(), a, w, Request, DimensionWindow::kFastEntry);
  dimensions_->lqcl_queue().Free();

  model::GLO& g = glo();
  model::EMP& emp = tables_->emp.buffer();
  emp.Clear();
  emp.TIPO_NOM = g.TIPO_NOM.value();
  emp.CLASE_NOM = g.CLASE_NOM.value();
  // The form's period fields come from the globals, PERIODO from PRD. The agreement is preset only
  // with IND_CONVENIO at 1, when ValidateRecord compares the rows with it.
  a.TIPO_NOM = g.TIPO_NOM.value();
  a.CLASE_NOM = g.CLASE_NOM.value();
  a.ANO = g.ANO.value();
  a.MES = g.MES.value();
  a.PERIODO = g.PRD.value();
  a.ENVIO = g.ENVIO.value();
  if (AgreementsOne()) a.CONVENIO = g.CONVENIO.value();
  ShowControls(kAgreementGroup, false);
  if (AgreementsOne()) ShowControls(kAgreementGroup, true);

  VER_TABLAS_GENERALES();
  // PREPARA_ESTRUCTURAS ends with the window displayed.
  dimensions_->PREPARA_ESTRUCTURAS();
  // Comes after the agreement group is shown: run earlier, ShowControls would bring back controls
  // that security had hidden.
  ApplyControlSecurity();
  SetUpList();
  FILTRO_NVN();
  return ended_ ? kLevelFatal : kLevelBenign;
}

// A level other than benign from the base class keeps dimensions_ alive for a window that goes on.
// Once it is released, TakeEvent leaves everything to the base class.
int FastEntryWindow::Kill() {
  int level = SecuredWindow::Kill();
  if (level != kLevelBenign) return level;
  dimensions_.reset();
  return kLevelBenign;
}

// Filling the list leaves the CPT buffer on the concept of a listed row, so the form's own is
// fetched again before each event. A concept that is not found leaves the buffer cleared, not
// holding the earlier one.
void FastEntryWindow::ReadFormConcept() {
  Tables& t = *tables_;
  model::CPT& cpt = t.cpt.buffer();
  cpt.Clear();
  cpt.CONCEPTO = form().CONCEPTO.value();
  if (t.cpt.file().TryFetch(cpt.CPTLLAVE) != kLevelBenign) cpt.Clear();
}

// Enables the button first and then disables it for an empty list or a blank employee, so no
// earlier state lingers. The employee tested is the one in the NVN buffer, not the form's.
void FastEntryWindow::EnableQuery() {
  Control& query = C(kQuery);
  query.SetDisabled(false);
  if (list_.empty() || Blank(tables_->nvn.buffer().EMPLEADO.value())) query.SetDisabled(true);
}

// Before an event is handled, the query button, the form's concept and the fields are brought up
// to date and displayed. Until Init has made both the tables and the dimensions, and again after
// Kill, only the base class acts, since the refresh works through those pointers. The event may
// close the window, hence the test before the button is set again.
int FastEntryWindow::TakeEvent() {
  if (!tables_ || !dimensions_) return SecuredWindow::TakeEvent();
  EnableQuery();
  ReadFormConcept();
  CONFIGURA_CAMPOS();
  window().Display();
  int level = SecuredWindow::TakeEvent();
  // The event may have changed the list: the screen sees the rule applied
  // to the row now current.
  if (window().is_open()) EnableQuery();
  return level;
}

}  // namespace fast_entry

void VepaWinNvnGen(Module& module, ThreadContext& thread) {
  fast_entry::FastEntryWindow window(module, thread);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
