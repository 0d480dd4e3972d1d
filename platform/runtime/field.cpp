/*
 * Stores typed values and moves them between buffers, with Value as the common form. ToValue gives
 * the empty Value for a null field, and FromValue turns that back into Clear, so nulls survive a
 * copy. Other values are cut, rounded or converted by FromValue, while Fits tells beforehand,
 * without changing the field, whether the type can hold them. Each field adds itself to its
 * group's list when constructed; CopyFrom, Snapshot and Restore pair values by that order, whereas
 * CopyByName searches with FindField.
 */
#include "platform/runtime/field.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "platform/runtime/dates.h"

namespace koru {
namespace {

// Folds only the ASCII letters a to z; the bytes of accented letters must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The nearest integer; NaN is 0 and values beyond 64 bits saturate.
int64_t RoundToInteger(double d) {
  if (std::isnan(d)) return 0;
  // Infinities are settled here because RoundHalfAway would turn them into NaN, which passes both
  // limit checks below and has no defined cast to an integer.
  if (std::isinf(d)) return d > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  double r = RoundHalfAway(d, 1.0);
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (r >= kLimit) return std::numeric_limits<int64_t>::max();
  if (r < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// Whether a number lies within [low, high] once rounded to an integer.
bool WholeWithin(const Value& v, int64_t low, int64_t high) {
  // Integers are compared directly, since a double cannot hold every 64-bit value exactly. Other
  // values are judged after rounding: for a SHORT, 32767.4 fits and 32767.5, which becomes 32768,
  // does not.
  if (auto* i = std::get_if<int64_t>(&v)) return *i >= low && *i <= high;
  double d = ValueToNumber(v);
  if (!std::isfinite(d)) return false;
  double r = RoundHalfAway(d, 1.0);
  return r >= static_cast<double>(low) && r <= static_cast<double>(high);
}

}  // namespace

// The caller owns the returned field, but its constructor has also put a plain pointer in the
// owner's list. Destroying a field does not remove that pointer, so the field must live as long as
// the group is used.
std::unique_ptr<Field> NewFieldLike(FieldGroup* owner, std::string_view name, const Field& source) {
  switch (source.type()) {
    case FieldType::kCString:
      return std::make_unique<CStringField>(owner, name, source.size());
    case FieldType::kString:
      return std::make_unique<StringField>(owner, name, source.size());
    case FieldType::kReal:
      return std::make_unique<RealField>(owner, name);
    case FieldType::kDecimal:
      return std::make_unique<DecimalField>(owner, name, source.size(), source.scale());
    case FieldType::kDate:
      return std::make_unique<DateField>(owner, name);
    case FieldType::kTime:
      return std::make_unique<TimeField>(owner, name);
    case FieldType::kLong:
      return std::make_unique<LongField>(owner, name);
    case FieldType::kShort:
      return std::make_unique<ShortField>(owner, name);
    case FieldType::kUShort:
      return std::make_unique<UShortField>(owner, name);
    case FieldType::kByte:
      return std::make_unique<ByteField>(owner, name);
  }
  return nullptr;
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "ñ" counts once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {

// The bytes of the first `count` code points of `text`.
size_t Utf8PrefixBytes(std::string_view text, size_t count) {
  // A text of no more bytes than code points wanted fits whole.
  if (text.size() <= count) return text.size();
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Stops at the first byte of the code point after the last one wanted, so a character is
      // never split: for "año" and a count of 2 the answer is 3 bytes.
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

// The string held by `v`, or nullptr when it holds another alternative.
const std::string* HeldText(const Value& v) { return std::get_if<std::string>(&v); }

}  // namespace

std::string Utf8Prefix(std::string_view text, size_t count) {
  return std::string(text.substr(0, Utf8PrefixBytes(text, count)));
}

Field::Field(FieldGroup* owner, std::string_view name, FieldType type, int size, int scale)
    : owner_(owner), name_(name), type_(type), size_(size), scale_(scale) {
  // The group must already be constructed here. Only the pointer is stored, as the derived part of
  // the field does not exist yet.
  owner->fields_.push_back(this);
}

std::string Field::QualifiedName() const { return owner_->prefix() + ":" + name_; }

// These defaults go through Value, so a field type has to supply only ToValue and FromValue and
// overrides the rest where it needs a different result or a shorter way.
std::string Field::Text() const { return ValueToText(ToValue()); }
void Field::SetText(std::string_view text) { FromValue(Value{std::string(text)}); }
double Field::Number() const { return ValueToNumber(ToValue()); }
bool Field::Fits(const Value&) const { return true; }
void Field::SetNumber(double number) { FromValue(Value{number}); }

// --- CSTRING ---------------------------------------------------------------

CStringField::CStringField(FieldGroup* owner, std::string_view name, int size)
    : Field(owner, name, FieldType::kCString, size) {}

CStringField& CStringField::operator=(std::string_view text) {
  // One place of the declared size is not available for text: CSTRING(5) keeps "abcd" of "abcdef".
  // A size of 0 keeps nothing.
  value_.assign(text.substr(0, Utf8PrefixBytes(text, size() > 0 ? static_cast<size_t>(size() - 1) : 0)));
  Touch();
  return *this;
}

CStringField& CStringField::operator=(const CStringField& other) {
  *this = std::string_view(other.value_);
  // Assigning the text has just cleared the null flag, so a null source must set it again
  // afterwards.
  if (other.is_null()) SetNullFlag();
  return *this;
}

void CStringField::Clear() {
  value_.clear();
  SetNullFlag();
}

// An empty text that is not null stays an empty string here; only the flag makes it the empty
// Value.
Value CStringField::ToValue() const { return is_null() ? Value{} : Value{value_}; }

void CStringField::FromValue(const Value& v) {
  if (IsNull(v)) return Clear();
  if (const std::string* text = HeldText(v)) {
    *this = std::string_view(*text);
    return;
  }
  *this = ValueToText(v);
}

void CStringField::SetText(std::string_view text) { *this = text; }

// --- STRING ----------------------------------------------------------------

StringField::StringField(FieldGroup* owner, std::string_view name, int size)
    : Field(owner, name, FieldType::kString, size), value_(static_cast<size_t>(size), ' ') {}

StringField& StringField::operator=(std::string_view text) {
  value_.assign(text.substr(0, Utf8PrefixBytes(text, static_cast<size_t>(size()))));
  // The width counts characters, not bytes: STRING(4) given "año" gets one blank and then holds 5
  // bytes.
  size_t have = Utf8Length(value_);
  if (have < static_cast<size_t>(size())) value_.append(static_cast<size_t>(size()) - have, ' ');
  Touch();
  return *this;
}

StringField& StringField::operator=(const StringField& other) {
  *this = std::string_view(other.value_);
  if (other.is_null()) SetNullFlag();
  return *this;
}

void StringField::Clear() {
  // A cleared STRING still has its full width, all blanks.
  value_.assign(static_cast<size_t>(size()), ' ');
  SetNullFlag();
}

Value StringField::ToValue() const { return is_null() ? Value{} : Value{value_}; }

void StringField::FromValue(const Value& v) {
  if (IsNull(v)) return Clear();
  if (const std::string* text = HeldText(v)) {
    *this = std::string_view(*text);
    return;
  }
  *this = ValueToText(v);
}

void StringField::SetText(std::string_view text) { *this = text; }

// --- REAL ------------------------------------------------------------------

RealField::RealField(FieldGroup* owner, std::string_view name) : Field(owner, name, FieldType::kReal) {}

RealField& RealField::operator=(double v) {
  value_ = v;
  Touch();
  return *this;
}

RealField& RealField::operator=(const RealField& other) {
  value_ = other.value_;
  if (other.is_null())
    SetNullFlag();
  else
    Touch();
  return *this;
}

void RealField::Clear() {
  value_ = 0;
  SetNullFlag();
}

Value RealField::ToValue() const { return is_null() ? Value{} : Value{value_}; }

void RealField::FromValue(const Value& v) {
  if (IsNull(v)) return Clear();
  *this = ValueToNumber(v);
}

// Null fits because FromValue clears the field for it. NaN and infinities are refused here,
// although an assignment would store them.
bool RealField::Fits(const Value& v) const { return IsNull(v) || std::isfinite(ValueToNumber(v)); }

// --- DECIMAL ---------------------------------------------------------------

DecimalField::DecimalField(FieldGroup* owner, std::string_view name, int precision, int scale)
    : Field(owner, name, FieldType::kDecimal, precision, scale), value_(0, scale) {}

DecimalField& DecimalField::operator=(double v) {
  value_ = Decimal::FromDouble(v, scale());
  Touch();
  return *this;
}

DecimalField& DecimalField::operator=(const Decimal& v) {
  // Brings the value to the field's scale, but does not apply the declared precision; a caller who
  // needs that limit asks Fits.
  value_ = v.Rescaled(scale());
  Touch();
  return *this;
}

DecimalField& DecimalField::operator=(const DecimalField& other) {
  *this = other.value_;
  if (other.is_null()) SetNullFlag();
  return *this;
}

void DecimalField::Clear() {
  value_ = Decimal(0, scale());
  SetNullFlag();
}

// Handed out as text because a double cannot carry all the digits of a 64-bit count.
Value DecimalField::ToValue() const { return is_null() ? Value{} : Value{value_.ToText()}; }

// Reads the stored value even when the field is null, so a cleared field of scale 2 gives "0.00".
std::string DecimalField::Text() const { return value_.ToText(); }

std::optional<Decimal> DecimalField::Converted(const Value& v) const {
  if (auto* s = std::get_if<std::string>(&v)) {
    // Text that Parse refuses goes on to the conversion through a double at the end.
    if (auto d = Decimal::Parse(*s, scale())) return d;
  }
  if (auto* i = std::get_if<int64_t>(&v)) {
    Decimal whole = Decimal(*i, 0).Rescaled(scale());
    // Rescaled saturates silently, so the result is scaled back and compared. At scale 2, 10^17
    // would need 10^19 units; it saturates and comes back as 92233720368547758, which differs.
    if (Decimal(whole.units(), scale()).Rescaled(0).units() != *i) return std::nullopt;  // saturated
    return whole;
  }
  return Decimal::FromDoubleChecked(ValueToNumber(v), scale());
}

void DecimalField::FromValue(const Value& v) {
  if (IsNull(v)) return Clear();
  if (auto d = Converted(v)) {
    *this = *d;
    return;
  }
  *this = ValueToNumber(v);
}

bool DecimalField::Fits(const Value& v) const {
  if (IsNull(v)) return true;
  std::optional<Decimal> d = Converted(v);
  return d && d->FitsPrecision(size());
}

// --- integers, dates and times ---------------------------------------------

template <typename Int, FieldType kType>
void IntegerField<Int, kType>::FromValue(const Value& v) {
  if (IsNull(v)) return Clear();
  if constexpr (kType == FieldType::kDate) {
    if (auto* s = std::get_if<std::string>(&v)) {
      // Text that is not an ISO date falls through to the numeric conversion below.
      if (auto d = ParseIsoDate(*s)) {
        *this = *d;
        return;
      }
    }
  }
  if constexpr (kType == FieldType::kTime) {
    if (auto* s = std::get_if<std::string>(&v)) {
      if (auto t = ParseIsoTime(*s)) {
        *this = *t;
        return;
      }
    }
  }
  // The assignment narrows with a plain cast, and RoundToInteger bounds only to 64 bits. The range
  // of the narrower types is checked by Fits, not here.
  if (auto* i = std::get_if<int64_t>(&v)) {
    *this = *i;
  } else {
    *this = RoundToInteger(ValueToNumber(v));
  }
}

template <typename Int, FieldType kType>
bool IntegerField<Int, kType>::Fits(const Value& v) const {
  if (IsNull(v)) return true;
  if constexpr (kType == FieldType::kDate || kType == FieldType::kTime) {
    if (std::holds_alternative<std::string>(v)) return true;  // ISO texts are read as such
  }
  return WholeWithin(v, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
}

// FromValue and Fits are defined in this source file, so each alias in the header needs its
// instantiation here; a new integer type without one fails to link.
template class IntegerField<int32_t, FieldType::kLong>;
template class IntegerField<int16_t, FieldType::kShort>;
template class IntegerField<uint16_t, FieldType::kUShort>;
template class IntegerField<uint8_t, FieldType::kByte>;
template class IntegerField<int32_t, FieldType::kDate>;
template class IntegerField<int32_t, FieldType::kTime>;

// --- groups ----------------------------------------------------------------

Field* FieldGroup::FindField(std::string_view name) const {
  size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    // A wrong prefix ends the search at once, without trying the aliases.
    if (!EqualsNoCase(name.substr(0, colon), prefix_)) return nullptr;
    name = name.substr(colon + 1);
  }
  // Real names go before aliases, so an alias equal to a field's name never hides that field.
  for (Field* f : fields_)
    if (EqualsNoCase(f->name(), name)) return f;
  for (const auto& [alias, f] : aliases_)
    if (EqualsNoCase(alias, name)) return f;
  return nullptr;
}

void FieldGroup::AddAlias(std::string_view alias, Field& field) { aliases_.emplace_back(alias, &field); }

void FieldGroup::Clear() {
  for (Field* f : fields_) f->Clear();
}

void FieldGroup::CopyFrom(const FieldGroup& other) {
  // Only the number of fields is compared. The values are then paired by position and converted
  // through Value, so the order of both groups has to agree.
  if (other.fields_.size() != fields_.size())
    throw std::logic_error("CopyFrom between groups of different layouts");
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->FromValue(other.fields_[i]->ToValue());
}

void FieldGroup::CopyByName(const FieldGroup& other) {
  for (Field* f : fields_) {
    // The lookup already covers the other group's aliases; this group's own aliases for the field
    // are tried next, in the order they were added, until one is found.
    Field* src = other.FindField(f->name());
    for (size_t i = 0; !src && i < aliases_.size(); ++i)
      if (aliases_[i].second == f) src = other.FindField(aliases_[i].first);
    if (src) f->FromValue(src->ToValue());
  }
}

std::vector<Value> FieldGroup::Snapshot() const {
  std::vector<Value> out;
  out.reserve(fields_.size());
  for (Field* f : fields_) out.push_back(f->ToValue());
  return out;
}

void FieldGroup::Restore(const std::vector<Value>& values) {
  // Values are matched by position, so the list should come from a Snapshot of the same layout.
  // With a shorter list the remaining fields keep their values.
  for (size_t i = 0; i < fields_.size() && i < values.size(); ++i) fields_[i]->FromValue(values[i]);
}

}  // namespace koru
