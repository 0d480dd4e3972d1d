// The tables of one criteria run, each over a buffer of the run's own, so
// that the caller's rows in the thread's lent buffers stay as they were.
#pragma once

#include "frame/thread_table.h"
#include "generation/criteria_run.h"
#include "model/ase.h"
#include "model/aso.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/hsl.h"
#include "model/mlq.h"
#include "model/nvn.h"
#include "model/ogr.h"
#include "model/tnm.h"

namespace koru {

struct CriteriaRun::Tables {
  Tables(Module& m, ThreadContext& t, Connection& c)
      : emp(m, t, c),
        cpr(m, t, c),
        cpt(m, t, c),
        tnm(m, t, c),
        ogr(m, t, c),
        aso(m, t, c),
        ase(m, t, c),
        mlq(m, t, c),
        nvn(m, t, c) {}
  OwnTable<model::EMP> emp;
  OwnTable<model::CPR> cpr;
  OwnTable<model::CPT> cpt;
  OwnTable<model::TNM> tnm;
  OwnTable<model::OGR> ogr;
  OwnTable<model::ASO> aso;
  OwnTable<model::ASE> ase;
  OwnTable<model::MLQ> mlq;
  OwnTable<model::NVN> nvn;  // the other-batch check reads it
  model::NVN staged_nvn;     // the buffer of the novelties staged
  model::HSL hsl;
};

}  // namespace koru
