// The class library's browse: a list control whose queue holds one page of
// a table's view, read by key position so that no move loads the whole
// table. A browse has sort orders (keys) with their ranges, filters and
// locators, follows the clerk's scrolling and typing, keeps the highlighted
// row in the table's buffer and runs the window's update procedure for its
// insert, change and delete actions. Procedures derive from it and override
// SetQueueRecord, ValidateRecord, ResetSort, SetSort, Fetch, ApplyFilter...
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/locator_class.h"
#include "platform/classlib/popup_class.h"
#include "platform/classlib/step_class.h"
#include "platform/classlib/window_manager.h"
#include "platform/data/view_manager.h"
#include "platform/runtime/queue.h"

namespace koru {

class BrowseEIPManager;

// Answers of ValidateRecord.
namespace record {
inline constexpr int kOk = 0;
inline constexpr int kOutOfRange = 1;  // ends the reading in that direction
inline constexpr int kFiltered = 2;    // the row is skipped
}  // namespace record

// Directions of Fetch.
enum class FillDirection { kForward, kBackward };

// Popup item texts of the browse actions.
inline constexpr std::string_view kPopupInsertText = "&Insertar";
inline constexpr std::string_view kPopupChangeText = "&Cambiar";
inline constexpr std::string_view kPopupDeleteText = "&Borrar";
inline constexpr std::string_view kPopupSelectText = "&Seleccionar";

class BrowseClass : public WindowComponent {
 public:
  explicit BrowseClass(WindowManager& window) : window_(window) {}
  ~BrowseClass() override;
  BrowseClass(const BrowseClass&) = delete;
  BrowseClass& operator=(const BrowseClass&) = delete;

  // Binds the browse to the list control labelled `list` (its rows come
  // from `queue`) over `file`'s table, and adds it to the window's items.
  // The control gets the queue; the page holds 15 rows unless the control
  // has a height (a row is 10 dialog units) or SetItems says otherwise.
  void Init(std::string_view list, Queue& queue, FileManager& file);

  WindowManager& window() { return window_; }
  FileManager& file() { return *file_; }
  ViewManager& view() { return *view_; }
  Queue& queue() { return *queue_; }
  Control& list() { return *window_.window().Get(list_); }
  int list_control() const { return list_; }

  // --- rows -------------------------------------------------------------------
  // SetQueueRecord copies `source` (a field of the table or any other buffer)
  // into `queue_field` of the queue's buffer for each row.
  void AddField(Field& source, Field& queue_field);
  // The pairs given to AddField, in order: source, queue field.
  const std::vector<std::pair<Field*, Field*>>& fields() const { return fields_; }
  // Fills the queue buffer for the row in the table's buffer.
  virtual void SetQueueRecord();
  // Decides for the row in the table's buffer: record::kOk, kFiltered or
  // kOutOfRange. Runs for every row read.
  virtual int ValidateRecord() { return record::kOk; }
  // Prepares the table's buffer for an insert: cleared, with the current
  // sort's range fields set to their range values.
  virtual void PrimeRecord();

  // --- sort orders, ranges, filters --------------------------------------------
  // Adds a sort order on `key` (the primary key's order without one) and
  // makes it the order that AddRange, AddLocator and SetFilter act on.
  // Answers its number, from 1. `step` (optional) must outlive the browse.
  size_t AddSortOrder(const Key& key, StepClass* step = nullptr);
  size_t AddSortOrder(StepClass* step = nullptr);
  // Ranges of the order added last. A range on a key component fixes that
  // component and the ones before it (a key prefix, read through the view's
  // key range); components before it without a range of their own keep the
  // value they hold now. A range on any other field is an SQL condition.
  // `field` equal to the value it holds now:
  void AddRange(Field& field);
  // `field` equal to `limit` as it is when the browse resets:
  void AddRange(Field& field, Field& limit);
  // `field` equal to a constant:
  void AddRangeValue(Field& field, Value value);
  // `field` between `low` and `high` (both included) as they are at reset:
  void AddRange(Field& field, Field& low, Field& high);
  // The locator of the order added last; it must outlive the browse.
  void AddLocator(LocatorClass& locator);
  // The browse reloads when `field` changes (checked at each window reset).
  void AddResetField(Field& field);
  // An SQL condition of the order added last (or of the current order once
  // the window runs), kept under `id`; "" removes it. Conditions of an order
  // are joined with AND.
  void SetFilter(std::string sql, std::string id = "");
  // The view's SQL filter, joined to the order's conditions with AND (a
  // leading "+" is allowed and means the same). The database checks it at
  // once: kLevelNotify with the refusal in the file's status when it does
  // not take it. A refused filter stays set: the list then shows no rows and
  // the error goes to the table's error handler at every reload.
  int SetSqlFilter(std::string sql);
  const std::string& sql_filter() const { return sql_filter_; }
  // Joins the order's conditions, its SQL ranges and the SQL filter into the
  // view's filter.
  virtual void ApplyFilter();
  // Chooses sort order `n`; reloads when it changes or `force`, keeping the
  // highlighted row when it is still in the list. Answers 1 when it reloaded.
  virtual int SetSort(size_t n, bool force);
  // Chooses the sort order for the window's state (the procedures override
  // it, for instance to follow a tab) by calling SetSort. The class library
  // calls it on every event and on every reset.
  virtual int ResetSort(bool force);
  size_t sort() const { return current_; }
  // Orders the current sort by `order` (view order text, see ViewManager) in
  // place of its key until RestoreSort or another sort is chosen; its ranges
  // then act as SQL conditions, `locator` (may be nullptr) is its locator.
  // Reloads. False, with nothing changed, when the text names no field.
  bool ReplaceSort(std::string_view order, LocatorClass* locator);
  // Puts back the key order that ReplaceSort replaced (no reload).
  void RestoreSort();
  bool sort_replaced() const { return replaced_.has_value(); }
  // The locator of the current sort searches the sort's first column.
  void SetLocatorFromSort();
  LocatorClass* locator() { return current_ > 0 ? Current().locator : nullptr; }
  // A condition on every sort order (query by example); "" removes it. Takes
  // effect at the next reload.
  void SetQueryFilter(std::string sql) { query_filter_ = std::move(sql); }
  const std::string& query_filter() const { return query_filter_; }

  // --- loading and moving --------------------------------------------------------
  void SetItems(size_t rows) { items_ = rows == 0 ? 1 : rows; }
  size_t items() const { return items_; }
  // Whole loading: the queue holds every row of the view (for an export, or
  // small lists); otherwise (the default) one page.
  void SetLoadWhole(bool whole);
  bool load_whole() const { return load_whole_; }
  // Reads rows in a direction into `rows` until it holds `count` rows that
  // ValidateRecord accepted, or the view ends. The view is positioned by the
  // caller. kLevelFatal when the database refused.
  virtual int Fetch(FillDirection direction, size_t count);
  void ScrollTop();
  void ScrollBottom();
  void PageUp();
  void PageDown();
  void ScrollUp();
  void ScrollDown();
  // Positions at the first row whose free key component is at or after
  // `text` (the components before it at their range values).
  void Locate(std::string_view text);
  // Reloads, keeping the highlighted row when it is still in the list.
  void ResetQueue();
  // WindowComponent: forced, ResetSort(true); otherwise a reload when the
  // list was never loaded or a range limit or a reset field changed.
  void Reset(bool force) override;
  // After the update procedure: reloads on a completed update, positioned
  // on the row left in the buffer (the one after a deleted row); re-reads
  // the highlighted row otherwise.
  virtual void ResetFromAsk(uint8_t request, uint8_t response);

  // --- state the screen sees -------------------------------------------------------
  size_t Records() const { return page_.size(); }
  bool empty() const { return page_.empty(); }
  // The highlighted row, from 1; 0 when the list is empty.
  size_t selected() const { return selected_; }
  // Highlights row `row` and reads it into the table's buffer.
  void Select(size_t row);
  // Whether the last reading was refused by the database.
  bool failed() const { return failed_; }
  // Reads the highlighted row into the table's buffer (again from the
  // database by its primary key, so an update sees it as stored).
  virtual int UpdateViewRecord();
  // A new row was highlighted: the buffer follows, then the window resets
  // so that dependent lists follow.
  virtual void TakeNewSelection();

  // --- actions ---------------------------------------------------------------------
  // The controls of the actions (0: none) and the update procedure number
  // handed to the window's Run(number, request).
  int InsertControl = 0;
  int ChangeControl = 0;
  int DeleteControl = 0;
  int SelectControl = 0;
  uint16_t AskProcedure = 0;
  // The in-place row editor; when set, it runs insert, change and delete in
  // place of the update procedure.
  BrowseEIPManager* EIP = nullptr;
  // Binds the update buttons by label ("" leaves one unbound) and arms the
  // Insert and Delete keys on the list.
  void SetUpdateControls(std::string_view insert, std::string_view change, std::string_view remove);
  // Binds the select button; hidden unless the window was opened to select
  // when `hide_unless_selecting`.
  void SetSelectControl(std::string_view label, bool hide_unless_selecting);
  // Whether an action can run now: bound, its button visible and enabled,
  // and for change, delete and select a highlighted row.
  bool ActionAvailable(uint8_t request) const;
  // Runs the insert, change or delete action through the window's
  // Run(AskProcedure, request), then ResetFromAsk. Answers the response.
  virtual uint8_t Ask(uint8_t request);
  // The select action: the highlighted row stays in the table's buffer and
  // the window closes with the completed response.
  virtual void TakeSelect();
  // The list's context menu with the bound actions.
  PopupClass& popup() { return popup_; }
  void RemovePopup() { popup_.Remove(); }

  int TakeEvent(const Event& e) override;
  void Kill() override {}

 protected:
  struct Range {
    enum class Kind { kCurrent, kLimit, kValue, kBounds } kind;
    Field* field = nullptr;
    Field* limit = nullptr;  // kLimit; kBounds: the low limit
    Field* high = nullptr;   // kBounds
    Value value;             // kCurrent, kValue
  };
  struct Sort {
    const Key* key = nullptr;     // nullptr for an order by columns
    std::vector<Field*> columns;  // the key's components, or the ordering columns
    bool descending = false;
    StepClass* step = nullptr;
    LocatorClass* locator = nullptr;
    std::vector<Range> ranges;
    std::vector<std::pair<std::string, std::string>> filters;  // id, SQL
  };
  struct Entry {
    std::vector<Value> record;  // the table's buffer as read
    std::vector<Value> row;     // the queue buffer
  };
  // The rows Fetch read, in reading order.
  std::vector<Entry> fetched_;

 private:
  Sort* Building();
  Sort& Current() { return sorts_[current_ - 1]; }
  // The key prefix that the current sort's ranges fix and its values.
  size_t PrefixLength() const;
  std::vector<Value> PrefixValues() const;
  std::vector<Value> LimitSnapshot() const;
  std::string RangeConditions() const;
  std::string ComposedFilter(const std::string& sql_filter) const;
  void ApplyOrder();
  bool InRange(const std::vector<Value>& record) const;
  void SetPrefixIntoBuffer(const std::vector<Value>& prefix);

  // Loading: each answers false when the database refused.
  void Reload(const std::vector<Value>* anchor, bool inclusive, size_t keep_index);
  bool FillStart(bool from_end);
  // Positions at `anchor` (or at `locate` on the free key component) and
  // reads the page, the found row at `keep_index` in it when possible.
  bool FillAround(const std::vector<Value>* anchor, bool inclusive, const std::string* locate,
                  size_t keep_index);
  bool ReadPage(FillDirection direction, size_t count, std::vector<Entry>& out);
  void Fail();
  void Show(size_t selected);
  void UpdateButtons();
  void UpdateStep();
  void SetStepLimits();
  void TakeScroll(int event_id);
  void TakeLocatorKey(char32_t c);
  void AddPopupItem(std::string name, std::string_view text);
  Field* FreeElement() const;

  WindowManager& window_;
  FileManager* file_ = nullptr;
  std::unique_ptr<ViewManager> view_;
  Queue* queue_ = nullptr;
  int list_ = 0;
  std::vector<std::pair<Field*, Field*>> fields_;  // source, queue field
  std::vector<Sort> sorts_;
  size_t current_ = 0;
  std::vector<Field*> reset_fields_;
  std::string sql_filter_;
  std::string query_filter_;
  std::optional<Sort> replaced_;    // the key sort that ReplaceSort replaced
  Field* replaced_free_ = nullptr;  // its locator's field then
  size_t items_ = 15;
  bool load_whole_ = false;

  std::vector<Entry> page_;
  size_t selected_ = 0;
  bool loaded_ = false;
  bool failed_ = false;
  std::vector<Value> prefix_;          // the range values of the loaded list
  std::vector<Value> limits_at_load_;  // range limits and reset fields then
  PopupClass popup_;
};

}  // namespace koru
