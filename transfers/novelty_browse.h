// The window that both novelty browses of transfers and fees share: the
// novelties of the payroll context and batch (within the clerk's
// self-service rules) on three tabs, by employee, concept and batch, edited
// in place within the clerk's rights, with the export of the whole list.
// Each browse fixes its key, title, columns and first tab's order.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "frame/module.h"
#include "platform/runtime/control.h"

namespace koru {

// One list column: title, group title, picture, width (dialog units),
// alignment and the value shown: an NVN field by name, or "GLO:APENMB" (the
// employee's surname and name).
struct NoveltyBrowseColumn {
  std::string_view title;
  std::string_view group;
  std::string_view picture;
  int width;
  Alignment alignment;
  std::string_view source;
};

inline constexpr std::string_view kEmployeeNameSource = "GLO:APENMB";

// The columns both browses show first and last; the fee browse has its
// contract and subject between them.
inline constexpr NoveltyBrowseColumn kNoveltyLeadColumns[] = {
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
};
inline constexpr NoveltyBrowseColumn kNoveltyTrailColumns[] = {
    {"Grabación", "Fechas", "@d6.", 44, Alignment::kRight, "F_NOVEDAD"},
    {"Envío", "", "@s2", 20, Alignment::kLeft, "ENVIO"},
};

// The lead columns, `middle`, then the trailing ones.
template <size_t N>
constexpr std::array<NoveltyBrowseColumn,
                     std::size(kNoveltyLeadColumns) + N + std::size(kNoveltyTrailColumns)>
NoveltyColumns(const std::array<NoveltyBrowseColumn, N>& middle) {
  std::array<NoveltyBrowseColumn, std::size(kNoveltyLeadColumns) + N + std::size(kNoveltyTrailColumns)> all{};
  size_t i = 0;
  for (const NoveltyBrowseColumn& c : kNoveltyLeadColumns) all[i++] = c;
  for (const NoveltyBrowseColumn& c : middle) all[i++] = c;
  for (const NoveltyBrowseColumn& c : kNoveltyTrailColumns) all[i++] = c;
  return all;
}

struct NoveltyBrowseVariant {
  std::string_view key;  // the procedure key
  std::string_view title;
  std::span<const NoveltyBrowseColumn> columns;
  // The first tab: by employee within the period with its locator, or the
  // rows as the view returns them with a locator that positions nothing.
  bool first_tab_by_employee = true;
};

// Runs the browse on the calling thread; GlobalResponse holds its answer.
void RunNoveltyBrowse(Module& module, ThreadContext& thread, const NoveltyBrowseVariant& variant);

}  // namespace koru
