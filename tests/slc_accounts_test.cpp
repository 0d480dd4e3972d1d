// The savings, aid and loan lists of the novelty windows over the demo
// company: only the employee's rows, the descriptions, the instalments that
// follow the highlighted loan, the buffers they leave, and the select button.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "model/ahe.h"
#include "model/catalog.h"
#include "model/emp.h"
#include "model/msp.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Every window here keeps its main list under this name, which is why it is the default of Rows
// and FirstCells; the instalments are read only from the loan window.
constexpr std::string_view kList = "?Browse:1";
constexpr std::string_view kInstalments = "?List";

using Fields = std::map<std::string, std::string>;

// Each test opens a list through OpenFor, drives it with screen_, and then reads returned_,
// response_ and left_. Those three are filled after the list's call comes back, so they say
// nothing about the choice while the window is still open.
class SlcAccountsTest : public testing::ModuleFixture {
 protected:
  // The employee who holds `number` in `table` (its EMPLEADO column).
  std::string HolderOf(const std::string& table, const std::string& key_field, const std::string& number) {
    // Looks the employee up in the demo data, so the tests name only account numbers. Only
    // key_field is set before the fetch by primary key, so it must be the whole key of the table.
    auto conn = db_.Connect();
    ErrorStatus status;
    std::unique_ptr<Record> row = model::NewTableRecord(table);
    FileManager file(*conn, *row, status);
    EXPECT_EQ(file.Open(), kLevelBenign);
    row->Clear();
    row->FindField(key_field)->SetText(number);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // missing row is reported with its table and number, and the test goes on.
    EXPECT_EQ(file.Fetch(row->primary_key()), kLevelBenign) << table << " " << number;
    return Clip(row->FindField("EMPLEADO")->Text());
  }
  // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
  void Insert(Record& row) {
    auto conn = db_.Connect();
    ErrorStatus status;
    FileManager file(*conn, row, status);
    ASSERT_EQ(file.Open(), kLevelBenign);
    ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
  }

  // Opens `list` as the novelty form's account button does: the caller lends
  // the employee's EMP row and buffers of `tables` (with what they held).
  void OpenFor(const std::string& list, const std::string& employee, std::vector<std::string> tables,
               uint8_t request = request::kSelect) {
    // Several tests open more than one list, so what the previous opening left must not satisfy
    // the checks on this one.
    returned_ = false;
    left_.clear();
    module_->procedures().Register(
        "Test:Caller", [this, list, employee, tables, request](ThreadContext& t, const ProcedureArgs&) {
          std::vector<std::unique_ptr<Record>> buffers;
          std::vector<LentBuffers::Loan> loans;
          auto emp = model::NewTableRecord("EMP");
          emp->Clear();
          emp->FindField("EMPLEADO")->SetText(employee);
          FileManager file(*t.connection(), *emp, t.errors());
          // With no employee the lent EMP row stays cleared, which is how a test opens a list for
          // nobody.
          if (!employee.empty() && file.Open() == kLevelBenign) file.Fetch(emp->primary_key());
          loans.push_back(module_->siblings().buffers().Lend(t, *emp));
          for (const std::string& table : tables) {
            buffers.push_back(model::NewTableRecord(table));
            buffers.back()->Clear();
            // A mark in the first field of each buffer: if it still reads ANTES after the call,
            // the list did not write there. Tests of a cancelled list rely on it.
            buffers.back()->fields().front()->SetText("ANTES");
            loans.push_back(module_->siblings().buffers().Lend(t, *buffers.back()));
          }
          // Request and response both travel through the thread's globals, so the request is set
          // just before the call and the response copied right after it.
          t.GlobalRequest = request;
          module_->procedures().Call(t, list);
          returned_ = true;
          response_ = t.GlobalResponse;
          // Copied while the buffers still exist, since they end with this procedure. Keys look
          // like "MSP:N_PRESTAMO". The EMP row is lent but not in buffers, so left_ has no EMP
          // entries.
          for (const auto& b : buffers)
            for (Field* f : b->fields()) left_[b->prefix() + ":" + f->name()] = Clip(f->Text());
        });
    Open("Test:Caller");
  }
  // Cells are clipped so that expected values can be written without padding.
  std::vector<std::vector<std::string>> Rows(std::string_view list = kList) {
    auto rows = screen_->RowsOf(list);
    for (auto& row : rows)
      for (std::string& cell : row) cell = Clip(cell);
    return rows;
  }
  std::vector<std::string> FirstCells(std::string_view list = kList) {
    std::vector<std::string> cells;
    for (const auto& row : Rows(list)) cells.push_back(row.at(0));
    return cells;
  }

  bool returned_ = false;
  uint8_t response_ = 0;
  Fields left_;
};

// description_column counts from 0: it is 2 where a class code stands between number and
// description, and 1 for loans, where the description follows the number.
struct ListCase {
  std::string list, title, table, key_field, number;
  std::vector<std::string> first_row;  // leading cells
  std::string description;             // the description column of that row
  size_t description_column;
};

TEST_F(SlcAccountsTest, EachListShowsTheEmployeesRowsAndLeavesTheChosenOne) {
  const std::vector<ListCase> cases = {
      {"Vepa:SlcAHE",
       "Consulta de Ahorro",
       "AHE",
       "N_AHORRO",
       "AH-0001",
       {"AH-0001", "VOL"},
       "Ahorro voluntario",
       2},
      {"Vepa:SLCaxE",
       "Consulta de Auxilios",
       "AXE",
       "N_AUXILIO",
       "AX-0001",
       {"AX-0001", "ED"},
       "Auxilio educativo",
       2},
      {"Vepa:SLCMSP",
       "Consulta de Prestamos",
       "MSP",
       "N_PRESTAMO",
       "PR-0001",
       {"PR-0001"},
       "Préstamo de libre inversión",
       1},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.list);
    std::string holder = HolderOf(c.table, c.key_field, c.number);
    OpenFor(c.list, holder, {c.table, "LIB"});
    ASSERT_NE(screen_->FindWindow(c.title), nullptr);
    // Only the first 12 characters are compared; a shorter code is compared whole.
    EXPECT_EQ(Clip(screen_->ValueOf("?EMP:EMPLEADO")), holder.substr(0, 12));
    auto rows = Rows();
    // Must stop the test on failure, because the next lines index rows[0].
    ASSERT_EQ(rows.size(), 1u);
    // Compares only as many leading cells as the case gives: two for savings and aid, one for
    // loans.
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + c.first_row.size()), c.first_row);
    EXPECT_EQ(rows[0].at(c.description_column), c.description);
    EXPECT_FALSE(screen_->Find("?Select:2")->hidden());
    ASSERT_EQ(screen_->PickAndSelect(std::string(kList), 1), "");
    ASSERT_TRUE(returned_);
    EXPECT_EQ(response_, response::kCompleted);
    EXPECT_EQ(left_[c.table + ":" + c.key_field], c.number);
    EXPECT_EQ(left_[c.table + ":EMPLEADO"], holder);
  }
}

TEST_F(SlcAccountsTest, AnEmployeeWithoutRowsGetsAnEmptyListAndLeavingCancels) {
  // The first loan's holder has no savings account and no aid.
  std::string employee = HolderOf("MSP", "N_PRESTAMO", "PR-0001");
  for (const std::string list : {"Vepa:SlcAHE", "Vepa:SLCaxE"}) {
    SCOPED_TRACE(list);
    OpenFor(list, employee, {list == "Vepa:SlcAHE" ? "AHE" : "AXE"});
    EXPECT_TRUE(Rows().empty());
    // Leaving by the button here and by closing the window further down must both give the
    // cancelled response.
    ASSERT_EQ(screen_->Press("?Close"), "");
    EXPECT_EQ(response_, response::kCancelled);
    // The caller's buffer is as it left it.
    EXPECT_EQ(left_[(list == "Vepa:SlcAHE" ? "AHE:N_AHORRO" : "AXE:N_AUXILIO")], "ANTES");
  }
  // No employee in the buffer: nothing to list either.
  OpenFor("Vepa:SLCMSP", "", {"MSP"});
  EXPECT_TRUE(Rows().empty());
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(SlcAccountsTest, ASavingsClassWithoutItsRowShowsABlankDescription) {
  std::string holder = HolderOf("AHE", "N_AHORRO", "AH-0001");
  model::AHE extra;
  extra.Clear();
  extra.N_AHORRO = "AH-0099";
  extra.EMPLEADO = holder;
  extra.CPTO = "0610";
  // No class row matches this code. The account must still be listed, with an empty description,
  // and not drop out or repeat the text of the row above.
  extra.CLASE_AHE = "XXX";
  extra.VR_CUOTA = 10;
  extra.ACUMULADO = 0;
  Insert(extra);
  OpenFor("Vepa:SlcAHE", holder, {"AHE"});
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "AH-0001");
  EXPECT_EQ(rows[0][2], "Ahorro voluntario");
  EXPECT_EQ(rows[1][0], "AH-0099");
  EXPECT_EQ(rows[1][2], "");
  ASSERT_EQ(screen_->CloseTopWindow(), "");
}

TEST_F(SlcAccountsTest, TheInstalmentsFollowTheHighlightedLoanAndTheCurrentOneIsLeftInLib) {
  std::string holder = HolderOf("MSP", "N_PRESTAMO", "PR-0001");
  // A second loan of the same employee, without instalments; its class
  // orders it after the first.
  model::MSP second;
  second.Clear();
  second.N_PRESTAMO = "PR-0099";
  second.EMPLEADO = holder;
  second.DESCRIPCION = "Préstamo sin libranzas";
  second.CLASE_PRE = "ZZZ";
  second.VALOR = 10;
  second.MONTO_T = 10;
  Insert(second);

  OpenFor("Vepa:SLCMSP", holder, {"MSP", "LIB"});
  EXPECT_EQ(FirstCells(), (std::vector<std::string>{"PR-0001", "PR-0099"}));
  EXPECT_EQ(FirstCells(kInstalments), (std::vector<std::string>{"001", "002"}));
  // Moves the highlight without choosing, so the window stays open and the instalments must empty
  // for the second loan.
  ASSERT_EQ(screen_->Pick(std::string(kList), 2), "");
  EXPECT_TRUE(FirstCells(kInstalments).empty());
  // Chosen without instalments: the loan, and no instalment.
  ASSERT_EQ(screen_->Press("?Select:2"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(left_["MSP:N_PRESTAMO"], "PR-0099");
  // Instalment 001 of the first loan was listed before the move, so a value here would be one left
  // over from the wrong loan.
  EXPECT_EQ(left_["LIB:CUOTA_P"], "");
  EXPECT_EQ(left_["LIB:CPTO_ASOC"], "");

  // Without moving in the instalments: the loan's first one.
  OpenFor("Vepa:SLCMSP", holder, {"MSP", "LIB"});
  // Goes to the loan without instalments and back, so the first instalment has to become current
  // again after the list was empty.
  ASSERT_EQ(screen_->Pick(std::string(kList), 2), "");
  ASSERT_EQ(screen_->Pick(std::string(kList), 1), "");
  ASSERT_EQ(screen_->Press("?Select:2"), "");
  EXPECT_EQ(left_["MSP:N_PRESTAMO"], "PR-0001");
  EXPECT_EQ(left_["LIB:N_PRESTAMO"], "PR-0001");
  EXPECT_EQ(left_["LIB:CUOTA_P"], "001");

  // The instalment the clerk highlighted, with its associated concept.
  std::string third = HolderOf("MSP", "N_PRESTAMO", "PR-0003");
  // No loan is picked this time: PR-0003 must already be highlighted on opening for its second
  // instalment to be the one picked below.
  OpenFor("Vepa:SLCMSP", third, {"MSP", "LIB"});
  ASSERT_EQ(screen_->Pick(std::string(kInstalments), 2), "");
  ASSERT_EQ(screen_->Press("?Select:2"), "");
  EXPECT_EQ(left_["MSP:N_PRESTAMO"], "PR-0003");
  EXPECT_EQ(left_["LIB:CUOTA_P"], "002");
  EXPECT_EQ(left_["LIB:CPTO_ASOC"], "0700");
}

TEST_F(SlcAccountsTest, WithoutTheSelectRequestOrWithSelectLockedNothingIsChosen) {
  std::string holder = HolderOf("MSP", "N_PRESTAMO", "PR-0001");
  OpenFor("Vepa:SLCMSP", holder, {"MSP", "LIB"}, request::kView);
  EXPECT_TRUE(screen_->Find("?Select:2")->hidden());
  ASSERT_EQ(screen_->PickAndSelect(std::string(kList), 1), "");
  // The double choice leaves the window open, so the caller has not come back yet; the button
  // below ends it.
  EXPECT_FALSE(returned_);
  ASSERT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(left_["MSP:N_PRESTAMO"], "ANTES");

  // Security disables the button for the clerk's group (the key as the
  // window writes it).
  auto conn = db_.Connect();
  // Both rows go in before the window is opened again: one for the procedure, one for the button
  // and the group.
  ASSERT_TRUE(conn->Execute(
      "INSERT INTO ZSP (APLICACION, PROCESO, SEGURIDAD) VALUES ('NOMINA', 'vepa:SLCMSP', '1')"));
  ASSERT_TRUE(
      conn->Execute("INSERT INTO ZSC (APLICACION, PROCESO, CONTROL, GRUPO, CODIGO) VALUES ('NOMINA', "
                    "'vepa:SLCMSP', '?Select:2', 'NOMI', '1D')"));
  OpenFor("Vepa:SLCMSP", holder, {"MSP", "LIB"});
  EXPECT_TRUE(screen_->Find("?Select:2")->disabled());
  // Press answers with a non-empty text when the button cannot be pressed. The pick on the list
  // below is accepted, yet it must not get round the locked button.
  EXPECT_NE(screen_->Press("?Select:2"), "");
  ASSERT_EQ(screen_->PickAndSelect(std::string(kList), 1), "");
  EXPECT_FALSE(returned_);
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  EXPECT_EQ(response_, response::kCancelled);

  // A clerk without rights never sees the list.
  SignIn("VISITA", "VISI");
  // Announced before opening, because the refusal appears while the list is being called.
  screen_->ExpectMessage("no tiene derechos para", kButtonOk);
  OpenFor("Vepa:SlcAHE", holder, {"AHE"});
  // The call came back by itself, with no window to close.
  ASSERT_TRUE(returned_);
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(screen_->FindWindow("Consulta de Ahorro"), nullptr);
}

}  // namespace
}  // namespace koru
