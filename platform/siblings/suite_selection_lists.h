// The selection lists of the sibling libraries that the module opens, each
// one described for the generic list window.
#pragma once

#include <vector>

#include "platform/siblings/selection_list.h"

namespace koru {

// GARPI's payroll, period and batch lists; NEB1X's agreement and
// agreement-employee lists; JUPE2's concept, employee, currency-rate,
// grouping, association and motive lists; HELMOTA's trade, general-table and
// relation lists; WIDU's contract types; FIRO's policies; JUPA3's shift and
// concept-association lists; YOVAN's structure-kind and value lists.
const std::vector<SelectionListSpec>& SuiteSelectionLists();

}  // namespace koru
