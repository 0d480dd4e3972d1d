/*
 * Checks the record definitions of the reference tables, first the naming and key rules as a
 * whole, then the exact fields and keys of a few tables. Layout and Components flatten a record or
 * a key into strings, so a mismatch prints as two readable lists. The first test walks the records
 * that AddReferenceTables puts in a group, so a table added there is checked without an edit here.
 * The other tests build the records they need directly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/ahe.h"
#include "model/ase.h"
#include "model/catalog_groups.h"
#include "model/lib.h"
#include "model/mndc.h"
#include "model/msp.h"

namespace koru::model {
namespace {

std::vector<std::unique_ptr<Record>> ReferenceTables() { return MakeGroup(&AddReferenceTables); }

// "NAME TYPE(width)" for every field, in record order.
std::vector<std::string> Layout(const Record& r) {
  // Indexed by the numeric value of FieldType, so the order has to follow the enum's, and a type
  // added there needs its name here.
  static constexpr const char* kNames[] = {"CSTRING", "STRING", "REAL",  "DECIMAL", "DATE",
                                           "TIME",    "LONG",   "SHORT", "USHORT",  "BYTE"};
  std::vector<std::string> out;
  for (const Field* f : r.fields()) {
    std::string s = f->name() + " " + kNames[static_cast<int>(f->type())];
    // A size above zero is shown: a CSTRING of size 13 gives "N_PRESTAMO CSTRING(13)", a date
    // gives "F_PRESTAMO DATE".
    if (f->size() > 0) s += "(" + std::to_string(f->size()) + ")";
    out.push_back(s);
  }
  return out;
}

std::vector<std::string> Components(const Key& k) {
  std::vector<std::string> out;
  for (const Field* f : k.components()) out.push_back(f->name());
  return out;
}

TEST(ModelReferenceTest, EveryTableIsWellFormed) {
  auto tables = ReferenceTables();
  // An empty group would otherwise pass, since the loop would check nothing.
  ASSERT_FALSE(tables.empty());
  std::set<std::string> table_names;
  for (const auto& r : tables) {
    SCOPED_TRACE(r->table());
    EXPECT_TRUE(table_names.insert(r->table()).second) << "table added twice";
    EXPECT_EQ(r->prefix(), r->table());

    std::set<std::string> field_names;
    for (const Field* f : r->fields()) EXPECT_TRUE(field_names.insert(f->name()).second) << f->name();

    int primaries = 0;
    for (const Key* k : r->keys()) {
      SCOPED_TRACE(k->name());
      // rfind from position 0 can match at the start only, so AHELLAVE passes for the table AHE.
      EXPECT_EQ(k->name().rfind(r->table(), 0), 0u) << "key not named after its table";
      ASSERT_FALSE(k->components().empty());
      // Compares addresses: a key must point at this record's own field object, not at one of the
      // same name elsewhere.
      for (const Field* c : k->components())
        EXPECT_EQ(r->FindField(c->name()), c) << "component outside the record";
      if (k->primary()) ++primaries;
      if (k->auto_number()) {
        ASSERT_EQ(k->components().size(), 1u);
        EXPECT_EQ(k->components()[0]->type(), FieldType::kLong);
        EXPECT_EQ(k->components()[0], r->fields().back()) << "row number must be the last field";
      }
    }
    EXPECT_EQ(primaries, 1);
  }
}

TEST(ModelReferenceTest, BalanceTablesMatchTheirLists) {
  EXPECT_EQ(Layout(MSP()), (std::vector<std::string>{"N_PRESTAMO CSTRING(13)", "EMPLEADO CSTRING(21)",
                                                     "DESCRIPCION CSTRING(31)", "F_PRESTAMO DATE",
                                                     "F_APROBADO DATE", "F_INICIO DATE",
                                                     "CLASE_PRE CSTRING(5)", "VALOR REAL", "MONTO_T REAL"}));
  EXPECT_EQ(Layout(LIB()),
            (std::vector<std::string>{"N_PRESTAMO CSTRING(13)", "CUOTA_P CSTRING(4)", "CONCEPTO CSTRING(5)",
                                      "FECHA DATE", "TP_ASOC CSTRING(2)", "VALOR REAL", "ACUM_PAG REAL",
                                      "CPTO_ASOC CSTRING(5)"}));
  EXPECT_EQ(Layout(AHE()),
            (std::vector<std::string>{"N_AHORRO CSTRING(13)", "EMPLEADO CSTRING(21)", "CPTO CSTRING(5)",
                                      "CLASE_AHE CSTRING(5)", "F_DEPOSITO DATE", "F_ULT_AHOR DATE",
                                      "VR_CUOTA REAL", "ACUMULADO REAL"}));
}

TEST(ModelReferenceTest, KeysServeTheLookups) {
  // The form finds an account by its number alone; the lists range over the
  // employee and step on the locator field.
  AHE ahe;
  // The key is found by its prefixed name here and by its bare name on the next line.
  EXPECT_TRUE(ahe.FindKey("AHE:AHELLAVE_N")->primary());
  EXPECT_EQ(Components(*ahe.FindKey("AHELLAVE")), (std::vector<std::string>{"EMPLEADO", "CPTO", "N_AHORRO"}));
  MSP msp;
  EXPECT_EQ(&msp.primary_key(), &msp.MSPLLAVE);
  EXPECT_EQ(Components(msp.MSPLLAVE1), (std::vector<std::string>{"EMPLEADO", "CLASE_PRE", "N_PRESTAMO"}));
  EXPECT_FALSE(msp.MSPLLAVE1.unique());
  // The temporary record lives until the end of the statement, and Components returns copies of
  // the names.
  EXPECT_EQ(Components(ASE().primary_key()),
            (std::vector<std::string>{"EMPLEADO", "ASOCIACION", "CONCEPTO"}));
  EXPECT_EQ(Components(MNDC().primary_key()),
            (std::vector<std::string>{"MONEDA_NOM", "MONEDA", "FECHA", "TIPOTASA"}));
}

TEST(ModelReferenceTest, SecondBufferKeepsTheTable) {
  MSP other("A_MSP");
  // The constructor's argument changes the prefix of the names but not the table.
  EXPECT_EQ(other.table(), "MSP");
  EXPECT_EQ(other.FindField("A_MSP:N_PRESTAMO"), &other.N_PRESTAMO);
  EXPECT_EQ(other.N_PRESTAMO.QualifiedName(), "A_MSP:N_PRESTAMO");
  // The usual prefix must find nothing here, or a lookup meant for one buffer would reach the
  // other.
  EXPECT_EQ(other.FindField("MSP:N_PRESTAMO"), nullptr);
}

}  // namespace
}  // namespace koru::model
