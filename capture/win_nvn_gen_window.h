// The fast entry window's objects, shared by its three source files: the
// window (opening, refresh, list: win_nvn_gen.cpp), its field capture
// (win_nvn_gen_capture.cpp) and its insert and row actions
// (win_nvn_gen_actions.cpp). Internal to the procedure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/cost_dimensions.h"
#include "capture/employee_lists.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/ahe.h"
#include "model/are.h"
#include "model/axe.h"
#include "model/cns.h"
#include "model/cnv.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/dpt.h"
#include "model/emp.h"
#include "model/empv.h"
#include "model/empz.h"
#include "model/emv.h"
#include "model/lib.h"
#include "model/msp.h"
#include "model/nvn.h"
#include "model/ofi.h"
#include "model/plt.h"
#include "model/vsv.h"
#include "model/wad.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/toolbar_class.h"

namespace koru::fast_entry {

// The label of the form buffer, a second buffer of the novelty table.
inline constexpr std::string_view kFormBufferLabel = "A_NVN";

// Controls the window's logic names.
inline constexpr std::string_view kAgreement = "?A_NVN:CONVENIO";
inline constexpr std::string_view kAgreementButton = "?Button26";
inline constexpr std::string_view kAgreementConcept = "?A_NVN:CPTCONVENIO";
inline constexpr std::string_view kEmployee = "?A_NVN:EMPLEADO";
inline constexpr std::string_view kEmployeeButton = "?Button8";
inline constexpr std::string_view kEmployeeName = "?LOC:EMPAPELLIDO_NOMBRE";
inline constexpr std::string_view kConsecutive = "?A_NVN:CNSEMPZ";
inline constexpr std::string_view kConsecutiveButton = "?Button27";
inline constexpr std::string_view kConcept = "?A_NVN:CONCEPTO";
inline constexpr std::string_view kConceptButton = "?Button10";
inline constexpr std::string_view kConceptText = "?LOC:CPTDESCRIPCION";
inline constexpr std::string_view kSettlementDate = "?A_NVN:F_P_LIQ";
inline constexpr std::string_view kHours = "?A_NVN:HORAS";
inline constexpr std::string_view kValue = "?A_NVN:VALOR";
inline constexpr std::string_view kQuantity = "?A_NVN:CANTIDAD";
inline constexpr std::string_view kAccount = "?A_NVN:N_PRESTAMO";
inline constexpr std::string_view kAccountButton = "?Button22";
inline constexpr std::string_view kInstalment = "?A_NVN:CUOTA_P";
inline constexpr std::string_view kTrade = "?A_NVN:OFICIO";
inline constexpr std::string_view kTradeButton = "?Button23";
inline constexpr std::string_view kLabour = "?A_NVN:LABOR";
inline constexpr std::string_view kLabourButton = "?Button19";
inline constexpr std::string_view kPlot = "?A_NVN:SUERTE";
inline constexpr std::string_view kPlotButton = "?Button13";
inline constexpr std::string_view kEquipment = "?A_NVN:EQUIPO";
inline constexpr std::string_view kEquipmentButton = "?Button14";
inline constexpr std::string_view kPhoto = "?IMAGE1";
inline constexpr std::string_view kList = "?LIST";
inline constexpr std::string_view kQuery = "?Button18";
inline constexpr std::string_view kInsert = "?Button15";
inline constexpr std::string_view kChange = "?Button16";
inline constexpr std::string_view kDelete = "?Button17";
inline constexpr std::string_view kClose = "?Close";
inline constexpr std::string_view kPromptSuffixLabel = ":PROMPT";

// The procedures the window opens.
inline constexpr std::string_view kAgreementList = "NEB1X:SLCCNVAB";
inline constexpr std::string_view kAgreementEmployeeList = "Koru:SlcEMPV";
inline constexpr std::string_view kEmployeeList = "JU2:SLCEMPN";
inline constexpr std::string_view kConsecutiveList = "NEB1X:BRWEMPZ";
inline constexpr std::string_view kConceptList = "JU2:SLCCPT";
inline constexpr std::string_view kAgreementConceptList = "Koru:SlcCPT";
inline constexpr std::string_view kLoanList = "Vepa:SLCMSP";
inline constexpr std::string_view kSavingsList = "Vepa:SlcAHE";
inline constexpr std::string_view kAidList = "Vepa:SLCaxE";
inline constexpr std::string_view kTradeList = "COMUN:BRWOFI";
inline constexpr std::string_view kGeneralValueList = "COMUN:SLCWAD";
inline constexpr std::string_view kNoveltyForm = "Vepa:FrmNVN";
inline constexpr std::string_view kNoveltyQuery = "Vepa:SlcNVNgen";

// The window's state for one opening.
struct LOC : FieldGroup {
  LOC() : FieldGroup("LOC") {}
  CStringField NOMBRE{this, "NOMBRE", 46};
  StringField EMPAPELLIDO_NOMBRE{this, "EMPAPELLIDO_NOMBRE", 45};
  StringField CPTDESCRIPCION{this, "CPTDESCRIPCION", 40};
  CStringField FILTRO{this, "FILTRO", 10040};
  CStringField CONDICION_EMPLEADO{this, "CONDICION_EMPLEADO", 10040};
  CStringField SQL{this, "SQL", 10040};
  CStringField SALDO_MODULO{this, "SALDO_MODULO", 5};
  CStringField TGE_LABOR{this, "TGE_LABOR", 21};
  CStringField TGE_SUERTE{this, "TGE_SUERTE", 21};
  CStringField TGE_EQUIPO{this, "TGE_EQUIPO", 21};
  ByteField RESELECCIONA{this, "RESELECCIONA"};
  LongField ENCONTRO_EMPZ{this, "ENCONTRO_EMPZ"};
  LongField RESPUESTA_SELF{this, "RESPUESTA_SELF"};
  CStringField EMPLEADO_GUARDADO{this, "EMPLEADO_GUARDADO", 21};
  // The general-table request of VALIDA_TGE and SELECCIONA_TGE.
  CStringField TGE_TABLA{this, "TGE_TABLA", 21};
  CStringField TGE_CLASE{this, "TGE_CLASE", 21};
  CStringField TGE_ERROR{this, "TGE_ERROR", 6};
};

// The list's row: the visible columns, then the hidden fields.
struct ListRow : FieldGroup {
  ListRow() : FieldGroup("BRW1") {}
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField NOMBRE{this, "NOMBRE", 46};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 61};
  CStringField ENVIO{this, "ENVIO", 3};
  RealField HORAS{this, "HORAS"};
  RealField VALOR{this, "VALOR"};
  RealField CANTIDAD{this, "CANTIDAD"};
  DateField F_P_LIQ{this, "F_P_LIQ"};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  RealField NUMERO{this, "NUMERO"};
  CStringField ENVIO2{this, "ENVIO2", 3};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PERIODO{this, "PERIODO", 3};
  CStringField CONVENIO{this, "CONVENIO", 21};
  LongField CNSEMPZ{this, "CNSEMPZ"};
  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField TURNO{this, "TURNO", 5};
  CStringField HORARIO{this, "HORARIO", 5};
  CStringField OFICIO{this, "OFICIO", 21};
  CStringField CUENTA{this, "CUENTA", 14};
  CStringField DPTO{this, "DPTO", 21};
  CStringField MES_CONTABLE{this, "MES_CONTABLE", 3};
  CStringField N_PRESTAMO{this, "N_PRESTAMO", 13};
  CStringField CUOTA_P{this, "CUOTA_P", 4};
  CStringField OPERACION{this, "OPERACION", 2};
  CStringField LABOR{this, "LABOR", 5};
  CStringField SUERTE{this, "SUERTE", 9};
  CStringField EQUIPO{this, "EQUIPO", 9};
  DateField F_NOVEDAD{this, "F_NOVEDAD"};
  CStringField ANO_AJ{this, "ANO_AJ", 5};
  CStringField MES_AJ{this, "MES_AJ", 3};
  CStringField PERIODO_AJ{this, "PERIODO_AJ", 3};
  CStringField CPTO_ASOC{this, "CPTO_ASOC", 5};
  CStringField AREA{this, "AREA", 21};
  CStringField GRUPO{this, "GRUPO", 21};
  CStringField SUBGRUPO{this, "SUBGRUPO", 21};
  CStringField UBICACION{this, "UBICACION", 21};
  CStringField EMP_EMPLEADO{this, "EMP_EMPLEADO", 21};
  LongField CNSNVN{this, "CNSNVN"};
};

// The tables of the window on its thread. The lookups, the novelty form and
// the query work in the buffers marked lent.
struct Tables {
  Tables(Module& module, ThreadContext& thread, Connection& conn) : set(module, thread, conn) {}

  TableSet set;
  ThreadTable<model::AHE> ahe{set, kTableRelation | kTableLent};
  ThreadTable<model::ARE> are{set, kTableRelation};
  // The form buffer: a second buffer of NVN, never written itself.
  ThreadTable<model::NVN> a_nvn{set, kTableRelation, {}, kFormBufferLabel};
  ThreadTable<model::DPT> dpt{set, kTableRelation};
  ThreadTable<model::EMPZ> empz{set, kTableRelation | kTableLent};
  ThreadTable<model::NVN> nvn{set, kTableRelation | kTableLent};
  ThreadTable<model::VSV> vsv{set, kTableRelation};
  ThreadTable<model::EMP> emp{set, kTableFile | kTableLent};
  ThreadTable<model::CPT> cpt{set, kTableFile | kTableLent};
  ThreadTable<model::MSP> msp{set, kTableFile | kTableLent};
  ThreadTable<model::WAD> wad{set, kTableFile | kTableLent};
  ThreadTable<model::PLT> plt{set, kTableFile | kTableLent};
  ThreadTable<model::OFI> ofi{set, kTableFile | kTableLent};
  ThreadTable<model::AXE> axe{set, kTableFile | kTableLent};
  ThreadTable<model::EMPV> empv{set, kTableFile | kTableLent};
  ThreadTable<model::CNV> cnv{set, kTableFile | kTableLent};
  ThreadTable<model::LIB> lib{set, kTableFile | kTableLent};
  ThreadTable<model::EMV> emv{set, kTableFile | kTableLent};
  ThreadTable<model::CNS> cns{set, kTableFile};
  ThreadTable<model::CPR> cpr{set, kTableFile | kTableLent};
};

class FastEntryWindow;

// BRW1: the period's novelties of the form employee.
class NoveltyList : public BrowseClass {
 public:
  explicit NoveltyList(FastEntryWindow& window);
  int ValidateRecord() override;
  int Fetch(FillDirection direction, size_t count) override;
  void SetQueueRecord() override;

 private:
  FastEntryWindow& owner_;
  // The concept and employee rows, once a reading: a page's rows share a
  // few concepts and one employee. Made when the tables are open.
  std::unique_ptr<RowsReadOnce> concepts_read_, employees_read_;
};

class FastEntryWindow : public SecuredWindow {
 public:
  FastEntryWindow(Module& module, ThreadContext& thread);
  ~FastEntryWindow() override;

  int Init() override;
  int Kill() override;
  int TakeAccepted() override;
  int TakeEvent() override;

 private:
  friend class NoveltyList;

  model::GLO& glo() { return module().GLO; }
  model::NVN& form() { return tables_->a_nvn.buffer(); }
  Connection& connection() { return tables_->nvn.file().connection(); }
  // Agreement mode as the employee field reads it (= 1) and as the concept
  // field and VER_EMPZ read it (not 0).
  bool AgreementsOne();
  bool AgreementsOn();

  // --- the window (win_nvn_gen.cpp) --------------------------------------------
  void DefineWindow();
  void SetUpList();
  void ReadUserVariables();
  // A control by label; the window defines every label it names.
  Control& C(std::string_view label) { return window()[label]; }
  void ShowControls(const std::vector<std::string_view>& labels, bool shown);
  // "Consulta General" is enabled while the list's current row has an
  // employee.
  void EnableQuery();
  // The form's concept into the CPT buffer (cleared when there is none).
  void ReadFormConcept();

  // --- field capture (win_nvn_gen_capture.cpp) ---------------------------------
  // A lookup list opened by name with the select request; true when the
  // clerk chose a row (it is then in the lent buffer).
  bool Select(std::string_view list, const ProcedureArgs& args = {});
  // Whether an entry holds a value (a number: not 0) or is marked required.
  bool Wanted(std::string_view label);
  void RestoreRequest() { Request = opened_request_; }
  // Gives the control the focus and ends the event.
  int Reselect(std::string_view label);
  // The lookup pattern of a code field, steps (a) and (b): a value (or a
  // required field) is read by `key`; a missing row opens `list`, whose
  // chosen code goes into the field. False when the list was cancelled (the
  // focus is back on the field).
  bool LookupPattern(std::string_view label, Field& field, Field& key_field, FileManager& file,
                     const Key& key, std::string_view list, const ProcedureArgs& args = {});
  // The button pattern: the screen's values into the form, the key preset
  // with the field, the list, the chosen code into the field, the window's
  // response and request put back. True when a row was chosen.
  bool ButtonPattern(Field& field, Field& key_field, std::string_view list, const ProcedureArgs& args = {});

  int TakeEmployee();
  int TakeEmployeeButton();
  void EmployeeFollowUp();
  int TakeAgreement(bool button);
  int TakeConsecutive(bool button);
  int TakeConcept(bool button);
  int TakeAccount(bool button);
  int TakeTrade(bool button);
  int TakeDimension(std::string_view kind, std::string_view entry, bool button);
  int TakeGeneralTable(std::string_view kind, bool button);

  void VER_EMPZ();
  void MUESTRA_FOTO();
  void SELECCIONA_TGE();
  void VALIDA_TGE();
  void CARGA_LIBRANZA();
  void CONFIGURA_CAMPOS();
  void COPIA_DATOS_EMPLEADO();
  void VER_BOTONES();
  void LLAVE_PERIODO();
  void VER_TABLAS_GENERALES();
  void VALIDA_RESTRICCION_CPT();
  void FILTRO_NVN();
  // A refused pass-through statement: the stop prompt; a clerk who ends
  // the procedure closes this window, never the process.
  void ReportSqlError();
  // The general-table field of an upper-cased kind, and its width.
  CStringField* GeneralField(std::string_view kind);

  // --- insert and row actions (win_nvn_gen_actions.cpp) ------------------------
  int TakeInsert();
  void TakeChangeOrDelete(uint8_t request_code);
  void TakeQueryBefore();
  void TakeQueryAfter();
  // False when the row could not be numbered or written (the clerk was
  // told; the form keeps the row as typed).
  bool GRABA_NVN();
  void COMPLETA_ESTRUCTURAS();
  void REINICIA_FORMA();

  LOC loc_;
  ListRow row_;
  Queue list_queue_{row_};
  std::unique_ptr<Tables> tables_;
  std::unique_ptr<CostDimensions> dimensions_;
  NoveltyList list_;
  ToolbarClass toolbar_;
  uint8_t opened_request_ = 0;
  uint8_t may_insert_ = 0, may_change_ = 0, may_delete_ = 0;
  bool ended_ = false;
};

}  // namespace koru::fast_entry
