// Vepa:Mno2204, "Informes de Novedades": the novelty report's parameters.
// The clerk fixes the payroll and period, one of the 17 report types (the
// novelty column the report groups and filters on), a range on that column
// and the page break per group; "Informes" composes GLO:FILTRADO (a
// condition on NVN) and GLO:ORDEN (an ORDER BY clause) and runs NOM2204V on
// the window's thread. The window stays open for the next report.
#pragma once

#include <string_view>

#include "frame/module.h"
#include "platform/runtime/session.h"

namespace koru {

// The exported name, and the procedure key with its own letter case.
inline constexpr std::string_view kMno2204Procedure = "Vepa:Mno2204";
inline constexpr std::string_view kMno2204Key = "vepa:Mno2204";
inline constexpr std::string_view kMno2204Title = "Informes de Novedades";
// The report it runs, opened by name without parameters.
inline constexpr std::string_view kNoveltyReportProcedure = "NOM2204V";

// One report type: its text in the list, the NVN column it ranges and
// groups on, the two range texts and the order after the period columns; a
// code type names the select behind its bounds, a structure type (none) is
// looked up among the structure values of the kind of its name.
struct ReportType {
  std::string_view name, column, lower, upper, order, select;
  bool structure() const { return select.empty(); }
};

inline constexpr ReportType kReportTypes[] = {
    {"Empleado", "EMPLEADO", "EMPLEADO  >= ", "EMPLEADO <= ", "EMPLEADO,CONCEPTO,F_P_LIQ", "JU2:SLCEMPN"},
    {"Concepto", "CONCEPTO", "CONCEPTO >= ", "CONCEPTO <= ", "CONCEPTO,EMPLEADO,F_P_LIQ", "JU2:SLCCPT"},
    {"Envio", "ENVIO", "ENVIO    >= ", "ENVIO   <= ", "ENVIO,EMPLEADO,CONCEPTO,F_P_LIQ", "NOM:SLCENVG"},
    {"Depto", "DPTO", "DPTO        >= ", "DPTO       <= ", "DPTO,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Area", "AREA", "AREA      >= ", "AREA     <= ", "AREA,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"CCosto", "CCOSTO", "CCOSTO   >= ", "CCOSTO  <= ", "CCOSTO,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Oficio", "OFICIO", "OFICIO   >= ", "OFICIO  <= ", "OFICIO,EMPLEADO,CONCEPTO,F_P_LIQ", "COMUN:BRWOFI"},
    {"Ubicacion", "UBICACION", "UBICACION  >= ", "UBICACION <= ", "UBICACION,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Grupo", "GRUPO", "GRUPO    >= ", "GRUPO   <= ", "GRUPO,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Subgrupo", "SUBGRUPO", "SUBGRUPO    >= ", "SUBGRUPO   <= ", "SUBGRUPO,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Nivel", "NIVEL", "NIVEL   >= ", "NIVEL  <= ", "NIVEL,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"ClaseEmpleado", "CLASE_EMP", "CLASE_EMP   >= ", "CLASE_EMP  <= ", "CLASE_EMP,EMPLEADO,CONCEPTO,F_P_LIQ",
     ""},
    {"Division", "DIVISION", "DIVISION   >= ", "DIVISION  <= ", "DIVISION,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Subdivision", "SUBDIVISION",
     "SUBDIVISION   >= ", "SUBDIVISION  <= ", "SUBDIVISION,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Proyecto", "PROYECTO", "PROYECTO   >= ", "PROYECTO  <= ", "PROYECTO,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Sucursal", "SUC_CIA", "SUC_CIA   >= ", "SUC_CIA  <= ", "SUC_CIA,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
    {"Seccion", "SECCION", "SECCION   >= ", "SECCION  <= ", "SECCION,EMPLEADO,CONCEPTO,F_P_LIQ", ""},
};

// The report type of that exact text (case included); nullptr for none.
const ReportType* FindReportType(std::string_view name);

void VepaMno2204(Module& module, ThreadContext& thread);

}  // namespace koru
