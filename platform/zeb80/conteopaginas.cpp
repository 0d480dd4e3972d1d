/*
 * Forwards a page file, count and number to the report module's page stamping.
 */
#include "platform/zeb80/conteopaginas.h"

#include "platform/report/page_stamp.h"

namespace koru {

std::string CONTEOPAGINAS(const std::filesystem::path& page_file, long count, long number) {
  return report::StampPageFile(page_file, count, number);
}

}  // namespace koru
