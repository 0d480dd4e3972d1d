// The novelty report's parameter window and the novelty query window over the
// demo company: the condition and order each report type composes (and that
// the database accepts), the bound lookups and the rising upper bound, the
// structure kind in DTR's own spelling, the self-service condition, the
// refusals; and the query window opening the query list on its context.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "capture/mno2203.h"
#include "capture/mno2204.h"
#include "fixtures/transfer_fixture.h"

namespace koru {
namespace {

constexpr const char* kPeriodTest =
    "TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02' AND ";
constexpr const char* kOrderPrefix = "ORDER BY tipo_NOM,clase_NOM,ano,MES,PERIODO, ";

class ReportWindowsTest : public testing::TransferFixture {
 protected:
  ReportWindowsTest() {
    for (const auto& [list, table] : std::map<std::string, std::string>{{"JU2:SLCEMPN", "EMP"},
                                                                        {"JU2:SLCCPT", "CPT"},
                                                                        {"NOM:SLCENVG", "ENV"},
                                                                        {"NOM:SLCCPR", "CPR"},
                                                                        {"NOM:SLCCPRN", "CPR"}})
      StandIn(list, table);
    // The report as the window hands over to it: what the globals hold.
    module_->procedures().Register(std::string(kNoveltyReportProcedure),
                                   [this](ThreadContext&, const ProcedureArgs&) {
                                     const model::GLO& g = module_->GLO;
                                     reports_.push_back({{"FILTRADO", g.FILTRADO.value()},
                                                         {"ORDEN", g.ORDEN.value()},
                                                         {"TIPO_INF", g.TIPO_INF.value()},
                                                         {"DESDE", g.DESDE.value()},
                                                         {"HASTA", g.HASTA.value()},
                                                         {"SALTO", std::to_string(g.SALTO.value())}});
                                   });
    SetHubContext();
  }

  void OpenReportWindow() {
    Open(std::string(kMno2204Procedure));
    ASSERT_NE(screen_->FindWindow(kMno2204Title), nullptr);
  }
  std::vector<std::string> Lookups() {
    std::vector<std::string> out;
    for (const testing::SiblingCall& c : calls_) out.push_back(c.list + " " + c.primed + " " + c.indice);
    return out;
  }
  int Count(const std::string& where) {
    std::vector<std::string> counted = Column("SELECT COUNT(*) FROM NVN WHERE " + where);
    return counted.empty() ? -1 : std::stoi(counted[0]);
  }

  std::vector<std::map<std::string, std::string>> reports_;
};

TEST_F(ReportWindowsTest, EachReportTypeComposesItsRangeAndOrderOnThePeriod) {
  struct Case {
    const char* type;
    const char* range;  // after the period test
    const char* order;  // after the order prefix
  };
  const std::vector<Case> cases = {
      {"Empleado", "EMPLEADO  >= 'a0' AND EMPLEADO <= 'zz'", "EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Concepto", "CONCEPTO >= 'a0' AND CONCEPTO <= 'zz'", "CONCEPTO,EMPLEADO,F_P_LIQ"},
      {"Envio", "ENVIO    >= 'a0' AND ENVIO   <= 'zz'", "ENVIO,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Depto", "DPTO        >= 'a0' AND DPTO       <= 'zz'", "DPTO,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Area", "AREA      >= 'a0' AND AREA     <= 'zz'", "AREA,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"CCosto", "CCOSTO   >= 'a0' AND CCOSTO  <= 'zz'", "CCOSTO,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Oficio", "OFICIO   >= 'a0' AND OFICIO  <= 'zz'", "OFICIO,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Ubicacion", "UBICACION  >= 'a0' AND UBICACION <= 'zz'", "UBICACION,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Grupo", "GRUPO    >= 'a0' AND GRUPO   <= 'zz'", "GRUPO,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Subgrupo", "SUBGRUPO    >= 'a0' AND SUBGRUPO   <= 'zz'", "SUBGRUPO,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Nivel", "NIVEL   >= 'a0' AND NIVEL  <= 'zz'", "NIVEL,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"ClaseEmpleado", "CLASE_EMP   >= 'a0' AND CLASE_EMP  <= 'zz'", "CLASE_EMP,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Division", "DIVISION   >= 'a0' AND DIVISION  <= 'zz'", "DIVISION,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Subdivision", "SUBDIVISION   >= 'a0' AND SUBDIVISION  <= 'zz'",
       "SUBDIVISION,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Proyecto", "PROYECTO   >= 'a0' AND PROYECTO  <= 'zz'", "PROYECTO,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Sucursal", "SUC_CIA   >= 'a0' AND SUC_CIA  <= 'zz'", "SUC_CIA,EMPLEADO,CONCEPTO,F_P_LIQ"},
      {"Seccion", "SECCION   >= 'a0' AND SECCION  <= 'zz'", "SECCION,EMPLEADO,CONCEPTO,F_P_LIQ"},
  };
  ASSERT_EQ(cases.size(), std::size(kReportTypes));
  OpenReportWindow();
  EXPECT_EQ(screen_->ValueOf("?GLO:TIPO_INF"), "Empleado");
  EXPECT_EQ(screen_->Press("?GLO:SALTO"), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    reports_.clear();
    EXPECT_EQ(screen_->Type("?GLO:TIPO_INF", c.type), "");
    // Codes keep their case: nothing upper-cases the literals. A code that
    // no row matches opens the lookup, which is cancelled here.
    EXPECT_EQ(screen_->Type("?GLO:DESDE", "a0"), "");
    EXPECT_EQ(screen_->Type("?GLO:HASTA", "zz"), "");
    EXPECT_EQ(screen_->Press("?Button8"), "");
    ASSERT_EQ(reports_.size(), 1u);
    const std::string condition = std::string(kPeriodTest) + c.range;
    EXPECT_EQ(reports_[0]["FILTRADO"], condition);
    EXPECT_EQ(reports_[0]["ORDEN"], std::string(kOrderPrefix) + c.order);
    EXPECT_EQ(reports_[0]["TIPO_INF"], c.type);
    EXPECT_EQ(reports_[0]["DESDE"], "a0");
    EXPECT_EQ(reports_[0]["HASTA"], "zz");
    EXPECT_EQ(reports_[0]["SALTO"], "1");
    // The database takes the condition and the order as they stand.
    EXPECT_EQ(Column("SELECT CNSNVN FROM NVN WHERE " + condition + " " + reports_[0]["ORDEN"]).size(),
              static_cast<size_t>(Count(condition)));
  }
}

TEST_F(ReportWindowsTest, TheConditionSelectsExactlyTheRangeOfThePeriodAndItsSelfServiceRows) {
  const std::string period =
      "TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02'";
  const int in_range = Count(period + " AND EMPLEADO >= '1001' AND EMPLEADO <= '1003'");
  ASSERT_GT(in_range, 0);
  ASSERT_GT(Count(period), in_range);
  OpenReportWindow();
  EXPECT_EQ(screen_->Type("?GLO:DESDE", "1001"), "");
  EXPECT_EQ(screen_->Type("?GLO:HASTA", "1003"), "");
  EXPECT_EQ(screen_->Press("?Button8"), "");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(Count(reports_[0]["FILTRADO"]), in_range);

  // A clerk with self-service rules: their condition follows the range, and
  // a second report composes afresh rather than growing.
  Sql("INSERT INTO ASV (COMPANIA, USUARIO, TABLA, CODIGO) VALUES ('01', 'DEMO', 'EMP', '1002')");
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(screen_->Press("?Button8"), "");
    const std::string condition = reports_.back()["FILTRADO"];
    EXPECT_EQ(condition.find(std::string(kPeriodTest) + "EMPLEADO  >= '1001' AND EMPLEADO <= '1003' AND "),
              0u)
        << condition;
    EXPECT_EQ(Count(condition), Count(period + " AND EMPLEADO = '1002'"));
    if (run == 1) {
      EXPECT_EQ(condition, reports_[1]["FILTRADO"]);
    }
  }
}

TEST_F(ReportWindowsTest, BoundsAreLookedUpInTheTableOrStructureOfTheReportType) {
  OpenReportWindow();
  // A code no row matches opens the type's select primed at it; the chosen
  // code fills the bound, and an empty upper bound rises to it.
  Choose("JU2:SLCEMPN", {{"EMPLEADO", "1002"}});
  EXPECT_EQ(screen_->Type("?GLO:DESDE", "99"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:DESDE"), "1002");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "1002");
  // An existing code opens nothing; a lower bound above the upper raises it,
  // an upper bound below the lower stays where it was typed.
  EXPECT_EQ(screen_->Type("?GLO:DESDE", "1003"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "1003");
  EXPECT_EQ(screen_->Type("?GLO:HASTA", "1001"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:DESDE"), "1003");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "1001");
  // A cancelled lookup keeps the typed text and raises nothing.
  EXPECT_EQ(screen_->Type("?GLO:DESDE", "98"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:DESDE"), "98");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "1001");

  // A structure type: "CCosto" is the kind DTR spells "Ccosto", held per
  // company. The values are looked up under DTR's spelling.
  EXPECT_EQ(screen_->Type("?GLO:TIPO_INF", "CCosto"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:DESDE"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "");
  EXPECT_FALSE(screen_->Find("?Button5")->hidden());
  EXPECT_EQ(screen_->Type("?GLO:DESDE", "1200"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "1200");
  Choose("YOVAN:BRWDTX", {{"COMPANIA", "01"}, {"INDICE", "Ccosto"}, {"CODIGO", "3300"}});
  EXPECT_EQ(screen_->Type("?GLO:HASTA", "9999"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "3300");
  // The lookup button always opens the browse.
  EXPECT_EQ(screen_->Press("?Button5"), "");
  // The values of a kind held once are in DTS.
  EXPECT_EQ(screen_->Type("?GLO:TIPO_INF", "Area"), "");
  EXPECT_EQ(screen_->Type("?GLO:DESDE", "zz"), "");
  EXPECT_EQ(Lookups(), (std::vector<std::string>{
                           "JU2:SLCEMPN 99 ", "JU2:SLCEMPN 98 ", "YOVAN:BRWDTX 01/Ccosto/9999 Ccosto",
                           "YOVAN:BRWDTX 01/Ccosto/1200 Ccosto", "YOVAN:BRWDTS Area/zz Area"}));

  // A kind that DTR does not define hides both bound buttons.
  Sql("DELETE FROM DTR WHERE INDICE = 'Nivel'");
  EXPECT_EQ(screen_->Type("?GLO:TIPO_INF", "Nivel"), "");
  EXPECT_TRUE(screen_->Find("?Button5")->hidden());
  EXPECT_TRUE(screen_->Find("?Button6")->hidden());
  EXPECT_EQ(screen_->Type("?GLO:TIPO_INF", "Oficio"), "");
  EXPECT_FALSE(screen_->Find("?Button6")->hidden());
  // A chosen code longer than the bound is cut to its first 12 characters.
  Sql("INSERT INTO OFI (OFICIO, DESCRIPCION, PUNTOS) VALUES ('SOLDADOR-ESPECIAL', 'Soldador', '')");
  Choose("COMUN:BRWOFI", {{"OFICIO", "SOLDADOR-ESPECIAL"}});
  EXPECT_EQ(screen_->Press("?Button6"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "SOLDADOR-ESP");
}

TEST_F(ReportWindowsTest, TheWindowReopensWithItsBoundsAndTheFirstReportType) {
  model::GLO& g = module_->GLO;
  g.TIPO_INF = "Concepto";
  g.DESDE = "0010";
  g.HASTA = "0090";
  OpenReportWindow();
  EXPECT_EQ(screen_->ValueOf("?GLO:TIPO_INF"), "Empleado");
  EXPECT_EQ(screen_->ValueOf("?GLO:DESDE"), "0010");
  EXPECT_EQ(screen_->ValueOf("?GLO:HASTA"), "0090");
  EXPECT_EQ(screen_->ValueOf("?GLO:TIPO_NOM"), "01");
  // The payroll type takes its class from the payroll row found or chosen.
  Choose("NOM:SLCNOM", {{"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}});
  EXPECT_EQ(screen_->Type("?GLO:TIPO_NOM", "02"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:CLASE_NOM"), "01");
  EXPECT_EQ(g.TIPO_NOM.value(), "02");
  EXPECT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(screen_->FindWindow(kMno2204Title), nullptr);
}

TEST_F(ReportWindowsTest, ABoundButtonThatSecurityHidStaysHiddenForEveryReportType) {
  Sql("INSERT INTO ZSP (APLICACION, PROCESO, SEGURIDAD) VALUES ('NOMINA', 'vepa:Mno2204', '1')");
  Sql("INSERT INTO ZSC (APLICACION, PROCESO, CONTROL, GRUPO, CODIGO) VALUES ('NOMINA', 'vepa:Mno2204', "
      "'?Button6', 'NOMI', '1H'), ('NOMINA', 'vepa:Mno2204', '?glo:desde', 'NOMI', '1D')");
  OpenReportWindow();
  for (const char* type : {"Empleado", "CCosto", "Oficio"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(screen_->Type("?GLO:TIPO_INF", type), "");
    EXPECT_TRUE(screen_->Find("?Button6")->hidden());
    EXPECT_FALSE(screen_->Find("?Button5")->hidden());
    EXPECT_TRUE(screen_->Find("?GLO:DESDE")->disabled());
  }
}

TEST_F(ReportWindowsTest, ABlankFieldRunsNoReportAndARefusedClerkGetsNoWindow) {
  model::GLO& g = module_->GLO;
  g.FILTRADO = "previous";
  OpenReportWindow();
  EXPECT_EQ(screen_->Type("?GLO:DESDE", "1001"), "");
  for (const char* blank : {"?GLO:HASTA", "?GLO:PRD"}) {
    SCOPED_TRACE(blank);
    EXPECT_EQ(screen_->Type("?GLO:HASTA", "1003"), "");
    EXPECT_EQ(screen_->Type("?GLO:PRD", "02"), "");
    EXPECT_EQ(screen_->Type(blank, "  "), "");
    screen_->ExpectMessage("Indique campos de Pantalla ", kButtonOk);
    EXPECT_EQ(screen_->Press("?Button8"), "");
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(g.FILTRADO.value(), "previous");
  }
  ASSERT_FALSE(screen_->Messages().empty());
  EXPECT_EQ(screen_->Messages().back().caption, "Revise");
  EXPECT_EQ(screen_->Press("?Close"), "");

  SignIn("VISITA", "VISI");
  for (std::string_view procedure : {kMno2204Procedure, kMno2203Procedure}) {
    Open(std::string(procedure));
    EXPECT_EQ(screen_->FindWindow(kMno2204Title), nullptr);
    EXPECT_EQ(screen_->FindWindow(kMno2203Title), nullptr);
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ReportWindowsTest, TheQueryWindowOpensTheQueryListOnTheContextItLeaves) {
  module_->GLO.PRD = "01";
  Open(std::string(kMno2203Procedure));
  ASSERT_NE(screen_->FindWindow(kMno2203Title), nullptr);
  EXPECT_EQ(screen_->ValueOf("?GLO:TIPO_NOM"), "01");
  EXPECT_EQ(screen_->ValueOf("?GLO:PRD"), "01");
  // A year that the period buffer's row does not have opens the period
  // select; the chosen row gives the month and the period.
  Choose("NOM:SLCCPRN",
         {{"TIPO_NOM", "01"}, {"CLASE_NOM", "01"}, {"ANO", "2026"}, {"MES", "12"}, {"PERIODO", "02"}});
  EXPECT_EQ(screen_->Type("?GLO:ANO", "2026"), "");
  EXPECT_EQ(screen_->ValueOf("?GLO:MES"), "12");
  EXPECT_EQ(screen_->ValueOf("?GLO:PRD"), "02");
  // The period select lists the periods of the context's payroll.
  ASSERT_EQ(ListsCalled(), std::vector<std::string>{"NOM:SLCCPRN"});
  EXPECT_EQ(calls_[0].primed.substr(0, 11), "01/01/2026/");
  EXPECT_EQ(screen_->Press("?Button8"), "");
  ASSERT_NE(screen_->FindWindow("Consulta de Novedades"), nullptr);
  EXPECT_EQ(screen_->ValueOf("?GLO:PRD"), "02");
  EXPECT_FALSE(Page().empty());
  EXPECT_EQ(screen_->Press("?Close"), "");
  // Back in the window, which stays for another query.
  ASSERT_NE(screen_->FindWindow(kMno2203Title), nullptr);
  EXPECT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(screen_->FindWindow(kMno2203Title), nullptr);
}

}  // namespace
}  // namespace koru
