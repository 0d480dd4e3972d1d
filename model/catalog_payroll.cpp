#include <memory>
#include <vector>

#include "model/cad.h"
#include "model/catalog_groups.h"
#include "model/cnm.h"
#include "model/cns.h"
#include "model/cnv.h"
#include "model/cpr.h"
#include "model/cvr.h"
#include "model/dtr.h"
#include "model/dtrv.h"
#include "model/dts.h"
#include "model/dtup.h"
#include "model/dtx.h"
#include "model/env.h"
#include "model/mlq.h"
#include "model/nom.h"
#include "model/tev.h"
#include "model/tmt.h"
#include "model/tnm.h"
#include "model/trc.h"
#include "model/vsv.h"
#include "model/vsy.h"
#include "model/wdum.h"

namespace koru::model {

void AddPayrollAndStructureTables(std::vector<std::unique_ptr<Record>>& out) {
  // Payroll context: types, classes, payrolls, periods, batches, agreements.
  out.push_back(std::make_unique<TNM>());
  out.push_back(std::make_unique<CNM>());
  out.push_back(std::make_unique<NOM>());
  out.push_back(std::make_unique<CPR>());
  out.push_back(std::make_unique<ENV>());
  out.push_back(std::make_unique<CNV>());
  // Batch control and numbering.
  out.push_back(std::make_unique<TEV>());
  out.push_back(std::make_unique<CNS>());
  // Variables: user, system and per concept.
  out.push_back(std::make_unique<VSV>());
  out.push_back(std::make_unique<VSY>());
  out.push_back(std::make_unique<CVR>());
  // Structures and transfers.
  out.push_back(std::make_unique<DTR>());
  out.push_back(std::make_unique<DTS>());
  out.push_back(std::make_unique<DTX>());
  out.push_back(std::make_unique<DTUP>());
  out.push_back(std::make_unique<TRC>());
  out.push_back(std::make_unique<TMT>());
  out.push_back(std::make_unique<DTRV>());
  // Concept groupings, liquidated movement and the pass-through work table.
  out.push_back(std::make_unique<CAD>());
  out.push_back(std::make_unique<MLQ>());
  out.push_back(std::make_unique<WDUM>());
}

}  // namespace koru::model
