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

void AddNoveltyAndEmployeeTables(std::vector<TableMaker>& out) {
  AddMakers<NVN, EMP, EMPV, EMPZ, EMV, EMPH, EMPM, EMPP, EMPB, EMPC, HSL, INE, VAC, TVA, TRV, CPT, CPTV>(out);
}

}  // namespace koru::model
