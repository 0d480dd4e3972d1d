// The rules of a transfer record: the employee field that a structure kind
// names, the consecutive stamped at every save, and the previous-value
// search (the new value and "Al" date of the employee's latest transfer of a
// kind), which reads earlier transfers into a buffer that is not the form's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/dtrv.h"
#include "model/emp.h"
#include "platform/data/file_manager.h"

namespace koru {

// The entity of every transfer this module writes and reads.
inline constexpr std::string_view kTransferEntity = "EMP";

// A structure kind that maps to a field of the employee record.
struct EmployeeKind {
  std::string_view kind;
  CStringField model::EMP::*field;
};
// The kinds in the order they are compared (the transfer condition of the
// criteria windows uses the same ones).
inline constexpr EmployeeKind kEmployeeKinds[] = {
    {"Tercero", &model::EMP::TERCERO},
    {"Area", &model::EMP::AREA},
    {"Ccosto", &model::EMP::CCOSTO},
    {"Depto", &model::EMP::DPTO},
    {"Grupo", &model::EMP::GRUPO},
    {"Producto", &model::EMP::PRODUCTO},
    {"Subgrupo", &model::EMP::SUBGRUPO},
    {"Seccion", &model::EMP::SECCION},
    {"Sucursal", &model::EMP::SUC_CIA},
    {"Ubicacion", &model::EMP::UBICACION},
    {"Proyecto", &model::EMP::PROYECTO},
    {"Nivel", &model::EMP::NIVEL},
    {"Oficio", &model::EMP::OFICIO},
    {"TipoNomina", &model::EMP::TIPO_NOM},
    {"ClaseNomina", &model::EMP::CLASE_NOM},
    {"RelacionSindical", &model::EMP::REL_SINDICAL},
    {"RelacionLaboral", &model::EMP::REL_LABORAL},
    {"ClaseEmpleado", &model::EMP::CLASE_EMP},
    {"ContratoTrabajo", &model::EMP::CONTRATO},
    {"Division", &model::EMP::DIVISION},
    {"Subdivision", &model::EMP::SUBDIVISION},
};

// The employee's value for `kind` (compared clipped and without case), at
// most 20 characters; empty for a kind outside the table.
std::string EmployeeValueOfKind(const model::EMP& emp, std::string_view kind);

// The consecutive of a transfer saved on `day` at `clock`: year, month and
// day as YYYYMMDD, then the clock in hundredths (from 1) without leading
// zeros.
std::string TransferConsecutive(int32_t day, int32_t clock);

// The statements of the search, with the blanks as the suite writes them.
// Earlier transfers come in "Del" order, an unset date first, ties in the
// order they were recorded.
std::string EarlierTransfersStatement(std::string_view entity, std::string_view employee,
                                      std::string_view kind);
std::string TransferStatement(std::string_view consecutive, int32_t identity);

// The proposal of the rule: the previous value and the date it held from.
struct PreviousValue {
  std::string value;
  int32_t date = 0;
};

// Called with the statement when the database refuses one: true to go on
// (the statement then yields no row), false to stop the search.
using RefusedStatement = std::function<bool(const std::string& statement)>;

// The latest transfer of the employee and kind read into `earlier`'s buffer:
// its new value and "Al" date. nullopt when there is none, when the latest
// has a blank consecutive (the employee record then gives the proposal), or
// when `refused` stopped the search.
std::optional<PreviousValue> LatestTransferValue(FileManager& earlier, std::string_view entity,
                                                 std::string_view employee, std::string_view kind,
                                                 const RefusedStatement& refused);

}  // namespace koru
