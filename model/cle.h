// CLE, the classification criteria of each entity: the kinds by which the
// rows of a table can be classified, in the order the lists show them.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// ENTIDAD names the table ("NVN", "EMP", "EMPM"); ORDEN places the criterion
// in the entity's list; CLASIFICA is the kind, a structure kind of DTR or
// another criterion ("Empleado", "Nomina"); CAMPO is the entity's column,
// table, point and field, or several such columns joined by "+" when the
// criterion compares their concatenation; NOMBRE is what the lists show
// (blank: the kind's DTR description); ESTRUCTURA non-zero makes the
// criterion one of the company's structure dimensions, whose per-company flag
// comes from DTR and which applies only where the company keeps the kind
// (TRC); IND_BUSCA non-zero offers the kind's lookup. CLELLAVE (entity,
// order) is primary; CLELLAVE1 (entity, kind) is unique.
struct CLE : Record {
  explicit CLE(std::string_view prefix = "CLE") : Record("CLE", prefix) {}

  CStringField ENTIDAD{this, "ENTIDAD", 21};
  ShortField ORDEN{this, "ORDEN"};
  CStringField CLASIFICA{this, "CLASIFICA", 61};
  CStringField CAMPO{this, "CAMPO", 41};
  CStringField NOMBRE{this, "NOMBRE", 41};
  ByteField ESTRUCTURA{this, "ESTRUCTURA"};
  ByteField IND_BUSCA{this, "IND_BUSCA"};

  Key CLELLAVE{this, "CLELLAVE", {&ENTIDAD, &ORDEN}, Key::kPrimary};
  Key CLELLAVE1{this, "CLELLAVE1", {&ENTIDAD, &CLASIFICA}, Key::kUnique};
};

}  // namespace koru::model
