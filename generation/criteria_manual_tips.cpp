// Manual tips (type P): the liquidated manual-tip rows of the month's
// periods that overlap the current one are scaled so that together they come
// to the new total; the update and the batch-control row publish together.
#include <string>

#include "generation/criteria_run.h"
#include "generation/criteria_tables.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTraceLoading = " Para LOC:TIPOBSC ";
constexpr std::string_view kTraceLoadingText = " Cargando Movimiento liquidado Manuales del Mlq ";
constexpr std::string_view kNoTips = "Total de Propina ";
constexpr std::string_view kNoTipsEnd = " No encontradas - Revise";
constexpr std::string_view kAttention = "Atencion";
constexpr std::string_view kTraceTotal = " **Total de Propina ";
constexpr std::string_view kTraceFactor = " LOC:FACTPROP ";
constexpr std::string_view kTraceLoaded = " nvnmanuales$ ";
constexpr std::string_view kTraceDivisor = " loc:DivPropinas ";
constexpr std::string_view kTraceValue = " loc:valor ";
constexpr std::string_view kTraceRatio = " (loc:valor / LOC:TOTALPROP)  = ";
constexpr std::string_view kTraceUpdate = " ACTUALIZANDO VALOR MLQ  ";
constexpr std::string_view kUpdateFailed = " ERROR ";

}  // namespace

std::string CriteriaRun::ManualTipCondition() const {
  const model::GLO& g = module_.GLO;
  return " MLQ.TIPO_NOM = " + FNSQLFMT(g.TIPO_NOM) + " AND " + " MLQ.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) +
         " AND " + " MLQ.ANO = " + FNSQLFMT(g.ANO) + " AND " + " MLQ.MES = " + FNSQLFMT(g.MES) + " AND " +
         " MLQ.PERIODO IN (" + periodos_ + ") AND " +
         " MLQ.CONCEPTO IN ( SELECT CONCEPTO FROM CAD WHERE AGRUPACION = " +
         FNSQLFMT(Clip(inputs_.agr_cpt_nvn_p)) + ")";
}

double CriteriaRun::CARGA_MANUALES() {
  double total = 0;
  filtro_ = "SELECT * FROM MLQ  WHERE " + ManualTipCondition();
  Trace(std::string(kTraceLoading) + "G" + std::string(kTraceLoadingText) + filtro_);
  // No period accepted: there is no row to read, and an empty IN () is no
  // statement either engine runs alike.
  if (periodos_.empty()) return 0;
  FileManager& file = tables_->mlq.file();
  bool ran = file.SetSql(filtro_);
  if (!VER_ERROR_SQL(file, ran) || !ran) return 0;
  long counter = 0;
  while (file.Next() == kLevelBenign) {
    if (!YieldEvery(counter, 100)) break;
    total += tables_->mlq.buffer().VALOR.value();
  }
  file.EndSql();
  return total;
}

void CriteriaRun::ManualTips() {
  model::GLO& g = module_.GLO;
  double total = CARGA_MANUALES();
  if (stopped_) return;
  if (!(total > 0)) {
    std::string text = std::string(kNoTips) + NumberText(total) + std::string(kNoTipsEnd);
    Tell(text, std::string(kAttention), text, true);
    return;
  }
  double factor = inputs_.valor / total * 100 / inputs_.div_propinas;
  Trace(std::string(kTraceTotal) + NumberText(total) + std::string(kTraceFactor) + NumberText(factor) +
        std::string(kTraceLoaded) + NumberText(total) + std::string(kTraceDivisor) +
        NumberText(inputs_.div_propinas) + std::string(kTraceValue) + NumberText(inputs_.valor) +
        std::string(kTraceRatio) + NumberText(inputs_.valor / total));

  // ACTUALIZA_MLQ: one update of every row, the factor bound, published
  // with the batch-control row of count 1.
  std::string condition = ManualTipCondition();
  filtro_ = " UPDATE MLQ SET VALOR = VALOR * " + NumberText(factor) + " WHERE " + condition;
  Trace(std::string(kTraceUpdate) + filtro_);
  BatchKeys keys{
      Clip(g.TIPO_NOM.value()), Clip(g.CLASE_NOM.value()), g.ANO.value(), g.MES.value(), g.PRD.value(),
      g.ENVIO.value()};
  BatchTotals totals{1, 0, 0};
  model::TEV tev;
  ErrorStatus& status = thread_.errors();
  PublishResult result = PublishResult::kFailed;
  if (FillBatchControl(tev, keys, totals, g.USUARIO.value(), Today(), Clock(), status))
    result = PublishScaling(conn_, {"MLQ", "VALOR", factor, condition}, tev, status);
  if (result != PublishResult::kPublished) {
    // Neither the rows nor the control row changed: the run reports that
    // nothing was generated.
    Log(std::string(kUpdateFailed) + status.message() + " " + status.file_message() + " " + Clip(filtro_));
    return;
  }
  published_ = true;
  g.NUMERO = 1;
  g.VALORES = 0;
  g.HORAS = 0;
}

}  // namespace koru
