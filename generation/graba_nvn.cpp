/*
 * Turns one prepared value of an employee into a staged NVN row. Write asks the concept check
 * first, then fills the shared row buffer, rounds, traces if asked and stages. The running number
 * and the totals live in the writer across calls. Nothing is published here; that is left to
 * whoever holds the staged run.
 */
#include "generation/graba_nvn.h"

#include <charconv>
#include <cmath>
#include <string>

#include "capture/employee_distribution.h"
#include "generation/rounding_codes.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTraceRounding = " Redondeo Despues Para el Concepto ";
constexpr std::string_view kTraceValue = " w_Valor ";
constexpr std::string_view kTraceCode = " Koru:redondeo ";
constexpr std::string_view kTraceEmployee = " emp:empleado ";
constexpr std::string_view kWriteError = " ERROR GRABANDO NOVEDAD EMPLEADO ";
constexpr std::string_view kWriteErrorText = " ERROR ";
constexpr std::string_view kWriteErrorValue = "  w_valor ";
constexpr std::string_view kUnknownConcept = " NOVEDAD NO GENERADA EMPLEADO ";
constexpr std::string_view kUnknownConceptText = " CONCEPTO NO EXISTE ";

}  // namespace

// Trailing zeros go first and then a bare point, so zeros of the whole part survive: 100 is
// written "100.0000000000" and ends as "100". A tiny negative such as -0.00000000001 shrinks to
// "-0" and is shown as "0".
std::string NumberText(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  // Ten decimals, as printf's "%.10f" writes them; room for the 309 digits
  // of the largest double.
  char text[400];
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 10).ptr;
  std::string out(text, end);
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  if (out == "-0") out = "0";
  return out;
}

// Must list whatever Write reads from the employee, or a query limited to these fields would leave
// the novelty incomplete. The pointers lead into emp and are valid only as long as it lives.
std::vector<Field*> NoveltyWriter::EmployeeFields(model::EMP& emp) {
  std::vector<Field*> fields = {&emp.EMPLEADO, &emp.DATO_EMP};
  for (Field* f : EmployeeDistributionFields(emp)) fields.push_back(f);
  return fields;
}

bool NoveltyWriter::Write(const model::EMP& emp, GeneratedNovelty& novelty) {
  std::string concepto = Clip(novelty.concepto);
  // A novelty is never written without a concept of the concept table.
  if (!known_(concepto)) {
    log_(std::string(kUnknownConcept) + Clip(emp.EMPLEADO.value()) + std::string(kUnknownConceptText) + "'" +
         concepto + "'");
    return false;
  }
  model::NVN& n = nvn_;
  // The same buffer serves each novelty, so values of the previous row must go first.
  n.Clear();
  n.NUMERO = static_cast<double>(numero_);
  StampBatchKeys(context_.keys, n);
  n.EMPLEADO = emp.EMPLEADO.value();
  n.CONCEPTO = concepto;
  n.F_P_LIQ = context_.fin_periodo;
  n.F_NOVEDAD = context_.inicio_periodo;

  // Rounded before tracing and staging, so the log, the row and the caller's novelty hold the same
  // figure.
  novelty.valor = RoundByCode(novelty.valor, context_.redondeo, RoundingRun::kCriteria);
  if (context_.trace) {
    std::string line;
    line.reserve(120);
    line.append(kTraceRounding).append(concepto).append(kTraceValue).append(NumberText(novelty.valor));
    line.append(kTraceCode).append(context_.redondeo).append(kTraceEmployee).append(emp.EMPLEADO.value());
    log_(line);
  }
  n.VALOR = novelty.valor;
  n.HORAS = novelty.horas;

  CopyEmployeeDistribution(emp, n);
  n.OPERACION.MarkNotNull();
  n.OPERACION = " ";
  n.REMISION = context_.remision;
  n.DATO_EMP = emp.DATO_EMP.value();
  n.VLR_PUNTO = novelty.valor_punto;

  // The running number grows with every attempt, so a refused row leaves a
  // gap; the totals count only the rows staged.
  ++numero_;
  StageResult result = StageNovelty(run_, n, totals_);
  if (result == StageResult::kStaged) return true;
  const ErrorStatus& status = run_.status();
  log_(std::string(kWriteError) + Clip(n.EMPLEADO.value()) + std::string(kWriteErrorText) + status.message() +
       " " + status.file_message() + std::string(kWriteErrorValue) + NumberText(novelty.valor));
  return false;
}

}  // namespace koru
