/*
 * Turns field values into the values bound to SQL statements and back, and names a column type
 * able to hold them. ToColumnValue and ColumnType branch on the same field types and have to
 * agree, as with a date sent as ISO text.
 */
#include "platform/data/column_codec.h"

#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {
bool NullableInKey(const Field& field) {
  return field.type() == FieldType::kDate || field.type() == FieldType::kTime;
}

// Only a null value depends on `key_column`: a null kLong gives 0 in a key column and NULL
// elsewhere.
Value ToColumnValue(const Field& field, bool key_column) {
  Value v = field.ToValue();
  switch (field.type()) {
    case FieldType::kCString:
    case FieldType::kString:
      if (IsNull(v)) return key_column ? Value{std::string()} : v;
      return Value{Clip(std::get<std::string>(v))};
    // Null dates and times stay NULL even in a key, so comparisons on them need the NULL-safe
    // operator.
    case FieldType::kDate:
      if (IsNull(v)) return v;
      return Value{IsoDate(static_cast<int32_t>(std::get<int64_t>(v)))};
    case FieldType::kTime:
      if (IsNull(v)) return v;
      return Value{IsoTime(static_cast<int32_t>(std::get<int64_t>(v)))};
    case FieldType::kReal:
      return IsNull(v) && key_column ? Value{0.0} : v;
    case FieldType::kDecimal:
      return IsNull(v) && key_column ? Value{std::string("0")} : v;
    default:
      return IsNull(v) && key_column ? Value{int64_t{0}} : v;
  }
}

void FromColumnValue(Field& field, const Value& value) { field.FromValue(value); }

std::string ColumnType(const Field& field, Engine engine) {
  bool pg = engine == Engine::kPostgres;
  switch (field.type()) {
    case FieldType::kCString:
    case FieldType::kString:
      // PostgreSQL rejects VARCHAR(0), so a size of 0 becomes 1.
      return pg ? "VARCHAR(" + std::to_string(field.size() > 0 ? field.size() : 1) + ")" : "TEXT";
    case FieldType::kReal:
      return pg ? "DOUBLE PRECISION" : "REAL";
    case FieldType::kDecimal:
      return pg ? "NUMERIC(" + std::to_string(field.size()) + "," + std::to_string(field.scale()) + ")"
                : "NUMERIC";
    case FieldType::kDate:
      return pg ? "DATE" : "TEXT";
    case FieldType::kTime:
      return pg ? "TIME" : "TEXT";
    case FieldType::kShort:
    case FieldType::kByte:
      return pg ? "SMALLINT" : "INTEGER";
    case FieldType::kLong:
    // An unsigned short can reach 65535, past SMALLINT's 32767.
    case FieldType::kUShort:
      return "INTEGER";
  }
  return "TEXT";
}

}  // namespace koru
