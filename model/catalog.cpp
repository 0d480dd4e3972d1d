#include "model/catalog.h"

#include <strings.h>

#include "model/catalog_groups.h"

namespace koru::model {
namespace {

std::vector<TableMaker> TableMakers() {
  std::vector<TableMaker> out;
  AddNoveltyAndEmployeeTables(out);
  AddPayrollAndStructureTables(out);
  AddReferenceTables(out);
  AddSuiteTables(out);
  return out;
}

}  // namespace

std::vector<std::unique_ptr<Record>> NewTableRecords() {
  std::vector<std::unique_ptr<Record>> out;
  for (TableMaker make : TableMakers()) out.push_back(make());
  return out;
}

// Makes one buffer at a time, so that a table early in the catalogue (NVN,
// EMP) costs one buffer instead of the whole catalogue.
std::unique_ptr<Record> NewTableRecord(std::string_view table) {
  for (TableMaker make : TableMakers()) {
    std::unique_ptr<Record> r = make();
    if (r->table().size() == table.size() && strncasecmp(r->table().data(), table.data(), table.size()) == 0)
      return r;
  }
  return nullptr;
}

}  // namespace koru::model
