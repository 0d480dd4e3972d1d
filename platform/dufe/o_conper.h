// O_CONPER, the period conditioner of a concept: whether a concept set to be
// paid in one period of the month is paid in the period in force.
#pragma once

#include <cstdint>

#include "model/glo.h"

namespace koru {

// 1 (paid) when `period_number` is 0 or equals the number of the period in
// force (GLO:PRD); 0 (not paid) otherwise, and when GLO:PRD is no number.
uint8_t O_CONPER(const model::GLO& glo, int32_t period_number);

}  // namespace koru
