#include "platform/dufe/concept_variables.h"

#include <algorithm>

#include "platform/data/column_codec.h"
#include "platform/dufe/sql_rows.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Concepts per statement: far below either engine's limit on parameters, and
// more than a run's concepts, so a run's load is one statement.
constexpr size_t kConceptsPerStatement = 500;

// The text a key column holds for `text` put into `field` (cut to its width,
// trailing blanks trimmed), which is what a fetch by key compares.
std::string AsKeyColumn(Field& field, std::string_view text) {
  field.SetText(Clip(text));
  return ValueToText(ToColumnValue(field, true));
}

}  // namespace

std::string ConceptVariables::KeyOf(std::string_view concept_code, std::string_view variable) const {
  std::string key = AsKeyColumn(scratch_.CONCEPTO, concept_code);
  key += '\x1f';
  key += AsKeyColumn(scratch_.VARIABLE_, variable);
  return key;
}

bool ConceptVariables::Load(Connection& conn, const std::vector<std::string>& concepts, ErrorStatus& status) {
  values_.clear();
  status.Clear();
  model::CVR& cvr = scratch_;
  for (size_t start = 0; start < concepts.size(); start += kConceptsPerStatement) {
    size_t end = std::min(concepts.size(), start + kConceptsPerStatement);
    std::string sql = "SELECT CONCEPTO, VARIABLE_, DATO FROM CVR WHERE CONCEPTO IN (";
    std::vector<Value> values;
    for (size_t i = start; i < end; ++i) {
      if (i > start) sql += ", ";
      sql += conn.Placeholder(static_cast<int>(i - start + 1));
      values.push_back(Value{AsKeyColumn(cvr.CONCEPTO, concepts[i])});
    }
    sql += ")";
    bool ok = ForEachRow(
        conn, sql, values,
        [&](const Statement& row) {
          FromColumnValue(cvr.DATO, row.Column(2));
          if (cvr.DATO.is_null()) return;
          std::string key = ValueToText(row.Column(0));
          key += '\x1f';
          key += ValueToText(row.Column(1));
          values_[key] = cvr.DATO.value();
        },
        status);
    if (!ok) {
      values_.clear();
      return false;
    }
  }
  return true;
}

std::string ConceptVariables::Get(std::string_view concept_code, std::string_view default_value,
                                  std::string_view variable) const {
  auto it = values_.find(KeyOf(concept_code, variable));
  return it == values_.end() ? std::string(default_value) : it->second;
}

}  // namespace koru
