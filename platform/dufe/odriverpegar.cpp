/*
 * Stores the engine's operator in GLO and returns the same text.
 */
#include "platform/dufe/odriverpegar.h"

#include "platform/dufe/fnsqlfmt.h"

namespace koru {

std::string ODRIVERPEGAR(Engine engine, model::GLO& glo) {
  std::string op = DriverConcatOperator(engine);
  glo.DRIVERPEGAR = op;
  return op;
}

}  // namespace koru
