#include "platform/siblings/suite_selection_lists.h"

namespace koru {

namespace {

// Both period lists show the same columns.
std::vector<SelectionColumn> PeriodColumns() {
  return {{"CPR:ANO", "Año", "@s4", 24},         {"CPR:MES", "Mes", "@s2", 16},
          {"CPR:PERIODO", "Período", "@s2", 24}, {"CPR:DESCRIPCION", "Descripción", "@s30", 120},
          {"CPR:F_INI", "Desde", "@d6.", 44},    {"CPR:F_FIN", "Hasta", "@d6.", 44}};
}

// Both employee lists show the same columns.
std::vector<SelectionColumn> EmployeeColumns() {
  return {{"EMP:EMPLEADO", "Código", "@s20", 80}, {"EMP:APELLIDO", "Apellidos", "@s30", 120},
          {"EMP:NOMBRE", "Nombre", "@s25", 100},  {"EMP:DOCTO_IDENT", "Documento", "@s15", 60},
          {"EMP:TIPO_NOM", "Tipo", "@s4", 20},    {"EMP:CLASE_NOM", "Clase", "@s4", 20},
          {"EMP:ESTADO", "Estado", "@s1", 24}};
}

// Both batch lists show the same columns.
std::vector<SelectionColumn> BatchColumns() {
  return {{"ENV:ENVIO", "Envío", "@s2", 24},
          {"ENV:DESCRIPCION", "Descripción", "@s30", 120},
          {"ENV:AUTOMATICO", "Automático", "@s1", 40}};
}

// A code table's list: its code and its description, in code order.
SelectionListSpec CodeList(std::string_view procedure, std::string_view table, std::string_view title,
                           std::string_view key, std::string_view code, std::string_view code_picture,
                           std::string_view description, int code_width) {
  return {.procedure = procedure,
          .table = table,
          .title = title,
          .key = key,
          .columns = {{code, "Código", code_picture, code_width}, {description, "Descripción", "@s50", 200}}};
}

}  // namespace

const std::vector<SelectionListSpec>& SuiteSelectionLists() {
  static const std::vector<SelectionListSpec> lists = {
      {.procedure = "NOM:SLCNOM",
       .table = "NOM",
       .title = "Selección de Nóminas",
       .key = "NOMLLAVE",
       .columns = {{"NOM:TIPO_NOM", "Tipo", "@s4", 24},
                   {"NOM:CLASE_NOM", "Clase", "@s4", 24},
                   {"NOM:DESCRIPCION", "Descripción", "@s30", 120}}},
      // The periods of the payroll the context holds.
      {.procedure = "NOM:SLCCPR",
       .table = "CPR",
       .title = "Selección de Períodos de Nómina",
       .key = "CPRLLAVE",
       .columns = PeriodColumns(),
       .ranges = {{"CPR:TIPO_NOM", "GLO:TIPO_NOM"}, {"CPR:CLASE_NOM", "GLO:CLASE_NOM"}}},
      // The periods of the payroll the caller put into the period's buffer.
      {.procedure = "NOM:SLCCPRN",
       .table = "CPR",
       .title = "Selección de Períodos de Nómina",
       .key = "CPRLLAVE",
       .columns = PeriodColumns(),
       .ranges = {{"CPR:TIPO_NOM", ""}, {"CPR:CLASE_NOM", ""}}},
      {.procedure = "NOM:SLCENVN",
       .table = "ENV",
       .title = "Selección de Envíos",
       .key = "ENVLLAVE",
       .columns = BatchColumns()},
      // Every batch, for the criteria runs' batch field.
      {.procedure = "NOM:SLCENVG",
       .table = "ENV",
       .title = "Selección General de Envíos",
       .key = "ENVLLAVE",
       .columns = BatchColumns()},
      // Called with the year, month and period the agreement is wanted for.
      {.procedure = "NEB1X:SLCCNVAB",
       .table = "CNV",
       .title = "Selección de Convenios",
       .key = "CNVLLAVE",
       .columns = {{"CNV:CONVENIO", "Convenio", "@s20", 80}, {"CNV:DESCRIPCION", "Descripción", "@s50", 200}},
       .arguments_caption = " - Período "},

      // JUPE2: the concepts and employees the user may see, and currency rates.
      {.procedure = "JU2:SLCCPT",
       .table = "CPT",
       .title = "Selección de Conceptos",
       .key = "CPTLLAVE",
       .columns = {{"CPT:CONCEPTO", "Código", "@s4", 24},
                   {"CPT:DESCRIPCION", "Descripción", "@s40", 160},
                   {"CPT:TIPO", "Tipo", "@s1", 20},
                   {"CPT:PRIORIDAD", "Prioridad", "@n-6", 32}},
       .self_service_concept = "CPT:CONCEPTO"},
      // The employees of the payroll the context holds, that the user may see.
      {.procedure = "JU2:SLCEMPN",
       .table = "EMP",
       .title = "Selección de Empleados de la Nómina",
       .key = "EMPLLAVE",
       .columns = EmployeeColumns(),
       .ranges = {{"EMP:TIPO_NOM", "GLO:TIPO_NOM"}, {"EMP:CLASE_NOM", "GLO:CLASE_NOM"}},
       .self_service = "EMP"},
      // Every employee that the user may see.
      {.procedure = "JU2:SLCEMP",
       .table = "EMP",
       .title = "Selección de Empleados",
       .key = "EMPLLAVE",
       .columns = EmployeeColumns(),
       .self_service = "EMP"},
      // The rates against the payroll currency the caller put into the buffer.
      {.procedure = "JU2:BRWMND",
       .table = "MNDC",
       .title = "Tasas de Cambio",
       .key = "MNDCLLAVE",
       .columns = {{"MNDC:MONEDA", "Moneda", "@s3", 32},
                   {"MNDC:FECHA", "Fecha", "@d6.", 44},
                   {"MNDC:TASA", "Tasa", "@n-14.4", 56},
                   {"MNDC:MONEDA_NOM", "Moneda de la Nómina", "@s3", 40}},
       .ranges = {{"MNDC:MONEDA_NOM", ""}}},

      // HELMOTA: trades and the values of a general table.
      {.procedure = "COMUN:BRWOFI",
       .table = "OFI",
       .title = "Oficios",
       .key = "OFILLAVE",
       .columns = {{"OFI:OFICIO", "Código", "@s20", 80},
                   {"OFI:DESCRIPCION", "Descripción", "@s40", 160},
                   {"OFI:PUNTOS", "Puntos", "@s10", 40}}},
      // The values of the general table whose code the caller put into the buffer.
      {.procedure = "COMUN:SLCWAD",
       .table = "WAD",
       .title = "Valores de Tabla General",
       .key = "WADLLAVE",
       .columns = {{"WAD:CODIGO", "Tabla", "@s8", 36},
                   {"WAD:VALOR", "Valor", "@s20", 80},
                   {"WAD:DESCRIPCION", "Descripción", "@s40", 160}},
       .ranges = {{"WAD:CODIGO", ""}}},

      // JUPE2: employee groupings, associations, transfer motives and
      // concept groupings.
      CodeList("JU2:BRWAGR", "AGR", "Agrupaciones de Empleados", "AGRLLAVE", "AGR:AGRUPACION", "@s20",
               "AGR:DESCRIPCION", 80),
      CodeList("JU2:BRWASO", "ASO", "Asociaciones", "ASOLLAVE", "ASO:ASOCIACION", "@s4", "ASO:DESCRIPCION",
               24),
      {.procedure = "JU2:BRWTMT",
       .table = "TMT",
       .title = "Motivos de Traslado",
       .key = "TMTLLAVE",
       .columns = {{"TMT:COD_MOTIVO", "Código", "@s2", 24}, {"TMT:MOTIVO", "Motivo", "@s60", 240}}},
      CodeList("JU2:BRWAGC", "AGC", "Agrupaciones de Conceptos", "AGCLLAVE", "AGC:AGRUPACION", "@s4",
               "AGC:DESCRIPCION", 24),
      // HELMOTA: labour and union relations.
      CodeList("COMUN:BRWREL", "REL", "Relaciones Laborales", "RELLLAVE", "REL:REL_LABORAL", "@s20",
               "REL:DESCRIPCION", 80),
      CodeList("COMUN:BRWRSI", "RSI", "Relaciones Sindicales", "RSILLAVE", "RSI:REL_SINDICAL", "@s20",
               "RSI:DESCRIPCION", 80),
      // WIDU: contract types.
      CodeList("WIDI:BRWCTB", "CTB", "Tipos de Contrato", "CTBLLAVE", "CTB:TP_CONTR", "@s4",
               "CTB:DESCRIPCION", 24),
      // FIRO: the policies of the kind in GLO:TIPOPLT.
      {.procedure = "FIRO:BRWPLT",
       .table = "PLT",
       .title = "Políticas",
       .key = "PLTLLAVE1",
       .columns = {{"PLT:CODIGO", "Código", "@s8", 40},
                   {"PLT:DESCRIPCION", "Descripción", "@s50", 200},
                   {"PLT:TIPO", "Tipo", "@s4", 24}},
       .ranges = {{"PLT:TIPO", "GLO:TIPOPLT"}}},

      // JUPA3: shifts.
      {.procedure = "JA3:BRWTUR",
       .table = "TUR",
       .title = "Turnos",
       .key = "TURLLAVE",
       .columns = {{"TUR:TURNO", "Código", "@s4", 24}, {"TUR:DESCRIPCION", "Descripción", "@s40", 160}}},

      // The associations of the concept the caller put into the buffer.
      {.procedure = "JA3:SLCASC",
       .table = "ASCP",
       .title = "Asociaciones del Concepto",
       .key = "ASCPLLAVE1",
       .columns = {{"ASCP:ASOCIACION", "Asociación", "@s4", 40}, {"ASCP:CONCEPTO", "Concepto", "@s4", 40}},
       .ranges = {{"ASCP:CONCEPTO", ""}}},

      // NEB1X: the consecutives of the employee and agreement in the buffer.
      {.procedure = "NEB1X:BRWEMPZ",
       .table = "EMPZ",
       .title = "Consecutivos de Empleados por Convenio",
       .key = "EMPZLLAVE1",
       .columns = {{"EMPZ:CNSEMPZ", "Consecutivo", "@n-14", 56},
                   {"EMPZ:CONVENIO", "Convenio", "@s20", 80},
                   {"EMPZ:EMPLEADO", "Empleado", "@s20", 80}},
       .ranges = {{"EMPZ:CONVENIO", ""}, {"EMPZ:EMPLEADO", ""}}},

      // YOVAN: the structure kinds.
      {.procedure = "YOVAN:SLCDTR",
       .table = "DTR",
       .title = "Estructuras",
       .key = "DTRLLAVE",
       .columns = {{"DTR:INDICE", "Estructura", "@s20", 80},
                   {"DTR:DESCRIPCION", "Descripción", "@s50", 200},
                   {"DTR:IND_CIA", "Por Compañía", "@n1", 40}}},
      // YOVAN: the values of the structure kind in GLO:INDICE, plain and per
      // company (the company the caller put into the buffer: the capture
      // windows' GLO:CIA_TRC, the others' GLO:CIAUSR).
      {.procedure = "YOVAN:BRWDTS",
       .table = "DTS",
       .title = "Valores de Estructura",
       .key = "DTSLLAVE",
       .columns = {{"DTS:INDICE", "Estructura", "@s20", 80},
                   {"DTS:CODIGO", "Código", "@s20", 80},
                   {"DTS:DESCRIPCION", "Descripción", "@s40", 160}},
       .ranges = {{"DTS:INDICE", "GLO:INDICE"}}},
      {.procedure = "YOVAN:BRWDTX",
       .table = "DTX",
       .title = "Valores de Estructura por Compañía",
       .key = "DTXLLAVE",
       .columns = {{"DTX:COMPANIA", "Compañía", "@s4", 32},
                   {"DTX:INDICE", "Estructura", "@s20", 80},
                   {"DTX:CODIGO", "Código", "@s20", 80},
                   {"DTX:DESCRIPCION", "Descripción", "@s40", 160}},
       .ranges = {{"DTX:COMPANIA", ""}, {"DTX:INDICE", "GLO:INDICE"}}},
      // The child values allowed under the parent value the caller left in
      // the structure-value buffer (DTS), of the user's company, of the child
      // kind that GLO:FILTRO_OTRO names.
      {.procedure = "YOVAN:BRWDTUP",
       .table = "DTUP",
       .title = "Valores de Estructura Dependientes",
       .key = "DTUPLLAVE",
       .columns = {{"DTUP:CODIGOHIJO", "Código", "@s20", 80},
                   {"DTUP:INDICEHIJO", "Estructura", "@s20", 80},
                   {"DTUP:CODIGOPAPA", "Código Padre", "@s20", 80},
                   {"DTUP:INDICEPAPA", "Estructura Padre", "@s20", 80}},
       .ranges = {{"DTUP:COMPANIA", "GLO:CIAUSR"},
                  {"DTUP:INDICEPAPA", "", "DTS:INDICE"},
                  {"DTUP:CODIGOPAPA", "", "DTS:CODIGO"}},
       .filter_global = "GLO:FILTRO_OTRO"},
  };
  return lists;
}

}  // namespace koru
