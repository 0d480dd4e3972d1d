// The selection lists of the sibling libraries that the module opens, each
// one described for the generic list window.
#pragma once

#include <vector>

#include "platform/siblings/selection_list.h"

namespace koru {

// GARPI's payroll, period and batch lists and NEB1X's agreement list.
const std::vector<SelectionListSpec>& SuiteSelectionLists();

}  // namespace koru
