#include "model/acu.h"
#include "model/agc.h"
#include "model/agd.h"
#include "model/agr.h"
#include "model/ahe.h"
#include "model/are.h"
#include "model/ascp.h"
#include "model/ase.h"
#include "model/aso.h"
#include "model/asv.h"
#include "model/axe.h"
#include "model/axt.h"
#include "model/catalog_groups.h"
#include "model/cco.h"
#include "model/che.h"
#include "model/cle.h"
#include "model/ctb.h"
#include "model/dnom.h"
#include "model/dnox.h"
#include "model/dpt.h"
#include "model/lib.h"
#include "model/lqd.h"
#include "model/lqe.h"
#include "model/mnd.h"
#include "model/mndc.h"
#include "model/msp.h"
#include "model/ofi.h"
#include "model/ogr.h"
#include "model/plt.h"
#include "model/ptlq.h"
#include "model/ptud.h"
#include "model/rel.h"
#include "model/rsi.h"
#include "model/tur.h"
#include "model/vmsp.h"
#include "model/wad.h"

namespace koru::model {

void AddReferenceTables(std::vector<TableMaker>& out) {
  // Code tables behind the novelty's classification fields.
  AddMakers<OFI, TUR, REL, RSI, CTB, ARE, CCO, DPT>(out);
  // General tables and their values; currencies and their rates.
  AddMakers<PLT, WAD, MND, MNDC>(out);
  // Balances a novelty can belong to: loans and instalments, savings, aids.
  AddMakers<MSP, LIB, AHE, CHE, AXE, AXT>(out);
  // Associations and employee groupings; concept-grouping headers.
  AddMakers<ASO, ASCP, ASE, AGR, AGD, OGR, AGC>(out);
  // Tip distributions, accumulations and final settlements.
  AddMakers<DNOM, DNOX, ACU, LQE, LQD>(out);
  // Tables the windows open without reading their fields.
  AddMakers<PTUD, PTLQ, VMSP>(out);
  // The liquidation services' settings: each entity's classification
  // criteria and the users' self-service rules.
  AddMakers<CLE, ASV>(out);
}

}  // namespace koru::model
