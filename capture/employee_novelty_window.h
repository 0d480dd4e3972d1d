// The windows that list the employees of the hub's payroll above the
// highlighted employee's novelties (the novelty browse and the correction
// browse): the employee list with its photo and its locator tabs by code and
// by surname, the novelty list that follows the highlighted employee, and
// the clerk's self-service check of each novelty row.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/employee_lists.h"
#include "frame/secured_window.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/emv.h"
#include "model/nvn.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/locator_class.h"

namespace koru {

// Controls the two windows share.
inline constexpr std::string_view kEmployeeListControl = "?Browse:1";
inline constexpr std::string_view kNoveltyListControl = "?List";
inline constexpr std::string_view kEmployeePhotoControl = "?IMAGE1";
inline constexpr std::string_view kEmployeeCodeEntry = "?EMP:EMPLEADO";
inline constexpr std::string_view kEmployeeSurnameEntry = "?EMP:APELLIDO";

class EmployeeNoveltyWindow;

// The employee list: ordered by the chosen tab, each row with the
// employee's surname and name.
class PayrollEmployeeBrowse : public BrowseClass {
 public:
  explicit PayrollEmployeeBrowse(EmployeeNoveltyWindow& owner);
  void SetQueueRecord() override;
  int ResetSort(bool force) override;

 protected:
  EmployeeNoveltyWindow& owner_;
};

// The novelty list: the concept's description on each row, and only the
// rows the clerk's self-service rules let through.
class EmployeeNoveltyBrowse : public BrowseClass {
 public:
  explicit EmployeeNoveltyBrowse(EmployeeNoveltyWindow& owner);
  int ValidateRecord() override;
  void SetQueueRecord() override;
  int Fetch(FillDirection direction, size_t count) override;

 protected:
  EmployeeNoveltyWindow& owner_;
};

class EmployeeNoveltyWindow : public SecuredWindow {
 public:
  // The novelty list follows the highlighted employee, however it was
  // reached (a pick, a locator, a page); then the photo follows too.
  int TakeEvent() override;
  // The window opens with the focus in the employee code.
  int TakeWindowEvent() override;

  model::EMP& emp_buffer() { return *emp_; }
  model::NVN& nvn_buffer() { return *nvn_; }
  // The description of the novelty row being read, as the list shows it.
  Field& concept_description() { return loc_.DESCRIPCION; }
  // The clerk's self-service rules and the concepts, read once a reading.
  void BeginReading();
  // Whether the novelty in the NVN buffer passes the clerk's self-service
  // rules.
  bool NoveltyShown();
  // The row check of the novelty list, after the list's own: the
  // self-service rules unless a window checks more.
  virtual int NoveltyCheck() { return NoveltyShown() ? record::kOk : record::kFiltered; }
  // Leaves the row's concept in the CPT buffer and its description in
  // concept_description().
  void DescribeNovelty();
  bool BySurname();

 protected:
  EmployeeNoveltyWindow(Module& module, ThreadContext& thread, std::string title, std::string key,
                        std::vector<std::string> securable);

  // Hands over the tables the shared parts read, once the window has them.
  void UseTables(model::EMP& emp, model::NVN& nvn, FileManager& cpt_file, model::CPT& cpt,
                 FileManager& emv_file, model::EMV& emv);
  // Window building: a prompt, a text shown from a field, a button.
  void AddPrompt(std::string label, std::string text, int x, int y, int parent = 0);
  void AddShown(std::string label, Field& use, std::string picture, int x, int y);
  void AddButton(std::string_view label, std::string_view text, int x, int y, int parent = 0);
  // "Nómina :" and "Período :" of the context, at the window's top.
  void AddPayrollAndPeriod();
  // The employee list (ten rows a page) with the photo beside it.
  void AddEmployeeList(std::vector<ListColumn> columns);
  // The sheet of the locator tabs "Por Empleado" and "Por Apellido", its
  // entries on the row at `y`.
  void AddLocatorTabs(int y);
  // The employee list's orders: by surname (1) and by code (2), each with
  // its entry locator.
  void AddEmployeeOrders(BrowseClass& employees);
  // Sets the employee list's condition: the payroll's employees under the
  // company and self-service rules; a refused condition stays set.
  void FilterEmployees(BrowseClass& employees, uint8_t by_company);
  // The employee code of the highlighted employee row.
  virtual std::string HighlightedEmployee() = 0;

 private:
  void ShowPhoto();

  Connection* conn_ = nullptr;
  model::EMP* emp_ = nullptr;
  model::NVN* nvn_ = nullptr;
  FileManager* emv_file_ = nullptr;
  model::EMV* emv_ = nullptr;
  model::CPT* cpt_ = nullptr;
  std::unique_ptr<RowsReadOnce> concepts_;
  // Whether the rows being read need the self-service row check: false
  // when the clerk has no self-service rule, which every row would pass.
  bool check_self_service_ = true;
  struct LOC : FieldGroup {
    LOC() : FieldGroup("LOC") {}
    CStringField DESCRIPCION{this, "DESCRIPCION", 16};
  } loc_;
  EntryLocatorClass surname_locator_;
  EntryLocatorClass code_locator_;
};

}  // namespace koru
