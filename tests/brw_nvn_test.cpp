// The novelty browse by employee over the demo company, opened as the hub
// opens it (on the hub's thread, the period row lent): the employees of the
// payroll under the company, self-service, agreement and settlement rules,
// the highlighted employee's novelties, the novelty form's actions within
// the clerk's rights, the locators, the photo and the export.
#include "capture/brw_nvn.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fixtures/capture_fixture.h"
#include "model/cpr.h"
#include "model/emp.h"
#include "model/lqe.h"
#include "model/nvn.h"
#include "model/qdat.h"
#include "model/qhl6.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Runs the novelty browse from a small hub procedure and checks both what it shows and what it
// hands on to the novelty form and the exporter. SetUp registers the hub and a recording form
// under the names the program calls, so pressing a button in the browse ends in forms_ and an
// export ends in export_. Settings such as settled_ and capture_export_ are read when the hub
// starts, so a test sets them, its table changes and its sign-in before opening; returned_ and
// response_ are filled in when the browse ends.
constexpr std::string_view kTitle = "Grabación de Novedades";

// What the novelty form was handed by the browse.
struct FormCall {
  // Taken from GlobalRequest at the moment of the call. The strings below stay empty when the
  // buffer they come from was not lent.
  uint8_t request = 0;
  std::string employee;  // EMP:EMPLEADO of the lent employee buffer
  std::string surname;   // and its EMP:APELLIDO
  std::string period;    // year/month/period of the lent period row
  std::string novelty;   // NVN:EMPLEADO and NVN:CONCEPTO of the lent novelty buffer
};

// What the export handed to the exporter.
struct ExportCall {
  // Counts every export, while the other members describe the latest one only.
  int calls = 0;
  std::vector<std::string> titles, pictures, first_row;
  size_t rows = 0;
  std::string selector, title, file_base;
};

class BrwNvnTest : public testing::CaptureFixture {
 protected:
  void SetUp() override {
    // The hub's payroll context: the administrative fortnight, batch 01.
    SetHubContext();
    // The hub: lends its period row (and, when a test says so, a final
    // settlement) and opens the browse on its own thread.
    module_->procedures().Register("Prueba:Hub", [this](ThreadContext& t, const ProcedureArgs&) {
      // Declared first so that the loan lasts for the whole run of the browse, including the forms
      // it opens.
      testing::LentPeriod period(*module_, t, testing::OpenPeriod());
      EXPECT_TRUE(period.found());
      // The record is declared before its loan: locals are destroyed in reverse order, so the loan
      // ends while the record still exists.
      model::LQE lqe;
      std::optional<LentBuffers::Loan> lqe_loan;
      // Without a settled employee no LQE row is lent at all, which the browse must tell apart
      // from a row that names someone.
      if (settled_) {
        lqe.EMPLEADO = *settled_;
        lqe_loan.emplace(module_->siblings().buffers().Lend(t, lqe));
      }
      // The exporter can be passed only by calling the function directly; the other way goes
      // through the registered name, as the program does.
      if (capture_export_) {
        VepaBrwNVN(*module_, t, [this](ThreadContext&, ListExportCall& call) { Capture(call); });
      } else {
        module_->procedures().Call(t, "Vepa:BrwNVN");
      }
      returned_ = true;
      response_ = t.GlobalResponse;
    });
    // Saved before the registration below takes over the name. It stays empty when no form is
    // registered, which the test of the real form checks for.
    if (const Procedure* form = module_->procedures().Find("Vepa:FrmNVN")) real_form_ = *form;
    // The novelty form: notes what it was handed; inserts concept 0040 for
    // the lent employee when told to, else cancels.
    module_->procedures().Register("Vepa:FrmNVN", [this](ThreadContext& t, const ProcedureArgs&) {
      FormCall call;
      call.request = t.GlobalRequest;
      Record* emp = module_->siblings().buffers().Find(t, "EMP");
      Record* cpr = module_->siblings().buffers().Find(t, "CPR");
      // Cast to its own type, unlike the other two, because the insert below fills in its fields.
      auto* nvn = dynamic_cast<model::NVN*>(module_->siblings().buffers().Find(t, "NVN"));
      if (emp) call.employee = Clip(emp->FindField("EMPLEADO")->Text());
      if (emp) call.surname = Clip(emp->FindField("APELLIDO")->Text());
      if (cpr)
        call.period = Clip(cpr->FindField("ANO")->Text()) + "/" + Clip(cpr->FindField("MES")->Text()) + "/" +
                      Clip(cpr->FindField("PERIODO")->Text());
      if (nvn) call.novelty = Clip(nvn->EMPLEADO.value()) + "/" + Clip(nvn->CONCEPTO.value());
      forms_.push_back(call);
      // Cancelled is the answer unless an insert succeeds, so it has to be set before the early
      // return.
      t.GlobalResponse = response::kCancelled;
      if (!form_inserts_ || call.request != request::kInsert || !nvn) return;
      model::GLO& glo = module_->GLO;
      // The key fields come from the hub's context in GLO, which places the new row in the
      // payroll, period and batch that the browse is listing.
      nvn->TIPO_NOM = glo.TIPO_NOM.value();
      nvn->CLASE_NOM = glo.CLASE_NOM.value();
      nvn->ANO = glo.ANO.value();
      nvn->MES = glo.MES.value();
      nvn->PERIODO = glo.PRD.value();
      nvn->ENVIO = glo.ENVIO.value();
      nvn->EMPLEADO = call.employee;
      nvn->CONCEPTO = "0040";
      nvn->VALOR = 123.45;
      nvn->NUMERO = 90001;
      nvn->CNSNVN = 0;
      // Inserts straight from the lent buffer, so the new row's values are still in it when
      // control goes back to the browse.
      FileManager file(*t.connection(), *nvn, t.errors());
      file.Open();
      // Only a benign result counts as completed; after any other the form answers cancelled, as
      // if nothing had been entered.
      if (file.TryInsert() == kLevelBenign) t.GlobalResponse = response::kCompleted;
      file.Close();
    });
  }

  // Copies everything out while the export call is running, so that the test can look at it later
  // without touching the browse's queues.
  void Capture(ListExportCall& call) {
    ExportCall& e = export_;
    ++e.calls;
    e.titles.clear();
    e.pictures.clear();
    for (size_t i = 1; i <= call.columns.Records(); ++i) {
      // Get loads record i, counted from 1, into the queue's shared buffer, so each column must be
      // read before the next Get.
      call.columns.Get(i);
      auto& column = static_cast<model::QHL6&>(call.columns.buffer());
      e.titles.push_back(Clip(column.NOMBRE.value()));
      e.pictures.push_back(Clip(column.PICT.value()));
    }
    e.rows = call.rows.Records();
    e.first_row.clear();
    if (e.rows > 0) {
      call.rows.Get(1);
      auto& row = static_cast<model::QDAT&>(call.rows.buffer());
      // The fields of a data row are named by position, C1 for the first title up to C24 for the
      // twenty-fourth.
      for (size_t c = 1; c <= e.titles.size(); ++c)
        e.first_row.push_back(row.FindField("C" + std::to_string(c))->Text());
    }
    call.parameters.Get(1);
    e.selector = call.parameters.buffer().fields().front()->Text();
    e.title = call.title;
    e.file_base = call.file_base;
  }

  void OpenBrowse() {
    Open("Prueba:Hub");
    // A failed ASSERT in a helper leaves only the helper and the test runs on. Cases where the
    // browse must not appear call Open directly.
    ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  }

  // A user variable of the demo clerk.
  void Variable(const std::string& key, const std::string& value) {
    // An UPDATE changes only a row that is already there; a key the demo clerk does not have would
    // be left out without an error.
    Sql("UPDATE VSV SET VALOR = '" + value + "' WHERE IDVARIABLE = '" + key + "' AND USUARIO = 'DEMO'");
  }

  // The first column of every row of a list, paging down to its end.
  std::vector<std::string> Codes(std::string_view list) {
    // Starts at the page on display and goes only downwards, so a list that may have been scrolled
    // needs a kScrollTop first. Codes already collected are skipped because pages can overlap,
    // which also means that two rows with the same code count once. It stops at the first page
    // that brings nothing new, or after 20 pages. Paging can move the highlight, and with it any
    // list that depends on it.
    std::vector<std::string> out;
    for (int page = 0; page < 20; ++page) {
      size_t before = out.size();
      for (const auto& row : screen_->RowsOf(list))
        if (std::find(out.begin(), out.end(), Clip(row[0])) == out.end()) out.push_back(Clip(row[0]));
      if (out.size() == before) break;
      EXPECT_EQ(screen_->SendFieldEvent(list, event::kPageDown), "");
    }
    return out;
  }
  std::string Highlighted(std::string_view list, size_t column = 0) {
    Control* c = screen_->Find(list);
    // selected_row counts from 1 and 0 means that nothing is highlighted, so row 3 is read at
    // index 2 below. A list that is missing or has no highlight gives an empty string.
    if (!c || c->selected_row == 0) return "";
    return Clip(screen_->RowsOf(list)[c->selected_row - 1][column]);
  }
  // The employees 1001.. of the administrative payroll whose index passes.
  static std::vector<std::string> Admin(const std::function<bool(int)>& keep) {
    // Index 0 is employee 1001 and index 31 is 1032. A rule such as i % 5 == 0 keeps 0, 5, 10 and
    // so on, that is 1001, 1006, 1011 up to 1031.
    std::vector<std::string> out;
    for (int i = 0; i < 32; ++i)
      if (keep(i)) out.push_back(std::to_string(1001 + i));
    return out;
  }

  std::vector<FormCall> forms_;
  // Read at each call of the form, so a test may switch it while the browse is open.
  bool form_inserts_ = true;
  Procedure real_form_;
  std::optional<std::string> settled_;
  bool capture_export_ = false;
  ExportCall export_;
  bool returned_ = false;
  uint8_t response_ = 0;
};

TEST_F(BrwNvnTest, TheTypicalRequestInsertsThroughTheFormAndListsTheNewNovelty) {
  // A leftover value from earlier work, to show that opening the browse sets it back to zero.
  module_->KORU.ULTIMA_F_P_LIQ = 46000;
  // Read by the browse as it opens and passed on as KORU.CPTO_OFICIO, checked below.
  Variable("Vepa:CptoOficio", "1");
  // Longer than the surname locator's picture shows.
  const std::string surname = "Fernández de la Cruz y Montenegro Alvear";
  Sql("UPDATE EMP SET APELLIDO = '" + surname + "' WHERE EMPLEADO = '1003'");
  OpenBrowse();
  EXPECT_EQ(module_->KORU.ULTIMA_F_P_LIQ.value(), 0);
  EXPECT_EQ(module_->KORU.CPTO_OFICIO.value(), 1);
  EXPECT_EQ(screen_->ValueOf("?GLO:ENVIO"), "01");
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?EMP:EMPLEADO")->id());

  // One page of the payroll's employees in code order, not the whole table.
  auto rows = screen_->RowsOf("?Browse:1");
  // The payroll has 32 employees, so ten rows show that one page was loaded.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(Clip(rows[0][0]), "1001");
  EXPECT_EQ(Clip(rows[9][0]), "1010");
  std::vector<std::string> names = Column("SELECT APELLIDO FROM EMP WHERE EMPLEADO = '1001'");
  std::vector<std::string> given = Column("SELECT NOMBRE FROM EMP WHERE EMPLEADO = '1001'");
  // Surname and given name are joined first and then cut to 35 characters.
  EXPECT_EQ(Clip(rows[0][1]), Sub(names.at(0) + " " + given.at(0), 1, 35));

  // The first employee's novelties of the batch, in number order.
  auto novelties = screen_->RowsOf("?List");
  ASSERT_EQ(novelties.size(), 2u);
  EXPECT_EQ(Clip(novelties[0][0]), "0010");
  EXPECT_EQ(Clip(novelties[1][0]), "0030");
  // Column 16 is the consecutive number; columns count from 0 in the order of the titles in the
  // export test. It is compared as text, which agrees with number order when both texts have the
  // same width.
  EXPECT_LT(Clip(novelties[0][16]), Clip(novelties[1][16]));
  EXPECT_EQ(Clip(novelties[0][23]), "01");

  // Another employee: the novelty list follows; the form inserts for them.
  ASSERT_EQ(screen_->Pick("?Browse:1", 3), "");
  EXPECT_EQ(Codes("?List"), (std::vector<std::string>{"0010"}));
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(forms_.size(), 1u);
  EXPECT_EQ(forms_[0].request, request::kInsert);
  EXPECT_EQ(forms_[0].employee, "1003");
  EXPECT_EQ(forms_[0].period, "2026/12/02");
  // The employee is already filled in when the form is called, while the concept is still empty.
  EXPECT_EQ(forms_[0].novelty, "1003/");
  // Read again, because the rows fetched earlier are a copy and do not follow the list.
  novelties = screen_->RowsOf("?List");
  ASSERT_EQ(novelties.size(), 2u);
  EXPECT_EQ(Clip(novelties[1][0]), "0040");
  std::vector<std::string> text = Column("SELECT DESCRIPCION FROM CPT WHERE CONCEPTO = '0040'");
  EXPECT_EQ(Clip(novelties[1][1]), Clip(Sub(text.at(0), 1, 15)));
  EXPECT_EQ(Highlighted("?List"), "0040");

  // A cancelled form changes nothing; change hands the highlighted row.
  form_inserts_ = false;
  ASSERT_EQ(screen_->Press("?Insert"), "");
  EXPECT_EQ(screen_->RowsOf("?List").size(), 2u);
  // The form gets the whole surname, although the locator on the screen has room for only part of
  // it.
  EXPECT_EQ(forms_.back().surname, surname);
  ASSERT_EQ(screen_->Pick("?List", 1), "");
  ASSERT_EQ(screen_->Press("?Change"), "");
  EXPECT_EQ(forms_.back().request, request::kChange);
  EXPECT_EQ(forms_.back().novelty, "1003/0010");

  ASSERT_EQ(screen_->Press("?Close"), "");
  EXPECT_TRUE(returned_);
  // Closing answers cancelled even though a novelty was inserted on the way: the response tells
  // how the browse ended, not whether data changed.
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(screen_->FindWindow(kTitle), nullptr);
}

TEST_F(BrwNvnTest, TheRealFormInsertsForTheHighlightedEmployeeAndTheListShowsTheRow) {
  // Nothing to test without the form, so the test is skipped instead of failing.
  if (!real_form_) GTEST_SKIP() << "the novelty form is not registered";
  // Puts the saved form back under the name, in place of the recording one from SetUp; forms_
  // stays empty in this test.
  module_->procedures().Register("Vepa:FrmNVN", real_form_);
  OpenBrowse();
  ASSERT_EQ(screen_->Pick("?Browse:1", 3), "");
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->TopWindow()->title, "Registrar Novedades de Nómina por Horas");
  EXPECT_EQ(screen_->ValueOf("?NVN:EMPLEADO"), "1003");
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0010"), "");
  EXPECT_EQ(screen_->Type("?NVN:HORAS", "3"), "");
  EXPECT_EQ(screen_->Type("?NVN:VALOR", "47"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  ASSERT_EQ(screen_->TopWindow()->title, kTitle);
  auto rows = screen_->RowsOf("?List");
  ASSERT_EQ(rows.size(), 2u);
  // The concept is the same as that of the employee's existing novelty, so the rows are counted
  // directly: Codes would fold the two into one.
  EXPECT_EQ(Clip(rows[1][0]), "0010");
  EXPECT_NE(rows[1][4].find("47.00000000"), std::string::npos);
  EXPECT_EQ(screen_->Find("?List")->selected_row, 2u);
  // The hours tell the new row from the existing one and show that it reached the table, not only
  // the list.
  EXPECT_EQ(Column("SELECT VALOR FROM NVN WHERE EMPLEADO = '1003' AND HORAS = 3").size(), 1u);
  EXPECT_TRUE(screen_->Messages().empty());
}

TEST_F(BrwNvnTest, TheEmployeeListKeepsToTheCompanySelfServiceAgreementAndSettlementRules) {
  struct Case {
    const char* name;
    std::vector<std::string> sql;
    const char* user;                // signed in as
    const char* agreements;          // GLO:IND_CONVENIO
    std::optional<std::string> lqe;  // the final settlement in memory
    std::vector<std::string> employees;
    std::vector<std::string> novelties_of_first;
  };
  const std::vector<std::string> all = Admin([](int) { return true; });
  // Moving 1002 to company 02 drops index 1 only while EmpXCia is 1. Agreement settings 1 and 2
  // keep the same alternate employees, but 1 also hides the first one's novelties, which lie
  // outside the range. For the settlement, the hub's batch is 01: when Lqe:EnvioDistr is 01 too,
  // only the settled employee is listed, even when given with a leading blank as in " 1003", and
  // nobody when no settlement is lent. With PR the batches differ and the settlement is ignored.
  const std::vector<Case> cases = {
      {"every employee", {}, "DEMO", "", std::nullopt, all, {"0010", "0030"}},
      {"company restriction",
       {"UPDATE VSV SET VALOR = '1' WHERE IDVARIABLE = 'EmpXCia' AND USUARIO = 'DEMO'",
        "UPDATE EMP SET CDGCIA = '02' WHERE EMPLEADO = '1002'"},
       "DEMO",
       "",
       std::nullopt,
       Admin([](int i) { return i != 1; }),
       {"0010", "0030"}},
      {"no company restriction",
       {"UPDATE EMP SET CDGCIA = '02' WHERE EMPLEADO = '1002'"},
       "DEMO",
       "0",
       std::nullopt,
       all,
       {"0010", "0030"}},
      {"self-service: the accounting staff and the earnings concepts",
       {},
       "CONSULTA",
       "",
       std::nullopt,
       Admin([](int i) { return i % 5 == 0; }),
       {"0010"}},
      {"agreement range, novelties outside it hidden",
       {},
       "DEMO",
       "1",
       std::nullopt,
       Admin([](int i) { return i % 2 == 0; }),
       {}},
      {"agreement check without the novelties' range",
       {},
       "DEMO",
       "2",
       std::nullopt,
       Admin([](int i) { return i % 2 == 0; }),
       {"0010", "0030"}},
      {"settlement batch, the settled employee in memory",
       {"UPDATE VSV SET VALOR = '01' WHERE IDVARIABLE = 'Lqe:EnvioDistr' AND USUARIO = 'DEMO'"},
       "DEMO",
       "",
       std::string(" 1003"),
       {"1003"},
       {"0010"}},
      {"settlement batch, no final settlement in memory",
       {"UPDATE VSV SET VALOR = '01' WHERE IDVARIABLE = 'Lqe:EnvioDistr' AND USUARIO = 'DEMO'"},
       "DEMO",
       "",
       std::nullopt,
       {},
       {}},
      {"another settlement batch",
       {"UPDATE VSV SET VALOR = 'PR' WHERE IDVARIABLE = 'Lqe:EnvioDistr' AND USUARIO = 'DEMO'"},
       "DEMO",
       "",
       std::string("1003"),
       all,
       {"0010", "0030"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& s : c.sql) Sql(s);
    SignIn(c.user, std::string(c.user) == "CONSULTA" ? "CONS" : "NOMI");
    module_->GLO.IND_CONVENIO = c.agreements;
    // Both ends of the range are C02, so it covers that single agreement. The range matters only
    // in the cases whose setting is 1 or 2.
    module_->GLO.CONVENIO = "C02";
    module_->GLO.CONVENIO_H = "C02";
    settled_ = c.lqe;
    OpenBrowse();
    // The novelties are read before the employees: paging through the employees moves the
    // highlight, and this list would then belong to somebody else.
    EXPECT_EQ(Codes("?List"), c.novelties_of_first);
    EXPECT_EQ(Codes("?Browse:1"), c.employees);
    ASSERT_EQ(screen_->Press("?Close"), "");
    // Back to the demo for the next case.
    Sql("UPDATE VSV SET VALOR = '0' WHERE IDVARIABLE = 'EmpXCia' AND USUARIO = 'DEMO'");
    // User, agreements and settlement are set anew by each case; only the table changes have to be
    // undone here.
    Sql("UPDATE VSV SET VALOR = '' WHERE IDVARIABLE = 'Lqe:EnvioDistr' AND USUARIO = 'DEMO'");
    Sql("UPDATE EMP SET CDGCIA = '01'");
  }
}

TEST_F(BrwNvnTest, ARefusedSelfServiceFilterLeavesTheListEmptyWithTheError) {
  // The self-service rules cannot be read, so the condition on them cannot
  // run: the list must not fall back to every employee of the payroll.
  Sql("DROP TABLE ASV");
  // Announced before opening because the error comes up while the employee list is being filled;
  // it is answered with No.
  screen_->ExpectMessage("EMP", kButtonNo);
  OpenBrowse();
  EXPECT_TRUE(screen_->RowsOf("?Browse:1").empty());
  EXPECT_TRUE(screen_->RowsOf("?List").empty());
  // One message for the employee list and no second one for the novelties, which have no employee
  // to follow.
  EXPECT_EQ(screen_->Messages().size(), 1u);
}

TEST_F(BrwNvnTest, AFailedAgreementCheckStopsWithTheStatementOnTheClipboard) {
  // Setting 1 turns the agreement check on, with a range from C01 to C02 that appears in the
  // statement below.
  module_->GLO.IND_CONVENIO = "1";
  module_->GLO.CONVENIO = "C01";
  module_->GLO.CONVENIO_H = "C02";
  // With the column renamed, the statement that checks the agreements fails when it runs.
  Sql("ALTER TABLE EMPV RENAME COLUMN CONVENIO TO CONVENIO_X");
  // The message is expected up to the lower bound of the range and answered with Yes; the full
  // statement, upper bound included, is compared on the clipboard afterwards.
  screen_->ExpectMessage("SELECT * FROM EMPV  WHERE EMPV.EMPLEADO = '1001' AND EMPV.CONVENIO  >= 'C01'",
                         kButtonYes);
  // Opened without the helper, since here the browse must end without ever leaving its window up.
  Open("Prueba:Hub");
  EXPECT_EQ(screen_->FindWindow(kTitle), nullptr);
  EXPECT_TRUE(returned_);
  EXPECT_EQ(
      screen_->Clipboard(),
      "SELECT * FROM EMPV  WHERE EMPV.EMPLEADO = '1001' AND EMPV.CONVENIO  >= 'C01' AND EMPV.CONVENIO <= "
      "'C02'");
}

TEST_F(BrwNvnTest, EachTabLocatesInItsOwnOrder) {
  OpenBrowse();
  ASSERT_EQ(screen_->Type("?EMP:EMPLEADO", "1025"), "");
  EXPECT_EQ(Highlighted("?Browse:1"), "1025");
  // A successful search moves on to the novelties, ready for work on the employee found.
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?List")->id());

  // The order changes; the highlighted employee stays highlighted.
  ASSERT_EQ(screen_->ChooseTab("?Tab:2"), "");
  EXPECT_EQ(Highlighted("?Browse:1"), "1025");
  // Changing tabs kept the highlight in the middle of the list, and Codes reads only from there
  // down.
  ASSERT_EQ(screen_->SendFieldEvent("?Browse:1", event::kScrollTop), "");
  // The code decides between equal surnames, so the expected order is exact.
  std::vector<std::string> by_surname = Column(
      "SELECT EMPLEADO FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' ORDER BY APELLIDO, EMPLEADO");
  EXPECT_EQ(Codes("?Browse:1"), by_surname);
  std::string surname = Column("SELECT APELLIDO FROM EMP WHERE EMPLEADO = '1020'").at(0);
  ASSERT_EQ(screen_->Type("?EMP:APELLIDO", surname), "");
  std::string shown = Highlighted("?Browse:1", 1);
  // Several employees may share the surname, so the name is checked and not the code 1020.
  EXPECT_EQ(shown.substr(0, surname.size()), surname);
  // The novelty list follows the located employee.
  std::string located = Highlighted("?Browse:1");
  // Column 22 is the employee of the novelty row.
  for (const auto& row : screen_->RowsOf("?List")) EXPECT_EQ(Clip(row[22]), located);

  ASSERT_EQ(screen_->ChooseTab("?Tab:1"), "");
  EXPECT_EQ(Highlighted("?Browse:1"), located);
  ASSERT_EQ(screen_->SendFieldEvent("?Browse:1", event::kScrollTop), "");
  EXPECT_EQ(Codes("?Browse:1"), Admin([](int) { return true; }));
}

TEST_F(BrwNvnTest, ThePhotoShowsOnlyWhenTheClerkMaySeeIt) {
  Sql("INSERT INTO EMV (EMPLEADO, VARIABLE, VALOR) VALUES ('1001', 'FOTO', '/fotos/1001.jpg')");
  Sql("INSERT INTO EMV (EMPLEADO, VARIABLE, VALOR) VALUES ('1002', 'FOTO', '/fotos/1002.jpg')");
  struct Case {
    const char* photo_variable;  // Emp:Foto
    const char* may_see;         // Emp:Foto followed by the user
    const char* foto_ver;
    const char *first, *second;
  };
  // A lower-case s is stored as it is but does not show the photo. With no photo variable the
  // permission becomes N even though the clerk has S. OTRA passes the permission, but neither
  // employee has a value under that name, so the image stays empty.
  const Case cases[] = {
      {"FOTO", "S", "S", "/fotos/1001.jpg", "/fotos/1002.jpg"},
      {"FOTO", "s", "s", "", ""},
      {"FOTO", "N", "N", "", ""},
      {"", "S", "N", "", ""},
      {"OTRA", "S", "S", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.photo_variable) + "/" + c.may_see);
    // Both variables are set before opening, because the browse reads them into GLO as it starts.
    Variable("Emp:Foto", c.photo_variable);
    Variable("Emp:FotoDEMO", c.may_see);
    OpenBrowse();
    EXPECT_EQ(module_->GLO.FOTO_TIPO.value(), c.photo_variable);
    EXPECT_EQ(module_->GLO.FOTO_VER.value(), c.foto_ver);
    EXPECT_EQ(screen_->Find("?IMAGE1")->text, c.first);
    ASSERT_EQ(screen_->Pick("?Browse:1", 2), "");
    // The picture must follow the highlight, not stay with the employee shown at the start.
    EXPECT_EQ(screen_->Find("?IMAGE1")->text, c.second);
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(BrwNvnTest, TheFormOpensWithinTheClerksRights) {
  struct Case {
    const char* name;
    const char* user;
    const char* group;
    std::vector<std::string> sql;
    bool opens;
    std::vector<std::string> visible;
    bool popup;
    uint8_t insert_request, change_request;  // 0: the action does not run
  };
  // The clerk who may only view sees all three buttons, yet both actions hand the form request 6
  // in place of 1 and 2. The change to the NOMI rights remains in the table, so the case with
  // every right must come first.
  const std::vector<Case> cases = {
      {"every right", "DEMO", "NOMI", {}, true, {"?Insert", "?Change", "?Delete"}, true, 1, 2},
      {"insert only",
       "DEMO",
       "NOMI",
       {"UPDATE ZDE SET A_MOD = 0, A_BOR = 0 WHERE SUJETO = 'NOMI' AND PROCESO = 'Vepa:BrwNVN'"},
       true,
       {"?Insert"},
       false,
       1,
       0},
      {"view only", "CONSULTA", "CONS", {}, true, {"?Insert", "?Change", "?Delete"}, false, 6, 6},
      {"no rights", "VISITA", "VISI", {}, false, {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& s : c.sql) Sql(s);
    SignIn(c.user, c.group);
    // All cases share one fixture, so calls and flags left by the previous case would be counted
    // again.
    forms_.clear();
    returned_ = false;
    if (!c.opens) screen_->ExpectMessage("no tiene derechos para", kButtonOk);
    Open("Prueba:Hub");
    EXPECT_EQ(returned_, !c.opens);
    if (!c.opens) {
      EXPECT_EQ(screen_->FindWindow(kTitle), nullptr);
      EXPECT_EQ(response_, response::kCancelled);
      continue;
    }
    std::vector<std::string> visible;
    for (const char* b : {"?Insert", "?Change", "?Delete"})
      if (!screen_->Find(b)->hidden()) visible.push_back(b);
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(!screen_->Find("?List:Popup")->hidden(), c.popup);
    // The form cancels every time, so pressing Insert adds no row and Change still meets the
    // original novelties.
    form_inserts_ = false;
    // The results of both presses are ignored on purpose: a button the clerk lacks may refuse, and
    // what counts is whether the form was called.
    screen_->Press("?Insert");
    screen_->Press("?Change");
    std::vector<uint8_t> requests;
    for (const FormCall& f : forms_) requests.push_back(f.request);
    std::vector<uint8_t> expected;
    // A 0 adds nothing, so insert only, with 1 and 0, expects the single request 1.
    for (uint8_t r : {c.insert_request, c.change_request})
      if (r) expected.push_back(r);
    EXPECT_EQ(requests, expected);
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(BrwNvnTest, ExportHandsTheNoveltyListWithItsTwentyFourColumns) {
  // Set before opening, because the hub decides at its start whether to pass the exporter along.
  capture_export_ = true;
  OpenBrowse();
  ASSERT_EQ(screen_->Press("?EvoExportar"), "");
  ASSERT_EQ(export_.calls, 1);
  // These are also the columns of the novelty list, in the same order. Concepto appears twice, at
  // index 0 and at index 15.
  const std::vector<std::string> titles = {"Concepto",
                                           "Descripción",
                                           "Fecha del Periodo de Liquidación",
                                           "Horas",
                                           "Valor",
                                           "Centro de Costo",
                                           "Departamento",
                                           "Division",
                                           "Proyecto",
                                           "Número del Préstamo",
                                           "Cuota del Préstamo",
                                           "Moneda",
                                           "Fecha Moneda",
                                           "Tasa",
                                           "Convenio",
                                           "Concepto",
                                           "Consecutivo",
                                           "Tipo",
                                           "Clase",
                                           "Año",
                                           "Mes",
                                           "Periodo",
                                           "Empleado",
                                           "Envío"};
  EXPECT_EQ(export_.titles, titles);
  EXPECT_EQ(export_.pictures[3], "@n-9.2");
  EXPECT_EQ(export_.pictures[16], "@n010");
  // Every number is followed by a comma, the last one included.
  EXPECT_EQ(export_.selector, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,");
  EXPECT_EQ(export_.rows, 2u);  // the first employee's novelties, not the employees
  // Stops the test here if the row is short, since the lines below index into it.
  ASSERT_EQ(export_.first_row.size(), 24u);
  EXPECT_EQ(export_.first_row[0], "0010");
  EXPECT_EQ(export_.first_row[22], "1001");
  EXPECT_EQ(export_.title, std::string(kTitle));
  EXPECT_NE(export_.file_base.find("Vepa_BrwNVN"), std::string::npos);
  // The export reads the list without using it up; the same two novelties are still on the screen.
  EXPECT_EQ(screen_->RowsOf("?List").size(), 2u);
}

}  // namespace
}  // namespace koru
