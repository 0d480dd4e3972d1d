// Typed fields and the groups that own them: record buffers, globals and queue
// buffers. A field registers itself with its group when constructed, so the
// declaration order of the members is the record order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/decimal.h"
#include "platform/runtime/value.h"

namespace koru {

enum class FieldType { kCString, kString, kReal, kDecimal, kDate, kTime, kLong, kShort, kUShort, kByte };

class FieldGroup;

// One typed value with a null flag. Clearing nulls it; assigning a value
// un-nulls it; MarkNotNull() makes an empty value be written as empty.
class Field {
 public:
  Field(FieldGroup* owner, std::string_view name, FieldType type, int size = 0, int scale = 0);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;
  virtual ~Field() = default;

  const std::string& name() const { return name_; }
  // "NVN:CONCEPTO": the group's prefix, a colon and the name.
  std::string QualifiedName() const;
  FieldType type() const { return type_; }
  // Declared width: n of CSTRING(n)/STRING(n), p of DECIMAL(p,s).
  int size() const { return size_; }
  int scale() const { return scale_; }
  bool is_null() const { return null_; }
  void MarkNotNull() { null_ = false; }

  // Nulls the field and empties its value.
  virtual void Clear() = 0;
  // NULL is the empty Value alternative.
  virtual Value ToValue() const = 0;
  // Converts from any alternative; the empty alternative clears the field.
  virtual void FromValue(const Value& v) = 0;
  // Whether FromValue would hold the value without leaving the type's range:
  // a finite REAL, a DECIMAL within its digits, an integer of the width.
  // Text always fits (it is cut to the width).
  virtual bool Fits(const Value& v) const;
  // The value as text (numbers plain, dates as day numbers).
  virtual std::string Text() const;
  virtual void SetText(std::string_view text);
  virtual double Number() const;
  virtual void SetNumber(double number);

 protected:
  void Touch() { null_ = false; }
  void SetNullFlag() { null_ = true; }

 private:
  const FieldGroup* owner_;
  std::string name_;
  FieldType type_;
  int size_;
  int scale_;
  bool null_ = true;
};

// CSTRING(n): text of at most n-1 characters (UTF-8 code points).
class CStringField final : public Field {
 public:
  CStringField(FieldGroup* owner, std::string_view name, int size);
  CStringField& operator=(std::string_view text);
  CStringField& operator=(const CStringField& other);
  operator const std::string&() const { return value_; }
  const std::string& value() const { return value_; }
  void Clear() override;
  Value ToValue() const override;
  void FromValue(const Value& v) override;
  void SetText(std::string_view text) override;

 private:
  std::string value_;
};

// STRING(n): text blank-padded (or cut) to exactly n characters.
class StringField final : public Field {
 public:
  StringField(FieldGroup* owner, std::string_view name, int size);
  StringField& operator=(std::string_view text);
  StringField& operator=(const StringField& other);
  operator const std::string&() const { return value_; }
  const std::string& value() const { return value_; }
  void Clear() override;
  Value ToValue() const override;
  void FromValue(const Value& v) override;
  void SetText(std::string_view text) override;

 private:
  std::string value_;
};

// REAL: an 8-byte floating-point number.
class RealField final : public Field {
 public:
  RealField(FieldGroup* owner, std::string_view name);
  RealField& operator=(double v);
  RealField& operator=(const RealField& other);
  operator double() const { return value_; }
  double value() const { return value_; }
  void Clear() override;
  Value ToValue() const override;
  void FromValue(const Value& v) override;
  bool Fits(const Value& v) const override;

 private:
  double value_ = 0;
};

// DECIMAL(p,s): fixed point; assignments round halves away from zero.
class DecimalField final : public Field {
 public:
  DecimalField(FieldGroup* owner, std::string_view name, int precision, int scale);
  DecimalField& operator=(double v);
  DecimalField& operator=(const Decimal& v);
  DecimalField& operator=(const DecimalField& other);
  operator double() const { return value_.ToDouble(); }
  const Decimal& value() const { return value_; }
  void Clear() override;
  Value ToValue() const override;
  void FromValue(const Value& v) override;
  bool Fits(const Value& v) const override;
  std::string Text() const override;

 private:
  // What FromValue makes of the value; nullopt when it does not fit 64 bits.
  std::optional<Decimal> Converted(const Value& v) const;
  Decimal value_;
};

// Integer fields: LONG (32-bit), SHORT (16-bit), USHORT, BYTE. DATE is a day
// number and TIME hundredths of a second after midnight plus one; 0 is "none"
// for both, and is written to the database as NULL.
template <typename Int, FieldType kType>
class IntegerField final : public Field {
 public:
  IntegerField(FieldGroup* owner, std::string_view name) : Field(owner, name, kType) {}
  IntegerField& operator=(int64_t v) {
    value_ = static_cast<Int>(v);
    Touch();
    return *this;
  }
  IntegerField& operator=(const IntegerField& other) {
    value_ = other.value_;
    if (other.is_null())
      SetNullFlag();
    else
      Touch();
    return *this;
  }
  operator Int() const { return value_; }
  Int value() const { return value_; }
  void Clear() override {
    value_ = 0;
    SetNullFlag();
  }
  Value ToValue() const override {
    if (is_null()) return Value{};
    if constexpr (kType == FieldType::kDate || kType == FieldType::kTime) {
      if (value_ == 0) return Value{};
    }
    return Value{static_cast<int64_t>(value_)};
  }
  void FromValue(const Value& v) override;
  bool Fits(const Value& v) const override;

 private:
  Int value_ = 0;
};

using LongField = IntegerField<int32_t, FieldType::kLong>;
using ShortField = IntegerField<int16_t, FieldType::kShort>;
using UShortField = IntegerField<uint16_t, FieldType::kUShort>;
using ByteField = IntegerField<uint8_t, FieldType::kByte>;
using DateField = IntegerField<int32_t, FieldType::kDate>;
using TimeField = IntegerField<int32_t, FieldType::kTime>;

// An ordered set of fields under one prefix ("NVN", "GLO", "QPRC"). Groups are
// not copyable; CopyFrom and CopyByName copy values between buffers.
class FieldGroup {
 public:
  explicit FieldGroup(std::string_view prefix) : prefix_(prefix) {}
  FieldGroup(const FieldGroup&) = delete;
  FieldGroup& operator=(const FieldGroup&) = delete;
  virtual ~FieldGroup() = default;

  const std::string& prefix() const { return prefix_; }
  const std::vector<Field*>& fields() const { return fields_; }
  // By "NAME" or "PREFIX:NAME", case-insensitive, or by an alias; nullptr
  // when unknown.
  Field* FindField(std::string_view name) const;
  // A second name under which `field` is found (the same column known by
  // another name in other parts of the suite).
  void AddAlias(std::string_view alias, Field& field);
  // Nulls every field.
  void Clear();
  // Copies every value and null flag from a group of the same layout.
  void CopyFrom(const FieldGroup& other);
  // Copies the fields whose names (or aliases) match; the others keep their
  // values.
  void CopyByName(const FieldGroup& other);
  std::vector<Value> Snapshot() const;
  void Restore(const std::vector<Value>& values);

 private:
  friend class Field;
  std::string prefix_;
  std::vector<Field*> fields_;
  std::vector<std::pair<std::string, Field*>> aliases_;
};

// A new field named `name` in `owner`, of the same type, width and scale as
// `source` (a queue column that shows a table field).
std::unique_ptr<Field> NewFieldLike(FieldGroup* owner, std::string_view name, const Field& source);

// Number of UTF-8 code points in `text`.
size_t Utf8Length(std::string_view text);
// The first `count` code points of `text`.
std::string Utf8Prefix(std::string_view text, size_t count);

}  // namespace koru
