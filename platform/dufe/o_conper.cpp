/*
 * Compares period numbers as numbers, so a GLO:PRD of "02" matches 2.
 */
#include "platform/dufe/o_conper.h"

#include "platform/runtime/strings.h"

namespace koru {

uint8_t O_CONPER(const model::GLO& glo, int32_t period_number) {
  // Answered before GLO:PRD is looked at.
  if (period_number == 0) return 1;
  std::string period = Clip(glo.PRD.value());
  if (!Numeric(period) || Blank(period)) return 0;
  return static_cast<int32_t>(AsNumber(period)) == period_number ? 1 : 0;
}

}  // namespace koru
