// The demo company loads on the engine under test, holds what the novelty
// windows look up, and a second load adds nothing.
#include "host/lib/demo_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fixtures/test_database.h"
#include "host/lib/schema_setup.h"
#include "model/catalog.h"
#include "platform/dufe/o_tabimp.h"
#include "platform/dufe/polsalariomnd.h"
#include "platform/runtime/dates.h"
#include "platform/zeb80/rights.h"

namespace koru {
namespace {

class DemoDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = db_.Connect();
    ASSERT_TRUE(conn_);
    std::string error;
    ASSERT_TRUE(CreateSchema(*conn_, &error)) << error;
    ASSERT_TRUE(LoadDemoData(*conn_, &error)) << error;
  }

  // The first column of the first row, as a number; -1 when the query fails.
  double Scalar(const std::string& sql) {
    auto stmt = conn_->Prepare(sql);
    if (!stmt) {
      ADD_FAILURE() << sql << ": " << conn_->error().message;
      return -1;
    }
    if (stmt->Next() != Statement::Step::kRow) {
      ADD_FAILURE() << sql << ": " << stmt->error().message;
      return -1;
    }
    return ValueToNumber(stmt->Column(0));
  }

  std::map<std::string, double> RowCounts() {
    std::map<std::string, double> out;
    for (const auto& record : model::NewTableRecords())
      out[record->table()] = Scalar("SELECT COUNT(*) FROM " + record->table());
    return out;
  }

  testing::TestDatabase db_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(DemoDataTest, HoldsThePayrollContextTheHubChecks) {
  EXPECT_GE(Scalar("SELECT COUNT(*) FROM EMP"), 60);
  EXPECT_GE(Scalar("SELECT COUNT(*) FROM EMP WHERE ESTADO = 'R' AND F_RETIRO IS NOT NULL"), 2);
  // The employee lists select active employees by a blank state.
  EXPECT_GE(Scalar("SELECT COUNT(*) FROM EMP WHERE ESTADO = ''"), 55);

  // Every payroll has its types, class and 2025 and 2026 periods, and one
  // open period: the current one.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NOM WHERE TIPO_NOM NOT IN (SELECT TIPO_NOM FROM TNM)"
                   " OR CLASE_NOM NOT IN (SELECT CLASE_NOM FROM CNM)"),
            0);
  for (const char* year : {"2025", "2026"})
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM NOM WHERE NOT EXISTS (SELECT 1 FROM CPR WHERE") +
                     " CPR.TIPO_NOM = NOM.TIPO_NOM AND CPR.CLASE_NOM = NOM.CLASE_NOM AND CPR.ANO = '" + year +
                     "' AND CPR.MES = '12')"),
              0)
        << year;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CPR WHERE F_INI IS NULL OR F_FIN IS NULL OR F_FIN < F_INI"), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CPR WHERE CIERRE = ''"), Scalar("SELECT COUNT(*) FROM NOM"));

  EXPECT_GE(Scalar("SELECT COUNT(*) FROM ENV WHERE AUTOMATICO = 'S'"), 1);
  EXPECT_GE(Scalar("SELECT COUNT(*) FROM CNV"), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VSY"), 1);
  for (const char* key : {"Koru:Anticipos", "Koru:Honorarios"})
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM VSV WHERE IDVARIABLE = '") + key +
                     "' AND TIPO = 'Alfanumerica' AND DEFECTO = 'N'"),
              1)
        << key;
}

TEST_F(DemoDataTest, CurrentPeriodHasItsNoveltyBatchAReportBatchAndAnEmptyOne) {
  const std::string current =
      " FROM NVN, CPR WHERE NVN.TIPO_NOM = CPR.TIPO_NOM AND NVN.CLASE_NOM = CPR.CLASE_NOM AND NVN.ANO = "
      "CPR.ANO"
      " AND NVN.MES = CPR.MES AND NVN.PERIODO = CPR.PERIODO AND CPR.CIERRE = ''";
  double novelties = Scalar("SELECT COUNT(*) FROM NVN");
  EXPECT_GE(novelties, 30);
  EXPECT_LE(novelties, 500);
  EXPECT_EQ(Scalar("SELECT COUNT(*)" + current), novelties);
  // Batch 01 holds the novelties of every payroll; batch 03 only those of
  // the operative payroll, enough for a report of several pages.
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT NVN.ENVIO)" + current), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*)" + current + " AND NVN.ENVIO NOT IN ('01', '03')"), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*)" + current + " AND NVN.ENVIO = '03' AND NVN.CLASE_NOM <> '02'"), 0);
  EXPECT_GE(Scalar("SELECT COUNT(*)" + current + " AND NVN.TIPO_NOM = '01' AND NVN.CLASE_NOM = '02'"), 150);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NVN, ENV WHERE NVN.ENVIO = ENV.ENVIO AND ENV.AUTOMATICO = 'S'"), 0);
  EXPECT_GE(
      Scalar("SELECT COUNT(*) FROM ENV WHERE AUTOMATICO <> 'S' AND ENVIO NOT IN (SELECT ENVIO FROM NVN)"), 1);
  // Liquidation dates fall inside the period; numbers continue from VEPA.
  EXPECT_EQ(Scalar("SELECT COUNT(*)" + current + " AND (NVN.F_P_LIQ < CPR.F_INI OR NVN.F_P_LIQ > CPR.F_FIN)"),
            0);
  EXPECT_EQ(Scalar("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'"),
            Scalar("SELECT MAX(NUMERO) FROM NVN"));
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT NUMERO) FROM NVN"), novelties);
  // Each novelty carries its employee's cost distribution.
  EXPECT_EQ(
      Scalar("SELECT COUNT(*) FROM NVN, EMP WHERE NVN.EMPLEADO = EMP.EMPLEADO AND (NVN.CCOSTO <> EMP.CCOSTO"
             " OR NVN.DPTO <> EMP.DPTO OR NVN.PROYECTO <> EMP.PROYECTO OR NVN.OPERACION IS NULL)"),
      0);

  // Liquidated movement lies in closed periods only.
  EXPECT_GE(Scalar("SELECT COUNT(*) FROM MLQ"), 50);
  EXPECT_EQ(
      Scalar("SELECT COUNT(*) FROM MLQ WHERE NOT EXISTS (SELECT 1 FROM CPR WHERE CPR.TIPO_NOM = MLQ.TIPO_NOM"
             " AND CPR.CLASE_NOM = MLQ.CLASE_NOM AND CPR.ANO = MLQ.ANO AND CPR.MES = MLQ.MES"
             " AND CPR.PERIODO = MLQ.PERIODO AND CPR.CIERRE = 'S')"),
      0);
}

// The rows the payroll services read: the vacation-return table of the
// advances and the dollar rates against the payroll's currency.
TEST_F(DemoDataTest, PayrollServicesFindTheirRows) {
  ErrorStatus status;
  for (auto [days, verdict] : {std::pair{3.0, 1}, std::pair{10.0, 0}, std::pair{20.0, 1}})
    EXPECT_EQ(O_TABIMP(*conn_, "VR1", days, status), verdict) << days;
  model::GLO glo;
  glo.SALARIO = 1000.0;
  glo.MONEDA = "USD";
  glo.NOMTIPOTASA = "";
  EXPECT_EQ(POLSALARIOMND(*conn_, glo, "EUR", DateFromParts(12, 31, 2026), status), 0);
  EXPECT_DOUBLE_EQ(glo.SALARIO.value(), 930);
}

// A novelty primed from any employee passes the dimension checks: every value
// is a structure value of its kind (per company where the kind says so), and
// every child value is allowed under its parent.
TEST_F(DemoDataTest, EveryEmployeeDistributionIsMadeOfStructureValues) {
  struct Dimension {
    const char* field;
    const char* kind;
  };
  const Dimension dimensions[] = {
      {"CCOSTO", "Ccosto"},
      {"DIVISION", "Division"},
      {"SUBDIVISION", "SubDivision"},
      {"NIVEL", "Nivel"},
      {"DPTO", "Depto"},
      {"AREA", "Area"},
      {"GRUPO", "Grupo"},
      {"SUBGRUPO", "Subgrupo"},
      {"UBICACION", "Ubicacion"},
      {"PROYECTO", "Proyecto"},
      {"SUC_CIA", "Sucursal"},
      {"SECCION", "Seccion"},
      {"CLASE_EMP", "ClaseEmpleado"},
      {"PRODUCTO", "Producto"},
      {"OFICIO", "Oficio"},
  };
  for (const Dimension& d : dimensions) {
    SCOPED_TRACE(d.field);
    bool per_company = Scalar(std::string("SELECT IND_CIA FROM DTR WHERE INDICE = '") + d.kind + "'") != 0;
    std::string values =
        per_company ? std::string("SELECT CODIGO FROM DTX WHERE COMPANIA = EMP.CDGCIA AND INDICE = '")
                    : std::string("SELECT CODIGO FROM DTS WHERE INDICE = '");
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM EMP WHERE ") + d.field + " IS NULL OR " + d.field +
                     " NOT IN (" + values + d.kind + "')"),
              0);
  }
  EXPECT_GE(Scalar("SELECT COUNT(*) FROM DTR WHERE IND_CIA <> 0"), 1);
  EXPECT_GE(Scalar("SELECT COUNT(*) FROM TRC"), 5);
  for (const char* pair :
       {"'Division', EMP.DIVISION, 'SubDivision', EMP.SUBDIVISION", "'Depto', EMP.DPTO, 'Area', EMP.AREA"}) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM EMP WHERE NOT EXISTS (SELECT 1 FROM DTUP WHERE") +
                     " DTUP.COMPANIA = EMP.CDGCIA AND (DTUP.INDICEPAPA, DTUP.CODIGOPAPA, DTUP.INDICEHIJO," +
                     " DTUP.CODIGOHIJO) = (" + pair + "))"),
              0);
  }
  // A parent with several children exists, so a child is checked under it.
  EXPECT_GE(
      Scalar("SELECT COUNT(*) FROM (SELECT INDICEPAPA, CODIGOPAPA FROM DTUP GROUP BY INDICEPAPA, CODIGOPAPA,"
             " INDICEHIJO HAVING COUNT(*) > 1) AS P"),
      1);

  // Salary history for everyone; restricted concepts and agreement concepts
  // name real concepts; agreement employees are employees.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM EMP WHERE EMPLEADO NOT IN (SELECT EMPLEADO FROM HSL)"), 0);
  EXPECT_GE(
      Scalar("SELECT COUNT(*) FROM CVR, CPT WHERE CVR.CONCEPTO = CPT.CONCEPTO AND CVR.VARIABLE_ = 'Cpt:Ngrab'"
             " AND CVR.DATO = 'R'"),
      1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CPTV WHERE CONCEPTO NOT IN (SELECT CONCEPTO FROM CPT)"
                   " OR CONVENIO NOT IN (SELECT CONVENIO FROM CNV)"),
            0);
  EXPECT_GE(Scalar("SELECT COUNT(*) FROM EMPV"), 10);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM EMPV WHERE EMPLEADO NOT IN (SELECT EMPLEADO FROM EMP)"), 0);
}

TEST_F(DemoDataTest, AClerkWithEveryRightOneWhoOnlyLooksAndOneRefused) {
  ErrorStatus status;
  ProcedureRights clerk = O_VERIFI(*conn_, "DEMO", "NOMINA", "vepa:Mno220", status);
  EXPECT_TRUE(clerk.allowed);
  EXPECT_EQ(clerk.insert + clerk.change + clerk.erase, 3);
  // The report windows and the report itself.
  for (const char* key : {"vepa:Mno2203", "vepa:Mno2204", "nom2204v"})
    EXPECT_TRUE(O_VERIFI(*conn_, "DEMO", "NOMINA", key, status).allowed) << key;
  ProcedureRights viewer = O_VERIFI(*conn_, "CONSULTA", "NOMINA", "Vepa:FrmNVN", status);
  EXPECT_TRUE(viewer.allowed);
  EXPECT_EQ(viewer.insert + viewer.change + viewer.erase + viewer.view_only, 0);
  EXPECT_FALSE(O_VERIFI(*conn_, "CONSULTA", "NOMINA", "Koru:GenAnticipos", status).allowed);
  EXPECT_FALSE(O_VERIFI(*conn_, "VISITA", "NOMINA", "Korum:TreeApp", status).allowed);
}

TEST_F(DemoDataTest, LoadingAgainAddsNothing) {
  auto before = RowCounts();
  std::string error;
  ASSERT_TRUE(LoadDemoData(*conn_, &error)) << error;
  EXPECT_EQ(RowCounts(), before);
  EXPECT_FALSE(conn_->in_transaction());
}

TEST(DemoDataLoadTest, RefusalNamesTheTableAndRollsBack) {
  testing::TestDatabase db;
  auto conn = db.Connect();
  ASSERT_TRUE(conn);
  std::string error;
  ASSERT_TRUE(CreateSchema(*conn, &error)) << error;
  ASSERT_TRUE(conn->Execute("DROP TABLE EMP"));
  EXPECT_FALSE(LoadDemoData(*conn, &error));
  EXPECT_NE(error.find("EMP"), std::string::npos) << error;
  EXPECT_FALSE(conn->in_transaction());
  auto stmt = conn->Prepare("SELECT COUNT(*) FROM TNM");
  ASSERT_TRUE(stmt);
  ASSERT_EQ(stmt->Next(), Statement::Step::kRow);
  EXPECT_EQ(ValueToNumber(stmt->Column(0)), 0);  // the earlier tables' rows were rolled back
}

}  // namespace
}  // namespace koru
