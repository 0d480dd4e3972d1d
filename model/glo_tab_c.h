// TAB_C, the row buffer of GLO:TAB_C: one advance concept of an advance run,
// loaded from the concept table and kept sorted by TIPO.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// The load fills the columns from TIPO to CODIGO3 in this order; only
// CONCEPTO is read back. NUMERO1, NUMERO2, CODIGO1, CODIGO2, CODIGO3 and
// ASOCIACION take further concept fields, POLITICA1 and POLITICA2 are loaded
// empty. The per-concept rules use ASOCIACION and REDONDEO (the rounding
// code, which the load leaves alone) as working fields of the buffer.
struct TAB_C : FieldGroup {
  TAB_C() : FieldGroup("TAB_C") {}

  StringField TIPO{this, "TIPO", 1};
  LongField PRIORIDAD{this, "PRIORIDAD"};
  StringField CONCEPTO{this, "CONCEPTO", 4};
  CStringField DESCRIPCION{this, "DESCRIPCION", 31};
  CStringField MOD_PREST{this, "MOD_PREST", 2};
  CStringField MOD_AHORRO{this, "MOD_AHORRO", 2};
  CStringField ACUMULA{this, "ACUMULA", 2};
  RealField NUMERO1{this, "NUMERO1"};
  RealField NUMERO2{this, "NUMERO2"};
  RealField FACTOR{this, "FACTOR"};
  CStringField POLITICA1{this, "POLITICA1", 6};
  CStringField POLITICA2{this, "POLITICA2", 6};
  CStringField CODIGO1{this, "CODIGO1", 21};
  CStringField CODIGO2{this, "CODIGO2", 21};
  CStringField ASOCIACION{this, "ASOCIACION", 5};
  CStringField CODIGO3{this, "CODIGO3", 11};
  CStringField REDONDEO{this, "REDONDEO", 9};
};

}  // namespace koru::model
