// The conversion of liquidated movement into novelties: each option on one
// employee's movement, the carried-over novelties (also when source and
// target are one period), the run's outcomes, a run stopped half-way, and the
// window: its checks, a whole run from "Aceptar", and the payroll context
// that stays as it was.
#include "generation/mlq_nvn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "frame/process_log.h"
#include "generation/convierte_mlq.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

// Answers the run as a clerk who never cancels, unless told to stop at an
// employee.
class ScriptedHost : public ConversionHost {
 public:
  // Counts the employee first and then compares, so with stop_at_ 3 the third call answers false.
  // With 0 the run is never stopped, because the count is at least 1 by then.
  bool Progress(int, const std::string&) override { return ++employees_ != stop_at_; }
  // Keeps each report. True ends the run, false lets it go on as if the refused statement had
  // found no rows.
  bool EndOnError(const std::string& report) override {
    reports_.push_back(report);
    return end_on_error_;
  }
  bool end_on_error_ = false;
  int stop_at_ = 0;
  int employees_ = 0;
  std::vector<std::string> reports_;
};

class ConversionTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    // One employee of a payroll of the test's own, with the movement of
    // November 2026: a salary, overtime, a deduction, a row of value 0 and
    // a concept that is not in the concept table.
    Sql("INSERT INTO EMP (EMPLEADO, DOCTO_IDENT, APELLIDO, NOMBRE, TIPO_NOM, CLASE_NOM, ESTADO, CCOSTO, "
        "DATO_EMP) VALUES ('E1', 'E1', 'ALFA', 'ANA', 'T1', '01', 'R', 'CC1', 'D1')");
    // Each line is concept, hours, value. Concepts 0040 (value 0) and 9999 (not in the table)
    // appear in no expected result below, so both must be dropped.
    Movement("E1",
             {{"0001", 120, 1250.4}, {"0010", 10, 200}, {"0720", 0, 40}, {"0040", 0, 0}, {"9999", 1, 50}});
    // Grouping "GT" holds one concept at 50 percent, so grouping both filters the movement and
    // scales it.
    Sql("INSERT INTO CAD (AGRUPACION, CONCEPTO, PORCENT) VALUES ('GT', '0010', 50)");
  }

  struct Line {
    const char* concepto;
    double horas, valor;
  };
  // Writes into the fixed period that Request names as its source. An employee given here needs a
  // row in EMP of payroll T1 as well.
  void Movement(const std::string& employee, const std::vector<Line>& lines) {
    for (const Line& l : lines)
      Sql("INSERT INTO MLQ (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, VALOR) VALUES "
          "('T1', '01', '2026', '11', '01', '" +
          employee + "', '" + l.concepto + "', " + std::to_string(l.horas) + ", " + std::to_string(l.valor) +
          ")");
  }
  // Per-concept settings live in CVR as name and text value, and override the run's options for
  // that concept.
  void Variable(const std::string& concept_code, const std::string& variable, const std::string& value) {
    Sql("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES ('" + concept_code + "', '" + variable + "', '" +
        value + "')");
  }

  // Every request writes batch 77. Only the target month changes: 12 normally, or 11 when source
  // and target are to be one period.
  static ConversionRequest Request(bool same_period = false) {
    ConversionRequest r;
    r.source = {"T1", "01", "2026", "11", "01"};
    r.target = {"T1", "01", "2026", same_period ? "11" : "12", "01", "77"};
    r.f_fin_h = DateFromParts(12, 15, 2026);
    return r;
  }

  ConversionResult Convert(const ConversionRequest& request, ScriptedHost& host) {
    // Starts as kFailed so that a procedure that never reached the conversion cannot look like a
    // success.
    ConversionResult result = ConversionResult::kFailed;
    // The conversion needs a ThreadContext, so it runs inside a procedure. The lambda captures
    // locals by reference, which relies on Open returning only after the procedure has ended.
    module_->procedures().Register("Prueba:Convertir", [&](ThreadContext& t, const ProcedureArgs&) {
      result = CONVIERTE_MLQ(*module_, t, request, host);
    });
    Open("Prueba:Convertir");
    return result;
  }

  // The batch's novelties as "concept value hours operation", sorted.
  std::vector<std::string> Batch(const std::string& envio = "77") {
    auto conn = db_.Connect();
    auto stmt = conn->Prepare(
        "SELECT CONCEPTO, VALOR, HORAS, OPERACION FROM NVN WHERE TIPO_NOM = 'T1' AND ENVIO = '" + envio +
        "'");
    std::vector<std::string> rows;
    // A statement that could not be prepared gives an empty list, so tests expecting no rows also
    // check TEV with a second query.
    while (stmt && stmt->Next() == Statement::Step::kRow) {
      char text[96];
      // The value comes before the hours here, the other way round than in Line: 120 hours worth
      // 1250.4 read "0001 1250.40 120.00 2".
      std::snprintf(text, sizeof text, "%s %.2f %.2f %s", Clip(ValueToText(stmt->Column(0))).c_str(),
                    ValueToNumber(stmt->Column(1)), ValueToNumber(stmt->Column(2)),
                    Clip(ValueToText(stmt->Column(3))).c_str());
      // Clip removes the blank left by an empty operation, so a novelty not marked as additional
      // ends after its hours.
      rows.push_back(Clip(text));
    }
    // The query asks for no order, so sorting makes the comparison independent of how rows come
    // back.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  bool LogHas(const std::string& part) {
    for (const std::string& line : ReadProcessLog(module_->process_log()))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

// All cases share one database and one employee, and the loop resets what a case may have changed.
// A case gives its settings, its options and the complete batch, so an unexpected extra novelty
// fails as much as a missing one.
TEST_F(ConversionTest, EachOptionConvertsTheMovementAsItSays) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<void(ConversionOptions&)> options;
    std::vector<std::string> rows;  // sorted
    const char* log_part = nullptr;
    bool same_period = false;
  };
  auto none = [] {};
  const Case cases[] = {
      {"as liquidated",
       none,
       [](ConversionOptions&) {},
       {"0001 1250.40 120.00 2", "0010 200.00 10.00 2", "0720 40.00 0.00 2"}},
      // Factor 3: each novelty carries the change, twice the row.
      {"rate change",
       none,
       [](ConversionOptions& o) {
         // The factor is 6 / 2 = 3 and the novelty carries the difference: 1250.40 * (3 - 1) =
         // 2500.80. Hours follow the same rule, 120 * 2 = 240.
         o.rate_change = true;
         o.tasa_d = 2;
         o.tasa_h = 6;
       },
       {"0001 2500.80 240.00 2", "0010 400.00 20.00 2", "0720 80.00 0.00 2"}},
      // The deduction (type "1") lowers the net.
      {"net",
       none,
       [](ConversionOptions& o) {
         // 1250.40 + 200 - 40 = 1410.40, with hours 120 + 10 = 130. The single novelty goes to the
         // concept named here.
         o.net = true;
         o.net_concept = "0100";
       },
       {"0100 1410.40 130.00 2"}},
      {"net with a detailed concept",
       [this] { Variable("0010", "NVN:Detallado", "1"); },
       [](ConversionOptions& o) {
         // The detailed concept gets a novelty of its own and still counts in the net, which stays
         // at 1410.40 and 130 hours.
         o.net = true;
         o.net_concept = "0100";
       },
       {"0010 200.00 10.00 2", "0100 1410.40 130.00 2"}},
      {"grouping at 50 %",
       none,
       [](ConversionOptions& o) {
         // Only 0010 belongs to "GT": 200 becomes 100 and 10 hours become 5. The concepts outside
         // the grouping are left out altogether.
         o.grouping = true;
         o.agrupacion = "GT";
       },
       {"0010 100.00 5.00 2"}},
      {"equivalents",
       [this] { Variable("0001", "NVN:MlqCptEq", "0210"); },
       [](ConversionOptions& o) { o.equivalents = true; },
       {"0010 200.00 10.00 2", "0210 1250.40 120.00 2", "0720 40.00 0.00 2"},
       " Concepto Eq No Encontrado NVN:MlqCptEq ALFA se graba por el concepto Normal 0010"},
      {"hours not carried",
       none,
       [](ConversionOptions& o) { o.pass_hours = false; },
       {"0001 1250.40 0.00 2", "0010 200.00 0.00 2", "0720 40.00 0.00 2"}},
      {"additional off, one concept marks itself",
       [this] { Variable("0010", "NVN:Adicional", "s"); },
       [](ConversionOptions& o) { o.additional = false; },
       {"0001 1250.40 120.00", "0010 200.00 10.00 2", "0720 40.00 0.00"}},
      {"additional on, one concept unmarks itself",
       [this] { Variable("0720", "NVN:Adicional", "n"); },
       [](ConversionOptions&) {},
       {"0001 1250.40 120.00 2", "0010 200.00 10.00 2", "0720 40.00 0.00"}},
      {"rounding to 100",
       none,
       [](ConversionOptions& o) { o.rounding = "100"; },
       {"0001 1300.00 120.00 2", "0010 200.00 10.00 2", "0720 0.00 0.00 2"}},
      // p = 10: the salary is grossed up by 1 / 0.9, hours too.
      {"gross-up of a salary",
       [this] {
         // The share is stored in hundredths of a percent, so "1000" is 10 %. The type is given in
         // lower case with a trailing blank to show that neither matters.
         Variable("0001", "NVN:Porcent", "1000");
         Variable("0001", "NVN:TpAnticipo", "salario ");
       },
       [](ConversionOptions&) {},
       {"0001 1389.33 133.33 2", "0010 200.00 10.00 2", "0720 40.00 0.00 2"}},
      {"a share of 100 or more grosses nothing up",
       [this] {
         // "10000" is 100 %, for which the divisor 1 - p would be zero. The amounts stay as they
         // are and the log says why.
         Variable("0001", "NVN:Porcent", "10000");
         Variable("0001", "NVN:TpAnticipo", "SALARIO");
       },
       [](ConversionOptions&) {},
       {"0001 1250.40 120.00 2", "0010 200.00 10.00 2", "0720 40.00 0.00 2"},
       " Porcentaje NVN:Porcent de 100 o mas"},
      {"a share on another advance type keeps the amount",
       [this] {
         // The same 10 % as in the gross-up case, but only the advance type differs, and that
         // alone keeps 1250.40 from becoming 1389.33.
         Variable("0001", "NVN:Porcent", "1000");
         Variable("0001", "NVN:TpAnticipo", "FIJO");
       },
       [](ConversionOptions&) {},
       {"0001 1250.40 120.00 2", "0010 200.00 10.00 2", "0720 40.00 0.00 2"}},
      // Concept 0020 is carried over: its novelties of every batch of the
      // source period are copied with their hours, never additional.
      {"carried-over novelties",
       [this] {
         // Batches 01 and 02 show that the carry-over is not limited to one batch. Hours are
         // switched off for the run, yet these two rows keep their 2 and 1.
         Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, VALOR, "
             "HORAS, "
             "NUMERO) VALUES ('T1', '01', '2026', '11', '01', '01', 'E1', '0020', 300, 2, 1), "
             "('T1', '01', '2026', '11', '01', '02', 'E1', '0020', 150, 1, 1)");
       },
       [](ConversionOptions& o) { o.pass_hours = false; },
       {"0001 1250.40 0.00 2", "0010 200.00 0.00 2", "0020 150.00 1.00", "0020 300.00 2.00",
        "0720 40.00 0.00 2"}},
      // Source and target are one period: the overtime converted by the run
      // is not carried over again, only the novelty that was there.
      {"same period",
       [this] {
         // The two 0010 rows expected below differ in origin: 200.00 marked "2" comes from the
         // movement, 300.00 without a mark from batch 01. Carrying over the run's own output would
         // add a third.
         Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, VALOR, "
             "HORAS, "
             "NUMERO) VALUES ('T1', '01', '2026', '11', '01', '01', 'E1', '0010', 300, 3, 1)");
       },
       [](ConversionOptions&) {},
       {"0001 1250.40 120.00 2", "0010 200.00 10.00 2", "0010 300.00 3.00", "0720 40.00 0.00 2"},
       nullptr,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the settings of earlier cases but keeps the two variables that no case sets.
    Sql("DELETE FROM CVR WHERE CONCEPTO IN ('0001', '0010', '0720') AND VARIABLE_ <> 'Cpt:Ngrab' "
        "AND VARIABLE_ <> 'NVN:NVNAMLQ'");
    // Covers every batch of the payroll, so the source novelties of the carry-over cases go as
    // well as the converted batch.
    Sql("DELETE FROM NVN WHERE TIPO_NOM = 'T1'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = 'T1'");
    // Without a fresh log, LogHas could find a line written by an earlier case.
    ResetProcessLog(module_->process_log());
    // Runs after the deletions, which would otherwise remove the rows it has just inserted.
    c.setup();
    ConversionRequest request = Request(c.same_period);
    c.options(request.options);
    ScriptedHost host;
    EXPECT_EQ(Convert(request, host), ConversionResult::kPublished);
    EXPECT_TRUE(host.reports_.empty());
    EXPECT_EQ(Batch(), c.rows);
    if (c.log_part) {
      EXPECT_TRUE(LogHas(c.log_part)) << c.log_part;
    }
    const std::string target =
        "TIPO_NOM = 'T1' AND ENVIO = '77' AND MES = '" + std::string(c.same_period ? "11" : "12") + "'";
    // Numbered from 1 in the run's order; the control row holds the batch's totals.
    EXPECT_EQ(Column("SELECT MIN(NUMERO) FROM NVN WHERE " + target), std::vector<std::string>{"1"});
    // A novelty that is not additional must hold an empty operation, not NULL. Batch prints only
    // the text, so this is checked apart.
    EXPECT_EQ(
        Column("SELECT COUNT(*) FROM NVN WHERE " + target + " AND (OPERACION IS NULL OR F_P_LIQ IS NULL)"),
        std::vector<std::string>{"0"});
    // Exactly one control row, and its number equals the count of novelties, four in the net-free
    // "same period" case.
    EXPECT_EQ(
        Column("SELECT COUNT(*) FROM TEV WHERE " + target + " AND NUMERO = " + std::to_string(c.rows.size())),
        std::vector<std::string>{"1"});
  }
  // The employee's classification goes with every novelty.
  EXPECT_EQ(Column("SELECT DISTINCT CCOSTO || DATO_EMP FROM NVN WHERE TIPO_NOM = 'T1' AND ENVIO = '77'"),
            std::vector<std::string>{"CC1D1"});
}

TEST_F(ConversionTest, RunsThatWriteNothingSayWhy) {
  struct Case {
    const char* name;
    std::function<void(ConversionRequest&)> change;
    ConversionResult result;
    const char* log_line;
  };
  const Case cases[] = {
      {"no movement in the source period", [](ConversionRequest& r) { r.source.mes = "10"; },
       ConversionResult::kNoMovement, "No existe movimiento liquidado para el periodo"},
      {"every row outside the grouping",
       [](ConversionRequest& r) {
         // "ZZ" has no rows in CAD, so the movement is found but each row falls outside it. That
         // gives kNothingWritten instead of kNoMovement.
         r.options.grouping = true;
         r.options.agrupacion = "ZZ";
       },
       ConversionResult::kNothingWritten, "Envio 77 No generado - Revise"},
      {"a negative net",
       [](ConversionRequest& r) {
         // Grouping "GD" leaves only the deduction 0720, so the net is 0 - 40 = -40. Without the
         // grouping the net would be 1410.40 and would be written.
         r.options.net = true;
         r.options.net_concept = "0100";
         r.options.grouping = true;
         r.options.agrupacion = "GD";
       },
       ConversionResult::kNothingWritten, "Neto Negativo No Grabado -40"},
  };
  Sql("INSERT INTO CAD (AGRUPACION, CONCEPTO, PORCENT) VALUES ('GD', '0720', 100)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProcessLog(module_->process_log());
    ConversionRequest request = Request();
    c.change(request);
    ScriptedHost host;
    EXPECT_EQ(Convert(request, host), c.result);
    EXPECT_TRUE(LogHas(c.log_line)) << c.log_line;
    // Neither novelties nor a control row may remain, since a control row alone would describe a
    // batch that does not exist.
    EXPECT_TRUE(Batch().empty());
    EXPECT_EQ(Column("SELECT COUNT(*) FROM TEV WHERE TIPO_NOM = 'T1'"), std::vector<std::string>{"0"});
  }
}

TEST_F(ConversionTest, ARunStoppedHalfWayWritesNothing) {
  for (const char* e : {"E2", "E3", "E4"}) {
    Sql(std::string("INSERT INTO EMP (EMPLEADO, DOCTO_IDENT, APELLIDO, NOMBRE, TIPO_NOM, CLASE_NOM, ESTADO) "
                    "VALUES ('") +
        e + "', '" + e + "', 'ZETA', 'N', 'T1', '01', '')");
    Movement(e, {{"0001", 120, 900}});
  }
  ScriptedHost host;
  host.stop_at_ = 3;  // E1 and E2 are converted, then the clerk cancels
  EXPECT_EQ(Convert(Request(), host), ConversionResult::kStopped);
  // The count ends at the refusing call, so the run does not go on to ask about E4.
  EXPECT_EQ(host.employees_, 3);
  EXPECT_TRUE(Batch().empty());
  EXPECT_EQ(Column("SELECT COUNT(*) FROM TEV WHERE TIPO_NOM = 'T1'"), std::vector<std::string>{"0"});
  // The same batch can then be converted whole.
  ScriptedHost again;
  // Works only because the stopped run left nothing in batch 77. E1 gives three novelties and E2
  // to E4 one each, six in all.
  EXPECT_EQ(Convert(Request(), again), ConversionResult::kPublished);
  EXPECT_EQ(Batch().size(), 6u);
}

TEST_F(ConversionTest, ARefusedStatementEndsTheRunOrCountsAsNoRows) {
  // Renaming the table makes the first count of the movement fail, which is a refused statement
  // and not an empty result.
  Sql("ALTER TABLE MLQ RENAME TO MLQ_APARTE");
  for (bool end : {true, false}) {
    SCOPED_TRACE(end ? "the clerk ends the run" : "the clerk goes on");
    ResetProcessLog(module_->process_log());
    ScriptedHost host;
    host.end_on_error_ = end;
    // Going on treats the failed count as zero, so the run ends as if the period had no movement.
    // Ending it gives kStopped.
    EXPECT_EQ(Convert(Request(), host), end ? ConversionResult::kStopped : ConversionResult::kNoMovement);
    ASSERT_EQ(host.reports_.size(), 1u);
    EXPECT_NE(host.reports_[0].find("SELECT COUNT(*) FROM MLQ"), std::string::npos) << host.reports_[0];
    // The "no movement" line belongs to the second outcome only. A run ended by the clerk must not
    // claim that the period is empty.
    EXPECT_EQ(LogHas("No existe movimiento liquidado para el periodo"), !end);
    EXPECT_TRUE(Batch().empty());
  }
  Sql("ALTER TABLE MLQ_APARTE RENAME TO MLQ");
}

TEST(ConversionRounding, RoundsToTheChosenUnitOnly) {
  struct Case {
    const char* code;
    double value, rounded;
  };
  // Halves go up: 12500.5 gives 12501 and 12550 gives 12600. In thousands, 12500.4 lies just above
  // the half and gives 13000. "No" and a blank code leave the value alone, and a trailing blank in
  // the code is ignored.
  for (const Case& c : {Case{"No", 12500.4, 12500.4}, Case{"1", 12500.5, 12501}, Case{"10", 12504.9, 12500},
                        Case{"100", 12550, 12600}, Case{"1000 ", 12500.4, 13000}, Case{"", 7.7, 7.7}}) {
    SCOPED_TRACE(c.code);
    EXPECT_DOUBLE_EQ(REDONDEO_VALOR(c.value, c.code), c.rounded);
  }
}

// The window over the demo company: payroll 01/01, whose first fortnight of
// December 2026 is liquidated, converted into the second fortnight.
class ConversionWindowTest : public testing::ModuleFixture {
 protected:
  // Fields ending in _H describe the target period and the others the source, so period 01 is
  // converted into 02 of the same month, as batch 02. Called before the window opens.
  void Context() {
    model::GLO& g = module_->GLO;
    g.TIPO_NOM = "01";
    g.CLASE_NOM = "01";
    g.ANO = "2026";
    g.MES = "12";
    g.PRD = "01";
    g.ENVIO = "02";
    g.TIPO_NOM_H = "01";
    g.CLASE_NOM_H = "01";
    g.ANO_H = "2026";
    g.MES_H = "12";
    g.PRD_H = "02";
  }
  // Returns the first column as text, so numbers are compared as strings. A query without rows
  // throws at at(0), which a COUNT never does.
  std::string Count(const std::string& query) { return Column(query).at(0); }
};

TEST_F(ConversionWindowTest, AcceptConvertsThePeriodAndLeavesTheContextAlone) {
  Context();
  Open(std::string(kMlqNvnProcedure));
  ASSERT_NE(screen_->FindWindow("Convertir Movimiento Liquidado en Novedades"), nullptr);
  // These defaults decide the result below: hours carried, novelties additional, no rounding and
  // no grouping or net.
  EXPECT_EQ(screen_->ValueOf("?LOC:PASAHORAS"), "1");
  EXPECT_EQ(screen_->ValueOf("?LOC:NVNADICIONAL"), "1");
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:REDONDEO")), "No");
  ASSERT_EQ(screen_->Press("?Button4"), "");
  screen_->Settle();
  EXPECT_TRUE(screen_->Messages().empty());
  EXPECT_TRUE(screen_->WindowTitles().empty());
  // With the defaults, each source row with a positive value becomes one novelty, so the expected
  // count is taken from the data instead of being fixed here.
  std::string expected = Count(
      "SELECT COUNT(*) FROM MLQ WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' "
      "AND PERIODO = '01' AND VALOR > 0");
  // With an empty source the comparisons below would hold at zero and prove nothing.
  EXPECT_NE(expected, "0");
  const std::string target =
      " WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' "
      "AND PERIODO = '02' AND ENVIO = '02'";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM NVN" + target), expected);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TEV" + target + " AND NUMERO = " + expected), "1");
  // The context is the source period, as before "Aceptar"; the target keys
  // stay for the next opening.
  EXPECT_EQ(Clip(module_->GLO.PRD.value()), "01");
  EXPECT_EQ(Clip(module_->GLO.PRD_H.value()), "02");

  // The batch now holds novelties of the target period: a second run is refused.
  Open(std::string(kMlqNvnProcedure));
  // Announced before the press that brings it up. The unchanged count afterwards shows that the
  // refused run neither added to the batch nor replaced it.
  screen_->ExpectMessage("Envio 02 ya generado - Revise", kButtonOk);
  ASSERT_EQ(screen_->Press("?Button4"), "");
  screen_->Settle();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM NVN" + target), expected);
}

TEST_F(ConversionWindowTest, ChecksRefuseTheRunBeforeTheLogIsTouched) {
  struct Case {
    const char* name;
    std::function<void(model::GLO&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"a blank batch", [](model::GLO& g) { g.ENVIO = ""; }, "Diligencie Campos de la Pantalla"},
      {"a blank target period", [](model::GLO& g) { g.PRD_H = ""; }, "Diligencie Campos de la Pantalla"},
      {"a target period not in the calendar", [](model::GLO& g) { g.PRD_H = "07"; },
       "Periodo A no Encontrado - Revise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the complete context each time, so every case has just the one wrong field it
    // names.
    Context();
    c.change(module_->GLO);
    // A marker in the log: a run that had started would have reset it or written after it, so
    // finding it as the last line shows that the check came first.
    module_->AddLogLine("linea anterior");
    Open(std::string(kMlqNvnProcedure));
    screen_->ExpectMessage(c.message, kButtonOk);
    ASSERT_EQ(screen_->Press("?Button4"), "");
    screen_->Settle();
    EXPECT_TRUE(screen_->WindowTitles().empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NVN WHERE ENVIO = '02'"), "0");
    std::vector<std::string> log = ReadProcessLog(module_->process_log());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "linea anterior");
  }
}

TEST_F(ConversionWindowTest, AClerkWithoutRightsCannotStartTheRun) {
  // A rights row with every right at 0 still lets this clerk open the window, but "Aceptar" is
  // disabled.
  Sql("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) "
      "VALUES ('NOMINA', 'CONS', 'Vepa:MLQ_NVN', 0, 0, 0, 0)");
  SignIn("CONSULTA", "CONS");
  Context();
  Open(std::string(kMlqNvnProcedure));
  ASSERT_NE(screen_->FindWindow("Convertir Movimiento Liquidado en Novedades"), nullptr);
  EXPECT_NE(screen_->Press("?Button4"), "");  // disabled
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM NVN WHERE ENVIO = '02'"), "0");

  SignIn("VISITA", "VISI");  // refused: the window never opens
  Open(std::string(kMlqNvnProcedure));
  EXPECT_EQ(screen_->FindWindow("Convertir Movimiento Liquidado en Novedades"), nullptr);
}

TEST_F(ConversionWindowTest, TheNetShowsItsConceptAndExcludesEquivalents) {
  Open(std::string(kMlqNvnProcedure));
  // Looks the control up anew each time and reads its state under the session lock, because the
  // window's own thread changes it.
  auto hidden = [&](const char* label) {
    Control* c = screen_->Find(label);
    auto lock = module_->session().Lock();
    return c->hidden();
  };
  EXPECT_TRUE(hidden("?loc:concepto"));
  EXPECT_TRUE(hidden("?loc:tasad"));
  // The press ticks the net: its concept field appears and the equivalents option goes away, as
  // one summed novelty has no concept of its own to translate.
  ASSERT_EQ(screen_->Press("?LOC:NETO"), "");
  EXPECT_FALSE(hidden("?loc:concepto"));
  EXPECT_TRUE(hidden("?LOC:CPTEQ"));
  // The second press unticks the net and brings the equivalents back, so the exclusion lasts only
  // while the net is chosen.
  ASSERT_EQ(screen_->Press("?LOC:NETO"), "");
  EXPECT_FALSE(hidden("?LOC:CPTEQ"));
  ASSERT_EQ(screen_->Press("?LOC:CGHTASA"), "");
  EXPECT_FALSE(hidden("?loc:tasad"));
  ASSERT_EQ(screen_->CloseTopWindow(), "");
}

}  // namespace
}  // namespace koru
