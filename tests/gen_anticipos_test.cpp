// Koru:GenAnticipos over a small payroll of its own ("AN"): the amount of
// each advance type and share, the joining-day control, the February
// complement, the vacation situations, the incapacity extension control, the
// rounding codes, the unattended call through the hub, and a run cancelled
// half-way that writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixtures/command_line.h"
#include "fixtures/module_fixture.h"
#include "frame/process_log.h"
#include "model/ase.h"
#include "model/cad.h"
#include "model/cnm.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/cvr.h"
#include "model/emp.h"
#include "model/empb.h"
#include "model/empc.h"
#include "model/env.h"
#include "model/hsl.h"
#include "model/ine.h"
#include "model/mlq.h"
#include "model/nom.h"
#include "model/tnm.h"
#include "model/vac.h"
#include "model/vsv.h"
#include "platform/classlib/progress_window.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

// Takes year, month, day, while DateFromParts wants month, day, year; the dates in these tests are
// written in the order used here.
int32_t D(int year, int month, int day) { return DateFromParts(month, day, year); }

// Both figures stay 0 unless a row fills them. A novelty of value 0 is still a written row, which
// is why Check looks for the row itself before it compares any amount.
struct Novelty {
  double valor = 0;
  double horas = 0;
};

// The advance payroll: 30 days of 8 hours, 120 hours an advance of type
// SALARIO; one employee A1 on a fixed salary of 2 400 000 (10 000 an hour)
// since 2020; the advance concept 0900. The demo's own advance concepts are
// switched off, so only 0900 is generated.
class GenAnticiposTest : public testing::ModuleFixture {
 protected:
  // Builds the smallest payroll a run can work on: type, class, periods, concept and employee, all
  // under "AN". The concept gets no variables here, so a test calls Variables before a run that
  // should pay something.
  void SetUp() override {
    conn_ = db_.Connect();
    ASSERT_TRUE(conn_);
    // Removes the variable from every concept in the table; Variables later writes it back for
    // 0900 alone.
    Sql("DELETE FROM CVR WHERE VARIABLE_ = 'NVN:MnjAnticipos'");
    model::TNM tnm;
    tnm.Clear();
    tnm.TIPO_NOM = "AN";
    // 30 days of 8 hours make 240 hours, so a salary of 2 400 000 gives 2 400 000 / 240 = 10 000
    // an hour. Cases that pay the whole period expect those 240 hours.
    tnm.DIAS_P = 30;
    tnm.HRS_DIA = 8;
    tnm.HRS_ANTICIPO = 120;
    Add(tnm);
    model::NOM nom;
    nom.Clear();
    nom.TIPO_NOM = "AN";
    nom.CLASE_NOM = "AN";
    // With "C" a February counts as 30 days; the February test switches this value to "X" to see
    // the real days counted.
    nom.Calendario = "C";
    Add(nom);
    struct Period {
      const char* ano;
      const char* mes;
      int32_t first, last;
    };
    // November 2026 is the period Run uses by default, and October is the earlier month the MESANT
    // case reads. The two Februaries have 28 and 29 days, for the February test.
    for (Period p : {Period{"2026", "11", D(2026, 11, 1), D(2026, 11, 30)},
                     Period{"2026", "10", D(2026, 10, 1), D(2026, 10, 31)},
                     Period{"2023", "02", D(2023, 2, 1), D(2023, 2, 28)},
                     Period{"2024", "02", D(2024, 2, 1), D(2024, 2, 29)}}) {
      model::CPR cpr;
      cpr.Clear();
      cpr.TIPO_NOM = "AN";
      cpr.CLASE_NOM = "AN";
      cpr.ANO = p.ano;
      cpr.MES = p.mes;
      cpr.PERIODO = "01";
      cpr.F_INI = p.first;
      cpr.F_FIN = p.last;
      Add(cpr);
    }
    model::CPT cpt;
    cpt.Clear();
    cpt.CONCEPTO = "0900";
    cpt.DESCRIPCION = "Anticipo";
    cpt.TIPO = "1";
    Add(cpt);
    AddEmployee("A1", "Uno", D(2020, 1, 1), "F", "10");
    module_->ZEB.PROCESO_WEB = "Foxu.exe";  // unattended unless a test says otherwise
  }

  // Inserts one filled record through the file layer. The ASSERT leaves only this helper: a
  // refused insert marks the test as failed, with the table name and the file message, but the
  // calling test goes on.
  void Add(Record& record) {
    ErrorStatus status;
    FileManager file(*conn_, record, status);
    ASSERT_EQ(file.Insert(), kLevelBenign) << record.table() << ": " << status.file_message();
  }

  // Writes the employee and one salary row, in force since 2020 and the same 2 400 000 for
  // everybody. The tests pass "F" for a fixed salary and "H" for pay by the hour; a blank benefit
  // record leaves the salary row without one.
  void AddEmployee(const std::string& code, const std::string& surname, int32_t seniority,
                   const std::string& salary_type, const std::string& benefit_record) {
    model::EMP emp;
    emp.Clear();
    emp.EMPLEADO = code;
    emp.APELLIDO = surname;
    emp.NOMBRE = "Ana";
    emp.TIPO_NOM = "AN";
    emp.CLASE_NOM = "AN";
    emp.ESTADO = "";
    emp.F_ANTIGUEDAD = seniority;
    emp.CCOSTO = "CC1";
    emp.DIVISION = "D1";
    Add(emp);
    model::HSL hsl;
    hsl.Clear();
    hsl.EMPLEADO = code;
    hsl.F_SALARIO = D(2020, 1, 1);
    hsl.TPSALARIO = salary_type;
    hsl.SALARIO = 2'400'000;
    hsl.CNSEMPB = benefit_record;
    hsl.OTRAMND = 0;
    hsl.CNSHSL = 0;
    Add(hsl);
  }

  // The concept's variables for the next run, replacing the earlier ones.
  void Variables(const std::map<std::string, std::string>& variables) {
    // The batch is emptied along with the variables. A run on a batch already generated is
    // refused, so without these deletes the second case of a table-driven test would write
    // nothing.
    Sql("DELETE FROM CVR WHERE CONCEPTO = '0900'");
    Sql("DELETE FROM NVN WHERE TIPO_NOM = 'AN'");
    Sql("DELETE FROM TEV WHERE TIPO_NOM = 'AN'");
    // Defaults of every case: the concept handles advances and vacations are not checked. The
    // caller's entries are laid over them, so a case can turn the vacation check on by passing its
    // own NVN:RevVaca.
    std::map<std::string, std::string> all = {{"NVN:MnjAnticipos", "S"}, {"NVN:RevVaca", "N"}};
    for (const auto& [k, v] : variables) all[k] = v;
    for (const auto& [k, v] : all) {
      model::CVR cvr;
      cvr.Clear();
      cvr.CONCEPTO = "0900";
      cvr.VARIABLE_ = k;
      cvr.DATO = v;
      Add(cvr);
    }
  }

  // Replaces a variable held per user and company, unlike the concept variables above. The delete
  // goes by key alone, so after the call the key has just this one row, for user DEMO of company
  // 01.
  void UserVariable(const std::string& key, const std::string& value) {
    Sql("DELETE FROM VSV WHERE IDVARIABLE = '" + key + "'");
    model::VSV vsv;
    vsv.Clear();
    vsv.IDVARIABLE = key;
    vsv.COMPANIA = "01";
    vsv.USUARIO = "DEMO";
    vsv.TIPO = "Alfanumerica";
    vsv.VALOR = value;
    Add(vsv);
  }

  // Sets the globals the procedure reads for payroll, period and batch; they must be in place
  // before Open. Period "01" and batch "05" are fixed, and the queries of the tests look for that
  // batch.
  void Context(const std::string& ano, const std::string& mes) {
    model::GLO& g = module_->GLO;
    g.TIPO_NOM = "AN";
    g.CLASE_NOM = "AN";
    g.ANO = ano;
    g.MES = mes;
    g.PRD = "01";
    g.ENVIO = "05";
  }

  // One unattended run; the novelties of the batch by employee.
  std::map<std::string, Novelty> Run(const std::string& ano = "2026", const std::string& mes = "11") {
    // Reading the novelties straight after Open works because the unattended run needs no window.
    // With PROCESO_WEB blank, Open only shows the window and nothing is generated until "?OK" is
    // pressed.
    Context(ano, mes);
    Open("Koru:GenAnticipos");
    return Novelties();
  }

  // Reads batch 05 into a map by employee, without looking at concept or period. That is enough
  // because 0900 is the one concept generated and Variables empties the batch between cases; two
  // rows of one employee would leave only the last one read.
  std::map<std::string, Novelty> Novelties() {
    std::map<std::string, Novelty> out;
    // If the statement cannot be prepared the loop is skipped and the map comes back empty, the
    // same result as a run that wrote nothing.
    auto stmt =
        conn_->Prepare("SELECT EMPLEADO, VALOR, HORAS FROM NVN WHERE TIPO_NOM = 'AN' AND ENVIO = '05'");
    while (stmt && stmt->Next() == Statement::Step::kRow)
      out[Clip(ValueToText(stmt->Column(0)))] = {AsNumber(ValueToText(stmt->Column(1))),
                                                 AsNumber(ValueToText(stmt->Column(2)))};
    return out;
  }

  // The log keeps growing through a test. Callers either look at its last line or note its size
  // before a run and search only what was added.
  std::vector<std::string> Log() { return ReadProcessLog(module_->process_log()); }

  // The fixture's own connection, used to insert records, to read novelties back and to group the
  // mass insert of the cancelling test in one transaction.
  std::unique_ptr<Connection> conn_;
};

// What one case expects of A1: no novelty, or its value and hours.
struct Expect {
  // When this is false the other two figures are not looked at.
  bool written;
  double valor = 0;
  double horas = 0;
};
constexpr Expect kNone{false};

// A case that expects nothing fails if the employee has any row, even one of value 0, and shows
// that row's value. Otherwise the row must exist before it is read, and both figures are compared
// with a small tolerance because they come out of divisions.
void Check(const std::map<std::string, Novelty>& rows, const Expect& e, const std::string& employee = "A1") {
  auto it = rows.find(employee);
  if (!e.written) {
    EXPECT_EQ(it, rows.end()) << "value " << (it == rows.end() ? 0 : it->second.valor);
    return;
  }
  ASSERT_NE(it, rows.end());
  EXPECT_NEAR(it->second.valor, e.valor, 0.005);
  EXPECT_NEAR(it->second.horas, e.horas, 0.0001);
}

// Runs the generation once per case on the same stored data, changing only the variables of
// concept 0900, so a different result can come only from the type, the share or the switch under
// test.
TEST_F(GenAnticiposTest, EachAdvanceTypeTakesItsBaseAndShare) {
  // Benefit 300 000 in A1's record 10; association AS1 of 50 000; the
  // grouping Ag liquidated 800 000 and 80 hours this period and 700 000 in
  // October.
  model::EMPC empc;
  // The record number "10" has to equal the one SetUp gave A1 in its salary row; that is how the
  // fixed-salary employee reaches this benefit.
  empc.Clear();
  empc.EMPLEADO = "A1";
  empc.CNSEMPB = "10";
  empc.CONCEPTO = "B01";
  empc.VALOR = 300'000;
  empc.CALCULADO = "0";
  Add(empc);
  model::ASE ase;
  ase.Clear();
  ase.EMPLEADO = "A1";
  ase.ASOCIACION = "AS1";
  ase.CONCEPTO = "C01";
  ase.VALOR = 50'000;
  Add(ase);
  // Clears the grouping first, so that 0901 is its only concept and the sums are exactly the
  // amounts liquidated below.
  Sql("DELETE FROM CAD WHERE AGRUPACION = 'AgA'");
  model::CAD cad;
  cad.Clear();
  cad.AGRUPACION = "AgA";
  cad.CONCEPTO = "0901";
  Add(cad);
  // The two months carry different amounts so that the result tells which one was read: 800 000
  // for the period being paid, 700 000 for the month before it, which MESANT expects.
  for (auto [mes, valor] : {std::pair{"11", 800'000.0}, std::pair{"10", 700'000.0}}) {
    model::MLQ mlq;
    mlq.Clear();
    mlq.TIPO_NOM = "AN";
    mlq.CLASE_NOM = "AN";
    mlq.ANO = "2026";
    mlq.MES = mes;
    mlq.PERIODO = "01";
    mlq.EMPLEADO = "A1";
    mlq.CONCEPTO = "0901";
    mlq.VALOR = valor;
    mlq.HORAS = 80;
    mlq.CNSMLQ = 0;
    Add(mlq);
  }
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    Expect expect;
  };
  // The share is in hundredths of a percent: 5000 is 50 %, so 120 hours at 10 000 give 1 200 000
  // and then 600 000, while "50" is 0.5 %, or 6 000 and 0.6 hours. NVNC returns the part not
  // advanced, with its sign changed: 2500 of 800 000 leaves 75 %, so -600 000 and -60 of the 80
  // hours. For ASOCIACION the share cuts the value to 25 000 but the hours stay at 240.
  const std::vector<Case> cases = {
      {"salario, share unset", {{"NVN:TpAnticipo", "SALARIO"}}, {true, 1'200'000, 120}},
      {"salario, share 50", {{"NVN:TpAnticipo", "salario"}, {"NVN:Porcent", "50"}}, {true, 6'000, 0.6}},
      {"salario, share 5000", {{"NVN:TpAnticipo", "SALARIO"}, {"NVN:Porcent", "5000"}}, {true, 600'000, 60}},
      {"salariop", {{"NVN:TpAnticipo", "SALARIOP"}}, {true, 2'400'000, 240}},
      {"salarioi, share unset", {{"NVN:TpAnticipo", "SALARIOI"}}, kNone},
      {"salarioi, share 5000",
       {{"NVN:TpAnticipo", "SALARIOI"}, {"NVN:Porcent", "5000"}},
       {true, 1'200'000, 120}},
      {"beneficio", {{"NVN:TpAnticipo", "BENEFICIO"}, {"NVN:CptBenef", "B01"}}, {true, 300'000, 240}},
      {"beneficio missing", {{"NVN:TpAnticipo", "BENEFICIO"}, {"NVN:CptBenef", "B99"}}, {true, 0, 240}},
      {"asociacion",
       {{"NVN:TpAnticipo", "ASOCIACION"},
        {"NVN:CptAsc", "C01"},
        {"NVN:Asociacion", "AS1"},
        {"NVN:Porcent", "5000"}},
       {true, 25'000, 240}},
      {"nvn",
       {{"NVN:TpAnticipo", "NVN"}, {"NVN:AgrupBase", "AgA"}, {"NVN:Porcent", "5000"}},
       {true, 400'000, 40}},
      {"nvnc",
       {{"NVN:TpAnticipo", "NVNC"}, {"NVN:AgrupBase", "AgA"}, {"NVN:Porcent", "2500"}},
       {true, -600'000, -60}},
      {"nvn, blank grouping", {{"NVN:TpAnticipo", "NVN"}, {"NVN:AgrupBase", ""}}, kNone},
      {"fijo", {{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "250000"}}, {true, 250'000, 240}},
      {"fijo without amount", {{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "0"}}, kNone},
      {"mesant", {{"NVN:TpAnticipo", "MESANT"}, {"NVN:AgrupBase", "AgA"}}, {true, 700'000, 240}},
      {"no type", {}, {true, 0, 240}},
      {"origin N", {{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "1"}, {"Origen", "n"}}, kNone},
      {"npag s is not S",
       {{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "1"}, {"Npag", "s"}},
       {true, 1, 240}},
      {"npag S", {{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "1"}, {"Npag", "S"}}, kNone},
      {"other period's conditioner",
       {{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "1"}, {"NVN:N_Con_Per", "2"}},
       kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variables(c.variables);
    Check(Run(), c.expect);
  }
}

TEST_F(GenAnticiposTest, TheLatestBenefitRecordIsTheHighestNumber) {
  // A2 is paid by the hour, so the benefit record comes from EMPB: "10" is
  // later than "9", whatever their text order.
  AddEmployee("A2", "Dos", D(2020, 1, 1), "H", "");
  // The amounts tell the records apart: 500 means "10" was taken, while a comparison as text would
  // put "9" last and give 900.
  for (auto [record, valor] : {std::pair{"9", 900.0}, std::pair{"10", 500.0}}) {
    model::EMPB empb;
    empb.Clear();
    empb.EMPLEADO = "A2";
    empb.CNSEMPB = record;
    Add(empb);
    model::EMPC empc;
    empc.Clear();
    empc.EMPLEADO = "A2";
    empc.CNSEMPB = record;
    empc.CONCEPTO = "B01";
    empc.VALOR = valor;
    Add(empc);
  }
  Variables({{"NVN:TpAnticipo", "BENEFICIO"}, {"NVN:CptBenef", "B01"}});
  // A1 belongs to the same payroll and is processed too; the check names A2 because only that
  // employee has the two records.
  Check(Run(), {true, 500, 240}, "A2");
}

// Moves A1's seniority date through November and checks who is paid and how much under each
// control value.
TEST_F(GenAnticiposTest, TheJoiningDayControlPaysFromTheControlDay) {
  // A fixed 300 000 over the 30 days of November (240 hours), or over its
  // first half (15 days, 120 hours) under the half-period control.
  struct Case {
    const char* control;
    int day;
    Expect expect;
  };
  // Under "S" joining on the 4th still pays everything and the 5th pays nothing. Under "P" the
  // days from joining to the 15th count: joining on the 10th leaves 6 of 15 days, so 300 000 x 6 /
  // 15 = 120 000, and 6 x 8 = 48 hours. With no control only the period's last day is left out.
  const std::vector<Case> cases = {
      {"S", 4, {true, 300'000, 240}},
      {"S", 5, kNone},
      {"P", 1, {true, 300'000, 120}},
      {"P", 10, {true, 120'000, 48}},
      {"P", 16, kNone},
      {"", 29, {true, 300'000, 240}},
      {"", 30, kNone},  // joining on the period's last day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.day));
    Sql("UPDATE EMP SET F_ANTIGUEDAD = '" + IsoDate(D(2026, 11, c.day)) + "' WHERE EMPLEADO = 'A1'");
    Variables({{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "300000"}, {"NVN:CtlIngreso", c.control}});
    Check(Run(), c.expect);
  }
}

// The fixed amount is the same in every case, and only the hours show how many days were counted.
TEST_F(GenAnticiposTest, FebruaryCountsThirtyDaysOnACalendarPayroll) {
  struct Case {
    const char* ano;
    const char* mes;
    // A null pointer leaves the variable out of the table altogether, which is a different case
    // from writing "N".
    const char* paga_dias_feb;
    const char* calendario;
    double horas;
  };
  // 28 days x 8 are 224 hours and 29 x 8 are 232; filled up to 30 days they become 240. The
  // filling needs calendar "C" and stops with "N" in either letter case. November has 30 days
  // already and stays at 240.
  const std::vector<Case> cases = {
      {"2023", "02", nullptr, "C", 240}, {"2024", "02", nullptr, "C", 240}, {"2023", "02", "N", "C", 224},
      {"2024", "02", "n", "C", 232},     {"2023", "02", nullptr, "X", 224}, {"2026", "11", nullptr, "C", 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ano) + " " + (c.paga_dias_feb ? c.paga_dias_feb : "-") + " " + c.calendario);
    Sql(std::string("UPDATE NOM SET Calendario = '") + c.calendario + "' WHERE TIPO_NOM = 'AN'");
    std::map<std::string, std::string> vars = {
        {"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "300000"}, {"NVN:TpDiast", "P"}};
    if (c.paga_dias_feb) vars["NVN:PagaDiasFeb"] = c.paga_dias_feb;
    Variables(vars);
    Check(Run(c.ano, c.mes), {true, 300'000, c.horas});
  }
}

// Gives A1 a new set of leaves in each case and checks the part of a fixed 300 000 that is paid
// for the 30 days of November.
TEST_F(GenAnticiposTest, VacationSituationsDecideTheDayFactor) {
  // The return table VR1 of the demo: 0-5 days pays, 6-15 does not, 16-30 pays.
  struct Leave {
    // First day away and day of return; they go to F_SAL_R and F_REG_R.
    int32_t leaves, back;
  };
  struct Case {
    const char* name;
    std::vector<Leave> leaves;
    std::map<std::string, std::string> variables;
    Expect expect;
  };
  const int32_t oct20 = D(2026, 10, 20);
  // A return on the 11th leaves the 11th to the 30th, 20 days: 300 000 x 20 / 30 = 200 000 and 160
  // hours. With table VR1 the 11th falls in the band 6-15 and nothing is paid, while the 20th
  // falls in 16-30 and pays in full. With Nvn:FactDiasvac the same return is paid by days: 11 of
  // 30, so 110 000 and 88 hours.
  const std::vector<Case> cases = {
      {"away the whole period", {{oct20, D(2026, 12, 5)}}, {}, kNone},
      {"away, no check", {{oct20, D(2026, 12, 5)}}, {{"NVN:RevVaca", "n"}}, {true, 300'000, 240}},
      {"leaves on the 21st", {{D(2026, 11, 21), D(2026, 12, 10)}}, {}, {true, 100'000, 80}},
      {"back on the 11th", {{oct20, D(2026, 11, 11)}}, {}, {true, 200'000, 160}},
      {"back on the 11th, table refuses", {{oct20, D(2026, 11, 11)}}, {{"Nvn:TablaIRvac", "VR1"}}, kNone},
      {"back on the 20th, table pays",
       {{oct20, D(2026, 11, 20)}},
       {{"Nvn:TablaIRvac", "VR1"}},
       {true, 300'000, 240}},
      {"back on the 20th, table pays, by days",
       {{oct20, D(2026, 11, 20)}},
       {{"Nvn:TablaIRvac", "VR1"}, {"Nvn:FactDiasvac", "s"}},
       {true, 110'000, 88}},
      {"back on the 5th and leaves on the 21st",
       {{oct20, D(2026, 11, 5)}, {D(2026, 11, 21), D(2026, 12, 10)}},
       {},
       {true, 360'000, 288}},
      {"no vacation", {}, {}, {true, 300'000, 240}},
      // Paid up to the 15th: a departure on the 21st is after the paid part,
      // and pays no negative fraction; the day factor stays.
      {"leaves after the paid half",
       {{D(2026, 11, 21), D(2026, 12, 10)}},
       {{"NVN:CtlIngreso", "P"}},
       {true, 300'000, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves of the previous case would add to this one's, so they are removed first.
    Sql("DELETE FROM VAC WHERE EMPLEADO = 'A1'");
    // Numbers the leaves within the case, which keeps two leaves of the same employee and year
    // apart.
    int16_t cns = 1;
    for (const Leave& l : c.leaves) {
      model::VAC vac;
      vac.Clear();
      vac.EMPLEADO = "A1";
      vac.ANO = 2026;
      vac.CNS = cns++;
      vac.ESTADO = "2";
      vac.F_SAL_R = l.leaves;
      vac.F_REG_R = l.back;
      Add(vac);
    }
    // Turns on the vacation check that Variables leaves off by default; the case's own entries
    // come after it and can switch it off again with "n".
    std::map<std::string, std::string> vars = {
        {"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "300000"}, {"NVN:RevVaca", "S"}};
    for (const auto& [k, v] : c.variables) vars[k] = v;
    Variables(vars);
    Check(Run(), c.expect);
  }
}

// Each case stores a chain of incapacities and checks two things together: whether A1 is paid, and
// whether the log explains why not.
TEST_F(GenAnticiposTest, IncapacityChainsLongerThanTheThresholdKeepTheEmployeeOut) {
  struct Spell {
    // The third field is the first day of the original spell, not of the one just before: in "10 +
    // 8 + 8" both extensions point to 1 January. 0 marks a spell that continues nothing.
    int32_t first, last, continues;
  };
  const int32_t jan1 = D(2026, 1, 1);
  struct Case {
    const char* name;
    const char* threshold;
    std::vector<Spell> spells;
    bool out;
  };
  // Both ends of a spell count and the total must exceed the threshold: 20 days pass, 21 do not.
  // 10 + 8 + 8 = 26 is out and 10 + 8 = 18 is not. Two extensions of 12 days make 24 and are out
  // even without their first spell stored. Threshold 0 turns the control off, here for 60 days.
  // The spells end months before the November run and still count.
  const std::vector<Case> cases = {
      {"none", "20", {}, false},
      {"exactly 20 days", "20", {{jan1, D(2026, 1, 20), 0}}, false},
      {"21 days", "20", {{jan1, D(2026, 1, 21), 0}}, true},
      {"10 + 8 + 8",
       "20",
       {{jan1, D(2026, 1, 10), 0},
        {D(2026, 1, 11), D(2026, 1, 18), jan1},
        {D(2026, 1, 19), D(2026, 1, 26), jan1}},
       true},
      {"10 + 8", "20", {{jan1, D(2026, 1, 10), 0}, {D(2026, 1, 11), D(2026, 1, 18), jan1}}, false},
      {"extensions alone",
       "20",
       {{D(2026, 1, 11), D(2026, 1, 22), jan1}, {D(2026, 1, 23), D(2026, 2, 3), jan1}},
       true},
      {"control off", "0", {{jan1, D(2026, 3, 1), 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserVariable("Nvn:CtrolIncapac", c.threshold);
    Sql("DELETE FROM INE WHERE EMPLEADO = 'A1'");
    for (const Spell& s : c.spells) {
      model::INE ine;
      ine.Clear();
      ine.EMPLEADO = "A1";
      ine.F_INI = s.first;
      ine.F_FIN = s.last;
      // A first spell keeps the cleared date, so that it is not taken as an extension of another.
      if (s.continues) ine.FECHA_ANT = s.continues;
      ine.CNSINE = 0;
      Add(ine);
    }
    Variables({{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "300000"}});
    // Marks where this run's lines begin; an earlier case may have left the same message for A1 in
    // the log.
    size_t before = Log().size();
    auto rows = Run();
    Check(rows, c.out ? kNone : Expect{true, 300'000, 240});
    auto log = Log();
    bool logged = std::find(log.begin() + static_cast<long>(before), log.end(),
                            "Empleado NO LIQUIDADO POR CONTROL DE PRORROGAS A1") != log.end();
    EXPECT_EQ(logged, c.out);
  }
}

// One amount, 123 456.789, goes through each code, so the expected value shows the unit the code
// rounds to.
TEST_F(GenAnticiposTest, TheRoundingCodeRoundsTheValueOnly) {
  struct Case {
    const char* code;
    double valor;
  };
  // N, S and U round to the unit, D to tens, C to hundreds, M to thousands and T to two decimals.
  // "No" leaves the amount alone although it begins with N, so the whole code is compared and not
  // its first letter; "A" rounds nothing either.
  for (const Case& c :
       {Case{"N", 123'457}, Case{"s", 123'457}, Case{"U", 123'457}, Case{"D", 123'460}, Case{"C", 123'500},
        Case{"M", 123'000}, Case{"T", 123'456.79}, Case{"No", 123'456.789}, Case{"A", 123'456.789}}) {
    SCOPED_TRACE(c.code);
    Variables({{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "123456.789"}, {"NVN:Redondeo", c.code}});
    auto rows = Run();
    // Asked before the lookups below, because indexing the map with a missing key would add an
    // empty row.
    ASSERT_EQ(rows.count("A1"), 1u);
    // Tighter than the tolerance in Check: T gives 123 456.79 and an unrounded value 123 456.789,
    // just 0.001 apart, and 0.005 would accept one for the other.
    EXPECT_NEAR(rows["A1"].valor, c.valor, 0.0005);
    EXPECT_EQ(rows["A1"].horas, 240);  // hours are never rounded
  }
}

// Follows one batch through its outcomes in order: generated, refused as already taken, no concept
// to generate, and nothing to pay. Each step relies on the state the one before it left.
TEST_F(GenAnticiposTest, ARunWritesItsNoveltiesAndOneControlRowOrSaysWhyNot) {
  AddEmployee("A3", "Tres", D(2026, 11, 30), "F", "");  // joins on the last day: nothing
  AddEmployee("A4", "Cuatro", D(2020, 1, 1), "F", "");
  // A4 is left with a salary of 0, which costs a line in the log and no novelty, but does not stop
  // the run for A1.
  Sql("UPDATE HSL SET SALARIO = 0 WHERE EMPLEADO = 'A4'");
  Variables({{"NVN:TpAnticipo", "SALARIO"}});
  auto rows = Run();
  ASSERT_EQ(rows.size(), 1u);
  Check(rows, {true, 1'200'000, 120});
  // The control row holds the number of novelties in the batch: 1, since A3 and A4 got none.
  auto tev = Column("SELECT NUMERO FROM TEV WHERE TIPO_NOM = 'AN' AND ENVIO = '05'");
  EXPECT_EQ(tev, std::vector<std::string>{"1"});
  auto log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Empleado sin salario definido A4"), log.end());
  EXPECT_EQ(Column("SELECT NUMERO FROM NVN WHERE TIPO_NOM = 'AN'"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("SELECT CCOSTO FROM NVN WHERE TIPO_NOM = 'AN'"), std::vector<std::string>{"CC1"});

  // A second run on the taken batch: refused with its line, nothing added.
  Open("Koru:GenAnticipos");
  log = Log();
  EXPECT_EQ(log.back(), "Envio 05 ya generado - Revise Atencion");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN WHERE TIPO_NOM = 'AN'"), std::vector<std::string>{"1"});

  // No concept for advances: the line, and neither rows nor control row.
  Sql("DELETE FROM NVN WHERE TIPO_NOM = 'AN'");
  // The control row goes together with the novelties, so the next run meets a free batch and gets
  // as far as looking for concepts instead of stopping at the "ya generado" line.
  Sql("DELETE FROM TEV WHERE TIPO_NOM = 'AN'");
  Sql("DELETE FROM CVR WHERE CONCEPTO = '0900'");
  Open("Koru:GenAnticipos");
  log = Log();
  EXPECT_EQ(log.back(), "Conceptos No Manejan Anticipos Revise Variable NVN:MnjAnticipos");
  EXPECT_TRUE(Column("SELECT NUMERO FROM TEV WHERE TIPO_NOM = 'AN'").empty());

  // Nothing to pay: "No generado", no control row.
  Variables({{"NVN:TpAnticipo", "SALARIOI"}});
  Open("Koru:GenAnticipos");
  EXPECT_EQ(Log().back(), "Envio 05 No generado - Revise");
  EXPECT_TRUE(Column("SELECT NUMERO FROM TEV WHERE TIPO_NOM = 'AN'").empty());
}

TEST_F(GenAnticiposTest, AClerkWithoutRightsOrAPayrollWithoutHoursIsToldWhy) {
  Variables({{"NVN:TpAnticipo", "SALARIO"}});
  // The hourly salary is the salary divided by days x hours, here a division by zero. The run
  // takes it as 0 and says so in the log; the 120 advance hours do not depend on it and stay.
  Sql("UPDATE TNM SET DIAS_P = 0 WHERE TIPO_NOM = 'AN'");
  auto rows = Run();
  Check(rows, {true, 0, 120});  // no hourly salary, never an infinite one
  auto log = Log();
  EXPECT_NE(
      std::find(log.begin(), log.end(),
                "Tipo de nomina sin dias del periodo u horas por dia (TNM:DIAS_P, TNM:HRS_DIA): salario por "
                "hora 0 - Revise"),
      log.end());

  // An amount beyond any number: the novelty is refused with a line, never
  // stored, and the run writes no control row for it.
  Sql("UPDATE TNM SET DIAS_P = 30 WHERE TIPO_NOM = 'AN'");
  // The share 50000 is 500 %, so 1e308 x 5 goes past the largest double, about 1.8e308.
  Sql("UPDATE HSL SET SALARIO = 1e308 WHERE EMPLEADO = 'A1'");
  Variables({{"NVN:TpAnticipo", "SALARIOP"}, {"NVN:Porcent", "50000"}});
  EXPECT_TRUE(Run().empty());
  log = Log();
  EXPECT_EQ(log.back(), "Envio 05 No generado - Revise");
  // Only the start of the line is compared, as the reason follows it. It stands just before the
  // closing "No generado" line.
  EXPECT_EQ(log[log.size() - 2].rfind("Novedad no grabada: Empleado A1 Concepto 0900 ", 0), 0u)
      << log[log.size() - 2];
  EXPECT_TRUE(Column("SELECT NUMERO FROM TEV WHERE TIPO_NOM = 'AN'").empty());

  Variables({{"NVN:TpAnticipo", "SALARIO"}});
  // Takes every right on the procedure away, for all rows of the table that name it. The
  // unattended run answers with a log line, the desktop run further down with a message.
  Sql("UPDATE ZDE SET A_ADI = 0, A_MOD = 0, A_BOR = 0, A_VERONLY = 0 WHERE PROCESO = 'Koru:GenAnticipos'");
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(Log().back(), "El usuario no tiene derechos para generar anticipos - Revise");

  module_->ZEB.PROCESO_WEB = "";  // the desktop: the window opens, "Aceptar" refuses
  Open("Koru:GenAnticipos");
  screen_->ExpectMessage("El usuario no tiene derechos para generar anticipos", kButtonOk);
  // The expected message is set before this press, since the press is what brings it up. The
  // refusal leaves the window open, so the test closes it at the end.
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_TRUE(Novelties().empty());
  EXPECT_EQ(screen_->CloseTopWindow(), "");
}

TEST_F(GenAnticiposTest, TheEmployeeOfGenAnticiposEMPAloneIsTraced) {
  AddEmployee("A2", "Dos", D(2020, 1, 1), "F", "");
  // Written in lower case on purpose: it must still match employee A1.
  UserVariable("Koru:GenAnticiposEMP", "a1");
  Variables({{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "1000"}});
  size_t before = Log().size();
  // Both employees are paid; the variable chooses who is traced, not who is processed.
  EXPECT_EQ(Run().size(), 2u);
  auto log = Log();
  // Counts the lines added by this run that begin with the prefix; the exact counts below also
  // catch a trace written twice.
  auto starts = [&](const std::string& prefix) {
    return std::count_if(log.begin() + static_cast<long>(before), log.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(starts("----INICIA Debug para Empleado A1 Concepto 0900 NVN:MnjAnticipos S"), 1);
  EXPECT_EQ(starts("----INICIA Debug para Empleado A2"), 0);
  EXPECT_EQ(starts(" Graba Novedad 1000 Concepto 0900 Uno"), 1);
}

// Starts the generation from the hub with a text record instead of the globals, so Context is not
// called: payroll, period and batch must all come from the record.
TEST_F(GenAnticiposTest, TheHubsUnattendedAdvanceCallRunsTheGeneration) {
  model::ENV env;
  env.Clear();
  env.ENVIO = "05";
  env.DESCRIPCION = "Anticipos";
  env.AUTOMATICO = "N";
  Add(env);
  model::CNM cnm;
  cnm.Clear();
  cnm.CLASE_NOM = "AN";
  Add(cnm);
  Variables({{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "300000"}});
  // Fills with blanks to the fixed width; a longer text would be cut to it.
  auto pad = [](std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  };
  // Fixed positions: operation in 4 characters, payroll type in 4, class in 4, year in 4, then
  // month, period and batch in 2 each. These 22 characters are filled with blanks up to 66.
  std::string record = pad("14.0", 4) + pad("AN", 4) + pad("AN", 4) + pad("2026", 4) + "11" + "01" + "05";
  record.resize(66, ' ');
  Open("Vepa:Mno220", {record});
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_TRUE(screen_->Messages().empty());
  Check(Novelties(), {true, 300'000, 240});
  // The control row also holds the batch total, here equal to A1's single novelty.
  auto tev = Column("SELECT VALOR FROM TEV WHERE TIPO_NOM = 'AN' AND ENVIO = '05'");
  ASSERT_EQ(tev.size(), 1u);
  EXPECT_EQ(AsNumber(tev[0]), 300'000);
  auto log = Log();
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& l) {
                           return l.rfind("Para la Generacion de Anticipos KORU:GENANTICIPOS ", 0) == 0;
                         }),
            log.end());
}

// Answering Yes to the message ends the run and drops even the novelty already staged for A1.
// Answering No carries on, and both employees are written with their control row.
TEST_F(GenAnticiposTest, ARunEndedAtAStopMessageWritesNothing) {
  // A1 is staged first; A2, paid by the hour, needs the benefit records,
  // whose table is gone.
  AddEmployee("A2", "Zeta", D(2020, 1, 1), "H", "");
  Sql("DROP TABLE EMPB");
  module_->ZEB.PROCESO_WEB = "";
  struct Case {
    MessageButton answer;
    size_t written;
  };
  for (Case c : {Case{kButtonYes, 0}, Case{kButtonNo, 2}}) {
    SCOPED_TRACE(c.written);
    // Frees the batch for the second answer as well as setting the concept.
    Variables({{"NVN:TpAnticipo", "BENEFICIO"}, {"NVN:CptBenef", "B01"}});
    Context("2026", "11");
    Open("Koru:GenAnticipos");
    screen_->ExpectMessage("EMPB", c.answer);
    EXPECT_EQ(screen_->Press("?OK"), "");
    // The run has to finish before its rows are counted.
    ASSERT_TRUE(screen_->Settle());
    EXPECT_EQ(Novelties().size(), c.written);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM TEV WHERE TIPO_NOM = 'AN'"),
              std::vector<std::string>{c.written ? "1" : "0"});
  }
}

TEST_F(GenAnticiposTest, ARunCancelledHalfWayWritesNothing) {
  module_->ZEB.PROCESO_WEB = "";  // the desktop
  // One transaction for the 600 inserts instead of one for each. The many employees make the run
  // long enough for the cancel press to arrive while it is working.
  ASSERT_TRUE(conn_->Begin());
  for (int i = 0; i < 600; ++i) AddEmployee("M" + std::to_string(1000 + i), "Masa", D(2020, 1, 1), "F", "");
  ASSERT_TRUE(conn_->Commit());
  Variables({{"NVN:TpAnticipo", "FIJO"}, {"NVN:VlrAnticipoF", "1000"}});
  Context("2026", "11");
  Open("Koru:GenAnticipos");
  ASSERT_EQ(screen_->WindowTitles(), std::vector<std::string>{"Generacion de Anticipos"});
  // Starts the run without waiting for its end, so that the loop below can act while it is under
  // way.
  ASSERT_EQ(screen_->PressDuringRun("Generacion de Anticipos", "?OK"), "");
  // The progress window opens with the run and takes the press at a yield.
  std::string pressed;
  // An empty answer means the press was taken; until the progress window is there to take it the
  // call returns a text, and the loop tries again after a millisecond, 5000 times at most.
  for (int attempt = 0; attempt < 5000; ++attempt) {
    pressed = screen_->PressDuringRun("Generacion de Anticipos", kProgressCancelControl);
    if (pressed.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(pressed, "");
  ASSERT_TRUE(screen_->Settle());
  // COUNT returns a row even when nothing matches, hence "0" here, while the plain query on the
  // control table gives no rows.
  EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN WHERE TIPO_NOM = 'AN'"), std::vector<std::string>{"0"});
  EXPECT_TRUE(Column("SELECT NUMERO FROM TEV WHERE TIPO_NOM = 'AN'").empty());
  auto log = Log();
  EXPECT_NE(
      std::find(log.begin(), log.end(), "Generacion de Anticipos cancelada: no se grabo ninguna novedad"),
      log.end());
}

}  // namespace
}  // namespace koru

namespace koru {
namespace {

// The demo company's advance concepts over the second fortnight of December,
// called as the suite's web server calls the hub: `koru unattended` with 14.0.
class DemoAdvancesTest : public testing::ModuleFixture {};

// Runs the program as a separate command over the demo database, then checks its exit code, its
// output and the rows it left. Several concepts are generated here, so the rows are counted by
// condition and not read by employee.
TEST_F(DemoAdvancesTest, TheUnattendedCallWritesTheDemoAdvancesAndTheirControlRow) {
  // Same layout as the hub's record above: type "01" and class "01" padded to 4, year 2026, month
  // 12, period 02, batch 02, and blanks up to 66.
  std::string record = std::string("14.0") + "01  01  2026" + "12" + "02" + "02";
  record.resize(66, ' ');
  const std::string work = (folder_ / "cli").string();
  std::filesystem::create_directories(work);
  testing::Outcome ran =
      testing::Koru({"unattended", "--db", db_.location(), "--user", "DEMO", "--work", work, record});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out.rfind("Para la Generacion de Anticipos KORU:GENANTICIPOS ", 0), 0u) << ran.out;
  // The line breaks on both sides make this match a whole line, so a longer employee code that
  // starts with 1006 would not pass for it.
  EXPECT_NE(ran.out.find("\nEmpleado NO LIQUIDADO POR CONTROL DE PRORROGAS 1006\n"), std::string::npos);
  // Counts the batch's novelties that meet an extra condition, which must start with " AND". A
  // query without a result gives -1, so it cannot be mistaken for a count of 0.
  auto count = [&](const std::string& condition) {
    auto v = Column(
        "SELECT COUNT(*) FROM NVN WHERE ANO = '2026' AND MES = '12' AND PERIODO = '02' AND ENVIO = '02'" +
        condition);
    return v.empty() ? -1 : static_cast<int>(AsNumber(v[0]));
  };
  int all = count("");
  EXPECT_GT(all, 0);
  auto tev =
      Column("SELECT NUMERO FROM TEV WHERE ANO = '2026' AND MES = '12' AND PERIODO = '02' AND ENVIO = '02'");
  ASSERT_EQ(tev.size(), 1u);
  // The control row must agree with the rows really stored, over all concepts of the batch.
  EXPECT_EQ(static_cast<int>(AsNumber(tev[0])), all);
  for (const char* concept_code : {"0100", "0620", "0700", "0040"})
    EXPECT_GT(count(std::string(" AND CONCEPTO = '") + concept_code + "'"), 0) << concept_code;
  // A computed benefit is not advanced: the period's hours alone.
  EXPECT_EQ(count(" AND CONCEPTO = '0620' AND EMPLEADO = '1008' AND VALOR = 0"), 1);
  EXPECT_EQ(count(" AND CONCEPTO = '0620' AND EMPLEADO = '1001' AND VALOR = 150000"), 1);
  EXPECT_EQ(count(" AND EMPLEADO = '1006'"), 0);                        // kept out by the incapacity control
  // The next two lines form a pair: the same absent employee gets nothing from 0100 but is paid by
  // 0040, so the vacation check belongs to the concept and not to the run.
  EXPECT_EQ(count(" AND CONCEPTO = '0100' AND EMPLEADO = '1002'"), 0);  // away the whole fortnight
  EXPECT_EQ(count(" AND CONCEPTO = '0040' AND EMPLEADO = '1002'"), 1);  // no vacation check
}

}  // namespace
}  // namespace koru
