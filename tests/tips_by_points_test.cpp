// The special tip (type E) of the criteria run: shares by points x paid
// hours, the summary, the tip file of people missing from EMP, the control
// row, and what a run does with no points, no area, no file it may write.
// A payroll of its own (09/09) with a tip concept, an hours grouping and a
// few employees keeps the cases small.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "frame/process_log.h"
#include "generation/win_nv_crit.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kSummaryHead = " ---------------- RESUMEN GENERAL ---------------";

class TipsByPointsTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    for (const char* s : {
             "INSERT INTO TNM (TIPO_NOM, DESCRIPCION, DIAS_P, HRS_DIA, HRS_ANTICIPO) VALUES ('09', 'Prueba', "
             "30, 8, 0)",
             "INSERT INTO CNM (CLASE_NOM, DESCRIPCION, BAS_PEN_V) VALUES ('09', 'Prueba', 'N')",
             "INSERT INTO CPR (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, DESCRIPCION, F_INI, F_FIN, CIERRE, "
             "ESTADO) VALUES ('09', '09', '2026', '12', '01', 'Diciembre', '2026-12-01', '2026-12-31', '', "
             "'')",
             // The tip concept and two concepts of paid hours (grouping HP).
             "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES ('9901', "
             "'Propina', "
             "'D', 9901, 'X1')",
             "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES ('9902', 'Horas', "
             "'D', 9902, 'X2')",
             "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES ('9903', 'Extras', "
             "'D', 9903, 'X3')",
             "INSERT INTO CAD (AGRUPACION, CONCEPTO) VALUES ('HP', '9902')",
             "INSERT INTO CAD (AGRUPACION, CONCEPTO) VALUES ('HP', '9903')",
             "INSERT INTO OFI (OFICIO, DESCRIPCION, PUNTOS) VALUES ('COC', 'Cocina', '2')",
         })
      Sql(s);
    SetVariable("Vepa:CptPropE", "9901");
    SetVariable("Vepa:AgrCptHrs", "HP");
    ConceptVariable("Vepa:TablaOfi", "S");
    model::GLO& g = module_->GLO;
    g.TIPO_NOM = "09";
    g.CLASE_NOM = "09";
    g.ANO = "2026";
    g.MES = "12";
    g.PRD = "01";
    g.ENVIO = "02";
    g.CONCEPTO = "9901";
  }

  // An employee of the payroll whose subgroup holds `points`.
  void Employee(const std::string& code, const std::string& points, const std::string& area = "A1") {
    Sql("INSERT INTO EMP (EMPLEADO, APELLIDO, NOMBRE, DOCTO_IDENT, TIPO_NOM, CLASE_NOM, ESTADO, AREA, "
        "SUBGRUPO, "
        "OFICIO) VALUES ('" +
        code + "', 'Ape" + code + "', 'N', 'DOC" + code + "', '09', '09', '', '" + area + "', '" + points +
        "', 'COC')");
  }
  void Movement(const std::string& employee, const std::string& concept_code, double hours,
                const std::string& trade = "COC") {
    Sql("INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, VALOR, OFICIO) "
        "VALUES ('09', '09', '2026', '12', '01', '" +
        employee + "', '" + concept_code + "', " + std::to_string(hours) + ", 0, '" + trade + "')");
  }
  void Novelty(const std::string& employee, const std::string& concept_code, double hours,
               const std::string& batch = "01", const std::string& trade = "COC") {
    Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, NUMERO, ENVIO, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, VALOR, "
        "HORAS, OFICIO) VALUES ('09', '09', 1, '" +
        batch + "', '2026', '12', '01', '" + employee + "', '" + concept_code + "', 0, " +
        std::to_string(hours) + ", '" + trade + "')");
  }
  void SetVariable(const std::string& key, const std::string& value) {
    Sql("DELETE FROM VSV WHERE IDVARIABLE = '" + key + "' AND COMPANIA = '01' AND USUARIO = 'DEMO'");
    Sql("INSERT INTO VSV (IDVARIABLE, COMPANIA, USUARIO, DESCRIPCION, TIPO, DEFECTO, VALOR) VALUES ('" + key +
        "', '01', 'DEMO', 'Prueba', 'Alfanumerica', '', '" + value + "')");
  }
  void ConceptVariable(const std::string& variable, const std::string& value) {
    Sql("DELETE FROM CVR WHERE CONCEPTO = '9901' AND VARIABLE_ = '" + variable + "'");
    Sql("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES ('9901', '" + variable + "', '" + value + "')");
  }

  // Every row of `query`, its columns joined by "|"; numbers without
  // trailing zeros.
  std::vector<std::string> Rows(const std::string& query) {
    auto conn = db_.Connect();
    auto stmt = conn->Prepare(query);
    std::vector<std::string> out;
    if (!stmt) {
      ADD_FAILURE() << query << ": " << conn->error().message;
      return out;
    }
    while (stmt->Next() == Statement::Step::kRow) {
      std::string row;
      for (int c = 0; c < stmt->ColumnCount(); ++c) {
        Value v = stmt->Column(c);
        std::string text;
        if (std::holds_alternative<double>(v) || std::holds_alternative<int64_t>(v)) {
          char number[40];
          std::snprintf(number, sizeof number, "%.10g", ValueToNumber(v));
          text = number;
        } else {
          text = Clip(ValueToText(v));
        }
        row += (c ? "|" : "") + text;
      }
      out.push_back(row);
    }
    return out;
  }
  // Employee, concept, value, hours, value per point and subgroup of the
  // novelties of the batch.
  std::vector<std::string> Tips() {
    return Rows(
        "SELECT EMPLEADO, CONCEPTO, VALOR, HORAS, VLR_PUNTO, SUBGRUPO FROM NVN WHERE TIPO_NOM = '09' AND "
        "ENVIO = '02' ORDER BY EMPLEADO");
  }
  std::vector<std::string> ControlRows() {
    return Rows(
        "SELECT ENVIO, NUMERO, CAST(VALOR AS DOUBLE PRECISION), HORAS FROM TEV WHERE TIPO_NOM = '09'");
  }

  std::vector<std::string> Log() { return ReadProcessLog(module_->process_log()); }
  // The unattended run with the tip total `value`; answers the lines it added.
  std::vector<std::string> Unattended(double value) {
    module_->ZEB.PROCESO_WEB = "Foxu.exe";
    module_->KORU.PARAM_TIPO = "E";
    module_->KORU.PARAM_VALOR = value;
    size_t before = Log().size();
    Open(std::string(kWinNvCritProcedure));
    EXPECT_TRUE(screen_->WindowTitles().empty());
    auto lines = Log();
    return std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end());
  }
  // The lines from the summary's heading on.
  static std::vector<std::string> SummaryOf(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == kSummaryHead)
        return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
    return {};
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  static long Count(const std::vector<std::string>& lines, const std::string& part) {
    long n = 0;
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
  std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream raw(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  }
  // E3 has no rows of its own: the distribution table brings it in with its
  // liquidated hours. Its rows are numbered 1 (area A1, 4 points) and 2 (area
  // A2, 1 point), but added in the other order.
  void DistributionTable() {
    Sql("INSERT INTO DNOM (CNSDNOM, TIPO, CODIGO, DESCRIPCION) VALUES ('D1', 'PROPINA', 'E3', 'Reparto')");
    Sql("INSERT INTO DNOX (CNSDNOM, AREA, PUNTOS, CNSDNOX) VALUES ('D1', 'A2', '1', 2)");
    Sql("INSERT INTO DNOX (CNSDNOM, AREA, PUNTOS, CNSDNOX) VALUES ('D1', 'A1', '4', 1)");
  }
  void ClearRun() {
    Sql("DELETE FROM NVN WHERE TIPO_NOM = '09' AND ENVIO = '02'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
  }
};

TEST_F(TipsByPointsTest, TheTotalIsSharedByPointsTimesHoursAndTheDifferenceIsOnlyReported) {
  struct Case {
    const char* name;
    double total;
    std::vector<std::pair<std::string, std::string>> employees;  // code, points
    std::vector<std::string> tips;
    std::vector<std::string> control;
    std::vector<std::string> summary;
  };
  const std::vector<Case> cases = {
      // 10 x 60 and 5 x 60 points of 1 each: 600 and 300, nothing left over.
      {"exact",
       900,
       {{"E1", "10"}, {"E2", "5"}},
       {"E1|9901|600|60|1|10", "E2|9901|300|60|1|5"},
       {"02|1|900|120"},
       {std::string(kSummaryHead), "   Nomina 0909 Periodo 20261201",
        "  Valor Total de Propinas 900 Valor Real 900"}},
      // Three equal shares of 100: 33.33 each, 0.01 reported, never added.
      {"rounded",
       100,
       {{"E1", "1"}, {"E2", "1"}, {"E3", "1"}},
       {"E1|9901|33.33|60|0.5555555556|1", "E2|9901|33.33|60|0.5555555556|1",
        "E3|9901|33.33|60|0.5555555556|1"},
       {"02|1|99.99|180"},
       {std::string(kSummaryHead), "   Nomina 0909 Periodo 20261201",
        "  Valor Total de Propinas 100 Valor Real 99.99", "                 Diferencia 0.01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM EMP WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM MLQ WHERE TIPO_NOM = '09'");
    ClearRun();
    // Each employee's hours come from two liquidated lines of the grouping.
    for (const auto& [code, points] : c.employees) {
      Employee(code, points);
      Movement(code, "9902", 40);
      Movement(code, "9903", 20);
    }
    auto lines = Unattended(c.total);
    EXPECT_EQ(Tips(), c.tips);
    EXPECT_EQ(ControlRows(), c.control);
    EXPECT_EQ(module_->GLO.NUMERO.value(), 1);
    EXPECT_EQ(SummaryOf(lines), c.summary);
  }
}

TEST_F(TipsByPointsTest, PaidHoursCountEachConceptAndPeriodOnceAndTheFixedHoursRuleCapsThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> movement;  // concept, hours
    std::vector<std::pair<std::string, double>> novelties;
    std::string fixed_rule;
    std::string hours;  // of E1's tip
    std::string line;   // a line the run must write
  };
  const std::vector<Case> cases = {
      // The novelty of a pair already liquidated is dropped with its line;
      // one of another concept adds.
      {"liquidated pair",
       {{"9902", 50}},
       {{"9902", 7}, {"9903", 3}},
       "N",
       "53",
       "   2-. No se Graban Horas  E1 por NVN:CONCEPTO 9902 NVN:PERIODO 01 NVN:HORAS 7"},
      // An employee who enters through a novelty is not checked against the pairs.
      {"novelties only", {}, {{"9902", 7}, {"9903", 3}}, "N", "10", ""},
      {"240 stays", {{"9902", 240}}, {}, "S", "240", ""},
      {"240.5 is capped",
       {{"9902", 240.5}},
       {},
       "S",
       "192",
       " EN BUSCAPTOS SE CAMBIARON LAS HORAS PARA  E1  qemplhoras$ 240.5 QEMPL:HORAS 192 LOC:HORASFIJO 192"},
      {"rule off", {{"9902", 240.5}}, {}, "N", "240.5", ""},
  };
  Employee("E1", "2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM MLQ WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM NVN WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
    ConceptVariable("Vepa:SalfijoCrit", c.fixed_rule);
    for (const auto& [concept_code, hours] : c.movement) Movement("E1", concept_code, hours);
    for (const auto& [concept_code, hours] : c.novelties) Novelty("E1", concept_code, hours);
    auto lines = Unattended(500);
    auto tips = Tips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(
        tips[0], "E1|9901|500|" + c.hours + "|" + [&] {
          char text[40];
          std::snprintf(text, sizeof text, "%.10g", 500 / (2 * std::stod(c.hours)));
          return std::string(text);
        }() + "|2");
    if (!c.line.empty()) {
      EXPECT_TRUE(Has(lines, c.line)) << c.line;
    }
  }
}

TEST_F(TipsByPointsTest, WithOpenPeriodsOnlyTheRowsOfAPeriodNotOpenAreNotCounted) {
  struct Case {
    const char* name;
    std::string only_open, filter_by_period, state;
    bool counted;
  };
  const std::vector<Case> cases = {
      {"open period", "V", "S", "", true},
      {"closed period", "V", "S", "C", false},
      {"concept does not filter", "V", "N", "C", true},
      {"setting off", "N", "S", "C", true},
  };
  Employee("E1", "2");
  Movement("E1", "9902", 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRun();
    SetVariable("Koru:SoloPrdAbiertos", c.only_open);
    ConceptVariable("Vepa:FiltraPrdDef", c.filter_by_period);
    Sql("UPDATE CPR SET ESTADO = '" + c.state + "' WHERE TIPO_NOM = '09'");
    auto lines = Unattended(100);
    EXPECT_EQ(Tips().size(), c.counted ? 1u : 0u);
    EXPECT_EQ(Has(lines, " Para el empleado E1 No existe NVN ni MLQ - revise"), !c.counted);
  }
}

TEST_F(TipsByPointsTest, TheHubsActionRecordRunsItAndAMissingPersonsShareGoesToTheTipFile) {
  // Points from the trade: E1 liquidated as a cook (2 points), and X9, who
  // is not in EMP, holds a special tip in the tips batch of the period.
  ConceptVariable("Vepa:TablaOfi", "O");
  Employee("E1", "");
  Movement("E1", "9902", 30);
  Novelty("X9", "9901", 10, "PR");
  Novelty("Y8", "9901", 20, "PR", "NADA");  // a trade missing from OFI: no points, never added
  module_->ZEB.PROCESO_WEB = "Foxu.exe";
  std::string record = "14.109  09  2026120102" + std::string("0000000400") + "E";
  record.resize(66, ' ');
  Open("Vepa:Mno220", {record});

  EXPECT_EQ(Tips(), (std::vector<std::string>{"E1|9901|300|30|5|2"}));
  EXPECT_EQ(ControlRows(), (std::vector<std::string>{"02|1|300|30"}));
  std::string bytes = FileBytes(module_->current_folder() / "PropTemporal.txt");
  std::string line = "X9" + std::string(18, ' ') + "COC" + std::string(17, ' ') + "0000000100.00\r\n";
  ASSERT_EQ(line.size(), 55u);
  EXPECT_EQ(bytes, line);
  auto summary = SummaryOf(Log());
  EXPECT_EQ(summary,
            (std::vector<std::string>{std::string(kSummaryHead), "   Nomina 0909 Periodo 20261201",
                                      "  Valor Total de Propinas 400 Valor Real 400",
                                      "  Numero de Propinas Procesadas 2 Numero de Propinas Grabadas 2",
                                      "  Valor Propinas PROCESADAS 400 Valor Propinas Grabadas 400", "",
                                      " Empleados sin Propina", "", " ----------- Empleados QUE no existen",
                                      " Empleado X9 Observacion Empleado No existe QEMPL:PROPINA 100"}));
}

TEST_F(TipsByPointsTest, WithoutAreaTheDistributionTableIsReadWholeAndItsFirstRowCounts) {
  Employee("E1", "2", "A1");
  Employee("E3", "00", "A2");  // no points of its own
  Movement("E1", "9902", 10);
  Movement("E3", "9902", 10);
  Novelty("E3", "9903", 5);  // not counted for an employee of the table
  DistributionTable();
  auto lines = Unattended(600);
  // The row numbered first gives E3 its 4 points.
  EXPECT_EQ(Tips(), (std::vector<std::string>{"E1|9901|200|10|10|2", "E3|9901|400|10|10|4"}));
  EXPECT_EQ(ControlRows().size(), 1u);
  EXPECT_FALSE(Has(lines, " ERROR "));
  EXPECT_TRUE(Has(lines, " bUSCAR_DNOX  SELECT * FROM DNOX  WHERE  DNOX.CNSDNOM IN( SELECT DNOM.CNSDNOM"));
}

TEST_F(TipsByPointsTest, ARunThatSharesNothingOrMayNotWriteItsFileWritesNoControlRow) {
  struct Case {
    const char* name;
    std::string file;
    double hours;         // E1's hours
    bool missing_person;  // X9 of the tips batch, by trade
    std::string line;     // the line that says why
    long line_count;
    bool tip_file_written;  // PropTemporal.txt holds X9's line
  };
  const std::vector<Case> cases = {
      // Zero points x hours: no value per point, no share, no control row.
      {"zero hours", ".\\PropTemporal.txt", 0, false,
       " Total de Puntos por Horas en cero, no se reparte la propina - Revise horas y puntos 0", 1, false},
      // Only a missing person has a share: the tip file gets it, no novelty
      // is written and the run ends without a control row.
      {"only the tip file", ".\\PropTemporal.txt", 0, true, "Envio 02 No generado - Revise Filtro", 1, true},
      // A folder that does not exist: the file is reported once, however
      // many lines it would have held.
      {"file not made", "nada\\tips.txt", 10, true, " ERROR NVT ", 1, false},
      // A name that leaves the clerk's folder stops the run before anything.
      {"outside the folder", "..\\..\\tips.txt", 10, true,
       "Ruta Archivo Vepa:Archivo no valida, debe quedar dentro de la carpeta de salida - Revise: "
       "..\\..\\tips.txt",
       1, false},
  };
  ConceptVariable("Vepa:TablaOfi", "O");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM EMP WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM MLQ WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM NVN WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
    std::filesystem::remove(module_->current_folder() / "PropTemporal.txt");
    SetVariable("Vepa:Archivo", c.file);
    Employee("E1", "");
    Movement("E1", "9902", c.hours);
    if (c.missing_person) {
      Novelty("X9", "9901", 10, "PR");
      Novelty("X8", "9901", 10, "PR");
    }
    module_->ZEB.PROCESO_WEB = "Foxu.exe";
    std::string record = "14.109  09  2026120102" + std::string("0000000400") + "E";
    record.resize(66, ' ');
    size_t before = Log().size();
    Open("Vepa:Mno220", {record});
    auto all = Log();
    std::vector<std::string> lines(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(Count(lines, c.line), c.line_count) << c.line;
    if (c.name == std::string("file not made")) {
      EXPECT_EQ(ControlRows(), (std::vector<std::string>{"02|1|133.33|10"}));
    } else {
      EXPECT_TRUE(Tips().empty());
      EXPECT_TRUE(ControlRows().empty());
      EXPECT_EQ(module_->GLO.NUMERO.value(), 0);
    }
    std::string bytes = FileBytes(module_->current_folder() / "PropTemporal.txt");
    EXPECT_EQ(bytes.size(), c.tip_file_written ? 110u : 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(module_->current_folder().parent_path().parent_path() / "tips.txt"));
}

TEST_F(TipsByPointsTest, AMissingTipConceptOrNobodyToShareWithEndsTheRunWithItsLine) {
  struct Case {
    const char* name;
    std::string concept_code;
    bool hours;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"unknown concept", "7777", true, "Concepto para el pago de la propina especial 7777 no existe"},
      {"nobody", "9901", false, " Empleados sin procesa para calculo de Propina - Revise novedades"},
  };
  Employee("E1", "2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM MLQ WHERE TIPO_NOM = '09'");
    SetVariable("Vepa:CptPropE", c.concept_code);
    if (c.hours) Movement("E1", "9902", 10);
    auto lines = Unattended(100);
    EXPECT_EQ(Count(lines, c.line), 1) << c.line;
    EXPECT_TRUE(Has(lines, "Envio 02 No generado - Revise Filtro"));
    EXPECT_TRUE(Tips().empty());
    EXPECT_TRUE(ControlRows().empty());
  }
}

TEST_F(TipsByPointsTest, TheDesktopRunTakesTheAreaFieldForTheEmployeesAndTheDistributionTable) {
  Employee("E1", "2", "A1");
  Employee("E2", "2", "A2");
  Employee("E3", "00", "A2");
  Movement("E1", "9902", 10);
  Movement("E2", "9902", 10);
  Movement("E3", "9902", 10);
  DistributionTable();
  Sql("INSERT INTO DTS (INDICE, CODIGO, DESCRIPCION) VALUES ('Area', 'A2', 'Area dos')");
  Sql("INSERT INTO DTX (INDICE, CODIGO, COMPANIA, DESCRIPCION) VALUES ('Area', 'A2', '01', 'Area dos')");
  module_->ZEB.PROCESO_WEB = "koru";
  Open(std::string(kWinNvCritProcedure));
  ASSERT_NE(screen_->TopWindow(), nullptr);
  ASSERT_EQ(screen_->Type(std::string(kWinNvCritType), "E"), "");
  ASSERT_EQ(screen_->Type(std::string(kWinNvCritValue), "300"), "");
  ASSERT_EQ(screen_->Type("?LOC:AREA", "A2"), "");
  screen_->Press(std::string(kWinNvCritAccept));
  while (auto box = screen_->PendingMessage()) {
    ADD_FAILURE() << box->text;
    screen_->Answer(kButtonOk);
  }
  screen_->Settle();
  EXPECT_TRUE(screen_->WindowTitles().empty());
  // E1 is of another area; E3 takes its points from the table's row of area
  // A2 (1 point) alone.
  EXPECT_EQ(Tips(), (std::vector<std::string>{"E2|9901|200|10|10|2", "E3|9901|100|10|10|1"}));
  EXPECT_EQ(ControlRows(), (std::vector<std::string>{"02|1|300|20"}));
  auto log = Log();
  EXPECT_TRUE(Has(log, "  Valor Total de Propinas 300 Valor Real 300"));
}

}  // namespace
}  // namespace koru
