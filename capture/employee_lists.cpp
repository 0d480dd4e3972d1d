/*
 * Reads the settings an employee list opens with, builds its SQL condition and supplies the photo
 * and the shared rows shown with it. ReadEmployeeListSettings leaves the photo kind and the photo
 * permission in GLO, where ShowEmployeePhoto finds them, so it has to run first. The two
 * self-service functions both use the module's single SELFSV buffer and clear it before filling
 * it, so neither sees criteria left by the other.
 */
#include "capture/employee_lists.h"

#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kAlphanumeric = "Alfanumerica";
constexpr std::string_view kNumeric = "Numerica";
struct Variable {
  std::string_view key, description, type, default_value;
};
constexpr Variable kPhoto = {"Emp:Foto", "Foto del Empleado", kAlphanumeric, ""};
constexpr Variable kByCompany = {"EmpXCia", "Empleados por Compania", kNumeric, "0"};
constexpr Variable kRetired = {"EmpRet", "Ver Empleados Retirados por Condicion del Usuario ", kAlphanumeric,
                               ""};
constexpr Variable kControls = {"Emp:SegCtl", "Ver Empleados Selfservice por Condicion de Controles ",
                                kAlphanumeric, "N"};
constexpr Variable kUserPhoto = {"Emp:Foto", "Verifica si el Usuario puede ver la foto", kAlphanumeric, "S"};
constexpr Variable kUserRetired = {"EmpRet", "Verifica si el Usuario Ve o No  Empleados Retirados ",
                                   kAlphanumeric, "S"};

}  // namespace

void SetEmployeeName(model::GLO& glo, const model::EMP& emp) {
  glo.APENMB = Utf8Prefix(Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value()), 35);
}

VariableOwner ModuleVariableOwner(Module& module) {
  model::ZEB& zeb = module.ZEB;
  model::GLO& g = module.GLO;
  return {Clip(zeb.USUARIO.value()),
          Blank(g.COMPANIA.value()) ? Clip(zeb.COMPANIA.value()) : Clip(g.COMPANIA.value())};
}

EmployeeListSettings ReadEmployeeListSettings(Connection& conn, Module& module, ErrorStatus& status) {
  model::GLO& g = module.GLO;
  VariableOwner owner = ModuleVariableOwner(module);
  auto read = [&](const Variable& v, std::string key) {
    return LEERVSV(conn, owner, key, v.description, v.type, v.default_value, status);
  };
  // The last two reads append this user to the variable's key: for user ANA the photo permission
  // is read under "Emp:FotoANA". The owner passed along carries ZEB:USUARIO instead.
  std::string user = Clip(g.USUARIO.value());
  EmployeeListSettings s;
  g.FOTO_TIPO = read(kPhoto, std::string(kPhoto.key));
  // The flag is a byte: the whole number is taken modulo 256.
  s.by_company = AsByte(read(kByCompany, std::string(kByCompany.key)));
  s.retired = read(kRetired, std::string(kRetired.key));
  s.controls = read(kControls, std::string(kControls.key));
  g.FOTO_VER = "N";
  if (!Blank(g.FOTO_TIPO.value())) g.FOTO_VER = read(kUserPhoto, std::string(kUserPhoto.key) + user);
  if (!Blank(s.retired)) s.user_retired = read(kUserRetired, std::string(kUserRetired.key) + user);
  return s;
}

std::string PayrollEmployeeFilter(Connection& conn, Module& module, uint8_t by_company, ErrorStatus& status) {
  model::GLO& g = module.GLO;
  std::string without_self =
      "TIPO_NOM =  " + FNSQLFMT(g.TIPO_NOM) + " AND " + "CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM);
  if (by_company != 0) without_self = Clip(without_self) + " AND " + " CDGCIA = " + FNSQLFMT(g.COMPANIA);
  model::SELFSV& selfsv = module.SELFSV;
  selfsv.Clear();
  selfsv.DATO1 = "EMP";
  // The condition comes back through GLO:FILTRO_SELF, not as a result, so it can be read only
  // after this call. A blank one leaves the payroll condition as it is.
  O_VERSELFSV(conn, selfsv, g, 0, kSelfServiceCondition, status);
  std::string filter = Clip(without_self);
  if (!Blank(g.FILTRO_SELF.value())) filter = Clip(without_self) + " AND " + Clip(g.FILTRO_SELF.value());
  return Clip(filter);
}

void ShowEmployeePhoto(FileManager& emv_file, model::EMV& emv, const model::GLO& glo,
                       std::string_view employee, Control& image) {
  if (Clip(glo.FOTO_VER.value()) != "S") return;
  emv.Clear();
  emv.EMPLEADO = std::string(employee);
  emv.VARIABLE = Utf8Prefix(Clip(glo.FOTO_TIPO.value()), 20);
  // Clearing after a failed fetch makes VALOR blank, so the image does not keep the previous
  // employee's photo.
  if (emv_file.TryFetch(emv.EMVLLAVE) != kLevelBenign) emv.Clear();
  image.text = Clip(emv.VALOR.value());
}

void RowsReadOnce::Read(std::string_view code) {
  Record& buffer = file_.buffer();
  auto read = read_.find(std::string(code));
  // A hit restores the whole saved row, so the caller finds the file's buffer as the first read
  // left it.
  if (read != read_.end()) {
    buffer.Restore(read->second);
    return;
  }
  buffer.Clear();
  buffer.primary_key().components().front()->SetText(std::string(code));
  if (file_.TryFetch(buffer.primary_key()) != kLevelBenign) buffer.Clear();
  // A code without a row is kept too, as a cleared buffer, so a missing row also costs one fetch a
  // reading.
  read_.emplace(std::string(code), buffer.Snapshot());
}

bool NoveltyShownBySelfService(Connection& conn, Module& module, std::string_view employee,
                               std::string_view concept_code, ErrorStatus& status) {
  model::SELFSV& selfsv = module.SELFSV;
  selfsv.Clear();
  selfsv.DATO1 = std::string(employee);
  selfsv.DATO3 = std::string(concept_code);
  // With kSelfServiceCheckRow the answer is the returned value, and zero hides the row.
  return O_VERSELFSV(conn, selfsv, module.GLO, 0, kSelfServiceCheckRow, status) != 0;
}

}  // namespace koru
