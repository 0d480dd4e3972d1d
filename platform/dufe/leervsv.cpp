/*
 * Reads single settings by key, each call through a FileManager over a record buffer of its own.
 * LEERVSV inserts the row it does not find, while VARCPTGEN only reads. Both fall back to the
 * caller's default when the fetch gives no usable value.
 */
#include "platform/dufe/leervsv.h"

#include "model/cvr.h"
#include "model/vsv.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"

namespace koru {

std::string LEERVSV(Connection& conn, const VariableOwner& owner, std::string_view key,
                    std::string_view description, std::string_view type, std::string_view default_value,
                    ErrorStatus& status) {
  model::VSV vsv;
  FileManager file(conn, vsv, status);
  // The second pass serves only an insert that met a duplicate key; if that pass fails too, the
  // default is answered.
  for (int attempt = 0; attempt < 2; ++attempt) {
    vsv.Clear();
    vsv.IDVARIABLE = Clip(key);
    vsv.COMPANIA = Clip(owner.company);
    vsv.USUARIO = Clip(owner.user);
    int level = file.TryFetch(vsv.VSVLLAVE);
    // A stored row with a NULL VALOR answers its own DEFECTO, which may differ from the caller's
    // default_value.
    if (level == kLevelBenign) return vsv.VALOR.is_null() ? vsv.DEFECTO.value() : vsv.VALOR.value();
    // Only a missing row leads to the insert; after another failure nothing is written.
    if (status.code() != kRecordNotFound) return std::string(default_value);
    vsv.DESCRIPCION = description;
    vsv.TIPO = type;
    vsv.DEFECTO = default_value;
    vsv.VALOR = default_value;
    if (file.TryInsert() == kLevelBenign) return std::string(default_value);
    // Another session created it at the same moment: read what it wrote.
    if (status.code() != kDuplicateKey) return std::string(default_value);
  }
  return std::string(default_value);
}

std::string VARCPTGEN(Connection& conn, std::string_view concept_code, std::string_view default_value,
                      std::string_view variable, ErrorStatus& status) {
  model::CVR cvr;
  FileManager file(conn, cvr, status);
  cvr.Clear();
  cvr.CONCEPTO = Clip(concept_code);
  cvr.VARIABLE_ = Clip(variable);
  if (file.TryFetch(cvr.CVRLLAVE) != kLevelBenign || cvr.DATO.is_null()) return std::string(default_value);
  return cvr.DATO.value();
}

}  // namespace koru
