// The payroll services of the liquidation library over small named data sets
// on the engine under test: salary history, absences, accumulated and
// liquidated bases, vacation-return tables, currency conversion, the
// employee's vacations in the period, and the per-concept variable reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "fixtures/test_database.h"
#include "host/lib/schema_setup.h"
#include "model/cad.h"
#include "model/cpr.h"
#include "model/cvr.h"
#include "model/hsl.h"
#include "model/ine.h"
#include "model/mlq.h"
#include "model/mndc.h"
#include "model/trv.h"
#include "model/vac.h"
#include "platform/data/file_manager.h"
#include "platform/dufe/concept_variables.h"
#include "platform/dufe/leervsv.h"
#include "platform/dufe/o_basenv.h"
#include "platform/dufe/o_cnshsl.h"
#include "platform/dufe/o_conper.h"
#include "platform/dufe/o_fcthsl.h"
#include "platform/dufe/o_lastday.h"
#include "platform/dufe/o_prdact.h"
#include "platform/dufe/o_revape.h"
#include "platform/dufe/o_salpro.h"
#include "platform/dufe/o_tabimp.h"
#include "platform/dufe/o_vacaci.h"
#include "platform/dufe/polsalariomnd.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

// Runs the payroll services against rows that each test inserts for itself, mostly as tables of
// cases with the expected answer beside the input. The base fixture connects, creates the schema
// and offers helpers to add rows and build an employee buffer; the grouping fixture calls that
// set-up first and then adds periods and movement. Where a bulk reader exists beside a
// one-question service, both get the same question and must agree. The calendar test needs no
// database. Dates go through D, which takes year, month, day and reorders them for DateFromParts.
int32_t D(int year, int month, int day) { return DateFromParts(month, day, year); }

// The set-up loads no demo data, so the amounts and day counts expected below can be worked out
// from the rows a test adds.
class PayrollServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = db.Connect();
    ASSERT_TRUE(conn);
    std::string error;
    ASSERT_TRUE(CreateSchema(*conn, &error)) << error;
  }
  // Adds the buffer as a new row.
  void Add(Record& record) {
    // A status of its own keeps the insert's outcome out of the fixture's `status`, which the
    // services under test receive. A failed insert returns from this helper only; the calling test
    // carries on, already marked as failed.
    ErrorStatus add_status;
    FileManager file(*conn, record, add_status);
    ASSERT_EQ(file.Insert(), kLevelBenign) << add_status.file_message();
  }
  // The employee buffer with `code` in it.
  const model::EMP& Employee(const char* code) {
    // One shared buffer is cleared and refilled on each call, so a returned reference shows the
    // latest employee asked for. Only the code is set: a service called with it gets no payroll
    // type or class.
    emp.Clear();
    emp.EMPLEADO = code;
    return emp;
  }
  model::EMP emp;
  testing::TestDatabase db;
  std::unique_ptr<Connection> conn;
  ErrorStatus status;
};

// The row in force is the one with the latest date not after the day asked for. On 15 March 2023
// E1 has the undated row and the January one behind it and June still ahead, so the answer is
// 1000. A day of 0 sets no limit and gives June's 1500.
TEST_F(PayrollServicesTest, SalaryHistoryLoadsTheRowInForce) {
  struct Row {
    const char* employee;
    int32_t since;
    double salary;
  };
  for (Row r : {Row{"E1", 0, 500}, Row{"E1", D(2023, 1, 1), 1000}, Row{"E1", D(2023, 6, 1), 1500},
                Row{"E2", D(2023, 6, 1), 700}, Row{"E2", D(2023, 6, 1), 750}}) {
    model::HSL hsl;
    hsl.Clear();
    hsl.EMPLEADO = r.employee;
    // An undated row keeps the field as Clear leaves it instead of storing a date.
    if (r.since) hsl.F_SALARIO = r.since;
    hsl.TPSALARIO = "F";
    hsl.SALARIO = r.salary;
    // Every row goes in with 0 here, including the two of E2 that share a date, and each insert
    // must still succeed.
    hsl.CNSHSL = 0;
    Add(hsl);
  }
  struct Case {
    const char* employee;
    int32_t as_of;
    uint8_t answer;
    double salary;
  };
  for (Case c : {Case{"E1", D(2023, 3, 15), 0, 1000}, Case{"E1", D(2023, 6, 1), 0, 1500},
                 Case{"E1", 0, 0, 1500}, Case{"E1", D(2022, 12, 1), 0, 500},  // the undated row is the oldest
                 Case{"E2", D(2023, 7, 1), 0, 750},  // a tie goes to the row added last
                 Case{"E2", D(2023, 5, 31), 1, 0}, Case{"E9", 0, 1, 0}}) {
    SCOPED_TRACE(std::string(c.employee) + " " + std::to_string(c.as_of));
    model::HSL hsl;
    // A leftover salary shows that a search without result empties the buffer: E9 must end with a
    // null salary, not with 99.
    hsl.SALARIO = 99.0;
    EXPECT_EQ(O_CNSHSL(*conn, Employee(c.employee), c.as_of, hsl, status), c.answer);
    EXPECT_EQ(hsl.SALARIO.value(), c.salary);
    // A null salary also reads as 0 through value(), so the null flag is what tells "no row" from
    // a stored zero.
    EXPECT_EQ(hsl.SALARIO.is_null(), c.answer != 0);
  }
}

// Days are counted as a union, not added up per absence. The incapacities 5 to 10 and 8 to 12
// January cover 8 different days, although their lengths add up to 11.
TEST_F(PayrollServicesTest, AbsenceDaysCountEachDayOfTheWindowOnce) {
  auto incapacity = [&](int32_t from, int32_t to) {
    model::INE ine;
    ine.Clear();
    ine.EMPLEADO = "E1";
    ine.F_INI = from;
    ine.F_FIN = to;
    ine.CNSINE = 0;
    Add(ine);
  };
  // Both ends of an incapacity count as absent, unlike a vacation, whose second date is the day of
  // return and does not count.
  incapacity(D(2023, 1, 5), D(2023, 1, 10));
  incapacity(D(2023, 1, 8), D(2023, 1, 12));  // overlaps the first
  auto vacation = [&](int16_t cns, const char* state, int32_t leaves, int32_t back) {
    model::VAC vac;
    vac.Clear();
    vac.EMPLEADO = "E1";
    vac.ANO = 2023;
    vac.CNS = cns;
    vac.ESTADO = state;
    vac.F_SAL_R = leaves;
    vac.F_REG_R = back;
    Add(vac);
  };
  vacation(1, "2", D(2023, 1, 20), D(2023, 1, 25));  // away the 20th to the 24th
  vacation(2, "1", D(2023, 1, 26), D(2023, 1, 30));  // granted, not taken: no absence
  struct Case {
    const char* type;
    int32_t from, to;
    double days;
  };
  // E1 and E2 (who has no absence) work in payroll N 01.
  for (const char* code : {"E1", "E2"}) {
    model::EMP row;
    row.Clear();
    row.EMPLEADO = code;
    row.TIPO_NOM = "N";
    row.CLASE_NOM = "01";
    Add(row);
  }
  model::EMP e1, e2, moved;  // moved: E1 as read from another payroll
  // These buffers are handed to the reader and never inserted. They carry the payroll type and
  // class that Employee() leaves out, and `moved` disagrees with E1's stored row on the class.
  for (auto [row, code, clase] :
       {std::tuple{&e1, "E1", "01"}, std::tuple{&e2, "E2", "01"}, std::tuple{&moved, "E1", "02"}}) {
    row->Clear();
    row->EMPLEADO = code;
    row->TIPO_NOM = "N";
    row->CLASE_NOM = clase;
  }
  // Type letters combine in either order, case and trailing blanks do not matter, and an unknown
  // letter counts nothing. The window 9 to 21 January holds incapacity on the 9th to 12th and
  // vacation on the 20th and 21st, 4 + 2 = 6. A window that ends before it starts gives 0.
  for (Case c :
       {Case{"I", D(2023, 1, 1), D(2023, 1, 31), 8}, Case{"V", D(2023, 1, 1), D(2023, 1, 31), 5},
        Case{"IV", D(2023, 1, 1), D(2023, 1, 31), 13}, Case{"vi ", D(2023, 1, 1), D(2023, 1, 31), 13},
        Case{"IV", D(2023, 1, 9), D(2023, 1, 21), 6}, Case{"X", D(2023, 1, 1), D(2023, 1, 31), 0},
        Case{"IV", D(2023, 1, 31), D(2023, 1, 1), 0}, Case{"IV", D(2023, 2, 1), D(2023, 2, 28), 0}}) {
    SCOPED_TRACE(std::string(c.type) + " " + IsoDate(c.from) + " " + IsoDate(c.to));
    EXPECT_EQ(O_REVAPE(*conn, Employee("E1"), c.type, c.from, c.to, "AU", status), c.days);
    // The reader of a whole payroll answers the same, for windows inside the
    // one it read (which holds the 9th but not the 21st) and, asking the
    // service, outside it or for an employee read from another payroll.
    for (int32_t read_to : {D(2023, 12, 31), D(2023, 1, 9)}) {
      // With a reading that stops on 9 January, the incapacity case for the whole month must still
      // give 8; the days up to the 9th alone would give 5.
      AbsenceDaysReader reader(*conn, c.type, "N", "01", D(2023, 1, 1), read_to);
      EXPECT_EQ(reader.Read(e1, c.from, c.to, "AU", status), c.days);
      EXPECT_EQ(reader.Read(e2, c.from, c.to, "AU", status), 0);
      EXPECT_EQ(reader.Read(moved, c.from, c.to, "AU", status), c.days);
    }
  }
  std::vector<std::string> lines;
  // Each line is copied into a string, because a view does not own the text it points to.
  auto trace = [&](std::string_view line) { lines.emplace_back(line); };
  O_REVAPE(*conn, Employee("E1"), "V", D(2023, 1, 1), D(2023, 1, 31), "AU", status, trace);
  ASSERT_EQ(lines.size(), 1u);
  // The end shown is the 24th, the last day away, and not the stored return date of the 25th.
  EXPECT_EQ(lines[0], " O_REVAPE Empleado E1 Agrupacion AU Desde 20.01.2023 Hasta 24.01.2023");
  AbsenceDaysReader reader(*conn, "IV", "N", "01", D(2023, 1, 1), D(2023, 12, 31));
  lines.clear();
  EXPECT_EQ(reader.Read(e1, D(2023, 1, 9), D(2023, 1, 21), "AU", status, trace), 6);
  // There is one line per absence, cut to the window but not merged: the lines span 2 + 4 + 2 = 8
  // days, while the result is 6 because the 9th and 10th appear twice. The vacation not yet taken
  // leaves no line.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       " O_REVAPE Empleado E1 Agrupacion AU Desde 09.01.2023 Hasta 10.01.2023",
                       " O_REVAPE Empleado E1 Agrupacion AU Desde 09.01.2023 Hasta 12.01.2023",
                       " O_REVAPE Empleado E1 Agrupacion AU Desde 20.01.2023 Hasta 21.01.2023"}));
}

// Two periods of January and one of February, movement of two concepts of
// which only 0100 belongs to the grouping "Ag".
class GroupingBaseTest : public PayrollServicesTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since Add needs the open connection and the tables.
    PayrollServicesTest::SetUp();
    struct Period {
      const char* mes;
      const char* periodo;
      int32_t end;
    };
    // The periods get an end date and no start date, so the range tests below can go by the end
    // alone.
    for (Period p : {Period{"01", "01", D(2023, 1, 15)}, Period{"01", "02", D(2023, 1, 31)},
                     Period{"02", "01", D(2023, 2, 15)}}) {
      model::CPR cpr;
      cpr.Clear();
      cpr.TIPO_NOM = "N";
      cpr.CLASE_NOM = "01";
      cpr.ANO = "2023";
      cpr.MES = p.mes;
      cpr.PERIODO = p.periodo;
      cpr.F_FIN = p.end;
      Add(cpr);
    }
    model::CAD cad;
    cad.Clear();
    cad.AGRUPACION = "Ag";
    cad.CONCEPTO = "0100";
    Add(cad);
    struct Move {
      const char* employee;
      const char* clase;
      const char* mes;
      const char* periodo;
      const char* concepto;
      double valor, horas;
    };
    // The last three moves each differ from E1's own in one respect: concept, employee or class.
    // Counting any of them by mistake changes the totals expected below.
    for (Move m :
         {Move{"E1", "01", "01", "01", "0100", 100, 8}, Move{"E1", "01", "01", "02", "0100", 200, 16},
          Move{"E1", "01", "01", "02", "0100", 25, 2}, Move{"E1", "01", "02", "01", "0100", 400, 32},
          Move{"E1", "01", "01", "02", "0200", 50, 4}, Move{"E2", "01", "01", "02", "0100", 999, 99},
          Move{"E1", "02", "01", "02", "0100", 888, 88}}) {
      model::MLQ mlq;
      mlq.Clear();
      mlq.TIPO_NOM = "N";
      mlq.CLASE_NOM = m.clase;
      mlq.ANO = "2023";
      mlq.MES = m.mes;
      mlq.PERIODO = m.periodo;
      mlq.EMPLEADO = m.employee;
      mlq.CONCEPTO = m.concepto;
      mlq.VALOR = m.valor;
      mlq.HORAS = m.horas;
      // E1 has two moves of the same concept in the same period, 200 and 25; both go in with 0
      // here and both must be kept.
      mlq.CNSMLQ = 0;
      Add(mlq);
    }
  }
};

// A period counts whole when its end date lies in the range. All of January gives 100 + 200 + 25 =
// 325; starting on the 16th drops the period that ended on the 15th and leaves 225. For class 02
// the answer is 0 although a move of 888 exists, because the periods are looked up by class too.
TEST_F(GroupingBaseTest, AccumulatedAmountSumsThePeriodsEndingInTheRange) {
  struct Case {
    const char* grouping;
    const char* employee;
    const char* clase;
    int32_t from, to;
    double amount;
  };
  for (Case c : {Case{"Ag", "E1", "01", D(2023, 1, 1), D(2023, 1, 31), 325},
                 Case{"Ag", "E1", "01", D(2023, 1, 16), D(2023, 1, 31), 225},
                 Case{"Ag", "E1", "01", D(2023, 2, 1), D(2023, 2, 28), 400},
                 Case{"Ag", "E1", "01", D(2023, 3, 1), D(2023, 3, 31), 0},
                 Case{"Ag", "E1", "02", D(2023, 1, 1), D(2023, 1, 31), 0},  // no period of that class
                 Case{"", "E1", "01", D(2023, 1, 1), D(2023, 1, 31), 0},
                 Case{"Zz", "E1", "01", D(2023, 1, 1), D(2023, 1, 31), 0},
                 Case{"Ag", "E1", "01", D(2023, 1, 31), D(2023, 1, 1), 0}}) {
    SCOPED_TRACE(std::string(c.grouping) + " " + c.clase + " " + IsoDate(c.from));
    EXPECT_EQ(O_SALPRO(*conn, c.grouping, c.employee, "N", c.clase, c.from, c.to, status), c.amount);
    // The reader of a whole payroll answers the same, for ranges inside the
    // one it read and (asking the service) outside it.
    for (int32_t read_to : {D(2023, 12, 31), D(2023, 1, 20)}) {
      // The reader is opened for class 01 even when the case asks for 02, which makes that case a
      // question outside what was read.
      AccumulatedAmountReader reader(*conn, c.grouping, "N", "01", D(2023, 1, 1), read_to);
      EXPECT_EQ(reader.Read(c.employee, "N", c.clase, c.from, c.to, status), c.amount);
      // The same reader answers for a second employee straight after the first: E2's 999 must come
      // out unmixed with E1's amounts, and 0 for a grouping that has no concepts.
      EXPECT_EQ(reader.Read("E2", "N", "01", D(2023, 1, 1), D(2023, 1, 31), status),
                std::string(c.grouping) == "Ag" ? 999 : 0);
    }
  }
}

// Here the period comes from the year, month and number in `glo`, not from dates. For period 02
// the amount is 200 + 25 = 225 and the hours are 16 + 2 = 18; the 100 of period 01 stays out. An
// unknown employee, a blank grouping or a period without movement gives 0.
TEST_F(GroupingBaseTest, LiquidatedBaseOfThePeriodInForce) {
  model::GLO glo;
  glo.TIPO_NOM = "N";
  glo.CLASE_NOM = "01";
  glo.ANO = "2023";
  glo.MES = "01";
  glo.PRD = "02";
  EXPECT_EQ(O_BASENV(*conn, glo, "Ag", "E1", kBaseAmount, status), 225);
  EXPECT_EQ(O_BASENV(*conn, glo, "Ag", "E1", kBaseHours, status), 18);
  EXPECT_EQ(O_BASENV(*conn, glo, "Ag", "E3", kBaseAmount, status), 0);
  EXPECT_EQ(O_BASENV(*conn, glo, " ", "E1", kBaseAmount, status), 0);
  glo.PRD = "03";
  EXPECT_EQ(O_BASENV(*conn, glo, "Ag", "E1", kBaseAmount, status), 0);
}

// Both ends of a range belong to it, so 5 days still gives 1 and 30 days gives 2. A value between
// ranges, such as 5.5, matches no row and gives 0, which is also the stored verdict of the range 6
// to 15.
TEST_F(PayrollServicesTest, VacationReturnTableGivesTheVerdictOfTheRange) {
  struct Range {
    double from, to;
    uint8_t pays;
  };
  for (Range r : {Range{0, 5, 1}, Range{6, 15, 0}, Range{16, 30, 2}}) {
    model::TRV trv;
    trv.Clear();
    trv.TABLA = "T1";
    trv.DIAS_DESDE = r.from;
    trv.DIAS_HASTA = r.to;
    trv.PAGA = r.pays;
    Add(trv);
  }
  struct Case {
    const char* table;
    double days;
    uint8_t verdict;
  };
  // NaN compares false with every bound, so no range can hold it and the answer must be 0, as for
  // an unknown table.
  for (Case c : {Case{"T1", 3, 1}, Case{"T1", 5, 1}, Case{"T1", 5.5, 0}, Case{"T1", 10, 0}, Case{"T1", 30, 2},
                 Case{"T1", 31, 0}, Case{"T2", 3, 0}, Case{"", 3, 0},
                 Case{"T1", std::numeric_limits<double>::quiet_NaN(), 0}}) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.days));
    EXPECT_EQ(O_TABIMP(*conn, c.table, c.days, status), c.verdict);
  }
}

// The salary is multiplied by the latest rate of the exact type dated no later than the day asked
// for. On 20 January the blank type has only the rate of the 1st, so 1000 becomes 900; from
// February it is 950. A day of 0 sets no limit.
TEST_F(PayrollServicesTest, SalaryInAnotherCurrencyTakesTheLatestRateOfThePayrollsType) {
  struct Rate {
    int32_t date;
    const char* type;
    double rate;
  };
  for (Rate r : {Rate{D(2023, 1, 1), "", 0.9}, Rate{D(2023, 2, 1), "", 0.95}, Rate{D(2023, 1, 15), "B", 1.1},
                 Rate{D(2023, 1, 1), "Z", 0}}) {
    model::MNDC mndc;
    mndc.Clear();
    mndc.MONEDA_NOM = "EUR";
    mndc.MONEDA = "USD";
    mndc.FECHA = r.date;
    mndc.TIPOTASA = r.type;
    mndc.TASA = r.rate;
    Add(mndc);
  }
  struct Case {
    const char* currency;
    const char* type;
    int32_t as_of;
    uint8_t answer;
    double salary, rate;
  };
  // An answer of 1 means nothing was converted, and salary and rate keep their values. Type Z,
  // whose rate is 0, does not fall back on the blank type's 0.9. Asking for the payroll's own
  // currency succeeds without any rate row.
  for (Case c : {Case{"USD", "", D(2023, 1, 20), 0, 900, 0.9}, Case{"USD", "", D(2023, 3, 1), 0, 950, 0.95},
                 Case{"USD", "", 0, 0, 950, 0.95}, Case{"USD", "B", D(2023, 1, 20), 0, 1100, 1.1},
                 Case{"USD", "", D(2022, 12, 1), 1, 1000, 1},   // no rate yet
                 Case{"USD", "Z", D(2023, 1, 20), 1, 1000, 1},  // a rate of 0 converts nothing
                 Case{"GBP", "", D(2023, 1, 20), 1, 1000, 1}, Case{"EUR", "", D(2023, 1, 20), 0, 1000, 1}}) {
    SCOPED_TRACE(std::string(c.currency) + " " + c.type + " " + std::to_string(c.as_of));
    model::GLO glo;
    glo.SALARIO = 1000.0;
    glo.TASA = 1.0;
    glo.MONEDA = c.currency;
    glo.NOMTIPOTASA = c.type;
    EXPECT_EQ(POLSALARIOMND(*conn, glo, "EUR", c.as_of, status), c.answer);
    // Rates such as 0.9 have no exact binary form, so the products are compared with a small
    // tolerance.
    EXPECT_DOUBLE_EQ(glo.SALARIO.value(), c.salary);
    EXPECT_DOUBLE_EQ(glo.TASA.value(), c.rate);
  }
}

// Each vacation touching January gets a code in the queue: 1 away throughout, 2 leaves within the
// period, 3 comes back within it. Cancelled rows, rows paid in money and rows outside the period
// stay out.
TEST_F(PayrollServicesTest, VacationsOfThePeriodAreClassifiedPerRow) {
  struct Row {
    const char* employee;
    int16_t cns;
    const char* state;
    const char* money;
    int32_t leaves, back;
  };
  for (Row r : {Row{"E1", 1, "2", "", D(2022, 12, 10), D(2022, 12, 20)},  // before the period
                Row{"E1", 2, "2", "", D(2023, 1, 20), D(2023, 2, 10)},    // leaves within it
                Row{"E2", 1, "2", "", D(2022, 12, 20), D(2023, 1, 10)},   // comes back within it
                Row{"E2", 2, "1", "", D(2023, 1, 25), D(2023, 2, 5)},     // leaves within it
                Row{"E2", 3, "3", "", D(2023, 1, 2), D(2023, 1, 6)},      // cancelled
                Row{"E4", 1, "2", "", D(2022, 12, 15), D(2023, 2, 15)},   // away the whole period
                Row{"E4", 2, "2", "1", D(2023, 1, 2), D(2023, 1, 6)}}) {  // paid in money
    model::VAC vac;
    vac.Clear();
    vac.EMPLEADO = r.employee;
    vac.ANO = 2023;
    vac.CNS = r.cns;
    vac.ESTADO = r.state;
    vac.IND_DINERO = r.money;
    vac.F_SAL_R = r.leaves;
    vac.F_REG_R = r.back;
    Add(vac);
  }
  struct Case {
    const char* employee;
    uint8_t situation;
    int32_t leaves, back;
    std::vector<int> row_codes;
  };
  // With a single row, its situation and dates are copied to `glo`. E2 has two, so `glo` says
  // "several", its dates are 0, and the details are found in the queue alone, in the order 3, 2.
  for (const Case& c : {Case{"E1", kVacationLeaves, D(2023, 1, 20), D(2023, 2, 10), {2}},
                        Case{"E2", kVacationSeveral, 0, 0, {3, 2}}, Case{"E3", kVacationNone, 0, 0, {}},
                        Case{"E4", kVacationWholePeriod, D(2022, 12, 15), D(2023, 2, 15), {1}}}) {
    SCOPED_TRACE(c.employee);
    model::GLO glo;
    glo.F_INICIAL = D(2023, 1, 1);
    glo.F_FINAL = D(2023, 1, 31);
    // Leftover values must be overwritten even when nothing is found: E3 has no vacation and has
    // to end with "none" and empty dates.
    glo.W_VAC = 7;
    glo.F_SAL_R = 1;
    model::GLOQVAC row;
    Queue queue(row);
    O_VACACI(*conn, Employee(c.employee), glo, queue, row, status);
    EXPECT_EQ(glo.W_VAC.value(), c.situation);
    EXPECT_EQ(glo.F_SAL_R.value(), c.leaves);
    EXPECT_EQ(glo.F_REG_R.value(), c.back);
    std::vector<int> codes;
    // Queue positions start at 1, and Get brings the row into `row`, where the checks read it.
    for (size_t i = 1; i <= queue.Records(); ++i) {
      queue.Get(i);
      codes.push_back(row.W_VAC);
      EXPECT_EQ(row.EMPLEADO.value(), c.employee);
    }
    EXPECT_EQ(codes, c.row_codes);
  }
}

// These services work on plain values and buffers alone, so the test uses neither the fixture nor
// a connection.
TEST(PayrollCalendarServicesTest, LastDayPeriodConditionerWindowAndFactor) {
  struct LastDay {
    int32_t date;
    int32_t day;
  };
  // The year matters for February: 2024 is a leap year and gives 29, 2023 gives 28. An empty date
  // gives 0, not a day of some default month.
  for (LastDay c : {LastDay{D(2023, 2, 10), 28}, LastDay{D(2024, 2, 1), 29}, LastDay{D(2023, 4, 30), 30},
                    LastDay{D(2023, 12, 31), 31}, LastDay{0, 0}})
    EXPECT_EQ(O_LASTDAY(c.date), c.day) << c.date;

  struct Conditioner {
    const char* period;
    int32_t number;
    uint8_t paid;
  };
  // Number 0 sets no condition and pays even with a blank period. Otherwise the period is compared
  // as a number, so "2" and "02" both match 2, while blank or "A" matches no period.
  for (Conditioner c :
       {Conditioner{"02", 0, 1}, Conditioner{"02", 2, 1}, Conditioner{"2", 2, 1}, Conditioner{"02", 1, 0},
        Conditioner{"", 1, 0}, Conditioner{"A", 1, 0}, Conditioner{"", 0, 1}}) {
    model::GLO glo;
    glo.PRD = c.period;
    EXPECT_EQ(O_CONPER(glo, c.number), c.paid) << c.period << " " << c.number;
  }

  struct Window {
    int32_t first, last;
    const char* ano;
    const char* mes;
    int32_t f_i, f_f;
  };
  // Dates already in `glo` are taken as they are. Without a first date the window is the whole
  // month of `cpr`: 2024 and 02 give 1 to 29 February, and the last date that was present is
  // ignored. Reversed dates give an empty window and do not fall back on the month, although the
  // month is valid.
  for (Window c :
       {Window{D(2023, 1, 16), D(2023, 1, 31), "2023", "01", D(2023, 1, 16), D(2023, 1, 31)},
        Window{0, D(2023, 1, 31), "2024", "02", D(2024, 2, 1), D(2024, 2, 29)}, Window{0, 0, "", "", 0, 0},
        Window{0, 0, "2023", "13", 0, 0}, Window{D(2023, 1, 31), D(2023, 1, 1), "2023", "01", 0, 0}}) {
    model::CPR cpr;
    cpr.ANO = c.ano;
    cpr.MES = c.mes;
    model::GLO glo;
    glo.F_INICIAL = c.first;
    glo.F_FINAL = c.last;
    // The 5s stand for an earlier window, which must be cleared when no new one can be formed.
    glo.F_I = 5;
    glo.F_F = 5;
    O_PRDACT(cpr, glo);
    EXPECT_EQ(glo.F_I.value(), c.f_i) << c.ano << c.mes;
    EXPECT_EQ(glo.F_F.value(), c.f_f) << c.ano << c.mes;
  }

  EXPECT_EQ(O_FCTHSL("E1", "H01", "H"), 1.0);
  // With the second argument blank the third one decides: "F" gives a factor of 1, blank gives 0.
  EXPECT_EQ(O_FCTHSL("E1", "", "F"), 1.0);
  EXPECT_EQ(O_FCTHSL("E1", "", ""), 0.0);
}

TEST_F(PayrollServicesTest, ConceptVariableReaderAnswersAsTheServiceDoes) {
  // The stored values include a blank, a null and one of 50 characters, and two variables that
  // differ only in case, which are separate entries.
  ASSERT_TRUE(
      conn->Execute("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES ('0100', 'NVN:Debug', '1'), ('0100', "
                    "'NVN:Blank', ''),"
                    " ('0100', 'NVN:Null', NULL), ('0100', 'nvn:debug', 'x'), ('0200', 'NVN:Debug', '0'),"
                    " ('0100', 'NVN:Largo', '" +
                    std::string(50, 'L') + "')"));
  ConceptVariables reader;
  // One code carries a trailing blank and "0300" has no rows; neither makes the load fail.
  ASSERT_TRUE(reader.Load(*conn, {"0100", "0200 ", "0300"}, status)) << status.file_message();
  struct Case {
    const char* concept_code;
    const char* variable;
    const char* default_value;
  };
  const std::vector<Case> cases{
      {"0100", "NVN:Debug", "No"},     {"0100", "nvn:debug", "No"},
      {"0100  ", "NVN:Debug  ", "No"}, {"01009", "NVN:Debug", "No"},  // cut to the key's width
      {"0100", "NVN:Blank", "No"},     {"0100", "NVN:Null", "No"},
      {"0100", "NVN:Falta", "Ag"},     {"0100", "NVN:Largo", "No"},
      {"0200", "NVN:Debug", "No"},     {"0300", "NVN:Debug", "No"},
      {"", "NVN:Debug", "No"},         {"0100", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.concept_code) + "|" + c.variable);
    // Both calls take the default before the variable, the reverse of the order in Case. The
    // expected value is whatever the service answers, so key trimming, blanks, nulls and long
    // values must be treated alike in both.
    EXPECT_EQ(reader.Get(c.concept_code, c.default_value, c.variable),
              VARCPTGEN(*conn, c.concept_code, c.default_value, c.variable, status));
  }
  // Agreement alone would also hold if both were wrong, so a few answers are fixed here. A stored
  // blank counts as an answer and is not replaced by the default.
  EXPECT_EQ(reader.Get("0100", "No", "NVN:Debug"), "1");
  EXPECT_EQ(reader.Get("0100", "No", "NVN:Blank"), "");
  EXPECT_EQ(reader.Get("0400", "No", "NVN:Debug"), "No");  // not loaded

  // A run with more concepts than one statement takes: every part is read.
  std::vector<std::string> many;
  // The codes run from 5000 to 6199, and values are stored for the first, one in the middle and
  // the last, so a part left unread would lose at least its own value.
  for (int i = 0; i < 1200; ++i) many.push_back(std::to_string(5000 + i));
  ASSERT_TRUE(
      conn->Execute("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES ('5000', 'NVN:Debug', 'a'), ('5700', "
                    "'NVN:Debug', 'b'),"
                    " ('6199', 'NVN:Debug', 'c')"));
  ASSERT_TRUE(reader.Load(*conn, many, status));
  // The size counts the values found, 3, and not the 1200 codes asked for. It also shows that the
  // earlier load was replaced and not added to.
  EXPECT_EQ(reader.size(), 3u);
  EXPECT_EQ(reader.Get("5700", "No", "NVN:Debug"), "b");
  EXPECT_EQ(reader.Get("6199", "No", "NVN:Debug"), "c");
  EXPECT_EQ(reader.Get("0100", "No", "NVN:Debug"), "No");  // no longer loaded

  // Without the table the load reports failure and leaves a message in `status`, while reader and
  // service both still answer with the default.
  ASSERT_TRUE(conn->Execute("DROP TABLE CVR"));
  EXPECT_FALSE(reader.Load(*conn, {"0100"}, status));
  EXPECT_FALSE(status.file_message().empty());
  EXPECT_EQ(reader.Get("0100", "No", "NVN:Debug"), "No");
  EXPECT_EQ(VARCPTGEN(*conn, "0100", "No", "NVN:Debug", status), "No");
}

}  // namespace
}  // namespace koru
