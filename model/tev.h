// TEV, the batch-control rows: one row written at the end of every generation
// run that wrote novelties, with the run's totals, user, date and time.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// Fields in storage order. The four leading bytes that the runs never set
// hold CNSTEV, the row number assigned by the database and the primary key
// (TEVCNS); the other unset spans of the stored row carry nothing the module
// uses and are not declared. TEVLLAVE (payroll keys and batch) is not unique:
// every run of a batch adds a row.
struct TEV : Record {
  explicit TEV(std::string_view prefix = "TEV") : Record("TEV", prefix) {}

  LongField CNSTEV{this, "CNSTEV"};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PERIODO{this, "PERIODO", 3};
  CStringField ENVIO{this, "ENVIO", 3};
  RealField HORAS{this, "HORAS"};
  DecimalField VALOR{this, "VALOR", 14, 2};
  CStringField ESTADO{this, "ESTADO", 2};
  CStringField USUARIO{this, "USUARIO", 31};
  DateField FECHA{this, "FECHA"};
  TimeField HORA{this, "HORA"};
  RealField NUMERO{this, "NUMERO"};

  Key TEVCNS{this, "TEVCNS", {&CNSTEV}, Key::kAutoNumber};
  Key TEVLLAVE{this, "TEVLLAVE", {&TIPO_NOM, &CLASE_NOM, &ANO, &MES, &PERIODO, &ENVIO}};
};

}  // namespace koru::model
