// Criteria generation: the window and its unattended run, types N, F and P,
// the refusals, the all-or-nothing publish, the classification window and
// the policy launcher. A payroll of its own (09/09) keeps the cases small.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "frame/process_log.h"
#include "generation/nom2202.h"
#include "generation/policy_library.h"
#include "generation/win_nv_crit.h"
#include "model/env.h"
#include "platform/runtime/strings.h"
#include "platform/siblings/lompa_wincla.h"
#include "platform/siblings/selection_list.h"

namespace koru {
namespace {

// The header's first line begins so; the lines after the header follow it.
constexpr std::string_view kHeaderStart = "-----Para la Generacion de Novedades segun Criterios";

// Shared ground for the criteria tests: SetUp seeds payroll 09 and fills GLO. The helpers then
// either start an unattended run and return its new log lines, or open the window and leave the
// typing to the test. Results are read back from the tables as joined text.
class CriteriaTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    // Concept 9901 belongs to association AS1, but no employee has a value row for it. E1 has 9902
    // at 50 and 9903 at 0, and E2 has 9903 at 70. The association cases below depend on exactly
    // these gaps and values.
    for (const char* s : {
             "INSERT INTO TNM (TIPO_NOM, DESCRIPCION, DIAS_P, HRS_DIA, HRS_ANTICIPO) VALUES ('09', 'Prueba', "
             "30, 8, 0)",
             "INSERT INTO CNM (CLASE_NOM, DESCRIPCION, BAS_PEN_V) VALUES ('09', 'Prueba', 'N')",
             "INSERT INTO NOM (TIPO_NOM, CLASE_NOM, DESCRIPCION, MONEDA, Calendario) VALUES ('09', '09', "
             "'Prueba', "
             "'COP', 'C')",
             "INSERT INTO CPR (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, DESCRIPCION, F_INI, F_FIN, CIERRE, "
             "ESTADO) "
             "VALUES ('09', '09', '2026', '12', '01', 'Diciembre', '2026-12-01', '2026-12-31', '', '')",
             "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES ('9901', 'Prueba "
             "uno', "
             "'D', 9901, 'X1')",
             "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES ('9902', 'Prueba "
             "dos', "
             "'D', 9902, 'X2')",
             "INSERT INTO CPT (CONCEPTO, DESCRIPCION, TIPO, PRIORIDAD, POL_PERIOD) VALUES ('9903', 'Prueba "
             "tres', "
             "'D', 9903, 'X3')",
             "INSERT INTO ASO (ASOCIACION, DESCRIPCION) VALUES ('AS1', 'Asociacion')",
             "INSERT INTO ASCP (ASOCIACION, CONCEPTO) VALUES ('AS1', '9901')",
             "INSERT INTO ASE (EMPLEADO, ASOCIACION, CONCEPTO, VALOR) VALUES ('E1', 'AS1', '9902', 50)",
             "INSERT INTO ASE (EMPLEADO, ASOCIACION, CONCEPTO, VALOR) VALUES ('E1', 'AS1', '9903', 0)",
             "INSERT INTO ASE (EMPLEADO, ASOCIACION, CONCEPTO, VALOR) VALUES ('E2', 'AS1', '9903', 70)",
         })
      Sql(s);
    // The third argument goes into the statement as SQL text, so quotes are part of it: "NULL"
    // stores a null, "'R'" stores the letter. E1 and E2 thus cover both forms of an active state,
    // the blank and the NULL.
    Employee("E1", "Alba", "", "D1", 3000);
    Employee("E2", "Bravo", "NULL", "D2", 6000);
    Employee("E3", "Cano", "'R'", "D1", 3000);  // retired: never read
    Employee("E4", "Duque", "''", "D1", 0);     // no salary history
    model::GLO& g = module_->GLO;
    // These keys must match the period row seeded above and the batch 02 that the expected control
    // rows name.
    g.TIPO_NOM = "09";
    g.CLASE_NOM = "09";
    g.ANO = "2026";
    g.MES = "12";
    g.PRD = "01";
    g.ENVIO = "02";
    // The desktop window starts from this concept. An unattended run takes its concept from the
    // variable Vepa:CptPropE instead, so the tests of such runs set that as well.
    g.CONCEPTO = "9901";
  }

  // Adds an employee of payroll 09 with shift T1, and a fixed salary from 2026-01-01 when one is
  // given.
  void Employee(const std::string& code, const std::string& surname, const std::string& estado,
                const std::string& dpto, double salary) {
    // An empty argument would leave a hole in the VALUES list, so it becomes the SQL empty string.
    std::string state = estado.empty() ? "''" : estado;
    Sql("INSERT INTO EMP (EMPLEADO, APELLIDO, NOMBRE, DOCTO_IDENT, TIPO_NOM, CLASE_NOM, ESTADO, DPTO, TURNO) "
        "VALUES ('" +
        code + "', '" + surname + "', 'N', 'DOC" + code + "', '09', '09', " + state + ", '" + dpto +
        "', 'T1')");
    // A salary of 0 leaves the employee without any history row, which is the condition the "sin
    // salario definido" log line reports.
    if (salary > 0)
      Sql("INSERT INTO HSL (EMPLEADO, F_SALARIO, TPSALARIO, SALARIO) VALUES ('" + code +
          "', '2026-01-01', 'F', " + std::to_string(salary) + ")");
  }

  // Deletes before it inserts, so a loop can give the same variable a new value for each case
  // without leaving two rows under one key.
  void SetVariable(const std::string& key, const std::string& value) {
    Sql("DELETE FROM VSV WHERE IDVARIABLE = '" + key + "' AND COMPANIA = '01' AND USUARIO = 'DEMO'");
    Sql("INSERT INTO VSV (IDVARIABLE, COMPANIA, USUARIO, DESCRIPCION, TIPO, DEFECTO, VALOR) VALUES ('" + key +
        "', '01', 'DEMO', 'Prueba', 'Alfanumerica', '', '" + value + "')");
  }

  // Every row of `query`, its columns joined by "|".
  std::vector<std::string> Rows(const std::string& query) {
    auto conn = db_.Connect();
    auto stmt = conn->Prepare(query);
    std::vector<std::string> out;
    // A statement that cannot be prepared has to fail the test here. The empty result alone would
    // satisfy every check that expects no rows.
    if (!stmt) {
      ADD_FAILURE() << query << ": " << conn->error().message;
      return out;
    }
    while (stmt->Next() == Statement::Step::kRow) {
      std::string row;
      // The separator is written even for an empty column, so positions stay fixed: two empty
      // columns between A and B read "A|||B".
      for (int c = 0; c < stmt->ColumnCount(); ++c)
        row += (c ? "|" : "") + Clip(ValueToText(stmt->Column(c)));
      out.push_back(row);
    }
    return out;
  }
  // The last column is the novelty's number within the batch. Sorting by employee and concept
  // makes the expected lists independent of the order of insertion.
  std::vector<std::string> Novelties() {
    return Rows(
        "SELECT EMPLEADO, CONCEPTO, VALOR, HORAS, NUMERO FROM NVN WHERE TIPO_NOM = '09' ORDER BY EMPLEADO, "
        "CONCEPTO");
  }
  // One row per published batch: batch, count and state. "02|2|1" is batch 02 with a count of 2
  // and state 1.
  std::vector<std::string> ControlRows() {
    return Rows("SELECT ENVIO, NUMERO, ESTADO FROM TEV WHERE TIPO_NOM = '09'");
  }

  // An unattended call of the criteria window with the action record's
  // values; answers the log lines it added.
  std::vector<std::string> Unattended(const std::string& type, double value) {
    // This value, in place of the "koru" used by OpenWindow, makes the window procedure run
    // without showing itself.
    module_->ZEB.PROCESO_WEB = "Foxu.exe";
    module_->KORU.PARAM_TIPO = type;
    module_->KORU.PARAM_VALOR = value;
    // The log keeps growing through a test, so its length is taken before the call and only the
    // lines after that point are returned.
    size_t before = ReadProcessLog(module_->process_log()).size();
    Open(std::string(kWinNvCritProcedure));
    // An unattended run has nobody to close a window, so one left open is a failure.
    EXPECT_TRUE(screen_->WindowTitles().empty());
    auto lines = ReadProcessLog(module_->process_log());
    return std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end());
  }
  // Looks for the text anywhere in a line, so a check can leave out the parts of the line that
  // vary.
  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  // Opens the window on the desktop, answering any message with OK.
  void OpenWindow() {
    module_->ZEB.PROCESO_WEB = "koru";
    Open(std::string(kWinNvCritProcedure));
    // A failed ASSERT leaves only this helper and the calling test carries on. The check still
    // matters, because the next line dereferences the window.
    ASSERT_NE(screen_->TopWindow(), nullptr);
    ASSERT_EQ(screen_->TopWindow()->title, "Novedades segun Criterios");
  }
  // Answers every message left with OK; returns their texts.
  std::vector<std::string> AnswerAll() {
    std::vector<std::string> texts;
    // The pending message is asked for again after each answer, because an OK may let the run
    // continue to its next message. The texts come back in the order shown.
    while (auto box = screen_->PendingMessage()) {
      texts.push_back(box->text);
      screen_->Answer(kButtonOk);
    }
    return texts;
  }
};

// E3 is retired and appears in no result. E4 has no salary, so a normal run leaves it out and a
// factor run includes it, which is why the factor case expects three rows and a count of 3.
TEST_F(CriteriaTest, UnattendedNormalAndFactorRunsWriteEveryRowAndOneControlRow) {
  struct Case {
    const char* name;
    std::string type;
    double value;
    std::vector<std::string> novelties;
    std::string rounding = "";
  };
  const std::vector<Case> cases = {
      // Normal: the value at the factor of 100; the employee without salary
      // history is logged and skipped.
      {"normal", "N", 1000, {"E1|9901|1000|0|1", "E2|9901|1000|0|2"}},
      // Factor: the record's value is the factor every employee gets; the
      // salary history does not matter.
      {"factor", "F", 12.5, {"E1|9901|12.5|0|1", "E2|9901|12.5|0|2", "E4|9901|12.5|0|3"}},
      // The site's rounding code applies to every value written.
      {"rounded", "N", 1250, {"E1|9901|1200|0|1", "E2|9901|1200|0|2"}, "a"},
  };
  // Unattended runs read their concept from here; the value equals GLO.CONCEPTO only because both
  // are set to 9901.
  SetVariable("Vepa:CptPropE", "9901");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both tables are emptied before each case, since a batch that already has rows is refused
    // when the run publishes.
    Sql("DELETE FROM NVN WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
    // Set in every case, also to blank, so that the rounding of one case cannot carry over into
    // another.
    SetVariable("Koru:Redondeo", c.rounding);
    auto lines = Unattended(c.type, c.value);
    EXPECT_EQ(Novelties(), c.novelties);
    // The count in the control row must equal the rows written: two novelties in batch 02 give
    // "02|2|1".
    EXPECT_EQ(ControlRows(), (std::vector<std::string>{"02|" + std::to_string(c.novelties.size()) + "|1"}));
    EXPECT_EQ(module_->GLO.NUMERO.value(), static_cast<int32_t>(c.novelties.size()));
    // A factor run without classification warns before its header.
    ASSERT_GE(lines.size(), 2u);
    // The factor run's header is the second line, after its warning; the normal run's header is
    // the first.
    EXPECT_EQ(lines[c.type == "F" ? 1 : 0].substr(0, kHeaderStart.size()), kHeaderStart);
    if (c.type == "F") {
      EXPECT_EQ(lines[0], "No Indico Clasificacion - Revise Atencion");
    }
    // Only the normal run looks at salaries, so the line about E4 must be present for N and absent
    // for F.
    EXPECT_EQ(Has(lines, "Empleado E4 sin salario definido"), c.type == "N");
    if (!c.rounding.empty()) {
      // The trace shows the value after rounding and the setting's four characters.
      EXPECT_TRUE(Has(
          lines, " Redondeo Despues Para el Concepto 9901 w_Valor 1200 Koru:redondeo a    emp:empleado E1"));
    }
    // The unattended run traces its statement; the state blank or NULL.
    EXPECT_TRUE(Has(lines, "(EMP.ESTADO = '' OR EMP.ESTADO IS NULL)"));
  }
}

// E1 has all the distribution columns filled with different values, so a column that is missed or
// swapped shows up. E2 has only department and shift, which proves that blanks stay blank and that
// nothing of E1 is carried over to the next employee.
TEST_F(CriteriaTest, EveryNoveltyCarriesItsEmployeesDistribution) {
  // The run reads only the employee columns it uses: those the novelty
  // copies must all be among them.
  Sql("UPDATE EMP SET CCOSTO = 'CC1', AREA = 'AR1', GRUPO = 'G1', SUBGRUPO = 'SG1', UBICACION = 'U1', "
      "OFICIO = 'O1', HORARIO = 'H1', NIVEL = 'N1', SECCION = 'S1', SUC_CIA = 'SC1', PROYECTO = 'P1', "
      "DIVISION = 'DV1', SUBDIVISION = 'SD1', CLASE_EMP = 'CE1', REL_LABORAL = 'RL1', REL_SINDICAL = 'RS1', "
      "DATO_EMP = 'DE1' WHERE EMPLEADO = 'E1'");
  // The order here fixes the order of the expected text. There are 20 columns, so E2's row is
  // "E2", a blank, "D2", five blanks, "T1" and eleven blanks.
  const std::string columns =
      "EMPLEADO, CCOSTO, DPTO, AREA, GRUPO, SUBGRUPO, UBICACION, OFICIO, TURNO, HORARIO, NIVEL, SECCION, "
      "SUC_CIA, PROYECTO, DIVISION, SUBDIVISION, CLASE_EMP, REL_LABORAL, REL_SINDICAL, DATO_EMP";
  SetVariable("Vepa:CptPropE", "9901");
  for (const char* type : {"N", "F"}) {
    SCOPED_TRACE(type);
    Sql("DELETE FROM NVN WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
    Unattended(type, 10);
    // The query names E1 and E2 because a factor run also writes a row for E4, which would break a
    // comparison shared by both types.
    EXPECT_EQ(
        Rows("SELECT " + columns +
             " FROM NVN WHERE TIPO_NOM = '09' AND EMPLEADO IN ('E1', 'E2') "
             "ORDER BY EMPLEADO"),
        (std::vector<std::string>{"E1|CC1|D1|AR1|G1|SG1|U1|O1|T1|H1|N1|S1|SC1|P1|DV1|SD1|CE1|RL1|RS1|DE1",
                                  "E2||D2||||||T1|||||||||||"}));
  }
}

TEST_F(CriteriaTest, TheHubsActionRecordStartsTheRun) {
  SetVariable("Vepa:CptPropE", "9901");
  module_->ZEB.PROCESO_WEB = "Foxu.exe";
  // The record is read by position, so the spaces after each 09 count. The value is zero-filled to
  // ten digits, and 0000000250 comes out as novelties of 250.
  std::string record = "14.109  09  2026120102" + std::string("0000000250") + "N";
  // The text so far has 33 characters and is filled with blanks to a length of 66.
  record.resize(66, ' ');
  Open("Vepa:Mno220", {record});
  EXPECT_EQ(Novelties(), (std::vector<std::string>{"E1|9901|250|0|1", "E2|9901|250|0|2"}));
  EXPECT_EQ(ControlRows(), (std::vector<std::string>{"02|2|1"}));
}

TEST_F(CriteriaTest, EveryRefusalIsOneLineAndWritesNothing) {
  struct Case {
    const char* name;
    std::string type;
    double value;
    std::string concept_code;
    std::string divisor;
    std::string line;
  };
  // Each case breaks one requirement and meets the others, so its line can come only from that
  // refusal. The divisor is 100 except in the case that tests zero.
  const std::vector<Case> cases = {
      {"tips without value", "P", 0, "9901", "100", "Debe Indicar el Valor  No generado - Revise Atencion"},
      {"factor without factor", "F", 0, "9901", "100",
       "Debe Indicar el FACTOR  No generado - Revise Atencion"},
      {"no concept", "N", 100, "", "100", "Indique concepto  Atencion"},
      {"unknown concept", "N", 100, "7777", "100", "Concepto 7777 no existe - Revise Atencion"},
      {"zero divisor", "P", 1000, "9901", "0",
       "Divisor de Propinas Vepa:DivPropinas en cero  No generado - Revise Atencion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetVariable("Vepa:CptPropE", c.concept_code);
    SetVariable("Vepa:DivPropinas", c.divisor);
    // The whole list is compared, so a header or trace line next to the refusal would also fail.
    // These refusals come before the run logs anything.
    EXPECT_EQ(Unattended(c.type, c.value), (std::vector<std::string>{c.line}));
    EXPECT_TRUE(Novelties().empty());
    EXPECT_TRUE(ControlRows().empty());
  }
}

TEST_F(CriteriaTest, ASecondStartOnTheSameBatchIsRefusedAtThePublish) {
  SetVariable("Vepa:CptPropE", "9901");
  Unattended("N", 100);
  ASSERT_EQ(Novelties().size(), 2u);
  // The second run asks for 300, so any row it managed to write or replace would differ from the
  // 100 of the first run.
  auto lines = Unattended("N", 300);
  // Unlike the early refusals, this one may follow other log lines, so the text is searched for
  // instead of the whole log being compared.
  EXPECT_TRUE(Has(lines, "Envio 02 ya generado - Revise"));
  EXPECT_EQ(Novelties(), (std::vector<std::string>{"E1|9901|100|0|1", "E2|9901|100|0|2"}));
  EXPECT_EQ(ControlRows().size(), 1u);
  // The first run left 2 in NUMERO; the refused one must put it back to 0 so that the number never
  // reports rows that were not written.
  EXPECT_EQ(module_->GLO.NUMERO.value(), 0);
}

TEST_F(CriteriaTest, ManualTipsScaleTheGroupingsRowsWithTheControlRow) {
  for (
      const char* s : {
          "INSERT INTO CAD (AGRUPACION, CONCEPTO) VALUES ('PM', '9902')",
          "INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, VALOR) VALUES "
          "('09', '09', '2026', '12', '01', 'E1', '9902', 4, 100)",
          "INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, VALOR) VALUES "
          "('09', '09', '2026', '12', '01', 'E2', '9902', 6, 300)",
          // Outside the grouping: neither summed nor changed.
          "INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, VALOR) VALUES "
          "('09', '09', '2026', '12', '01', 'E1', '9903', 1, 500)",
      })
    Sql(s);
  // The variable names the grouping, and CAD lists its concepts: PM holds only 9902, so the 9903
  // row of E1 must keep its 500.
  SetVariable("Vepa:AgrCptNvnP", "PM");
  SetVariable("Vepa:CptPropE", "9901");
  struct Case {
    std::string divisor;
    std::vector<std::string> rows;
  };
  // The grouping's rows add up to 100 + 300 = 400. With divisor 100 the total to reach is 1000, a
  // factor of 2.5, giving 250 and 750. With divisor 125 it is 1000 x 100 / 125 = 800, a factor of
  // 2, giving 200 and 600. Hours do not change.
  const std::vector<Case> cases = {
      {"100", {"E1|9902|250|4", "E1|9903|500|1", "E2|9902|750|6"}},
      {"125", {"E1|9902|200|4", "E1|9903|500|1", "E2|9902|600|6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    // The run scales the rows in place, so the starting values must be restored or the second case
    // would work on the results of the first. E1 also has a 9903 row, which is why its concept is
    // named here.
    Sql("UPDATE MLQ SET VALOR = 100 WHERE EMPLEADO = 'E1' AND CONCEPTO = '9902'");
    Sql("UPDATE MLQ SET VALOR = 300 WHERE EMPLEADO = 'E2'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
    SetVariable("Vepa:DivPropinas", c.divisor);
    auto lines = Unattended("P", 1000);
    EXPECT_EQ(
        Rows("SELECT EMPLEADO, CONCEPTO, VALOR, HORAS FROM MLQ WHERE TIPO_NOM = '09' ORDER BY EMPLEADO, "
             "CONCEPTO"),
        c.rows);
    // The count is 1 although two rows were scaled. Manual tips change MLQ and add nothing to NVN.
    EXPECT_EQ(ControlRows(), (std::vector<std::string>{"02|1|1"}));
    EXPECT_TRUE(Novelties().empty());
    EXPECT_TRUE(Has(lines, " UPDATE MLQ SET VALOR = VALOR * "));
  }
}

TEST_F(CriteriaTest, ManualTipsWithoutPeriodsOrRowsChangeNothing) {
  SetVariable("Vepa:AgrCptNvnP", "PM");
  SetVariable("Vepa:CptPropE", "9901");
  // No period of the month overlaps: no statement with an empty list runs.
  Sql("UPDATE CPR SET F_INI = '2026-11-01', F_FIN = '2026-11-30' WHERE TIPO_NOM = '09'");
  auto lines = Unattended("P", 1000);
  EXPECT_TRUE(Has(lines, "Total de Propina 0 No encontradas - Revise"));
  EXPECT_TRUE(Has(lines, "Envio 02 No generado - Revise Filtro"));
  EXPECT_FALSE(Has(lines, " ERROR "));
  EXPECT_TRUE(ControlRows().empty());
}

TEST_F(CriteriaTest, DesktopNormalRunsFromDaysAndFromAssociations) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> typed;
    std::vector<std::string> presses;
    std::vector<std::string> novelties;
    std::string days_of_period = "30";
    std::vector<std::string> log_lines = {};
  };
  // With 30 days in the period, E1 gets 3000 / 30 x 15 = 1500 and E2 gets 6000 / 30 x 15 = 3000.
  // With hours only, the 15 typed as days is written as hours and the value is 0. The association
  // case without a press gives nothing, because no employee has a value row for concept 9901.
  const std::vector<Case> cases = {
      // 3000 / 30 days x 15 days; hours 15 x 8.
      {"days and hours",
       {{"?LOC:DIAS", "15"}},
       {"?LOC:GRB_HRS"},
       {"E1|9901|1500|120|1", "E2|9901|3000|120|2"}},
      {"hours only", {{"?LOC:DIAS", "15"}}, {"?GLO:SOLHRS"}, {"E1|9901|0|15|1", "E2|9901|0|15|2"}},
      // A payroll type without days gives no daily salary: never a division.
      {"no days in the period",
       {{"?LOC:DIAS", "15"}},
       {},
       {},
       "0",
       {"Empleado E1 sin salario definido  LOC:DIAS 15", "Empleado E2 sin salario definido  LOC:DIAS 15"}},
      // The association rows of the generation concept only (the box is on
      // when the window opens) ...
      {"association of the concept", {{"?LOC:ASOCIACION", "AS1"}}, {}, {}},
      // ... or every row with its own concept and value; a row of 0 gives
      // nothing, a concept missing from CPT gives no novelty (and takes no
      // number), and no row's concept carries over to the next employee.
      {"association rows",
       {{"?LOC:ASOCIACION", "AS1"}},
       {"?LOC:INDCPTASC"},
       {"E1|9902|50|0|1", "E2|9903|70|0|2"},
       "30",
       {" NOVEDAD NO GENERADA EMPLEADO E2 CONCEPTO NO EXISTE '7777'"}},
  };
  // This row sorts before E2's 9903. If the unknown concept used up a number, the 9903 novelty
  // would be number 3 instead of the expected 2.
  Sql("INSERT INTO ASE (EMPLEADO, ASOCIACION, CONCEPTO, VALOR) VALUES ('E2', 'AS1', '7777', 40)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("UPDATE TNM SET DIAS_P = " + c.days_of_period + " WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM NVN WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
    // The hours-only box is kept in GLO, which outlives the window, so the case that presses it
    // would otherwise affect those after it.
    module_->GLO.SOLHRS = 0;
    OpenWindow();
    for (const auto& [label, text] : c.typed) ASSERT_EQ(screen_->Type(label, text), "");
    for (const auto& label : c.presses) ASSERT_EQ(screen_->Press(label), "");
    screen_->Press(std::string(kWinNvCritAccept));
    auto messages = AnswerAll();
    screen_->Settle();
    EXPECT_TRUE(screen_->WindowTitles().empty());
    EXPECT_EQ(Novelties(), c.novelties);
    // A run that produces no novelty must not leave a control row either.
    EXPECT_EQ(ControlRows().size(), c.novelties.empty() ? 0u : 1u);
    if (c.novelties.empty()) {
      EXPECT_TRUE(Has(messages, "Envio 02 No generado - Revise | Para el Filtro | "));
    }
    for (const auto& line : c.log_lines)
      EXPECT_TRUE(Has(ReadProcessLog(module_->process_log()), line)) << line;
  }
}

TEST_F(CriteriaTest, DesktopFactorRunAsksTheClassificationAndTheConfirmationList) {
  struct Case {
    const char* name;
    bool confirm;
    std::vector<std::string> novelties;
  };
  // Both cases go through the same steps up to the confirmation list, so the last button alone
  // decides whether E2's row is written.
  for (const Case& c : {Case{"continued", true, {"E2|9901|12.5|0|1"}}, Case{"cancelled", false, {}}}) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM NVN WHERE TIPO_NOM = '09'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = '09'");
    OpenWindow();
    ASSERT_EQ(screen_->Type(std::string(kWinNvCritType), "F"), "");
    // Accepting the factor opens the classification window: employee E2.
    screen_->Type(std::string(kWinNvCritFactor), "12.5");
    ASSERT_EQ(screen_->TopWindow()->title, "Clasificacion");
    ASSERT_EQ(screen_->Type(WinClaLabel("DESDE", 1), "E2"), "");
    ASSERT_EQ(screen_->Press(kWinClaAccept), "");
    // A lower bound without an upper one becomes an equality, not an open range.
    EXPECT_EQ(module_->GLO.FILTRADO.value(), "EMP.EMPLEADO = 'E2'");
    screen_->Press(std::string(kWinNvCritAccept));
    ASSERT_EQ(screen_->TopWindow()->title, "Empleados Seleccionados por Factor");
    // Three employees would qualify for a factor run; the filter must already have cut the list to
    // E2.
    EXPECT_EQ(screen_->RowsOf("?List1").size(), 1u);
    screen_->Press(c.confirm ? "?Button3" : "?Cancel");
    auto messages = AnswerAll();
    screen_->Settle();
    EXPECT_EQ(Novelties(), c.novelties);
    EXPECT_EQ(ControlRows().size(), c.confirm ? 1u : 0u);
    if (!c.confirm) {
      EXPECT_TRUE(Has(messages, "Proceso Cancelado en Seleccion"));
    }
  }
}

// Checks that the batch is tested again after the confirmation, when the run publishes, and not
// only when it starts. The list is still open while the foreign row is inserted, so an early check
// alone would have found the batch empty.
TEST_F(CriteriaTest, ARunWhoseBatchIsFilledMeanwhileWritesNothing) {
  OpenWindow();
  ASSERT_EQ(screen_->Type(std::string(kWinNvCritType), "F"), "");
  screen_->Type(std::string(kWinNvCritFactor), "10");
  // Accepted with no criteria filled in, so the run covers all active employees and warns about
  // the missing classification.
  ASSERT_EQ(screen_->Press(kWinClaAccept), "");
  screen_->Press(std::string(kWinNvCritAccept));
  AnswerAll();  // no classification: the warning
  ASSERT_EQ(screen_->TopWindow()->title, "Empleados Seleccionados por Factor");
  // Another clerk writes into the batch while the list is shown.
  Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, NUMERO, ENVIO, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, VALOR, "
      "HORAS) "
      "VALUES ('09', '09', 1, '02', '2026', '12', '01', 'E9', '9903', 1, 0)");
  screen_->Press("?Button3");
  auto messages = AnswerAll();
  screen_->Settle();
  EXPECT_TRUE(Has(messages, "Envio 02 ya generado - Revise"));
  // Only the foreign row remains. No part of the run may be left behind, neither novelties nor a
  // control row.
  EXPECT_EQ(Novelties(), (std::vector<std::string>{"E9|9903|1|0|1"}));
  EXPECT_TRUE(ControlRows().empty());
}

TEST_F(CriteriaTest, ConditionCodesAreCheckedInTheirTables) {
  OpenWindow();
  // A known shift is taken as typed; an unknown one opens the shift list,
  // and a cancelled list puts the focus back with the code as typed.
  ASSERT_EQ(screen_->Type(std::string(kWinNvCritShift), "T1"), "");
  EXPECT_EQ(screen_->TopWindow()->title, "Novedades segun Criterios");
  // The result is not compared here because an unknown code opens another window; the title
  // checked next is what matters.
  screen_->Type(std::string(kWinNvCritShift), "ZZ");
  ASSERT_EQ(screen_->TopWindow()->title, "Turnos");
  screen_->CloseTopWindow();
  ASSERT_EQ(screen_->TopWindow()->title, "Novedades segun Criterios");
  EXPECT_EQ(Clip(screen_->ValueOf(std::string(kWinNvCritShift))), "ZZ");
  // The list chosen from: the code comes back cut to two characters.
  screen_->Press("?CallLookup");
  ASSERT_EQ(screen_->TopWindow()->title, "Turnos");
  ASSERT_EQ(screen_->PickAndSelect(kSelectionListControl, 1), "");
  ASSERT_EQ(screen_->TopWindow()->title, "Novedades segun Criterios");
  EXPECT_EQ(Clip(screen_->ValueOf(std::string(kWinNvCritShift))).size(), 2u);
  // The department is a structure value of its kind.
  ASSERT_EQ(screen_->Type(std::string(kWinNvCritDepartment), "RH"), "");
  EXPECT_EQ(screen_->TopWindow()->title, "Novedades segun Criterios");
  screen_->Type(std::string(kWinNvCritDepartment), "XX");
  // Only the fact that another window opened is checked, not its title.
  ASSERT_NE(screen_->TopWindow()->title, "Novedades segun Criterios");
  screen_->CloseTopWindow();
  ASSERT_EQ(screen_->TopWindow()->title, "Novedades segun Criterios");
  EXPECT_EQ(Clip(screen_->ValueOf(std::string(kWinNvCritDepartment))), "XX");
  screen_->CloseTopWindow();
  screen_->Settle();
}

// The two refusals end differently: without a value the window stays open for a correction, and
// without a concept it closes.
TEST_F(CriteriaTest, TheWindowRefusesARunWithoutConceptOrValue) {
  OpenWindow();
  screen_->Press(std::string(kWinNvCritAccept));
  EXPECT_EQ(AnswerAll(), (std::vector<std::string>{"Indique algun valor/factor/dias"}));
  ASSERT_FALSE(screen_->WindowTitles().empty());
  screen_->CloseTopWindow();
  screen_->Settle();
  // Cleared before the window opens, since the window takes its concept from GLO. The value typed
  // next keeps the first refusal from hiding this one.
  module_->GLO.CONCEPTO = "";
  OpenWindow();
  ASSERT_EQ(screen_->Type("?LOC:VALOR", "100"), "");
  screen_->Press(std::string(kWinNvCritAccept));
  EXPECT_EQ(AnswerAll(), (std::vector<std::string>{"Indique concepto "}));
  screen_->Settle();
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_TRUE(Novelties().empty());
}

TEST(ClassificationTest, ComposesConditionsAndOrderFromTheCriteriaColumns) {
  // Each choice holds column, lower bound, upper bound and whether to sort by it. Two different
  // bounds give a range, equal bounds or a lower one alone give an equality, and an upper one
  // alone gives "<=". EMP.OFICIO has no bounds, so it appears in the order but not in the filter.
  // The quote in D'1 is doubled to keep the SQL text whole.
  std::vector<ClassificationChoice> choices = {
      {"EMP.EMPLEADO", "E1", "E5", true}, {"EMP.DPTO", "D'1", "", false},  {"EMP.TURNO", "", "T9", false},
      {"EMP.OFICIO", "", "", true},       {"EMP.AREA", "A1", "A1", false},
  };
  std::string filtrado, orden;
  ComposeClassification(choices, &filtrado, &orden);
  EXPECT_EQ(filtrado,
            "EMP.EMPLEADO >= 'E1' AND EMP.EMPLEADO <= 'E5' AND EMP.DPTO = 'D''1' AND EMP.TURNO <= 'T9' AND "
            "EMP.AREA = 'A1'");
  EXPECT_EQ(orden, "EMP.EMPLEADO,EMP.OFICIO");
}

// Reuses the payroll and helpers of the criteria tests, because the launcher either opens the
// criteria window or runs a policy library on the same batch.
class PolicyLauncherTest : public CriteriaTest {
 protected:
  // Opens the launcher as the hub does, with the batch row carrying `code`.
  void OpenLauncher(const std::string& code) {
    module_->ZEB.PROCESO_WEB = "koru";
    // Registered again on each call under the same name, with the code captured by value, so the
    // launcher sees the code of the current case.
    module_->procedures().Register("Test:Hub", [this, code](ThreadContext& t, const ProcedureArgs&) {
      model::ENV env;
      env.ENVIO = "02";
      env.POLITICA = code;
      // The batch row reaches the launcher through the lent buffer and not as an argument, so the
      // loan is kept in a variable that lives past the call below.
      auto loan = module_->siblings().buffers().Lend(t, env);
      module_->procedures().Call(t, kNom2202Procedure);
    });
    Open("Test:Hub");
  }
};

TEST_F(PolicyLauncherTest, RunsTheBatchsPolicyOrSaysWhyNot) {
  std::filesystem::path folder = folder_ / "policies";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::filesystem::path(KORU_TEST_POLICY_DIR) / "TPOL.so", folder / "TPOL.so");
  // The stream is a temporary, so the file is closed and complete at the end of this statement. It
  // exists but cannot be loaded, which sets it apart from MISS, where there is no file.
  std::ofstream(folder / "BAD.so") << "not a library";
  module_->GLO.PATHDLL = folder.string();
  struct Case {
    std::string code;
    std::string message;  // empty: the policy ran and the launcher closed
  };
  // The lower-case "tpol" must find TPOL.so, so the code is put in upper case before the file is
  // looked up. "A/B" is refused as a code and never becomes a path, and "TOOLONG" is refused for
  // its length.
  const std::vector<Case> cases = {
      {"tpol", ""},
      {"MISS", "DLL : MISS.so NO EXISTE"},
      {"BAD", "DLL : BAD.so NO SE PUDO CARGAR "},
      {"A/B", "Politica de Generacion no valida: A/B"},
      {"TOOLONG", "Politica de Generacion no valida: TOOLONG excede el largo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Blanked so that the "TPOL" expected afterwards can only have been set in this case.
    module_->GLO.NMBEMP = "";
    OpenLauncher(c.code);
    ASSERT_NE(screen_->TopWindow(), nullptr);
    ASSERT_EQ(screen_->TopWindow()->title, "Novedades segun Criterios");
    screen_->Press(std::string(kNom2202Accept));
    auto messages = AnswerAll();
    if (c.message.empty()) {
      screen_->Settle();
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(module_->GLO.NMBEMP.value(), "TPOL");
      EXPECT_TRUE(Has(ReadProcessLog(module_->process_log()), "POLITICA TPOL CONCEPTO 9901 ENVIO 02"));
      EXPECT_TRUE(screen_->WindowTitles().empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      // Only the start is compared, since further text may follow, as after "NO SE PUDO CARGAR ".
      EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message);
      // The message never shows the server's folder, and the launcher stays.
      EXPECT_EQ(messages[0].find(folder.string()), std::string::npos);
      EXPECT_FALSE(screen_->WindowTitles().empty());
      // After a refusal the launcher is still open and has to be closed before the next case opens
      // its own.
      screen_->CloseTopWindow();
      screen_->Settle();
    }
  }
}

TEST_F(PolicyLauncherTest, ABatchWithoutPolicyOpensTheCriteriaWindow) {
  OpenLauncher("");
  EXPECT_EQ(screen_->ValueOf(kNom2202Dll), "Politica general de Criterios");
  EXPECT_TRUE(screen_->Find(kNom2202Policy)->hidden());
  // Different from the 9901 set in GLO, so the checks below prove that the choice made here
  // reached the criteria window.
  ASSERT_EQ(screen_->Type(std::string(kNom2202Concept), "9902"), "");
  screen_->Press(std::string(kNom2202Accept));
  ASSERT_NE(screen_->TopWindow(), nullptr);
  EXPECT_TRUE(screen_->FindWindow("Novedades segun Criterios") != nullptr);
  // The launcher and the criteria window share a title. The days field is what shows that the
  // criteria window is the one open.
  EXPECT_NE(screen_->Find(std::string(kWinNvCritDays)), nullptr);
  // The criteria window shows the concept the launcher chose.
  EXPECT_EQ(Clip(screen_->ValueOf("?GLO:CONCEPTO")), "9902");
  EXPECT_EQ(Clip(screen_->ValueOf("?CPT:DESCRIPCION")), "Prueba dos");
  screen_->CloseTopWindow();
  screen_->Settle();
  // Closing the criteria window once must end the launcher too.
  EXPECT_TRUE(screen_->WindowTitles().empty());
}

}  // namespace
}  // namespace koru

namespace koru {
namespace {

TEST_F(PolicyLauncherTest, AClerkWithoutRightsMayLookButNotStartARun) {
  // The rights are stored per process, so the criteria window and the launcher each need a row.
  // All rights are 0 for the subject CONS, the one used to sign in below.
  for (const char* key : {"vepa:winNvCrit", "Vepa:Nom2202"})
    Sql(std::string(
            "INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) VALUES ('NOMINA', "
            "'CONS', '") +
        key + "', 0, 0, 0, 0)");
  SignIn("CONSULTA", "CONS");
  const std::string refused = "El usuario no tiene derechos para generar novedades - Revise";
  // Unattended: one log line, nothing written.
  EXPECT_EQ(Unattended("N", 100), (std::vector<std::string>{refused}));
  // The criteria window opens and refuses the run.
  OpenWindow();
  // A value is typed so that the missing rights, and not the missing value, are what stops the
  // run.
  ASSERT_EQ(screen_->Type("?LOC:VALOR", "100"), "");
  screen_->Press(std::string(kWinNvCritAccept));
  EXPECT_EQ(AnswerAll(), (std::vector<std::string>{refused}));
  // The refusal leaves the window open, so it is closed by hand before the launcher is tried.
  screen_->CloseTopWindow();
  screen_->Settle();
  // So does the launcher, for the general policy as for a specific one.
  OpenLauncher("");
  ASSERT_NE(screen_->TopWindow(), nullptr);
  screen_->Press(std::string(kNom2202Accept));
  EXPECT_EQ(AnswerAll(), (std::vector<std::string>{refused}));
  EXPECT_EQ(screen_->TopWindow()->title, "Novedades segun Criterios");
  screen_->CloseTopWindow();
  screen_->Settle();
  EXPECT_TRUE(Novelties().empty());
  EXPECT_TRUE(ControlRows().empty());
}

}  // namespace
}  // namespace koru
