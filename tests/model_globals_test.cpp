// The global groups: by-name access, the fixed-width records' layouts and the
// declared types that the procedures rely on.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/asc4.h"
#include "model/glo.h"
#include "model/glo_qcl.h"
#include "model/glo_qdtup.h"
#include "model/glo_qvac.h"
#include "model/glo_qvaria.h"
#include "model/glo_tab_c.h"
#include "model/in_record.h"
#include "model/module_globals.h"
#include "model/nvt.h"
#include "model/qloc.h"
#include "model/rru.h"
#include "model/vac.h"
#include "model/zeb.h"
#include "model/zeb_selfsv.h"

namespace koru::model {
namespace {

// Folds ASCII case so names can be compared the way lookup does. The cast to unsigned char is
// required: std::toupper is undefined for negative values, which a plain char can hold for
// accented letters.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// One row of a declared-type table. The size is what Field::size() reports: the date, real, long,
// short and byte rows here carry 0, because their storage follows from the type.
struct Expected {
  const char* name;
  FieldType type;
  int size;
};

// Looks each row up by name, so neither the order of the rows nor extra fields in the group
// matter. The ASSERT leaves only this helper: a missing field skips the remaining rows of its
// group, while the calling test goes on to the next group.
void ExpectFields(const FieldGroup& group, const std::vector<Expected>& expected) {
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const Field* f = group.FindField(e.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type(), e.type);
    EXPECT_EQ(f->size(), e.size);
  }
}

TEST(ModelGlobalsTest, GlobalsAreFoundByQualifiedNameInAnyCase) {
  GLO glo;
  Field* envio = glo.FindField("GLO:ENVIO");
  ASSERT_NE(envio, nullptr);
  // Comparing addresses proves that lookup returns the member itself, so a write through the found
  // pointer reaches glo.ENVIO.
  EXPECT_EQ(envio, &glo.ENVIO);
  EXPECT_EQ(envio->QualifiedName(), "GLO:ENVIO");
  // Neither the prefix nor the name has to match in case.
  EXPECT_EQ(glo.FindField("glo:apeNmb"), &glo.APENMB);
  EXPECT_EQ(glo.FindField("Glo:F_Inicial"), &glo.F_INICIAL);
  // The prefix counts: ENVIO exists in this group, but asking for it under ZEB yields null, not
  // the member with the same bare name.
  EXPECT_EQ(glo.FindField("ZEB:ENVIO"), nullptr);
  // Queues and groups have buffers of their own, never a member of GLO.
  for (const char* own : {"QCL", "QDTUP", "TAB_C", "QVARIA", "GLOQVAC"})
    EXPECT_EQ(glo.FindField(own), nullptr);

  ZEB zeb;
  ModuleGlobals module;
  EXPECT_EQ(zeb.FindField("zeb:tmpfile"), &zeb.TMPFILE);
  // A bare name is accepted as well as a qualified one. The next line shows that this group
  // answers to the prefix KORU.
  EXPECT_EQ(module.FindField("NOMBRE_LOG"), &module.NOMBRE_LOG);
  EXPECT_EQ(module.FindField("KORU:initdone"), &module.InitDone);
}

TEST(ModelGlobalsTest, DeclaredTypesAndWidths) {
  GLO glo;
  // A kCString size includes the terminating null. TIPO_NOM at 5 therefore holds four characters
  // and ENVIO at 3 holds two, which agrees with the 4 and 2 bytes those names occupy in the IN
  // record below. A kString size has no such extra byte.
  ExpectFields(glo, {{"ENVIO", FieldType::kCString, 3},
                     {"TIPO_NOM", FieldType::kCString, 5},
                     {"CONVENIO_H", FieldType::kCString, 21},
                     {"IND_CONVENIO", FieldType::kCString, 2},
                     {"MODULO", FieldType::kCString, 9},
                     {"APENMB", FieldType::kCString, 36},
                     {"FILTRADO", FieldType::kCString, 10040},
                     {"ORDEN", FieldType::kCString, 10040},
                     {"FILTRO_SELF", FieldType::kCString, 2048},
                     {"TIPOPLT", FieldType::kString, 20},
                     {"NMBEMP", FieldType::kCString, 161},
                     {"NUMERO", FieldType::kLong, 0},
                     {"VALORES", FieldType::kReal, 0},
                     {"HORAS", FieldType::kReal, 0},
                     {"F_INICIAL", FieldType::kDate, 0},
                     {"SALTO", FieldType::kByte, 0},
                     {"SOLHRS", FieldType::kByte, 0},
                     {"W_VAC", FieldType::kByte, 0},
                     {"F_SAL_R", FieldType::kLong, 0}});

  ZEB zeb;
  ExpectFields(zeb, {{"A_ADI", FieldType::kByte, 0},
                     {"A_MOD", FieldType::kByte, 0},
                     {"A_BOR", FieldType::kByte, 0},
                     {"A_VERONLY", FieldType::kByte, 0},
                     {"APLICACION", FieldType::kString, 12},
                     {"GRUPO", FieldType::kString, 4},
                     {"PROCESO", FieldType::kString, 25},
                     {"CNFOPCION", FieldType::kString, 60},
                     {"DESTINO", FieldType::kString, 9},
                     {"TMPFILE", FieldType::kString, 60},
                     {"NCOPIAS", FieldType::kShort, 0}});

  ModuleGlobals module;
  ExpectFields(module, {{"NOMBRE_LOG", FieldType::kCString, 256},
                        {"NOMBRE_ASC4", FieldType::kString, 80},
                        {"NOMBRE_NVT", FieldType::kString, 255},
                        {"FILTRO_DTRV", FieldType::kCString, 10040},
                        {"PARAM_VALOR", FieldType::kReal, 0},
                        {"PARAM_TIPO", FieldType::kString, 1},
                        {"InitDone", FieldType::kByte, 0},
                        {"KillDone", FieldType::kByte, 0}});
}

TEST(ModelGlobalsTest, NoGroupDeclaresANameTwice) {
  GLO glo;
  ZEB zeb;
  ModuleGlobals module;
  QCL qcl;
  QDTUP qdtup;
  TAB_C tab_c;
  GLOQVAC qvac;
  QVARIA qvaria;
  SELFSV selfsv;
  QLOC qloc;
  IN in;
  NVT nvt;
  RRU rru;
  ASC4 asc4;
  // The list holds base-class pointers to the locals above, so those must stay in scope for the
  // whole loop. A new group is covered only once it is added here.
  for (const FieldGroup* g :
       std::vector<const FieldGroup*>{&glo, &zeb, &module, &qcl, &qdtup, &tab_c, &qvac, &qvaria, &selfsv,
                                      &qloc, &in, &nvt, &rru, &asc4}) {
    SCOPED_TRACE(g->prefix());
    std::set<std::string> names;
    // insert() reports false in second when the name is already present. Names are folded first
    // because lookup ignores case: two fields spelled InitDone and INITDONE would answer to the
    // same name, and one could hide the other.
    for (const Field* f : g->fields()) EXPECT_TRUE(names.insert(Upper(f->name())).second) << f->name();
  }
}

// Offsets of each field in a fixed-width record, from the declared widths.
std::vector<std::pair<std::string, int>> Layout(const FieldGroup& g) {
  std::vector<std::pair<std::string, int>> out;
  int offset = 0;
  for (const Field* f : g.fields()) {
    // Summing sizes gives byte offsets only for kString, whose size is its full width; a kCString
    // would add its terminator and a number would add 0. EXPECT is used because an ASSERT cannot
    // appear in a function that returns a value.
    EXPECT_EQ(f->type(), FieldType::kString) << f->name();
    // The offset is stored before the field's own width is added. For NVT, EMPLEADO gets 0, its
    // width of 20 puts OFICIO at 20, and another 20 puts VALOR at 40.
    out.emplace_back(f->name(), offset);
    offset += f->size();
  }
  // Without this last entry the width of the final field would go unchecked, as no later offset
  // depends on it. In IN, VALOR2 starts at 56 and the total is 66, so it must be 10 wide.
  out.emplace_back("", offset);  // the total width
  return out;
}

TEST(ModelGlobalsTest, FixedWidthRecordsKeepTheirOffsets) {
  IN in;
  // Names, order and offsets are compared together. Widening or inserting one field shifts each
  // entry after it, so the first mismatch points at the change.
  EXPECT_EQ(Layout(in), (std::vector<std::pair<std::string, int>>{{"TPPROCESO", 0},
                                                                  {"TIPO_NOM", 4},
                                                                  {"CLASE_NOM", 8},
                                                                  {"ANO", 12},
                                                                  {"MES", 16},
                                                                  {"PRD", 18},
                                                                  {"ENVIO", 20},
                                                                  {"VALOR_PROPINA", 22},
                                                                  {"TIPONVN", 32},
                                                                  {"IND_CONVENIO", 33},
                                                                  {"CONVENIO", 34},
                                                                  {"VALOR1", 46},
                                                                  {"VALOR2", 56},
                                                                  {"", static_cast<int>(IN::kWidth)}}));
  // The layout check only ties the sum of the widths to kWidth. The literal pins the constant too,
  // so that fields and constant cannot drift together unnoticed.
  EXPECT_EQ(IN::kWidth, 66u);

  NVT nvt;
  EXPECT_EQ(Layout(nvt), (std::vector<std::pair<std::string, int>>{{"EMPLEADO", 0},
                                                                   {"OFICIO", 20},
                                                                   {"VALOR", 40},
                                                                   {"FIN", 53},
                                                                   {"LIN", 54},
                                                                   {"", static_cast<int>(NVT::kWidth)}}));
  EXPECT_EQ(NVT::kWidth, 55u);
}

TEST(ModelGlobalsTest, VacationRowCopiesInFromTheVacationTableByName) {
  VAC vac;
  vac.EMPLEADO = "E001";
  vac.CNS = 3;
  // The two dates differ, so a value copied into the wrong column would show up in the checks
  // below.
  vac.F_SAL_R = 80000;
  vac.F_REG_R = 80015;
  GLOQVAC row;
  // Set before the copy on purpose: a CopyByName that cleared the fields it finds no match for
  // would lose this 2.
  row.W_VAC = 2;
  row.CopyByName(vac);
  EXPECT_EQ(row.EMPLEADO.value(), "E001");
  EXPECT_EQ(row.CNS.value(), 3);
  EXPECT_EQ(row.F_SAL_R.value(), 80000);
  EXPECT_EQ(row.F_REG_R.value(), 80015);
  EXPECT_EQ(row.W_VAC.value(), 2);  // not a column of VAC: kept
}

}  // namespace
}  // namespace koru::model
