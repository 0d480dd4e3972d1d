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

void AddPayrollAndStructureTables(std::vector<TableMaker>& out) {
  // Payroll context: types, classes, payrolls, periods, batches, agreements.
  AddMakers<TNM, CNM, NOM, CPR, ENV, CNV>(out);
  // Batch control and numbering.
  AddMakers<TEV, CNS>(out);
  // Variables: user, system and per concept.
  AddMakers<VSV, VSY, CVR>(out);
  // Structures and transfers.
  AddMakers<DTR, DTS, DTX, DTUP, TRC, TMT, DTRV>(out);
  // Concept groupings, liquidated movement and the pass-through work table.
  AddMakers<CAD, MLQ, WDUM>(out);
}

}  // namespace koru::model
