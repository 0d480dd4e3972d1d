// EMP, the employee master: identity, payroll, state, dates and the cost
// distribution that every novelty writer copies into the novelty.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Chosen where the table is not fixed elsewhere: F_RETIRO is the termination
// date; TURNO and HORARIO (shift and schedule) are CSTRING(5) like the
// novelty's; CONTRATO (contract type), the classification fields, TERCERO and
// CDGCIA (company) are CSTRING(21); CODIGO_B is a CSTRING(5) employee code;
// CLASIF_C is a further CSTRING(21) attribute; SALARIO is the current basic
// salary (the salary services work from the salary history HSL). EMPLLAVE2 is
// (TIPO_NOM, CLASE_NOM, APELLIDO) so that a payroll's employees are listed by
// surname; EMPLLAVE5 and EMPLLAVE7 are not unique.
struct EMP : Record {
  explicit EMP(std::string_view prefix = "EMP") : Record("EMP", prefix) {}

  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField APELLIDO{this, "APELLIDO", 161};
  CStringField NOMBRE{this, "NOMBRE", 161};
  CStringField DOCTO_IDENT{this, "DOCTO_IDENT", 21};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField ESTADO{this, "ESTADO", 2};
  DateField F_ANTIGUEDAD{this, "F_ANTIGUEDAD"};
  DateField F_INGRESO{this, "F_INGRESO"};
  DateField F_RETIRO{this, "F_RETIRO"};
  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField DPTO{this, "DPTO", 21};
  CStringField AREA{this, "AREA", 21};
  CStringField GRUPO{this, "GRUPO", 21};
  CStringField SUBGRUPO{this, "SUBGRUPO", 21};
  CStringField UBICACION{this, "UBICACION", 21};
  CStringField OFICIO{this, "OFICIO", 21};
  CStringField DIVISION{this, "DIVISION", 21};
  CStringField TURNO{this, "TURNO", 5};
  CStringField HORARIO{this, "HORARIO", 5};
  CStringField REL_LABORAL{this, "REL_LABORAL", 21};
  CStringField REL_SINDICAL{this, "REL_SINDICAL", 21};
  CStringField CONTRATO{this, "CONTRATO", 21};
  CStringField NIVEL{this, "NIVEL", 21};
  CStringField SECCION{this, "SECCION", 21};
  CStringField SUC_CIA{this, "SUC_CIA", 21};
  CStringField PROYECTO{this, "PROYECTO", 21};
  CStringField SUBDIVISION{this, "SUBDIVISION", 21};
  CStringField CLASE_EMP{this, "CLASE_EMP", 21};
  CStringField DATO_EMP{this, "DATO_EMP", 21};
  CStringField PRODUCTO{this, "PRODUCTO", 21};
  CStringField CODIGO_B{this, "CODIGO_B", 5};
  CStringField CLASIF_C{this, "CLASIF_C", 21};
  CStringField TERCERO{this, "TERCERO", 21};
  CStringField CDGCIA{this, "CDGCIA", 21};
  CStringField TIPO_VAC{this, "TIPO_VAC", 5};
  RealField SALARIO{this, "SALARIO"};

  Key EMPLLAVE{this, "EMPLLAVE", {&EMPLEADO}, Key::kPrimary};
  Key EMPLLAVE2{this, "EMPLLAVE2", {&TIPO_NOM, &CLASE_NOM, &APELLIDO}};
  Key EMPLLAVE5{this, "EMPLLAVE5", {&APELLIDO}};
  Key EMPLLAVE7{this, "EMPLLAVE7", {&DOCTO_IDENT}};
};

}  // namespace koru::model
