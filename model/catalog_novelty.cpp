// The novelty table and the employee and concept tables it is built from.
#include "model/catalog_groups.h"
#include "model/cpt.h"
#include "model/cptv.h"
#include "model/emp.h"
#include "model/empb.h"
#include "model/empc.h"
#include "model/emph.h"
#include "model/empm.h"
#include "model/empp.h"
#include "model/empv.h"
#include "model/empz.h"
#include "model/emv.h"
#include "model/hsl.h"
#include "model/ine.h"
#include "model/nvn.h"
#include "model/trv.h"
#include "model/tva.h"
#include "model/vac.h"

namespace koru::model {

void AddNoveltyAndEmployeeTables(std::vector<std::unique_ptr<Record>>& out) {
  out.push_back(std::make_unique<NVN>());
  out.push_back(std::make_unique<EMP>());
  out.push_back(std::make_unique<EMPV>());
  out.push_back(std::make_unique<EMPZ>());
  out.push_back(std::make_unique<EMV>());
  out.push_back(std::make_unique<EMPH>());
  out.push_back(std::make_unique<EMPM>());
  out.push_back(std::make_unique<EMPP>());
  out.push_back(std::make_unique<EMPB>());
  out.push_back(std::make_unique<EMPC>());
  out.push_back(std::make_unique<HSL>());
  out.push_back(std::make_unique<INE>());
  out.push_back(std::make_unique<VAC>());
  out.push_back(std::make_unique<TVA>());
  out.push_back(std::make_unique<TRV>());
  out.push_back(std::make_unique<CPT>());
  out.push_back(std::make_unique<CPTV>());
}

}  // namespace koru::model
