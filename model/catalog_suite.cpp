#include "model/catalog_groups.h"
#include "model/zat.h"
#include "model/zde.h"
#include "model/zfl.h"
#include "model/zlg.h"
#include "model/zsc.h"
#include "model/zsp.h"
#include "model/zus.h"

namespace koru::model {

void AddSuiteTables(std::vector<std::unique_ptr<Record>>& out) {
  out.push_back(std::make_unique<ZUS>());
  out.push_back(std::make_unique<ZDE>());
  out.push_back(std::make_unique<ZSP>());
  out.push_back(std::make_unique<ZSC>());
  out.push_back(std::make_unique<ZFL>());
  out.push_back(std::make_unique<ZLG>());
  out.push_back(std::make_unique<ZAT>());
}

}  // namespace koru::model
