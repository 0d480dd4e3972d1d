// NVN, the novelties: one row per pay event of one employee in one payroll
// period and batch. A_NVN is a second buffer of the same table.
#pragma once

#include <string_view>

#include "platform/data/record.h"

namespace koru::model {

// CNSNVN is the table's row number, assigned by the database; it is the
// primary key (NVNCNS) so that a row can be changed or deleted by identity.
// The three payroll keys are not unique. Some columns are known by a second
// name in the generation and advance procedures: SALMES is VLR_PUNTO, CONTRATO
// is TP_CONTR, CODIGO_B is COD_EMP, CLASIF_B is DIVISION2 and CLASIF_C is
// DATO_EMP2; both names reach the same column.
struct NVN : Record {
  explicit NVN(std::string_view prefix = "NVN") : Record("NVN", prefix) {
    AddAlias("SALMES", VLR_PUNTO);
    AddAlias("CONTRATO", TP_CONTR);
    AddAlias("CODIGO_B", COD_EMP);
    AddAlias("CLASIF_B", DIVISION2);
    AddAlias("CLASIF_C", DATO_EMP2);
  }

  LongField CNSNVN{this, "CNSNVN"};
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
  RealField NUMERO{this, "NUMERO"};
  CStringField ENVIO{this, "ENVIO", 3};
  CStringField ANO{this, "ANO", 5};
  CStringField MES{this, "MES", 3};
  CStringField PERIODO{this, "PERIODO", 3};
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  RealField CANTIDAD{this, "CANTIDAD"};
  RealField HORAS{this, "HORAS"};
  RealField VALOR{this, "VALOR"};
  DateField F_P_LIQ{this, "F_P_LIQ"};
  CStringField CCOSTO{this, "CCOSTO", 21};
  CStringField TURNO{this, "TURNO", 5};
  CStringField HORARIO{this, "HORARIO", 5};
  CStringField OFICIO{this, "OFICIO", 21};
  CStringField CUENTA{this, "CUENTA", 14};
  CStringField DPTO{this, "DPTO", 21};
  CStringField MES_CONTABLE{this, "MES_CONTABLE", 3};
  CStringField N_PRESTAMO{this, "N_PRESTAMO", 13};
  CStringField CUOTA_P{this, "CUOTA_P", 4};
  CStringField OPERACION{this, "OPERACION", 2};
  CStringField LABOR{this, "LABOR", 5};
  CStringField SUERTE{this, "SUERTE", 9};
  CStringField EQUIPO{this, "EQUIPO", 9};
  DateField F_NOVEDAD{this, "F_NOVEDAD"};
  CStringField ANO_AJ{this, "ANO_AJ", 5};
  CStringField MES_AJ{this, "MES_AJ", 3};
  CStringField PERIODO_AJ{this, "PERIODO_AJ", 3};
  CStringField CPTO_ASOC{this, "CPTO_ASOC", 5};
  CStringField AREA{this, "AREA", 21};
  CStringField GRUPO{this, "GRUPO", 21};
  CStringField SUBGRUPO{this, "SUBGRUPO", 21};
  CStringField UBICACION{this, "UBICACION", 21};
  CStringField NIVEL{this, "NIVEL", 21};
  CStringField SECCION{this, "SECCION", 21};
  CStringField SUC_CIA{this, "SUC_CIA", 21};
  CStringField PROYECTO{this, "PROYECTO", 21};
  CStringField DIVISION{this, "DIVISION", 21};
  CStringField SUBDIVISION{this, "SUBDIVISION", 21};
  CStringField CLASE_EMP{this, "CLASE_EMP", 21};
  CStringField REL_LABORAL{this, "REL_LABORAL", 21};
  CStringField REL_SINDICAL{this, "REL_SINDICAL", 21};
  CStringField MONEDA{this, "MONEDA", 4};
  DateField FECHAMONEDA{this, "FECHAMONEDA"};
  RealField TASA{this, "TASA"};
  ShortField OTRAMND{this, "OTRAMND"};
  RealField VLRMND{this, "VLRMND"};
  CStringField PRODUCTO{this, "PRODUCTO", 21};
  CStringField TP_CONTR{this, "TP_CONTR", 5};
  RealField VLR_PUNTO{this, "VLR_PUNTO"};
  CStringField COD_EMP{this, "COD_EMP", 5};
  CStringField REMISION{this, "REMISION", 21};
  CStringField CONVENIO{this, "CONVENIO", 21};
  CStringField CPTCONVENIO{this, "CPTCONVENIO", 31};
  LongField CNSEMPZ{this, "CNSEMPZ"};
  CStringField OBSERVACION{this, "OBSERVACION", 256};
  CStringField USUARIO{this, "USUARIO", 31};
  CStringField DATO_EMP{this, "DATO_EMP", 21};
  CStringField DIVISION2{this, "DIVISION2", 21};
  CStringField DATO_EMP2{this, "DATO_EMP2", 21};

  Key NVNCNS{this, "NVNCNS", {&CNSNVN}, Key::kAutoNumber};
  Key NVNLLAVE1{this, "NVNLLAVE1", {&TIPO_NOM, &CLASE_NOM, &ANO, &MES, &PERIODO, &ENVIO, &EMPLEADO, &NUMERO}};
  Key NVNLLAVE2{this, "NVNLLAVE2", {&TIPO_NOM, &CLASE_NOM, &ANO, &MES, &PERIODO, &EMPLEADO, &CONCEPTO}};
  Key NVNLLAVE4{this, "NVNLLAVE4", {&TIPO_NOM, &CLASE_NOM, &ANO, &MES, &PERIODO, &CONCEPTO}};
};

}  // namespace koru::model
