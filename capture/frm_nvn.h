// Vepa:FrmNVN, the novelty form: one novelty row for the request in
// GlobalRequest (insert, change, delete or view), opened on its caller's
// thread with the employee, the period and (but for an insert) the novelty
// in the buffers the caller lent. An insert is primed from the payroll
// context and the employee; each accepted field is checked against its
// table; "Aceptar" completes the row (operation code, consecutive number,
// other-currency value, agreement concept) and stores it; closing the form
// writes the audit trail of the table when auditing is on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/cost_dimensions.h"
#include "frame/module.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/ahe.h"
#include "model/are.h"
#include "model/axe.h"
#include "model/cco.h"
#include "model/cns.h"
#include "model/cnv.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/cptv.h"
#include "model/dpt.h"
#include "model/emp.h"
#include "model/empv.h"
#include "model/empz.h"
#include "model/lib.h"
#include "model/mnd.h"
#include "model/mndc.h"
#include "model/msp.h"
#include "model/nom.h"
#include "model/nvn.h"
#include "model/ofi.h"
#include "model/plt.h"
#include "model/tur.h"
#include "model/wad.h"
#include "platform/classlib/window_resize_class.h"

namespace koru {

// The exported name, which is also the procedure key, and the title.
inline constexpr std::string_view kFrmNvnProcedure = "Vepa:FrmNVN";
inline constexpr std::string_view kFrmNvnTitle = "Registrar Novedades de Nómina por Horas";

// The width of a row image of the audit trail.
inline constexpr size_t kNoveltyImageWidth = 1500;

// Runs the form on the calling thread; GlobalResponse holds its answer.
void VepaFrmNVN(Module& module, ThreadContext& thread);

// The row image handed to the audit trail: every column of the record in
// record order, each at a fixed width, blank-padded to kNoveltyImageWidth.
std::string NoveltyImage(const model::NVN& row);

// The tables of one open form, on its thread: the caller's buffers where it
// lent them (EMP, CPR, NVN, and those the hub lends), its own otherwise.
struct NoveltyFormTables {
  NoveltyFormTables(Module& module, ThreadContext& thread, Connection& conn) : set(module, thread, conn) {}

  // Every buffer is lent to the lists the form opens on its thread.
  TableSet set;
  // Opened through their relation managers, in this order.
  ThreadTable<model::ARE> are{set, kTableRelation | kTableLent};
  ThreadTable<model::CCO> cco{set, kTableRelation | kTableLent};
  ThreadTable<model::DPT> dpt{set, kTableRelation | kTableLent};
  ThreadTable<model::EMPZ> empz{set, kTableRelation | kTableLent};
  // A rate opens with its rows by date.
  ThreadTable<model::MNDC> mndc{set, kTableLent};
  ThreadTable<model::MND> mnd{set, kTableRelation | kTableLent, {&mndc}};
  ThreadTable<model::NVN> nvn{set, kTableRelation | kTableLent};
  ThreadTable<model::TUR> tur{set, kTableRelation | kTableLent};
  // Used.
  ThreadTable<model::EMP> emp{set, kTableFile | kTableLent};
  ThreadTable<model::CPT> cpt{set, kTableFile | kTableLent};
  ThreadTable<model::MSP> msp{set, kTableFile | kTableLent};
  ThreadTable<model::OFI> ofi{set, kTableFile | kTableLent};
  ThreadTable<model::WAD> wad{set, kTableFile | kTableLent};
  ThreadTable<model::PLT> plt{set, kTableFile | kTableLent};
  ThreadTable<model::CPR> cpr{set, kTableFile | kTableLent};
  ThreadTable<model::NOM> nom{set, kTableFile | kTableLent};
  ThreadTable<model::CPTV> cptv{set, kTableFile | kTableLent};
  ThreadTable<model::EMPV> empv{set, kTableFile | kTableLent};
  ThreadTable<model::CNV> cnv{set, kTableFile | kTableLent};
  ThreadTable<model::AHE> ahe{set, kTableFile | kTableLent};
  ThreadTable<model::AXE> axe{set, kTableFile | kTableLent};
  ThreadTable<model::LIB> lib{set, kTableFile | kTableLent};
  ThreadTable<model::CNS> cns{set, kTableFile | kTableLent};
};

// The form's window object.
class NoveltyForm : public SecuredWindow {
 public:
  // The form's lookups by number, and the lists opened directly.
  static constexpr uint16_t kLookupAgreement = 1;
  static constexpr uint16_t kLookupAgreementEmployee = 2;
  static constexpr uint16_t kLookupConcept = 3;
  static constexpr uint16_t kLookupRate = 4;
  static constexpr uint16_t kLookupTrade = 5;
  static constexpr uint16_t kLookupShift = 6;
  static constexpr std::string_view kSlcCnvab = "NEB1X:SLCCNVAB";
  static constexpr std::string_view kBrwEmpz = "NEB1X:BRWEMPZ";
  static constexpr std::string_view kJu2SlcCpt = "JU2:SLCCPT";
  static constexpr std::string_view kBrwMnd = "JU2:BRWMND";
  static constexpr std::string_view kBrwOfi = "COMUN:BRWOFI";
  static constexpr std::string_view kBrwTur = "JA3:BRWTUR";
  static constexpr std::string_view kKoruSlcCpt = "Koru:SlcCPT";
  static constexpr std::string_view kSlcMsp = "Vepa:SLCMSP";
  static constexpr std::string_view kSlcAhe = "Vepa:SlcAHE";
  static constexpr std::string_view kSlcAxe = "Vepa:SLCaxE";
  static constexpr std::string_view kSlcWad = "COMUN:SLCWAD";

  // Messages and captions of the form and its field rules.
  static constexpr std::string_view kRetiredText = "Empleado Retirado";
  static constexpr std::string_view kRetiredCaption = "Revise";
  static constexpr std::string_view kOutOfRangeText = "Fecha no esta en rango";
  static constexpr std::string_view kOutOfRangeCaption = " Error de Grabacion";
  static constexpr std::string_view kRestrictionText = "Concepto No se Graba por Restriccion";
  static constexpr std::string_view kRestrictionCaption = "Atencion";
  static constexpr std::string_view kRestrictionInfoCaption = "Informativo ";
  static constexpr std::string_view kAgreementConceptText = "ESTE CONCEPTO NO SE GRABA PARA EL CONVENIO ";
  static constexpr std::string_view kNumberingText = "No se pudo tomar el consecutivo de la novedad.|";

  // The module key of the numbering service and the audited table.
  static constexpr std::string_view kNumberingModule = "VEPA";
  static constexpr std::string_view kAuditTable = "NVN";
  // The audit actions: the image before, then the row after an insert (1), a
  // change (2) or a delete (3), which are the request codes.
  static constexpr uint8_t kAuditBefore = 9;

  NoveltyForm(Module& module, ThreadContext& thread);
  ~NoveltyForm() override;

  int Init() override;
  int Kill() override;
  int PrimeUpdate() override;
  void PrimeFields() override;
  int TakeAccepted() override;
  int TakeCompleted() override;
  // The agreement list takes the novelty's year, month and period.
  uint8_t Run(uint16_t number, uint8_t request) override;
  using SecuredWindow::Run;

 private:
  model::NVN& nvn() { return tables_->nvn.buffer(); }
  model::GLO& glo() { return module().GLO; }
  bool WithAgreements();
  Connection& conn() { return tables_->nvn.file().connection(); }

  void DefineWindow();
  void LockForViewing();

  // Opening and priming.
  void CARGA_EMPV_CONVENIO();
  void VER_EMPZ();
  void VER_TABLAS_GENERALES();
  // A failed pass-through statement: the statement on the clipboard and the
  // stop prompt. False when the clerk chose to end the form.
  bool StatementFailed(std::string_view table_part, const std::string& statement);

  // The field rules.
  void CONFIGURA_CAMPOS();
  void VALIDA_RESTRICCION_CPT();
  void CARGA_LIBRANZA();
  void CALCULA_VALOR_MONEDA();
  void SELECCIONA_TGE();
  void VALIDA_TGE();
  // A lookup opened directly by name with the select request (the view
  // rules of Run hold for it too); answers the response.
  uint8_t CallList(std::string_view list, const ProcedureArgs& args = {});
  // Check-or-pick: a value that is typed (or required) is read by key; a
  // missing row opens the lookup. False when the lookup was cancelled: the
  // field is selected again.
  bool CheckOrPick(Field& value, Field& key_field, FileManager& file, const Key& key, uint16_t lookup);
  // Pick: the lookup with the field's value primed.
  void Pick(Field& value, Field& key_field, uint16_t lookup);
  int SelectAgain(std::string_view label);
  bool Required(std::string_view label);
  void SetRequired(std::string_view label, bool on);
  void ShowControls(const std::vector<std::string_view>& labels, bool shown);
  void Enable(std::string_view label, bool on);

  int TakeAgreement(bool by_button);
  int TakeConcept();
  int TakeConceptButton();
  int TakeAccount();
  void TakeAccountButton();
  void TakeLiquidationDate();
  int TakeCurrency();
  void TakeCurrencyButton();
  int TakeGeneralTable(std::string_view kind, Field& value, const std::string& table_code);
  void TakeGeneralTableButton(std::string_view kind, const std::string& table_code);
  int TakeDimension(const DimensionKind& kind, bool by_button);
  int TakeTrade(bool by_button);
  // The field of a general-table kind ("Labor", "Suerte", "Equipo" ...).
  Field* GeneralTableField(std::string_view kind);

  // The audit trail when the form closes.
  void WriteAuditTrail();

  std::unique_ptr<NoveltyFormTables> tables_;
  std::unique_ptr<CostDimensions> dimensions_;
  bool ended_ = false;  // the clerk ended the form at a stop prompt

  // Procedure data.
  std::string currency_option_;
  std::string remark_option_;
  double rate_at_open_ = 0;
  int agreement_row_ = 0;
  int agreement_employee_ = 0;
  std::string balance_module_;
  uint8_t reselect_ = 0;
  std::string labor_table_, plot_table_, equipment_table_;
  std::string tge_table_, tge_kind_, tge_error_;
  std::string audit_setting_;
  std::string before_image_;
  WindowResizeClass resizer_;
};

}  // namespace koru
