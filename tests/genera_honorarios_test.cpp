// The fee run of the fee window over contracts and payments of its own: the
// fee and withholding novelties with their fields and totals, the payments
// left out, a rerun that pays nothing twice, the settings, the refusals, and
// a run cancelled half-way that writes nothing.
#include "transfers/genera_honorarios.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/criteria_window_fixture.h"

namespace koru {
namespace {

constexpr const char* kNovelties =
    "SELECT EMPLEADO, CONCEPTO, N_PRESTAMO, NUMERO, VALOR, TASA, CNSEMPZ FROM NVN WHERE CONCEPTO IN ('0400', "
    "'0410') ORDER BY NUMERO, CONCEPTO";

class GeneraHonorariosTest : public testing::CriteriaWindowFixture {
 protected:
  void SetUp() override {
    Sql("DELETE FROM EMPP");
    Sql("DELETE FROM EMPM");
    Sql("DELETE FROM NVN WHERE CONCEPTO IN ('0400', '0410')");
    employees_ = Column(
        "SELECT EMPLEADO FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND (ESTADO = '' OR ESTADO IS "
        "NULL) ORDER BY EMPLEADO");
    ASSERT_GE(employees_.size(), 3u);
    a_ = employees_[0];
    b_ = employees_[1];
    c_ = employees_[2];
  }
  void Contract(const std::string& employee, const std::string& cnsemph, const std::string& type = "A",
                double paid = 0) {
    Sql("INSERT INTO EMPM (EMPLEADO, CNSEMPH, ASIGNATRURA, VALOR, HORAS, ACUM_PAG, TIPO, AREA, CCOSTO, "
        "REL_LABORAL) VALUES ('" +
        employee + "', '" + cnsemph + "', 'FISICA', 40, 20, " + std::to_string(paid) + ", '" + type +
        "', 'AR" + employee + "', 'CC" + employee + "', 'LAB')");
  }
  void Payment(const std::string& code, const std::string& employee, const std::string& cnsemph,
               const std::string& value, const std::string& state = "1") {
    Sql("INSERT INTO EMPP (CNSEMPP, EMPLEADO, CNSEMPH, ASIGNATRURA, ESTADO, VALOR, F_PAGO) VALUES ('" + code +
        "', '" + employee + "', '" + cnsemph + "', 'FISICA', '" + state + "', " + value + ", '2026-12-20')");
  }
  void Variable(const std::string& key, const std::string& value) {
    Sql("UPDATE VSV SET VALOR = '" + value + "' WHERE IDVARIABLE = '" + key + "'");
  }
  // The fee window run with no criterion chosen; `message` is expected
  // after the window's own.
  void RunFees(const std::string& message = "") {
    Open("Koru:WinClaHon");
    screen_->ExpectMessage("No Indico Clasificacion", kButtonOk);
    if (!message.empty()) screen_->ExpectMessage(message, kButtonOk);
    ASSERT_EQ(screen_->Press("?BUTTON3"), "");
  }

  std::vector<std::string> employees_;
  std::string a_, b_, c_;
};

TEST_F(GeneraHonorariosTest, PendingPaymentsBecomeFeesWithTheirWithholdingOnceAPeriod) {
  Contract(a_, "7");
  Contract(b_, "8");
  Contract(c_, "9", "B");  // not a contract of type "A"
  Payment("P-850", a_, "7", "850.4");
  Payment("P-4", b_, "8", "4");
  Payment("P-0", b_, "8", "0");            // nothing to pay
  Payment("P-NEG", b_, "8", "-5");         // nothing to pay
  Payment("P-PAID", a_, "7", "100", "2");  // already paid
  Payment("P-B", c_, "9", "300");
  module_->GLO.NUMERO = 5;
  module_->GLO.VALORES = 10;
  RunFees();

  const std::vector<std::string> written = {
      a_ + " 0400 P-850 0 850 0 7",
      a_ + " 0410 P-850 1 85 850.4 7",
      b_ + " 0400 P-4 2 4 0 8",
      b_ + " 0410 P-4 3 0 4 8",
  };
  EXPECT_EQ(Rows(kNovelties, 3), written);
  EXPECT_EQ(module_->GLO.NUMERO.value(), 9);
  EXPECT_DOUBLE_EQ(module_->GLO.VALORES, 10 + 850 + 85 + 4);
  // The fields the fee novelty takes from the payment, contract, employee
  // and period.
  auto conn = db_.Connect();
  const std::string trade = Column("SELECT OFICIO FROM EMP WHERE EMPLEADO = '" + a_ + "'").at(0);
  const std::string month = Column(
                                "SELECT MES_CONTABLE FROM CPR WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND "
                                "ANO = '2026' AND MES = '12' "
                                "AND PERIODO = '02'")
                                .at(0);
  EXPECT_EQ(
      Rows("SELECT TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, AREA, CCOSTO, REL_LABORAL, OFICIO, "
           "MES_CONTABLE, USUARIO, F_P_LIQ, F_NOVEDAD, OPERACION, HORAS FROM NVN WHERE CONCEPTO = '0400' "
           "AND EMPLEADO = '" +
               a_ + "'",
           15),
      (std::vector<std::string>{"01 01 2026 12 02 01 AR" + a_ + " CC" + a_ + " LAB " + trade + " " + month +
                                " DEMO 2026-12-20 2026-12-20  0"}));
  EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN WHERE CONCEPTO = '0400' AND OPERACION IS NULL").at(0), "0");
  EXPECT_TRUE(Logged(" EMPLEADO " + b_ + " VALOR 0 EMPP:CNSEMPH 8 EMPP:ASIGNATRURA FISICA"));
  EXPECT_TRUE(Logged(" ADD NVN EMPLEADO " + a_ + " VALOR 85 CONCEPTO 0410 NVN:CNSEMPZ 7"));
  EXPECT_TRUE(Logged(" EMPLEADO " + a_ + " VALOR 850.4 LOC:CONCEPTORET 0410 LOC:FACTOR 10"));
  ASSERT_EQ(browsed_.size(), 1u);
  EXPECT_EQ(browsed_[0].browse, "Koru:BrwNVNHON");
  ASSERT_FALSE(screen_->OpenedFiles().empty());  // the log is shown

  // A rerun pays nothing twice; a new payment of the period is paid.
  Payment("P-NEW", b_, "8", "50");
  RunFees();
  std::vector<std::string> again = written;
  again.push_back(b_ + " 0400 P-NEW 0 50 0 8");
  again.push_back(b_ + " 0410 P-NEW 1 5 50 8");
  EXPECT_EQ(Rows(kNovelties, 3),
            (std::vector<std::string>{written[0], again[4], written[1], again[5], written[2], written[3]}));
  EXPECT_TRUE(Logged(" EMPLEADO " + a_ + " YA TIENE NOVEDAD DE HONORARIOS EN EL PERIODO"));
  EXPECT_EQ(module_->GLO.NUMERO.value(), 11);
}

TEST_F(GeneraHonorariosTest, TheSettingsDecideTheWithholdingAndTheTrace) {
  struct Case {
    const char* withholding;
    const char* factor;
    const char* trace;
    std::vector<std::string> concepts;
    bool traced;
  };
  const std::vector<Case> cases = {
      {"0410", "10", "1", {"0400", "0410"}, true},
      {"", "10", "S", {"0400"}, false},
      {"0410", "0", "", {"0400"}, false},
      {"0410", "-3", "0", {"0400"}, false},
  };
  Contract(a_, "7");
  Payment("P-850", a_, "7", "850.4");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.withholding) + "/" + c.factor + "/" + c.trace);
    Sql("DELETE FROM NVN WHERE CONCEPTO IN ('0400', '0410')");
    Variable("Koru:HonCptoRet", c.withholding);
    Variable("Koru:HonFactRet", c.factor);
    Variable("Koru:HonDebug", c.trace);
    RunFees();
    EXPECT_EQ(Column("SELECT CONCEPTO FROM NVN WHERE CONCEPTO IN ('0400', '0410') ORDER BY CONCEPTO"),
              c.concepts);
    EXPECT_EQ(Logged(" CARGANDO EMPLEADO DE NOVEDADES  SELECT * FROM EMPP, EMPM, EMP  WHERE"), c.traced);
    // The second line of the payment is written whatever the withholding.
    EXPECT_TRUE(Logged(" LOC:CONCEPTORET "));
  }
}

TEST_F(GeneraHonorariosTest, ARefusedRunWritesNothing) {
  Contract(a_, "7");
  Payment("P-850", a_, "7", "850.4");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no period", [&] { module_->GLO.PRD = "09"; }, "Periodo no existe - Revise"},
      {"no concept", [&] { Variable("Koru:HonConcepto", ""); }, "Concepto no definido - Revise"},
      {"no rights",
       [&] { Sql("UPDATE ZDE SET A_ADI = 0, A_MOD = 0, A_BOR = 0 WHERE PROCESO = 'Koru:WinClaHon'"); },
       "No tiene derechos para generar los honorarios"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    RunFees(c.message);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN WHERE CONCEPTO IN ('0400', '0410')").at(0), "0");
    EXPECT_FALSE(browsed_.empty());  // the browse still opens
    SetHubContext();
    Variable("Koru:HonConcepto", "0400");
  }
}

TEST_F(GeneraHonorariosTest, AFeeThatCannotBeStoredGetsNoWithholdingAndAContractCodeThatIsNoNumberGivesZero) {
  Contract(a_, "7");
  Contract(b_, "X-8");
  // An infinite payment: the fee is refused, never counted, and gets no
  // withholding; the other payments are written.
  Payment("P-INF", a_, "7", db_.engine() == Engine::kSqlite ? "9e999" : "'Infinity'");
  Payment("P-20", b_, "X-8", "20");
  RunFees();
  EXPECT_EQ(Rows(kNovelties, 3),
            (std::vector<std::string>{b_ + " 0400 P-20 0 20 0 0", b_ + " 0410 P-20 1 2 20 0"}));
  EXPECT_EQ(module_->GLO.NUMERO.value(), 2);
  EXPECT_TRUE(Logged(" EMPLEADO " + a_ + " CONCEPTO 0400 NOVEDAD NO GRABADA: "));
  EXPECT_TRUE(Logged(" EMPLEADO " + b_ + " CONTRATO NO ES UN NUMERO ENTERO, NVN:CNSEMPZ 0: X-8"));
}

TEST_F(GeneraHonorariosTest, ContractCodesReadAsWholeNumbers) {
  const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {{"7", 7},
                                                                             {"  12 ", 12},
                                                                             {"", 0},
                                                                             {"-3", -3},
                                                                             {"7A", {}},
                                                                             {"1.5", {}},
                                                                             {"99999999999", {}},
                                                                             {"2147483647", 2147483647}};
  for (const auto& [text, number] : cases) EXPECT_EQ(ContractNumber(text), number) << text;
}

}  // namespace
}  // namespace koru
