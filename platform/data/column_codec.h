// How a field's value is written to and read from its column: text is stored
// right-trimmed, dates as ISO dates (day 0 as NULL), times as ISO times, and
// a key column is never NULL (an unset key text is stored empty, a number 0).
#pragma once

#include <string>

#include "platform/data/record.h"
#include "platform/runtime/value.h"
#include "platform/sql/connection.h"

namespace koru {

Value ToColumnValue(const Field& field, bool key_column);
void FromColumnValue(Field& field, const Value& value);
// The column type for CREATE TABLE on the engine.
std::string ColumnType(const Field& field, Engine engine);
// Whether a key column may hold NULL (dates and times, whose "none" is NULL).
bool NullableInKey(const Field& field);

}  // namespace koru
