// DTRV, the transfers: one organisational dimension of an employee changed,
// from the previous value (held since FCAMBIO) to the new value (in force from
// FVIGENCIA), with its motive and who saved it.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Columns in storage order. CNSDTRV is a date-and-clock text made anew at
// every save, so it is neither stable nor guaranteed unique: the row's
// identity is IDDTRV, a row number assigned by the database after the stored
// columns (primary key DTRVCNS), and CNSDTRV has a key of its own, DTRVLLAVE2,
// that is not unique. Chosen here: DTRVLLAVE1 on entity, employee, kind and
// FCAMBIO, the order of the list by employee.
struct DTRV : Record {
  explicit DTRV(std::string_view prefix = "DTRV") : Record("DTRV", prefix) {}

  CStringField CNSDTRV{this, "CNSDTRV", 41};
  CStringField ENTIDAD{this, "ENTIDAD", 21};
  CStringField CODIGOENTIDAD{this, "CODIGOENTIDAD", 21};
  CStringField INDICE{this, "INDICE", 21};
  CStringField DATOINDICEA{this, "DATOINDICEA", 21};
  DateField FCAMBIO{this, "FCAMBIO"};
  DateField FVIGENCIA{this, "FVIGENCIA"};
  CStringField DATOINDICE{this, "DATOINDICE", 21};
  CStringField COD_MOTIVO{this, "COD_MOTIVO", 3};
  CStringField USUARIO{this, "USUARIO", 31};
  DateField FUSUARIO{this, "FUSUARIO"};
  LongField IDDTRV{this, "IDDTRV"};

  Key DTRVCNS{this, "DTRVCNS", {&IDDTRV}, Key::kAutoNumber};
  Key DTRVLLAVE1{this, "DTRVLLAVE1", {&ENTIDAD, &CODIGOENTIDAD, &INDICE, &FCAMBIO}};
  Key DTRVLLAVE2{this, "DTRVLLAVE2", {&CNSDTRV}};
};

}  // namespace koru::model
