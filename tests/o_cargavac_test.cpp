// The vacation-day service: the classes and day counts of vacation rows
// against a window, the total rows of a load and of a recount, the
// pending-base rule, and the 117-byte result record.
#include "generation/o_cargavac.h"

#include <gtest/gtest.h>

#include <optional>

#include "fixtures/module_fixture.h"
#include "fixtures/test_database.h"
#include "frame/process_log.h"
#include "host/lib/schema_setup.h"
#include "model/vac.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

// Takes year, month, day and reorders them for DateFromParts, which wants month, day, year. The
// result is a plain day number, so the row tables below can use 0 as "date not set".
int32_t D(int year, int month, int day) { return DateFromParts(month, day, year); }

// The stored width of a field of the result record.
int StoredWidth(const Field& f) {
  // The fixed-width types have a constant size; the others, such as the text fields, take the size
  // they were declared with. IND_DINERO, for one, adds 2, which moves DIAS_DIN from offset 7 to 9.
  switch (f.type()) {
    case FieldType::kByte:
      return 1;
    case FieldType::kShort:
    case FieldType::kUShort:
      return 2;
    case FieldType::kLong:
    case FieldType::kDate:
    case FieldType::kTime:
      return 4;
    case FieldType::kReal:
      return 8;
    default:
      return f.size();
  }
}

// Guards the byte layout of the result record. A field added, moved or resized shifts the offset
// of those after it, so the comparison names the place where the layout breaks.
TEST(VacationDayRecordTest, ResultRecordKeepsItsOffsets) {
  model::GQVAC r;
  std::vector<std::pair<std::string, int>> layout;
  int offset = 0;
  // An offset is the sum of the widths before it, with no padding: PROCESO takes 1 byte, so the
  // four-byte ANO starts at 1 and CNS at 5.
  for (const Field* f : r.fields()) {
    layout.emplace_back(f->name(), offset);
    offset += StoredWidth(*f);
  }
  EXPECT_EQ(layout,
            (std::vector<std::pair<std::string, int>>{
                {"PROCESO", 0},   {"ANO", 1},       {"CNS", 5},      {"IND_DINERO", 7}, {"DIAS_DIN", 9},
                {"F_I", 13},      {"F_F", 17},      {"F_SAL_R", 21}, {"F_REG_R", 25},   {"IND_VAC", 29},
                {"DIAS_VAC", 31}, {"DIAS_P", 35},   {"DIAS_T", 39},  {"ESTADO", 47},    {"ANOP", 49},
                {"MESP", 54},     {"PRDP", 57},     {"W_VAC", 60},   {"DIAS_VR", 61},   {"DIASLIQ", 69},
                {"DIASVAC", 77},  {"DIASVACQ", 85}, {"DIASREG", 93}, {"DIASANT", 101},  {"DIASDSP", 109}}));
  // The offsets alone would not notice a change in the width of the last field. DIASDSP starts at
  // 109 and takes 8, giving 117.
  EXPECT_EQ(offset, static_cast<int>(model::GQVAC::kWidth));
}

// One row for the VAC table, with defaults that let a case name just what matters to it. A date of
// 0 is not stored at all, and `cns` tells apart the rows of the same employee and year.
struct VacationRow {
  const char* state;
  int32_t leaves = 0, back = 0;
  double vacation_days = 0;
  const char* money = "";
  double money_days = 0;
  int16_t cns = 1;
};

// Holds the records the service reads, the queue it fills and what its two hooks report. The queue
// is built on `out`, so reading a row overwrites that one buffer, and `out` has to be declared
// before `result`.
class VacationDayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = db.Connect();
    ASSERT_TRUE(conn);
    std::string error;
    ASSERT_TRUE(CreateSchema(*conn, &error)) << error;
    emp.EMPLEADO = "E1";
    emp.TIPO_VAC = "GEN";
    // Starting point for each test: the pending-base rule is "N" and, with a blank origin, is
    // taken from this record and not from the vacation table. A blank MODO_VAC leaves exact mode
    // off.
    cnm.BAS_PEN_V = "N";
    vsy.ORIGEN_BAS_PEN = "";
    vsy.MODO_VAC = "";
  }
  void AddVacation(const VacationRow& v) {
    model::VAC vac;
    vac.Clear();
    vac.EMPLEADO = "E1";
    vac.ANO = 2023;
    vac.CNS = v.cns;
    vac.ESTADO = v.state;
    // An unset date is skipped, so the field keeps its cleared value.
    if (v.leaves) vac.F_SAL_R = v.leaves;
    if (v.back) vac.F_REG_R = v.back;
    vac.DIAS_VAC = v.vacation_days;
    vac.IND_DINERO = v.money;
    vac.DIAS_DIN = v.money_days;
    // These dates and ANOP are the same for every row. They take no part in the day counts; tests
    // find them again in F_I, F_F and ANOP of the result.
    vac.F_ID = D(2023, 3, 1);
    vac.F_FD = D(2023, 3, 5);
    vac.ANOP = "2023";
    ErrorStatus add_status;
    FileManager file(*conn, vac, add_status);
    ASSERT_EQ(file.Insert(), kLevelBenign) << add_status.file_message();
  }
  // Calls the service with the fixture's records as they stand, so a test sets them first. The
  // queue is not emptied here: a recount needs the rows of the load before it, while a load
  // replaces what it finds.
  void Run(const VacationDayRequest& request) {
    VacationDayCaller caller{*conn,
                             emp,
                             cnm,
                             vsy,
                             tva,
                             glo,
                             [&](std::string_view line) { trace.emplace_back(line); },
                             [&](const ErrorStatus& s, std::string_view statement) {
                               stops.push_back(s.file_message() + " | " + std::string(statement));
                             }};
    O_CARGAVAC(caller, result, request);
  }
  // Loads row `i` of the result into its buffer.
  const model::GQVAC& Row(size_t i) {
    // Rows count from 1. The returned reference is always to `out`, so finish the checks on one
    // row before asking for another; an older reference then shows the newer row.
    EXPECT_TRUE(result.Get(i));
    return out;
  }

  testing::TestDatabase db;
  std::unique_ptr<Connection> conn;
  model::EMP emp;
  model::CNM cnm;
  model::VSY vsy;
  model::TVA tva;
  model::GLO glo;
  model::GQVAC out;
  Queue result{out};
  std::vector<std::string> trace, stops;
};

TEST_F(VacationDayTest, RowsAreClassifiedAndCountedAgainstTheWindow) {
  struct Case {
    const char* name;
    VacationRow row;
    int32_t first, last;
    const char* mode;
    int32_t period_days;
    const char* pending_base;
    // The class expected in W_VAC. The same dates can give different classes: leaving on February
    // 10 after a January window is 5 for a granted row with pending base, 4 for a taken one in
    // exact mode, and 0 for a taken one when exact mode is off.
    std::optional<int> klass;  // nullopt: the row is left out
    // Expected DIASLIQ, DIASVACQ and DIASREG. In each row that is kept, `vacq` is `period_days`
    // minus `worked`, so it goes negative when the period is 0. `reg` repeats `vacq` for class 3
    // and is 0 for the other classes.
    double worked, vacq, reg;
    const char* vacation_mode = "";  // VSY:MODO_VAC
  };
  const int32_t feb1 = D(2023, 2, 1), feb28 = D(2023, 2, 28), jan1 = D(2023, 1, 1), jan31 = D(2023, 1, 31);
  // Counts include both ends. A return on January 25 leaves 25 to 31, 7 calendar days, but 30 - 25
  // + 1 = 6 in 30-day mode. February gives 28 or 30 in the same way. Leaving on January 10 and
  // returning on the 20th gives 9 days before and 12 after. Mode "C " with a trailing blank still
  // means 30-day, a lower-case "c" does not.
  const std::vector<Case> cases{
      {"granted, leaves the day after, 30-day",
       {"1", D(2023, 3, 1), D(2023, 3, 20), 15},
       feb1,
       feb28,
       "C",
       0,
       "N",
       2,
       30,
       -30,
       0},
      {"granted, leaves the day after, calendar",
       {"1", D(2023, 3, 1), D(2023, 3, 20), 15},
       feb1,
       feb28,
       "",
       0,
       "N",
       2,
       28,
       -28,
       0},
      {"lower-case c counts calendar days",
       {"1", D(2023, 3, 1), D(2023, 3, 20), 15},
       feb1,
       feb28,
       "c",
       0,
       "N",
       2,
       28,
       -28,
       0},
      {"taken, returns within, 30-day",
       {"2", D(2022, 12, 20), D(2023, 1, 25), 20},
       jan1,
       jan31,
       "C ",
       30,
       "N",
       3,
       6,
       24,
       24},
      {"taken, returns within, calendar",
       {"2", D(2022, 12, 20), D(2023, 1, 25), 20},
       jan1,
       jan31,
       "",
       30,
       "N",
       3,
       7,
       23,
       23},
      {"taken, away the whole window",
       {"2", D(2022, 12, 20), D(2023, 2, 5), 20},
       jan1,
       jan31,
       "C",
       30,
       "N",
       1,
       0,
       30,
       0},
      {"taken, leaves within, pending base",
       {"2", D(2023, 1, 21), D(2023, 2, 5), 10},
       jan1,
       jan31,
       "",
       30,
       "S",
       4,
       20,
       10,
       0},
      {"granted, leaves after, pending base",
       {"1", D(2023, 2, 10), D(2023, 2, 25), 12.7},
       jan1,
       jan31,
       "C",
       30,
       "S",
       5,
       0,
       30,
       0},
      {"granted, leaves within and returns within",
       {"1", D(2023, 1, 10), D(2023, 1, 20), 8},
       jan1,
       jan31,
       "",
       0,
       "N",
       2,
       9 + 12,
       -21,
       0},
      {"taken, leaves after, exact mode",
       {"2", D(2023, 2, 10), D(2023, 2, 20), 8},
       jan1,
       jan31,
       "",
       30,
       "S",
       4,
       31,
       -1,
       0,
       "E"},
      {"taken, leaves after, pending base, not exact",
       {"2", D(2023, 2, 10), D(2023, 2, 20), 8},
       jan1,
       jan31,
       "",
       30,
       "S",
       0,
       0,
       30,
       0},
      {"taken, leaves after, exact mode, no pending base",
       {"2", D(2023, 2, 10), D(2023, 2, 20), 8},
       jan1,
       jan31,
       "",
       30,
       "N",
       1,
       0,
       30,
       0,
       "E"},
      {"cancelled",
       {"3", D(2023, 1, 10), D(2023, 1, 20), 8},
       jan1,
       jan31,
       "",
       30,
       "N",
       std::nullopt,
       0,
       0,
       0},
      {"no state", {"", D(2023, 1, 10), D(2023, 1, 20), 8}, jan1, jan31, "", 30, "N", std::nullopt, 0, 0, 0},
      {"paid in money",
       {"3", D(2023, 1, 10), D(2023, 1, 20), 8, "1", 6.5},
       jan1,
       jan31,
       "",
       30,
       "N",
       0,
       0,
       30,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs the table to itself, since a leftover row would change both the record count
    // and the total.
    ASSERT_TRUE(conn->Execute("DELETE FROM VAC"));
    AddVacation(c.row);
    cnm.BAS_PEN_V = c.pending_base;
    vsy.MODO_VAC = c.vacation_mode;
    // The fourth value is the action, 0 for a load; the fifth is the length of the period in days.
    Run({c.first, c.last, c.mode, 0, c.period_days});
    // A row that is left out still yields the total row, so the count never falls to 0.
    ASSERT_EQ(result.Records(), c.klass ? 2u : 1u);
    if (c.klass) {
      const model::GQVAC& r = Row(1);
      EXPECT_EQ(r.PROCESO.value(), model::GQVAC::kVacationRow);
      EXPECT_EQ(r.W_VAC.value(), *c.klass);
      EXPECT_DOUBLE_EQ(r.DIASLIQ.value(), c.worked);
      EXPECT_DOUBLE_EQ(r.DIASVACQ.value(), c.vacq);
      EXPECT_DOUBLE_EQ(r.DIASREG.value(), c.reg);
    }
    // The total is the last row. Reading it refills `out`, which the next check relies on; with a
    // single vacation row its DIASLIQ must equal that row's.
    EXPECT_EQ(Row(result.Records()).PROCESO.value(), model::GQVAC::kLoadTotal);
    EXPECT_DOUBLE_EQ(out.DIASLIQ.value(), c.klass ? c.worked : 0);
  }
}

// The second row has state "3", which would normally leave it out; the money mark "1" keeps it,
// with its state, its leave dates and its 8 vacation days blanked.
TEST_F(VacationDayTest, RowFieldsCarryWholeDaysAndMoneyRowsOnlyTheirMoneyPart) {
  AddVacation({"1", D(2023, 2, 10), D(2023, 2, 25), 12.7, "", 0, 1});
  AddVacation({"3", D(2023, 1, 10), D(2023, 1, 20), 8, "1", 6.5, 2});
  cnm.BAS_PEN_V = "S";
  Run({D(2023, 1, 1), D(2023, 1, 31), "C", 0, 30});
  ASSERT_EQ(result.Records(), 3u);
  const model::GQVAC& granted = Row(1);
  EXPECT_EQ(granted.W_VAC.value(), 5);
  // DIAS_VAC drops the fraction, 12.7 to 12, without rounding up, while DIAS_VR keeps the exact
  // figure.
  EXPECT_EQ(granted.DIAS_VAC.value(), 12);
  EXPECT_DOUBLE_EQ(granted.DIAS_VR.value(), 12.7);
  EXPECT_EQ(granted.F_SAL_R.value(), D(2023, 2, 10));
  EXPECT_EQ(granted.ESTADO.value(), "1");
  EXPECT_EQ(granted.F_I.value(), D(2023, 3, 1));
  EXPECT_EQ(granted.ANOP.value(), "2023");
  const model::GQVAC& money = Row(2);
  EXPECT_EQ(money.W_VAC.value(), 0);
  EXPECT_EQ(money.CNS.value(), 2);
  EXPECT_EQ(money.ESTADO.value(), "");
  EXPECT_EQ(money.F_SAL_R.value(), 0);
  EXPECT_EQ(money.F_REG_R.value(), 0);
  EXPECT_EQ(money.DIAS_VAC.value(), 0);
  // Money days lose their fraction too: 6.5 becomes 6.
  EXPECT_EQ(money.DIAS_DIN.value(), 6);
  EXPECT_EQ(money.IND_DINERO.value(), "1");
  EXPECT_EQ(money.F_F.value(), D(2023, 3, 5));
  // The rule in force is also left in the global record, here copied from CNM because the origin
  // is blank.
  EXPECT_EQ(glo.BAS_PEN_V.value(), "S");
}

TEST_F(VacationDayTest, TotalRowSumsTheRowsAndCarriesNothingElse) {
  AddVacation({"2", D(2022, 12, 20), D(2023, 1, 10), 20, "", 0, 1});  // class 3: 22 days back
  AddVacation({"1", D(2023, 1, 25), D(2023, 2, 5), 9, "", 0, 2});     // class 2: 24 days before leaving
  // DIASANT and DIASDSP are measured from this change date: the return on the 10th lies 5 days
  // before it and the departure on the 25th lies 10 days after.
  glo.W_F_CAMBIO = D(2023, 1, 15);
  glo.F_SAL_R = D(2023, 1, 25);
  Run({D(2023, 1, 1), D(2023, 1, 31), "", 0, 30});
  ASSERT_EQ(result.Records(), 3u);
  EXPECT_DOUBLE_EQ(Row(1).DIASANT.value(), 5);   // change date 5 days after the return
  EXPECT_DOUBLE_EQ(Row(2).DIASDSP.value(), 10);  // departure 10 days after the change date
  EXPECT_DOUBLE_EQ(Row(2).DIASVAC.value(), 9);
  const model::GQVAC& total = Row(3);
  EXPECT_EQ(total.PROCESO.value(), model::GQVAC::kLoadTotal);
  // The return on the 10th leaves 10 to 31, 22 days; the departure on the 25th leaves 1 to 24, 24
  // days.
  EXPECT_DOUBLE_EQ(total.DIASLIQ.value(), 22 + 24);
  EXPECT_DOUBLE_EQ(total.DIASVACQ.value(), (30 - 22) + (30 - 24));
  EXPECT_DOUBLE_EQ(total.DIASREG.value(), 30 - 22);
  // Just the granted row's 9 days: the 20 of the taken row do not enter DIASVAC.
  EXPECT_DOUBLE_EQ(total.DIASVAC.value(), 9);
  EXPECT_DOUBLE_EQ(total.DIASANT.value(), 5);
  EXPECT_DOUBLE_EQ(total.DIASDSP.value(), 10);
  // Fields that are not summed must come out cleared, not holding the values of the last vacation
  // row, since the total is written through the same buffer.
  EXPECT_EQ(total.ANO.value(), 0);
  EXPECT_EQ(total.W_VAC.value(), 0);
  EXPECT_EQ(total.ESTADO.value(), "");
  EXPECT_EQ(total.F_SAL_R.value(), 0);
}

TEST_F(VacationDayTest, RecountWalksTheRowsOfTheEarlierLoad) {
  AddVacation({"2", D(2022, 12, 20), D(2023, 1, 10), 20, "", 0, 1});  // class 3
  AddVacation({"1", D(2023, 1, 25), D(2023, 2, 5), 9, "", 0, 2});     // class 2
  const VacationDayRequest load{D(2023, 1, 1), D(2023, 1, 31), "", 0, 30};
  Run(load);
  ASSERT_EQ(result.Records(), 3u);
  struct Case {
    uint8_t class_filter;
    // With class 2 alone there is no earlier return to count from, so the days run from the
    // window's start, January 1 to 24. The closing repeat of filter 0 shows that the filtered
    // recounts left the loaded rows unchanged.
    double worked;
  };
  // Every row: from the return on the 10th to the departure on the 25th.
  // Class 3 only: from the 10th to the window's end, the last row being open.
  for (Case c : {Case{0, 15}, Case{3, 22}, Case{2, 24}, Case{0, 15}}) {
    SCOPED_TRACE(static_cast<int>(c.class_filter));
    VacationDayRequest recount = load;
    recount.action = 1;
    recount.class_filter = c.class_filter;
    Run(recount);
    // Four on every pass: a new recount total takes the place of the previous one and does not
    // pile up behind it.
    ASSERT_EQ(result.Records(), 4u);  // the rows, the load's total, the recount's total
    EXPECT_EQ(Row(1).W_VAC.value(), 3);
    EXPECT_EQ(Row(3).PROCESO.value(), model::GQVAC::kLoadTotal);
    EXPECT_DOUBLE_EQ(out.DIASLIQ.value(), 22 + 24);
    EXPECT_EQ(Row(4).PROCESO.value(), model::GQVAC::kRecountTotal);
    EXPECT_DOUBLE_EQ(out.DIASLIQ.value(), c.worked);
  }

  result.Free();  // nothing loaded: the recount's total alone, at 0
  Run({D(2023, 1, 1), D(2023, 1, 31), "", 1, 30});
  ASSERT_EQ(result.Records(), 1u);
  EXPECT_EQ(Row(1).PROCESO.value(), model::GQVAC::kRecountTotal);
  EXPECT_DOUBLE_EQ(out.DIASLIQ.value(), 0);
}

TEST_F(VacationDayTest, PendingBaseRuleComesFromTheVacationTableWhenTheSystemSaysSo) {
  ASSERT_TRUE(
      conn->Execute("INSERT INTO TVA (TIPO_VAC, DESCRIPCION, BAS_PEN_V) VALUES ('GEN', 'General', 'S')"));
  struct Case {
    const char* origin;
    const char* type;
    const char* rule;
  };
  // A blank origin takes the rule from CNM. "E", in either case and with trailing blanks, looks it
  // up in TVA by the employee's vacation type. "OTR" has no row there, so the rule ends up blank
  // and does not fall back to CNM's "N".
  for (Case c : {Case{"", "GEN", "N"}, Case{"E", "GEN", "S"}, Case{"e ", "GEN", "S"}, Case{"E", "OTR", ""}}) {
    SCOPED_TRACE(std::string(c.origin) + c.type);
    vsy.ORIGEN_BAS_PEN = c.origin;
    emp.TIPO_VAC = c.type;
    // A value no case expects, so a rule that was never written cannot pass for a result.
    glo.BAS_PEN_V = "X";
    Run({D(2023, 1, 1), D(2023, 1, 31), "", 0});
    EXPECT_EQ(glo.BAS_PEN_V.value(), c.rule);
    ASSERT_EQ(result.Records(), 1u);
  }
}

TEST_F(VacationDayTest, TraceLinesAndARefusedStatement) {
  AddVacation({"1", D(2023, 1, 10), D(2023, 1, 20), 8});
  // The seventh value switches the trace on.
  Run({D(2023, 1, 1), D(2023, 1, 31), "", 0, 0, 0, 1});
  // A granted row is counted at its classification and again for its days.
  const std::vector<std::string> once{"diasLIQ$ 9 VAC:F_SAL_R 10.01.2023 In:F_Inicial 01.01.2023",
                                      "diasLIQ$ 21 VAC:F_REG_R 20.01.2023 In:F_Final 31.01.2023"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(trace, twice);
  trace.clear();
  Run({D(2023, 1, 1), D(2023, 1, 31), "", 0});
  EXPECT_TRUE(trace.empty());

  // Without its table the service's SELECT fails, which is how the test reaches the stop hook.
  ASSERT_TRUE(conn->Execute("DROP TABLE VAC"));
  Run({D(2023, 1, 1), D(2023, 1, 31), "", 0});
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_NE(stops[0].find("SELECT * FROM VAC  WHERE  VAC.EMPLEADO = 'E1' ORDER BY VAC.ANO,VAC.CNS"),
            std::string::npos);
  ASSERT_EQ(result.Records(), 1u);  // still the total row
  EXPECT_EQ(Row(1).PROCESO.value(), model::GQVAC::kLoadTotal);
}

}  // namespace
}  // namespace koru

namespace koru {
namespace {

// Runs the service from a procedure inside a module, with the module's own hooks in place of the
// recording lambdas used above.
class VacationDayModuleTest : public testing::ModuleFixture {};

// The module's hooks: trace lines reach the process log, and a refused
// statement is shown as the stop message while the caller still gets its
// total row.
TEST_F(VacationDayModuleTest, TraceGoesToTheProcessLogAndARefusalToTheStopMessage) {
  // Clears the employee's rows first, so the expected 2 is the row inserted below plus the total.
  Sql("DELETE FROM VAC WHERE EMPLEADO = 'E1'");
  Sql("INSERT INTO VAC (EMPLEADO, ANO, CNS, ESTADO, F_SAL_R, F_REG_R, DIAS_VAC) VALUES ('E1', 2023, 1, '2', "
      "'2022-12-20', '2023-01-25', 20)");
  size_t rows = 0;
  bool drop = false;
  // Registered once and opened twice. `rows` and `drop` are captured by reference, so the test can
  // switch the second run to the failing path and read the count after each.
  module_->procedures().Register("Prueba:CargaVac", [&](ThreadContext& thread, const ProcedureArgs&) {
    model::EMP emp;
    model::CNM cnm;
    model::VSY vsy;
    model::TVA tva;
    emp.EMPLEADO = "E1";
    // Both hooks start empty; UseModuleHooks fills them in before the service is called.
    VacationDayCaller caller{*thread.connection(), emp, cnm, vsy, tva, module_->GLO, {}, {}};
    UseModuleHooks(*module_, thread, caller);
    // Dropped on the connection the service is about to use, so the refused statement is the
    // service's own SELECT.
    if (drop) thread.connection()->Execute("DROP TABLE VAC");
    model::GQVAC out;
    Queue result(out);
    O_CARGAVAC(caller, result, {DateFromParts(1, 1, 2023), DateFromParts(1, 31, 2023), "C", 0, 30, 0, 1});
    rows = result.Records();
  });
  Open("Prueba:CargaVac");
  EXPECT_EQ(rows, 2u);
  auto log = ReadProcessLog(module_->process_log());
  ASSERT_FALSE(log.empty());
  // The last trace line holds the 30-day count from the return: 30 - 25 + 1 = 6.
  EXPECT_EQ(Clip(log.back()), " calendario C Regreso diasLIQ$ 6");

  drop = true;
  // Announced before Open, because the message appears while the procedure is running.
  screen_->ExpectMessage("File System Error", kButtonOk);
  Open("Prueba:CargaVac");
  EXPECT_EQ(rows, 1u);
}

}  // namespace
}  // namespace koru
