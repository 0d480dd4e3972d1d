// The novelty form's field rules: what each accepted control does, and the
// routines of the field states, the concept restriction, the loan
// instalment, the other-currency value and the general tables.

#include "capture/frm_nvn.h"
#include "capture/general_table.h"
#include "capture/loan_instalment.h"
#include "platform/dufe/leervsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The per-concept variables the rules read.
constexpr std::string_view kBalanceModuleVariable = "SaldoModulo";
constexpr std::string_view kTradeVariable = "Vepa:CptoOficio";
constexpr std::string_view kRestrictionVariable = "Cpt:Ngrab";

// The kinds of the general-table fields.
constexpr std::string_view kLaborKind = "Labor";
constexpr std::string_view kPlotKind = "Suerte";
constexpr std::string_view kEquipmentKind = "Equipo";

// A number counts as blank at zero, so a typed 0 is treated like an entry left empty; text is
// blank when nothing remains after Clip.
bool Blank(const Field& f) {
  if (f.type() == FieldType::kCString || f.type() == FieldType::kString) return Clip(f.Text()).empty();
  return f.Number() == 0;
}

// CONFIGURA_CAMPOS hides and shows each of these groups as a whole, so a prompt or button left out
// of its list would stay behind when its entry is hidden.
const std::vector<std::string_view> kAccountControls = {"?NVN:N_PRESTAMO:PROMPT", "?NVN:N_PRESTAMO",
                                                        "?Button15", "?NVN:CUOTA_P:PROMPT", "?NVN:CUOTA_P"};
const std::vector<std::string_view> kCurrencyControls = {
    "?CallLookup",      "?NVN:MONEDA:PROMPT", "?NVN:MONEDA", "?NVN:FECHAMONEDA:PROMPT",
    "?NVN:FECHAMONEDA", "?NVN:TASA:PROMPT",   "?NVN:TASA",   "?NVN:VLRMND:PROMPT",
    "?NVN:VLRMND"};
const std::vector<std::string_view> kAgreementControls = {
    "?NVN:CONVENIO:PROMPT", "?NVN:CONVENIO", "?CallLookup:7", "?NVN:CPTCONVENIO:PROMPT", "?NVN:CPTCONVENIO"};

}  // namespace

// The returned kLevelNotify matters as much as the selection: TakeAccepted passes it on in place
// of the class library's level.
int NoveltyForm::SelectAgain(std::string_view label) {
  window().Select(Feq(label));
  Reset(true);
  return kLevelNotify;
}

// Looks the entry up by key and opens the list only when that fetch fails. False means the list
// was not completed and the cursor is back on the entry. A blank, optional entry passes unread, so
// true does not prove that the file's buffer holds a matching row.
bool NoveltyForm::CheckOrPick(Field& value, Field& key_field, FileManager& file, const Key& key,
                              uint16_t lookup) {
  Control* c = window().Get(field());
  if (!Blank(value) || (c && c->required)) {
    // The key field belongs to the buffer that the fetch and the list work on, so it must hold the
    // entry before either runs.
    key_field.SetText(value.Text());
    if (file.TryFetch(key) != kLevelBenign) {
      if (Run(lookup, request::kSelect) != response::kCompleted) {
        window().Select(field());
        Reset(true);
        return false;
      }
      value.SetText(key_field.Text());
    }
  }
  Reset(true);
  return true;
}

// Opens the list without trying the key first. Update runs before the copy so that the list starts
// from what is in the window, and a cancelled list leaves the value unchanged.
void NoveltyForm::Pick(Field& value, Field& key_field, uint16_t lookup) {
  Update();
  key_field.SetText(value.Text());
  if (Run(lookup, request::kSelect) == response::kCompleted) value.SetText(key_field.Text());
  Reset(true);
}

// The class library handles the event first, then the rule of the accepted control runs. At most
// one branch applies to an event.
int NoveltyForm::TakeAccepted() {
  const int level = WindowManager::TakeAccepted();
  // The class library's handling may already have closed the window, and the rules below need both
  // its controls and the open tables.
  if (!tables_ || !window().is_open()) return level;
  const int f = field();
  auto is = [&](std::string_view label) { return f != 0 && f == Feq(label); };
  NoveltyFormTables& t = *tables_;
  model::NVN& n = nvn();

  int own = kLevelBenign;
  if (is("?NVN:OTRAMND")) {
    CONFIGURA_CAMPOS();
  } else if (is("?NVN:CONVENIO")) {
    own = TakeAgreement(false);
  } else if (is("?CallLookup:7")) {
    own = TakeAgreement(true);
  } else if (is("?NVN:CNSEMPZ")) {
    if (!CheckOrPick(n.CNSEMPZ, t.empz.buffer().CNSEMPZ, t.empz.file(), t.empz.buffer().EMPZLLAVE0,
                     kLookupAgreementEmployee))
      own = kLevelNotify;
  } else if (is("?CallLookup:2")) {
    Pick(n.CNSEMPZ, t.empz.buffer().CNSEMPZ, kLookupAgreementEmployee);
  } else if (is("?NVN:CONCEPTO")) {
    own = TakeConcept();
  } else if (is("?Button24")) {
    own = TakeConceptButton();
  } else if (is("?NVN:N_PRESTAMO")) {
    own = TakeAccount();
  } else if (is("?Button15")) {
    TakeAccountButton();
  } else if (is("?NVN:F_P_LIQ")) {
    TakeLiquidationDate();
  } else if (is("?NVN:MONEDA")) {
    own = TakeCurrency();
  } else if (is("?CallLookup")) {
    TakeCurrencyButton();
  } else if (is("?NVN:VLRMND")) {
    CALCULA_VALOR_MONEDA();
  } else if (is("?NVN:LABOR")) {
    own = TakeGeneralTable(kLaborKind, n.LABOR, labor_table_);
  } else if (is("?NVN:SUERTE")) {
    own = TakeGeneralTable(kPlotKind, n.SUERTE, plot_table_);
  } else if (is("?NVN:EQUIPO")) {
    own = TakeGeneralTable(kEquipmentKind, n.EQUIPO, equipment_table_);
  } else if (is("?Button8")) {
    TakeGeneralTableButton(kLaborKind, labor_table_);
  } else if (is("?Button13")) {
    TakeGeneralTableButton(kPlotKind, plot_table_);
  } else if (is("?Button14")) {
    TakeGeneralTableButton(kEquipmentKind, equipment_table_);
  } else if (is("?NVN:OFICIO")) {
    own = TakeTrade(false);
  } else if (is("?CallLookup:4")) {
    own = TakeTrade(true);
  } else if (is("?NVN:TURNO")) {
    if (!CheckOrPick(n.TURNO, t.tur.buffer().TURNO, t.tur.file(), t.tur.buffer().TURLLAVE, kLookupShift))
      own = kLevelNotify;
  } else if (is("?CallLookup:3")) {
    Pick(n.TURNO, t.tur.buffer().TURNO, kLookupShift);
  } else if (is("?OK")) {
    // A view saves nothing: OK only closes it. (The other requests saved
    // through the class library above.)
    if (Request == request::kView) {
      Update();
      window().Post(event::kCloseWindow);
    }
  } else {
    // The dimension controls come from a table, so a kind added to kDimensionKinds is served here
    // without a branch of its own.
    for (const DimensionKind& kind : kDimensionKinds) {
      if (is(kind.form_entry)) {
        own = TakeDimension(kind, false);
        break;
      }
      if (is(kind.form_button)) {
        own = TakeDimension(kind, true);
        break;
      }
    }
  }
  // A refusal by a rule outweighs the class library's answer: a benign level with a refused
  // concept gives kLevelNotify, while a benign rule leaves the library's level standing.
  return own != kLevelBenign ? own : level;
}

// A changed agreement can make the present concept invalid, so the concept is checked again and a
// refusal sends the cursor to the concept, not to the agreement.
int NoveltyForm::TakeAgreement(bool by_button) {
  NoveltyFormTables& t = *tables_;
  model::NVN& n = nvn();
  model::CNV& cnv = t.cnv.buffer();
  if (by_button) {
    Pick(n.CONVENIO, cnv.CONVENIO, kLookupAgreement);
  } else if (!CheckOrPick(n.CONVENIO, cnv.CONVENIO, t.cnv.file(), cnv.CNVLLAVE, kLookupAgreement)) {
    return kLevelNotify;
  }
  VALIDA_RESTRICCION_CPT();
  VER_EMPZ();
  // Tested before reselect_, so that no control is selected once ended_ is set.
  if (ended_) return kLevelNotify;
  if (reselect_) return SelectAgain("?NVN:CONCEPTO");
  return kLevelBenign;
}

int NoveltyForm::TakeConcept() {
  NoveltyFormTables& t = *tables_;
  model::NVN& n = nvn();
  model::CPT& cpt = t.cpt.buffer();
  if (!CheckOrPick(n.CONCEPTO, cpt.CONCEPTO, t.cpt.file(), cpt.CPTLLAVE, kLookupConcept)) return kLevelNotify;
  if (!Blank(n.CONCEPTO) || Required("?NVN:CONCEPTO")) {
    session().screen().SetWaitCursor(true);
    // The row is read again by the novelty's own code, because CONFIGURA_CAMPOS takes the module
    // flags from this buffer. If the read fails the buffer is cleared, so that no flags of another
    // concept remain.
    cpt.CONCEPTO = n.CONCEPTO.value();
    if (t.cpt.file().TryFetch(cpt.CPTLLAVE) != kLevelBenign) cpt.Clear();
    session().screen().SetWaitCursor(false);
  } else {
    // No concept: the field states follow no concept, not the last one read.
    cpt.Clear();
  }
  VALIDA_RESTRICCION_CPT();
  // A refused concept returns before CONFIGURA_CAMPOS, so the controls keep the states they had.
  if (reselect_) return SelectAgain("?NVN:CONCEPTO");
  CONFIGURA_CAMPOS();
  return kLevelBenign;
}

// With agreements in use, the list called is a different one and receives the novelty's agreement
// as its argument. Here the field states are set before the restriction is checked, the reverse of
// TakeConcept.
int NoveltyForm::TakeConceptButton() {
  model::NVN& n = nvn();
  model::CPT& cpt = tables_->cpt.buffer();
  Update();
  cpt.CONCEPTO = n.CONCEPTO.value();
  uint8_t answer = WithAgreements() ? CallList(kKoruSlcCpt, {n.CONVENIO.value()}) : CallList(kJu2SlcCpt);
  if (answer == response::kCompleted) n.CONCEPTO = cpt.CONCEPTO.value();
  CONFIGURA_CAMPOS();
  VALIDA_RESTRICCION_CPT();
  if (reselect_) return SelectAgain("?NVN:CONCEPTO");
  window().Display();
  return kLevelBenign;
}

// Checks the number against the table that balance_module_ names, so CONFIGURA_CAMPOS must have
// run for the present concept. A module code other than PR, AH or AX leaves the number unchecked.
int NoveltyForm::TakeAccount() {
  NoveltyFormTables& t = *tables_;
  model::NVN& n = nvn();
  if (Blank(n.N_PRESTAMO) && !Required("?NVN:N_PRESTAMO")) return kLevelBenign;
  const std::string module_code = Upper(Clip(balance_module_));
  // One account table: its number field, key and list.
  auto check = [&](CStringField& number, FileManager& file, const Key& key, std::string_view list) {
    // The lambda returns false only when the number was not found and the list was not completed;
    // the novelty's number is then unchanged.
    number = n.N_PRESTAMO.value();
    session().screen().SetWaitCursor(true);
    int found = file.TryFetch(key);
    session().screen().SetWaitCursor(false);
    if (found != kLevelBenign) {
      if (CallList(list) != response::kCompleted) return false;
      n.N_PRESTAMO = number.value();
    }
    return true;
  };
  bool ok = true;
  if (module_code == "PR") {
    ok = check(t.msp.buffer().N_PRESTAMO, t.msp.file(), t.msp.buffer().MSPLLAVE, kSlcMsp);
    if (!ok) return SelectAgain("?NVN:N_PRESTAMO");
    Reset(true);
    // A loan typed and found directly has no instalment chosen: the one the
    // thread holds counts only when it is of this loan (CARGA_LIBRANZA).
    CARGA_LIBRANZA();
    // The second Reset follows the loading, which may have changed the novelty after the first
    // one.
    Reset(true);
  } else if (module_code == "AH") {
    ok = check(t.ahe.buffer().N_AHORRO, t.ahe.file(), t.ahe.buffer().AHELLAVE_N, kSlcAhe);
    if (!ok) return SelectAgain("?NVN:N_PRESTAMO");
    Reset(true);
  } else if (module_code == "AX") {
    ok = check(t.axe.buffer().N_AUXILIO, t.axe.file(), t.axe.buffer().AXELLAVE, kSlcAxe);
    if (!ok) return SelectAgain("?NVN:N_PRESTAMO");
    Reset(true);
  }
  return kLevelBenign;
}

void NoveltyForm::TakeAccountButton() {
  NoveltyFormTables& t = *tables_;
  model::NVN& n = nvn();
  Update();
  const std::string module_code = Upper(Clip(balance_module_));
  // Stays null only on the path that returns below, so the later dereference always has a field of
  // the matching table.
  CStringField* number = nullptr;
  std::string_view list;
  if (module_code == "PR") {
    number = &t.msp.buffer().N_PRESTAMO;
    list = kSlcMsp;
  } else if (module_code == "AH") {
    number = &t.ahe.buffer().N_AHORRO;
    list = kSlcAhe;
  } else if (module_code == "AX") {
    number = &t.axe.buffer().N_AUXILIO;
    list = kSlcAxe;
  } else {
    return;
  }
  *number = n.N_PRESTAMO.value();
  bool chosen = CallList(list) == response::kCompleted;
  if (chosen) n.N_PRESTAMO = number->value();
  Reset(true);
  // A cancelled list changes nothing, the instalment included.
  if (module_code == "PR" && chosen) {
    CARGA_LIBRANZA();
    Reset(true);
  }
}

// Both limits are inclusive: a date equal to F_INI or F_FIN gives no message. A date outside them
// is reported but neither changed nor refused, and it too is kept as the module's last date.
void NoveltyForm::TakeLiquidationDate() {
  model::NVN& n = nvn();
  const model::CPR& cpr = tables_->cpr.buffer();
  const int32_t date = n.F_P_LIQ.value();
  if (date < cpr.F_INI.value() || date > cpr.F_FIN.value())
    Message(std::string(kOutOfRangeText), std::string(kOutOfRangeCaption), MessageIcon::kInformation);
  module().KORU.ULTIMA_F_P_LIQ = date;
}

int NoveltyForm::TakeCurrency() {
  NoveltyFormTables& t = *tables_;
  model::NVN& n = nvn();
  model::MND& mnd = t.mnd.buffer();
  model::MNDC& mndc = t.mndc.buffer();
  mnd.MONEDA = n.MONEDA.value();
  // The answer is not tested: whether the currency is accepted depends on the rate row below.
  t.mnd.file().TryFetch(mnd.MNDLLAVE);
  mndc.MONEDA_NOM = t.nom.buffer().MONEDA.value();
  if (!Blank(n.MONEDA) || Required("?NVN:MONEDA")) {
    // The rate row of the currency at the novelty's rate date; any other
    // date is chosen in the rate list.
    mndc.MONEDA = n.MONEDA.value();
    mndc.FECHA = n.FECHAMONEDA.value();
    if (t.mndc.file().TryFetch(mndc.MNDCLLAVE) != kLevelBenign) {
      if (Run(kLookupRate, request::kSelect) != response::kCompleted) return SelectAgain("?NVN:MONEDA");
      n.MONEDA = mndc.MONEDA.value();
    }
  }
  Reset(true);
  // Rate and date are taken from the same row, so they stay a pair; after a choice in the list the
  // date may differ from the one the novelty had.
  n.TASA = mndc.TASA.value();
  n.FECHAMONEDA = mndc.FECHA.value();
  window().Display();
  return kLevelBenign;
}

void NoveltyForm::TakeCurrencyButton() {
  NoveltyFormTables& t = *tables_;
  model::NVN& n = nvn();
  model::MND& mnd = t.mnd.buffer();
  model::MNDC& mndc = t.mndc.buffer();
  Update();
  mnd.MONEDA = n.MONEDA.value();
  t.mnd.file().TryFetch(mnd.MNDLLAVE);
  mndc.MONEDA_NOM = t.nom.buffer().MONEDA.value();
  mndc.MONEDA = n.MONEDA.value();
  bool chosen = Run(kLookupRate, request::kSelect) == response::kCompleted;
  if (chosen) n.MONEDA = mndc.MONEDA.value();
  Reset(true);
  // A cancelled list leaves the novelty's rate and date as they were.
  if (chosen) {
    n.TASA = mndc.TASA.value();
    n.FECHAMONEDA = mndc.FECHA.value();
  }
  window().Display();
}

// Kinds match whatever their case, so "Labor" finds LABOR. The pointer leads into the novelty's
// own buffer: setting text through it changes the row. An unknown kind gives null, which callers
// must test.
Field* NoveltyForm::GeneralTableField(std::string_view kind) {
  model::NVN& n = nvn();
  const std::string k = Upper(Clip(kind));
  if (k == "LABOR") return &n.LABOR;
  if (k == "GRUPO") return &n.GRUPO;
  if (k == "SUBGRUPO") return &n.SUBGRUPO;
  if (k == "UBICACION") return &n.UBICACION;
  if (k == "SUERTE") return &n.SUERTE;
  if (k == "EQUIPO") return &n.EQUIPO;
  return nullptr;
}

// The tge_ members carry the arguments to VALIDA_TGE and its answer back. Without a table code
// nothing is checked and whatever was entered stands.
int NoveltyForm::TakeGeneralTable(std::string_view kind, Field& value, const std::string& table_code) {
  if (Clip(table_code).empty()) return kLevelBenign;
  // The control's label is built from the field's name, LABOR giving ?NVN:LABOR, so the two must
  // keep matching.
  if (Blank(value) && !Required(std::string("?NVN:") + value.name())) return kLevelBenign;
  tge_table_ = table_code;
  // VALIDA_TGE sets this to "1" on a refusal but does not clear it, so an earlier refusal would
  // otherwise be reported again.
  tge_error_ = "";
  tge_kind_ = kind;
  VALIDA_TGE();
  if (tge_error_ == "1") return SelectAgain(std::string("?NVN:") + value.name());
  return kLevelBenign;
}

void NoveltyForm::TakeGeneralTableButton(std::string_view kind, const std::string& table_code) {
  Update();
  if (Clip(table_code).empty()) return;
  tge_table_ = table_code;
  tge_error_ = "";
  tge_kind_ = kind;
  SELECCIONA_TGE();
}

// A refused entry returns before the children are filled, so they keep following the previous
// value. A blank, optional entry skips the check but still reaches FillChildren, with empty text.
int NoveltyForm::TakeDimension(const DimensionKind& kind, bool by_button) {
  Field* value = nvn().FindField(kind.field);
  if (!value) return kLevelBenign;
  if (by_button) {
    Update();
    dimensions_->LookupEntry(kind.kind, *value);
    window().Display();
  } else if (!Blank(*value) || Required(kind.form_entry)) {
    if (dimensions_->CheckEntry(kind.kind, *value) == DimensionCheck::kRefused)
      return SelectAgain(kind.form_entry);
  }
  // Read after the lookup or check, either of which receives the field itself and may have changed
  // it.
  dimensions_->FillChildren(kind.kind, Clip(value->Text()));
  Reset(true);
  return kLevelBenign;
}

int NoveltyForm::TakeTrade(bool by_button) {
  NoveltyFormTables& t = *tables_;
  model::NVN& n = nvn();
  model::OFI& ofi = t.ofi.buffer();
  if (by_button) {
    Pick(n.OFICIO, ofi.OFICIO, kLookupTrade);
  } else if (!CheckOrPick(n.OFICIO, ofi.OFICIO, t.ofi.file(), ofi.OFILLAVE, kLookupTrade)) {
    return kLevelNotify;
  }
  // The trade is checked through its own lookup, but its children are filled by the dimensions
  // object, as for the other kinds.
  dimensions_->FillChildren(kTradeKind, Clip(n.OFICIO.value()));
  Reset(true);
  return kLevelBenign;
}

// Puts each group back to its plain state before opening what applies, so the result does not
// depend on the concept shown before. It reads the CPT buffer, which must already hold the
// novelty's concept.
void NoveltyForm::CONFIGURA_CAMPOS() {
  model::NVN& n = nvn();
  const model::CPT& cpt = tables_->cpt.buffer();
  Enable("?NVN:HORAS", true);
  Enable("?NVN:VALOR", true);
  // A concept without the variable answers blank.
  balance_module_ =
      Utf8Prefix(VARCPTGEN(conn(), cpt.CONCEPTO.value(), "", kBalanceModuleVariable, thread().errors()), 4);
  // The flags count only when the variable is blank: a variable of "AX" wins over both. With both
  // flags set the result is "AH", because it is assigned last.
  if (Clip(balance_module_).empty()) {
    if (IsS(cpt.MOD_PREST.value())) balance_module_ = "PR";
    if (IsS(cpt.MOD_AHORRO.value())) balance_module_ = "AH";
  }
  ShowControls(kAccountControls, false);
  // The requirement is lifted along with the hiding, since the clerk could not fill in a required
  // entry that is not shown.
  SetRequired("?NVN:N_PRESTAMO", false);
  if (!Clip(balance_module_).empty()) {
    SetRequired("?NVN:N_PRESTAMO", true);
    ShowControls(kAccountControls, true);
  }
  if (module().KORU.CPTO_OFICIO.value() != 0) {
    std::string trade = VARCPTGEN(conn(), cpt.CONCEPTO.value(), "", kTradeVariable, thread().errors());
    // A trade set for the concept replaces the one in the novelty; a blank variable leaves it
    // alone.
    if (!Clip(trade).empty()) n.OFICIO = trade;
  }
  ShowControls(kCurrencyControls, false);
  SetRequired("?NVN:VLRMND", false);
  // In another currency the value comes from CALCULA_VALOR_MONEDA, so hours and value are closed
  // to typing. Currency, date and rate are shown but disabled, which leaves the ?CallLookup button
  // as the way to choose them together.
  if (n.OTRAMND.value() == 1) {
    Enable("?NVN:HORAS", false);
    Enable("?NVN:VALOR", false);
    ShowControls(kCurrencyControls, true);
    SetRequired("?NVN:VLRMND", true);
    Enable("?NVN:MONEDA", false);
    Enable("?NVN:FECHAMONEDA", false);
    Enable("?NVN:TASA", false);
  }
  ShowControls(kAgreementControls, false);
  if (WithAgreements()) {
    ShowControls(kAgreementControls, true);
    // Disabled because the save fills it from the CPTV row of the concept and agreement.
    Enable("?NVN:CPTCONVENIO", false);
  }
  window().Display();
}

// Answers through reselect_, which callers must read straight after the call. "R" refuses the
// concept, while "M" only informs. The agreement check runs in either case, so one call can show
// two messages.
void NoveltyForm::VALIDA_RESTRICCION_CPT() {
  model::NVN& n = nvn();
  reselect_ = 0;
  std::string restriction =
      Upper(Clip(VARCPTGEN(conn(), n.CONCEPTO.value(), "", kRestrictionVariable, thread().errors())));
  if (restriction == "R") {
    Message(std::string(kRestrictionText), std::string(kRestrictionCaption), MessageIcon::kQuestion);
    reselect_ = 1;
  } else if (restriction == "M") {
    Message(std::string(kRestrictionText), std::string(kRestrictionInfoCaption), MessageIcon::kInformation);
  }
  if (WithAgreements() && !Clip(n.CONCEPTO.value()).empty()) {
    model::CPTV& cptv = tables_->cptv.buffer();
    cptv.Clear();
    cptv.CONCEPTO = n.CONCEPTO.value();
    cptv.CONVENIO = n.CONVENIO.value();
    // Whatever the cause, a fetch that is not benign refuses the concept for this agreement.
    if (tables_->cptv.file().TryFetch(cptv.CPTVLLAVE) != kLevelBenign) {
      Message(std::string(kAgreementConceptText) + n.CONVENIO.value(), std::string(kRestrictionCaption),
              MessageIcon::kQuestion);
      reselect_ = 1;
    }
  }
}

// The loan flag comes from the concept row, not from balance_module_, so the CPT buffer must be
// current here as well.
void NoveltyForm::CARGA_LIBRANZA() {
  LoadLoanInstalment(nvn(), tables_->lib.buffer(), IsS(tables_->cpt.buffer().MOD_PREST.value()));
}

// Also run by the save, just before the row is stored. With OTRAMND at 1, VALOR at 0, an amount of
// 10 and a rate of 4000, VALOR becomes 40000.
void NoveltyForm::CALCULA_VALOR_MONEDA() {
  model::NVN& n = nvn();
  if (n.OTRAMND.value() == 1 && (n.TASA.value() != rate_at_open_ || n.VALOR.value() <= 0))
    n.VALOR = n.VLRMND.value() * n.TASA.value();
  window().Display();
}

// The chosen value is read from the WAD buffer, where the list leaves its row. With an unknown
// kind the list still opens, but its choice is written nowhere.
void NoveltyForm::SELECCIONA_TGE() {
  NoveltyFormTables& t = *tables_;
  Field* value = GeneralTableField(tge_kind_);
  PrimeGeneralValue(t.plt, t.wad, tge_table_, value ? value->Text() : std::string());
  const model::WAD& wad = t.wad.buffer();
  if (CallList(kSlcWad) == response::kCompleted && value) value->SetText(wad.VALOR.value());
  Reset(true);
}

void NoveltyForm::VALIDA_TGE() {
  NoveltyFormTables& t = *tables_;
  Field* value = GeneralTableField(tge_kind_);
  PrimeGeneralValue(t.plt, t.wad, tge_table_, value ? value->Text() : std::string());
  model::WAD& wad = t.wad.buffer();
  session().screen().SetWaitCursor(true);
  // The key was primed just above with the table and the entered value. When the row exists the
  // entry stays as typed; otherwise the list opens, and only leaving it without a choice counts as
  // an error.
  int found = t.wad.file().TryFetch(wad.WADLLAVE);
  session().screen().SetWaitCursor(false);
  if (found != kLevelBenign) {
    if (CallList(kSlcWad) == response::kCompleted) {
      if (value) value->SetText(wad.VALOR.value());
    } else {
      tge_error_ = "1";
    }
  }
  Reset(true);
}

}  // namespace koru
