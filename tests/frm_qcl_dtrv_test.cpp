// The criterion form over the demo company: a typed value checked against
// the table its kind names (a missing one opens that table's list, a
// structure kind per company or not), kinds that are taken as typed, the
// second value that only rises, and "Aceptar" and "Cancelar" on the queue.
#include "transfers/frm_qcl_dtrv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/transfer_fixture.h"
#include "model/glo_qcl.h"

namespace koru {
namespace {

struct Criterion {
  int32_t priority;
  const char* kind;
  const char* value;
  const char* second;
  uint8_t per_company;
  uint8_t lookup;
};

class FrmQclDtrvTest : public testing::TransferFixture {
 protected:
  void SetUp() override {
    module_->procedures().Register("Prueba:Criterios", [this](ThreadContext& t, const ProcedureArgs&) {
      ASSERT_TRUE(module_->QCL.Get(editing_));
      module_->procedures().Call(t, "Koru:FrmQCLDTRV");
      returned_ = true;
    });
  }
  // Fills the queue, in this order, each row sorted under its priority.
  void Fill(const std::vector<Criterion>& rows) {
    module_->QCL.Free();
    model::QCL& q = module_->QCL_BUFFER;
    for (const Criterion& c : rows) {
      q.Clear();
      q.CNS = c.priority;
      q.ORDEN = c.priority;
      q.CLASIFICA = c.kind;
      q.ORDEN_NOMBRE = c.kind;
      q.DESDE = c.value;
      q.HASTA = c.second;
      q.CAMPO = std::string("EMP.") + c.kind;
      q.IND_CIA = c.per_company;
      q.IND_BUSCA = c.lookup;
      module_->QCL.Add();
    }
  }
  void Edit(size_t row) {
    editing_ = row;
    returned_ = false;
    module_->GLO.INDICE = "";
    Open("Prueba:Criterios");
    ASSERT_NE(screen_->FindWindow(kFrmQclDtrvTitle), nullptr);
  }
  // "kind value priority" of every row of the queue, in order.
  std::vector<std::string> Queued() {
    std::vector<std::string> out;
    model::QCL& q = module_->QCL_BUFFER;
    for (size_t i = 1; i <= module_->QCL.Records(); ++i) {
      module_->QCL.Get(i);
      out.push_back(Clip(q.CLASIFICA.value()) + " " + Clip(q.DESDE.value()) + " " +
                    std::to_string(q.ORDEN.value()));
    }
    return out;
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const testing::SiblingCall& c : calls_)
      out.push_back(c.list + " " + c.primed + (c.indice.empty() ? "" : " " + c.indice));
    return out;
  }

  size_t editing_ = 1;
  bool returned_ = false;
};

TEST_F(FrmQclDtrvTest, ATypedValueIsCheckedInTheTableOfItsKind) {
  using Row = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* kind;
    uint8_t per_company;
    const char* typed;
    const char* list;  // the list that chooses, if any
    Row chosen;
    std::vector<std::string> calls;
    const char* value;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"Empleado", 0, "1003", nullptr, {}, {}, "1003", false},
      {"Empleado", 0, "9999", "JU2:SLCEMP", {{"EMPLEADO", "1004"}}, {"JU2:SLCEMP 9999"}, "1004", false},
      {"Nomina", 0, "0102", nullptr, {}, {}, "0102", false},
      {"Nomina",
       0,
       "0909",
       "NOM:SLCNOM",
       {{"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}},
       {"NOM:SLCNOM 09/09"},
       "0201",
       false},
      {"RelLaboral", 0, "XXX", nullptr, {}, {"COMUN:BRWREL XXX"}, "XXX", true},
      {"ContratoTrabajo", 0, "FIJ", nullptr, {}, {}, "FIJ", false},
      {"CCosto", 1, "1200", nullptr, {}, {}, "1200", false},
      {"CCosto", 1, "9999", nullptr, {}, {"YOVAN:BRWDTX 01/Ccosto/9999 Ccosto"}, "9999", true},
      {"Division",
       0,
       "ZZ",
       "YOVAN:BRWDTS",
       {{"INDICE", "Division"}, {"CODIGO", "OPE"}},
       {"YOVAN:BRWDTS Division/ZZ Division"},
       "OPE",
       false},
      {"Ccosto", 0, "zzz", nullptr, {}, {}, "zzz", false},
      {"Tercero", 0, "abc", nullptr, {}, {}, "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.typed);
    Fill({{1, c.kind, "", "", c.per_company, 1}});
    calls_.clear();
    if (c.list) Choose(c.list, c.chosen);
    Edit(1);
    ASSERT_EQ(screen_->Type("?QCL:DESDE", c.typed), "");
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(screen_->ValueOf("?QCL:DESDE"), c.value);
    Window* top = screen_->TopWindow();
    EXPECT_EQ(top->focus() == screen_->Find("?QCL:DESDE")->id(), c.refused);
    ASSERT_EQ(screen_->Press("?BUTTON2"), "");
    EXPECT_TRUE(returned_);
    EXPECT_EQ(Queued(), (std::vector<std::string>{std::string(c.kind) + " " + c.value + " 1"}));
  }
}

TEST_F(FrmQclDtrvTest, PriorityAndSecondValueGoBackIntoTheQueueOnlyWithAceptar) {
  Fill({{1, "Empleado", "", "", 0, 1}, {3, "Area", "", "M", 0, 1}, {5, "Turno", "", "", 0, 0}});
  // No lookup flag: no "..." button, yet the value is checked.
  Edit(3);
  EXPECT_TRUE(Hidden("?BUTTON3"));
  EXPECT_EQ(Clip(screen_->ValueOf("?QCL:CAMPO")), "EMP.Turno");
  ASSERT_EQ(screen_->Type("?QCL:CNS", "2"), "");
  ASSERT_EQ(screen_->Type("?QCL:DESDE", "T9"), "");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"JA3:BRWTUR T9"}));
  ASSERT_EQ(screen_->Type("?QCL:DESDE", "T1"), "");
  ASSERT_EQ(screen_->Press("?BUTTON2"), "");
  EXPECT_EQ(Queued(), (std::vector<std::string>{"Empleado  1", "Turno T1 2", "Area  3"}));
  module_->QCL.Get(2);
  EXPECT_EQ(Clip(module_->QCL_BUFFER.HASTA.value()), "T1");
  EXPECT_EQ(Clip(module_->QCL_BUFFER.ORDEN_NOMBRE.value()), "Turno");

  // The second value rises to the value and never falls.
  Edit(3);
  EXPECT_FALSE(Hidden("?BUTTON3"));
  ASSERT_EQ(screen_->Type("?QCL:DESDE", "TESOR"), "");
  EXPECT_EQ(Clip(module_->QCL_BUFFER.HASTA.value()), "TESOR");
  ASSERT_EQ(screen_->Type("?QCL:DESDE", "CONTA"), "");
  EXPECT_EQ(Clip(module_->QCL_BUFFER.HASTA.value()), "TESOR");
  // "Cancelar" after a new priority: the queue keeps the old one.
  ASSERT_EQ(screen_->Type("?QCL:CNS", "9"), "");
  ASSERT_EQ(screen_->Press("?CANCEL"), "");
  EXPECT_TRUE(returned_);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"Empleado  1", "Turno T1 2", "Area  3"}));

  // The lookup button opens the list at once, primed at the value.
  Choose("JU2:SLCEMP", {{"EMPLEADO", "1005"}});
  calls_.clear();
  Edit(1);
  ASSERT_EQ(screen_->Type("?QCL:DESDE", "1003"), "");
  ASSERT_EQ(screen_->Press("?BUTTON3"), "");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"JU2:SLCEMP 1003"}));
  EXPECT_EQ(screen_->ValueOf("?QCL:DESDE"), "1005");
  EXPECT_EQ(Clip(module_->QCL_BUFFER.HASTA.value()), "1005");
  ASSERT_EQ(screen_->Press("?BUTTON2"), "");
  EXPECT_EQ(Queued(), (std::vector<std::string>{"Empleado 1005 1", "Turno T1 2", "Area  3"}));
}

}  // namespace
}  // namespace koru
