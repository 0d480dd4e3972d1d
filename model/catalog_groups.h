// The catalogue is filled group by group; each group's source adds one fresh
// buffer of each of its tables, in a fixed order.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/record.h"

namespace koru::model {

// NVN and the employee, concept and agreement-employee tables.
void AddNoveltyAndEmployeeTables(std::vector<std::unique_ptr<Record>>& out);
// Payroll context, batches, numbering, variables, structures, transfers,
// liquidated movement and the process-run tables.
void AddPayrollAndStructureTables(std::vector<std::unique_ptr<Record>>& out);
// Reference and lookup tables of the sibling modules, and the rest.
void AddReferenceTables(std::vector<std::unique_ptr<Record>>& out);
// The shared library's own store: users, access rights, per-control security
// and the audit trail.
void AddSuiteTables(std::vector<std::unique_ptr<Record>>& out);

}  // namespace koru::model
