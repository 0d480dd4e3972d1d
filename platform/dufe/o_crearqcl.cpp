/*
 * Rebuilds the criteria queue from three configuration tables. It resolves the entity to a table
 * record, loads the DTR structure kinds and the company's TRC kinds into memory, then walks the
 * CLE rows in order and matches them to those by KindKey. Each accepted row is filled in through
 * the shared qcl buffer and added to the queue. A failed read leaves the queue empty, so a caller
 * gets the whole list or none.
 */
#include "platform/dufe/o_crearqcl.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "model/catalog.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/sql_rows.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Entities that are a second buffer of another entity's table: they share its
// criteria under their own prefix.
struct EntityAlias {
  // `alias` is the prefix written before the columns; `entity` names the CLE rows and the record
  // to use.
  std::string_view alias, entity;
};
constexpr EntityAlias kEntityAliases[] = {{"A_NVN", "NVN"}};

// Kind names compare without regard to case and trailing blanks.
std::string KindKey(std::string_view kind) { return Upper(Clip(kind)); }

// What a DTR row lends to a criterion: its per-company flag, and a name for when the CLE row has
// none.
struct StructureKind {
  bool per_company = false;
  std::string descripcion;
};

// The column text of a configured CAMPO: each "TABLE.FIELD" part checked
// against the entity's record and written with the buffer's prefix; parts
// joined by "+" become a concatenation. Nothing when a part names no column
// of the table or the text would not fit in QCL:CAMPO.
std::optional<std::string> ColumnText(std::string_view configured, const Record& record,
                                      std::string_view prefix, std::string_view concat, size_t capacity) {
  std::string out;
  std::string text = Clip(configured);
  size_t from = 0;
  // Each pass handles one part up to the next "+". If F1 and F2 are fields of NVN, "NVN.F1 +
  // NVN.F2" with prefix A_NVN becomes "A_NVN.F1||A_NVN.F2".
  for (;;) {
    size_t plus = text.find('+', from);
    std::string part =
        Clip(std::string_view(text).substr(from, plus == std::string::npos ? plus : plus - from));
    // Clip leaves leading blanks, so they are removed here to allow a space after "+".
    size_t start = part.find_first_not_of(' ');
    part = start == std::string::npos ? "" : part.substr(start);
    size_t point = part.find('.');
    if (point == std::string::npos) return std::nullopt;
    // The configured table is compared with the record's table, not the prefix, so an alias's
    // criteria still say NVN.
    if (Upper(part.substr(0, point)) != Upper(record.table())) return std::nullopt;
    std::string name = part.substr(point + 1);
    const Field* field =
        name.empty() || name.find(':') != std::string::npos ? nullptr : record.FindField(name);
    if (field == nullptr) return std::nullopt;
    if (!out.empty()) out += concat;
    // The field's own name is written, not the configured spelling, so the column names in the
    // result come from the record.
    out += std::string(prefix) + "." + field->name();
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  // Text that is too long is refused whole, since a cut column expression would name something
  // else or be broken SQL.
  if (Utf8Length(out) > capacity) return std::nullopt;
  return out;
}

}  // namespace

bool O_CREARQCL(Connection& conn, const model::GLO& glo, model::QCL& qcl, Queue& queue,
                std::string_view entity, ErrorStatus& status) {
  // Rows are written to qcl but added through the queue, so both must share one buffer. The check
  // comes before Free(), leaving the queue untouched when it throws.
  if (&queue.buffer() != &qcl) throw std::logic_error("O_CREARQCL: the queue's buffer is not the QCL buffer");
  queue.Free();
  std::string prefix = KindKey(entity);
  std::string configured_entity = prefix;
  // For "A_NVN" the prefix stays "A_NVN" while the configuration and record are those of "NVN".
  for (const EntityAlias& a : kEntityAliases)
    if (prefix == a.alias) configured_entity = a.entity;
  std::unique_ptr<Record> record = model::NewTableRecord(configured_entity);
  status.Clear();
  if (!record) return true;  // not a table: it has no criteria

  std::map<std::string, StructureKind> kinds;
  bool read = ForEachRow(
      conn, "SELECT INDICE, IND_CIA, DESCRIPCION FROM DTR", {},
      [&](const Statement& row) {
        // Kinds that differ only in case or trailing blanks share one entry, and the last row read
        // wins.
        kinds[KindKey(ValueToText(row.Column(0)))] = {ValueToNumber(row.Column(1)) != 0,
                                                      Clip(ValueToText(row.Column(2)))};
      },
      status);
  std::set<std::string> kept;
  // The && skips this query when the first one failed, so status keeps that first error.
  read = read && ForEachRow(
                     conn, "SELECT INDICE FROM TRC WHERE COMPANIA = " + conn.Placeholder(1),
                     {Value{Clip(glo.CIAUSR.value())}},
                     [&](const Statement& row) { kept.insert(KindKey(ValueToText(row.Column(0)))); }, status);
  if (!read) return false;

  const std::string concat = DriverConcatOperator(conn.engine());
  const size_t capacity = static_cast<size_t>(qcl.CAMPO.size() - 1);
  read = ForEachRow(
      conn,
      "SELECT CLASIFICA, CAMPO, NOMBRE, ESTRUCTURA, IND_BUSCA FROM CLE WHERE UPPER(ENTIDAD) = " +
          conn.Placeholder(1) + " ORDER BY ORDEN",
      {Value{configured_entity}},
      [&](const Statement& row) {
        std::string kind = Clip(ValueToText(row.Column(0)));
        // Returning from the callback skips this row only; the walk goes on.
        if (kind.empty()) return;
        auto column = ColumnText(ValueToText(row.Column(1)), *record, prefix, concat, capacity);
        if (!column) return;
        bool dimension = ValueToNumber(row.Column(3)) != 0;
        bool lookup = ValueToNumber(row.Column(4)) != 0;
        std::string name = Clip(ValueToText(row.Column(2)));
        // The one buffer serves every row, so it is cleared to keep out the previous criterion's
        // values.
        qcl.Clear();
        auto structure = kinds.find(KindKey(kind));
        if (structure != kinds.end() && name.empty()) name = structure->second.descripcion;
        if (dimension) {
          // A dimension without a DTR row counts as not per company.
          bool per_company = structure != kinds.end() && structure->second.per_company;
          qcl.IND_CIA = per_company ? 1 : 0;
          // A lookup configured as 1 still gives 0 when the company has no TRC row for the kind.
          qcl.IND_BUSCA = lookup && kept.count(KindKey(kind)) ? 1 : 0;
        } else {
          qcl.IND_CIA = 0;
          qcl.IND_BUSCA = lookup ? 1 : 0;
        }
        qcl.CNS = 0;
        qcl.CLASIFICA = kind;
        qcl.DESDE = "";
        qcl.HASTA = "";
        qcl.CAMPO = *column;
        qcl.ORDEN = 0;
        qcl.ORDEN_NOMBRE = Utf8Prefix(kind, 20);
        // The name falls back from CLE's NOMBRE to the DTR description and then to the kind, so it
        // is not left empty.
        qcl.NOMBRE = name.empty() ? kind : name;
        queue.Add();
      },
      status);
  if (!read) {
    // Rows may have been added before the read failed; they are dropped so that no partial list
    // remains.
    queue.Free();
    return false;
  }
  return true;
}

}  // namespace koru
