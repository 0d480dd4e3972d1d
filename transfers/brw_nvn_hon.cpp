#include "transfers/brw_nvn_hon.h"

#include "transfers/novelty_browse.h"

namespace koru {
namespace {

// The list's columns, in order, with the contract and the subject; the export
// takes the same. The first tab lists the rows in the view's own order.
constexpr NoveltyBrowseColumn kColumns[] = {
    {"Empleado", "", "@s12", 50, Alignment::kLeft, "EMPLEADO"},
    {"Apellidos   Nombre", "", "@s35", 120, Alignment::kLeft, kEmployeeNameSource},
    {"del Periodo", "", "@d6.", 44, Alignment::kRight, "F_P_LIQ"},
    {"Cpto", "", "@s4", 22, Alignment::kLeft, "CONCEPTO"},
    {"Horas", "", "@n-9.2", 40, Alignment::kRight, "HORAS"},
    {"Valor", "", "@n-15.2", 60, Alignment::kRight, "VALOR"},
    {"Centro de Costo", "", "@s20", 60, Alignment::kLeft, "CCOSTO"},
    {"Ubicacion Geografica", "", "@s16", 60, Alignment::kLeft, "UBICACION"},
    {"Oficio", "", "@s12", 50, Alignment::kLeft, "OFICIO"},
    {"Departamento", "", "@s20", 60, Alignment::kLeft, "DPTO"},
    {"Area", "", "@s20", 60, Alignment::kLeft, "AREA"},
    {"Grupo", "", "@s16", 50, Alignment::kLeft, "GRUPO"},
    {"Subgrupo", "", "@s16", 50, Alignment::kLeft, "SUBGRUPO"},
    {"Seccion", "", "@s16", 50, Alignment::kLeft, "SECCION"},
    {"Sucursal", "", "@s16", 50, Alignment::kLeft, "SUC_CIA"},
    {"Proyecto", "", "@s20", 60, Alignment::kLeft, "PROYECTO"},
    {"Contrato", "", "@s12", 50, Alignment::kLeft, "N_PRESTAMO"},
    {"Asignatura", "", "@n-14", 50, Alignment::kRight, "CNSEMPZ"},
    {"Grabación", "Fechas", "@d6.", 44, Alignment::kRight, "F_NOVEDAD"},
    {"Envío", "", "@s2", 20, Alignment::kLeft, "ENVIO"},
};

constexpr NoveltyBrowseVariant kVariant{kBrwNvnHonProcedure, kBrwNvnHonTitle, kColumns, false};

}  // namespace

void KoruBrwNVNHON(Module& module, ThreadContext& thread) { RunNoveltyBrowse(module, thread, kVariant); }

}  // namespace koru
