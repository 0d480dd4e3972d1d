// A record buffer of one database table: its fields in record order and its
// keys. The schema (DDL) of a table is derived from its record declaration.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/field.h"

namespace koru {

class Record;

// A key: an ordered list of the record's fields. Exactly one key of every
// record is primary: unique, and the identity used to change or delete a row.
// An auto-number key has one LONG component that the database assigns when a
// row is added with it at 0.
class Key {
 public:
  enum Flags : unsigned { kDuplicate = 0, kUnique = 1, kPrimary = 3, kAutoNumber = 7 };

  Key(Record* owner, std::string_view name, std::initializer_list<Field*> components,
      unsigned flags = kDuplicate);
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<Field*>& components() const { return components_; }
  bool unique() const { return flags_ & kUnique; }
  bool primary() const { return (flags_ & kPrimary) == kPrimary; }
  bool auto_number() const { return (flags_ & kAutoNumber) == kAutoNumber; }

 private:
  std::string name_;
  std::vector<Field*> components_;
  unsigned flags_;
};

// A table's record buffer. Derived records declare their fields, then their
// keys, as members; `table` is the SQL table name and `prefix` the buffer's
// label ("NVN", or "A_NVN" for a second buffer of the same table).
class Record : public FieldGroup {
 public:
  Record(std::string_view table, std::string_view prefix) : FieldGroup(prefix), table_(table) {}

  const std::string& table() const { return table_; }
  const std::vector<Key*>& keys() const { return keys_; }
  // By "NVNLLAVE1" or "NVN:NVNLLAVE1", case-insensitive; nullptr when unknown.
  Key* FindKey(std::string_view name) const;
  const Key& primary_key() const;
  // Whether the field is a component of any key (key columns are never NULL).
  bool IsKeyComponent(const Field* field) const;

 private:
  friend class Key;
  std::string table_;
  std::vector<Key*> keys_;
};

}  // namespace koru
