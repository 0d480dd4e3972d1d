/*
 * Checks structure values against the DTX table when the kind is held per company and against DTS
 * otherwise, and lets the clerk choose one from the matching list. Lookups and lists share the
 * table buffers: Exists leaves the found row there for Description, and OpenList reads the chosen
 * code from there.
 */
#include "transfers/structure_values.h"

#include "platform/runtime/strings.h"

namespace koru {

bool StructureValues::Exists(const StructureValueKind& kind, std::string_view value) {
  if (kind.per_company) {
    model::DTX& dtx = dtx_.buffer();
    dtx.Clear();
    dtx.COMPANIA = Clip(kind.company);
    dtx.INDICE = Clip(kind.kind);
    dtx.CODIGO = Clip(value);
    return dtx_.file().TryFetch(dtx.DTXLLAVE) == kLevelBenign;
  }
  model::DTS& dts = dts_.buffer();
  dts.Clear();
  dts.INDICE = Clip(kind.kind);
  dts.CODIGO = Clip(value);
  return dts_.file().TryFetch(dts.DTSLLAVE) == kLevelBenign;
}

bool StructureValues::OpenList(const StructureValueKind& kind, std::string& value, model::GLO& glo,
                               const ListOpener& open) {
  // Set before the list opens, so that the list can tell which kind to show.
  glo.INDICE = Clip(kind.kind);
  if (open(kind.per_company ? kCompanyValueListName : kValueList) != response::kCompleted) return false;
  value = Clip(kind.per_company ? dtx_.buffer().CODIGO.value() : dts_.buffer().CODIGO.value());
  return true;
}

bool StructureValues::Check(const StructureValueKind& kind, std::string& value, model::GLO& glo,
                            const ListOpener& open) {
  if (Exists(kind, value)) return true;
  return OpenList(kind, value, glo, open);
}

bool StructureValues::Choose(const StructureValueKind& kind, std::string& value, model::GLO& glo,
                             const ListOpener& open) {
  // Called for its effect on the buffer, which then holds the typed value's key as the list opens;
  // whether the value exists does not matter here.
  Exists(kind, value);
  return OpenList(kind, value, glo, open);
}

std::string StructureValues::Description(const StructureValueKind& kind, std::string_view value) {
  if (!Exists(kind, value)) return "";
  return Clip(kind.per_company ? dtx_.buffer().DESCRIPCION.value() : dts_.buffer().DESCRIPCION.value());
}

}  // namespace koru
