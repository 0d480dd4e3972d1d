/*
 * Checks the declarations of the novelty, employee and related records, first as a group and then
 * one by one. The group test builds the records through MakeGroup and walks their fields and keys,
 * while the others construct single records and compare field addresses, types and sizes. The
 * distribution test first proves that an employee and a novelty agree on column names and widths,
 * then relies on that for a copy by name. No database is opened; the tests work on declared
 * metadata and values in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/catalog_groups.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/empp.h"
#include "model/empv.h"
#include "model/nvn.h"
#include "model/vac.h"

namespace koru::model {
namespace {

// Each call builds a new set of records owned by the returned vector. Field and key pointers taken
// from them are valid only while that vector lives.
std::vector<std::unique_ptr<Record>> NoveltyTables() { return MakeGroup(&AddNoveltyAndEmployeeTables); }

// Keeps the order of fields(), which the layout test compares, so the result must not be sorted.
std::vector<std::string> FieldNames(const Record& r) {
  std::vector<std::string> names;
  for (const Field* f : r.fields()) names.push_back(f->name());
  return names;
}

TEST(ModelNoveltyTest, CatalogHoldsEachTableOnceWithSoundKeys) {
  auto tables = NoveltyTables();
  std::vector<std::string> names;
  for (const auto& r : tables) names.push_back(r->table());
  // The comparison covers order as well as content, so adding, dropping or moving a table in the
  // group means updating this list.
  EXPECT_EQ(names,
            (std::vector<std::string>{"NVN", "EMP", "EMPV", "EMPZ", "EMV", "EMPH", "EMPM", "EMPP", "EMPB",
                                      "EMPC", "HSL", "INE", "VAC", "TVA", "TRV", "CPT", "CPTV"}));
  for (const auto& r : tables) {
    SCOPED_TRACE(r->table());
    EXPECT_EQ(r->prefix(), r->table());
    const std::vector<std::string> field_names = FieldNames(*r);
    const std::set<std::string> unique(field_names.begin(), field_names.end());
    EXPECT_EQ(unique.size(), r->fields().size()) << "duplicate field name";
    int primaries = 0;
    for (const Key* k : r->keys()) {
      if (k->primary()) ++primaries;
      // Has to be an ASSERT: the auto-number check below reads components()[0], which needs a
      // non-empty list.
      ASSERT_FALSE(k->components().empty()) << k->name();
      // Components are matched by address, not by name. A key that points at a field with the same
      // name in another record, or in another instance of this one, fails.
      for (const Field* c : k->components())
        EXPECT_NE(std::find(r->fields().begin(), r->fields().end(), c), r->fields().end())
            << k->name() << " has a component of another record";
      // A number assigned by the database fills a single column, so such a key may have just one
      // component, and that must be a long.
      if (k->auto_number()) {
        ASSERT_EQ(k->components().size(), 1u) << k->name();
        EXPECT_EQ(k->components()[0]->type(), FieldType::kLong) << k->name();
      }
    }
    EXPECT_EQ(primaries, 1);
  }
}

// Every writer of a novelty copies the employee's cost distribution by name;
// a column missing from EMP or narrower than the novelty's would drop data.
TEST(ModelNoveltyTest, EmployeeCarriesTheNoveltyDistribution) {
  EMP emp;
  NVN nvn;
  for (const char* name :
       {"CCOSTO",   "OFICIO",      "DPTO",         "AREA",     "GRUPO",    "SUBGRUPO",    "UBICACION",
        "NIVEL",    "SECCION",     "SUC_CIA",      "PROYECTO", "DIVISION", "SUBDIVISION", "CLASE_EMP",
        "PRODUCTO", "REL_LABORAL", "REL_SINDICAL", "TURNO",    "HORARIO",  "DATO_EMP"}) {
    SCOPED_TRACE(name);
    Field* from = emp.FindField(std::string("EMP:") + name);
    Field* to = nvn.FindField(name);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(from->type(), FieldType::kCString);
    // Equal sizes mean that a value that fits the employee's column also fits the novelty's.
    EXPECT_EQ(from->size(), to->size());
  }
  emp.EMPLEADO = "E-001";
  emp.CCOSTO = "CC-12";
  emp.REL_SINDICAL = "SIND";
  emp.TURNO = "T1";
  // CONCEPTO is filled before the copy so that the last check can tell a kept value from one that
  // was cleared.
  nvn.CONCEPTO = "0100";
  nvn.CopyByName(emp);
  EXPECT_EQ(nvn.EMPLEADO.value(), "E-001");
  EXPECT_EQ(nvn.CCOSTO.value(), "CC-12");
  EXPECT_EQ(nvn.REL_SINDICAL.value(), "SIND");
  EXPECT_EQ(nvn.TURNO.value(), "T1");
  EXPECT_EQ(nvn.CONCEPTO.value(), "0100");  // not an employee column: kept
}

// The structure kinds of a transfer read the employee's value by field; each
// holds a 20-character value.
TEST(ModelNoveltyTest, EmployeeHasAFieldPerTransferKind) {
  EMP emp;
  for (const char* name : {"TERCERO", "AREA", "CCOSTO", "DPTO", "GRUPO", "PRODUCTO", "SUBGRUPO", "SECCION",
                           "SUC_CIA", "UBICACION", "PROYECTO", "NIVEL", "OFICIO", "REL_SINDICAL",
                           "REL_LABORAL", "CLASE_EMP", "CONTRATO", "DIVISION", "SUBDIVISION"}) {
    Field* f = emp.FindField(name);
    ASSERT_NE(f, nullptr) << name;
    // 21 is the 20 characters of the value plus the terminating null.
    EXPECT_EQ(f->size(), 21) << name;
  }
  ASSERT_NE(emp.FindField("emp:tipo_nom"), nullptr);
  EXPECT_EQ(emp.EMPLLAVE.components(), std::vector<Field*>{&emp.EMPLEADO});
  // Keys, like fields, can be found by their qualified name.
  EXPECT_EQ(emp.FindKey("EMP:EMPLLAVE7")->components(), std::vector<Field*>{&emp.DOCTO_IDENT});
}

TEST(ModelNoveltyTest, ListedLayoutsFollowRecordOrder) {
  CPT cpt;
  EXPECT_EQ(FieldNames(cpt),
            (std::vector<std::string>{"CONCEPTO", "DESCRIPCION", "TIPO", "PRIORIDAD", "POL_PERIOD", "POL_DEF",
                                      "POL_CONSOL", "POL_RESTRIC", "POL_FNOM", "POL_PPTO", "FACTOR",
                                      "MOD_PREST", "MOD_AHORRO", "ACUMULA"}));
  EXPECT_EQ(cpt.DESCRIPCION.size(), 61);
  EXPECT_EQ(cpt.PRIORIDAD.type(), FieldType::kLong);

  // Rows of the fee join arrive by position with the payment's columns first:
  // its code is the first field.
  EMPP empp;
  // Tests position rather than name: moving another column ahead of CNSEMPP would shift the values
  // read from each joined row.
  EXPECT_EQ(empp.fields().front(), &empp.CNSEMPP);
  EXPECT_EQ(empp.fields().front()->type(), FieldType::kCString);

  EMPV empv;
  // The order of the components is part of the check: employee first, then agreement, so a swapped
  // pair fails.
  EXPECT_EQ(empv.EMPVLAVE.components(), (std::vector<Field*>{&empv.EMPLEADO, &empv.CONVENIO}));
  EXPECT_EQ(empv.F_RETIRO.type(), FieldType::kDate);

  VAC vac;
  EXPECT_EQ(vac.VACLLAVE.components(), (std::vector<Field*>{&vac.EMPLEADO, &vac.ANO, &vac.CNS}));
  EXPECT_EQ(vac.CNS.type(), FieldType::kShort);
  EXPECT_EQ(vac.DIAS_VAC.type(), FieldType::kReal);
}

}  // namespace
}  // namespace koru::model
