// The general tables (labour, plot, equipment) of the novelty windows: the
// buffers their value list and its key lookup start from.
#pragma once

#include <string_view>

#include "frame/thread_table.h"
#include "model/plt.h"
#include "model/wad.h"

namespace koru {

// Reads the general table `table` into PLT and primes WAD with the table and
// `value` (the value in the entry).
void PrimeGeneralValue(ThreadTable<model::PLT>& plt, ThreadTable<model::WAD>& wad, std::string_view table,
                       std::string_view value);

}  // namespace koru
