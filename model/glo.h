// GLO, the suite's global variables that the module reads and writes: the
// payroll context, the user and company, the filter and order texts, the
// report parameters, the batch totals and progress, and the current
// employee's salary and vacation values. One instance per loaded module.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// Widths chosen where the suite leaves them open: USUARIO CSTRING(31), the
// width of the user stamped on novelties and batch rows; EMPRESA CSTRING(101),
// printed as a 100-character text; COMPANIA and CIAUSR CSTRING(21), a company
// code; TRCINDICECIA CSTRING(61), a dimension kind like QCL:CLASIFICA;
// DRIVERPEGAR CSTRING(21); PATHDLL CSTRING(256), a folder; BOTON CSTRING(2),
// of which only the first character counts; F_I and F_F DATE, the period's
// day-count window; W_F_CAMBIO LONG, a day number like F_SAL_R and F_REG_R;
// BAS_PEN_V CSTRING(2), the width of the payroll-class rule it copies. The
// target keys TIPO_NOM_H to PRD_H have the widths of the source keys. The
// queues (QCL, QDTUP, TAB_C) and the group QVARIA have buffers of their own.
struct GLO : FieldGroup {
  GLO() : FieldGroup("GLO") {}

  // Payroll context, set on the hub.
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PRD{this, "PRD", 3};
  CStringField ENVIO{this, "ENVIO", 3};
  CStringField CONVENIO{this, "CONVENIO", 21};
  CStringField CONVENIO_H{this, "CONVENIO_H", 21};
  CStringField IND_CONVENIO{this, "IND_CONVENIO", 2};
  // Target period of the conversion of liquidated movement.
  CStringField TIPO_NOM_H{this, "TIPO_NOM_H", 5};
  CStringField CLASE_NOM_H{this, "CLASE_NOM_H", 5};
  CStringField ANO_H{this, "ANO_H", 5};
  CStringField MES_H{this, "MES_H", 3};
  CStringField PRD_H{this, "PRD_H", 3};
  // Period dates and the day-count window left by the period service.
  DateField F_INICIAL{this, "F_INICIAL"};
  DateField F_FINAL{this, "F_FINAL"};
  DateField F_I{this, "F_I"};
  DateField F_F{this, "F_F"};

  // User, company and suite settings.
  CStringField USUARIO{this, "USUARIO", 31};
  CStringField EMPRESA{this, "EMPRESA", 101};
  CStringField COMPANIA{this, "COMPANIA", 21};
  CStringField CIAUSR{this, "CIAUSR", 21};
  CStringField MODULO{this, "MODULO", 9};
  CStringField DRIVERPEGAR{this, "DRIVERPEGAR", 21};
  CStringField PATHDLL{this, "PATHDLL", 256};
  CStringField BOTON{this, "BOTON", 2};
  LongField FECHA{this, "FECHA"};
  LongField HORA{this, "HORA"};

  // Cost dimensions and the texts composed for statements.
  CStringField INDICE{this, "INDICE", 21};
  CStringField CIA_TRC{this, "CIA_TRC", 21};
  CStringField TRCINDICECIA{this, "TRCINDICECIA", 61};
  CStringField FILTRO_OTRO{this, "FILTRO_OTRO", 2048};
  CStringField FILTRO_SELF{this, "FILTRO_SELF", 2048};
  CStringField FILTRADO{this, "FILTRADO", 10040};
  CStringField ORDEN{this, "ORDEN", 10040};

  // Lists: the employee name of the row shown, the photo settings, the code
  // chosen in the transfer employee list and the general-table kind.
  CStringField APENMB{this, "APENMB", 36};
  CStringField FOTO_TIPO{this, "FOTO_TIPO", 61};
  CStringField FOTO_VER{this, "FOTO_VER", 21};
  CStringField STRING99{this, "STRING99", 21};
  StringField TIPOPLT{this, "TIPOPLT", 20};

  // Novelty report parameters.
  CStringField TIPO_INF{this, "TIPO_INF", 21};
  CStringField DESDE{this, "DESDE", 13};
  CStringField HASTA{this, "HASTA", 13};
  ByteField SALTO{this, "SALTO"};

  // Generation: concept and policy, batch totals and progress.
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField POL_NV{this, "POL_NV", 6};
  CStringField STRING{this, "STRING", 251};
  ByteField SOLHRS{this, "SOLHRS"};
  LongField NUMERO{this, "NUMERO"};
  RealField VALORES{this, "VALORES"};
  RealField HORAS{this, "HORAS"};
  LongField TREG{this, "TREG"};
  CStringField NMBEMP{this, "NMBEMP", 161};
  LongField N_CPT{this, "N_CPT"};

  // Salary of the current employee of an advance run.
  RealField SALARIO{this, "SALARIO"};
  RealField W_SALA_ACT{this, "W_SALA_ACT"};
  RealField W_SALH_ACT{this, "W_SALH_ACT"};
  RealField TASA{this, "TASA"};
  CStringField MONEDA{this, "MONEDA", 4};
  CStringField NOMTIPOTASA{this, "NOMTIPOTASA", 2};
  RealField HSLFCT{this, "HSLFCT"};
  RealField HSLPLUS{this, "HSLPLUS"};
  RealField HSLPORCDESAL{this, "HSLPORCDESAL"};
  CStringField HSLTPSALARIO{this, "HSLTPSALARIO", 2};
  CStringField HSLCNMED{this, "HSLCNMED", 41};

  // Vacation situation of the current employee.
  ByteField W_VAC{this, "W_VAC"};
  LongField F_SAL_R{this, "F_SAL_R"};
  LongField F_REG_R{this, "F_REG_R"};
  LongField W_F_CAMBIO{this, "W_F_CAMBIO"};
  CStringField BAS_PEN_V{this, "BAS_PEN_V", 2};
};

}  // namespace koru::model
