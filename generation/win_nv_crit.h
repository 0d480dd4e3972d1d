// Vepa:WinNvCrit, "Novedades segun Criterios": the window in which a clerk
// sets up and starts a criteria generation run for the hub's payroll
// context; unattended, its opening runs the generation with the values of
// the hub's action record and no window opens.
#pragma once

#include <string_view>

#include "frame/module.h"

namespace koru {

inline constexpr std::string_view kWinNvCritProcedure = "Vepa:WinNvCrit";
inline constexpr std::string_view kWinNvCritKey = "vepa:winNvCrit";

// Labels of the controls a clerk uses.
inline constexpr std::string_view kWinNvCritType = "?LOC:TIPONVN";
inline constexpr std::string_view kWinNvCritDays = "?LOC:DIAS";
inline constexpr std::string_view kWinNvCritValue = "?LOC:VALOR";
inline constexpr std::string_view kWinNvCritFactor = "?LOC:FACTOR";
inline constexpr std::string_view kWinNvCritValue2 = "?LOC:VALOR2";
inline constexpr std::string_view kWinNvCritHours = "?LOC:GRB_HRS";
inline constexpr std::string_view kWinNvCritOnlyHours = "?GLO:SOLHRS";
inline constexpr std::string_view kWinNvCritAssociation = "?LOC:ASOCIACION";
inline constexpr std::string_view kWinNvCritAssociationConcept = "?LOC:INDCPTASC";
inline constexpr std::string_view kWinNvCritShift = "?LOC:TURNO_N";
inline constexpr std::string_view kWinNvCritDepartment = "?LOC:DPTO_N";
inline constexpr std::string_view kWinNvCritGrouping = "?LOC:AGRUP_TRA_01";
inline constexpr std::string_view kWinNvCritGroupingValue = "?LOC:DATO_01";
inline constexpr std::string_view kWinNvCritDebug = "?LOC:DEBUG";
inline constexpr std::string_view kWinNvCritAccept = "?Button4";
inline constexpr std::string_view kWinNvCritCancel = "?Close";

void VepaWinNvCrit(Module& module, ThreadContext& thread);

}  // namespace koru
