/*
 * Uses the period's own dates when both are set, otherwise the first and last day of its calendar
 * month, and stores the result in GLO.
 */
#include "platform/dufe/o_prdact.h"

#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {

void O_PRDACT(const model::CPR& cpr, model::GLO& glo) {
  int32_t first = glo.F_INICIAL;
  int32_t last = glo.F_FINAL;
  if (first <= 0 || last <= 0) {
    int year = static_cast<int>(AsNumber(cpr.ANO.value()));
    int month = static_cast<int>(AsNumber(cpr.MES.value()));
    // ANO 2024 with MES 2 gives 1 to 29 February.
    if (year >= 1801 && month >= 1 && month <= 12) {
      first = DateFromParts(month, 1, year);
      last = LastDayOfMonth(first);
    } else {
      first = last = 0;
    }
  }
  if (last < first) first = last = 0;
  glo.F_I = first;
  glo.F_F = last;
}

}  // namespace koru
