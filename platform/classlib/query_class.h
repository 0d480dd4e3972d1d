// Query by example on a browse: the clerk gives, column by column, a
// condition (equal, different, begins with, contains, greater or less than)
// in a dialog the class builds; together they become an SQL condition on the
// browse, every value written through the literal formatter so that nothing
// typed reaches the statement as SQL. Queries are kept by name in the
// settings file under the section given at Init.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/browse_class.h"
#include "platform/classlib/ini_class.h"

namespace koru {

enum class QueryOperator {
  kNone,
  kEqual,
  kNotEqual,
  kBegins,
  kContains,
  kGreater,
  kGreaterEqual,
  kLess,
  kLessEqual
};

// What the dialog shows for each operator, in enum order.
inline constexpr std::array<std::string_view, 9> kQueryOperatorTexts = {
    "",          "Igual a",           "Distinto de", "Comienza con",     "Contiene",
    "Mayor que", "Mayor o igual que", "Menor que",   "Menor o igual que"};
inline constexpr std::string_view kQueryTitle = "Consulta por ejemplo";
inline constexpr std::string_view kQueryBadValueText = "El valor no corresponde a la columna ";
inline constexpr std::string_view kQueryBadNameText = "Indique un nombre para la consulta";
inline constexpr std::string_view kQueryCaption = "Revise";

class QueryClass : public WindowComponent {
 public:
  struct Condition {
    size_t item = 0;  // from 1, in AddItem order
    QueryOperator op = QueryOperator::kNone;
    std::string text;  // as typed, read through the item's picture
  };

  QueryClass();
  ~QueryClass() override;

  // `window` is the browse's window; saved queries live in `settings` under
  // `section`. The icons are shown on the dialog's buttons.
  void Init(WindowManager& window, INIClass& settings, std::string section, std::string query_icon = "",
            std::string load_icon = "");
  // The button of `window` that opens the dialog.
  void SetButton(std::string_view label);
  // A condition row for `field`, a field of the browse's table (its column
  // in SQL), titled `title`, typed through `picture` (by the field's type
  // when empty).
  void AddItem(Field& field, std::string title, std::string picture = "");
  // The browse whose rows the conditions choose.
  void Attach(BrowseClass& browse) { browse_ = &browse; }

  // One condition per item; kNone or an empty text removes it. False when
  // the text does not read through the picture, or the operator is one for
  // text on an item that is not.
  bool SetCondition(size_t item, QueryOperator op, std::string_view text);
  void ClearConditions() { conditions_.clear(); }
  const std::vector<Condition>& conditions() const { return conditions_; }
  // The conditions as SQL joined with AND; "" for none.
  std::string Filter() const;
  // Gives the filter to the browse and reloads it.
  void Apply();

  // Named queries in the settings file. A name is any text without a line
  // break, found without regard to case.
  bool SaveQuery(std::string_view name);
  bool LoadQuery(std::string_view name);
  bool RemoveQuery(std::string_view name);
  std::vector<std::string> QueryNames();

  // The dialog: completed when the clerk accepted conditions, which are then
  // applied.
  virtual uint8_t Ask();

  int TakeEvent(const Event& e) override;

  size_t items() const { return items_.size(); }
  const std::string& title(size_t item) const { return items_.at(item - 1).title; }
  const std::string& picture(size_t item) const { return items_.at(item - 1).picture; }
  bool is_text(size_t item) const;
  WindowManager& window() { return *window_; }
  const std::string& query_icon() const { return query_icon_; }
  const std::string& load_icon() const { return load_icon_; }

 private:
  struct Item {
    Field* field;
    std::string title;
    std::string picture;
    Field* scratch;  // a field of the same type that reads the typed text
  };
  std::string ConditionSql(const Condition& c) const;
  bool WriteNames(const std::vector<std::string>& names);

  WindowManager* window_ = nullptr;
  INIClass* settings_ = nullptr;
  BrowseClass* browse_ = nullptr;
  std::string section_;
  std::string query_icon_, load_icon_;
  int button_ = 0;
  FieldGroup scratch_group_{"QBE"};
  std::vector<std::unique_ptr<Field>> scratch_fields_;
  std::vector<Item> items_;
  std::vector<Condition> conditions_;
};

}  // namespace koru
