/*
 * Looks up a table's audit setting and writes audit entries, each by filling a model record and
 * passing it through a FileManager.
 */
#include "platform/zeb80/audit.h"

#include "model/zfl.h"
#include "model/zlg.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"

namespace koru {

std::string LEERSFL(Connection& conn, std::string_view table, ErrorStatus& status) {
  model::ZFL zfl;
  FileManager file(conn, zfl, status);
  zfl.Clear();
  zfl.TABLA = Clip(table);
  // Any level but benign gives the blank, not just a missing row.
  if (file.TryFetch(zfl.ZFLLLAVE) != kLevelBenign) return "";
  return zfl.AJUSTE.value();
}

bool MAKELOG(Connection& conn, std::string_view setting, std::string_view table, std::string_view image,
             uint8_t action, std::string_view user, int32_t date, int32_t time, ErrorStatus& status) {
  model::ZLG zlg;
  FileManager file(conn, zlg, status);
  zlg.Clear();
  zlg.AJUSTE = Clip(setting);
  zlg.TABLA = Clip(table);
  // The image goes in as given, without the Clip used on the other texts.
  zlg.IMAGEN = image;
  zlg.ACCION = action;
  zlg.USUARIO = Clip(user);
  zlg.FECHA = date;
  zlg.HORA = time;
  return file.TryInsert() == kLevelBenign;
}

}  // namespace koru
