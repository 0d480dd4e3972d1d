// O_REVAPE, the absence days of an employee within a date window: the days
// of incapacity (INE) and of vacation taken in time (VAC) that the window
// holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/emp.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// The absence type names what counts, one letter each, in any case: "I" the
// incapacities (F_INI to F_FIN), "V" the vacations taken in time (state "2":
// departure F_SAL_R to the day before the return F_REG_R); "IV" both. The
// days of the window `from`..`to` (calendar days, both ends included) that
// any counted absence covers, each day once however many absences cover it.
// 0 for a type naming neither, a window that ends before it starts, or rows
// that cannot be read (`status` set). The absence grouping is only traced:
// the absences are the rows themselves. `trace`, when given, gets one line
// per absence counted.
double O_REVAPE(Connection& conn, const model::EMP& emp, std::string_view absence_type, int32_t from,
                int32_t to, std::string_view absence_grouping, ErrorStatus& status,
                const std::function<void(std::string_view)>& trace = {});

// O_REVAPE for one employee after another of one payroll, over windows that
// lie inside one window: the counted absences of the payroll's employees that
// touch that window are read once, so that a run over a payroll reads them in
// one pass instead of once per employee.
class AbsenceDaysReader {
 public:
  AbsenceDaysReader(Connection& conn, std::string_view absence_type, std::string_view payroll_type,
                    std::string_view payroll_class, int32_t from, int32_t to);
  AbsenceDaysReader(const AbsenceDaysReader&) = delete;
  AbsenceDaysReader& operator=(const AbsenceDaysReader&) = delete;

  // What O_REVAPE(conn, emp, absence_type, from, to, absence_grouping,
  // status, trace) answers. An employee of another payroll, a window outside
  // the reader's, or absences that could not be read in one pass are asked
  // of O_REVAPE itself.
  double Read(const model::EMP& emp, int32_t from, int32_t to, std::string_view absence_grouping,
              ErrorStatus& status, const std::function<void(std::string_view)>& trace = {});

 private:
  bool Load(ErrorStatus& status);

  Connection& conn_;
  std::string absence_type_, payroll_type_, payroll_class_;
  int32_t from_, to_;
  bool loaded_ = false;
  bool failed_ = false;
  // Per employee, the (first, last) absent days of each counted absence, the
  // incapacities before the vacations.
  std::unordered_map<std::string, std::vector<std::pair<int32_t, int32_t>>> spans_;
};

}  // namespace koru
