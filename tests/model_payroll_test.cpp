/*
 * Checks the payroll and structure tables in three ways: general rules applied to each record of
 * the group, exact column lists for three of them, and creation of the whole group in a SQLite
 * file. The first two work on declarations alone, comparing names, types, sizes and key
 * components. The last opens a connection, creates the tables twice and removes the file again.
 * Column order is treated as part of the declaration, so the exact lists fail when columns are
 * merely rearranged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/catalog_groups.h"
#include "model/cpr.h"
#include "model/dtrv.h"
#include "model/tev.h"
#include "platform/data/schema.h"
#include "platform/sql/connection.h"

namespace koru::model {
namespace {

std::vector<std::unique_ptr<Record>> PayrollTables() { return MakeGroup(&AddPayrollAndStructureTables); }

struct Column {
  const char* name;
  FieldType type;
  int size;
};

// Compares by position and demands the full list, so an added, missing or moved column fails. The
// size check is an ASSERT because the loop indexes both lists with the same i and would otherwise
// run past the shorter one.
void ExpectColumns(const Record& record, const std::vector<Column>& want) {
  ASSERT_EQ(record.fields().size(), want.size()) << record.table();
  for (size_t i = 0; i < want.size(); ++i) {
    const Field* f = record.fields()[i];
    EXPECT_EQ(f->name(), want[i].name) << record.table() << " column " << i;
    EXPECT_EQ(f->type(), want[i].type) << f->QualifiedName();
    EXPECT_EQ(f->size(), want[i].size) << f->QualifiedName();
  }
}

std::vector<std::string> ComponentNames(const Key& key) {
  std::vector<std::string> names;
  for (const Field* f : key.components()) names.push_back(f->name());
  return names;
}

TEST(ModelPayrollTest, EveryRecordIsAWellFormedTable) {
  std::set<std::string> tables;
  // The temporary vector stays alive until the loop ends, so the records and their fields can be
  // used throughout the body. The set outlives each pass and so catches a table name repeated
  // across records.
  for (const auto& r : PayrollTables()) {
    SCOPED_TRACE(r->table());
    EXPECT_TRUE(tables.insert(r->table()).second) << "declared twice";
    EXPECT_EQ(r->table(), r->prefix());
    ASSERT_FALSE(r->fields().empty());

    std::set<std::string> names;
    for (Field* f : r->fields()) {
      EXPECT_TRUE(names.insert(f->name()).second) << f->name() << " declared twice";
      // Looks the field up by the name it would have in a procedure, TABLE:FIELD, and expects the
      // same object back. A second field with an equal name could not also be the one returned.
      EXPECT_EQ(r->FindField(r->table() + ":" + f->name()), f);
    }

    int primaries = 0;
    std::set<std::string> key_names;
    for (const Key* k : r->keys()) {
      EXPECT_TRUE(key_names.insert(k->name()).second) << k->name();
      EXPECT_EQ(r->FindKey(r->table() + ":" + k->name()), k);
      ASSERT_FALSE(k->components().empty()) << k->name();
      for (const Field* c : k->components())
        EXPECT_NE(std::find(r->fields().begin(), r->fields().end(), c), r->fields().end())
            << k->name() << " uses a field of another record";
      if (k->primary()) ++primaries;
      if (k->auto_number()) {
        ASSERT_EQ(k->components().size(), 1u) << k->name();
        EXPECT_EQ(k->components()[0]->type(), FieldType::kLong) << k->name();
      }
    }
    // Counted over all keys of the record, so both a table with no primary key and one with two
    // are rejected.
    EXPECT_EQ(primaries, 1);
  }
}

TEST(ModelPayrollTest, PeriodKeyAndColumns) {
  CPR cpr;
  // Text sizes include the terminating null: ANO at 5 holds a four-digit year, and MES at 3 holds
  // two characters.
  ExpectColumns(cpr, {{"TIPO_NOM", FieldType::kCString, 5},
                      {"CLASE_NOM", FieldType::kCString, 5},
                      {"ANO", FieldType::kCString, 5},
                      {"MES", FieldType::kCString, 3},
                      {"PERIODO", FieldType::kCString, 3},
                      {"DESCRIPCION", FieldType::kCString, 31},
                      {"F_INI", FieldType::kDate, 0},
                      {"F_FIN", FieldType::kDate, 0},
                      {"CIERRE", FieldType::kCString, 2},
                      {"ESTADO", FieldType::kCString, 2},
                      {"MES_CONTABLE", FieldType::kCString, 3}});
  EXPECT_TRUE(cpr.CPRLLAVE.primary());
  EXPECT_FALSE(cpr.CPRLLAVE.auto_number());
  // Compared in key order: a period is identified by payroll type and class first, then by year,
  // month and period.
  EXPECT_EQ(ComponentNames(cpr.CPRLLAVE),
            (std::vector<std::string>{"TIPO_NOM", "CLASE_NOM", "ANO", "MES", "PERIODO"}));
}

TEST(ModelPayrollTest, BatchControlRowKeepsStorageOrder) {
  TEV tev;
  ExpectColumns(tev, {{"CNSTEV", FieldType::kLong, 0},
                      {"TIPO_NOM", FieldType::kCString, 5},
                      {"CLASE_NOM", FieldType::kCString, 5},
                      {"ANO", FieldType::kCString, 5},
                      {"MES", FieldType::kCString, 3},
                      {"PERIODO", FieldType::kCString, 3},
                      {"ENVIO", FieldType::kCString, 3},
                      {"HORAS", FieldType::kReal, 0},
                      {"VALOR", FieldType::kDecimal, 14},
                      {"ESTADO", FieldType::kCString, 2},
                      {"USUARIO", FieldType::kCString, 31},
                      {"FECHA", FieldType::kDate, 0},
                      {"HORA", FieldType::kTime, 0},
                      {"NUMERO", FieldType::kReal, 0}});
  // ExpectColumns does not look at the scale, so the two decimal places of the amount are checked
  // here.
  EXPECT_EQ(tev.VALOR.scale(), 2);
  // A cleared row leaves the row number at 0, for the database to assign.
  EXPECT_TRUE(tev.primary_key().auto_number());
  // The address check ties the automatic number to CNSTEV itself, the first column above, and not
  // just to some long field.
  EXPECT_EQ(tev.primary_key().components()[0], &tev.CNSTEV);
  EXPECT_FALSE(tev.TEVLLAVE.unique());
}

TEST(ModelPayrollTest, TransferIdentityDoesNotDependOnItsConsecutive) {
  DTRV dtrv;
  ExpectColumns(dtrv, {{"CNSDTRV", FieldType::kCString, 41},
                       {"ENTIDAD", FieldType::kCString, 21},
                       {"CODIGOENTIDAD", FieldType::kCString, 21},
                       {"INDICE", FieldType::kCString, 21},
                       {"DATOINDICEA", FieldType::kCString, 21},
                       {"FCAMBIO", FieldType::kDate, 0},
                       {"FVIGENCIA", FieldType::kDate, 0},
                       {"DATOINDICE", FieldType::kCString, 21},
                       {"COD_MOTIVO", FieldType::kCString, 3},
                       {"USUARIO", FieldType::kCString, 31},
                       {"FUSUARIO", FieldType::kDate, 0},
                       {"IDDTRV", FieldType::kLong, 0}});
  // The consecutive is remade at every save and two saves in one hundredth
  // share it, so it must not be the row's identity nor a unique key.
  for (const Key* k : dtrv.keys())
    for (const Field* c : k->components())
      if (c == &dtrv.CNSDTRV) {
        // Reached only for keys that contain CNSDTRV. Such a key may exist for searching, but a
        // unique one would reject the second of two saves that share a consecutive.
        EXPECT_FALSE(k->unique()) << k->name();
      }
  // The row's identity comes from a number the database assigns, so it stays the same when the
  // consecutive is remade.
  EXPECT_TRUE(dtrv.DTRVCNS.auto_number());
}

TEST(ModelPayrollTest, SchemaIsAcceptedBySqlite) {
  std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "model_payroll_schema.db";
  // Clears a file left by an interrupted run; otherwise the first pass could find the tables
  // already there and prove nothing about creating them. Removing a file that does not exist is
  // not an error.
  std::filesystem::remove(file);
  std::string error;
  auto conn = Connect(file.string(), &error);
  ASSERT_NE(conn, nullptr) << error;
  // EXPECT lets the loop go on after a failure, so one run reports each table that SQLite refuses,
  // along with the connection's message.
  for (const auto& r : PayrollTables())
    EXPECT_TRUE(EnsureTable(*conn, *r)) << r->table() << ": " << conn->error().message;
  // Creating again leaves the tables as they are.
  for (const auto& r : PayrollTables()) EXPECT_TRUE(EnsureTable(*conn, *r)) << r->table();
  // The connection must be closed before the file is removed, since Windows refuses to delete a
  // file that is still open.
  conn.reset();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace koru::model
