// The catalogue is filled group by group; each group's source adds the maker
// of a fresh buffer of each of its tables, in a fixed order, so that one table
// can be made without making the others.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/record.h"

namespace koru::model {

// Makes a fresh buffer of one table.
using TableMaker = std::unique_ptr<Record> (*)();

template <typename Table>
std::unique_ptr<Record> MakeTable() {
  return std::make_unique<Table>();
}

// Adds the makers of `Tables`, in order.
template <typename... Tables>
void AddMakers(std::vector<TableMaker>& out) {
  (out.push_back(&MakeTable<Tables>), ...);
}

// NVN and the employee, concept and agreement-employee tables.
void AddNoveltyAndEmployeeTables(std::vector<TableMaker>& out);
// Payroll context, batches, numbering, variables, structures, transfers,
// liquidated movement and the process-run tables.
void AddPayrollAndStructureTables(std::vector<TableMaker>& out);
// Reference and lookup tables of the sibling modules, and the rest.
void AddReferenceTables(std::vector<TableMaker>& out);
// The shared library's own store: users, access rights, per-control security
// and the audit trail.
void AddSuiteTables(std::vector<TableMaker>& out);

// Fresh buffers of every table that `add_group` adds, in its order.
inline std::vector<std::unique_ptr<Record>> MakeGroup(void (*add_group)(std::vector<TableMaker>&)) {
  std::vector<TableMaker> makers;
  add_group(makers);
  std::vector<std::unique_ptr<Record>> out;
  for (TableMaker make : makers) out.push_back(make());
  return out;
}

}  // namespace koru::model
