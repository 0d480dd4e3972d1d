// The window that the savings, aid and loan lookups share: the rows of one
// table that belong to the employee in the caller's EMP buffer, with that
// employee shown above the list, a select button shown only for the select
// request, and the rights pattern under each lookup's own key.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/emp.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/window_resize_class.h"

namespace koru {

// One list column: heading, the heading of its group ("" for none), the
// field it shows (of the listed table or of a description table), picture.
struct BalanceColumn {
  std::string_view heading;
  std::string_view group;
  Field* source;
  std::string_view picture;
  bool right = false;
};

// Labels of the controls the three windows share.
inline constexpr std::string_view kBalanceList = "?Browse:1";
inline constexpr std::string_view kBalanceSelect = "?Select:2";
inline constexpr std::string_view kBalanceClose = "?Close";
inline constexpr std::string_view kBalanceHelp = "?Help";

class BalanceList;

// A list of rows: its queue holds the shown columns, then the hidden ones.
// Its rows are completed by the window's DescribeRow before they are shown.
class BalanceBrowse : public BrowseClass {
 public:
  BalanceBrowse(BalanceList& window);
  void SetQueueRecord() override;
  // Builds the queue and the list control's columns; `hidden` are carried
  // in the row but not shown.
  void Columns(const std::vector<BalanceColumn>& columns, const std::vector<Field*>& hidden);

 private:
  BalanceList& owner_;
  FieldGroup row_{"QBAL"};
  std::vector<std::unique_ptr<Field>> row_fields_;

 public:
  Queue queue{row_};
};

class BalanceList : public SecuredWindow {
 public:
  BalanceList(Module& module, ThreadContext& thread, std::string title, std::string key);

  // The row of the listed table as read: the description tables follow it.
  virtual void DescribeRow() {}
  model::EMP& emp() { return emp_.buffer(); }

 protected:
  // The tables of the window: the employee strip's, then the derived
  // window's own, each registered by its declaration.
  TableSet tables_;
  // The common opening, after the window opened its tables: the employee
  // strip, the list over `listed` in `key` order ranged on `employee` =
  // EMP:EMPLEADO with a step locator on `locator`, the buttons, security.
  int OpenList(FileManager& listed, const Key& key, Field& employee, Field& locator,
               const std::vector<BalanceColumn>& columns, const std::vector<Field*>& hidden);
  // Controls the derived window adds below the list before it opens.
  virtual void AddControls() {}
  // Components set up after the list (the loan window's instalments).
  virtual void AddLists() {}
  BalanceBrowse& browse() { return browse_; }

 private:
  ThreadTable<model::EMP> emp_{tables_, kTableBuffer};
  BalanceBrowse browse_;
  StepLocatorClass locator_;
  ToolbarClass toolbar_;
  WindowResizeClass resizer_;
};

// Runs `window` and leaves GlobalResponse; on any answer but completed the
// buffers in `kept` are put back as the caller left them.
void RunBalanceList(ThreadContext& thread, BalanceList& window, const std::vector<Record*>& kept);

}  // namespace koru
