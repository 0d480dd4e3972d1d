// The fast entry window's field capture: what each accepted entry and lookup
// button does (the code checks and lookups, the priming from the employee,
// the concept rules, the cost dimensions, the general tables) and the
// window's routines, among them the SQL filter of its list.
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/employee_lists.h"
#include "capture/general_table.h"
#include "capture/loan_instalment.h"
#include "capture/novelty_period.h"
#include "capture/win_nvn_gen.h"
#include "capture/win_nvn_gen_window.h"
#include "frame/sql_stop.h"
#include "platform/classlib/error_class.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/dufe/vertge.h"
#include "platform/runtime/strings.h"

namespace koru::fast_entry {
namespace {

// Messages and captions.
constexpr std::string_view kRetiredText = "Empleado Retirado - Si realmente debe tener novedad";
constexpr std::string_view kRetiredCaption = "Revise";
constexpr std::string_view kOtherPayrollText = "Empleado no pertenece a la Nomina Seleccionada ";
constexpr std::string_view kOtherPayrollCaption = "Advertencia";
constexpr std::string_view kRestrictionText = "Concepto No se Graba por Restriccion";
constexpr std::string_view kRefusedCaption = "Atencion";
constexpr std::string_view kInformCaption = "Informativo ";
constexpr std::string_view kOutOfRangeText = "Fecha no esta en rango";
constexpr std::string_view kOutOfRangeCaption = " Error de Grabacion";
constexpr std::string_view kSqlErrorText = " ERROR ";

// The statement of VER_EMPZ.
constexpr std::string_view kConsecutiveSql = "SELECT * FROM EMPZ  WHERE  EMPZ.CONVENIO = ";

// Per-concept variables and general-table keys.
constexpr std::string_view kRestrictionVariable = "Cpt:Ngrab";
// The value found for a concept picks the account's table in TakeAccount: PR, AH or AX.
// CONFIGURA_CAMPOS reads it once per accepted concept and keeps it in SALDO_MODULO.
constexpr std::string_view kBalanceVariable = "SaldoModulo";
constexpr std::string_view kTradeVariable = "Vepa:CptoOficio";
constexpr std::string_view kLabourKey = "Tge:labor";
constexpr std::string_view kPlotKey = "Tge:Suerte";
constexpr std::string_view kEquipmentKey = "Tge:Equipo";

// The account controls that follow the concept.
const std::vector<std::string_view> kAccountControls = {"?A_NVN:N_PRESTAMO:PROMPT", kAccount, kAccountButton,
                                                        "?A_NVN:CUOTA_P:PROMPT", kInstalment};
// Prompt, entry and button are hidden and shown as one group by VER_EMPZ, so a control left out of
// this list would stay behind on its own.
const std::vector<std::string_view> kConsecutiveControls = {"?A_NVN:CNSEMPZ:PROMPT", kConsecutive,
                                                            kConsecutiveButton};

// What the employee master gives the form, and the row's empty dimensions.
constexpr std::string_view kPrimedFromEmployee[] = {
    "CCOSTO",   "DPTO",        "AREA",     "GRUPO",   "SUBGRUPO", "UBICACION", "OFICIO",
    "DIVISION", "SUBDIVISION", "PROYECTO", "SUC_CIA", "SECCION",  "CLASE_EMP", "PRODUCTO"};
constexpr std::string_view kPrimedAfterDate[] = {"TURNO", "HORARIO", "REL_LABORAL", "REL_SINDICAL", "NIVEL"};

// The dimension handlers: the kind each field and each button looks its
// configuration up by (the lookup ignores letter case).
struct DimensionHandler {
  // The button is paired with its entry because TakeDimension works on the field behind the entry,
  // whichever of the two was pressed.
  std::string_view entry, button, field_kind, button_kind;
};
// TakeAccepted walks this table, so a dimension is connected by adding a row. For example,
// pressing ?Button24 runs the lookup of kind Depto on the field of ?A_NVN:DPTO, and accepting that
// entry runs the check of the same kind.
constexpr DimensionHandler kDimensionHandlers[] = {
    {"?A_NVN:NIVEL", "?Button10:2", "Nivel", "Nivel"},
    {"?A_NVN:DIVISION", "?Button28", "Division", "Division"},
    {"?A_NVN:SUBDIVISION", "?Button29", "SubDivision", "SubDivision"},
    {"?A_NVN:CCOSTO", "?Button30", "Ccosto", "CCosto"},
    {"?A_NVN:DPTO", "?Button24", "Depto", "Depto"},
    {"?A_NVN:AREA", "?Button25", "Area", "Area"},
    {"?A_NVN:GRUPO", "?Button20", "Grupo", "Grupo"},
    {"?A_NVN:SUBGRUPO", "?Button11", "Subgrupo", "Subgrupo"},
    {"?A_NVN:UBICACION", "?Button12", "Ubicacion", "Ubicacion"},
    {"?A_NVN:PROYECTO", "?Button31", "Proyecto", "Proyecto"},
    {"?A_NVN:SUC_CIA", "?Button32", "Sucursal", "Sucursal"},
    {"?A_NVN:SECCION", "?Button33", "Seccion", "Seccion"},
    {"?A_NVN:CLASE_EMP", "?Button34", "ClaseEmpleado", "ClaseEmpleado"},
    {"?A_NVN:PRODUCTO", "?Button35", "Producto", "Producto"},
};

// The chosen general value, cut to the entry's width.
void TakeGeneralValue(CStringField& target, const model::WAD& wad) {
  // The limit is one below the field's size, the place a C string needs for its closing zero: a
  // field of size 11 receives at most 10.
  target = Utf8Prefix(wad.VALOR.value(), static_cast<size_t>(target.size() - 1));
}

// A name that either record lacks is skipped silently, so a misspelt name in the lists above shows
// up only as a form field that is never primed.
void CopyNamed(Record& to, const Record& from, std::string_view name) {
  Field* target = to.FindField(name);
  const Field* source = from.FindField(name);
  if (target && source) target->FromValue(source->ToValue());
}

}  // namespace

// --- dispatch ---------------------------------------------------------------------

int FastEntryWindow::TakeAccepted() {
  const int f = field();
  // With no field f is 0 and matches nothing, even if a label should resolve to 0.
  auto is = [&](std::string_view label) { return f != 0 && f == Feq(label); };
  // The actions that precede the standard processing.
  if (is(kInsert)) {
    // The write runs before the base class handles the button. A refused insert returns
    // kLevelNotify and ends the event here, so none of the handling below takes place.
    int level = TakeInsert();
    if (level != kLevelBenign) return level;
  }
  // The employee's code is put aside before the standard processing, because TakeQueryAfter needs
  // it to read the employee again once the query has closed.
  if (is(kQuery)) TakeQueryBefore();

  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;

  model::NVN& a = form();
  if (is(kAgreement)) return TakeAgreement(false);
  if (is(kAgreementButton)) return TakeAgreement(true);
  if (is(kEmployee)) return TakeEmployee();
  if (is(kEmployeeButton)) return TakeEmployeeButton();
  if (is(kConsecutive)) return TakeConsecutive(false);
  if (is(kConsecutiveButton)) return TakeConsecutive(true);
  if (is(kConcept)) return TakeConcept(false);
  if (is(kConceptButton)) return TakeConcept(true);
  if (is(kAccount)) return TakeAccount(false);
  if (is(kAccountButton)) return TakeAccount(true);
  if (is(kSettlementDate)) {
    const model::CPR& cpr = tables_->cpr.buffer();
    // Both ends belong to the period: with a range of 100 to 130, the dates 100 and 130 pass in
    // silence and 131 brings the message. It is only a notice; the date stays as typed and the
    // entry is accepted.
    if (a.F_P_LIQ.value() < cpr.F_INI.value() || a.F_P_LIQ.value() > cpr.F_FIN.value())
      Message(std::string(kOutOfRangeText), std::string(kOutOfRangeCaption), MessageIcon::kInformation);
    return kLevelBenign;
  }
  if (is(kHours)) {
    window().Display();
    return kLevelBenign;
  }
  if (is(kValue)) {
    window().Select(Feq(kQuantity));
    return kLevelBenign;
  }
  if (is(kTrade)) return TakeTrade(false);
  if (is(kTradeButton)) return TakeTrade(true);
  // Both cases pass the entry's label: for a button it names the field to fill, and for the entry
  // it is also where the focus returns after a refusal.
  for (const DimensionHandler& d : kDimensionHandlers) {
    if (is(d.entry)) return TakeDimension(d.field_kind, d.entry, false);
    if (is(d.button)) return TakeDimension(d.button_kind, d.entry, true);
  }
  if (is(kLabour)) return TakeGeneralTable("Labor", false);
  if (is(kLabourButton)) return TakeGeneralTable("Labor", true);
  if (is(kPlot)) return TakeGeneralTable("Suerte", false);
  if (is(kPlotButton)) return TakeGeneralTable("Suerte", true);
  if (is(kEquipment)) return TakeGeneralTable("Equipo", false);
  if (is(kEquipmentButton)) return TakeGeneralTable("Equipo", true);
  if (is(kChange)) TakeChangeOrDelete(request::kChange);
  if (is(kDelete)) TakeChangeOrDelete(request::kDelete);
  if (is(kQuery)) TakeQueryAfter();
  return kLevelBenign;
}

// --- patterns -----------------------------------------------------------------------

bool FastEntryWindow::Select(std::string_view list, const ProcedureArgs& args) {
  // GlobalRequest and GlobalResponse are shared with the called procedure. The response is zeroed
  // first so that an earlier call's answer cannot pass for a choice made in this list. The request
  // stays at kSelect afterwards, which is why the lookup paths call RestoreRequest before they go
  // on.
  thread().GlobalRequest = request::kSelect;
  thread().GlobalResponse = 0;
  module().procedures().Call(thread(), list, args);
  return thread().GlobalResponse == response::kCompleted;
}

// Decides whether an accepted entry has to be checked. A required control is checked even when
// empty; an optional one only when its text is not blank or its number is not 0. An optional
// control without a field behind it is not checked.
bool FastEntryWindow::Wanted(std::string_view label) {
  Control& c = C(label);
  if (c.required) return true;
  if (!c.use) return false;
  if (c.use->type() == FieldType::kCString || c.use->type() == FieldType::kString)
    return !Blank(c.use->Text());
  return c.use->Number() != 0;
}

// Returns kLevelNotify so that a handler can refuse an entry in one statement, with the focus
// already back on the control.
int FastEntryWindow::Reselect(std::string_view label) {
  window().Select(Feq(label));
  return kLevelNotify;
}

// True lets the caller go on: the entry is optional and empty, its code was found, or one was
// chosen from the list. False means the list was left without a choice; the focus is already back
// on the entry, so the caller has only to return kLevelNotify.
bool FastEntryWindow::LookupPattern(std::string_view label, Field& field, Field& key_field, FileManager& file,
                                    const Key& key, std::string_view list, const ProcedureArgs& args) {
  if (!Wanted(label)) return true;
  // key_field has to be the component of key in the file's own buffer, since the fetch searches by
  // what that buffer holds. The code travels as text, which lets the two fields differ in type.
  key_field.SetText(field.Text());
  if (file.TryFetch(key) == kLevelBenign) return true;
  if (Select(list, args)) {
    field.SetText(key_field.Text());
    return true;
  }
  window().Select(Feq(label));
  return false;
}

// Opens the list without checking the typed code first. Without a choice the field keeps its code.
bool FastEntryWindow::ButtonPattern(Field& field, Field& key_field, std::string_view list,
                                    const ProcedureArgs& args) {
  Update();
  key_field.SetText(field.Text());
  // The window's own answer is kept across the list and put back, so that consulting a lookup does
  // not change how the window itself will answer.
  uint8_t before = Response;
  bool chosen = Select(list, args);
  if (chosen) field.SetText(key_field.Text());
  Response = before;
  RestoreRequest();
  return chosen;
}

// --- employee -----------------------------------------------------------------------

int FastEntryWindow::TakeEmployee() {
  Tables& t = *tables_;
  model::NVN& a = form();
  model::EMP& emp = t.emp.buffer();
  model::EMPV& empv = t.empv.buffer();
  model::GLO& g = glo();
  // AgreementsOne decides here which table the employee is searched in. It is a separate test from
  // AgreementsOn, which governs VER_EMPZ and TakeConcept, so do not swap one for the other.
  const bool agreements = AgreementsOne();
  if (Wanted(kEmployee)) {
    bool found;
    if (agreements) {
      empv.EMPLEADO = a.EMPLEADO.value();
      empv.CONVENIO = a.CONVENIO.value();
      found = t.empv.file().TryFetch(empv.EMPVLAVE) == kLevelBenign;
    } else {
      emp.EMPLEADO = a.EMPLEADO.value();
      found = t.emp.file().TryFetch(emp.EMPLLAVE) == kLevelBenign;
    }
    if (!found) {
      bool chosen;
      if (agreements) {
        // This list is called without arguments, so the agreement is placed in the shared GLO
        // record before it opens.
        g.CONVENIO = a.CONVENIO.value();
        chosen = Select(kAgreementEmployeeList);
      } else {
        chosen = Select(kEmployeeList);
      }
      if (!chosen) return Reselect(kEmployee);
      if (agreements) {
        a.EMPLEADO = empv.EMPLEADO.value();
      } else {
        a.EMPLEADO = emp.EMPLEADO.value();
        // A state that is not blank brings a warning and nothing more: the chosen employee stays
        // in the form.
        if (!Blank(emp.ESTADO.value())) Message(std::string(kRetiredText), std::string(kRetiredCaption));
      }
    }
    // The payroll check compares the payroll of the employee being entered:
    // in agreement mode the agreement-employee row does not carry it, so
    // the employee master row is read for it.
    if (agreements) {
      emp.Clear();
      emp.EMPLEADO = a.EMPLEADO.value();
      // When the master row is missing the buffer ends up empty, so the comparison below sees a
      // blank payroll and refuses the employee unless the session's payroll is blank as well.
      if (t.emp.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) emp.Clear();
    }
  }
  // Type and class are compared together, without trailing blanks. A session on type Q, class 1
  // gives Q1; an employee of type M, class 1 gives M1 and is sent back to the entry before
  // anything is copied into the form.
  if (Clip(g.TIPO_NOM.value()) + Clip(g.CLASE_NOM.value()) !=
      Clip(emp.TIPO_NOM.value()) + Clip(emp.CLASE_NOM.value())) {
    Message(std::string(kOtherPayrollText) + g.TIPO_NOM.value() + g.CLASE_NOM.value(),
            std::string(kOtherPayrollCaption), MessageIcon::kInformation);
    return Reselect(kEmployee);
  }
  // The order matters. COPIA_DATOS_EMPLEADO reads the employee into the master buffer, from which
  // MUESTRA_FOTO takes the code, so the photo has to come after it. EmployeeFollowUp comes last
  // because it refreshes the window and reloads the list for the employee now in the form.
  VER_EMPZ();
  COPIA_DATOS_EMPLEADO();
  MUESTRA_FOTO();
  dimensions_->INICIA_COMPANIA();
  EmployeeFollowUp();
  return kLevelBenign;
}

int FastEntryWindow::TakeEmployeeButton() {
  Tables& t = *tables_;
  model::NVN& a = form();
  model::EMP& emp = t.emp.buffer();
  model::EMPV& empv = t.empv.buffer();
  const bool agreements = AgreementsOne();
  Update();
  uint8_t before = Response;
  bool chosen;
  if (agreements) {
    empv.EMPLEADO = a.EMPLEADO.value();
    glo().CONVENIO = a.CONVENIO.value();
    chosen = Select(kAgreementEmployeeList);
  } else {
    emp.EMPLEADO = a.EMPLEADO.value();
    chosen = Select(kEmployeeList);
    if (!Blank(emp.ESTADO.value())) Message(std::string(kRetiredText), std::string(kRetiredCaption));
  }
  // Without a choice the form keeps its employee, and the steps below run again for that one.
  if (chosen) a.EMPLEADO = agreements ? empv.EMPLEADO.value() : emp.EMPLEADO.value();
  VER_EMPZ();
  COPIA_DATOS_EMPLEADO();
  MUESTRA_FOTO();
  dimensions_->INICIA_COMPANIA();
  Reset(true);
  Response = before;
  EmployeeFollowUp();
  return kLevelBenign;
}

// Common ending of the employee entry and its button. The request is restored first, because the
// employee list may have left it at kSelect.
void FastEntryWindow::EmployeeFollowUp() {
  model::NVN& a = form();
  RestoreRequest();
  Reset(false);
  tables_->emp.buffer().EMPLEADO = a.EMPLEADO.value();
  // The condition has to be set before FILTRO_NVN, which appends it to the period's filter. While
  // it is blank the list is not narrowed to one employee.
  loc_.CONDICION_EMPLEADO = " EMPLEADO = " + FNSQLFMT(a.EMPLEADO);
  FILTRO_NVN();
  // Has to follow the filter: whether change and delete are offered depends on the list having
  // rows.
  VER_BOTONES();
}

void FastEntryWindow::COPIA_DATOS_EMPLEADO() {
  Tables& t = *tables_;
  model::NVN& a = form();
  model::EMP& emp = t.emp.buffer();
  emp.EMPLEADO = a.EMPLEADO.value();
  // An employee that is not there gives the form nothing of another's.
  if (t.emp.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) {
    emp.Clear();
    emp.EMPLEADO = a.EMPLEADO.value();
  }
  // Unlike COMPLETA_ESTRUCTURAS, which fills only blank fields at writing time, this overwrites
  // whatever the form holds. Dimensions left from the previous employee therefore do not pass to
  // the next, and an employee that is not found empties them.
  for (std::string_view name : kPrimedFromEmployee) CopyNamed(a, emp, name);
  // A date already in the form survives a change of employee; only a missing one, zero or below,
  // becomes the last day of the period.
  if (a.F_P_LIQ.value() <= 0) a.F_P_LIQ = t.cpr.buffer().F_FIN.value();
  for (std::string_view name : kPrimedAfterDate) CopyNamed(a, emp, name);
  loc_.EMPAPELLIDO_NOMBRE = Clip(emp.APELLIDO.value()) + "  " + Clip(emp.NOMBRE.value());
}

void FastEntryWindow::MUESTRA_FOTO() {
  model::GLO& g = glo();
  Tables& t = *tables_;
  ShowEmployeePhoto(t.emv.file(), t.emv.buffer(), g, t.emp.buffer().EMPLEADO.value(), C(kPhoto));
  window().Display();
}

void FastEntryWindow::VER_EMPZ() {
  // Hiding comes first, so each early return below leaves the group hidden. It appears again only
  // when a row has been read for this employee and agreement.
  ShowControls(kConsecutiveControls, false);
  if (!AgreementsOn()) return;
  Tables& t = *tables_;
  model::NVN& a = form();
  model::EMPV& empv = t.empv.buffer();
  loc_.ENCONTRO_EMPZ = 0;
  empv.Clear();
  empv.EMPLEADO = a.EMPLEADO.value();
  empv.CONVENIO = a.CONVENIO.value();
  if (t.empv.file().TryFetch(empv.EMPVLAVE) != kLevelBenign) empv.Clear();
  loc_.SQL = std::string(kConsecutiveSql) + FNSQLFMT(empv.CONVENIO) + " AND " +
             " EMPZ.EMPLEADO = " + FNSQLFMT(empv.EMPLEADO);
  FileManager& empz = t.empz.file();
  if (!empz.SetSql(loc_.SQL.value())) {
    ReportSqlError();
    return;
  }
  // Three outcomes: kLevelBenign means a consecutive exists and its controls are shown,
  // kLevelFatal is reported as an SQL error, and any other level counts as no row and leaves the
  // controls hidden.
  int read = empz.Next();
  empz.EndSql();  // only the first row counts
  if (read == kLevelBenign) {
    loc_.ENCONTRO_EMPZ = 1;
    ShowControls(kConsecutiveControls, true);
  } else if (read == kLevelFatal) {
    ReportSqlError();
  }
  window().Display();
}

// StopOnSqlError decides whether the error ends the window. When it returns false the caller
// simply goes on without the rows it asked for.
void FastEntryWindow::ReportSqlError() {
  const ErrorStatus& status = thread().errors();
  // This window leaves the clipboard as it was.
  if (!StopOnSqlError(*this, key(), status, Clip(loc_.SQL.value()),
                      {.lead = kSqlErrorText, .to_clipboard = false}))
    return;
  // The clerk ends this window; the hub and the process go on.
  ended_ = true;
  // The close is posted as an event, so the running handler finishes first. Before the window is
  // open there is nothing to post to, and ended_ alone records the decision.
  if (window().is_open()) window().Post(event::kCloseWindow);
}

// --- agreement and consecutive -------------------------------------------------------

int FastEntryWindow::TakeAgreement(bool button) {
  Tables& t = *tables_;
  model::NVN& a = form();
  model::CNV& cnv = t.cnv.buffer();
  // The agreement list is called with the year, month and period of the form, in that order.
  ProcedureArgs args{a.ANO.value(), a.MES.value(), a.PERIODO.value()};
  if (button) {
    ButtonPattern(a.CONVENIO, cnv.CONVENIO, kAgreementList, args);
    Reset(true);
    a.CONVENIO = cnv.CONVENIO.value();
    VER_EMPZ();
    // The refresh reloaded the list, whose rows read their concepts: the
    // restriction is checked on the form's concept.
    ReadFormConcept();
    VALIDA_RESTRICCION_CPT();
  } else {
    if (!LookupPattern(kAgreement, a.CONVENIO, cnv.CONVENIO, t.cnv.file(), cnv.CNVLLAVE, kAgreementList,
                       args))
      return kLevelNotify;
    // The refresh comes before the agreement is written from the table's buffer. VER_EMPZ reads
    // the agreement from the form, so it has to run after that assignment.
    RestoreRequest();
    Reset(false);
    a.CONVENIO = cnv.CONVENIO.value();
    ReadFormConcept();
    VALIDA_RESTRICCION_CPT();
    VER_EMPZ();
  }
  // The focus goes to the concept, not the agreement, because the restriction just checked belongs
  // to the concept.
  if (loc_.RESELECCIONA.value() == 1) return Reselect(kConcept);
  return kLevelBenign;
}

// The button only fills the field. The entry also checks the code by its key, and an optional
// empty one passes without a lookup.
int FastEntryWindow::TakeConsecutive(bool button) {
  Tables& t = *tables_;
  model::NVN& a = form();
  model::EMPZ& empz = t.empz.buffer();
  if (button) {
    ButtonPattern(a.CNSEMPZ, empz.CNSEMPZ, kConsecutiveList);
    return kLevelBenign;
  }
  if (!LookupPattern(kConsecutive, a.CNSEMPZ, empz.CNSEMPZ, t.empz.file(), empz.EMPZLLAVE0, kConsecutiveList))
    return kLevelNotify;
  RestoreRequest();
  Reset(false);
  return kLevelBenign;
}

// --- concept ----------------------------------------------------------------------------

int FastEntryWindow::TakeConcept(bool button) {
  Tables& t = *tables_;
  model::NVN& a = form();
  model::CPT& cpt = t.cpt.buffer();
  const bool agreements = AgreementsOn();
  std::string_view list = agreements ? kAgreementConceptList : kConceptList;
  ProcedureArgs args;
  // Only the agreement concept list takes an argument, the form's agreement; the plain list is
  // called with none.
  if (agreements) args.push_back(a.CONVENIO.value());
  if (button) {
    ButtonPattern(a.CONCEPTO, cpt.CONCEPTO, list, args);
  } else {
    if (!LookupPattern(kConcept, a.CONCEPTO, cpt.CONCEPTO, t.cpt.file(), cpt.CPTLLAVE, list, args))
      return kLevelNotify;
    RestoreRequest();
  }
  // The check reads the concept from the table's buffer, which the lookup above has filled. A
  // refusal returns before CONFIGURA_CAMPOS, so the account controls still match the concept
  // accepted before.
  VALIDA_RESTRICCION_CPT();
  if (loc_.RESELECCIONA.value() == 1) return Reselect(kConcept);
  CONFIGURA_CAMPOS();
  a.CONCEPTO = cpt.CONCEPTO.value();
  loc_.CPTDESCRIPCION = cpt.DESCRIPCION.value();
  window().Display();
  window().Select(Feq(kHours));
  VER_BOTONES();
  return kLevelBenign;
}

// The answer is left in RESELECCIONA, cleared on each call, so a caller reads it straight after. R
// refuses the concept and sets it to 1; M shows the same text but lets the concept pass; anything
// else passes in silence. Case and trailing blanks do not count, so a stored r also refuses.
void FastEntryWindow::VALIDA_RESTRICCION_CPT() {
  loc_.RESELECCIONA = 0;
  std::string restriction = Upper(Clip(VARCPTGEN(connection(), tables_->cpt.buffer().CONCEPTO.value(), "",
                                                 kRestrictionVariable, thread().errors())));
  if (restriction == "R") {
    Message(std::string(kRestrictionText), std::string(kRefusedCaption), MessageIcon::kQuestion);
    loc_.RESELECCIONA = 1;
  } else if (restriction == "M") {
    Message(std::string(kRestrictionText), std::string(kInformCaption), MessageIcon::kInformation);
  }
}

void FastEntryWindow::CONFIGURA_CAMPOS() {
  Tables& t = *tables_;
  model::NVN& a = form();
  const model::CPT& cpt = t.cpt.buffer();
  Connection& conn = connection();
  ErrorStatus& status = thread().errors();
  // The concept's own variable wins, and the flags of the concept count only when it is blank.
  // With both flags set the result is AH, because the savings test comes second. AX can come only
  // from the variable, as no flag gives it.
  loc_.SALDO_MODULO = VARCPTGEN(conn, cpt.CONCEPTO.value(), "", kBalanceVariable, status);
  if (Blank(loc_.SALDO_MODULO.value())) {
    if (IsCapitalS(cpt.MOD_PREST.value())) loc_.SALDO_MODULO = "PR";
    if (IsCapitalS(cpt.MOD_AHORRO.value())) loc_.SALDO_MODULO = "AH";
  }
  // The account group goes back to hidden and optional before the new concept is judged, so a
  // concept without an account does not inherit a required entry from the one before.
  ShowControls(kAccountControls, false);
  C(kAccount).required = false;
  if (!Blank(loc_.SALDO_MODULO.value())) {
    C(kAccount).required = true;
    ShowControls(kAccountControls, true);
  } else if (!Blank(a.N_PRESTAMO.value())) {
    // The account goes with its instalment link: a concept without an
    // account is no loan instalment.
    a.N_PRESTAMO = "";
    a.CUOTA_P = "";
    a.CPTO_ASOC = "";
    a.OPERACION = "";
  }
  // The trade primed from the employee is replaced only when the module's setting is on and the
  // concept names a trade of its own; otherwise it stays.
  if (module().KORU.CPTO_OFICIO.value() != 0 &&
      !Blank(VARCPTGEN(conn, cpt.CONCEPTO.value(), "", kTradeVariable, status)))
    a.OFICIO = VARCPTGEN(conn, cpt.CONCEPTO.value(), "", kTradeVariable, status);
}

// --- account --------------------------------------------------------------------------------

int FastEntryWindow::TakeAccount(bool button) {
  Tables& t = *tables_;
  model::NVN& a = form();
  if (!button && !Wanted(kAccount)) return kLevelBenign;
  // Chooses the table that the account number is checked against: loans for PR, savings for AH,
  // aids for AX. Any other value has no table here, and the account stays as typed.
  std::string balance = Upper(Clip(loc_.SALDO_MODULO.value()));
  if (balance == "PR") {
    model::MSP& msp = t.msp.buffer();
    if (button) {
      ButtonPattern(a.N_PRESTAMO, msp.N_PRESTAMO, kLoanList);
    } else {
      if (!LookupPattern(kAccount, a.N_PRESTAMO, msp.N_PRESTAMO, t.msp.file(), msp.MSPLLAVE, kLoanList))
        return kLevelNotify;
      RestoreRequest();
      Reset(false);
    }
    // The instalment is taken for the loan the field now holds.
    a.N_PRESTAMO = msp.N_PRESTAMO.value();
    CARGA_LIBRANZA();
  } else if (balance == "AH") {
    model::AHE& ahe = t.ahe.buffer();
    if (button) {
      ButtonPattern(a.N_PRESTAMO, ahe.N_AHORRO, kSavingsList);
    } else if (!LookupPattern(kAccount, a.N_PRESTAMO, ahe.N_AHORRO, t.ahe.file(), ahe.AHELLAVE_N,
                              kSavingsList)) {
      return kLevelNotify;
    } else {
      RestoreRequest();
    }
    // The refresh comes first and the number is then written from the account's buffer, so the
    // form ends with the code that was found or chosen.
    Reset(false);
    a.N_PRESTAMO = ahe.N_AHORRO.value();
  } else if (balance == "AX") {
    model::AXE& axe = t.axe.buffer();
    if (button) {
      ButtonPattern(a.N_PRESTAMO, axe.N_AUXILIO, kAidList);
    } else if (!LookupPattern(kAccount, a.N_PRESTAMO, axe.N_AUXILIO, t.axe.file(), axe.AXELLAVE, kAidList)) {
      return kLevelNotify;
    } else {
      RestoreRequest();
    }
    Reset(false);
    a.N_PRESTAMO = axe.N_AUXILIO.value();
  } else {
    window().Display();
  }
  return kLevelBenign;
}

void FastEntryWindow::CARGA_LIBRANZA() {
  Tables& t = *tables_;
  // The last argument comes from the concept's loan flag, not from SALDO_MODULO. The two can
  // differ: a concept whose variable says PR reaches this point even when its flag is not set.
  LoadLoanInstalment(form(), t.lib.buffer(), IsCapitalS(t.cpt.buffer().MOD_PREST.value()));
}

// --- trade, dimensions, general tables ---------------------------------------------------

int FastEntryWindow::TakeTrade(bool button) {
  Tables& t = *tables_;
  model::NVN& a = form();
  model::OFI& ofi = t.ofi.buffer();
  if (button) {
    ButtonPattern(a.OFICIO, ofi.OFICIO, kTradeList);
  } else {
    if (!LookupPattern(kTrade, a.OFICIO, ofi.OFICIO, t.ofi.file(), ofi.OFILLAVE, kTradeList))
      return kLevelNotify;
    RestoreRequest();
  }
  Reset(false);
  a.OFICIO = ofi.OFICIO.value();
  // The trade also acts as a parent: the dimensions that depend on it are filled from its code, as
  // TakeDimension does for its own kinds.
  dimensions_->FillChildren(kTradeKind, Clip(a.OFICIO.value()));
  window().Display();
  return kLevelBenign;
}

int FastEntryWindow::TakeDimension(std::string_view kind, std::string_view entry, bool button) {
  Field* value = C(entry).use;
  if (!value) return kLevelBenign;
  if (button) {
    Update();
    // When the lookup yields nothing the handler stops here, and the dependent fields keep their
    // values.
    if (!dimensions_->LookupEntry(kind, *value)) return kLevelBenign;
  } else if (Wanted(entry)) {
    DimensionCheck check = dimensions_->CheckEntry(kind, *value);
    // A kind without configuration is accepted as typed, and its dependents are left alone. A
    // refused code goes back to its entry.
    if (check == DimensionCheck::kNotConfigured) return kLevelBenign;
    if (check == DimensionCheck::kRefused) return Reselect(entry);
  }
  // An optional entry that was emptied also arrives here, without a check, and passes a blank code
  // on to its dependents.
  dimensions_->FillChildren(kind, Clip(value->Text()));
  window().Display();
  return kLevelBenign;
}

// Gives a pointer into the form's own record, so writing through it changes the form.
// TakeGeneralTable uses the result without testing it; a new kind therefore has to be added here
// before it is dispatched from TakeAccepted.
CStringField* FastEntryWindow::GeneralField(std::string_view kind) {
  std::string upper = Upper(Clip(kind));
  model::NVN& a = form();
  if (upper == "LABOR") return &a.LABOR;
  if (upper == "SUERTE") return &a.SUERTE;
  if (upper == "EQUIPO") return &a.EQUIPO;
  return nullptr;
}

int FastEntryWindow::TakeGeneralTable(std::string_view kind, bool button) {
  std::string upper = Upper(kind);
  std::string code;
  std::string_view label;
  if (upper == "LABOR") {
    code = loc_.TGE_LABOR.value();
    label = kLabour;
  } else if (upper == "SUERTE") {
    code = loc_.TGE_SUERTE.value();
    label = kPlot;
  } else {
    code = loc_.TGE_EQUIPO.value();
    label = kEquipment;
  }
  CStringField* target = GeneralField(kind);
  const model::WAD& wad = tables_->wad.buffer();
  // The request of VALIDA_TGE and SELECCIONA_TGE.
  auto request = [&] {
    // VALIDA_TGE and SELECCIONA_TGE take no parameters and read these fields instead, so they are
    // set right before each call. Clearing TGE_ERROR keeps the refusal of an earlier entry from
    // counting against this one.
    loc_.TGE_TABLA = code;
    loc_.TGE_ERROR = "";
    loc_.TGE_CLASE = kind;
  };
  if (button) {
    Update();
    if (Blank(code)) return kLevelBenign;
    request();
    SELECCIONA_TGE();
    TakeGeneralValue(*target, wad);
    window().Display();
    return kLevelBenign;
  }
  // Without a table the field is free text.
  if (Blank(code) || !Wanted(label)) return kLevelBenign;
  request();
  VALIDA_TGE();
  if (Clip(loc_.TGE_ERROR.value()) == "1") return Reselect(label);
  TakeGeneralValue(*target, wad);
  window().Display();
  return kLevelBenign;
}

void FastEntryWindow::VALIDA_TGE() {
  Tables& t = *tables_;
  const model::WAD& wad = t.wad.buffer();
  CStringField* target = GeneralField(loc_.TGE_CLASE.value());
  if (!target) return;
  // Prepares the value's key from the table code and the text in the form; the fetch that follows
  // relies on it.
  PrimeGeneralValue(t.plt, t.wad, loc_.TGE_TABLA.value(), target->value());
  if (t.wad.file().TryFetch(wad.WADLLAVE) != kLevelBenign) {
    if (!Select(kGeneralValueList)) {
      // The only sign of failure: the caller reads it and returns the focus to the entry. The
      // form's text is left as typed.
      loc_.TGE_ERROR = "1";
      return;
    }
    TakeGeneralValue(*target, wad);
  }
  RestoreRequest();
  Reset(false);
}

void FastEntryWindow::SELECCIONA_TGE() {
  Tables& t = *tables_;
  const model::WAD& wad = t.wad.buffer();
  CStringField* target = GeneralField(loc_.TGE_CLASE.value());
  if (!target) return;
  PrimeGeneralValue(t.plt, t.wad, loc_.TGE_TABLA.value(), target->value());
  uint8_t before = Response;
  if (Select(kGeneralValueList)) TakeGeneralValue(*target, wad);
  Response = before;
  RestoreRequest();
  Reset(false);
}

void FastEntryWindow::VER_TABLAS_GENERALES() {
  Connection& conn = connection();
  ErrorStatus& status = thread().errors();
  // The three buttons are hidden first and each is shown only if its table is configured. The
  // entries themselves are not touched, since without a table they take free text.
  ShowControls({kLabourButton, kPlotButton, kEquipmentButton}, false);
  loc_.TGE_LABOR = VERTGE(conn, kLabourKey, status);
  if (!Blank(loc_.TGE_LABOR.value())) C(kLabourButton).SetHidden(false);
  loc_.TGE_SUERTE = VERTGE(conn, kPlotKey, status);
  if (!Blank(loc_.TGE_SUERTE.value())) C(kPlotButton).SetHidden(false);
  loc_.TGE_EQUIPO = VERTGE(conn, kEquipmentKey, status);
  if (!Blank(loc_.TGE_EQUIPO.value())) C(kEquipmentButton).SetHidden(false);
}

// --- period keys, buttons, list filter ---------------------------------------------------

void FastEntryWindow::LLAVE_PERIODO() {
  // The period goes from the session's GLO record into the novelty table's buffer, not into the
  // form's second buffer.
  SetNoveltyPeriod(tables_->nvn.buffer(), glo());
  // A window not open yet shows the key when it opens.
  if (window().is_open()) window().Display();
}

void FastEntryWindow::VER_BOTONES() {
  // A view-only user inserts nothing; change and delete then open the form
  // for viewing.
  const bool viewing = rights_sum() == 0;
  // Insert follows the same test as TakeInsert. With no rights at all, insert is hidden while
  // change and delete are shown, matching the view request that TakeChangeOrDelete then sends.
  // With some rights, each button follows its own flag.
  C(kInsert).SetHidden(viewing || may_insert_ == 0);
  C(kChange).SetHidden(!viewing && may_change_ == 0);
  C(kDelete).SetHidden(!viewing && may_delete_ == 0);
  // Comes last because it overrides the rights: without a row there is nothing to change, delete
  // or view.
  if (list_.empty()) ShowControls({kChange, kDelete}, false);
}

// Builds the list's condition in layers: the five period keys, then the self-service condition,
// then the employee. The period number is compared with PRD, the session's name for it. Blank
// layers are left out, so no stray AND remains at the end of the text.
void FastEntryWindow::FILTRO_NVN() {
  model::GLO& g = glo();
  std::string text = "TIPO_NOM = " + FNSQLFMT(g.TIPO_NOM) + " AND " + "CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) +
                     " AND " + "ANO = " + FNSQLFMT(g.ANO) + " AND " + "MES = " + FNSQLFMT(g.MES) + " AND " +
                     "PERIODO = " + FNSQLFMT(g.PRD);
  model::SELFSV& selfsv = module().SELFSV;
  selfsv.Clear();
  selfsv.DATO1 = "NVN";
  // Runs before FILTRO_SELF is read, since the session record is handed to this call.
  loc_.RESPUESTA_SELF = O_VERSELFSV(connection(), selfsv, g, 0, kSelfServiceCondition, thread().errors());
  if (!Blank(g.FILTRO_SELF.value())) text = Clip(text) + " AND " + Clip(g.FILTRO_SELF.value());
  if (!Blank(loc_.CONDICION_EMPLEADO.value()))
    text = Clip(text) + " AND " + Clip(loc_.CONDICION_EMPLEADO.value());
  loc_.FILTRO = Clip(text);
  // A filter the database refuses stays set as composed: the list shows no
  // row and its error goes to the clerk; the self-service condition is never
  // dropped to make it pass.
  list_.SetSqlFilter(Clip(text));
  // Reloading the list reads rows again and can move the table buffers, so callers should not
  // count on a record fetched before this point.
  Reset(true);
}

}  // namespace koru::fast_entry
