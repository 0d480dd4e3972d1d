#include "platform/siblings/suite_selection_lists.h"

namespace koru {

namespace {

// Both period lists show the same columns.
std::vector<SelectionColumn> PeriodColumns() {
  return {{"CPR:ANO", "Año", "@s4", 24},         {"CPR:MES", "Mes", "@s2", 16},
          {"CPR:PERIODO", "Período", "@s2", 24}, {"CPR:DESCRIPCION", "Descripción", "@s30", 120},
          {"CPR:F_INI", "Desde", "@d6.", 44},    {"CPR:F_FIN", "Hasta", "@d6.", 44}};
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
       .columns = {{"ENV:ENVIO", "Envío", "@s2", 24},
                   {"ENV:DESCRIPCION", "Descripción", "@s30", 120},
                   {"ENV:AUTOMATICO", "Automático", "@s1", 40}}},
      // Called with the year, month and period the agreement is wanted for.
      {.procedure = "NEB1X:SLCCNVAB",
       .table = "CNV",
       .title = "Selección de Convenios",
       .key = "CNVLLAVE",
       .columns = {{"CNV:CONVENIO", "Convenio", "@s20", 80}, {"CNV:DESCRIPCION", "Descripción", "@s50", 200}},
       .arguments_caption = " - Período "},
  };
  return lists;
}

}  // namespace koru
