// The employee list of transfers over the demo's open period (16 to 31
// December 2026): the payroll's active employees that pass the filter,
// then those whose transfers held the previous value during the period,
// each once; the list kept between openings and built again for another
// context, filter or condition; the choice; a refused statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/transfer_fixture.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Consulta de Empleados traslados";
constexpr std::string_view kList = "?List1";

class SlcEmpDtrvTest : public testing::TransferFixture {
 protected:
  void SetUp() override {
    SetHubContext();
    module_->GLO.FILTRADO = "EMP.CCOSTO = '1100'";
    module_->KORU.FILTRO_DTRV = "DTRV.INDICE = 'Ccosto'";
    // Previous values held: during the period; ended the day before it
    // began; from the day after it ended; and one of another kind.
    Store({"1003", "Ccosto", "1200", "2026-12-01", "2026-12-20", "1100", "T1", "01"});
    Store({"1004", "Ccosto", "2100", "2026-01-01", "2026-12-15", "1100", "T2", "01"});
    Store({"1005", "Ccosto", "2100", "2027-01-01", "2027-02-01", "1100", "T3", "01"});
    Store({"1006", "Area", "VENNAC", "2026-12-01", "2026-12-20", "VENINT", "T4", "01"});
  }
  std::vector<std::string> Listed() { return Column(Page(kList), 0); }
  std::vector<std::string> Filtered() {
    return Column(
        "SELECT EMPLEADO FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND COALESCE(ESTADO, '') = '' "
        "AND CCOSTO = '1100' ORDER BY EMPLEADO");
  }
};

TEST_F(SlcEmpDtrvTest, ListsTheFilteredEmployeesThenThoseTransferredDuringThePeriod) {
  Open("Koru:SlcEMPDTRV");
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  std::vector<std::string> expected = Filtered();
  ASSERT_FALSE(expected.empty());
  expected.push_back("1003");
  EXPECT_EQ(Listed(), expected);
  EXPECT_EQ(Page(kList).back()[1], "Romero Blanco Antonio");
  ASSERT_EQ(screen_->Press("?Close"), "");

  // Without a filter every active employee of the payroll, each once.
  module_->GLO.FILTRADO = "";
  module_->QLOC.Free();
  Open("Koru:SlcEMPDTRV");
  std::vector<std::string> all = Column(
      "SELECT EMPLEADO FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND COALESCE(ESTADO, '') = ''");
  std::vector<std::string> listed = Listed();
  std::sort(listed.begin(), listed.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(listed, all);
}

TEST_F(SlcEmpDtrvTest, TheListIsKeptUntilItsContextFilterOrConditionChanges) {
  Open("Koru:SlcEMPDTRV");
  const std::vector<std::string> first = Listed();
  ASSERT_EQ(screen_->Press("?Close"), "");
  ASSERT_EQ(std::find(first.begin(), first.end(), "1004"), first.end());
  Sql("UPDATE EMP SET CCOSTO = '1100' WHERE EMPLEADO = '1004'");
  // The same context: the list as it was built.
  Open("Koru:SlcEMPDTRV");
  EXPECT_EQ(Listed(), first);
  ASSERT_EQ(screen_->Press("?Close"), "");

  struct Case {
    const char* what;
    std::string filter, condition, period;
    bool lists_1003;
  };
  const Case cases[] = {{"filter", "EMP.CCOSTO IN ('1100')", "DTRV.INDICE = 'Ccosto'", "02", true},
                        {"condition", "EMP.CCOSTO IN ('1100')", "DTRV.INDICE = 'Area'", "02", false},
                        {"period", "EMP.CCOSTO IN ('1100')", "DTRV.INDICE = 'Ccosto'", "01", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    module_->GLO.FILTRADO = c.filter;
    module_->KORU.FILTRO_DTRV = c.condition;
    module_->GLO.PRD = c.period;
    Open("Koru:SlcEMPDTRV");
    std::vector<std::string> listed = Listed();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "1004"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "1003") != listed.end(), c.lists_1003);
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(SlcEmpDtrvTest, TheChoiceIsTheHighlightedEmployeeAndLeavesTheListInCodeOrder) {
  module_->GLO.STRING99 = "antes";
  Open("Koru:SlcEMPDTRV");
  // A code not in the list moves nothing; one in it is highlighted.
  ASSERT_EQ(screen_->Pick(kList, 1), "");
  ASSERT_EQ(screen_->Type("?LOC:EMPLEADO", "9999"), "");
  EXPECT_EQ(screen_->Find(kList)->selected_row, 1u);
  const size_t last = Listed().size();
  ASSERT_EQ(screen_->Type("?LOC:EMPLEADO", "1003"), "");
  EXPECT_EQ(screen_->Find(kList)->selected_row, last);
  ASSERT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(module_->GLO.STRING99.value(), "antes");

  // The list of the last opening: the transfer's employee last, out of order.
  Sql("UPDATE EMP SET CCOSTO = '1100' WHERE EMPLEADO = '1004'");
  module_->GLO.FILTRADO = "EMP.CCOSTO = '1100' AND EMP.EMPLEADO > '1003'";
  Open("Koru:SlcEMPDTRV");
  std::vector<std::string> listed = Listed();
  ASSERT_EQ(listed.back(), "1003");
  ASSERT_EQ(screen_->Pick(kList, listed.size()), "");
  ASSERT_EQ(screen_->Press("?Button2"), "");
  EXPECT_EQ(screen_->FindWindow(kTitle), nullptr);
  EXPECT_EQ(module_->GLO.STRING99.value(), "1003");
  std::sort(listed.begin(), listed.end());
  Open("Koru:SlcEMPDTRV");
  EXPECT_EQ(Listed(), listed);
}

TEST_F(SlcEmpDtrvTest, ARefusedFilterIsStoppedAndTheTransfersStillCount) {
  // A filter over another table, as the fee window leaves it.
  module_->GLO.FILTRADO = "EMPM.CONTRATO = '01'";
  screen_->ExpectMessage(" EMP DISTINCT ", kButtonNo);
  Open("Koru:SlcEMPDTRV");
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"1003"}));
  ASSERT_FALSE(screen_->ClipboardTexts().empty());
  EXPECT_NE(screen_->ClipboardTexts().back().find("EMPM.CONTRATO"), std::string::npos);
}

}  // namespace
}  // namespace koru
