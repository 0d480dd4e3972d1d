// What the windows that list a payroll's employees share: the settings they
// read when they open, the highlighted employee's photo, the concept
// description of each novelty row, and the clerk's self-service check of a
// novelty row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "frame/module.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/emv.h"
#include "platform/data/file_manager.h"
#include "platform/dufe/leervsv.h"
#include "platform/runtime/control.h"

namespace koru {

// The user variables of an employee list, read in this order: "Emp:Foto"
// (into GLO:FOTO_TIPO), "EmpXCia", "EmpRet", "Emp:SegCtl", the clerk's own
// "Emp:Foto" (into GLO:FOTO_VER, "N" when no photo kind is set) and the
// clerk's own "EmpRet" ("N" when "EmpRet" is blank).
struct EmployeeListSettings {
  uint8_t by_company = 0;  // EmpXCia as a byte
  std::string retired;     // EmpRet
  std::string controls;    // Emp:SegCtl
  std::string user_retired = "N";
};
EmployeeListSettings ReadEmployeeListSettings(Connection& conn, Module& module, ErrorStatus& status);

// GLO:APENMB: the employee's surname, a blank and name, 35 characters at most.
void SetEmployeeName(model::GLO& glo, const model::EMP& emp);

// The clerk and company the module's user variables belong to.
VariableOwner ModuleVariableOwner(Module& module);

// FILTRO_EMP: the SQL condition on EMP of the employees of the payroll in
// the context: its type and class, with `by_company` only those of
// GLO:COMPANIA, and the clerk's self-service condition on EMP (left in
// GLO:FILTRO_SELF). A list whose view refuses it must stay empty: the
// condition without its self-service part would show employees the clerk
// may not see.
std::string PayrollEmployeeFilter(Connection& conn, Module& module, uint8_t by_company, ErrorStatus& status);

// Shows in `image` the photo of `employee` (the EMV row of the photo kind
// in GLO:FOTO_TIPO) when GLO:FOTO_VER is "S"; a missing row shows none.
void ShowEmployeePhoto(FileManager& emv_file, model::EMV& emv, const model::GLO& glo,
                       std::string_view employee, Control& image);

// The rows of one table that the rows of a list page name (a concept, an
// employee), each read by its code once a reading: a page's rows share a
// few. Clear() starts the next reading.
class RowsReadOnce {
 public:
  explicit RowsReadOnce(FileManager& file) : file_(file) {}
  // Leaves the row whose primary key's first component is `code` in the
  // file's buffer (cleared when there is none).
  void Read(std::string_view code);
  void Clear() { read_.clear(); }

 private:
  FileManager& file_;
  std::map<std::string, std::vector<Value>> read_;
};

// Whether the clerk's self-service rules let the novelty of `employee` and
// `concept_code` be shown.
bool NoveltyShownBySelfService(Connection& conn, Module& module, std::string_view employee,
                               std::string_view concept_code, ErrorStatus& status);

}  // namespace koru
