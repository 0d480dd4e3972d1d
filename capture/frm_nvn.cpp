/*
 * Builds, primes and opens the form for one novelty row, and closes it down again. The constructor
 * opens nothing: it creates the tables, lays out the window on their buffers and registers the
 * lookups. Init then checks rights, opens the tables, keeps the row's image, primes the row, opens
 * the window and reads what decides which controls show. Controls point straight at the buffers'
 * fields, so a value written to a buffer is what the window shows. A stop chosen after a failed
 * statement travels in ended_, since the routines that read by SQL answer nothing. Kill writes the
 * audit trail once the base class has closed down without trouble.
 */
#include "capture/frm_nvn.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "capture/employee_distribution.h"
#include "capture/novelty_period.h"
#include "frame/sql_stop.h"
#include "platform/classlib/error_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/vertge.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/audit.h"

namespace koru {
namespace {

// The controls that per-control security may hide or disable, in order.
const std::vector<std::string> kSecurable = {
    "?NVN:CONVENIO", "?CallLookup:7",  "?NVN:CPTCONVENIO", "?NVN:CNSEMPZ",
    "?CallLookup:2", "?NVN:CONCEPTO",  "?Button24",        "?NVN:HORAS",
    "?NVN:VALOR",    "?NVN:CCOSTO",    "?Button25",        "?NVN:N_PRESTAMO",
    "?Button15",     "?NVN:CUOTA_P",   "?NVN:MONEDA",      "?NVN:VLRMND",
    "?NVN:TASA",     "?CallLookup",    "?NVN:CANTIDAD",    "?NVN:LABOR",
    "?Button8",      "?NVN:DIVISION",  "?Button20",        "?NVN:SUBDIVISION",
    "?Button21",     "?NVN:OFICIO",    "?CallLookup:4",    "?NVN:DPTO",
    "?Button27",     "?NVN:AREA",      "?Button26",        "?NVN:GRUPO",
    "?Button10",     "?NVN:SUBGRUPO",  "?Button11",        "?NVN:UBICACION",
    "?Button12",     "?NVN:NIVEL",     "?Button16",        "?NVN:SECCION",
    "?Button17",     "?NVN:CLASE_EMP", "?Button18",        "?NVN:SUC_CIA",
    "?Button19",     "?NVN:PROYECTO",  "?Button22",        "?NVN:PRODUCTO",
    "?Button23",     "?NVN:SUERTE",    "?Button13",        "?NVN:EQUIPO",
    "?Button14",     "?NVN:TURNO",     "?CallLookup:3",    "?OK",
    "?Cancel"};

// The statements of the agreement priming and of the agreement-employee
// field, with their blanks as the suite writes them.
constexpr std::string_view kAgreementRowSql = "SELECT * FROM EMPV  WHERE  EMPV.CONVENIO >= ";
// CARGA_EMPV_CONVENIO puts CONVENIO before this part and CONVENIO_H after it, so the statement
// covers a range of agreements and not a single one.
constexpr std::string_view kAgreementRowTo = " EMPV.CONVENIO <= ";
constexpr std::string_view kAgreementRowEmployee = " EMPV.EMPLEADO  = ";
constexpr std::string_view kAgreementEmployeeSql = "SELECT * FROM EMPZ  WHERE  EMPZ.CONVENIO = ";
constexpr std::string_view kAgreementEmployeeEmployee = " EMPZ.EMPLEADO = ";
// The blanks on both sides keep a formatted value apart from the column name that follows it.
constexpr std::string_view kAnd = " AND ";

// User variables.
constexpr std::string_view kCurrencyKey = "NvnOtraMoneda";
constexpr std::string_view kCurrencyDescription = "Permitir Grabar Novedades en Otras Monedas";
constexpr std::string_view kRemarkKey = "Koru:Observacion";
constexpr std::string_view kRemarkDescription = "Manejar observacion en el NVN";
constexpr std::string_view kAlphanumeric = "Alfanumerica";
// Passed to LEERVSV with both variables; Init treats only an "S", in either case, as turning the
// currency option on.
constexpr std::string_view kNo = "N";

// The general tables.
constexpr std::string_view kLaborTable = "Tge:labor";
constexpr std::string_view kEquipmentTable = "Tge:Equipo";
constexpr std::string_view kPlotTable = "Tge:Suerte";

// One entry of the form: prompt, entry, picture, and the button beside it.
struct EntrySpec {
  // Null for an entry without a prompt, as with the employee code.
  const char* prompt;
  // Serves twice: as the control's label and, without its "?", as the name of the NVN field the
  // control edits.
  const char* label;
  // Also sets the entry's width, through PictureChars.
  const char* picture;
  ControlKind kind;
  // Null when no lookup button stands beside the entry.
  const char* button;
};

}  // namespace

// Without a connection the tables stay null and no window is laid out; Init then answers
// kLevelFatal, and the destructor and Kill test for the same case. The order inside the branch
// matters: DefineWindow takes addresses in the table buffers, and the dimensions are handed both
// the NVN buffer and the window.
NoveltyForm::NoveltyForm(Module& module, ThreadContext& thread)
    : SecuredWindow(module, thread, std::string(kFrmNvnTitle), std::string(kFrmNvnProcedure), kSecurable,
                    Kind::kForm) {
  if (Connection* c = thread.connection()) {
    tables_ = std::make_unique<NoveltyFormTables>(module, thread, *c);
    DefineWindow();
    dimensions_ = std::make_unique<CostDimensions>(module, thread, tables_->nvn.buffer(), window(), Request,
                                                   DimensionWindow::kNoveltyForm);
  }
  // The numbers must stay in step with the names, because Run picks out kLookupAgreement by its
  // number to give that list its arguments.
  AddUpdateProcedure(kLookupAgreement, std::string(kSlcCnvab));
  AddUpdateProcedure(kLookupAgreementEmployee, std::string(kBrwEmpz));
  AddUpdateProcedure(kLookupConcept, std::string(kJu2SlcCpt));
  AddUpdateProcedure(kLookupRate, std::string(kBrwMnd));
  AddUpdateProcedure(kLookupTrade, std::string(kBrwOfi));
  AddUpdateProcedure(kLookupShift, std::string(kBrwTur));
}

NoveltyForm::~NoveltyForm() {
  // The dimensions were built on the NVN buffer, so they go before the tables are closed.
  dimensions_.reset();
  if (tables_) tables_->set.Close();
}

namespace {

// The characters an entry's picture shows: "@s20" 20, "@n-15.4" 15, a date 10.
int PictureChars(std::string_view picture) {
  // A date picture's digit is a format number and not a width: "@d6." would otherwise count as 6
  // characters.
  if (picture.size() > 1 && (picture[1] == 'd' || picture[1] == 'D')) return 10;
  // Skips the "@", the type letter and a sign up to the first digit. For "@n-15.4" the count
  // starts at the 1 and stops at the point, giving 15; "@n07" gives 7. A picture without digits
  // gives 0.
  size_t i = 0;
  while (i < picture.size() && !std::isdigit(static_cast<unsigned char>(picture[i]))) ++i;
  int chars = 0;
  while (i < picture.size() && std::isdigit(static_cast<unsigned char>(picture[i])))
    chars = chars * 10 + (picture[i++] - '0');
  return chars;
}

}  // namespace

// Needs tables_ to exist, since the controls keep pointers to fields of the NVN, CPR and EMP
// buffers and not copies of their values.
void NoveltyForm::DefineWindow() {
  Window& w = window();
  model::NVN& n = nvn();
  w.width = 430;
  w.height = 330;
  Control& sheet = w.Add(ControlKind::kSheet, "?SHEET1");
  Control& tab = w.Add(ControlKind::kTab, "?TAB1", sheet.id());
  tab.text = "Por Número";
  tab.tip = "Actualiza Novedades Por Nómina";
  sheet.selected_tab = tab.id();

  // The current row. Both helpers below capture it by reference, so raising it by 12 moves
  // whatever is added next one row down.
  int y = 6;
  auto prompt = [&](std::string label, std::string text) {
    Control& c = w.Add(ControlKind::kPrompt, std::move(label));
    c.text = std::move(text);
    c.x = 8;
    c.y = y;
  };
  auto show = [&](std::string label, Field* use, std::string picture) {
    Control& c = w.Add(ControlKind::kString, std::move(label));
    c.use = use;
    c.picture = std::move(picture);
    c.y = y;
  };
  // The header: batch, period dates, year, number, payroll, period, name.
  prompt("?NVN:ENVIO:PROMPT", "Envio :");
  show("?NVN:ENVIO", &n.ENVIO, "@s2");
  show("?CPR:F_INI", &tables_->cpr.buffer().F_INI, "@d6.");
  show("?CPR:F_FIN", &tables_->cpr.buffer().F_FIN, "@d6.");
  show("?NVN:ANO", &n.ANO, "@s4");
  show("?NVN:NUMERO", &n.NUMERO, "@n07");
  y += 12;
  prompt("?NVN:TIPO_NOM:PROMPT", "Nomina :");
  show("?NVN:TIPO_NOM", &n.TIPO_NOM, "@s2");
  show("?NVN:CLASE_NOM", &n.CLASE_NOM, "@s2");
  prompt("?NVN:MES:PROMPT", "Período :");
  show("?NVN:MES", &n.MES, "@s2");
  show("?NVN:PERIODO", &n.PERIODO, "@s2");
  y += 12;
  show("?EMP:APELLIDO", &tables_->emp.buffer().APELLIDO, "@s25");
  show("?EMP:NOMBRE", &tables_->emp.buffer().NOMBRE, "@s25");
  show("?GLO:CONVENIO", &glo().CONVENIO, "@s12");
  y += 12;
  Control& other = w.Add(ControlKind::kCheck, "?NVN:OTRAMND");
  other.text = "Otra Moneda ";
  other.tip = "OTRA MONEDA";
  other.use = &n.OTRAMND;
  other.true_value = "1";
  other.false_value = "0";
  other.y = y;

  // The order here is also the layout: entries from "?NVN:LABOR" on go to the right column, and
  // the remark must come last because it is placed under both.
  const EntrySpec entries[] = {
      {"Convenio :", "?NVN:CONVENIO", "@s20", ControlKind::kEntry, "?CallLookup:7"},
      {"Concepto :", "?NVN:CPTCONVENIO", "@s30", ControlKind::kEntry, nullptr},
      {"Consecutivo Convenio :", "?NVN:CNSEMPZ", "@n-14", ControlKind::kEntry, "?CallLookup:2"},
      {"Fecha de Novedad :", "?NVN:F_NOVEDAD", "@d6.", ControlKind::kSpin, nullptr},
      {nullptr, "?NVN:EMPLEADO", "@s12", ControlKind::kString, nullptr},
      {"Concepto  ", "?NVN:CONCEPTO", "@s4", ControlKind::kEntry, "?Button24"},
      {"Horas", "?NVN:HORAS", "@n-15.4", ControlKind::kEntry, nullptr},
      {"Valor", "?NVN:VALOR", "@n-22.8", ControlKind::kEntry, nullptr},
      {"Centro de Costo", "?NVN:CCOSTO", "@s20", ControlKind::kEntry, "?Button25"},
      {"Número del Préstamo ", "?NVN:N_PRESTAMO", "@s12", ControlKind::kEntry, "?Button15"},
      {"Cuota", "?NVN:CUOTA_P", "@s3", ControlKind::kEntry, nullptr},
      {"Fecha de Liquidación ", "?NVN:F_P_LIQ", "@d6.", ControlKind::kSpin, nullptr},
      {"Moneda :", "?NVN:MONEDA", "@s3", ControlKind::kEntry, nullptr},
      {"Fecha Moneda :", "?NVN:FECHAMONEDA", "@d6.", ControlKind::kSpin, nullptr},
      {"Valor Moneda :", "?NVN:VLRMND", "@n10.2", ControlKind::kEntry, nullptr},
      {"Tasa :", "?NVN:TASA", "@n22.10", ControlKind::kEntry, "?CallLookup"},
      {"Cantidad :", "?NVN:CANTIDAD", "@n11.2", ControlKind::kEntry, nullptr},
      {"Labor :", "?NVN:LABOR", "@s4", ControlKind::kEntry, "?Button8"},
      {"Division :", "?NVN:DIVISION", "@s20", ControlKind::kEntry, "?Button20"},
      {"Subdivision :", "?NVN:SUBDIVISION", "@s20", ControlKind::kEntry, "?Button21"},
      {"Oficio :", "?NVN:OFICIO", "@s12", ControlKind::kEntry, "?CallLookup:4"},
      {"Departamento :", "?NVN:DPTO", "@s20", ControlKind::kEntry, "?Button27"},
      {"Area :", "?NVN:AREA", "@s20", ControlKind::kEntry, "?Button26"},
      {"Grupo :", "?NVN:GRUPO", "@s16", ControlKind::kEntry, "?Button10"},
      {"Subgrupo :", "?NVN:SUBGRUPO", "@s16", ControlKind::kEntry, "?Button11"},
      {"Ubicación :", "?NVN:UBICACION", "@s16", ControlKind::kEntry, "?Button12"},
      {"Nivel :", "?NVN:NIVEL", "@s16", ControlKind::kEntry, "?Button16"},
      {"Seccion :", "?NVN:SECCION", "@s16", ControlKind::kEntry, "?Button17"},
      {"Clase de Empleado :", "?NVN:CLASE_EMP", "@s20", ControlKind::kEntry, "?Button18"},
      {"Sucursal :", "?NVN:SUC_CIA", "@s16", ControlKind::kEntry, "?Button19"},
      {"Proyecto:", "?NVN:PROYECTO", "@s20", ControlKind::kEntry, "?Button22"},
      {"Producto :", "?NVN:PRODUCTO", "@s16", ControlKind::kEntry, "?Button23"},
      {"Suerte :", "?NVN:SUERTE", "@s8", ControlKind::kEntry, "?Button13"},
      {"Equipo :", "?NVN:EQUIPO", "@s8", ControlKind::kEntry, "?Button14"},
      {"Turno :", "?NVN:TURNO", "@s2", ControlKind::kEntry, "?CallLookup:3"},
      {"Observación :", "?NVN:OBSERVACION", "@s255", ControlKind::kText, nullptr},
  };
  // The entries in two columns, so that the form fits its window: the
  // novelty's own on the left; the labour, the dimensions and the general
  // tables on the right; the remark across both below them.
  constexpr int kLeft = 8, kColumnWidth = 210, kEntry = 84, kEntryWidth = 96, kButton = 184;
  // The header's three steps of 12 bring y from 6 to 42. Both columns start from this value, so
  // their first entries stand level at 54.
  const int top = y;
  int x = kLeft;
  // The lowest row used so far. The left column's 17 entries end at 246 and the right column's 18
  // at 258, so the remark goes to 270, clear of both.
  int bottom = y;
  for (const EntrySpec& e : entries) {
    std::string label = e.label;
    if (label == "?NVN:LABOR") {
      x = kLeft + kColumnWidth;
      // The step of 12 below is still added, which puts this entry level with the first one on the
      // left.
      y = top;
    } else if (label == "?NVN:OBSERVACION") {
      x = kLeft;
      y = bottom;
    }
    y += 12;
    bottom = std::max(bottom, y);
    if (e.prompt) {
      prompt(label + ":PROMPT", e.prompt);
      // The prompt helper sets x for the left column and returns nothing; the control it just
      // added is the last in the list, and is moved here to the column in use.
      w.controls().back()->x = x;
    }
    Control& c = w.Add(e.kind, label);
    // "?NVN:HORAS" without its first character is "NVN:HORAS", the field's name with its prefix. A
    // label that does not match a field would leave the entry without its value.
    c.use = n.FindField(label.substr(1));
    c.picture = e.picture;
    c.x = x + kEntry;
    c.y = y;
    // Five units a character plus 6 for the border: "@s4" gives 26, while "@s20" would give 106
    // and is cut to 96. An entry thus ends at most at x + 180, short of the button at x + 184.
    c.width = std::min(PictureChars(e.picture) * 5 + 6, kEntryWidth);
    c.height = 10;
    if (e.kind == ControlKind::kText) {
      // 2 * 210 - 84 - 8 = 328, so the remark runs from 92 to 420 inside the window's 430.
      c.width = 2 * kColumnWidth - kEntry - 8;
      c.height = 20;
      // The remark is 20 high where other entries are 10; the extra 10 keeps the buttons below it.
      y += 10;
    }
    if (e.button) {
      Control& b = w.Add(ControlKind::kButton, e.button);
      b.text = "...";
      b.x = x + kButton;
      b.y = y;
      b.width = 12;
      b.height = 10;
    }
  }
  // A novelty is always of a concept.
  w["?NVN:CONCEPTO"].required = true;
  // From the remark's 280 this gives 304 for the two closing buttons, within the window's height
  // of 330.
  y += 24;
  Control& ok = w.Add(ControlKind::kButton, "?OK");
  ok.text = "Aceptar";
  ok.icon = "Aceptar.ICO";
  ok.y = y;
  Control& cancel = w.Add(ControlKind::kButton, "?Cancel");
  cancel.text = "&Cancelar";
  cancel.icon = "cancelar.ico";
  cancel.y = y;
}

// The flag is compared as a number, and only 1 turns agreements on.
bool NoveltyForm::WithAgreements() { return AsNumber(glo().IND_CONVENIO.value()) == 1; }

// Opens the form in a fixed order: rights, tables, row image, priming, window, then the reads that
// show or hide controls. An early return leaves the later steps undone, so a step that needs the
// buffers or the open window must stay below the one that provides it.
int NoveltyForm::Init() {
  int level = CheckRights();
  if (level != kLevelBenign) return level;
  if (!tables_) return kLevelFatal;
  // Names NVN as the table the window manager's request works on, before PrimeUpdate below relies
  // on it.
  SetPrimary(&tables_->nvn.file());
  CancelControl = Feq("?Cancel");
  if (!tables_ || SecuredWindow::OpenTables(tables_->set) != kLevelBenign) return kLevelFatal;

  // The audit setting, and the row as it stands before the request.
  audit_setting_ = Utf8Prefix(LEERSFL(conn(), kAuditTable, thread().errors()), 18);
  // Taken before priming or an entry can change the buffer. An insert has no earlier row, so its
  // image is 1500 blanks.
  before_image_ = Request == request::kInsert ? std::string(kNoveltyImageWidth, ' ') : NoveltyImage(nvn());

  Window& w = window();
  if (Request == request::kView) {
    // A view has no accepting control and skips priming, so the row stays as the caller lent it.
    OkControl = 0;
  } else {
    OkControl = Feq("?OK");
    // Whatever level stopped the priming, even the kLevelFatal of a clerk's stop, Init answers
    // kLevelNotify here. The window is not open yet.
    if (PrimeUpdate() != kLevelBenign) return kLevelNotify;
  }
  // The row being deleted is shown as it is stored.
  if (Request == request::kDelete)
    for (const auto& c : w.controls())
      if (c->use && c->kind() != ControlKind::kString) c->read_only = true;

  w.Open();
  // Hidden first and shown again below only when the user variable allows other currencies.
  w["?NVN:OTRAMND"].SetHidden(true);
  model::ZEB& zeb = module().ZEB;
  // The owner's company is the payroll context's, or the session's when the context has none.
  VariableOwner owner{Clip(zeb.USUARIO.value()), Clip(glo().COMPANIA.value()).empty()
                                                     ? Clip(zeb.COMPANIA.value())
                                                     : Clip(glo().COMPANIA.value())};
  currency_option_ = Utf8Prefix(
      LEERVSV(conn(), owner, kCurrencyKey, kCurrencyDescription, kAlphanumeric, kNo, thread().errors()), 4);
  remark_option_ = Utf8Prefix(
      LEERVSV(conn(), owner, kRemarkKey, kRemarkDescription, kAlphanumeric, kNo, thread().errors()), 4);
  if (Upper(Clip(currency_option_)) == "S") w["?NVN:OTRAMND"].SetHidden(false);

  // Read after priming and before the clerk can type, so it holds the rate the form started with.
  rate_at_open_ = nvn().TASA.value();

  model::NOM& nom = tables_->nom.buffer();
  nom.TIPO_NOM = glo().TIPO_NOM.value();
  nom.CLASE_NOM = glo().CLASE_NOM.value();
  // A failed read may leave just the key in the buffer; clearing it makes a missing payroll look
  // empty and not half filled. The concept below is treated the same way.
  if (tables_->nom.file().TryFetch(nom.NOMLLAVE) != kLevelBenign) nom.Clear();

  VER_TABLAS_GENERALES();
  dimensions_->PREPARA_ESTRUCTURAS();

  model::CPT& cpt = tables_->cpt.buffer();
  cpt.Clear();
  cpt.CONCEPTO = nvn().CONCEPTO.value();
  if (tables_->cpt.file().TryFetch(cpt.CPTLLAVE) != kLevelBenign) cpt.Clear();

  CONFIGURA_CAMPOS();
  VER_EMPZ();
  // VER_EMPZ answers nothing, so a stop chosen at its prompt is only seen through ended_.
  if (ended_) return kLevelFatal;

  // A filled ESTADO only brings up the notice; the form goes on opening.
  if (!Clip(tables_->emp.buffer().ESTADO.value()).empty())
    Message(std::string(kRetiredText), std::string(kRetiredCaption), MessageIcon::kInformation);

  // Must follow the steps that show controls: VER_EMPZ and VER_TABLAS_GENERALES can reveal
  // securable ones, such as "?NVN:CNSEMPZ" and "?Button8", which would undo a restriction applied
  // earlier.
  ApplyControlSecurity();
  if (Request == request::kView) LockForViewing();
  resizer_.Init(w);
  AddItem(resizer_);
  w.Display();
  return kLevelBenign;
}

// Only adds locks and lifts none, so running after ApplyControlSecurity it cannot reopen what
// security closed.
void NoveltyForm::LockForViewing() {
  // A row opened for viewing takes no input: every entry is read-only and
  // every button but the two that close the form is off.
  const int ok = Feq("?OK"), cancel = Feq("?Cancel");
  for (const auto& c : window().controls()) {
    if (c->use && c->kind() != ControlKind::kString) {
      c->read_only = true;
    } else if (c->kind() == ControlKind::kButton && c->id() != ok && c->id() != cancel) {
      c->SetDisabled(true);
    }
  }
}

int NoveltyForm::PrimeUpdate() {
  // The priming of the fields runs under this call and may fail a statement in
  // CARGA_EMPV_CONVENIO; the level alone does not tell of a stop chosen there, so ended_ is tested
  // as well.
  int level = WindowManager::PrimeUpdate();
  if (level != kLevelBenign) return level;
  // The clerk ended the form at the stop prompt of the priming.
  return ended_ ? kLevelFatal : kLevelBenign;
}

// Order matters: the employee code must be in the row before the agreement is looked up by it, and
// the employee's distribution is copied first so that the agreement's values can replace part of
// it.
void NoveltyForm::PrimeFields() {
  model::NVN& n = nvn();
  model::GLO& g = glo();
  const model::EMP& emp = tables_->emp.buffer();
  SetNoveltyPeriod(n, g);
  n.ENVIO = g.ENVIO.value();
  n.EMPLEADO = emp.EMPLEADO.value();
  CopyEmployeeDistribution(emp, n);
  // The period's end date is the default. A remembered liquidation date above 0 replaces it; 0
  // means none is remembered and keeps the default.
  n.F_P_LIQ = tables_->cpr.buffer().F_FIN.value();
  const int32_t remembered = module().KORU.ULTIMA_F_P_LIQ.value();
  if (remembered > 0) n.F_P_LIQ = remembered;
  n.F_NOVEDAD = Today();
  // No currency is given here, but the field is marked as holding a value and not as null.
  n.MONEDA.MarkNotNull();
  n.OTRAMND = 0;
  if (WithAgreements()) {
    // Replaces area, department, cost centre, trade and project with the agreement's, or puts the
    // employee's back when there is no agreement row.
    CARGA_EMPV_CONVENIO();
    n.CONVENIO = g.CONVENIO.value();
  }
  n.PRODUCTO = emp.PRODUCTO.value();
  n.DATO_EMP = emp.DATO_EMP.value();
  WindowManager::PrimeFields();
}

bool NoveltyForm::StatementFailed(std::string_view table_part, const std::string& statement) {
  const ErrorStatus& status = thread().errors();
  // Done before the prompt, so the statement can be pasted elsewhere while the message is still
  // up.
  session().screen().SetClipboard(statement);
  std::string text = SqlErrorReport(status, statement, {.between = table_part});
  ErrorClass* errors = module().ErrorManagerRef;
  // Without an error manager there is nobody to ask, and the form carries on as if the clerk had
  // chosen to.
  int level = errors ? errors->ThrowMessage(msg::kProgramError, text) : kLevelBenign;
  if (level == kLevelFatal) {
    ended_ = true;
    // During priming the window is not open yet, so nothing is posted and ended_ alone carries the
    // stop; PrimeUpdate picks it up.
    if (window().is_open()) window().Post(event::kCloseWindow);
    return false;
  }
  return true;
}

// Looks for the employee's row among the agreements from CONVENIO to CONVENIO_H and takes five
// distribution fields from it. Needs n.EMPLEADO already set, as PrimeFields does.
void NoveltyForm::CARGA_EMPV_CONVENIO() {
  model::NVN& n = nvn();
  agreement_row_ = 0;
  std::string sql = std::string(kAgreementRowSql) + FNSQLFMT(glo().CONVENIO) + std::string(kAnd) +
                    std::string(kAgreementRowTo) + FNSQLFMT(glo().CONVENIO_H) + std::string(kAnd) +
                    std::string(kAgreementRowEmployee) + FNSQLFMT(n.EMPLEADO);
  FileManager& file = tables_->empv.file();
  const model::EMPV& empv = tables_->empv.buffer();
  if (!file.SetSql(Clip(sql))) {
    // The answer is not needed here: after a stop or a go-ahead the fallback below still fills the
    // fields, and PrimeUpdate tests ended_ later.
    StatementFailed(" EMPV ", sql);
  } else {
    // One row is read, so when several agreements in the range hold the employee, the first one
    // returned decides.
    int read = file.Next();
    // Ends the statement whether or not a row came; the columns are then taken from the buffer.
    file.EndSql();
    if (read == kLevelBenign) {
      n.AREA = empv.AREA.value();
      n.DPTO = empv.DPTO.value();
      n.CCOSTO = empv.CCOSTO.value();
      n.OFICIO = empv.OFICIO.value();
      n.PROYECTO = empv.PROYECTO.value();
      agreement_row_ = 1;
    }
  }
  // Covers both a failed statement and an empty result, so the five fields end up with the
  // employee's own values.
  if (agreement_row_ == 0) {
    const model::EMP& emp = tables_->emp.buffer();
    n.AREA = emp.AREA.value();
    n.DPTO = emp.DPTO.value();
    n.CCOSTO = emp.CCOSTO.value();
    n.OFICIO = emp.OFICIO.value();
    n.PROYECTO = emp.PROYECTO.value();
  }
}

// Shows the agreement-employee number and its lookup only when EMPZ has a row for the novelty's
// agreement and employee. On the way it leaves the matching EMPV row in its buffer, or an empty
// buffer when there is none.
void NoveltyForm::VER_EMPZ() {
  Window& w = window();
  model::NVN& n = nvn();
  // Hidden before anything is read, so a failed statement or a missing row leaves them hidden
  // without further work.
  ShowControls({"?NVN:CNSEMPZ:PROMPT", "?NVN:CNSEMPZ", "?CallLookup:2"}, false);
  agreement_employee_ = 0;
  model::EMPV& empv = tables_->empv.buffer();
  empv.Clear();
  empv.EMPLEADO = n.EMPLEADO.value();
  empv.CONVENIO = n.CONVENIO.value();
  if (tables_->empv.file().TryFetch(empv.EMPVLAVE) != kLevelBenign) empv.Clear();
  std::string sql = std::string(kAgreementEmployeeSql) + FNSQLFMT(n.CONVENIO) + std::string(kAnd) +
                    std::string(kAgreementEmployeeEmployee) + FNSQLFMT(n.EMPLEADO);
  FileManager& file = tables_->empz.file();
  if (!file.SetSql(Clip(sql))) {
    // A stop leaves at once, without redrawing a window that is about to close. Otherwise the form
    // goes on with the controls hidden.
    if (!StatementFailed(" ", sql)) return;
  } else {
    int read = file.Next();
    file.EndSql();
    if (read == kLevelBenign) {
      agreement_employee_ = 1;
      ShowControls({"?NVN:CNSEMPZ:PROMPT", "?NVN:CNSEMPZ", "?CallLookup:2"}, true);
    }
  }
  w.Display();
}

// A lookup button is shown only when VERTGE answers a nonblank text for its general table. The
// three answers are kept in the object, and hiding all three buttons first means a blank answer
// needs no step of its own.
void NoveltyForm::VER_TABLAS_GENERALES() {
  ShowControls({"?Button8", "?Button13", "?Button14"}, false);
  Connection& c = conn();
  labor_table_ = VERTGE(c, kLaborTable, thread().errors());
  if (!Clip(labor_table_).empty()) ShowControls({"?Button8"}, true);
  equipment_table_ = VERTGE(c, kEquipmentTable, thread().errors());
  if (!Clip(equipment_table_).empty()) ShowControls({"?Button14"}, true);
  plot_table_ = VERTGE(c, kPlotTable, thread().errors());
  if (!Clip(plot_table_).empty()) ShowControls({"?Button13"}, true);
}

uint8_t NoveltyForm::Run(uint16_t number, uint8_t request_code) {
  // Other lookups need no arguments from the row and go through the base class.
  if (number != kLookupAgreement) return SecuredWindow::Run(number, request_code);
  const model::NVN& n = nvn();
  // The period is read from the row at the moment of the call, so the list gets the row's current
  // year, month and period.
  return RunByName(kSlcCnvab, request_code, {n.ANO.value(), n.MES.value(), n.PERIODO.value()});
}

uint8_t NoveltyForm::CallList(std::string_view list, const ProcedureArgs& args) {
  return RunByName(list, request::kSelect, args);
}

int NoveltyForm::Kill() {
  // Read before the base class closes down, so the answer reflects whether this form really had
  // its tables open.
  bool opened = tables_ && tables_->set.opened();
  int level = SecuredWindow::Kill();
  if (level != kLevelBenign) return level;
  // A form turned away before its tables opened, for instance by CheckRights, has no row to record
  // and writes no trail.
  if (opened) WriteAuditTrail();
  return kLevelBenign;
}

void NoveltyForm::ShowControls(const std::vector<std::string_view>& labels, bool shown) {
  // A label without a control in the window is skipped, so callers may pass labels without
  // checking them first.
  for (std::string_view label : labels)
    if (Control* c = window().Find(label)) c->SetHidden(!shown);
}

void NoveltyForm::Enable(std::string_view label, bool on) {
  if (Control* c = window().Find(label)) c->SetDisabled(!on);
}

bool NoveltyForm::Required(std::string_view label) {
  Control* c = window().Find(label);
  // A missing control counts as not required.
  return c && c->required;
}

void NoveltyForm::SetRequired(std::string_view label, bool on) {
  if (Control* c = window().Find(label)) c->required = on;
}

void VepaFrmNVN(Module& module, ThreadContext& thread) {
  NoveltyForm form(module, thread);
  // The answer is stored while the form still exists; the form then goes out of scope and its
  // destructor closes the tables.
  thread.GlobalResponse = form.Run();
}

}  // namespace koru
