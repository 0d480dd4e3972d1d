// ZLG, the audit entries: one row image of a table with its action, user,
// date and time.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// CNSZLG numbers the entries (auto-number primary key); ZLGLLAVE1 lists a
// table's entries in order.
struct ZLG : Record {
  explicit ZLG(std::string_view prefix = "ZLG") : Record("ZLG", prefix) {}
  LongField CNSZLG{this, "CNSZLG"};
  CStringField AJUSTE{this, "AJUSTE", 19};
  CStringField TABLA{this, "TABLA", 21};
  CStringField IMAGEN{this, "IMAGEN", 1501};
  ByteField ACCION{this, "ACCION"};
  CStringField USUARIO{this, "USUARIO", 31};
  DateField FECHA{this, "FECHA"};
  TimeField HORA{this, "HORA"};
  Key ZLGCNS{this, "ZLGCNS", {&CNSZLG}, Key::kAutoNumber};
  Key ZLGLLAVE1{this, "ZLGLLAVE1", {&TABLA, &CNSZLG}};
};

}  // namespace koru::model
