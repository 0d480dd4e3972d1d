// GENERA_HONORARIOS, the fee run of the fee window: every pending payment of
// a type "A" contract selected by the clerk's criteria becomes a fee novelty
// of the payroll context and, with a withholding concept and a factor above
// 0, a withholding novelty on it. The rows are staged while the payments are
// read and published together at the end: all of them or none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/secured_window.h"

namespace koru {

// The user variables of the fee run, read when the fee window opens.
inline constexpr std::string_view kFeeConceptKey = "Koru:HonConcepto";
inline constexpr std::string_view kFeeTraceKey = "Koru:HonDebug";
inline constexpr std::string_view kFeeWithholdingKey = "Koru:HonCptoRet";
inline constexpr std::string_view kFeeFactorKey = "Koru:HonFactRet";

// The messages of the run.
inline constexpr std::string_view kFeeNoPeriod = "Periodo no existe - Revise";
inline constexpr std::string_view kFeeNoPeriodCaption = "Periodo no encontrado";
inline constexpr std::string_view kFeeNoConcept = "Concepto no definido - Revise";
inline constexpr std::string_view kFeeNoRights = "No tiene derechos para generar los honorarios - Revise";
inline constexpr std::string_view kFeeNotDoneCaption = "Proceso NO realizado";
inline constexpr std::string_view kFeeNotPublished = "No se grabaron las novedades de honorarios: ";

struct FeeSettings {
  std::string concept_code;  // LOC:CONCEPTO, 4 characters
  uint8_t trace = 0;         // Koru:HonDebug read as a number
  std::string withholding;   // LOC:CONCEPTORET, 4 characters; blank: no withholding
  double factor = 0;         // LOC:FACTOR, the withholding percentage
};

// Reads (and creates with their defaults) the four user variables.
FeeSettings ReadFeeSettings(Module& module, Connection& conn, ErrorStatus& status);

// The condition that the fee window puts into GLO:FILTRADO before the
// criteria: contracts of type "A" not yet paid in full.
std::string FeeBaseCondition();

// The payments' statement for the payroll context and GLO:FILTRADO, ordered
// by GLO:ORDEN (by employee when it is blank).
std::string FeePaymentsStatement(const model::GLO& glo);

// NVN:CNSEMPZ of a contract consecutive: its whole number, or nullopt when
// it is not a whole number in the range of a LONG (blank reads as 0).
std::optional<int32_t> ContractNumber(std::string_view consecutive);

// Runs on the fee window's thread. Adds what it published to GLO:NUMERO,
// GLO:VALORES and GLO:HORAS. False when the clerk ended the procedure at a
// stop prompt.
bool GENERA_HONORARIOS(SecuredWindow& window, const FeeSettings& settings);

}  // namespace koru
