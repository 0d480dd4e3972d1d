/*
 * The type list fixes the order of these buffers, which end the catalogue because it adds this
 * group last.
 */
#include "model/catalog_groups.h"
#include "model/zat.h"
#include "model/zde.h"
#include "model/zfl.h"
#include "model/zlg.h"
#include "model/zsc.h"
#include "model/zsp.h"
#include "model/zus.h"

namespace koru::model {

void AddSuiteTables(std::vector<TableMaker>& out) { AddMakers<ZUS, ZDE, ZSP, ZSC, ZFL, ZLG, ZAT>(out); }

}  // namespace koru::model
