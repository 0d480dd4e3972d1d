#include "model/catalog.h"

#include <strings.h>

#include "model/catalog_groups.h"

namespace koru::model {

std::vector<std::unique_ptr<Record>> NewTableRecords() {
  std::vector<std::unique_ptr<Record>> out;
  AddNoveltyAndEmployeeTables(out);
  AddPayrollAndStructureTables(out);
  AddReferenceTables(out);
  AddSuiteTables(out);
  return out;
}

std::unique_ptr<Record> NewTableRecord(std::string_view table) {
  for (auto& r : NewTableRecords())
    if (r->table().size() == table.size() && strncasecmp(r->table().data(), table.data(), table.size()) == 0)
      return std::move(r);
  return nullptr;
}

}  // namespace koru::model
