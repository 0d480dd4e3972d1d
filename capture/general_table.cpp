/*
 * Reads one table's PLT row and leaves WAD holding only its key, unread, for the caller's list or
 * fetch.
 */
#include "capture/general_table.h"

namespace koru {

void PrimeGeneralValue(ThreadTable<model::PLT>& plt, ThreadTable<model::WAD>& wad, std::string_view table,
                       std::string_view value) {
  model::PLT& p = plt.buffer();
  p.Clear();
  p.CODIGO = table;
  plt.file().TryFetch(p.PLTLLAVE);
  model::WAD& w = wad.buffer();
  w.Clear();
  w.CODIGO = table;
  w.VALOR = value;
}

}  // namespace koru
