// Profit sharing (type U) of the criteria run: the days worked in the year
// before the payroll year by both day counts, both methods and their
// rounding, the pipe export, the totals of 0, the second value and second
// concept, and the run from the window and unattended. A payroll of its own
// (09/09, year 2025, so the shares come from 2024) keeps the cases small.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "frame/process_log.h"
#include "generation/win_nv_crit.h"
#include "platform/runtime/strings.h"
#include "platform/siblings/lompa_wincla.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Four employees of the payroll with accumulations in 2024, counted in
// 30-day months with the incapacities subtracted:
//   E1, E2 the whole year (360 days), income 100,000 each, 3 dependents;
//   E3 terminated on 30.06.2024 (180 days), income 70,000, no dependents row;
//   E4 from 01.09.2024 (120 days, 20 of incapacity: 100 net), income 30,000,
//      2 dependents.
// Totals: 1,000 net days, 300,000 of income, 2,400 days times dependents.
// E5 has accumulations of 2023 only and E6 is of another payroll: neither
// takes part.
class ProfitSharingTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    for (const char* s : {
             "INSERT INTO TNM (TIPO_NOM, DESCRIPCION, DIAS_P, HRS_DIA, HRS_ANTICIPO) VALUES ('09', 'Prueba', "
             "30, 8, 0)",
             "INSERT INTO CNM (CLASE_NOM, DESCRIPCION, BAS_PEN_V) VALUES ('09', 'Prueba', 'N')",
             "INSERT INTO NOM (TIPO_NOM, CLASE_NOM, DESCRIPCION, MONEDA, Calendario) VALUES ('09', '09', "
             "'Prueba', 'COP', 'C')",
             "INSERT INTO CPR (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, DESCRIPCION, F_INI, F_FIN, CIERRE, "
             "ESTADO) VALUES ('09', '09', '2025', '12', '01', 'Diciembre', '2025-12-01', '2025-12-31', '', "
             "'')",
             "INSERT INTO CPR (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, DESCRIPCION, F_INI, F_FIN, CIERRE, "
             "ESTADO) VALUES ('09', '09', '2024', '06', '01', 'Junio', '2024-06-01', '2024-06-30', 'S', '')",
             "INSERT INTO CPR (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, DESCRIPCION, F_INI, F_FIN, CIERRE, "
             "ESTADO) VALUES ('09', '09', '2024', '11', '01', 'Noviembre', '2024-11-01', '2024-11-30', 'S', "
             "'')",
             "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES ('9911', 'Utilidad "
             "uno', 'D', 9911, 'X1')",
             "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES ('9912', 'Utilidad "
             "dos', 'D', 9912, 'X2')",
             "INSERT INTO CAD (AGRUPACION, CONCEPTO) VALUES ('ING', 'IN1')",
             "INSERT INTO INE (EMPLEADO, F_INI, F_FIN) VALUES ('E4', '2024-10-01', '2024-10-20')",
         })
      Sql(s);
    Employee("E1", "Alba", "''", "2020-01-01", "NULL", 100000, "3");
    Employee("E2", "Bravo", "NULL", "2019-05-05", "NULL", 100000, "3");
    Employee("E3", "Cano", "'R'", "2018-02-01", "'2024-06-30'", 70000, "");
    Employee("E4", "Duque", "''", "2024-09-01", "NULL", 30000, "2", "2024", "09", "11");
    Employee("E5", "Espino", "''", "2020-01-01", "NULL", 0, "", "2023");
    Employee("E6", "Fierro", "''", "2020-01-01", "NULL", 50000, "1", "2024", "08");
    model::GLO& g = module_->GLO;
    g.TIPO_NOM = "09";
    g.CLASE_NOM = "09";
    g.ANO = "2025";
    g.MES = "12";
    g.PRD = "01";
    g.ENVIO = "02";
    g.CONCEPTO = "9911";
    SetVariable("Koru:CptoUtil", "9911");
    SetVariable("Koru:CptoUtil2", "9912");
    SetVariable("Koru:TipAu", "I");
    SetVariable("Koru:TipCld", "C");
    SetVariable("Koru:AgrupAC", "ING");
    SetVariable("Koru:VarEMV", "Koru:Depen");
    module_->ZEB.PATHPROGRAMA = folder_.string() + "/";
  }

  // An employee with an accumulation row of `year` and, in the first period
  // of `month` of 2024, the liquidated income `income` in the income grouping.
  void Employee(const std::string& code, const std::string& surname, const std::string& estado,
                const std::string& seniority, const std::string& termination, double income,
                const std::string& dependents, const std::string& year = "2024",
                const std::string& payroll = "09", const std::string& month = "06") {
    Sql("INSERT INTO EMP (EMPLEADO, APELLIDO, NOMBRE, DOCTO_IDENT, TIPO_NOM, CLASE_NOM, ESTADO, "
        "F_ANTIGUEDAD, F_RETIRO, DPTO, TURNO) VALUES ('" +
        code + "', '" + surname + "', 'N', 'DOC" + code + "', '" + payroll + "', '09', " + estado + ", '" +
        seniority + "', " + termination + ", 'D1', 'T1')");
    Sql("INSERT INTO ACU (EMPLEADO, TIPO_NOM, CLASE_NOM, ANO, MES, CONCEPTO, HORAS, VALOR) VALUES ('" + code +
        "', '" + payroll + "', '09', '" + year + "', '06', 'IN1', 0, 1)");
    if (income > 0)
      Sql("INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, VALOR) VALUES "
          "('" +
          payroll + "', '09', '2024', '" + month + "', '01', '" + code + "', 'IN1', 0, " +
          std::to_string(income) + ")");
    if (!dependents.empty())
      Sql("INSERT INTO EMV (EMPLEADO, VARIABLE, VALOR) VALUES ('" + code + "', 'Koru:Depen', '" + dependents +
          "')");
  }

  void SetVariable(const std::string& key, const std::string& value) {
    Sql("DELETE FROM VSV WHERE IDVARIABLE = '" + key + "' AND COMPANIA = '01' AND USUARIO = 'DEMO'");
    Sql("INSERT INTO VSV (IDVARIABLE, COMPANIA, USUARIO, DESCRIPCION, TIPO, DEFECTO, VALOR) VALUES ('" + key +
        "', '01', 'DEMO', 'Prueba', 'Alfanumerica', '', '" + value + "')");
  }

  // The novelties of the payroll as "employee|concept|value", the value to
  // four decimals without trailing zeros.
  std::vector<std::string> Novelties() {
    auto conn = db_.Connect();
    auto stmt = conn->Prepare(
        "SELECT EMPLEADO, CONCEPTO, VALOR FROM NVN WHERE TIPO_NOM = '09' ORDER BY EMPLEADO, CONCEPTO");
    std::vector<std::string> out;
    while (stmt && stmt->Next() == Statement::Step::kRow) {
      char value[64];
      std::snprintf(value, sizeof value, "%.4f", ValueToNumber(stmt->Column(2)));
      std::string v = value;
      while (v.back() == '0') v.pop_back();
      if (v.back() == '.') v.pop_back();
      out.push_back(Clip(ValueToText(stmt->Column(0))) + "|" + Clip(ValueToText(stmt->Column(1))) + "|" + v);
    }
    return out;
  }
  std::vector<std::string> ControlRows() {
    return Column("SELECT NUMERO FROM TEV WHERE TIPO_NOM = '09' AND ENVIO = '02'");
  }
  void ClearBatch() {
    Sql("DELETE FROM NVN WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
  }

  // An unattended run with the two profit-sharing values; answers the lines
  // it added to the log.
  std::vector<std::string> Unattended(double value, double value2) {
    module_->ZEB.PROCESO_WEB = "Foxu.exe";
    module_->KORU.PARAM_TIPO = "U";
    module_->KORU.PARAM_VALOR = 0;
    module_->KORU.PARAM_VALOR_U = value;
    module_->KORU.PARAM_VALOR2_U = value2;
    size_t before = ReadProcessLog(module_->process_log()).size();
    Open(std::string(kWinNvCritProcedure));
    EXPECT_TRUE(screen_->WindowTitles().empty());
    auto lines = ReadProcessLog(module_->process_log());
    return std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end());
  }

  // The lines of a text file, each without its CR LF; `ends` gets whether
  // every line ended so.
  static std::vector<std::string> FileLines(const fs::path& path, bool* ends = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    std::vector<std::string> out;
    bool crlf = true;
    size_t start = 0;
    while (start < all.size()) {
      size_t nl = all.find('\n', start);
      if (nl == std::string::npos) {
        out.push_back(all.substr(start));
        crlf = false;
        break;
      }
      std::string line = all.substr(start, nl - start);
      if (line.empty() || line.back() != '\r')
        crlf = false;
      else
        line.pop_back();
      out.push_back(line);
      start = nl + 1;
    }
    if (ends) *ends = crlf;
    return out;
  }
  fs::path ExportFile() const { return folder_ / "WinNvCritUtilDEMO.txt"; }

  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The seventh field of each data line of the export (the days worked of
  // the first method), by employee.
  std::vector<std::string> ExportedDays() {
    std::vector<std::string> out;
    auto lines = FileLines(ExportFile());
    for (size_t i = 1; i < lines.size(); ++i) {
      std::vector<std::string> fields;
      std::stringstream line(lines[i]);
      for (std::string f; std::getline(line, f, '|');) fields.push_back(f);
      if (fields.size() >= 7) out.push_back(fields[0] + ":" + fields[6]);
    }
    return out;
  }
};

TEST_F(ProfitSharingTest, BothMethodsShareTheValuesByTheYearsTotals) {
  struct Case {
    const char* name;
    std::string method;
    std::string rounding;
    double value, value2;
    std::vector<std::string> novelties;
  };
  const std::vector<Case> cases = {
      // Half of 1000 by net days, half by income: E4 has 100 of 1000 days and
      // 30,000 of 300,000: 50 + 50. A blank code rounds to units.
      {"by days and income", "M", "", 1000, 0, {"E1|9911|347", "E2|9911|347", "E3|9911|207", "E4|9911|100"}},
      // Hundredths: 180 + 166.67 for E1; E3 90 + 116.67.
      {"by days and income, hundredths",
       "M",
       "T",
       1000,
       0,
       {"E1|9911|346.67", "E2|9911|346.67", "E3|9911|206.67", "E4|9911|100"}},
      // An unknown code rounds nothing: the total is the sum of the shares.
      {"by days and income, unknown code",
       "M",
       "X",
       1000,
       0,
       {"E1|9911|346.6667", "E2|9911|346.6667", "E3|9911|206.6667", "E4|9911|100"}},
      // All of 1000 by net days and all of 500 by days times dependents: E4
      // has 240 of 2400: 100 under the first concept, 50 under the second; E3
      // has no dependents and gets no second share.
      {"by days and dependents",
       "E",
       "",
       1000,
       500,
       {"E1|9911|360", "E1|9912|225", "E2|9911|360", "E2|9912|225", "E3|9911|180", "E4|9911|100",
        "E4|9912|50"}},
      // The second method leaves a blank code unrounded; tens round.
      {"by days and dependents, not rounded",
       "E",
       "",
       1001,
       500,
       {"E1|9911|360.36", "E1|9912|225", "E2|9911|360.36", "E2|9912|225", "E3|9911|180.18", "E4|9911|100.1",
        "E4|9912|50"}},
      {"by days and dependents, tens",
       "E",
       "D",
       1000,
       500,
       {"E1|9911|360", "E1|9912|230", "E2|9911|360", "E2|9912|230", "E3|9911|180", "E4|9911|100",
        "E4|9912|50"}},
      // Any other method loads the employees and shares nothing.
      {"no method", "", "", 1000, 500, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBatch();
    SetVariable("Koru:TipCal", c.method);
    SetVariable("Koru:Redondeo", c.rounding);
    auto lines = Unattended(c.value, c.value2);
    EXPECT_EQ(Novelties(), c.novelties);
    if (c.novelties.empty()) {
      EXPECT_TRUE(ControlRows().empty());
      EXPECT_TRUE(Has(lines, "Envio 02 No generado - Revise Filtro"));
    } else {
      EXPECT_EQ(ControlRows(), (std::vector<std::string>{std::to_string(c.novelties.size())}));
    }
    EXPECT_TRUE(Has(lines, " Koru:TipCal " + c.method));
    // The employees of 2023 only and of another payroll never take part.
    EXPECT_FALSE(Has(lines, "QEMP1:EMPLEADO E5"));
    EXPECT_FALSE(Has(lines, "QEMP1:EMPLEADO E6"));
  }
}

TEST_F(ProfitSharingTest, DaysWorkedByThirtyDayMonthsOrCalendarDays) {
  // Each employee is a case of the employee's window in 2024 (a leap year).
  Sql("DELETE FROM INE");
  Employee("F1", "G1", "''", "2024-03-15", "NULL", 1000, "");           // seniority in the year
  Employee("F2", "G2", "'R'", "2010-01-01", "'2024-10-31'", 1000, "");  // day 31 counts as 30
  Employee("F3", "G3", "'R'", "2024-06-01", "'2024-05-01'", 1000, "");  // terminated before the start
  Employee("F4", "G4", "'R'", "2010-01-01", "'2023-05-01'", 1000, "");  // terminated before the year
  Employee("F5", "G5", "'R'", "2010-01-01", "'2024-12-31'", 1000, "");  // after the window's end
  Employee("F6", "G6", "''", "2010-01-01", "'2024-03-01'", 1000, "");   // a date but not terminated
  Employee("F7", "G7", "''", "2024-12-31", "NULL", 1000, "");           // seniority after the window
  struct Case {
    std::string count;
    std::vector<std::string> days;
  };
  const std::vector<Case> cases = {
      {"C",
       {"E1:00360", "E2:00360", "E3:00180", "E4:00120", "F1:00286", "F2:00300", "F3:00210", "F4:00360",
        "F5:00360", "F6:00360", "F7:00360"}},
      {"K",
       {"E1:00364", "E2:00364", "E3:00181", "E4:00120", "F1:00290", "F2:00304", "F3:00212", "F4:00364",
        "F5:00364", "F6:00364", "F7:00364"}},
  };
  SetVariable("Koru:TipCal", "M");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ClearBatch();
    SetVariable("Koru:TipCld", c.count);
    Unattended(1000, 0);
    auto days = ExportedDays();
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, c.days);
  }
}

TEST_F(ProfitSharingTest, TheExportHasTheMethodsHeaderAndOnePipeLinePerEmployee) {
  struct Case {
    std::string method;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"M",
       {"CODIGO|DOCUMENTO|NOMBRE|ESTADO|F_INGRESO|F_RETIRO|TOTAL DIAS TRABAJADOS|TOTAL DIAS TRAB "
        "INCIDENCIAS|TOTAL INGRESOS ANUAL|CANTIDAD POR DIAS|CANTIDAD POR IMPORTE|TOTAL DE PTU|",
        "E1|DOCE1|Alba N|ACTIVO|01.01.2020|          |00360|00360|    100,000.00|        180.00|        "
        "167.00|        347.00|",
        "E2|DOCE2|Bravo N|ACTIVO|05.05.2019|          |00360|00360|    100,000.00|        180.00|        "
        "167.00|        347.00|",
        "E3|DOCE3|Cano N|BAJA|01.02.2018|30.06.2024|00180|00180|     70,000.00|         90.00|        "
        "117.00|        207.00|",
        "E4|DOCE4|Duque N|ACTIVO|01.09.2024|          |00120|00100|     30,000.00|         50.00|         "
        "50.00|        100.00|"}},
      {"E",
       {"TRABAJADOR|CURP|NOMBRE|ESTADO|F_INGRESO|F_RETIRO|DIAS TRABAJADOS IEES|NUMERO DE CARGAS|DIAS POR "
        "CARGAS|CALCULO AL 10%|CALCULO AL 5%|TOTAL DEL 15%|",
        "E1|DOCE1|Alba N|ACTIVO|01.01.2020|          |  360|    3| 1,080|        360.00|        225.00|      "
        "  585.00|",
        "E2|DOCE2|Bravo N|ACTIVO|05.05.2019|          |  360|    3| 1,080|        360.00|        225.00|     "
        "   585.00|",
        "E3|DOCE3|Cano N|BAJA|01.02.2018|30.06.2024|  180|    0|     0|        180.00|          0.00|        "
        "180.00|",
        "E4|DOCE4|Duque N|ACTIVO|01.09.2024|          |  100|    2|   240|        100.00|         50.00|     "
        " "
        "  150.00|"}},
      // No method: nothing but an empty file.
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    ClearBatch();
    SetVariable("Koru:TipCal", c.method);
    auto log = Unattended(1000, 500);
    bool crlf = false;
    EXPECT_EQ(FileLines(ExportFile(), &crlf), c.lines);
    EXPECT_TRUE(crlf);
    EXPECT_TRUE(Has(log, "  iniciando WinNvCritUtil zeb:tmpfile WinNvCritUtilDEMO.txt"));
    EXPECT_EQ(fs::path(Clip(module_->KORU.NOMBRE_ASC4.value())), ExportFile());
    EXPECT_EQ(Clip(module_->ZEB.DESTINO.value()), "ARCHIVO");
  }
}

TEST_F(ProfitSharingTest, TotalsOfZeroAndMissingSecondValuesShareNothingFromThem) {
  struct Case {
    const char* name;
    std::string method;
    std::string absences, income_grouping, dependents_variable, second_concept;
    double value2;
    std::vector<std::string> novelties;
    std::string log_line = "";
  };
  const std::vector<Case> cases = {
      // No income at all: the half by income is 0, the half by days stays.
      {"no income",
       "M",
       "I",
       "",
       "Koru:Depen",
       "9912",
       0,
       {"E1|9911|180", "E2|9911|180", "E3|9911|90", "E4|9911|50"}},
      // Absences cover every day: no net days, no share by days.
      {"no net days",
       "M",
       "IX",
       "ING",
       "Koru:Depen",
       "9912",
       0,
       {"E1|9911|167", "E2|9911|167", "E3|9911|117", "E4|9911|50"}},
      // No dependents anywhere: no second share.
      {"no dependents",
       "E",
       "I",
       "ING",
       "Koru:Nadie",
       "9912",
       500,
       {"E1|9911|360", "E2|9911|360", "E3|9911|180", "E4|9911|100"}},
      // A blank second concept writes no second novelty, with one line.
      {"blank second concept",
       "E",
       "I",
       "ING",
       "Koru:Depen",
       "",
       500,
       {"E1|9911|360", "E2|9911|360", "E3|9911|180", "E4|9911|100"},
       " Koru:CptoUtil2 en blanco: no se generan novedades de la segunda parte"},
      // The method in lower case is the second method, and is checked for
      // its second value as such ...
      {"lower case, second value",
       "e",
       "I",
       "ING",
       "Koru:Depen",
       "9912",
       500,
       {"E1|9911|360", "E1|9912|225", "E2|9911|360", "E2|9912|225", "E3|9911|180", "E4|9911|100",
        "E4|9912|50"}},
      // ... so that without it the run is refused.
      {"lower case, no second value",
       "e",
       "I",
       "ING",
       "Koru:Depen",
       "9912",
       0,
       {},
       "Debe Indicar el Valor2  No generado - Revise Atencion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBatch();
    // "IX": an incapacity that covers the whole year for everyone.
    Sql("DELETE FROM INE");
    Sql("INSERT INTO INE (EMPLEADO, F_INI, F_FIN) VALUES ('E4', '2024-10-01', '2024-10-20')");
    if (c.absences == "IX")
      for (const char* e : {"E1", "E2", "E3", "E4"})
        Sql(std::string("INSERT INTO INE (EMPLEADO, F_INI, F_FIN) VALUES ('") + e +
            "', '2023-01-01', '2024-12-31')");
    SetVariable("Koru:TipCal", c.method);
    SetVariable("Koru:TipAu", "I");
    SetVariable("Koru:AgrupAC", c.income_grouping);
    SetVariable("Koru:VarEMV", c.dependents_variable);
    SetVariable("Koru:CptoUtil2", c.second_concept);
    auto lines = Unattended(1000, c.value2);
    EXPECT_EQ(Novelties(), c.novelties);
    EXPECT_FALSE(Has(lines, "NOVEDAD NO GENERADA"));
    // A share that is no number would fill its export field with "#".
    EXPECT_FALSE(Has(FileLines(ExportFile()), "#"));
    if (!c.log_line.empty()) {
      EXPECT_TRUE(Has(lines, c.log_line)) << c.log_line;
    }
  }
}

TEST_F(ProfitSharingTest, AMissingFirstConceptIsRefusedAndANameOutsideTheFolderWritesNoFile) {
  SetVariable("Koru:TipCal", "M");
  SetVariable("Koru:CptoUtil", "7777");
  auto lines = Unattended(1000, 0);
  EXPECT_TRUE(Has(lines, "Concepto para el pago de la Utilidades Koru:CptoUtil 7777 no existe"));
  EXPECT_TRUE(Novelties().empty());
  EXPECT_TRUE(ControlRows().empty());

  // A clerk's code that would take the file out of its folder: refused with
  // a line; the novelties are still written.
  SetVariable("Koru:CptoUtil", "9911");
  module_->GLO.USUARIO = "/../../x";
  lines = Unattended(1000, 0);
  EXPECT_TRUE(
      Has(lines, "Archivo de Utilidades fuera de la carpeta de salida - Revise WinNvCritUtil/../../x.txt"));
  EXPECT_FALSE(fs::exists(folder_.parent_path().parent_path() / "x.txt"));
  EXPECT_EQ(Novelties().size(), 4u);
}

TEST_F(ProfitSharingTest, TheHubsActionRecordStartsAProfitSharingRun) {
  SetVariable("Koru:TipCal", "E");
  module_->ZEB.PROCESO_WEB = "Foxu.exe";
  // Type U, the first and second values in their own fields of the record.
  std::string record = "14.109  09  2025120102" + std::string("0000000000") + "U" + " " +
                       std::string(12, ' ') + "0000001000" + "0000000500";
  record.resize(66, ' ');
  Open("Vepa:Mno220", {record});
  EXPECT_EQ(Novelties(), (std::vector<std::string>{"E1|9911|360", "E1|9912|225", "E2|9911|360", "E2|9912|225",
                                                   "E3|9911|180", "E4|9911|100", "E4|9912|50"}));
  EXPECT_EQ(ControlRows(), (std::vector<std::string>{"7"}));
  EXPECT_EQ(FileLines(ExportFile()).size(), 5u);
}

TEST_F(ProfitSharingTest, TheDesktopRunWritesItsOwnFileAndLeavesTheReportsFileAlone) {
  struct Case {
    const char* name;
    std::string classified;  // the employee the classification keeps; "" for none
    std::vector<std::string> novelties;
  };
  const std::vector<Case> cases = {
      {"every employee", "", {"E1|9911|347", "E2|9911|347", "E3|9911|207", "E4|9911|100"}},
      // The classification the window asks for restricts the employees: E2
      // alone shares out the whole value.
      {"classified", "E2", {"E2|9911|1000"}},
  };
  SetVariable("Koru:TipCal", "M");
  fs::path output = folder_ / "salida";
  fs::create_directories(output);
  screen_->SetOutputFolder(output);
  fs::path written = output / "WinNvCritUtilDEMO.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBatch();
    // A text output of the novelty report left its name behind.
    fs::path report = output / "informe.zut";
    { std::ofstream(report) << "INFORME\r\n"; }
    module_->KORU.NOMBRE_ASC4 = report.string();
    module_->ZEB.DESTINO = "ARCHIVO";

    module_->ZEB.PROCESO_WEB = "koru";
    Open(std::string(kWinNvCritProcedure));
    ASSERT_NE(screen_->TopWindow(), nullptr);
    ASSERT_EQ(screen_->Type(std::string(kWinNvCritType), "U"), "");
    ASSERT_EQ(screen_->Type(std::string(kWinNvCritValue), "1000"), "");
    if (!c.classified.empty()) {
      // Accepting the factor opens the classification window.
      screen_->Type(std::string(kWinNvCritFactor), "1");
      ASSERT_EQ(screen_->TopWindow()->title, "Clasificacion");
      ASSERT_EQ(screen_->Type(WinClaLabel("DESDE", 1), c.classified), "");
      ASSERT_EQ(screen_->Press(kWinClaAccept), "");
    }
    screen_->Press(std::string(kWinNvCritAccept));
    while (auto box = screen_->PendingMessage()) screen_->Answer(kButtonOk);
    screen_->Settle();
    EXPECT_TRUE(screen_->WindowTitles().empty());

    EXPECT_EQ(Novelties(), c.novelties);
    EXPECT_EQ(ControlRows(), (std::vector<std::string>{std::to_string(c.novelties.size())}));
    EXPECT_EQ(FileLines(report), (std::vector<std::string>{"INFORME"}));
    EXPECT_EQ(Clip(module_->KORU.NOMBRE_ASC4.value()), report.string());
    // The header and a line per employee, handed to the clerk.
    EXPECT_EQ(FileLines(written).size(), c.novelties.size() + 1);
    auto opened = screen_->OpenedFiles();
    EXPECT_TRUE(std::find(opened.begin(), opened.end(), written.string()) != opened.end());
  }
}

}  // namespace
}  // namespace koru
