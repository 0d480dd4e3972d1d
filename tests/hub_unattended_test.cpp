// The novelty hub under the suite's web server: the 66-character action
// record, the generation it starts, the process-log lines it writes in place
// of messages, and the command line that makes such a call.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures/command_line.h"
#include "fixtures/module_fixture.h"
#include "frame/process_log.h"
#include "frame/vepa_mno220.h"
#include "host/lib/cli.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// An action record as the web server writes it: fixed widths, blank-padded.
std::string Record(std::string code, std::string tipo, std::string clase, std::string ano, std::string mes,
                   std::string prd, std::string envio, std::string valor = "", std::string tiponvn = "",
                   std::string ind = "", std::string convenio = "", std::string valor1 = "",
                   std::string valor2 = "") {
  auto pad = [](std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  };
  return pad(code, 4) + pad(tipo, 4) + pad(clase, 4) + pad(ano, 4) + pad(mes, 2) + pad(prd, 2) +
         pad(envio, 2) + pad(valor, 10) + pad(tiponvn, 1) + pad(ind, 1) + pad(convenio, 12) +
         pad(valor1, 10) + pad(valor2, 10);
}

struct Started {
  std::string procedure;
  double valor = 0, valor_u = 0, valor2_u = 0;
  std::string tipo, envio;
};

class HubUnattendedTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    module_->GLO.COMPANIA = "01";
    module_->ZEB.PROCESO_WEB = "Foxu.exe";
    for (const char* name : {"Vepa:WinNvCrit", "Koru:GenAnticipos"}) {
      module_->procedures().Register(name, [this, name](ThreadContext&, const ProcedureArgs&) {
        const auto& k = module_->KORU;
        started_.push_back({name, k.PARAM_VALOR.value(), k.PARAM_VALOR_U.value(), k.PARAM_VALOR2_U.value(),
                            k.PARAM_TIPO.value(), module_->GLO.ENVIO.value()});
      });
    }
  }

  // One call; answers the log lines it added.
  std::vector<std::string> Call(const std::string& record) {
    size_t before = ReadProcessLog(module_->process_log()).size();
    Open("Vepa:Mno220", {record});
    EXPECT_TRUE(screen_->WindowTitles().empty());
    EXPECT_TRUE(screen_->Messages().empty());
    auto lines = ReadProcessLog(module_->process_log());
    return std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end());
  }

  std::vector<Started> started_;
};

TEST_F(HubUnattendedTest, TheRecordChoosesTheGenerationOrTheLineThatRefusesIt) {
  struct Case {
    const char* name;
    std::string record;
    std::string company;
    std::vector<std::string> lines;
    std::string started;
  };
  const std::string batch01 = " ya generado - Revise Hay que extraerlo, Proceso no continuado";
  const std::vector<Case> cases = {
      {"criteria",
       Record("14.1", "01", "01", "2026", "12", "02", "02", "150000", "A"),
       "01",
       {},
       "Vepa:WinNvCrit"},
      {"criteria too", Record("14.2", "01", "01", "2026", "12", "02", "02"), "01", {}, "Vepa:WinNvCrit"},
      {"advances", Record("14.0", "01", "01", "2026", "12", "02", "02"), "01", {}, "Koru:GenAnticipos"},
      {"advances off",
       Record("14.0", "01", "01", "2026", "12", "02", "02"),
       "02",
       {"NO SE MANEJAN ANTICIPOS LA VARIABLE DE USUARIO Koru:Anticipos no esta Activada en S"},
       ""},
      {"batch generated",
       Record("14.1", "01", "01", "2026", "12", "02", "01"),
       "01",
       {"Envio 01" + batch01},
       ""},
      {"leading blank", Record(" 14.", "01", "01", "2026", "12", "02", "02"), "01", {}, ""},
      {"other code", Record("15.0", "01", "01", "2026", "12", "02", "02"), "01", {}, ""},
      {"no period",
       Record("14.1", "01", "01", "2026", "12", "03", "02"),
       "01",
       {"Periodo no encontrado Revise"},
       ""},
      {"nothing known",
       Record("14.1", "77", "88", "2026", "12", "02", "ZZ"),
       "01",
       {"Periodo no encontrado Revise", "Tipo de nomina definido Revise", "Clase de nomina definido Revise",
        "ENVIO no definido Revise"},
       ""},
      {"agreement missing",
       Record("14.1", "01", "01", "2026", "12", "02", "02", "", "", "1", "C99"),
       "01",
       {"CONVENIO no definido Revise"},
       ""},
      {"agreement ignored",
       Record("14.1", "01", "01", "2026", "12", "02", "02", "", "", " ", "C99"),
       "01",
       {},
       "Vepa:WinNvCrit"},
      {"short record", "14.101  01  20261202", "01", {"ENVIO no definido Revise"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    started_.clear();
    module_->GLO.COMPANIA = c.company;
    EXPECT_EQ(Call(c.record), c.lines);
    if (c.started.empty()) {
      EXPECT_TRUE(started_.empty());
    } else {
      ASSERT_EQ(started_.size(), 1u);
      EXPECT_EQ(started_[0].procedure, c.started);
      EXPECT_EQ(started_[0].envio, "02");
    }
  }
}

TEST_F(HubUnattendedTest, TheValuesReachTheGenerationByCharacterOffset) {
  EXPECT_TRUE(
      Call(Record("14.1", "01", "01", "2026", "12", "02", "02", "0000150000", "A", "", "", "12.5", "7"))
          .empty());
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].valor, 150000);
  EXPECT_EQ(started_[0].tipo, "A");
  EXPECT_EQ(started_[0].valor_u, 12.5);
  EXPECT_EQ(started_[0].valor2_u, 7);

  // An agreement code with accented letters, in single-byte Latin-1 as the
  // web server sends it: the values after it keep their places.
  std::string latin1 =
      Record("14.2", "01", "01", "2026", "12", "02", "02", "x", "u", "1", "CONV\xC9NIO\xD1", "250", "3.75");
  ASSERT_EQ(latin1.size(), 66u);
  EXPECT_EQ(Call(Latin1ToUtf8(latin1)), (std::vector<std::string>{"CONVENIO no definido Revise"}));
  EXPECT_EQ(module_->GLO.CONVENIO.value(), "CONVÉNIOÑ");
  EXPECT_EQ(module_->KORU.PARAM_VALOR.value(), 0);  // not a number
  EXPECT_EQ(module_->KORU.PARAM_TIPO.value(), "u");
  EXPECT_EQ(module_->KORU.PARAM_VALOR_U.value(), 250);
  EXPECT_EQ(module_->KORU.PARAM_VALOR2_U.value(), 3.75);
}

TEST_F(HubUnattendedTest, LinesAreAddedAfterThoseInTheLogAndARefusedUserWritesNone) {
  AppendProcessLogLine(module_->process_log(), "linea anterior");
  Call(Record("14.1", "01", "01", "2026", "12", "03", "02"));
  EXPECT_EQ(ReadProcessLog(module_->process_log()),
            (std::vector<std::string>{"linea anterior", "Periodo no encontrado Revise"}));
  SignIn("VISITA", "VISI");
  EXPECT_TRUE(Call(Record("14.1", "01", "01", "2026", "12", "03", "02")).empty());
  EXPECT_TRUE(started_.empty());
}

TEST_F(HubUnattendedTest, ABatchCheckThatFailsIsLoggedAndStartsNothing) {
  auto conn = db_.Connect();
  ASSERT_TRUE(conn->Execute("ALTER TABLE NVN RENAME COLUMN ENVIO TO ENVIO_OTRO"));
  auto lines = Call(Record("14.1", "01", "01", "2026", "12", "02", "02"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(" ERROR File System Error ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" SELECT * FROM NVN  WHERE NVN.TIPO_NOM = '01'"), std::string::npos);
  EXPECT_TRUE(started_.empty());
}

using testing::Koru;
using testing::Outcome;

TEST_F(HubUnattendedTest, TheCommandLineRunsOneCallAndPrintsItsLines) {
  const std::string work = (folder_ / "cli").string();
  std::filesystem::create_directories(work);
  Outcome ran = Koru({"unattended", "--db", db_.location(), "--user", "DEMO", "--work", work,
                      Record("14.1", "01", "01", "2026", "12", "02", "01")});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "Envio 01 ya generado - Revise Hay que extraerlo, Proceso no continuado\n");

  Outcome unknown = Koru({"unattended", "--db", db_.location(), "--user", "NADIE", "--work", work, "14.1"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_TRUE(unknown.out.empty());
  {
    auto conn = db_.Connect();
    ASSERT_TRUE(conn->Execute("UPDATE ZUS SET ACTIVO = 0 WHERE USUARIO = 'CONSULTA'"));
  }
  Outcome inactive =
      Koru({"unattended", "--db", db_.location(), "--user", "CONSULTA", "--work", work, "14.1"});
  EXPECT_EQ(inactive.code, 1);  // an inactive user runs nothing
  EXPECT_TRUE(inactive.out.empty());
  Outcome unreachable =
      Koru({"unattended", "--db", "mysql://somewhere/db", "--user", "DEMO", "--work", work, "14.1"});
  EXPECT_EQ(unreachable.code, 2);
  EXPECT_EQ(Koru({"unattended", "--db", db_.location()}).code, 2);
}

}  // namespace
}  // namespace koru
