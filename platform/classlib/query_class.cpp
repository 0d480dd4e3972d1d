/*
 * Turns one condition per column into an SQL filter for a browse and keeps sets of conditions by
 * name in the settings. The dialog and LoadQuery both go through SetCondition, which checks a
 * value before it enters conditions_; Filter builds the SQL from there and Apply hands it to the
 * browse. The dialog edits the live conditions, so Ask keeps a copy to put back. Items are
 * numbered from 1 and stored from 0. Init must come before SetButton, which uses the window and
 * the icon.
 */
#include "platform/classlib/query_class.h"

#include <algorithm>
#include <cctype>

#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Indexed by QueryOperator, so the order must follow the enum: entry 3 is BEGINS for kBegins. The
// codes are stored in saved queries, and LoadQuery skips a condition whose code is not found here.
constexpr std::array<std::string_view, 9> kOperatorCodes = {"",   "EQ", "NE", "BEGINS", "CONTAINS",
                                                            "GT", "GE", "LT", "LE"};

// Text that the settings file keeps on one entry whatever it holds.
std::string Encode(std::string_view text) {
  // The separators "|" and ";" are escaped so that Split cuts only between parts, and "%" so that
  // Decode can undo the result. "a b|c" becomes "a%20b%7Cc".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned, bytes from 0x80 up pass through unchanged; as negative values they would
  // count as control characters and give a bad index into kHex.
  for (unsigned char c : text) {
    if (c < 0x21 || c == '%' || c == '|' || c == ';' || c == '=' || c == '[' || c == ']' || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reverses Encode. A "%" without two hex digits after it is kept as it stands, so "50%" stays
// "50%".
std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Empty parts in the middle are kept but one after a final separator is not: "a||b" gives three
// parts, "a|" gives one, and an empty text gives none.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) at = text.size();
    out.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  return out;
}

// Makes a separate field of the same type and size, so typed values can be converted and formatted
// without touching the browse's own field. Types without a case of their own get a LongField.
std::unique_ptr<Field> FieldLike(FieldGroup& group, const Field& f, const std::string& name) {
  switch (f.type()) {
    case FieldType::kCString:
      return std::make_unique<CStringField>(&group, name, std::max(f.size(), 2));
    case FieldType::kString:
      return std::make_unique<StringField>(&group, name, std::max(f.size(), 1));
    case FieldType::kReal:
      return std::make_unique<RealField>(&group, name);
    case FieldType::kDecimal:
      return std::make_unique<DecimalField>(&group, name, f.size(), f.scale());
    case FieldType::kDate:
      return std::make_unique<DateField>(&group, name);
    case FieldType::kTime:
      return std::make_unique<TimeField>(&group, name);
    case FieldType::kShort:
      return std::make_unique<ShortField>(&group, name);
    case FieldType::kUShort:
      return std::make_unique<UShortField>(&group, name);
    case FieldType::kByte:
      return std::make_unique<ByteField>(&group, name);
    default:
      return std::make_unique<LongField>(&group, name);
  }
}

// A LIKE pattern whose wild cards are only the ones added here.
std::string LikeEscaped(std::string_view text) {
  // "5%_!" becomes "5!%!_!!". The escape character must be the one named in the ESCAPE clause of
  // ConditionSql.
  std::string out;
  for (char c : text) {
    if (c == '!' || c == '%' || c == '_') out += '!';
    out += c;
  }
  return out;
}

bool IsTextType(FieldType t) { return t == FieldType::kCString || t == FieldType::kString; }

}  // namespace

QueryClass::QueryClass() = default;
QueryClass::~QueryClass() = default;

void QueryClass::Init(WindowManager& window, INIClass& settings, std::string section, std::string query_icon,
                      std::string load_icon) {
  window_ = &window;
  settings_ = &settings;
  section_ = std::move(section);
  query_icon_ = std::move(query_icon);
  load_icon_ = std::move(load_icon);
  window.AddItem(*this);
}

void QueryClass::SetButton(std::string_view label) {
  button_ = window_->Feq(label);
  if (Control* c = window_->window().Get(button_); c && !query_icon_.empty()) c->icon = query_icon_;
}

void QueryClass::AddItem(Field& field, std::string title, std::string picture) {
  // Without a picture the field's type chooses one: a text field of size 30 gets "@s30".
  if (picture.empty()) {
    switch (field.type()) {
      case FieldType::kCString:
      case FieldType::kString:
        picture = "@s" + std::to_string(std::max(field.size(), 2));
        break;
      case FieldType::kDate:
        picture = "@d6.";
        break;
      case FieldType::kTime:
        picture = "@t4";
        break;
      case FieldType::kReal:
      case FieldType::kDecimal:
        picture = "@n-15.2";
        break;
      default:
        picture = "@n-14";
        break;
    }
  }
  // The name is taken before the item is added, so the scratch field of item 1 is V1. Each field
  // is held by a unique_ptr, so the plain pointer kept in the item stays valid while the vector
  // grows.
  scratch_fields_.push_back(FieldLike(scratch_group_, field, "V" + std::to_string(items_.size() + 1)));
  items_.push_back(Item{&field, std::move(title), std::move(picture), scratch_fields_.back().get()});
}

bool QueryClass::is_text(size_t item) const { return IsTextType(items_.at(item - 1).field->type()); }

bool QueryClass::SetCondition(size_t item, QueryOperator op, std::string_view text) {
  if (item == 0 || item > items_.size()) return false;
  // The item's old condition goes before the new one is checked, so a refused value leaves the
  // item with none. An item number out of range changes nothing.
  std::erase_if(conditions_, [&](const Condition& c) { return c.item == item; });
  if (op == QueryOperator::kNone || Clip(text).empty()) return true;
  const Item& it = items_[item - 1];
  // These two become LIKE patterns, which are built for text columns only.
  if ((op == QueryOperator::kBegins || op == QueryOperator::kContains) && !IsTextType(it.field->type()))
    return false;
  if (!IsTextType(it.field->type())) {
    // A value too wide for the field is refused like text the picture cannot read.
    std::optional<Value> v = Deformat(text, it.picture);
    if (!v || !it.field->Fits(*v)) return false;
  }
  conditions_.push_back(Condition{item, op, std::string(text)});
  // Keeps item order whatever the order of the calls, so the filter and the saved text come out
  // the same for the same conditions.
  std::sort(conditions_.begin(), conditions_.end(),
            [](const Condition& a, const Condition& b) { return a.item < b.item; });
  return true;
}

std::string QueryClass::ConditionSql(const Condition& c) const {
  const Item& it = items_[c.item - 1];
  const std::string& column = it.field->name();
  // The scratch field is overwritten by each call; it must take this condition's value before the
  // formatter reads it.
  Field& value = *it.scratch;
  if (IsTextType(it.field->type())) {
    value.SetText(c.text);
  } else {
    std::optional<Value> v = Deformat(c.text, it.picture);
    // A text that does not read matches no row; leaving the condition out would let more rows
    // through.
    if (!v) return "1 = 0";
    value.FromValue(*v);
  }
  switch (c.op) {
    case QueryOperator::kBegins:
      // Upper case on both sides makes the match ignore case. For a typed "50%" the pattern is
      // "50!%%": the first "%" is matched as itself and the last is the wild card.
      return "UPPER(" + column + ") LIKE UPPER(" + FNSQLFMT(LikeEscaped(Clip(value.Text())) + "%") +
             ") ESCAPE '!'";
    case QueryOperator::kContains:
      return "UPPER(" + column + ") LIKE UPPER(" + FNSQLFMT("%" + LikeEscaped(Clip(value.Text())) + "%") +
             ") ESCAPE '!'";
    default:
      break;
  }
  // Comparisons format the field itself, not the typed text, so the literal follows the column's
  // type.
  std::string literal = FNSQLFMT(value);
  switch (c.op) {
    case QueryOperator::kEqual:
      return column + " = " + literal;
    case QueryOperator::kNotEqual:
      return column + " <> " + literal;
    case QueryOperator::kGreater:
      return column + " > " + literal;
    case QueryOperator::kGreaterEqual:
      return column + " >= " + literal;
    case QueryOperator::kLess:
      return column + " < " + literal;
    case QueryOperator::kLessEqual:
      return column + " <= " + literal;
    default:
      return "";
  }
}

// Each condition has its own parentheses, as in "(A = 1) AND (B > 2)". A condition that yields no
// SQL is left out together with its AND.
std::string QueryClass::Filter() const {
  std::string out;
  for (const Condition& c : conditions_) {
    std::string sql = ConditionSql(c);
    if (!sql.empty()) out += (out.empty() ? "(" : " AND (") + sql + ")";
  }
  return out;
}

void QueryClass::Apply() {
  if (!browse_) return;
  // The filter must be set before the queue is reset, or the rows would be reloaded under the old
  // one.
  browse_->SetQueryFilter(Filter());
  browse_->ResetQueue();
  window_->Reset(false);
}

std::vector<std::string> QueryClass::QueryNames() {
  std::vector<std::string> out;
  for (const std::string& n : Split(settings_->Fetch(section_, "QBE:Queries"), '|')) out.push_back(Decode(n));
  return out;
}

// Names are encoded before joining, so a "|" inside a name does not split it when QueryNames reads
// the list. An empty list removes the entry.
bool QueryClass::WriteNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : "|") + Encode(n);
  if (names.empty()) return settings_->Remove(section_, "QBE:Queries");
  return settings_->Update(section_, "QBE:Queries", joined);
}

bool QueryClass::SaveQuery(std::string_view name) {
  if (!settings_ || Clip(name).empty() || name.find_first_of("\r\n") != std::string_view::npos) return false;
  std::string text;
  for (const Condition& c : conditions_) {
    // Each condition is stored as field, code and text, such as "A:B|CONTAINS|x%20y", with ";"
    // between conditions.
    text += (text.empty() ? "" : ";") + Encode(items_[c.item - 1].field->QualifiedName()) + "|" +
            std::string(kOperatorCodes[static_cast<size_t>(c.op)]) + "|" + Encode(c.text);
  }
  // The key uses the upper-case name, so "Sales" and "SALES" share one entry. "-" stands for a
  // query without conditions: LoadQuery finds the entry, but its single part is too short to be a
  // condition. The query is written before the name list, so a failed write lists no new name.
  if (!settings_->Update(section_, "QBE:" + Encode(Upper(name)), text.empty() ? "-" : text)) return false;
  std::vector<std::string> names = QueryNames();
  // An earlier spelling of the name is dropped, so the list shows the latest one once, at the end.
  std::erase_if(names, [&](const std::string& n) { return Upper(n) == Upper(name); });
  names.emplace_back(name);
  return WriteNames(names);
}

bool QueryClass::LoadQuery(std::string_view name) {
  if (!settings_ || Clip(name).empty()) return false;
  auto text = settings_->TryFetch(section_, "QBE:" + Encode(Upper(name)));
  // An unknown name returns before the clearing below, so the current conditions survive.
  if (!text) return false;
  conditions_.clear();
  for (const std::string& part : Split(*text, ';')) {
    std::vector<std::string> bits = Split(part, '|');
    if (bits.size() < 2) continue;
    std::string field = Decode(bits[0]);
    // The search starts after the empty code of kNone. The position found is the enum value:
    // CONTAINS is at 4, which is kContains.
    auto op = std::find(kOperatorCodes.begin() + 1, kOperatorCodes.end(), bits[1]);
    if (op == kOperatorCodes.end()) continue;
    // Conditions are matched by field name, not by item number, so saved queries survive a change
    // in the order of the items. Fields that are no longer offered are passed over, and
    // SetCondition checks the value again.
    for (size_t i = 0; i < items_.size(); ++i)
      if (Upper(items_[i].field->QualifiedName()) == Upper(field))
        SetCondition(i + 1, static_cast<QueryOperator>(op - kOperatorCodes.begin()),
                     bits.size() > 2 ? Decode(bits[2]) : "");
  }
  // True means that the query was found, even when some of its conditions were skipped.
  return true;
}

bool QueryClass::RemoveQuery(std::string_view name) {
  if (!settings_ || Clip(name).empty()) return false;
  settings_->Remove(section_, "QBE:" + Encode(Upper(name)));
  std::vector<std::string> names = QueryNames();
  // Compared in upper case like the key, so any spelling of the name removes both the entry and
  // its place in the list.
  std::erase_if(names, [&](const std::string& n) { return Upper(n) == Upper(name); });
  return WriteNames(names);
}

namespace {

// The dialog: one row per item (title, operator, value), the query's name
// with save, load and remove, and the buttons that clear, accept or cancel.
class QueryDialog : public WindowManager {
 public:
  QueryDialog(ThreadContext& thread, QueryClass& query)
      : WindowManager(thread, std::string(kQueryTitle)), query_(query) {}

  int Init() override {
    int level = WindowManager::Init();
    // When the base window does not start, its level is passed on and no control is added.
    if (level != kLevelBenign) return level;
    Window& w = window();
    for (size_t i = 1; i <= query_.items(); ++i) {
      std::string n = std::to_string(i);
      w.Add(ControlKind::kPrompt, "?QBE:Titulo" + n).text = query_.title(i);
      Control& op = w.Add(ControlKind::kDropList, "?QBE:Operador" + n);
      // Items that are not text lack the two text operators, so a position in their list is not
      // the enum value: "Mayor que" is at 3, while kGreater is 5. TakeConditions therefore looks
      // the operator up by its text.
      for (size_t k = 0; k < kQueryOperatorTexts.size(); ++k) {
        bool for_text = k == static_cast<size_t>(QueryOperator::kBegins) ||
                        k == static_cast<size_t>(QueryOperator::kContains);
        if (!for_text || query_.is_text(i)) op.choices.emplace_back(kQueryOperatorTexts[k]);
      }
      w.Add(ControlKind::kEntry, "?QBE:Valor" + n);
    }
    Control& name = w.Add(ControlKind::kCombo, "?QBE:Nombre");
    name.choices = query_.QueryNames();
    save_ = Button("?QBE:Guardar", "&Guardar", "");
    load_ = Button("?QBE:Cargar", "&Cargar", query_.load_icon());
    remove_ = Button("?QBE:Eliminar", "&Eliminar", "");
    clear_ = Button("?QBE:Limpiar", "&Limpiar", "");
    ok_ = Button("?QBE:Aceptar", "&Aceptar", query_.query_icon());
    CancelControl = Button("?QBE:Cancelar", "&Cancelar", "");
    // Needs the rows added above, and fills them before the window opens.
    ShowConditions();
    w.Open();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    Window& w = window();
    std::string name = w["?QBE:Nombre"].value_text;
    if (field() == ok_ || field() == save_) {
      // Accepting and saving both read the rows first; a refused value keeps the dialog open and
      // saves nothing.
      if (!TakeConditions()) return kLevelNotify;
      if (field() == ok_) {
        // Ask applies the conditions only for this response.
        Response = response::kCompleted;
        w.Post(event::kCloseWindow);
        return kLevelBenign;
      }
      if (Clip(name).empty()) {
        Message(std::string(kQueryBadNameText), std::string(kQueryCaption), MessageIcon::kExclamation);
        return kLevelNotify;
      }
      query_.SaveQuery(name);
      w["?QBE:Nombre"].choices = query_.QueryNames();
    } else if (field() == load_) {
      // Loading replaces the live conditions at once, so the rows are filled again from them; an
      // unknown name leaves the rows alone.
      if (query_.LoadQuery(name)) ShowConditions();
    } else if (field() == remove_) {
      query_.RemoveQuery(name);
      w["?QBE:Nombre"].choices = query_.QueryNames();
    } else if (field() == clear_) {
      query_.ClearConditions();
      ShowConditions();
    }
    return WindowManager::TakeAccepted();
  }

 private:
  int Button(const std::string& label, const std::string& text, const std::string& icon) {
    Control& b = window().Add(ControlKind::kButton, label);
    b.text = text;
    b.icon = icon;
    return b.id();
  }

  void ShowConditions() {
    Window& w = window();
    // Every row is blanked first, because conditions() holds only the items that have a condition.
    for (size_t i = 1; i <= query_.items(); ++i) {
      std::string n = std::to_string(i);
      w["?QBE:Operador" + n].value_text = "";
      w["?QBE:Valor" + n].value_text = "";
    }
    for (const QueryClass::Condition& c : query_.conditions()) {
      std::string n = std::to_string(c.item);
      w["?QBE:Operador" + n].value_text = std::string(kQueryOperatorTexts[static_cast<size_t>(c.op)]);
      w["?QBE:Valor" + n].value_text = c.text;
    }
    w.MarkChanged();
  }

  // The rows into the query's conditions; false, with the row's value
  // selected, when one does not fit its column.
  bool TakeConditions() {
    Window& w = window();
    // The conditions are rebuilt from the rows in order. When a row is refused, those before it
    // are already set and those after it are not yet read.
    query_.ClearConditions();
    for (size_t i = 1; i <= query_.items(); ++i) {
      std::string n = std::to_string(i);
      const std::string& op_text = w["?QBE:Operador" + n].value_text;
      auto op = std::find(kQueryOperatorTexts.begin(), kQueryOperatorTexts.end(), Clip(op_text));
      // An operator text that is not in the table counts as kNone, so a value typed without an
      // operator is ignored and not refused.
      QueryOperator chosen = op == kQueryOperatorTexts.end()
                                 ? QueryOperator::kNone
                                 : static_cast<QueryOperator>(op - kQueryOperatorTexts.begin());
      if (!query_.SetCondition(i, chosen, w["?QBE:Valor" + n].value_text)) {
        w.Select(w["?QBE:Valor" + n].id());
        Message(std::string(kQueryBadValueText) + query_.title(i), std::string(kQueryCaption),
                MessageIcon::kExclamation);
        return false;
      }
    }
    return true;
  }

  QueryClass& query_;
  int save_ = 0, load_ = 0, remove_ = 0, clear_ = 0, ok_ = 0;
};

}  // namespace

uint8_t QueryClass::Ask() {
  // The dialog works on conditions_ through its reference to this object; the copy undoes its
  // edits, loads and clearings when it is not completed.
  std::vector<Condition> before = conditions_;
  QueryDialog dialog(window_->thread(), *this);
  uint8_t response = dialog.Run();
  if (response == response::kCompleted)
    Apply();
  else
    conditions_ = std::move(before);
  return response;
}

int QueryClass::TakeEvent(const Event& e) {
  // A button_ of 0 means that no button was set, so an event for control 0 must not open the
  // dialog.
  if (button_ != 0 && e.id == event::kAccepted && e.control == button_) {
    Ask();
    return kLevelNotify;
  }
  return kLevelBenign;
}

}  // namespace koru
