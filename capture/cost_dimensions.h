// The cost dimensions of a capture window (the novelty form, the fast entry
// window): which dimensions the company configured for the window's entity,
// their three controls (prompt, entry, lookup button), the check of a typed
// value against the structure values (DTS, per company DTX, under a parent
// value DTUP), the value lookups, the company of the per-company lookups
// (GLO:CIA_TRC) and the filling of a child dimension whose parent value
// admits exactly one child value. Each window holds its own instance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/lqcl.h"
#include "model/nvn.h"
#include "model/qldtup.h"
#include "platform/runtime/field.h"
#include "platform/runtime/queue.h"

namespace koru {

namespace model {
struct QDTUP;
}

class Module;
class ThreadContext;
class Window;

// The value lookups, opened by name on the window's thread with the select
// request and the lent DTS, DTX or DTUP buffer.
inline constexpr std::string_view kStructureValueList = "YOVAN:BRWDTS";
inline constexpr std::string_view kCompanyValueList = "YOVAN:BRWDTX";
inline constexpr std::string_view kChildValueList = "YOVAN:BRWDTUP";
// GLO:FILTRO_OTRO of the child-value lookup: this text followed by the kind
// as an SQL literal.
inline constexpr std::string_view kChildKindFilter = "INDICEHIJO = ";
// The trade: a parent or child kind of the pairs, filled as a child, never
// shown, hidden or made required here.
inline constexpr std::string_view kTradeKind = "Oficio";
// A dimension's prompt is named after its entry followed by this text, on
// both windows ("?NVN:CCOSTO:PROMPT", "?A_NVN:CCOSTO:PROMPT").
inline constexpr std::string_view kPromptSuffix = ":PROMPT";

// The window an instance serves. It fixes the bound entity ("NVN" or
// "A_NVN"), the control names, whether unconfigured dimensions are hidden,
// how the company-defining dimension shows on an insert, and the width of
// the field-name holder (21 or 20).
enum class DimensionWindow { kNoveltyForm, kFastEntry };

// One of the fourteen dimension kinds: the kind as the windows name it, the
// record field it fills, and its entry and lookup button on each window.
struct DimensionKind {
  std::string_view kind;
  std::string_view field;
  std::string_view form_entry, form_button;
  std::string_view fast_entry, fast_button;
};

inline constexpr DimensionKind kDimensionKinds[] = {
    {"Ccosto", "CCOSTO", "?NVN:CCOSTO", "?Button25", "?A_NVN:CCOSTO", "?Button30"},
    {"Division", "DIVISION", "?NVN:DIVISION", "?Button20", "?A_NVN:DIVISION", "?Button28"},
    {"SubDivision", "SUBDIVISION", "?NVN:SUBDIVISION", "?Button21", "?A_NVN:SUBDIVISION", "?Button29"},
    {"Nivel", "NIVEL", "?NVN:NIVEL", "?Button16", "?A_NVN:NIVEL", "?Button10:2"},
    {"Depto", "DPTO", "?NVN:DPTO", "?Button27", "?A_NVN:DPTO", "?Button24"},
    {"Area", "AREA", "?NVN:AREA", "?Button26", "?A_NVN:AREA", "?Button25"},
    {"Grupo", "GRUPO", "?NVN:GRUPO", "?Button10", "?A_NVN:GRUPO", "?Button20"},
    {"Subgrupo", "SUBGRUPO", "?NVN:SUBGRUPO", "?Button11", "?A_NVN:SUBGRUPO", "?Button11"},
    {"Ubicacion", "UBICACION", "?NVN:UBICACION", "?Button12", "?A_NVN:UBICACION", "?Button12"},
    {"Proyecto", "PROYECTO", "?NVN:PROYECTO", "?Button22", "?A_NVN:PROYECTO", "?Button31"},
    {"Sucursal", "SUC_CIA", "?NVN:SUC_CIA", "?Button19", "?A_NVN:SUC_CIA", "?Button32"},
    {"Seccion", "SECCION", "?NVN:SECCION", "?Button17", "?A_NVN:SECCION", "?Button33"},
    {"ClaseEmpleado", "CLASE_EMP", "?NVN:CLASE_EMP", "?Button18", "?A_NVN:CLASE_EMP", "?Button34"},
    {"Producto", "PRODUCTO", "?NVN:PRODUCTO", "?Button23", "?A_NVN:PRODUCTO", "?Button35"},
};

// The labels of a kind's three controls on a window.
struct DimensionControls {
  std::string prompt, entry, button;
};
DimensionControls ControlsOf(DimensionWindow window, const DimensionKind& kind);

// Kind names are equal without regard to letter case and trailing blanks.
bool SameKind(std::string_view a, std::string_view b);
// The form of a kind name that SameKind compares: upper case, no trailing blanks.
std::string KindKey(std::string_view kind);
// One of the fourteen kinds by name (as SameKind); nullptr for any other,
// the trade included.
const DimensionKind* FindDimensionKind(std::string_view kind);

// What a window's dimension entry gets from CheckEntry.
enum class DimensionCheck {
  kNotConfigured,  // no configuration row for the kind: taken as typed
  kAccepted,       // found, or chosen in the lookup (now in the entry)
  kRefused,        // the lookup was cancelled: the entry keeps the focus
};

class CostDimensions {
 public:
  // Binds the instance to the window's module and thread, its record buffer
  // (NVN for the form, A_NVN for the fast entry), its window (whose
  // controls are named as ControlsOf gives them; missing controls are
  // skipped) and its current request (read each time it is needed, so the
  // window's request member can be bound). All must outlive the instance.
  // The entity for the configuration is "NVN" or "A_NVN", after `which`.
  CostDimensions(Module& module, ThreadContext& thread, model::NVN& record, Window& window,
                 const uint8_t& request, DimensionWindow which);
  ~CostDimensions();
  CostDimensions(const CostDimensions&) = delete;
  CostDimensions& operator=(const CostDimensions&) = delete;

  DimensionWindow which() const { return which_; }
  std::string_view entity() const;

  // The operations. They act on the two queues, the current dimension in
  // the LQCL buffer, the bound record and the module's GLO globals.
  //
  // At opening: empties both queues, (fast entry) hides every dimension,
  // asks the configuration of the entity, loads it, loads the pairs, sets
  // the company and redisplays.
  void PREPARA_ESTRUCTURAS();
  // GLO:QCL's configured rows into LQCL, each shown; then empties GLO:QCL.
  void CARGA_LQCL();
  // GLO:QDTUP into QLDTUP (counting the child codes of each parent code and
  // child kind); marks the child dimensions that have several codes. When
  // GLO:QDTUP is empty, the pairs of the user's company in DTUP are read
  // instead (GLO:QDTUP itself is never written).
  void CARGA_QLDTUP();
  // Shows the current dimension's controls; its value comes from the record,
  // and a value present makes the entry required.
  void MUESTRA_ESTRUCTURA();
  // The initial company: GLO:CIAUSR, or the company-defining dimension's
  // value (fast entry insert: that dimension is shown alone).
  void INICIA_COMPANIA();
  // When the current dimension defines the company: GLO:CIA_TRC from the
  // record (GLO:CIAUSR when blank); on an insert, shows every dimension.
  void COMPANIA_ESTRUCTURA();
  // Checks LQCL:DESDE; a missing value opens the matching lookup; a
  // cancelled lookup sets the error flag.
  void VALIDA_ESTRUCTURA();
  // Lookup of a value into LQCL:DESDE; cancelled changes nothing.
  void SELECCIONA_ESTRUCTURA();
  void VALIDA_DTS();
  void SELECCIONA_DTS();
  // The current dimension's parent value (blank when it is not a child).
  void VALOR_PADRE();
  // Reads the record field named by the field-name holder into the parent
  // value.
  void EVALUA_CAMPO_PADRE();
  // With GLO:INDICE the kind just accepted and the parent value its value:
  // the company, then every child kind that has exactly one child code
  // under that value is written into the record. No cascade.
  void LLENA_HIJOS();
  // The current QLDTUP row's child code into the record.
  void ASIGNA_ESTRUCTURA();
  // Fast entry: hides all fourteen dimensions and frees them.
  void OCULTA_ESTRUCTURAS();
  // Shows the company-defining dimension.
  void MUESTRA_COMPANIA();
  void REINICIA_ESTRUCTURAS();

  // The window's contract, in one call each.
  //
  // Puts `kind` into LQCL:CLASIFICA and gets its configuration row into the
  // LQCL buffer; false when there is none (the buffer then holds the kind
  // alone, so that nothing of another dimension is taken for it).
  bool GetDimension(std::string_view kind);
  // An accepted entry of `kind`: when configured, checks its value and, when
  // not refused, writes the checked or chosen value back into `entry`.
  DimensionCheck CheckEntry(std::string_view kind, Field& entry);
  // A lookup button of `kind`: when configured, the lookup with the entry's
  // value, and the value back into `entry`. False when not configured.
  bool LookupEntry(std::string_view kind, Field& entry);
  // After an accept or a lookup of `kind` (or of the trade): GLO:INDICE :=
  // kind, parent value := value, LLENA_HIJOS.
  void FillChildren(std::string_view kind, std::string_view value);

  // The queues and the current dimension.
  model::LQCL& lqcl() { return lqcl_buffer_; }
  Queue& lqcl_queue() { return lqcl_; }
  model::QLDTUP& qldtup() { return qldtup_buffer_; }
  Queue& qldtup_queue() { return qldtup_; }
  // The parent value: input of LLENA_HIJOS, output of VALOR_PADRE.
  const std::string& parent_value() const { return parent_value_; }
  void set_parent_value(std::string_view value);
  // The dimension error flag: 1 after a check whose lookup was cancelled.
  int32_t error_flag() const { return error_; }
  bool failed() const { return error_ != 0; }

  // The bound record's field of a kind (the fourteen and the trade);
  // nullptr for any other.
  Field* RecordFieldOf(std::string_view kind) const;
  // The trimmed text of the bound record's field named "TABLE:FIELD" (or
  // "FIELD"), names compared without case; blank when none matches. The
  // name is only ever a field name, never evaluated.
  std::string FieldValue(std::string_view name) const;

 private:
  struct Tables;
  // Opens a value list with the select request; true when completed.
  bool Select(std::string_view list);
  bool FindRow(Queue& queue, const Field& field, std::string_view value);
  bool IsInsert() const;
  // The company's parent/child pairs from DTUP, for when the suite's queue
  // of them is empty.
  struct PairTexts {
    std::string parent_kind, parent_code, child_kind, child_code;
  };
  void LoadCompanyPairs(model::QDTUP& pair, std::vector<PairTexts>& pairs);
  void Show(const DimensionKind& kind);
  // The value lists' buffers primed at the current dimension (tables open):
  // DTX at the company's value, DTS at the structure's value, DTUP at the
  // parent/child pair. FindParent reads the parent value's row in DTS.
  void PrimeCompanyValue();
  void PrimeStructureValue();
  bool FindParent();
  void PrimeChildPair();
  // The child value list, filtered to the dimension's kind; true when the
  // clerk chose a value (then in the dimension's row).
  bool SelectChild();

  Module& module_;
  ThreadContext& thread_;
  model::NVN& record_;
  Window& window_;
  const uint8_t& request_;
  DimensionWindow which_;
  std::unique_ptr<Tables> tables_;

  model::LQCL lqcl_buffer_;
  Queue lqcl_{lqcl_buffer_};
  model::QLDTUP qldtup_buffer_;
  Queue qldtup_{qldtup_buffer_};
  std::string parent_value_;
  std::string parent_kind_;
  std::string field_name_;
  int32_t error_ = 0;
};

}  // namespace koru
