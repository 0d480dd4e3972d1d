// The employee's distribution and classification copied into a novelty:
// what the novelty form primes and what every generated novelty carries.
#pragma once

#include <vector>

#include "model/emp.h"
#include "model/nvn.h"

namespace koru {

// Cost centre, department, area, group and subgroup, location, trade, shift
// and schedule, level, section, branch, project, division and subdivision,
// employee class, labour and union relation: each from `emp` into `nvn`.
inline void CopyEmployeeDistribution(const model::EMP& emp, model::NVN& nvn) {
  nvn.CCOSTO = emp.CCOSTO.value();
  nvn.DPTO = emp.DPTO.value();
  nvn.AREA = emp.AREA.value();
  nvn.GRUPO = emp.GRUPO.value();
  nvn.SUBGRUPO = emp.SUBGRUPO.value();
  nvn.UBICACION = emp.UBICACION.value();
  nvn.OFICIO = emp.OFICIO.value();
  nvn.TURNO = emp.TURNO.value();
  nvn.HORARIO = emp.HORARIO.value();
  nvn.NIVEL = emp.NIVEL.value();
  nvn.SECCION = emp.SECCION.value();
  nvn.SUC_CIA = emp.SUC_CIA.value();
  nvn.PROYECTO = emp.PROYECTO.value();
  nvn.DIVISION = emp.DIVISION.value();
  nvn.SUBDIVISION = emp.SUBDIVISION.value();
  nvn.CLASE_EMP = emp.CLASE_EMP.value();
  nvn.REL_LABORAL = emp.REL_LABORAL.value();
  nvn.REL_SINDICAL = emp.REL_SINDICAL.value();
}

// The fields of `emp` that CopyEmployeeDistribution reads, for a query that
// reads only those.
inline std::vector<Field*> EmployeeDistributionFields(model::EMP& emp) {
  return {&emp.CCOSTO,    &emp.DPTO,        &emp.AREA,        &emp.GRUPO,    &emp.SUBGRUPO,
          &emp.UBICACION, &emp.OFICIO,      &emp.TURNO,       &emp.HORARIO,  &emp.NIVEL,
          &emp.SECCION,   &emp.SUC_CIA,     &emp.PROYECTO,    &emp.DIVISION, &emp.SUBDIVISION,
          &emp.CLASE_EMP, &emp.REL_LABORAL, &emp.REL_SINDICAL};
}

}  // namespace koru
