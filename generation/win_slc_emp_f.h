// Koru:WinSlcEMPf, "Empleados Seleccionados por Factor": before a criteria
// run goes ahead, shows the employees that the run's statement on EMP
// returns, with the statement itself; GlobalResponse is completed after
// "Continuar " and cancelled after "Cancelar" or a close. Only one statement
// that begins SELECT * FROM EMP WHERE is run, and read-only; any other gets
// the stop message and an empty list.
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/runtime/session.h"

namespace koru {

// The exported name, and the procedure key with its own letter case.
inline constexpr std::string_view kWinSlcEmpFProcedure = "Koru:WinSlcEMPf";
inline constexpr std::string_view kWinSlcEmpFKey = "KORU:WinSlcEMPf";

// Labels of the window's controls.
inline constexpr std::string_view kWinSlcEmpFStatement = "?LOC:FILTRADO";
inline constexpr std::string_view kWinSlcEmpFList = "?List1";
inline constexpr std::string_view kWinSlcEmpFContinue = "?Button3";
inline constexpr std::string_view kWinSlcEmpFCancel = "?Cancel";

void KoruWinSlcEMPf(Module& module, ThreadContext& thread, std::string_view statement);

// Whether `statement` is a single query of whole employee rows: it begins
// "SELECT * FROM EMP WHERE" (blanks collapsed, case ignored) and holds no
// statement separator or comment outside its literals.
bool IsEmployeeQuery(std::string_view statement);

}  // namespace koru
