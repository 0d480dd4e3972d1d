/*
 * Counts the novelties a run stages and, at its end, publishes them together with one control row
 * that carries their totals. StageNovelty builds up the BatchTotals that FillBatchControl later
 * copies into that row, so every novelty must be staged before PublishGeneratedBatch is called.
 * The same keys fill the row and, through BatchFields, name the batch to publish into.
 */
#include "generation/batch_control.h"

#include <cmath>

namespace koru {
namespace {

constexpr const char* kStateDone = "1";

}  // namespace

StageResult StageNovelty(StagedRun& run, const model::NVN& nvn, BatchTotals& totals) {
  StageResult result = run.Add();
  if (result == StageResult::kStaged) {
    ++totals.numero;
    totals.valores += nvn.VALOR;
    totals.horas += nvn.HORAS;
  }
  return result;
}

void StampBatchKeys(const BatchKeys& keys, Record& record) {
  const std::pair<const char*, const std::string*> columns[] = {
      {"TIPO_NOM", &keys.tipo_nom}, {"CLASE_NOM", &keys.clase_nom}, {"ANO", &keys.ano},
      {"MES", &keys.mes},           {"PERIODO", &keys.periodo},     {"ENVIO", &keys.envio}};
  // A record without one of these columns is left as it is there, with no error.
  for (const auto& [name, value] : columns)
    if (Field* f = record.FindField(name)) f->SetText(*value);
}

bool FillBatchControl(model::TEV& tev, const BatchKeys& keys, const BatchTotals& totals,
                      std::string_view user, int32_t date, int32_t time, ErrorStatus& status) {
  // Cleared before the totals are tested, so a refused call leaves an empty row and not the values
  // of an earlier one.
  tev.Clear();
  if (!std::isfinite(totals.valores) || !std::isfinite(totals.horas)) {
    status.Set(kInvalidValue, "", "the batch totals are not finite numbers");
    return false;
  }
  StampBatchKeys(keys, tev);
  tev.HORAS = totals.horas;
  tev.VALOR = totals.valores;
  tev.ESTADO = kStateDone;
  tev.USUARIO = user;
  tev.FECHA = date;
  tev.HORA = time;
  tev.NUMERO = static_cast<double>(totals.numero);
  status.Clear();
  return true;
}

std::vector<const Field*> BatchFields(const model::TEV& tev) {
  return {&tev.TIPO_NOM, &tev.CLASE_NOM, &tev.ANO, &tev.MES, &tev.PERIODO, &tev.ENVIO};
}

PublishResult PublishGeneratedBatch(StagedRun& run, const BatchKeys& keys, const BatchTotals& totals,
                                    std::string_view user, int32_t date, int32_t time, ErrorStatus& status) {
  model::TEV tev;
  if (!FillBatchControl(tev, keys, totals, user, date, time, status)) return PublishResult::kFailed;
  PublishResult result = run.PublishIntoEmptyBatch(BatchFields(tev), tev);
  // The run reports into its own status, so it is copied for the caller unless the caller passed
  // that very object.
  if (result != PublishResult::kPublished && &status != &run.status()) status = run.status();
  return result;
}

}  // namespace koru
