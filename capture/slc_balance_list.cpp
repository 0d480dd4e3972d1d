/*
 * Builds and runs the common window for lists of one employee's rows. A derived window opens its
 * tables and calls OpenList, which adds the controls, binds the browse to the listed table and
 * ranges it on the employee in the EMP buffer. RunBalanceList wraps the run so that a list left
 * without a choice does not disturb the caller's buffers.
 */
#include "capture/slc_balance_list.h"

#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The caption of the sheet's only tab, the same in the three windows.
constexpr std::string_view kEmployeeTab = "por préstamo";

const std::vector<std::string> kSecurable = {std::string(kBalanceSelect), std::string(kBalanceClose),
                                             std::string(kBalanceHelp)};

}  // namespace

BalanceBrowse::BalanceBrowse(BalanceList& window) : BrowseClass(window), owner_(window) {}

void BalanceBrowse::SetQueueRecord() {
  // The description must be read before the base copies the fields into the queue, or the row
  // would carry the previous row's text.
  owner_.DescribeRow();
  BrowseClass::SetQueueRecord();
}

void BalanceBrowse::Columns(const std::vector<BalanceColumn>& columns, const std::vector<Field*>& hidden) {
  Control& shown = list();
  for (const BalanceColumn& column : columns) {
    row_fields_.push_back(NewFieldLike(&row_, column.source->name(), *column.source));
    AddField(*column.source, *row_fields_.back());
    // The column points at the row field just added, hence size() - 1: the first column gets 0,
    // the third gets 2.
    ListColumn c{std::string(column.heading), std::string(column.group), row_fields_.size() - 1,
                 std::string(column.picture)};
    if (column.right) c.alignment = Alignment::kRight;
    shown.columns.push_back(std::move(c));
  }
  // Hidden fields follow the visible ones and get no list column; with the seven savings columns
  // at 0 to 6 they take 7 and 8.
  for (Field* field : hidden) {
    row_fields_.push_back(NewFieldLike(&row_, field->name(), *field));
    AddField(*field, *row_fields_.back());
  }
}

BalanceList::BalanceList(Module& module, ThreadContext& thread, std::string title, std::string key)
    : SecuredWindow(module, thread, std::move(title), std::move(key), kSecurable),
      tables_(module, thread, *thread.connection()),
      browse_(*this) {
  // These windows open no form of their own: Run only substitutes the view
  // request.
  SetHasLookups(false);
}

int BalanceList::OpenList(FileManager& listed, const Key& key, Field& employee, Field& locator,
                          const std::vector<BalanceColumn>& columns, const std::vector<Field*>& hidden) {
  AddItem(toolbar_);
  Window& w = window();
  model::EMP& e = emp();
  Control& sheet = w.Add(ControlKind::kSheet, "?CurrentTab");
  Control& tab = w.Add(ControlKind::kTab, "?Tab:1", sheet.id());
  tab.text = std::string(kEmployeeTab);
  struct Shown {
    const char* label;
    Field* field;
    const char* picture;
  };
  for (const Shown& s :
       {Shown{"?EMP:EMPLEADO", &e.EMPLEADO, "@s12"}, Shown{"?EMP:APELLIDO", &e.APELLIDO, "@s25"},
        Shown{"?EMP:NOMBRE", &e.NOMBRE, "@s25"}}) {
    Control& c = w.Add(ControlKind::kString, s.label, tab.id());
    // The strings are bound to the EMP buffer itself, so they show the employee the caller left
    // there.
    c.use = s.field;
    c.picture = s.picture;
  }
  w.Add(ControlKind::kList, std::string(kBalanceList));
  // Called before the window opens, so a derived window's extra controls are in place when it does
  // and when security is applied.
  AddControls();
  w.Add(ControlKind::kButton, std::string(kBalanceSelect)).text = std::string(kPopupSelectText);
  Control& close = w.Add(ControlKind::kButton, std::string(kBalanceClose));
  close.text = "Salir";
  CancelControl = close.id();
  w.Add(ControlKind::kButton, std::string(kBalanceHelp)).text = "Ayuda";

  listed.SetErrors(module().table_errors());
  // Init receives the list's label and must come before Columns, which writes to that list
  // control.
  browse_.Init(kBalanceList, browse_.queue, listed);
  browse_.Columns(columns, hidden);
  browse_.SetSelectControl(kBalanceSelect, true);
  w.Open();
  ApplyControlSecurity();

  // Only the employee's rows, in key order after the employee.
  browse_.AddSortOrder(key);
  // The limit is the EMP field of the caller's employee; the range field must belong to the key
  // added just above.
  browse_.AddRange(employee, e.EMPLEADO);
  locator_.Init(locator);
  browse_.AddLocator(locator_);
  // Runs after the main list has its order, range and locator, and before the final Reset loads
  // the window.
  AddLists();
  toolbar_.Init(w);
  resizer_.Init(w);
  AddItem(resizer_);
  Reset(true);
  return kLevelBenign;
}

void RunBalanceList(ThreadContext& thread, BalanceList& window, const std::vector<Record*>& kept) {
  std::vector<std::vector<Value>> as_left;
  // Copies are taken before the run, because browsing overwrites these buffers; as_left[i] belongs
  // to kept[i].
  for (Record* r : kept) as_left.push_back(r->Snapshot());
  uint8_t answer = window.Run();
  // A completed run skips this, so the chosen row stays in the buffers for the caller.
  if (answer != response::kCompleted)
    for (size_t i = 0; i < kept.size(); ++i) kept[i]->Restore(as_left[i]);
  thread.GlobalResponse = answer;
}

}  // namespace koru
