// The selection lists of the sibling libraries that the module opens, each
// one described for the generic list window.
#pragma once

#include <vector>

#include "platform/siblings/selection_list.h"

namespace koru {

// GARPI's payroll, period and batch lists; NEB1X's agreement and
// agreement-employee lists; JUPE2's concept, employee and currency-rate
// lists; HELMOTA's trade and general-table lists; JUPA3's shift list;
// YOVAN's structure-value lists.
const std::vector<SelectionListSpec>& SuiteSelectionLists();

}  // namespace koru
