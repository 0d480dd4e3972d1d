/*
 * Collects the type, amounts and conditions for generating novelties of one concept and hands them
 * to a CriteriaRun. Init clears the shared filter and order, then either generates at once from
 * the action record, when the module is unattended, or opens the code tables and builds the
 * dialog. Accepted controls pass through TakeAccepted, which checks typed codes against their
 * tables, adapts the fields to the type, or starts the run. The dialog's own values live in loc_
 * and become a CriteriaInputs in Inputs(), so LEER_VARIABLES has to come before that call. GLO and
 * the QCL criteria queue belong to the module and outlive the window, which is why they are
 * cleared explicitly here.
 */
#include "generation/win_nv_crit.h"

#include <string>
#include <vector>

#include "frame/process_log.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "generation/criteria_run.h"
#include "model/agd.h"
#include "model/agr.h"
#include "model/ascp.h"
#include "model/aso.h"
#include "model/cpt.h"
#include "model/ctb.h"
#include "model/dts.h"
#include "model/dtx.h"
#include "model/rel.h"
#include "model/rsi.h"
#include "model/tur.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/o_crearqcl.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Novedades segun Criterios";
constexpr std::string_view kClassificationProcedure = "LOMPA:WINCLA";
// The classification is asked for this entity, while the criteria rows of the queue are created
// for the one below; the two are not interchangeable.
constexpr std::string_view kClassificationEntity = "EMP";
constexpr std::string_view kCriteriaEntity = "NVN";

constexpr std::string_view kNoConcept = "Indique concepto ";
constexpr std::string_view kNoValue = "Indique algun valor/factor/dias";
constexpr std::string_view kNoRights = "El usuario no tiene derechos para generar novedades - Revise";
constexpr std::string_view kAttention = "Atencion";
constexpr std::string_view kClassificationCancelled = "Proceso Cancelado en Clasificacion";
constexpr std::string_view kClassificationCancelledCaption = "Proceso realizado SIN CLASIFICACION";

// Handed to the SecuredWindow constructor as the controls that security applies to, so a new
// control that must be restrictable needs its label here as well as in DefineWindow.
const std::vector<std::string> kSecurable = {
    "?loc:dias",         "?loc:valor",    "?loc:factor",           "?LOC:VALOR2",      "?LOC:AREA",
    "?Button10",         "?loc:turno_n",  "?CallLookup",           "?loc:dpto_n",      "?Button9",
    "?loc:agrup_tra_01", "?loc:dato_01",  "?CallLookup:3",         "?loc:rel_laboral", "?CallLookup:5",
    "?loc:tp_contr",     "?CallLookup:4", "?loc:rel_sindical",     "?CallLookup:6",    "?loc:asociacion",
    "?Button7",          "?loc:debug",    "?loc:AgrCptNvnP",       "?LOC:AGRUP_HORAS", "?LOC:CPTO_PROP",
    "?LOC:HORASFIJO",    "?LOC:ARCHIVO",  "?Koru:SoloPrdAbiertos", "?loc:AgrCptASE",   "?loc:DivPropinas",
    "?Button4",          "?Close"};

// The window's fields and the copies of the user variables.
struct Locals : FieldGroup {
  Locals() : FieldGroup("LOC") {}
  // One letter: N, E, F or U. CONTROLES_POR_TIPO treats any other content, blank included, as E.
  StringField TIPONVN{this, "TIPONVN", 1};
  RealField DIAS{this, "DIAS"};
  RealField VALOR{this, "VALOR"};
  // The entry picture accepts a minus sign, but Accept counts the factor as an amount only above
  // zero.
  DecimalField FACTOR{this, "FACTOR", 13, 6};
  RealField VALOR2{this, "VALOR2"};
  ByteField GRB_HRS{this, "GRB_HRS"};
  StringField AREA{this, "AREA", 20};
  // The size of these C strings includes the terminator: 3 holds a two-character code, which is
  // also the width that Lookups copies back for this field.
  CStringField TURNO_N{this, "TURNO_N", 3};
  CStringField DPTO_N{this, "DPTO_N", 21};
  CStringField AGRUP_TRA_01{this, "AGRUP_TRA_01", 21};
  CStringField DATO_01{this, "DATO_01", 21};
  CStringField REL_LABORAL{this, "REL_LABORAL", 3};
  CStringField TP_CONTR{this, "TP_CONTR", 3};
  CStringField REL_SINDICAL{this, "REL_SINDICAL", 3};
  // 1 makes Lookups check the association among those of the concept (ASCP); 0 checks it in the
  // general table (ASO). Init starts it at 1.
  ByteField INDCPTASC{this, "INDCPTASC"};
  CStringField ASOCIACION{this, "ASOCIACION", 5};
  // Copied from GLO by Init and not editable here. The unattended run leaves it unset and takes
  // its concept from CPTO_PROP instead.
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  // User variables.
  ByteField DEBUG{this, "DEBUG"};
  CStringField AGRCPTNVNP{this, "AGRCPTNVNP", 5};
  StringField AGRUP_HORAS{this, "AGRUP_HORAS", 20};
  StringField CPTO_PROP{this, "CPTO_PROP", 4};
  RealField HORASFIJO{this, "HORASFIJO"};
  StringField ARCHIVO{this, "ARCHIVO", 255};
  CStringField SOLOPRDABIERTOS{this, "SOLOPRDABIERTOS", 5};
  CStringField AGRCPTASE{this, "AGRCPTASE", 5};
  RealField DIVPROPINAS{this, "DIVPROPINAS"};
  // From here down the fields have no control in DefineWindow: they carry what LEER_VARIABLES read
  // straight to the run.
  CStringField REMISION{this, "REMISION", 21};
  CStringField CPTVALNVN{this, "CPTVALNVN", 5};
  StringField REDONDEO{this, "REDONDEO", 4};
  StringField TIPCAL{this, "TIPCAL", 10};
  StringField TIPAU{this, "TIPAU", 10};
  StringField AGRUPAU{this, "AGRUPAU", 10};
  StringField TIPCLD{this, "TIPCLD", 10};
  StringField AGRUPAC{this, "AGRUPAC", 10};
  StringField VAREMV{this, "VAREMV", 20};
};

// One user variable read by LEER_VARIABLES.
struct UserVariable {
  // The views refer to string literals in the table of LEER_VARIABLES, so nothing is owned here. A
  // type of "Numerica" makes the value be stored as a number; other types are stored as text.
  std::string_view key, description, type, default_value;
};

// The code tables of the conditions, their buffers lent to the lookups.
struct ConditionTables {
  ConditionTables(Module& m, ThreadContext& t, Connection& c)
      : set(m, t, c),
        tur(set, kTableFile | kTableLent),
        agr(set, kTableFile | kTableLent),
        agd(set, kTableFile | kTableLent),
        rel(set, kTableFile | kTableLent),
        ctb(set, kTableFile | kTableLent),
        rsi(set, kTableFile | kTableLent),
        aso(set, kTableFile | kTableLent),
        ascp(set, kTableFile | kTableLent),
        dts(set, kTableFile | kTableLent),
        dtx(set, kTableFile | kTableLent),
        cpt(set, kTableBuffer) {}
  // Has to stay the first member: members are built in declaration order, and the constructor of
  // each table below receives this set.
  TableSet set;
  ThreadTable<model::TUR> tur;
  ThreadTable<model::AGR> agr;
  ThreadTable<model::AGD> agd;
  ThreadTable<model::REL> rel;
  ThreadTable<model::CTB> ctb;
  ThreadTable<model::RSI> rsi;
  ThreadTable<model::ASO> aso;
  ThreadTable<model::ASCP> ascp;
  ThreadTable<model::DTS> dts;
  ThreadTable<model::DTX> dtx;
  ThreadTable<model::CPT> cpt;  // the concept as the launcher left it
};

// A condition field checked against its code table: its entry and button,
// the table's key and code field, the lookup (by number through Run, or by
// name with the select request) and how many characters come back.
struct ConditionLookup {
  // The pointers lead into the window's loc_ and codes_, so a row must not outlive the window.
  // Lookups builds the rows anew for each use.
  std::string_view entry, button;
  CStringField* value;
  FileManager* file;
  const Key* key;
  // Works in both directions: TakeCode puts the typed code here before the fetch or lookup, and
  // reads the chosen code from here afterwards.
  Field* code;
  uint16_t number;             // Run's lookup number; 0 to call `procedure`
  std::string_view procedure;  // called directly when `number` is 0
  int width;                   // characters copied back; 0 for all
};

// The dialog and its unattended counterpart share this class, so that both read the user variables
// and fill CriteriaInputs through the same methods. Only the dialog path opens codes_ and defines
// controls.
class CriteriaWindow : public SecuredWindow {
 public:
  CriteriaWindow(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kWinNvCritKey), kSecurable),
        conn_(conn),
        codes_(module, thread, conn) {
    // These numbers are the ones that Lookups stores in ConditionLookup::number, so 1 must remain
    // the shift browse, 2 the grouping browse and so on; renumber both places together. The
    // association has no number because its procedure depends on INDCPTASC.
    AddUpdateProcedure(1, "JA3:BRWTUR");
    AddUpdateProcedure(2, "JU2:BRWAGR");
    AddUpdateProcedure(3, "COMUN:BRWREL");
    AddUpdateProcedure(4, "WIDI:BRWCTB");
    AddUpdateProcedure(5, "COMUN:BRWRSI");
  }

  // Stops at the first level that is not benign. On the dialog path the controls must exist and
  // TIPONVN must be set before CONTROLES_POR_TIPO, which looks the controls up by label and shows
  // or hides them by type.
  int Init() override {
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    model::GLO& g = module().GLO;
    // A run never joins a condition that another window left.
    g.FILTRADO = "";
    // Cleared together with the filter and before the unattended branch, so both kinds of run
    // start without an inherited order.
    g.ORDEN = "";
    if (module().Unattended()) {
      // The variables come first because PROCESO_WEB takes its concept from one of them. The fatal
      // level is returned even after a completed run, since no window has been opened to continue
      // with; it does not report the outcome of the run.
      LEER_VARIABLES();
      PROCESO_WEB();
      return kLevelFatal;
    }
    // Done after the unattended branch, so PROCESO_WEB works without these tables being opened
    // here and must not rely on the code lookups.
    if (OpenTables(codes_.set) != kLevelBenign) return kLevelFatal;
    DefineWindow();
    CancelControl = Feq(kWinNvCritCancel);
    window().Open();
    loc_.CONCEPTO = g.CONCEPTO.value();
    loc_.INDCPTASC = 1;
    loc_.TIPONVN = "N";
    LEER_VARIABLES();
    // Fills the queue in which TakeStructureValue later searches for the "Area" and "Depto" rows.
    CREA_CRITERIOS();
    CONTROLES_POR_TIPO();
    ApplyControlSecurity();
    window().Display();
    return kLevelBenign;
  }

  int Kill() override {
    // The queue belongs to the module, so its rows would otherwise remain after this window closes
    // and be found by the next user of the queue.
    module().QCL.Free();
    return SecuredWindow::Kill();
  }

  int TakeAccepted() override {
    // The base class handles the event first, and a level other than benign ends the handling
    // before any of this window's own reactions.
    int level = SecuredWindow::TakeAccepted();
    if (level != kLevelBenign) return level;
    int f = field();
    if (f == Feq(kWinNvCritType)) {
      CONTROLES_POR_TIPO();
    } else if (f == Feq(kWinNvCritDays)) {
      // Days and value are alternative ways to give the amount: 2.5 days hides the value field,
      // and going back to 0 shows it again. Hiding does not clear VALOR, which Inputs still
      // copies.
      bool with_days = loc_.DIAS.value() > 0;
      Show(kWinNvCritValue, !with_days);
      window().Display();
    } else if (f == Feq(kWinNvCritFactor)) {
      PIDE_CLASIFICACION();
    } else if (f == Feq(kWinNvCritAccept)) {
      return Accept();
    } else if (f == Feq("?LOC:AREA") || f == Feq("?BUTTON10")) {
      // The entry and its button share one path; the last argument tells which was used. A typed
      // value is checked first, while the button goes directly to the browse.
      return TakeStructureValue(loc_.AREA, "?LOC:AREA", "Area", f == Feq("?BUTTON10"));
    } else if (f == Feq(kWinNvCritDepartment) || f == Feq("?BUTTON9")) {
      return TakeStructureValue(loc_.DPTO_N, kWinNvCritDepartment, "Depto", f == Feq("?BUTTON9"));
    } else {
      // The rows are rebuilt at each event, so the association row follows the current state of
      // the INDCPTASC check box.
      for (const ConditionLookup& c : Lookups()) {
        if (f == Feq(c.entry)) return TakeCode(c, /*button=*/false);
        if (f == Feq(c.button)) return TakeCode(c, /*button=*/true);
      }
    }
    return kLevelBenign;
  }

 private:
  // Adds a control bound to `use`. Entries and drop lists get their caption as a second control
  // named label + ":PROMPT", a name that Show depends on to hide both; other kinds carry the text
  // themselves.
  void Add(ControlKind kind, std::string_view label, Field* use, std::string picture, std::string text,
           int parent = 0) {
    Control& c = window().Add(kind, std::string(label), parent);
    c.use = use;
    c.picture = std::move(picture);
    if (kind == ControlKind::kEntry || kind == ControlKind::kDropList) {
      Control& prompt = window().Add(ControlKind::kPrompt, std::string(label) + ":PROMPT", parent);
      prompt.text = std::move(text);
    } else {
      c.text = std::move(text);
    }
  }

  void DefineWindow() {
    Window& w = window();
    w.width = 360;
    w.height = 300;
    model::GLO& g = module().GLO;
    w.Add(ControlKind::kPrompt, "?PROMPT:CONCEPTO").text = "Para el Concepto :";
    Control& concept_shown = w.Add(ControlKind::kString, "?GLO:CONCEPTO");
    concept_shown.use = &g.CONCEPTO;
    concept_shown.picture = "@s4";
    Control& description = w.Add(ControlKind::kString, "?CPT:DESCRIPCION");
    // Shown directly from the CPT buffer; nothing in this window fetches the concept, so the
    // description is whatever that buffer held on opening.
    description.use = &codes_.cpt.buffer().DESCRIPCION;
    description.picture = "@s30";
    Control& sheet = w.Add(ControlKind::kSheet, "?Sheet1");
    Control& tab1 = w.Add(ControlKind::kTab, "?Tab1", sheet.id());
    tab1.text = "Parametros";
    int t1 = tab1.id();
    Add(ControlKind::kDropList, kWinNvCritType, &loc_.TIPONVN, "@s1", "Novedades :", t1);
    window().Get(Feq(kWinNvCritType))->choices = {"N", "E", "F", "U"};
    Add(ControlKind::kEntry, kWinNvCritDays, &loc_.DIAS, "@N7.3", "Dias de Salario Basico :", t1);
    Add(ControlKind::kEntry, kWinNvCritValue, &loc_.VALOR, "@N14.2", "Valor :", t1);
    Add(ControlKind::kEntry, kWinNvCritFactor, &loc_.FACTOR, "@N-13.6", "Factor :", t1);
    Add(ControlKind::kEntry, kWinNvCritValue2, &loc_.VALOR2, "@N14.2", "Valor 2 :", t1);
    Add(ControlKind::kCheck, kWinNvCritHours, &loc_.GRB_HRS, "", "Grabar Horas ?", t1);
    // Bound to GLO rather than to loc_, so the choice is not reset when the window opens, and
    // Inputs reads it back from GLO.
    Add(ControlKind::kCheck, kWinNvCritOnlyHours, &g.SOLHRS, "", "Solo Horas ?", t1);
    Add(ControlKind::kEntry, "?LOC:AREA", &loc_.AREA, "@s20", "Area :", t1);
    w.Add(ControlKind::kButton, "?BUTTON10", t1).text = "...";
    // The conditions are children of this group, which lets CONTROLES_POR_TIPO hide them through
    // one label for types F and U.
    Control& group = w.Add(ControlKind::kGroup, "?GROUP1", t1);
    group.text = "Condicionamientos";
    int g1 = group.id();
    Add(ControlKind::kEntry, kWinNvCritShift, &loc_.TURNO_N, "@s2", "Turno :", g1);
    w.Add(ControlKind::kButton, "?CallLookup", g1).text = "...";
    Add(ControlKind::kEntry, kWinNvCritDepartment, &loc_.DPTO_N, "@s4", "Departamento :", g1);
    w.Add(ControlKind::kButton, "?BUTTON9", g1).text = "...";
    Add(ControlKind::kEntry, kWinNvCritGrouping, &loc_.AGRUP_TRA_01, "@s20", "Agrupacion de Empleados :", g1);
    Add(ControlKind::kEntry, kWinNvCritGroupingValue, &loc_.DATO_01, "@s20", "Dato ", g1);
    w.Add(ControlKind::kButton, "?CallLookup:3", g1).text = "...";
    Add(ControlKind::kEntry, "?LOC:REL_LABORAL", &loc_.REL_LABORAL, "@s2", "Relacion Laboral :", g1);
    w.Add(ControlKind::kButton, "?CallLookup:5", g1).text = "...";
    Add(ControlKind::kEntry, "?LOC:TP_CONTR", &loc_.TP_CONTR, "@s2", "Tipo de Contrato :", g1);
    w.Add(ControlKind::kButton, "?CallLookup:4", g1).text = "...";
    Add(ControlKind::kEntry, "?LOC:REL_SINDICAL", &loc_.REL_SINDICAL, "@s2", "Relacion Sindical :", g1);
    w.Add(ControlKind::kButton, "?CallLookup:6", g1).text = "...";
    Add(ControlKind::kCheck, kWinNvCritAssociationConcept, &loc_.INDCPTASC, "",
        "Tener en Cuenta el Concepto de la Asociacion ?", g1);
    Add(ControlKind::kEntry, kWinNvCritAssociation, &loc_.ASOCIACION, "@s4", "Asociacion :", g1);
    w.Add(ControlKind::kButton, "?BUTTON7", g1).text = "...";

    // The entries of this tab start with the values from LEER_VARIABLES and may be overwritten for
    // this run. The window does not write the edits back to the user variables.
    Control& tab2 = w.Add(ControlKind::kTab, "?Tab2", sheet.id());
    tab2.text = "Variables de Usuario";
    int t2 = tab2.id();
    Add(ControlKind::kEntry, kWinNvCritDebug, &loc_.DEBUG, "@N1",
        "Visualizar la Generacion de Novedades  ===> Vepa:WinNvCritDebug", t2);
    Add(ControlKind::kEntry, "?LOC:AGRCPTNVNP", &loc_.AGRCPTNVNP, "@S4",
        "Agrupacion de Novedades de Propinas Manuales ===> Vepa:AgrCptNvnP", t2);
    Add(ControlKind::kEntry, "?LOC:AGRUP_HORAS", &loc_.AGRUP_HORAS, "@s20",
        "Agrupacion de Horas Pagadas Propina Especial ===> Vepa:AgrCptHrs", t2);
    Add(ControlKind::kEntry, "?LOC:CPTO_PROP", &loc_.CPTO_PROP, "@s4",
        "Concepto de Propina Especial ===> Vepa:CptPropE", t2);
    Add(ControlKind::kEntry, "?LOC:HORASFIJO", &loc_.HORASFIJO, "@N6",
        "'Horas para empleados de salario fijo ===> Vepa:SalfijoHrs", t2);
    Add(ControlKind::kEntry, "?LOC:ARCHIVO", &loc_.ARCHIVO, "@s255", "Ruta Archivo ===> Vepa:Archivo ", t2);
    Add(ControlKind::kEntry, "?KORU:SOLOPRDABIERTOS", &loc_.SOLOPRDABIERTOS, "@S4",
        "Para Propinas Solo Ver Periodos Abiertos ===>  Koru:SoloPrdAbiertos ", t2);
    Add(ControlKind::kEntry, "?LOC:AGRCPTASE", &loc_.AGRCPTASE, "@S4",
        "Agrupacion de Conceptos de Propinas Asociaciones ===> Vepa:AgrCptASE", t2);
    Add(ControlKind::kEntry, "?LOC:DIVPROPINAS", &loc_.DIVPROPINAS, "@N12.2",
        "Divisor de Propinas  ===> Vepa:DivPropinas", t2);

    w.Add(ControlKind::kButton, std::string(kWinNvCritAccept)).text = "Aceptar";
    w.Add(ControlKind::kButton, std::string(kWinNvCritCancel)).text = "Cancelar";
    // Bound to the global counter, which Accept sets back to 0 once the run returns.
    Control& progress = w.Add(ControlKind::kProgress, "?GLO:TREG");
    progress.use = &g.TREG;
  }

  // Each row pairs the entry and button labels with the field, table, key and code they work on.
  // The last number is the width copied back: 2 for the two-character codes, 0 for a code taken
  // whole. The association row is added last because its table varies.
  std::vector<ConditionLookup> Lookups() {
    ConditionTables& t = codes_;
    std::vector<ConditionLookup> out = {
        {kWinNvCritShift, "?CallLookup", &loc_.TURNO_N, &t.tur.file(), &t.tur.buffer().TURLLAVE,
         &t.tur.buffer().TURNO, 1, "", 2},
        {kWinNvCritGrouping, "?CallLookup:3", &loc_.AGRUP_TRA_01, &t.agr.file(), &t.agr.buffer().AGRLLAVE,
         &t.agr.buffer().AGRUPACION, 2, "", 0},
        {"?LOC:REL_LABORAL", "?CallLookup:5", &loc_.REL_LABORAL, &t.rel.file(), &t.rel.buffer().RELLLAVE,
         &t.rel.buffer().REL_LABORAL, 3, "", 2},
        {"?LOC:TP_CONTR", "?CallLookup:4", &loc_.TP_CONTR, &t.ctb.file(), &t.ctb.buffer().CTBLLAVE,
         &t.ctb.buffer().TP_CONTR, 4, "", 2},
        {"?LOC:REL_SINDICAL", "?CallLookup:6", &loc_.REL_SINDICAL, &t.rsi.file(), &t.rsi.buffer().RSILLAVE,
         &t.rsi.buffer().REL_SINDICAL, 5, "", 2},
    };
    // The association: of the generation concept (ASCP) or any (ASO).
    if (loc_.INDCPTASC.value() == 1) {
      // The concept has to be in the buffer before TakeCode fetches by this key, since TakeCode
      // itself fills in only the association code.
      t.ascp.buffer().CONCEPTO = loc_.CONCEPTO.value();
      out.push_back({kWinNvCritAssociation, "?BUTTON7", &loc_.ASOCIACION, &t.ascp.file(),
                     &t.ascp.buffer().ASCPLLAVE, &t.ascp.buffer().ASOCIACION, 0, "JA3:SLCASC", 0});
    } else {
      out.push_back({kWinNvCritAssociation, "?BUTTON7", &loc_.ASOCIACION, &t.aso.file(),
                     &t.aso.buffer().ASOLLAVE, &t.aso.buffer().ASOCIACION, 0, "JU2:BRWASO", 0});
    }
    return out;
  }

  // A typed code is looked up in its table; a missing one opens the lookup,
  // and a cancelled lookup puts the focus back on the field. The button
  // opens the lookup at once.
  int TakeCode(const ConditionLookup& c, bool button) {
    // Pressing the button does not accept the entry, so the screen is copied to the fields first;
    // otherwise the lookup would start from an older value.
    if (button) Update();
    Control* entry = window().Get(Feq(c.entry));
    bool required = entry && entry->required;
    // An optional condition may be left blank, meaning no lookup and no message. A missing control
    // counts as not required.
    if (!button && Blank(c.value->value()) && !required) return AfterCode(c);
    c.code->SetText(Clip(c.value->value()));
    // A typed code found in the table is accepted as it stands. Otherwise the buffer still holds
    // it as the starting point for the lookup below.
    if (!button && c.file->TryFetch(*c.key) == kLevelBenign) return AfterCode(c);
    uint8_t response;
    if (c.number) {
      response = Run(c.number, request::kSelect);
    } else {
      // The window's own Response is restored after the call, so the answer of the lookup does not
      // become the result of this window. The global response is zeroed first, so that an earlier
      // completion is not taken for this one.
      uint8_t saved = Response;
      thread().GlobalRequest = request::kSelect;
      thread().GlobalResponse = 0;
      module().procedures().Call(thread(), c.procedure);
      response = thread().GlobalResponse;
      Response = saved;
    }
    if (response == response::kCompleted) {
      // The code is cut by characters, not bytes, so a multibyte letter is not split: with width
      // 2, "ABC" gives "AB", and with width 0 it stays "ABC".
      std::string code = Clip(c.code->Text());
      *c.value = c.width > 0 ? Utf8Prefix(code, static_cast<size_t>(c.width)) : code;
    } else if (!button) {
      // Leaving here skips AfterCode and keeps the rejected text in the field for correction. A
      // lookup cancelled from the button falls through instead and leaves the value as it was.
      if (entry) window().Select(entry->id());
      return kLevelBenign;
    }
    return AfterCode(c);
  }

  // The area and the department are structure values, checked through the
  // criteria row of their kind: in DTX when the kind is kept per company,
  // in DTS otherwise. Without that row the typed value stays unchecked.
  int TakeStructureValue(Field& value, std::string_view label, std::string_view kind, bool button) {
    if (button) Update();
    Control* entry = window().Get(Feq(label));
    if (!button && Blank(value.Text()) && !(entry && entry->required)) return kLevelBenign;
    model::QCL& qcl = module().QCL_BUFFER;
    Queue& queue = module().QCL;
    // The search stops on the matching row itself, so the queue buffer still holds that row when
    // DESDE is changed and Put writes it back. Reading another row in between would redirect the
    // change.
    size_t row = 0;
    for (size_t i = 1; i <= queue.Records() && row == 0; ++i)
      if (queue.Get(i) && Clip(qcl.CLASIFICA.value()) == kind) row = i;
    if (row == 0) return kLevelBenign;
    qcl.DESDE = Clip(value.Text());
    bool cancelled = false;
    model::GLO& g = module().GLO;
    g.INDICE = qcl.CLASIFICA.value();
    bool per_company = qcl.IND_CIA.value() != 0;
    ConditionTables& t = codes_;
    bool found = false;
    if (!button) {
      if (per_company) {
        model::DTX& dtx = t.dtx.buffer();
        // Cleared before the key is filled, so no part of a previously read record is left in the
        // buffer for the fetch.
        dtx.Clear();
        dtx.COMPANIA = g.CIAUSR.value();
        dtx.INDICE = qcl.CLASIFICA.value();
        dtx.CODIGO = qcl.DESDE.value();
        found = t.dtx.file().TryFetch(dtx.DTXLLAVE) == kLevelBenign;
      } else {
        model::DTS& dts = t.dts.buffer();
        dts.Clear();
        dts.INDICE = qcl.CLASIFICA.value();
        dts.CODIGO = qcl.DESDE.value();
        found = t.dts.file().TryFetch(dts.DTSLLAVE) == kLevelBenign;
      }
    } else if (per_company) {
      // The button fills the same key fields but fetches nothing: `found` stays false, and the
      // browse opens even when the typed code exists.
      t.dtx.buffer().Clear();
      t.dtx.buffer().COMPANIA = g.CIAUSR.value();
      t.dtx.buffer().INDICE = qcl.CLASIFICA.value();
      t.dtx.buffer().CODIGO = qcl.DESDE.value();
    } else {
      t.dts.buffer().Clear();
      t.dts.buffer().INDICE = qcl.CLASIFICA.value();
      t.dts.buffer().CODIGO = qcl.DESDE.value();
    }
    if (!found) {
      uint8_t saved = Response;
      thread().GlobalRequest = request::kSelect;
      thread().GlobalResponse = 0;
      module().procedures().Call(thread(), per_company ? "YOVAN:BRWDTX" : "YOVAN:BRWDTS");
      // Response can be restored before the test below because the answer is read from the
      // thread's GlobalResponse, not from Response.
      Response = saved;
      if (thread().GlobalResponse == response::kCompleted) {
        qcl.DESDE = per_company ? t.dtx.buffer().CODIGO.value() : t.dts.buffer().CODIGO.value();
      } else {
        cancelled = true;
      }
    }
    // Runs after a cancel as well: the criteria row then keeps the typed text, just as the field
    // does.
    queue.Put();
    if (cancelled && !button) {
      if (entry) window().Select(entry->id());
      return kLevelBenign;
    }
    // Reached with a found code, a chosen one, or a button lookup that was cancelled; in the last
    // case DESDE is still the typed text, now without trailing blanks.
    value.SetText(qcl.DESDE.value());
    window().Display();
    return kLevelBenign;
  }

  // The grouping's value comes from the grouping-value row in its buffer.
  int AfterCode(const ConditionLookup& c) {
    if (c.entry == kWinNvCritGrouping) loc_.DATO_01 = codes_.agd.buffer().DATO.value();
    window().Display();
    return kLevelBenign;
  }

  void Show(std::string_view label, bool shown) {
    // Buttons, check boxes and groups have no prompt control, so a label that is not in the window
    // is skipped; "?BUTTON10:PROMPT" is one such case.
    for (const std::string& l : {std::string(label), std::string(label) + ":PROMPT"})
      if (Control* c = window().Get(Feq(l))) c->SetHidden(!shown);
  }

  // CONTROLES_POR_TIPO: which fields the type uses.
  void CONTROLES_POR_TIPO() {
    std::string type = Upper(Clip(loc_.TIPONVN.value()));
    // Remembered for PIDE_CLASIFICACION, which runs on a later event and asks for a classification
    // only for these two types.
    ind_clasif_ = type == "F" || type == "U";
    // Exactly one of the four flags is true. With "U", for example, the value, factor and second
    // value are shown, while the days, both hour boxes, the area and the conditions are hidden.
    // The contents of hidden fields are left alone.
    bool n = type == "N", e = type != "N" && type != "F" && type != "U", f = type == "F", u = type == "U";
    Show(kWinNvCritDays, n);
    Show(kWinNvCritValue, !f);
    Show(kWinNvCritFactor, !e);
    Show(kWinNvCritValue2, n || u);
    Show(kWinNvCritHours, n);
    Show(kWinNvCritOnlyHours, n || e);
    Show("?LOC:AREA", e);
    Show("?BUTTON10", e);
    Show("?GROUP1", n || e);
    Show(kWinNvCritAssociationConcept, n);
    Show(kWinNvCritAssociation, n);
    Show("?BUTTON7", n);
    Show("?LOC:AGRCPTNVNP", e);
    Show("?LOC:AGRCPTASE", e);
    window().Display();
  }

  // PIDE_CLASIFICACION: F and U runs ask for the employee classification
  // each time the factor is accepted.
  void PIDE_CLASIFICACION() {
    model::GLO& g = module().GLO;
    // Cleared before the type is examined, so accepting the factor under N or E also drops a
    // condition left by an earlier classification under F or U.
    g.ORDEN = "";
    g.FILTRADO = "";
    if (!ind_clasif_) return;
    // The classification starts from an empty queue, without the rows that CREA_CRITERIOS put
    // there.
    module().QCL.Free();
    uint8_t response =
        RunByName(kClassificationProcedure, request::kSelect, {std::string(kClassificationEntity)});
    if (response != response::kCompleted) {
      // A cancel does not stop the user: the message announces a process without classification,
      // and the window stays open for Accept.
      Message(std::string(kClassificationCancelled), std::string(kClassificationCancelledCaption),
              MessageIcon::kQuestion);
      // Cleared a second time because the cancelled procedure may already have set them; a
      // half-made condition must not reach the run.
      g.ORDEN = "";
      g.FILTRADO = "";
    }
  }

  int Accept() {
    // Copies the screen to the fields, so the checks and Inputs see text that was typed but not
    // yet accepted.
    Update();
    if (Blank(loc_.ASOCIACION.value()) && Blank(loc_.CONCEPTO.value())) {
      Message(std::string(kNoConcept), "", MessageIcon::kQuestion);
      // An empty concept ends the window because it came from GLO and has no entry here. The
      // missing amount below differs: the user can supply it, so the window stays and the focus
      // moves to the value.
      window().Post(event::kCloseWindow);
      return kLevelFatal;
    }
    // One positive amount is enough, and an association replaces all of them. The second value
    // does not count: with VALOR2 at 50 and the rest at 0, the message appears.
    if (!(loc_.FACTOR > 0 || loc_.DIAS.value() > 0 || loc_.VALOR.value() > 0 ||
          !Blank(loc_.ASOCIACION.value()))) {
      Message(std::string(kNoValue), "", MessageIcon::kQuestion);
      Select(kWinNvCritValue);
      return kLevelBenign;
    }
    // A clerk who holds none of the rights may look, but not generate.
    if (rights_sum() == 0) {
      Message(std::string(kNoRights), std::string(kAttention), MessageIcon::kQuestion);
      return kLevelBenign;
    }
    CriteriaInputs inputs = Inputs();
    // The run gets this window; PROCESO_WEB passes nullptr in the same place, so code reached from
    // PROCESO has to allow for both.
    CriteriaRun run(module(), thread(), conn_, this, inputs);
    run.PROCESO();
    module().GLO.TREG = 0;
    window().Display();
    // One run per opening: the close is posted as soon as PROCESO returns, so changed values need
    // the window to be opened again.
    window().Post(event::kCloseWindow);
    return kLevelBenign;
  }

  void Select(std::string_view label) {
    if (Control* c = window().Get(Feq(label))) window().Select(c->id());
  }

  // Copies all the fields whatever the type, hidden ones included, so choosing what applies to a
  // type is left to the run. Several codes are clipped here and others keep their stored text;
  // watch for that when comparing them.
  CriteriaInputs Inputs() {
    CriteriaInputs in;
    in.tiponvn = loc_.TIPONVN.value();
    in.concepto = Clip(loc_.CONCEPTO.value());
    in.valor = loc_.VALOR.value();
    in.valor2 = loc_.VALOR2.value();
    in.dias = loc_.DIAS.value();
    in.factor = loc_.FACTOR;
    in.grabar_horas = loc_.GRB_HRS.value() == 1;
    in.solo_horas = module().GLO.SOLHRS.value() == 1;
    in.turno = loc_.TURNO_N.value();
    in.dpto = loc_.DPTO_N.value();
    in.agrupacion = loc_.AGRUP_TRA_01.value();
    in.dato = loc_.DATO_01.value();
    in.rel_laboral = loc_.REL_LABORAL.value();
    in.rel_sindical = loc_.REL_SINDICAL.value();
    in.tp_contr = loc_.TP_CONTR.value();
    in.asociacion = loc_.ASOCIACION.value();
    in.concepto_asociacion = loc_.INDCPTASC.value() != 0;
    in.debug = loc_.DEBUG.value() != 0;
    in.remision = loc_.REMISION.value();
    in.cpt_val_nvn = loc_.CPTVALNVN.value();
    in.tipcal = loc_.TIPCAL.value();
    in.tipau = loc_.TIPAU.value();
    in.agrupau = loc_.AGRUPAU.value();
    in.tipcld = loc_.TIPCLD.value();
    in.agrupac = loc_.AGRUPAC.value();
    in.varemv = loc_.VAREMV.value();
    // Passed on as text such as the default "N", unlike the check boxes above, which become true
    // or false.
    in.solo_periodos_abiertos = loc_.SOLOPRDABIERTOS.value();
    in.cpto_prop = Clip(loc_.CPTO_PROP.value());
    in.div_propinas = loc_.DIVPROPINAS.value();
    in.agr_cpt_nvn_p = loc_.AGRCPTNVNP.value();
    in.redondeo = loc_.REDONDEO.value();
    in.area = Clip(loc_.AREA.value());
    in.agrup_horas = Clip(loc_.AGRUP_HORAS.value());
    in.horas_fijo = loc_.HORASFIJO.value();
    in.archivo = Clip(loc_.ARCHIVO.value());
    return in;
  }

  // PROCESO_WEB: the unattended run, with the values of the action record.
  void PROCESO_WEB() {
    model::ModuleGlobals& k = module().KORU;
    // The same right that Accept demands, but with nobody to answer a message the refusal goes to
    // the log.
    if (rights_sum() == 0) {
      AppendLine(std::string(kNoRights));
      return;
    }
    // Starts from the fields as LEER_VARIABLES left them; the action record then replaces the
    // value and the type. Nothing on this path fills the condition fields, such as the shift or
    // the department.
    CriteriaInputs in = Inputs();
    in.valor = k.PARAM_VALOR.value();
    in.tiponvn = Clip(k.PARAM_TIPO.value());
    // The concept is the one held by Vepa:CptPropE, whose default is empty, because CONCEPTO is
    // set on the dialog path alone.
    in.concepto = Clip(loc_.CPTO_PROP.value());
    in.debug = true;
    std::string type = Upper(Clip(in.tiponvn));
    if (type == "U") {
      // Type U has its own pair of parameters, which replace the general value taken above. For
      // type F the general value stays and is also used as the factor: 1.5 gives valor 1.5 and
      // factor 1.5.
      in.valor = k.PARAM_VALOR_U.value();
      in.valor2 = k.PARAM_VALOR2_U.value();
    }
    // A factor run writes the record's value as the factor.
    if (type == "F") in.factor = k.PARAM_VALOR.value();
    CriteriaRun run(module(), thread(), conn_, nullptr, in);
    run.PROCESO();
  }

  void AppendLine(const std::string& line) { module().AddLogLine(line); }

  void LEER_VARIABLES() {
    static const UserVariable kVariables[] = {
        {"Vepa:AgrCptNvnP", "Agrupacion de Novedades de Propinas Manuales", "Alfanumerica", ""},
        {"Vepa:AgrCptASE", "Agrupacion de conceptos de Propinas por Asociaciones", "Alfanumerica", ""},
        {"Vepa:DivPropinas", "Divisor de Propinas", "Numerica", "100"},
        {"Vepa:AgrCptHrs", "Agrupacion de Horas Pagadas Propina Especial", "Alfanumerica", ""},
        {"Vepa:CptPropE", "Concepto de Propina Especial", "Alfanumerica", ""},
        {"Vepa:Archivo", "Ruta Archivo", "Alfanumerica", ".\\PropTemporal.txt"},
        {"Vepa:SalfijoHrs", "Horas para empleados de salario fijo ", "Numerica", "192"},
        {"Vepa:Remision", "REMISION Para permitir Liquidar Retirados POR propinas ", "Alfanumerica", "RET"},
        {"Vepa:CptValNVN", "CONCEPTO de Propinas AL CUAL SE LE hace validacion de NVN ", "Alfanumerica",
         "0308"},
        {"Koru:SoloPrdAbiertos", "Para Propinas Solo Ver Periodos Abiertos ", "Alfanumerica", "N"},
        {"Vepa:WinNvCritDebug", "Visualizar la Generacion de Novedades segun Criterios", "Numerica", "0"},
        {"Koru:Redondeo", "Para redondear las Novedades segun criterios ", "Alfanumerica", ""},
        {"Koru:TipCal", "Tipo de Calculo Utilidades", "Alfanumerica", ""},
        {"Koru:TipAu", "Tipo Ausencias a Restar", "Alfanumerica", ""},
        {"Koru:AgrupAU", "Agrupacion Ausencias", "Alfanumerica", ""},
        {"Koru:TipCld", "Revisa Ausencias APE", "Alfanumerica", "C"},
        {"Koru:AgrupAC", "Agrupacion Acumulados", "Alfanumerica", ""},
        {"Koru:VarEMV", "Variable Trabajador", "Alfanumerica", "Koru:Depen"},
    };
    // Paired with kVariables by position, 18 entries in each: index 6 is Vepa:SalfijoHrs and
    // HORASFIJO. A variable added or moved in one list must be moved likewise in the other, since
    // the loop counts only kVariables and a shorter list here would be read past its end.
    Field* fields[] = {&loc_.AGRCPTNVNP, &loc_.AGRCPTASE,       &loc_.DIVPROPINAS, &loc_.AGRUP_HORAS,
                       &loc_.CPTO_PROP,  &loc_.ARCHIVO,         &loc_.HORASFIJO,   &loc_.REMISION,
                       &loc_.CPTVALNVN,  &loc_.SOLOPRDABIERTOS, &loc_.DEBUG,       &loc_.REDONDEO,
                       &loc_.TIPCAL,     &loc_.TIPAU,           &loc_.AGRUPAU,     &loc_.TIPCLD,
                       &loc_.AGRUPAC,    &loc_.VAREMV};
    model::GLO& g = module().GLO;
    model::ZEB& zeb = module().ZEB;
    // The user comes from ZEB; the company is the one in GLO when it is filled, and otherwise the
    // one in ZEB.
    VariableOwner owner{Clip(zeb.USUARIO.value()),
                        Blank(g.COMPANIA.value()) ? Clip(zeb.COMPANIA.value()) : Clip(g.COMPANIA.value())};
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      const UserVariable& v = kVariables[i];
      std::string value =
          LEERVSV(conn_, owner, v.key, v.description, v.type, v.default_value, thread().errors());
      // LEERVSV returns text for both kinds, so a numeric variable is converted first: the default
      // "192" is stored in HORASFIJO as 192.
      if (v.type == "Numerica")
        fields[i]->SetNumber(AsNumber(value));
      else
        fields[i]->SetText(value);
    }
  }

  void CREA_CRITERIOS() {
    // Emptied first, so that rows from an earlier use do not mix with the new ones and get matched
    // by TakeStructureValue.
    module().QCL.Free();
    O_CREARQCL(conn_, module().GLO, module().QCL_BUFFER, module().QCL, kCriteriaEntity, thread().errors());
  }

  // Not owned: it is the thread's connection, and it must stay open for as long as the window and
  // its runs use it.
  Connection& conn_;
  ConditionTables codes_;
  Locals loc_;
  // Written by CONTROLES_POR_TIPO alone; false agrees with the type N that Init sets.
  bool ind_clasif_ = false;
};

}  // namespace

// Entry point of the window. Without a connection it answers cancelled and builds nothing, because
// the window holds the connection by reference and needs a real one. Otherwise the caller receives
// the window's own response through the thread.
void VepaWinNvCrit(Module& module, ThreadContext& thread) {
  Connection* conn = thread.connection();
  if (!conn) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  CriteriaWindow window(module, thread, *conn);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
