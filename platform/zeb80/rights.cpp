/*
 * Decides whether a user may run a procedure and keeps the codes that govern its controls, all
 * from database rows. O_VERIFI goes from the user's row to a rights row, first the user's own and
 * then the group's. LEERSPR and LEERSCC read the procedure mark and the control codes, which
 * MarkControlSecurity and StoreSecurityCode write through the same read helpers. Each function
 * builds its own record buffer and FileManager, so calls share nothing but the connection and the
 * ErrorStatus passed in.
 */
#include "platform/zeb80/rights.h"

#include "model/zde.h"
#include "model/zsc.h"
#include "model/zsp.h"
#include "model/zus.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Users and groups are both looked up under SUJETO, so the caller decides which one is meant.
// Clearing first keeps a second try from carrying over fields of the first.
bool ReadRights(FileManager& file, model::ZDE& zde, std::string_view application, std::string_view subject,
                std::string_view procedure) {
  zde.Clear();
  zde.APLICACION = Clip(application);
  zde.SUJETO = Clip(subject);
  zde.PROCESO = Clip(procedure);
  return file.TryFetch(zde.ZDELLAVE) == kLevelBenign;
}

// Reads the code row of one control for one group; the buffer keeps the key
// either way, so a missing row can be added from it.
bool ReadSecurityCode(FileManager& file, model::ZSC& zsc, std::string_view application,
                      std::string_view procedure, std::string_view control, std::string_view group) {
  zsc.Clear();
  zsc.APLICACION = Clip(application);
  zsc.PROCESO = Clip(procedure);
  zsc.CONTROL = Clip(control);
  zsc.GRUPO = Clip(group);
  return file.TryFetch(zsc.ZSCLLAVE) == kLevelBenign;
}

// Reads the per-procedure security row; the buffer keeps the key either way.
bool ReadProcedureSecurity(FileManager& file, model::ZSP& zsp, std::string_view application,
                           std::string_view procedure) {
  zsp.Clear();
  zsp.APLICACION = Clip(application);
  zsp.PROCESO = Clip(procedure);
  return file.TryFetch(zsp.ZSPLLAVE) == kLevelBenign;
}

}  // namespace

ProcedureRights O_VERIFI(Connection& conn, std::string_view user, std::string_view application,
                         std::string_view procedure, ErrorStatus& status) {
  ProcedureRights rights;
  model::ZUS zus;
  FileManager users(conn, zus, status);
  zus.Clear();
  zus.USUARIO = Clip(user);
  // A failed read, an unknown user and ACTIVO at 0 all end here with the default rights: not
  // allowed, four flags at 0.
  if (users.TryFetch(zus.ZUSLLAVE) != kLevelBenign || zus.ACTIVO.value() == 0) return rights;
  model::ZDE zde;
  FileManager file(conn, zde, status);
  // The group is tried only when the user's own row is not read; the two are never merged, so a
  // user row with A_BOR 0 wins over a group row with 1. A blank group is not looked up, since it
  // would search for a row with a blank subject.
  if (!ReadRights(file, zde, application, zus.USUARIO.value(), procedure)) {
    if (Clip(zus.GRUPO.value()).empty() || !ReadRights(file, zde, application, zus.GRUPO.value(), procedure))
      return rights;
  }
  // Having a row is what allows the procedure. A row whose four flags are all 0 still gives
  // allowed = true.
  rights.allowed = true;
  rights.insert = zde.A_ADI;
  rights.change = zde.A_MOD;
  rights.erase = zde.A_BOR;
  rights.view_only = zde.A_VERONLY;
  return rights;
}

std::string LEERSPR(Connection& conn, std::string_view application, std::string_view procedure,
                    ErrorStatus& status) {
  model::ZSP zsp;
  FileManager file(conn, zsp, status);
  return ReadProcedureSecurity(file, zsp, application, procedure) ? zsp.SEGURIDAD.value() : "";
}

std::string LEERSCC(Connection& conn, std::string_view application, std::string_view procedure,
                    std::string_view control, std::string_view group, ErrorStatus& status) {
  model::ZSC zsc;
  FileManager file(conn, zsc, status);
  std::string code =
      ReadSecurityCode(file, zsc, application, procedure, control, group) ? zsc.CODIGO.value() : "";
  // Callers can count on two characters: "1" becomes "1 ", and no row gives two blanks.
  code.resize(2, ' ');
  return code;
}

bool MarkControlSecurity(Connection& conn, std::string_view application, std::string_view procedure,
                         ErrorStatus& status) {
  model::ZSP zsp;
  FileManager file(conn, zsp, status);
  const bool exists = ReadProcedureSecurity(file, zsp, application, procedure);
  // A procedure already marked costs one read and no write.
  if (exists && zsp.SEGURIDAD.value().substr(0, 1) == "1") return true;
  zsp.SEGURIDAD = "1";
  // After a missed read the buffer still holds the key, so setting SEGURIDAD is enough to insert
  // the row.
  return (exists ? file.TryUpdate() : file.TryInsert()) == kLevelBenign;
}

bool StoreSecurityCode(Connection& conn, std::string_view application, std::string_view procedure,
                       std::string_view control, std::string_view group, std::string_view code,
                       ErrorStatus& status) {
  // The procedure is marked first: a mark without codes locks nothing,
  // while codes without the mark would never be read.
  if (!MarkControlSecurity(conn, application, procedure, status)) return false;
  model::ZSC zsc;
  FileManager file(conn, zsc, status);
  bool exists = ReadSecurityCode(file, zsc, application, procedure, control, group);
  // An empty code is stored as a row too, not deleted; LEERSCC then gives two blanks, the same as
  // with no row.
  zsc.CODIGO = code;
  return (exists ? file.TryUpdate() : file.TryInsert()) == kLevelBenign;
}

}  // namespace koru
