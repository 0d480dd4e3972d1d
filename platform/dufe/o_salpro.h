// O_SALPRO, the accumulated amount of a concept grouping: what was liquidated
// to an employee, in the concepts of a grouping (CAD), over a date range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// The sum of MLQ:VALOR of `employee` in the payroll `payroll_type` and
// `payroll_class`, over the concepts of `grouping`, in the periods (CPR)
// whose last day lies from `from` to `to`, both included. 0 for a blank
// grouping or employee, a range that ends before it starts, no movement, or
// movement that cannot be read (`status` then says why). The flag arguments
// that callers hand this service in one fixed form change nothing and are
// not taken.
double O_SALPRO(Connection& conn, std::string_view grouping, std::string_view employee,
                std::string_view payroll_type, std::string_view payroll_class, int32_t from, int32_t to,
                ErrorStatus& status);

// O_SALPRO for one employee after another of one payroll, over ranges that
// lie inside one range: the grouping's movement of the whole payroll in that
// range is read once, by employee and period end, so that a run over a
// payroll reads it in one pass instead of once per employee.
class AccumulatedAmountReader {
 public:
  AccumulatedAmountReader(Connection& conn, std::string_view grouping, std::string_view payroll_type,
                          std::string_view payroll_class, int32_t from, int32_t to);
  AccumulatedAmountReader(const AccumulatedAmountReader&) = delete;
  AccumulatedAmountReader& operator=(const AccumulatedAmountReader&) = delete;

  // What O_SALPRO(conn, grouping, employee, payroll_type, payroll_class,
  // from, to, status) answers. Another payroll, a range outside the
  // reader's, or movement that could not be read in one pass is asked of
  // O_SALPRO itself.
  double Read(std::string_view employee, std::string_view payroll_type, std::string_view payroll_class,
              int32_t from, int32_t to, ErrorStatus& status);

 private:
  bool Load(ErrorStatus& status);

  Connection& conn_;
  std::string grouping_, payroll_type_, payroll_class_;
  int32_t from_, to_;
  bool loaded_ = false;
  bool failed_ = false;
  // Per employee, the amount of each period end.
  std::unordered_map<std::string, std::vector<std::pair<int32_t, double>>> amounts_;
};

}  // namespace koru
