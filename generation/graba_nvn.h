// GRABA_NVN, the writer of every novelty a criteria run generates: builds the
// row from the batch, the employee, the concept and the value, rounds the
// value by the site's code, stages the row and counts it only when staged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "generation/batch_control.h"
#include "model/emp.h"
#include "model/nvn.h"
#include "platform/data/staged_run.h"

namespace koru {

// What the caller prepared for one novelty (the run's w_Valor, w_Horas,
// w_ValorPto, LOC:CONCEPTO and the rest).
struct GeneratedNovelty {
  std::string concepto;
  double valor = 0;  // before rounding
  double horas = 0;
  double valor_punto = 0;  // value per point of a special tip; 0 otherwise
};

// The run-wide inputs of the writer.
struct NoveltyWriterContext {
  BatchKeys keys;
  int32_t inicio_periodo = 0;  // LOC:INIPRD
  int32_t fin_periodo = 0;     // LOC:FINPRD
  std::string remision;        // LOC:REMISION
  std::string redondeo;        // LOC:REDONDEO, all four characters
  bool trace = false;          // LOC:DEBUG not 0
};

class NoveltyWriter {
 public:
  using LogLine = std::function<void(const std::string&)>;
  // Whether a concept may be written (blank and unknown concepts may not).
  using ConceptCheck = std::function<bool(std::string_view)>;

  // `run` stages into its buffer `nvn`; lines go to `log`.
  NoveltyWriter(StagedRun& run, model::NVN& nvn, NoveltyWriterContext context, ConceptCheck known,
                LogLine log)
      : run_(run), nvn_(nvn), context_(std::move(context)), known_(std::move(known)), log_(std::move(log)) {}

  // Writes one novelty of `emp`. The value is rounded in place. False when
  // the row was not staged (unknown concept, a refused value or a database
  // error), with a log line; such a row is not counted.
  bool Write(const model::EMP& emp, GeneratedNovelty& novelty);
  // The fields of `emp` that Write reads, for a query that reads only those.
  static std::vector<Field*> EmployeeFields(model::EMP& emp);

  const BatchTotals& totals() const { return totals_; }
  BatchTotals& totals() { return totals_; }
  // LOC:NUMERO, the running number of the next novelty.
  long next_number() const { return numero_; }

 private:
  StagedRun& run_;
  model::NVN& nvn_;
  NoveltyWriterContext context_;
  ConceptCheck known_;
  LogLine log_;
  BatchTotals totals_;
  long numero_ = 1;
};

// A REAL as the run's log lines show it: no exponent, no trailing zeros.
std::string NumberText(double value);

}  // namespace koru
