// The batch-control row TEV that closes a generation run, and the publishing
// of a run's staged novelties together with it. The keys are arguments, so a
// run that writes into another period than the context's stamps that period.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/nvn.h"
#include "model/tev.h"
#include "platform/data/staged_run.h"
#include "platform/runtime/error_status.h"

namespace koru {

// The payroll keys and batch of the novelties a run writes.
struct BatchKeys {
  std::string tipo_nom;
  std::string clase_nom;
  std::string ano;
  std::string mes;
  std::string periodo;
  std::string envio;
};

// A run's totals (`GLO:NUMERO`, `GLO:VALORES`, `GLO:HORAS`): rows staged,
// never rows refused.
struct BatchTotals {
  int64_t numero = 0;
  double valores = 0;
  double horas = 0;
};

// Stages the novelty in `run`'s buffer (`nvn`) and adds it to `totals` only
// when it was staged: a refused or failed row is not counted.
StageResult StageNovelty(StagedRun& run, const model::NVN& nvn, BatchTotals& totals);

// Sets the record's TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO and ENVIO (the
// columns that the novelties and the control row share) to `keys`.
void StampBatchKeys(const BatchKeys& keys, Record& record);

// Clears `tev` and fills it: the keys, the totals (the value as DECIMAL(14,2)),
// state "1", the user, the date and the time. False, with `status` set, when a
// total is NaN or infinite; the row is then not fit to be added.
bool FillBatchControl(model::TEV& tev, const BatchKeys& keys, const BatchTotals& totals,
                      std::string_view user, int32_t date, int32_t time, ErrorStatus& status);

// The fields of `tev` that name its batch (payroll type, class, year, month,
// period and batch), whose columns the novelties share.
std::vector<const Field*> BatchFields(const model::TEV& tev);

// Publishes the novelties staged in `run` into the batch of `keys`, which must
// still be empty, and adds the batch-control row of `totals`, in one
// transaction.
PublishResult PublishGeneratedBatch(StagedRun& run, const BatchKeys& keys, const BatchTotals& totals,
                                    std::string_view user, int32_t date, int32_t time, ErrorStatus& status);

}  // namespace koru
