// The liquidation services that read the company's configuration: criteria
// queue, self-service filter, structure-kind and general-table checks; over
// the demo company on the engine under test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/test_database.h"
#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "model/dtr.h"
#include "model/glo.h"
#include "model/glo_qcl.h"
#include "model/nvn.h"
#include "model/zeb_selfsv.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_crearqcl.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/dufe/ochgcampo.h"
#include "platform/dufe/odriverpegar.h"
#include "platform/dufe/verdtr.h"
#include "platform/dufe/vertge.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

class DufeCriteriaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = db.Connect();
    ASSERT_TRUE(conn);
    std::string error;
    ASSERT_TRUE(CreateSchema(*conn, &error) && LoadDemoData(*conn, &error)) << error;
    glo.USUARIO = "DEMO";
    glo.CIAUSR = "01";
  }

  double Scalar(const std::string& sql) {
    auto stmt = conn->Prepare(sql);
    if (!stmt || stmt->Next() != Statement::Step::kRow) {
      ADD_FAILURE() << sql << ": " << (stmt ? stmt->error().message : conn->error().message);
      return -1;
    }
    return ValueToNumber(stmt->Column(0));
  }

  // The rows of GLO:QCL after O_CREARQCL for `entity`.
  struct Row {
    std::string kind, campo, nombre;
    int ind_cia, ind_busca;
  };
  std::vector<Row> Criteria(std::string_view entity) {
    EXPECT_TRUE(O_CREARQCL(*conn, glo, qcl, queue, entity, status)) << status.file_message();
    std::vector<Row> rows;
    for (size_t i = 1; queue.Get(i); ++i)
      rows.push_back(
          {qcl.CLASIFICA.value(), qcl.CAMPO.value(), qcl.NOMBRE.value(), qcl.IND_CIA, qcl.IND_BUSCA});
    return rows;
  }

  // GLO:FILTRO_SELF for a table, as the lists prepare it.
  std::string SelfServiceCondition(std::string_view table) {
    selfsv.Clear();
    selfsv.DATO1 = table;
    O_VERSELFSV(*conn, selfsv, glo, 0, kSelfServiceCondition, status);
    return glo.FILTRO_SELF.value();
  }

  int RowShown(std::string_view employee, std::string_view concept_code) {
    selfsv.Clear();
    selfsv.DATO1 = employee;
    selfsv.DATO3 = concept_code;
    return O_VERSELFSV(*conn, selfsv, glo, 0, kSelfServiceCheckRow, status);
  }

  testing::TestDatabase db;
  std::unique_ptr<Connection> conn;
  ErrorStatus status;
  model::GLO glo;
  model::QCL qcl;
  Queue queue{qcl};
  model::SELFSV selfsv;
};

TEST_F(DufeCriteriaTest, NoveltyCriteriaFlagTheCompanysDimensionsInOrder) {
  std::vector<Row> rows = Criteria("NVN");
  ASSERT_EQ(rows.size(), 14u);  // every dimension of the novelty, configured or not
  std::vector<std::string> configured;
  for (const Row& r : rows)
    if (r.ind_busca) configured.push_back(r.kind);
  EXPECT_EQ(configured, (std::vector<std::string>{"Ccosto", "Division", "SubDivision", "Depto", "Area",
                                                  "Grupo", "Subgrupo", "Ubicacion", "Proyecto"}));
  EXPECT_EQ(rows[0].campo, "NVN.CCOSTO");
  EXPECT_EQ(rows[0].nombre, "Centro de costo");  // the kind's text from DTR
  EXPECT_EQ(rows[0].ind_cia, 1);                 // cost centres are kept per company
  EXPECT_EQ(rows[3].kind, "Nivel");
  EXPECT_EQ(rows[3].ind_busca, 0);  // the company does not keep levels
  EXPECT_EQ(rows[5].ind_cia, 0);

  // Filling again replaces the rows; the fast entry window's working copy gets
  // the same criteria with columns of its own buffer, each one a field of it.
  std::vector<Row> working = Criteria("A_NVN");
  ASSERT_EQ(queue.Records(), 14u);
  model::NVN a_nvn("A_NVN");
  for (size_t i = 0; i < working.size(); ++i) {
    EXPECT_EQ(working[i].kind, rows[i].kind);
    EXPECT_EQ(working[i].ind_busca, rows[i].ind_busca);
    EXPECT_NE(a_nvn.FindField(OCHGCAMPO(working[i].campo, ".", ":")), nullptr) << working[i].campo;
  }
  EXPECT_EQ(working[0].campo, "A_NVN.CCOSTO");

  glo.CIAUSR = "02";  // a company with no structure of its own
  for (const Row& r : Criteria("NVN")) EXPECT_EQ(r.ind_busca, 0) << r.kind;
  EXPECT_EQ(Criteria("TRC-NO-ES-ENTIDAD").size(), 0u);
}

TEST_F(DufeCriteriaTest, EmployeeCriteriaNameOnlyRealColumnsThatStatementsCanUse) {
  // Configuration that names no column of the entity's table never reaches
  // the queue, so its text never reaches a statement.
  ASSERT_TRUE(conn->Execute(
      "INSERT INTO CLE (ENTIDAD, ORDEN, CLASIFICA, CAMPO, NOMBRE, ESTRUCTURA, IND_BUSCA)"
      " VALUES ('EMP', 90, 'Malo', 'EMP.EMPLEADO; DELETE FROM EMP', '', 0, 1),"
      " ('EMP', 91, 'Otro', 'NVN.CCOSTO', '', 0, 1), ('EMP', 92, 'Suelto', 'EMPLEADO', '', 0, 1)"));
  std::vector<Row> rows = Criteria("EMP");
  ASSERT_GE(rows.size(), 10u);
  for (const Row& r : rows) {
    EXPECT_NE(r.kind, "Malo");
    EXPECT_NE(r.kind, "Otro");
    EXPECT_NE(r.kind, "Suelto");
    // Each column works in the criteria windows' test, capitals included.
    EXPECT_GE(Scalar("SELECT COUNT(*) FROM EMP WHERE " + Upper(r.campo) + " = " + FNSQLFMT("X")), 0)
        << r.campo;
  }
  EXPECT_EQ(rows[0].kind, "Empleado");
  EXPECT_EQ(rows[0].ind_busca, 1);  // criteria of their own keep their lookup
  EXPECT_EQ(rows[1].kind, "Nomina");
  EXPECT_EQ(rows[1].campo, "EMP.TIPO_NOM" + DriverConcatOperator(conn->engine()) + "EMP.CLASE_NOM");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM EMP WHERE " + rows[1].campo + " = " + FNSQLFMT("0101")),
            Scalar("SELECT COUNT(*) FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01'"));
}

TEST_F(DufeCriteriaTest, FieldNameReplacementIsPlainText) {
  struct Case {
    const char *text, *old_text, *new_text, *expected;
  } cases[] = {
      {"NVN.CCOSTO", ".", ":", "NVN:CCOSTO"},
      {"a.b.c", ".", ":", "a:b:c"},
      {"aaa", "a", "aa", "aaaaaa"},  // what was put in is not searched again
      {"NVN.CCOSTO", "", ":", "NVN.CCOSTO"},
      {"1+1", ".", ":", "1+1"},  // never evaluated
      {"CLIP(NVN.CCOSTO) & 'x'", ".", ":", "CLIP(NVN:CCOSTO) & 'x'"},
      {"TABLA..CAMPO", "..", ".", "TABLA.CAMPO"},
      {"", ".", ":", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OCHGCAMPO(c.text, c.old_text, c.new_text), c.expected) << c.text;
}

TEST_F(DufeCriteriaTest, SelfServiceConditionLimitsTheRowsOfARestrictedUser) {
  EXPECT_EQ(SelfServiceCondition("EMP"), "");  // DEMO sees everything
  EXPECT_EQ(SelfServiceCondition("NVN"), "");

  glo.USUARIO = "CONSULTA";
  std::string on_emp = SelfServiceCondition("emp ");
  ASSERT_FALSE(on_emp.empty());
  double allowed = Scalar("SELECT COUNT(*) FROM ASV WHERE USUARIO = 'CONSULTA' AND TABLA = 'EMP'");
  ASSERT_GT(allowed, 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM EMP WHERE " + on_emp), allowed);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM EMP WHERE " + Upper(on_emp)), allowed);  // as the report turns it

  std::string on_nvn = SelfServiceCondition("NVN");
  double visible = Scalar(
      "SELECT COUNT(*) FROM NVN WHERE EMPLEADO IN (SELECT CODIGO FROM ASV WHERE USUARIO = 'CONSULTA' AND "
      "TABLA = "
      "'EMP') AND CONCEPTO IN (SELECT CODIGO FROM ASV WHERE USUARIO = 'CONSULTA' AND TABLA = 'CPT')");
  ASSERT_GT(visible, 0);
  EXPECT_LT(visible, Scalar("SELECT COUNT(*) FROM NVN"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NVN WHERE " + on_nvn), visible);
  EXPECT_EQ(SelfServiceCondition("CPT"), "");  // no condition for other tables

  // A hostile user code stays inside its literal: the condition still
  // selects only that user's one employee.
  const std::string hostile = "X') OR ('1'='1";
  ASSERT_TRUE(conn->Execute("INSERT INTO ASV (COMPANIA, USUARIO, TABLA, CODIGO) VALUES ('01', " +
                            FNSQLFMT(hostile) + ", 'EMP', '1001')"));
  glo.USUARIO = hostile;
  std::string condition = SelfServiceCondition("EMP");
  EXPECT_NE(condition.find(FNSQLFMT(Upper(hostile))), std::string::npos) << condition;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM EMP WHERE " + condition), 1);
}

TEST_F(DufeCriteriaTest, RowCheckHidesWhatTheRulesDoNotList) {
  std::string employee = "1001";  // of the accounting cost centre
  std::string other = "1002";
  ASSERT_EQ(Scalar("SELECT COUNT(*) FROM ASV WHERE USUARIO = 'CONSULTA' AND CODIGO = '1001'"), 1);
  ASSERT_EQ(Scalar("SELECT COUNT(*) FROM ASV WHERE USUARIO = 'CONSULTA' AND CODIGO = '1002'"), 0);
  struct Case {
    const char* user;
    std::string employee, concept_code;
    int shown;
  } cases[] = {
      {"CONSULTA", employee, "0001", 1}, {"CONSULTA", other, "0001", 0},  // employee outside the rules
      {"CONSULTA", employee, "0710", 0},                                  // concept outside the rules
      {"CONSULTA", "", "0001", 1},  // a concept alone, as the concept lookup asks
      {"CONSULTA", "", "0710", 0},       {"consulta", other, "", 0},  // user codes match whatever their case
      {"DEMO", other, "0710", 1},                                     // no rules: everything shows
  };
  for (const Case& c : cases) {
    glo.USUARIO = c.user;
    EXPECT_EQ(RowShown(c.employee, c.concept_code), c.shown)
        << c.user << " " << c.employee << " " << c.concept_code;
  }
}

TEST_F(DufeCriteriaTest, StructureKindAndGeneralTableChecks) {
  EXPECT_EQ(VERTGE(*conn, "Tge:labor", status), "LABOR");
  EXPECT_EQ(VERTGE(*conn, "Tge:Suerte", status), "");
  EXPECT_EQ(VERTGE(*conn, "Tge:Equipo", status), "");
  EXPECT_EQ(VERTGE(*conn, "LABOR", status), "");  // not a general-table key
  EXPECT_EQ(VERTGE(*conn, "Tge:", status), "");

  model::DTR dtr;
  EXPECT_EQ(VERDTR(*conn, "CCosto  ", dtr, status), "Ccosto");  // the report spells it so
  EXPECT_EQ(dtr.IND_CIA.value(), 1);
  EXPECT_EQ(VERDTR(*conn, "Area", dtr, status), "Area");
  EXPECT_EQ(dtr.IND_CIA.value(), 0);
  for (const char* unknown : {"Tercero", ""}) {
    EXPECT_EQ(VERDTR(*conn, unknown, dtr, status), "") << unknown;
    EXPECT_EQ(dtr.INDICE.value(), "Area");  // the caller's row stays
  }

  EXPECT_EQ(ODRIVERPEGAR(conn->engine(), glo), "||");
  EXPECT_EQ(glo.DRIVERPEGAR.value(), "||");
}

}  // namespace
}  // namespace koru
