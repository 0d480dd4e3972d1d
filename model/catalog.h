// The catalogue of every table of the shared database, as fresh record buffers
// in a fixed order. The schema and the demo data are built from it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/data/record.h"

namespace koru::model {

std::vector<std::unique_ptr<Record>> NewTableRecords();
// A fresh buffer of the named table (case-insensitive); nullptr when unknown.
std::unique_ptr<Record> NewTableRecord(std::string_view table);

}  // namespace koru::model
