// The concept list of the agreement windows over the demo company: what the
// self-service rules and the agreement hide, the agreement statement's
// literals, the tabs and their type-ahead fields, the select button, the
// buffer it leaves, a refused clerk, a failed statement and the export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "model/cpt.h"
#include "model/cptv.h"
#include "model/zde.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kList = "?BROWSE:1";
constexpr std::string_view kTitle = "Consulta de Conceptos - Convenios";

// Every concept of the demo company, in code order.
const std::vector<std::string> kAllConcepts = {
    "0001", "0010", "0011", "0012", "0013", "0020", "0030", "0040", "0100", "0200", "0210", "0300",
    "0308", "0400", "0410", "0500", "0501", "0600", "0610", "0620", "0700", "0710", "0720", "0730"};

struct Outcome {
  bool returned = false;
  uint8_t response = 0;
  std::string concept_code;  // CPT:CONCEPTO of the caller's buffer
  std::string description;
};

class SlcCptTest : public testing::ModuleFixture {
 protected:
  // Opens the list as the form's concept button does: the caller's CPT
  // buffer holds `start`, the request is `request`.
  void OpenFromCaller(const std::string& agreement, const std::string& start = "",
                      uint8_t request = request::kSelect) {
    outcome_ = {};
    module_->procedures().Register("Test:Caller",
                                   [this, agreement, start, request](ThreadContext& t, const ProcedureArgs&) {
                                     model::CPT cpt;
                                     cpt.Clear();
                                     cpt.CONCEPTO = start;
                                     cpt.DESCRIPCION = "lo que había";
                                     auto loan = module_->siblings().buffers().Lend(t, cpt);
                                     t.GlobalRequest = request;
                                     module_->procedures().Call(t, "Koru:SlcCPT", {agreement});
                                     outcome_.returned = true;
                                     outcome_.response = t.GlobalResponse;
                                     outcome_.concept_code = Clip(cpt.CONCEPTO.value());
                                     outcome_.description = Clip(cpt.DESCRIPCION.value());
                                   });
    Open("Test:Caller");
  }
  std::vector<std::string> Column(size_t column) {
    std::vector<std::string> cells;
    for (const auto& row : screen_->RowsOf(kList)) cells.push_back(Clip(row.at(column)));
    return cells;
  }
  std::vector<std::string> Codes() { return Column(0); }
  std::string Highlighted() {
    Control* list = screen_->Find(kList);
    if (!list || list->selected_row == 0) return "";
    return Codes().at(list->selected_row - 1);
  }
  bool Execute(const std::string& sql) {
    auto conn = db_.Connect();
    return conn && conn->Execute(sql);
  }
  // Rights on the list for the query-only clerk's group (none of the four
  // flags but view-only), whatever the demo grants it.
  void GrantListToQueryClerk() {
    ASSERT_TRUE(Execute("DELETE FROM ZDE WHERE SUJETO = 'CONS' AND PROCESO = 'Koru:SlcCPT'"));
    auto conn = db_.Connect();
    ErrorStatus status;
    model::ZDE zde;
    FileManager file(*conn, zde, status);
    ASSERT_EQ(file.Open(), kLevelBenign);
    zde.Clear();
    zde.APLICACION = "NOMINA";
    zde.SUJETO = "CONS";
    zde.PROCESO = "Koru:SlcCPT";
    zde.A_ADI = 0;
    zde.A_MOD = 0;
    zde.A_BOR = 0;
    zde.A_VERONLY = 1;
    ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
  }
  void AddConcept(const std::string& code, const std::string& agreement) {
    auto conn = db_.Connect();
    ErrorStatus status;
    model::CPT cpt;
    FileManager concepts(*conn, cpt, status);
    ASSERT_EQ(concepts.Open(), kLevelBenign);
    cpt.Clear();
    cpt.CONCEPTO = code;
    cpt.DESCRIPCION = "Concepto con comilla";
    cpt.TIPO = "D";
    cpt.PRIORIDAD = 99;
    ASSERT_EQ(concepts.Insert(), kLevelBenign) << status.file_message();
    model::CPTV cptv;
    FileManager by_agreement(*conn, cptv, status);
    ASSERT_EQ(by_agreement.Open(), kLevelBenign);
    cptv.Clear();
    cptv.CONCEPTO = code;
    cptv.CONVENIO = agreement;
    cptv.CPTCONVENIO = "CON-COMILLA";
    ASSERT_EQ(by_agreement.Insert(), kLevelBenign) << status.file_message();
  }

  Outcome outcome_;
};

struct FilterCase {
  std::string name;
  std::string indicator;  // GLO:IND_CONVENIO
  bool query_clerk;       // CONSULTA sees the earnings 0001, 0010, 0011, 0040 and 0100 only
  std::string agreement;
  std::vector<std::string> shown;  // the first page, in code order
};

TEST_F(SlcCptTest, SelfServiceAndTheAgreementDecideWhichConceptsAreListed) {
  const std::vector<std::string> first_page(kAllConcepts.begin(), kAllConcepts.begin() + 15);
  const std::vector<FilterCase> cases = {
      {"no agreements, blank", "", false, "C01", first_page},
      {"no agreements, 0", "0", false, "NADA", first_page},
      {"no agreements, restricted clerk", "0", true, "C01", {"0001", "0010", "0011", "0040", "0100"}},
      {"plant agreement",
       "1",
       false,
       "C01",
       {"0010", "0011", "0012", "0013", "0030", "0100", "0600", "0700"}},
      {"staff pact, restricted clerk", "1", true, "C02", {"0010", "0040", "0100"}},
      {"agreement without concepts", "1", false, "C99", {}},
  };
  GrantListToQueryClerk();
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.query_clerk) {
      SignIn("CONSULTA", "CONS");
    } else {
      SignIn("DEMO", "NOMI");
    }
    module_->GLO.IND_CONVENIO = c.indicator;
    // Without agreements no statement may reach CPTV: with the table gone,
    // one would stop the list with an error.
    if (c.indicator != "1") {
      ASSERT_TRUE(Execute("ALTER TABLE CPTV RENAME TO CPTV_APARTE"));
    }
    OpenFromCaller(c.agreement);
    ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
    EXPECT_EQ(Codes(), c.shown);
    ASSERT_EQ(screen_->CloseTopWindow(), "");
    EXPECT_EQ(outcome_.response, response::kCancelled);
    if (c.indicator != "1") {
      ASSERT_TRUE(Execute("ALTER TABLE CPTV_APARTE RENAME TO CPTV"));
    }
  }
  EXPECT_TRUE(screen_->Messages().empty());
}

TEST_F(SlcCptTest, QuotesInTheAgreementAndTheConceptStayInsideTheirLiterals) {
  AddConcept("9'9", "X'Y");
  module_->GLO.IND_CONVENIO = "1";
  OpenFromCaller("X'Y");
  EXPECT_EQ(Codes(), std::vector<std::string>{"9'9"});
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  // A quote that would end the literal early matches nothing either.
  OpenFromCaller("X' OR '1' = '1");
  EXPECT_TRUE(Codes().empty());
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  EXPECT_TRUE(screen_->Messages().empty());
}

TEST_F(SlcCptTest, EachTabSortsByItsKeyAndItsEntryFollowsTheHighlightedRow) {
  module_->GLO.IND_CONVENIO = "0";
  OpenFromCaller("", "0500");
  // Opened at the caller's concept, in code order.
  EXPECT_EQ(Highlighted(), "0500");
  EXPECT_EQ(Clip(screen_->ValueOf("?CPT:CONCEPTO")), "0500");

  // By type and priority: the deductions (type 1) first, by priority.
  ASSERT_EQ(screen_->ChooseTab("?Tab:2"), "");
  ASSERT_EQ(screen_->SendFieldEvent(std::string(kList), event::kScrollTop), "");
  std::vector<std::string> by_priority = Codes();
  ASSERT_GE(by_priority.size(), 3u);
  by_priority.resize(3);
  EXPECT_EQ(by_priority, (std::vector<std::string>{"0600", "0610", "0410"}));
  ASSERT_EQ(screen_->Pick(std::string(kList), 4), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?CPT:TIPO")), "1");
  ASSERT_EQ(screen_->Pick(std::string(kList), 9), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?CPT:TIPO")), "D");

  // By description.
  ASSERT_EQ(screen_->ChooseTab("?Tab:4"), "");
  ASSERT_EQ(screen_->SendFieldEvent(std::string(kList), event::kScrollTop), "");
  EXPECT_EQ(Column(1).front(), "Ahorro voluntario");
  ASSERT_EQ(screen_->Pick(std::string(kList), 2), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?CPT:DESCRIPCION")), "Anticipo de quincena");

  // A click on a heading orders by that column until a tab is chosen.
  ASSERT_EQ(screen_->ChooseTab("?Tab:1"), "");
  ASSERT_EQ(screen_->SendFieldEvent(std::string(kList), event::kHeaderPressed, 11), "");
  ASSERT_EQ(screen_->SendFieldEvent(std::string(kList), event::kScrollTop), "");
  // The factor of the basic salary: the first without one, by code.
  EXPECT_EQ(Codes().front(), "0020");
  ASSERT_EQ(screen_->ChooseTab("?Tab:4"), "");
  ASSERT_EQ(screen_->SendFieldEvent(std::string(kList), event::kScrollTop), "");
  EXPECT_EQ(Column(1).front(), "Ahorro voluntario");

  // Back to code order; typing a code positions the list there.
  ASSERT_EQ(screen_->ChooseTab("?Tab:1"), "");
  ASSERT_EQ(screen_->Type("?CPT:CONCEPTO", "0700"), "");
  EXPECT_EQ(Highlighted(), "0700");
  ASSERT_EQ(screen_->Press("?Select:2"), "");
  ASSERT_TRUE(outcome_.returned);
  EXPECT_EQ(outcome_.response, response::kCompleted);
  EXPECT_EQ(outcome_.concept_code, "0700");
  EXPECT_EQ(outcome_.description, "Cuota sindical");
}

TEST_F(SlcCptTest, SelectIsOfferedOnlyToSelectAndCancellingLeavesTheCallersBuffer) {
  module_->GLO.IND_CONVENIO = "0";
  OpenFromCaller("", "", request::kView);
  EXPECT_TRUE(screen_->Find("?Select:2")->hidden());
  // A double click chooses nothing either.
  ASSERT_EQ(screen_->PickAndSelect(std::string(kList), 2), "");
  EXPECT_FALSE(outcome_.returned);
  ASSERT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(outcome_.response, response::kCancelled);

  OpenFromCaller("", "0010");
  EXPECT_FALSE(screen_->Find("?Select:2")->hidden());
  ASSERT_EQ(screen_->Pick(std::string(kList), 5), "");  // the buffer follows the highlight meanwhile
  ASSERT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(outcome_.response, response::kCancelled);
  EXPECT_EQ(outcome_.concept_code, "0010");
  EXPECT_EQ(outcome_.description, "lo que había");

  OpenFromCaller("", "0010");
  ASSERT_EQ(screen_->PickAndSelect(std::string(kList), 2), "");
  EXPECT_EQ(outcome_.response, response::kCompleted);
  EXPECT_EQ(outcome_.concept_code, "0011");
}

TEST_F(SlcCptTest, AClerkWithoutRightsNeverSeesTheList) {
  SignIn("VISITA", "VISI");
  screen_->ExpectMessage("no tiene derechos para", kButtonOk);
  OpenFromCaller("C01", "0010");
  ASSERT_TRUE(outcome_.returned);
  EXPECT_EQ(outcome_.response, response::kCancelled);
  EXPECT_EQ(outcome_.concept_code, "0010");
  EXPECT_EQ(screen_->FindWindow(kTitle), nullptr);
  EXPECT_EQ(screen_->Messages().size(), 1u);
}

TEST_F(SlcCptTest, UnreadableSelfServiceRulesHideEveryConcept) {
  ASSERT_TRUE(Execute("ALTER TABLE ASV RENAME TO ASV_APARTE"));
  module_->GLO.IND_CONVENIO = "0";
  OpenFromCaller("");
  EXPECT_TRUE(Codes().empty());
  ASSERT_EQ(screen_->CloseTopWindow(), "");
}

TEST_F(SlcCptTest, ARefusedAgreementStatementStopsWithTheStatementOnTheClipboard) {
  ASSERT_TRUE(Execute("ALTER TABLE CPTV RENAME TO CPTV_APARTE"));
  module_->GLO.IND_CONVENIO = "1";
  const std::string statement =
      "SELECT * FROM CPTV  WHERE CPTV.CONCEPTO   = '0001' AND CPTV.CONVENIO   = 'C01'";
  // Going on hides the concept and checks the next one; ending closes the
  // list (never the program) with the cancelled response.
  screen_->ExpectMessage(statement, kButtonNo);
  screen_->ExpectMessage("'0010' AND", kButtonYes);
  OpenFromCaller("C01");
  ASSERT_TRUE(outcome_.returned);
  EXPECT_EQ(outcome_.response, response::kCancelled);
  EXPECT_EQ(screen_->FindWindow(kTitle), nullptr);
  auto shown = screen_->Messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].text.find("¿Desea terminar el procedimiento Koru:SlcCPT?"), std::string::npos);
  EXPECT_EQ(module_->session().screen().Clipboard(),
            "SELECT * FROM CPTV  WHERE CPTV.CONCEPTO   = '0010' AND CPTV.CONVENIO   = 'C01'");
}

TEST_F(SlcCptTest, ExportWritesEveryListedConceptUnderTheFixedHeadings) {
  module_->GLO.IND_CONVENIO = "0";
  OpenFromCaller("");
  ASSERT_EQ(screen_->Press("?EvoExportar"), "");
  ASSERT_NE(screen_->FindWindow("Exportar"), nullptr);
  auto file = folder_ / "conceptos.txt";
  ASSERT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
  ASSERT_EQ(screen_->Type("?EXP:ARCHIVO", file.string()), "");
  ASSERT_EQ(screen_->Press("?OK"), "");
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* heading : {"Períodica", "Liquidación definitiva", "Forma de Acumulación"})
    EXPECT_NE(text.str().find(heading), std::string::npos) << heading;
  // The whole view, not the page the list showed.
  for (const std::string& code : kAllConcepts) EXPECT_NE(text.str().find(code), std::string::npos) << code;
  // The list is still open and still selects.
  EXPECT_NE(screen_->FindWindow(kTitle), nullptr);
  ASSERT_EQ(screen_->CloseTopWindow(), "");
}

}  // namespace
}  // namespace koru
