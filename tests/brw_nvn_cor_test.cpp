// The correction browse over the demo company, opened as the hub opens it
// (on the hub's thread, the period row lent): every novelty of the
// highlighted employee in the period whatever its batch, changed and deleted
// through the novelty form within the clerk's rights, never inserted; the
// clerk's self-service rules on the employees and on each novelty; the export.
#include "capture/brw_nvn_cor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/capture_fixture.h"
#include "model/emp.h"
#include "model/nvn.h"
#include "model/q6.h"
#include "model/qhl6.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Correción de Novedades";

struct FormCall {
  uint8_t request = 0;
  std::string employee;  // EMP:EMPLEADO of the lent employee buffer
  std::string novelty;   // NVN:ENVIO/NVN:CONCEPTO of the lent novelty buffer
};

class BrwNvnCorTest : public testing::CaptureFixture {
 protected:
  void SetUp() override {
    SetHubContext();
    module_->procedures().Register("Prueba:Hub", [this](ThreadContext& t, const ProcedureArgs&) {
      testing::LentPeriod period(*module_, t, testing::OpenPeriod());
      if (capture_export_) {
        VepaBrwNVNcor(*module_, t, [this](ThreadContext&, ListExportCall& call) {
          for (size_t i = 1; i <= call.columns.Records(); ++i) {
            call.columns.Get(i);
            auto& column = static_cast<model::QHL6&>(call.columns.buffer());
            titles_.push_back(Clip(column.NOMBRE.value()) + " " + Clip(column.PICT.value()));
          }
          exported_rows_ = call.rows.Records();
          call.parameters.Get(1);
          selector_ = call.parameters.buffer().fields().front()->Text();
          file_base_ = call.file_base;
        });
      } else {
        module_->procedures().Call(t, "Vepa:BrwNVNcor");
      }
      returned_ = true;
    });
    module_->procedures().Register("Vepa:FrmNVN", [this](ThreadContext& t, const ProcedureArgs&) {
      FormCall call;
      call.request = t.GlobalRequest;
      if (Record* emp = module_->siblings().buffers().Find(t, "EMP"))
        call.employee = Clip(emp->FindField("EMPLEADO")->Text());
      if (auto* nvn = dynamic_cast<model::NVN*>(module_->siblings().buffers().Find(t, "NVN")))
        call.novelty = Clip(nvn->ENVIO.value()) + "/" + Clip(nvn->CONCEPTO.value());
      forms_.push_back(call);
      t.GlobalResponse = response::kCancelled;
    });
    // Employee 1001 has the demo's novelties 0010 and 0030 in batch 01 of
    // the open period; add one of batch 02 and one of another period.
    Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, VALOR, NUMERO) "
        "VALUES ('01', '01', '2026', '12', '02', '02', '1001', '0020', 10, 91001)");
    Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, VALOR, NUMERO) "
        "VALUES ('01', '01', '2026', '12', '01', '01', '1001', '0040', 10, 91002)");
  }

  // "batch/concept" of every row of the novelty list.
  std::vector<std::string> Novelties() {
    std::vector<std::string> out;
    for (const auto& row : Page("?List")) out.push_back(row.at(0) + "/" + row.at(1));
    return out;
  }

  std::vector<FormCall> forms_;
  bool returned_ = false;
  bool capture_export_ = false;
  std::vector<std::string> titles_;
  size_t exported_rows_ = 0;
  std::string selector_, file_base_;
};

TEST_F(BrwNvnCorTest, ListsEveryBatchOfThePeriodAndChangesOrDeletesThroughTheForm) {
  Open("Prueba:Hub");
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  EXPECT_EQ(screen_->Find("?Insert"), nullptr);
  auto employees = Page("?Browse:1");
  ASSERT_FALSE(employees.empty());
  EXPECT_EQ(employees[0][0], "1001");
  // In concept order, batch 02 included, the other period left out.
  EXPECT_EQ(Novelties(), (std::vector<std::string>{"01/0010", "02/0020", "01/0030"}));
  std::string description = Column("SELECT DESCRIPCION FROM CPT WHERE CONCEPTO = '0020'").at(0);
  EXPECT_EQ(Page("?List")[1][2], Clip(Sub(description, 1, 15)));

  ASSERT_EQ(screen_->Pick("?List", 2), "");
  ASSERT_EQ(screen_->Press("?Change"), "");
  ASSERT_EQ(screen_->Press("?Delete"), "");
  ASSERT_EQ(forms_.size(), 2u);
  EXPECT_EQ(forms_[0].request, request::kChange);
  EXPECT_EQ(forms_[0].employee, "1001");
  EXPECT_EQ(forms_[0].novelty, "02/0020");
  EXPECT_EQ(forms_[1].request, request::kDelete);

  // Another employee: the list follows, and is empty for one without any.
  ASSERT_EQ(screen_->Type("?EMP:EMPLEADO", "1003"), "");
  EXPECT_EQ(Novelties(), (std::vector<std::string>{"01/0010"}));
  ASSERT_EQ(screen_->Press("?Close"), "");
  EXPECT_TRUE(returned_);
}

TEST_F(BrwNvnCorTest, TheButtonsAndMenusFollowTheRights) {
  Sql("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) "
      "VALUES ('NOMINA', 'CONS', 'Vepa:BrwNVNcor', 0, 0, 0, 0)");
  struct Case {
    const char* name;
    const char* user;
    const char* group;
    const char* rights;  // the clerk's ZDE flags, when changed
    bool opens;
    std::vector<std::string> visible;
    bool popup;
    std::vector<uint8_t> requests;  // of Change, then Delete
  };
  const std::vector<Case> cases = {
      {"every right",
       "DEMO",
       "NOMI",
       nullptr,
       true,
       {"?Change", "?Delete"},
       true,
       {request::kChange, request::kDelete}},
      {"change only: no menus without the insert right",
       "DEMO",
       "NOMI",
       "A_ADI = 0, A_MOD = 1, A_BOR = 0",
       true,
       {"?Change"},
       false,
       {request::kChange}},
      {"no flag at all: both open the form for viewing",
       "CONSULTA",
       "CONS",
       nullptr,
       true,
       {"?Change", "?Delete"},
       false,
       {request::kView, request::kView}},
      {"refused", "VISITA", "VISI", nullptr, false, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rights)
      Sql(std::string("UPDATE ZDE SET ") + c.rights +
          " WHERE SUJETO = 'NOMI' AND PROCESO = 'Vepa:BrwNVNcor'");
    SignIn(c.user, c.group);
    forms_.clear();
    returned_ = false;
    if (!c.opens) screen_->ExpectMessage("no tiene derechos para", kButtonOk);
    Open("Prueba:Hub");
    EXPECT_EQ(returned_, !c.opens);
    if (!c.opens) continue;
    std::vector<std::string> visible;
    for (const char* b : {"?Change", "?Delete"})
      if (!screen_->Find(b)->hidden()) visible.push_back(b);
    EXPECT_EQ(visible, c.visible);
    Control* popup = screen_->Find("?List:Popup");
    EXPECT_EQ(popup && !popup->hidden(), c.popup);
    for (const std::string& b : visible) screen_->Press(b);
    std::vector<uint8_t> requests;
    for (const FormCall& f : forms_) requests.push_back(f.request);
    EXPECT_EQ(requests, c.requests);
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(BrwNvnCorTest, SelfServiceRulesHoldForTheEmployeesAndForEachNovelty) {
  // The query-only clerk sees the accounting staff and the earnings concepts
  // only; 0030 of employee 1001 is not an earnings concept.
  Sql("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) "
      "VALUES ('NOMINA', 'CONS', 'Vepa:BrwNVNcor', 0, 0, 0, 0)");
  SignIn("CONSULTA", "CONS");
  Open("Prueba:Hub");
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  for (const auto& row : Page("?Browse:1")) EXPECT_EQ((std::stoi(row[0]) - 1001) % 5, 0) << row[0];
  EXPECT_EQ(Novelties(), (std::vector<std::string>{"01/0010"}));
  ASSERT_EQ(screen_->Press("?Close"), "");
}

TEST_F(BrwNvnCorTest, ARefusedSelfServiceFilterLeavesTheListEmptyWithTheError) {
  Sql("DROP TABLE ASV");
  screen_->ExpectMessage("EMP", kButtonNo);
  Open("Prueba:Hub");
  EXPECT_TRUE(screen_->RowsOf("?Browse:1").empty());
  EXPECT_TRUE(screen_->RowsOf("?List").empty());
}

TEST_F(BrwNvnCorTest, ExportHandsTheFirstNineColumnsWithTheirOwnPictures) {
  capture_export_ = true;
  Open("Prueba:Hub");
  ASSERT_EQ(screen_->Press("?EvoExportar"), "");
  EXPECT_EQ(titles_, (std::vector<std::string>{"Envío @s2", "Concepto @s4", "Descripción @s15",
                                               "Fecha del Periodo de Liquidación @d6.", "Horas @n-9.2",
                                               "Valor @n-15.2", "Centro de Costo @s6",
                                               "Número del Préstamo @s12", "Cuota del Préstamo @s3"}));
  EXPECT_EQ(selector_, "1,2,3,4,5,6,7,8,9,");
  EXPECT_EQ(exported_rows_, 3u);
  EXPECT_NE(file_base_.find("Vepa_BrwNVNcor"), std::string::npos);
}

}  // namespace
}  // namespace koru
