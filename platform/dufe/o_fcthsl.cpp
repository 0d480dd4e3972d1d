/*
 * Only the salary type decides the factor; employee and code are ignored.
 */
#include "platform/dufe/o_fcthsl.h"

#include "platform/runtime/strings.h"

namespace koru {

double O_FCTHSL(std::string_view /*employee*/, std::string_view /*code*/, std::string_view salary_type) {
  return Blank(salary_type) ? 0.0 : 1.0;
}

}  // namespace koru
