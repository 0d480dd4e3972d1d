/*
 * Decides which structure dimensions a novelty window shows, checks or looks up the value typed
 * for one, and fills record fields that follow from a parent value. PREPARA_ESTRUCTURAS comes
 * first: it builds lqcl_, the searchable dimensions, and qldtup_, the parent/child pairs with a
 * count of repeats. CheckEntry and LookupEntry then load one dimension into lqcl_buffer_ and work
 * on it there. The steps pass data through that buffer, parent_value_ and GLO fields instead of
 * arguments, so their order matters. Value lists hand back the chosen row through table buffers
 * lent for the length of the call.
 */
#include "capture/cost_dimensions.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "frame/module.h"
#include "frame/thread_table.h"
#include "model/dts.h"
#include "model/dtup.h"
#include "model/dtx.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_crearqcl.h"
#include "platform/dufe/ochgcampo.h"
#include "platform/dufe/sql_rows.h"
#include "platform/runtime/levels.h"
#include "platform/runtime/session.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/window.h"

namespace koru {
namespace {

// The entity name goes to O_CREARQCL, so the novelty form and the fast entry can have different
// dimensions set up.
constexpr std::string_view kFormEntity = "NVN";
constexpr std::string_view kFastEntryEntity = "A_NVN";
// The record field the trade fills as a child.
constexpr std::string_view kTradeField = "OFICIO";
// Widths of the field-name holder and of the pair queue's texts.
constexpr size_t kFormHolderWidth = 21;
constexpr size_t kFastEntryHolderWidth = 20;
// Applied to parent kind, parent code and child kind before they are compared, so texts that
// differ only past this width count as the same pair. The child code is not cut by it.
constexpr size_t kPairTextWidth = 20;

// The parent/child pairs of the user's company.
constexpr std::string_view kCompanyPairsSql =
    "SELECT INDICEPAPA, CODIGOPAPA, INDICEHIJO, CODIGOHIJO FROM DTUP WHERE COMPANIA = ";
// The order decides which child code a repeated pair keeps: the first row read is stored and later
// ones just raise its count.
constexpr std::string_view kCompanyPairsOrder = " ORDER BY INDICEPAPA, CODIGOPAPA, INDICEHIJO, CODIGOHIJO";

}  // namespace

// The prompt has no label of its own in the dimension table; it is formed from the entry's label
// and the common suffix.
DimensionControls ControlsOf(DimensionWindow window, const DimensionKind& kind) {
  std::string_view entry = window == DimensionWindow::kNoveltyForm ? kind.form_entry : kind.fast_entry;
  std::string_view button = window == DimensionWindow::kNoveltyForm ? kind.form_button : kind.fast_button;
  return {std::string(entry) + std::string(kPromptSuffix), std::string(entry), std::string(button)};
}

// Map key that must agree with SameKind: "ab  " and "AB" both give "AB". If one of the two changes
// its rule, the maps in CARGA_QLDTUP stop matching the queue searches.
std::string KindKey(std::string_view kind) { return Upper(Clip(kind)); }

// Ignores case and trailing blanks, so two blank kinds are equal. Callers for whom blank means not
// set test for it first.
bool SameKind(std::string_view a, std::string_view b) {
  a = TrimTrailing(a);
  b = TrimTrailing(b);
  // Upper keeps the length in bytes: kinds of other lengths differ.
  return a.size() == b.size() && Upper(a) == Upper(b);
}

// Returns a pointer into the constant table, or null for a kind without controls there; callers
// must test it.
const DimensionKind* FindDimensionKind(std::string_view kind) {
  for (const DimensionKind& k : kDimensionKinds)
    if (SameKind(k.kind, kind)) return &k;
  return nullptr;
}

// The structure-value tables of the window's thread. Each takes the buffer
// that the window's caller lent for its label, if any, and lends it to the
// value lookup it opens.
struct CostDimensions::Tables {
  explicit Tables(Module& module, ThreadContext& thread, Connection& conn)
      : conn(conn), dts(module, thread, conn), dtx(module, thread, conn), dtup(module, thread, conn) {}
  Connection& conn;
  ThreadTable<model::DTS> dts;
  ThreadTable<model::DTX> dtx;
  ThreadTable<model::DTUP> dtup;
};

// Record, window and request are kept by reference and must outlive this object. Without a
// connection tables_ stays null, and the methods that need tables test for that.
CostDimensions::CostDimensions(Module& module, ThreadContext& thread, model::NVN& record, Window& window,
                               const uint8_t& request, DimensionWindow which)
    : module_(module), thread_(thread), record_(record), window_(window), request_(request), which_(which) {
  if (Connection* conn = thread.connection()) tables_ = std::make_unique<Tables>(module, thread, *conn);
}

// Defined here because unique_ptr needs the complete Tables type to destroy it, and the header can
// only declare it.
CostDimensions::~CostDimensions() = default;

std::string_view CostDimensions::entity() const {
  return which_ == DimensionWindow::kNoveltyForm ? kFormEntity : kFastEntryEntity;
}

// Reads the caller's request at the time of the call, so a request changed after construction is
// seen.
bool CostDimensions::IsInsert() const { return request_ == request::kInsert; }

void CostDimensions::set_parent_value(std::string_view value) {
  // The parent value is a CSTRING(21).
  parent_value_ = Utf8Prefix(value, 20);
}

// On success the queue and its buffer stay on the matching row, which callers rely on. On failure
// the buffer is left with the last row read, or untouched if the queue is empty.
bool CostDimensions::FindRow(Queue& queue, const Field& field, std::string_view value) {
  for (size_t i = 1; i <= queue.Records(); ++i) {
    queue.Get(i);
    if (SameKind(field.Text(), value)) return true;
  }
  return false;
}

bool CostDimensions::GetDimension(std::string_view kind) {
  if (FindRow(lqcl_, lqcl_buffer_.CLASIFICA, kind)) return true;
  // Nothing of another dimension may stay in the buffer: the company step
  // reads the column of the current dimension.
  lqcl_buffer_.Clear();
  lqcl_buffer_.CLASIFICA = kind;
  return false;
}

Field* CostDimensions::RecordFieldOf(std::string_view kind) const {
  if (const DimensionKind* k = FindDimensionKind(kind)) return record_.FindField(k->field);
  if (SameKind(kind, kTradeKind)) return record_.FindField(kTradeField);
  return nullptr;
}

// A blank name, a foreign prefix, an unknown field and an empty field all give "", so the caller
// cannot tell them apart.
std::string CostDimensions::FieldValue(std::string_view name) const {
  std::string clipped = Clip(name);
  if (clipped.empty()) return "";
  // Only "FIELD" or the bound buffer's own "PREFIX:FIELD"; a name of another
  // table reads as blank.
  size_t colon = clipped.find(':');
  if (colon != std::string::npos && Upper(clipped.substr(0, colon)) != Upper(record_.prefix())) return "";
  const Field* field = record_.FindField(clipped);
  return field ? Clip(field->Text()) : "";
}

bool CostDimensions::Select(std::string_view list) {
  thread_.GlobalRequest = request::kSelect;
  // Set before the call so that a list which returns without answering counts as cancelled.
  thread_.GlobalResponse = response::kCancelled;
  if (tables_) {
    // The child-value list finds the parent in DTS and the child in DTUP.
    if (list == kStructureValueList || list == kChildValueList) tables_->dts.Lend();
    if (list == kCompanyValueList) tables_->dtx.Lend();
    if (list == kChildValueList) tables_->dtup.Lend();
  }
  module_.procedures().Call(thread_, list);
  if (tables_) {
    // All three are taken back whichever were lent, so no later call finds a buffer lent by this
    // one.
    tables_->dts.Unlend();
    tables_->dtx.Unlend();
    tables_->dtup.Unlend();
  }
  return thread_.GlobalResponse == response::kCompleted;
}

void CostDimensions::Show(const DimensionKind& kind) {
  DimensionControls c = ControlsOf(which_, kind);
  for (const std::string& label : {c.button, c.entry, c.prompt})
    if (Control* control = window_.Find(label)) control->SetHidden(false);
}

// Each step uses what the previous one left: O_CREARQCL fills module_.QCL, CARGA_LQCL turns it
// into dimension rows, CARGA_QLDTUP marks the children among them, and INICIA_COMPANIA reads the
// finished rows. Freeing both queues first keeps a second call from doubling them.
void CostDimensions::PREPARA_ESTRUCTURAS() {
  lqcl_.Free();
  qldtup_.Free();
  if (which_ == DimensionWindow::kFastEntry) OCULTA_ESTRUCTURAS();
  if (tables_) {
    ErrorStatus status;
    O_CREARQCL(tables_->conn, module_.GLO, module_.QCL_BUFFER, module_.QCL, entity(), status);
  }
  CARGA_LQCL();
  // Row positions must be final here, because CARGA_QLDTUP remembers dimension rows by number.
  lqcl_.Sort({{&lqcl_buffer_.CLASIFICA}});
  CARGA_QLDTUP();
  INICIA_COMPANIA();
  window_.Display();
}

void CostDimensions::LoadCompanyPairs(model::QDTUP& pair, std::vector<PairTexts>& pairs) {
  ErrorStatus status;
  ForEachRow(
      tables_->conn,
      std::string(kCompanyPairsSql) + FNSQLFMT(module_.GLO.CIAUSR.value()) + std::string(kCompanyPairsOrder),
      {},
      [&](const Statement& row) {
        // Each row passes through the fields of a QDTUP record, so pairs read from the table and
        // pairs from the suite's queue reach the caller in the same form.
        pair.Clear();
        pair.INDICEPAPA = ValueToText(row.Column(0));
        pair.CODIGOPAPA = ValueToText(row.Column(1));
        pair.INDICEHIJO = ValueToText(row.Column(2));
        pair.CODIGOHIJO = ValueToText(row.Column(3));
        pairs.push_back(PairTexts{pair.INDICEPAPA.value(), pair.CODIGOPAPA.value(), pair.INDICEHIJO.value(),
                                  pair.CODIGOHIJO.value()});
      },
      status);
}

void CostDimensions::CARGA_LQCL() {
  model::QCL& qcl = module_.QCL_BUFFER;
  for (size_t i = 1; i <= module_.QCL.Records(); ++i) {
    module_.QCL.Get(i);
    // Dimensions not marked for search get no row, so GetDimension later reports them as not
    // configured.
    if (qcl.IND_BUSCA.value() == 0) continue;
    lqcl_buffer_.Clear();
    lqcl_buffer_.CLASIFICA = qcl.CLASIFICA.value();
    lqcl_buffer_.IND_CIA = qcl.IND_CIA.value();
    lqcl_buffer_.CAMPO = qcl.CAMPO.value();
    lqcl_buffer_.ES_HIJO = 0;
    // Must come before the row is added: it puts the record's present value in DESDE, which is
    // then stored with the row.
    MUESTRA_ESTRUCTURA();
    lqcl_.AddSorted({{&lqcl_buffer_.CLASIFICA}});
  }
  module_.QCL.Free();
}

void CostDimensions::CARGA_QLDTUP() {
  // The suite's pairs; when nothing filled them, the company's own.
  std::vector<PairTexts> pairs;
  // With an empty suite queue and no connection the other branch runs over no rows, and the pair
  // list simply stays empty.
  if (module_.QDTUP.Records() == 0 && tables_) {
    model::QDTUP company_pair;
    LoadCompanyPairs(company_pair, pairs);
  } else {
    model::QDTUP& pair = module_.QDTUP_BUFFER;
    for (size_t i = 1; i <= module_.QDTUP.Records(); ++i) {
      module_.QDTUP.Get(i);
      pairs.push_back(PairTexts{pair.INDICEPAPA.value(), pair.CODIGOPAPA.value(), pair.INDICEHIJO.value(),
                                pair.CODIGOHIJO.value()});
    }
  }
  // The first dimension row of each kind, as FindRow finds it, and its
  // column; read from the rows as stored, without moving the queue.
  const auto& lqcl_fields = lqcl_buffer_.fields();
  const auto index_of = [&](const Field& field) {
    return static_cast<size_t>(std::find(lqcl_fields.begin(), lqcl_fields.end(), &field) -
                               lqcl_fields.begin());
  };
  const size_t kind_index = index_of(lqcl_buffer_.CLASIFICA), column_index = index_of(lqcl_buffer_.CAMPO);
  std::map<std::string, size_t> dimension_rows;
  std::map<std::string, std::string> parent_columns;
  for (size_t j = 1; j <= lqcl_.Records(); ++j) {
    const std::vector<Value>& stored = lqcl_.RowValues(j);
    std::string kind = KindKey(ValueToText(stored.at(kind_index)));
    // Turns the column from its dotted form into the colon form that FieldValue splits on, as in
    // PREFIX.FIELD to PREFIX:FIELD. The first row of a kind wins, because emplace ignores later
    // ones.
    if (dimension_rows.emplace(kind, j).second)
      parent_columns.emplace(kind, OCHGCAMPO(Clip(ValueToText(stored.at(column_index))), ".", ":"));
  }

  // Each row's position by its parent kind, parent code and child kind as
  // SameKind compares them: a repeated pair counts on the row it repeats,
  // and marks its child's dimension as a child of the pair's parent kind
  // (the last such pair names the parent).
  using PairKey = std::array<std::string, 3>;
  std::map<PairKey, size_t> positions;
  std::map<size_t, std::string> child_dimensions;
  model::QLDTUP& row = qldtup_buffer_;
  for (const PairTexts& pair : pairs) {
    std::string parent_kind = Utf8Prefix(Clip(pair.parent_kind), kPairTextWidth);
    std::string parent_code = Utf8Prefix(Clip(pair.parent_code), kPairTextWidth);
    std::string child_kind = Utf8Prefix(Clip(pair.child_kind), kPairTextWidth);
    // Example: pairs (A,1,B,10), (A,1,B,11) and (A,2,B,12) give two rows. The first has code 10
    // and NRO 2, the second code 12 and NRO 1, and the repeat marks dimension B as a child of A.
    auto found = positions.find(PairKey{KindKey(parent_kind), KindKey(parent_code), KindKey(child_kind)});
    if (found != positions.end()) {
      qldtup_.Get(found->second);
      // NRO tells the later steps what to do: 1 means a single child value that LLENA_HIJOS can
      // assign, more means the user has a choice and VALOR_PADRE must supply the parent for
      // checking it.
      row.NRO = row.NRO.value() + 1;
      qldtup_.Put();
      auto child = dimension_rows.find(KindKey(child_kind));
      if (child != dimension_rows.end()) child_dimensions[child->second] = parent_kind;
      continue;
    }
    row.Clear();
    row.INDICEPAPA = parent_kind;
    row.CODIGOPAPA = parent_code;
    row.INDICEHIJO = child_kind;
    row.CODIGOHIJO = Clip(pair.child_code);
    row.NRO = 1;
    // A parent kind that is not among the dimensions gets a blank column, which FieldValue later
    // reads as a blank parent value.
    auto column = parent_columns.find(KindKey(row.INDICEPAPA.value()));
    row.CAMPO_INDICEPAPA = column != parent_columns.end() ? column->second : "";
    qldtup_.Add();
    // Rows are appended, so the record count just after Add is the new row's position.
    positions.emplace(PairKey{KindKey(row.INDICEPAPA.value()), KindKey(row.CODIGOPAPA.value()),
                              KindKey(row.INDICEHIJO.value())},
                      qldtup_.Records());
  }
  // Done after the pass so that a dimension is written once, however many pairs repeat. CLASIFICA,
  // the sort field, is not touched, so the remembered positions still hold.
  for (const auto& [position, parent_kind] : child_dimensions) {
    lqcl_.Get(position);
    lqcl_buffer_.ES_HIJO = 1;
    lqcl_buffer_.INDICEPAPA = parent_kind;
    lqcl_.Put();
  }
  // Both queues are left on the rows a pass over the pairs ends on: the
  // last pair row, and the dimension row of its parent kind (the last
  // dimension row when there is none).
  if (qldtup_.Records() == 0) return;
  qldtup_.Get(qldtup_.Records());
  auto parent = dimension_rows.find(KindKey(row.INDICEPAPA.value()));
  if (lqcl_.Records() > 0) lqcl_.Get(parent != dimension_rows.end() ? parent->second : lqcl_.Records());
}

// Works on the dimension in lqcl_buffer_ and changes its DESDE there without a Put. A kind without
// controls leaves the buffer as it is.
void CostDimensions::MUESTRA_ESTRUCTURA() {
  const DimensionKind* kind = FindDimensionKind(lqcl_buffer_.CLASIFICA.value());
  if (kind == nullptr) return;
  DimensionControls c = ControlsOf(which_, *kind);
  if (Control* button = window_.Find(c.button)) button->SetHidden(false);
  Field* field = record_.FindField(kind->field);
  lqcl_buffer_.DESDE = field ? field->Text() : "";
  // An entry becomes required when the record already holds a value for it. A blank value leaves
  // the flag alone; OCULTA_ESTRUCTURAS is what clears it.
  if (!Clip(lqcl_buffer_.DESDE.value()).empty())
    if (Control* entry = window_.Find(c.entry)) entry->required = true;
  if (Control* entry = window_.Find(c.entry)) entry->SetHidden(false);
  if (Control* prompt = window_.Find(c.prompt)) prompt->SetHidden(false);
}

// Without a company dimension the tracking company is simply the user's. With one, it starts blank
// until that dimension gives a value, and a fast-entry insert shows just the company dimension
// until then.
void CostDimensions::INICIA_COMPANIA() {
  model::GLO& glo = module_.GLO;
  glo.CIA_TRC = glo.CIAUSR.value();
  if (Clip(glo.TRCINDICECIA.value()).empty()) return;
  glo.CIA_TRC = "";
  if (which_ == DimensionWindow::kFastEntry && IsInsert()) {
    REINICIA_ESTRUCTURAS();
    return;
  }
  for (size_t i = 1; i <= lqcl_.Records(); ++i) {
    lqcl_.Get(i);
    COMPANIA_ESTRUCTURA();
  }
}

// Does nothing unless the dimension in the buffer is the company one, so callers can run it for
// whichever dimension is current. A blank value falls back to the user's company and reveals
// nothing more.
void CostDimensions::COMPANIA_ESTRUCTURA() {
  model::GLO& glo = module_.GLO;
  if (Clip(glo.TRCINDICECIA.value()).empty() ||
      !SameKind(lqcl_buffer_.CLASIFICA.value(), glo.TRCINDICECIA.value()))
    return;
  std::string company = FieldValue(OCHGCAMPO(lqcl_buffer_.CAMPO.value(), ".", ":"));
  glo.CIA_TRC = company;
  if (company.empty()) {
    glo.CIA_TRC = glo.CIAUSR.value();
    return;
  }
  if (!IsInsert()) return;
  // Every dimension shows now; the current dimension stays as it was.
  size_t current = lqcl_.Pointer();
  // The buffer may hold a value newer than its stored row, and the Get calls below overwrite it.
  // Restoring the snapshot after the final Get brings that value back.
  std::vector<Value> held = lqcl_buffer_.Snapshot();
  for (size_t i = 1; i <= lqcl_.Records(); ++i) {
    lqcl_.Get(i);
    MUESTRA_ESTRUCTURA();
  }
  if (current != 0) lqcl_.Get(current);
  lqcl_buffer_.Restore(held);
}

// Chooses among company values (DTX), child values (DTUP) and plain values (DTS). A known value
// passes silently; an unknown one opens the matching list, and a choice there replaces DESDE.
// Cancelling sets error_, which CheckEntry turns into a refusal.
void CostDimensions::VALIDA_ESTRUCTURA() {
  model::GLO& glo = module_.GLO;
  model::LQCL& d = lqcl_buffer_;
  error_ = 0;
  glo.INDICE = d.CLASIFICA.value();
  if (d.IND_CIA.value() != 0) {
    bool found = false;
    if (tables_) {
      // The key uses GLO.CIA_TRC, so the company step must have set it before a company-dependent
      // value is checked.
      PrimeCompanyValue();
      found = tables_->dtx.file().TryFetch(tables_->dtx.buffer().DTXLLAVE) == kLevelBenign;
    }
    if (found) return;
    if (Select(kCompanyValueList) && tables_)
      d.DESDE = tables_->dtx.buffer().CODIGO.value();
    else
      error_ = 1;
    return;
  }
  if (d.ES_HIJO.value() != 1) {
    VALIDA_DTS();
    return;
  }
  VALOR_PADRE();
  // A child whose parent value is blank or unknown in DTS cannot be checked as a pair, so it is
  // checked as a plain value of its own dimension.
  if (!tables_ || !FindParent()) {
    VALIDA_DTS();
    return;
  }
  PrimeChildPair();
  if (tables_->dtup.file().TryFetch(tables_->dtup.buffer().DTUPLLAVE) == kLevelBenign) return;
  if (!SelectChild()) error_ = 1;
}

void CostDimensions::VALIDA_DTS() {
  model::LQCL& d = lqcl_buffer_;
  if (tables_) {
    PrimeStructureValue();
    if (tables_->dts.file().TryFetch(tables_->dts.buffer().DTSLLAVE) == kLevelBenign) return;
  }
  if (Select(kStructureValueList) && tables_)
    d.DESDE = tables_->dts.buffer().CODIGO.value();
  else
    error_ = 1;
}

// Takes the same three paths as VALIDA_ESTRUCTURA but opens the list without checking the value
// first. Cancelling leaves DESDE as typed and does not touch error_.
void CostDimensions::SELECCIONA_ESTRUCTURA() {
  model::GLO& glo = module_.GLO;
  model::LQCL& d = lqcl_buffer_;
  glo.INDICE = d.CLASIFICA.value();
  if (!tables_) return;
  if (d.IND_CIA.value() != 0) {
    PrimeCompanyValue();
    if (Select(kCompanyValueList)) d.DESDE = tables_->dtx.buffer().CODIGO.value();
    return;
  }
  if (d.ES_HIJO.value() != 1) {
    SELECCIONA_DTS();
    return;
  }
  VALOR_PADRE();
  if (!FindParent()) {
    SELECCIONA_DTS();
    return;
  }
  // The list finds the parent in DTS; DTUP is primed as the check primes it,
  // so that it starts at the value in the entry.
  PrimeChildPair();
  SelectChild();
}

void CostDimensions::SELECCIONA_DTS() {
  if (!tables_) return;
  PrimeStructureValue();
  if (Select(kStructureValueList)) lqcl_buffer_.DESDE = tables_->dts.buffer().CODIGO.value();
}

// Clearing first keeps key parts of an earlier lookup out of the buffer. The same buffer is lent
// to the list, so it serves both the fetch and the list's starting point.
void CostDimensions::PrimeCompanyValue() {
  const model::LQCL& d = lqcl_buffer_;
  model::DTX& dtx = tables_->dtx.buffer();
  dtx.Clear();
  dtx.COMPANIA = module_.GLO.CIA_TRC.value();
  dtx.INDICE = d.CLASIFICA.value();
  dtx.CODIGO = d.DESDE.value();
}

void CostDimensions::PrimeStructureValue() {
  const model::LQCL& d = lqcl_buffer_;
  model::DTS& dts = tables_->dts.buffer();
  dts.Clear();
  dts.INDICE = d.CLASIFICA.value();
  dts.CODIGO = d.DESDE.value();
}

// Needs parent_value_ from VALOR_PADRE. On success the parent's row stays in the DTS buffer, where
// the child list picks it up, so DTS must not be primed again before SelectChild.
bool CostDimensions::FindParent() {
  model::DTS& dts = tables_->dts.buffer();
  dts.Clear();
  dts.INDICE = Clip(lqcl_buffer_.INDICEPAPA.value());
  dts.CODIGO = parent_value_;
  return tables_->dts.file().TryFetch(dts.DTSLLAVE) == kLevelBenign;
}

void CostDimensions::PrimeChildPair() {
  const model::LQCL& d = lqcl_buffer_;
  model::DTUP& dtup = tables_->dtup.buffer();
  dtup.Clear();
  // Pairs are kept under the user's company, the one LoadCompanyPairs reads, and not under CIA_TRC
  // as the company values are.
  dtup.COMPANIA = module_.GLO.CIAUSR.value();
  dtup.INDICEPAPA = Clip(d.INDICEPAPA.value());
  dtup.INDICEHIJO = d.CLASIFICA.value();
  dtup.CODIGOPAPA = parent_value_;
  dtup.CODIGOHIJO = d.DESDE.value();
}

bool CostDimensions::SelectChild() {
  model::GLO& glo = module_.GLO;
  model::LQCL& d = lqcl_buffer_;
  // Limits the child list to the current dimension. It is blanked again after the call, chosen or
  // not, so that the filter does not reach another list.
  glo.FILTRO_OTRO = std::string(kChildKindFilter) + FNSQLFMT(Clip(d.CLASIFICA.value()));
  bool chosen = Select(kChildValueList);
  if (chosen) {
    d.DESDE = tables_->dtup.buffer().CODIGOHIJO.value();
    // Stores the choice in the queue as well, so later reads of this dimension see it. The queue
    // is still on the row that GetDimension found, since the steps between move only qldtup_.
    lqcl_.Put();
  }
  glo.FILTRO_OTRO = "";
  return chosen;
}

// Reads the parent's present value from the record, not from the pair, so CODIGOPAPA is not
// compared. Pairs with NRO 1 are skipped. Several matching rows name the same column and give the
// same value; with no match parent_value_ stays blank.
void CostDimensions::VALOR_PADRE() {
  model::LQCL& d = lqcl_buffer_;
  model::QLDTUP& row = qldtup_buffer_;
  const size_t width = which_ == DimensionWindow::kNoveltyForm ? kFormHolderWidth : kFastEntryHolderWidth;
  parent_value_.clear();
  for (size_t i = 1; i <= qldtup_.Records(); ++i) {
    qldtup_.Get(i);
    if (!SameKind(row.INDICEPAPA.value(), d.INDICEPAPA.value()) ||
        !SameKind(row.INDICEHIJO.value(), d.CLASIFICA.value()) || row.NRO.value() == 1)
      continue;
    field_name_ = Utf8Prefix(row.CAMPO_INDICEPAPA.value(), width);
    EVALUA_CAMPO_PADRE();
  }
}

void CostDimensions::EVALUA_CAMPO_PADRE() { set_parent_value(FieldValue(field_name_)); }

// Expects GLO.INDICE and parent_value_ to describe the parent. With parent A at value 2 and a row
// (A,2,B,12) of NRO 1, the field of B becomes 12; a row of NRO 2 is left for the user to choose.
// The company step runs even when there are no pairs.
void CostDimensions::LLENA_HIJOS() {
  COMPANIA_ESTRUCTURA();
  if (Clip(parent_value_).empty() || qldtup_.Records() == 0) return;
  const std::string kind = module_.GLO.INDICE.value();
  model::QLDTUP& row = qldtup_buffer_;
  for (size_t i = 1; i <= qldtup_.Records(); ++i) {
    qldtup_.Get(i);
    if (SameKind(row.INDICEPAPA.value(), kind) && SameKind(row.CODIGOPAPA.value(), parent_value_) &&
        row.NRO.value() == 1)
      ASIGNA_ESTRUCTURA();
  }
  window_.Display();
}

void CostDimensions::ASIGNA_ESTRUCTURA() {
  // A child kind with no field in the record is passed over; otherwise the value already there is
  // overwritten.
  if (Field* field = RecordFieldOf(qldtup_buffer_.INDICEHIJO.value()))
    field->SetText(Clip(qldtup_buffer_.CODIGOHIJO.value()));
}

void CostDimensions::OCULTA_ESTRUCTURAS() {
  for (const DimensionKind& kind : kDimensionKinds) {
    DimensionControls c = ControlsOf(which_, kind);
    for (const std::string& label : {c.prompt, c.entry, c.button})
      if (Control* control = window_.Find(label)) control->SetHidden(true);
    // A hidden entry must not stay required, or the user would be asked for a value that cannot be
    // typed.
    if (Control* entry = window_.Find(c.entry)) entry->required = false;
  }
}

void CostDimensions::MUESTRA_COMPANIA() {
  const std::string company_kind = module_.GLO.TRCINDICECIA.value();
  for (size_t i = 1; i <= lqcl_.Records(); ++i) {
    lqcl_.Get(i);
    if (SameKind(lqcl_buffer_.CLASIFICA.value(), company_kind)) MUESTRA_ESTRUCTURA();
  }
}

// Hiding comes first, because MUESTRA_COMPANIA reveals its dimension and would otherwise be
// undone.
void CostDimensions::REINICIA_ESTRUCTURAS() {
  OCULTA_ESTRUCTURAS();
  MUESTRA_COMPANIA();
}

// The entry is rewritten after acceptance because the value may have come from a list. A refusal
// leaves it as typed, and a dimension that is not set up is neither checked nor changed.
DimensionCheck CostDimensions::CheckEntry(std::string_view kind, Field& entry) {
  if (!GetDimension(kind)) return DimensionCheck::kNotConfigured;
  lqcl_buffer_.DESDE = entry.Text();
  VALIDA_ESTRUCTURA();
  if (failed()) return DimensionCheck::kRefused;
  entry.SetText(lqcl_buffer_.DESDE.value());
  return DimensionCheck::kAccepted;
}

// The result says whether the dimension is set up, not whether something was chosen: after a
// cancelled list it is still true and the entry gets its own text back.
bool CostDimensions::LookupEntry(std::string_view kind, Field& entry) {
  if (!GetDimension(kind)) return false;
  lqcl_buffer_.DESDE = entry.Text();
  SELECCIONA_ESTRUCTURA();
  entry.SetText(lqcl_buffer_.DESDE.value());
  return true;
}

// LLENA_HIJOS starts with the company step, which looks at the dimension in lqcl_buffer_ and not
// at this kind, so the dimension last loaded there decides whether that step acts.
void CostDimensions::FillChildren(std::string_view kind, std::string_view value) {
  module_.GLO.INDICE = kind;
  set_parent_value(value);
  LLENA_HIJOS();
}

}  // namespace koru
