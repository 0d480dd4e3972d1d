// The novelty hub under the suite's web server: the 66-character action
// record, the generation it starts, the process-log lines it writes in place
// of messages, and the command line that makes such a call.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/command_line.h"
#include "fixtures/module_fixture.h"
#include "frame/process_log.h"
#include "frame/vepa_mno220.h"
#include "host/lib/cli.h"
#include "host/lib/sign_in.h"
#include "model/zus.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// An action record as the web server writes it: fixed widths, blank-padded.
std::string Record(std::string code, std::string tipo, std::string clase, std::string ano, std::string mes,
                   std::string prd, std::string envio, std::string valor = "", std::string tiponvn = "",
                   std::string ind = "", std::string convenio = "", std::string valor1 = "",
                   std::string valor2 = "") {
  // The resize counts bytes and works both ways: "01" padded to 4 becomes "01" and two blanks, and
  // a longer argument is cut, so one oversized value cannot push the later fields out of place.
  auto pad = [](std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  };
  // The fields start at 0, 4, 8, 12, 16, 18, 20 (envio), 22 (valor), 32, 33, 34 (convenio), 46
  // (valor1) and 56 (valor2), and the last one ends at 66. A change of one width moves the start
  // of each field after it, and the hub reads by position.
  return pad(code, 4) + pad(tipo, 4) + pad(clase, 4) + pad(ano, 4) + pad(mes, 2) + pad(prd, 2) +
         pad(envio, 2) + pad(valor, 10) + pad(tiponvn, 1) + pad(ind, 1) + pad(convenio, 12) +
         pad(valor1, 10) + pad(valor2, 10);
}

// The parameters as they stood at the moment a generation was started. They are copied because the
// module's fields are shared and the next call may overwrite them.
struct Started {
  std::string procedure;
  double valor = 0, valor_u = 0, valor2_u = 0;
  std::string tipo, envio;
};

// The real hub runs here, but the two generations it can start are replaced by procedures that
// only record their call in started_. A test can so tell a started generation from a refused one
// without running it.
class HubUnattendedTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    module_->GLO.COMPANIA = "01";
    // This value puts the module in its web server mode, where refusals go to the process log.
    // Without it the checks in Call for no windows and no messages would not describe this mode.
    module_->ZEB.PROCESO_WEB = "Foxu.exe";
    for (const char* name : {"Vepa:WinNvCrit", "Koru:GenAnticipos"}) {
      // The lambda copies the name, since the loop variable is gone by the time the procedure
      // runs. It holds the fixture by pointer, so what it records lands in the running test's
      // started_.
      module_->procedures().Register(name, [this, name](ThreadContext&, const ProcedureArgs&) {
        const auto& k = module_->KORU;
        started_.push_back({name, k.PARAM_VALOR.value(), k.PARAM_VALOR_U.value(), k.PARAM_VALOR2_U.value(),
                            k.PARAM_TIPO.value(), module_->GLO.ENVIO.value()});
      });
    }
  }

  // One call; answers the log lines it added.
  std::vector<std::string> Call(const std::string& record) {
    // The log is shared by the calls of a test, so the count taken beforehand marks where this
    // call's lines begin. With 1 line before and 2 after, only the second is answered.
    size_t before = ReadProcessLog(module_->process_log()).size();
    Open("Vepa:Mno220", {record});
    // Checked on every call, whatever its result: an unattended call has no one to close a window
    // or answer a message.
    EXPECT_TRUE(screen_->WindowTitles().empty());
    EXPECT_TRUE(screen_->Messages().empty());
    auto lines = ReadProcessLog(module_->process_log());
    return std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end());
  }

  std::vector<Started> started_;
};

// Each case is one record against the demo data, with the exact log lines expected and the
// generation that should start. The two exclude each other here: a case that expects a line
// expects no start.
TEST_F(HubUnattendedTest, TheRecordChoosesTheGenerationOrTheLineThatRefusesIt) {
  // An empty started means that no generation may run. It does not imply a log line: a code the
  // hub does not handle is passed over in silence.
  struct Case {
    const char* name;
    std::string record;
    std::string company;
    std::vector<std::string> lines;
    std::string started;
  };
  // The tail of the refusal for a batch that already exists; the batch number from the record goes
  // in front, as in "Envio 01 ya generado".
  const std::string batch01 = " ya generado - Revise Hay que extraerlo, Proceso no continuado";
  // Codes 14.1 and 14.2 lead to one generation and 14.0 to the other, which also depends on the
  // company. The "nothing known" case expects four lines in a fixed order, so the checks go on
  // after the first refusal. C99 is refused with the indicator "1" and ignored with a blank. The
  // short record has 20 characters and ends just before envio, which then counts as undefined.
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
    // The cases share one module and one list, so a start recorded by the case before would
    // otherwise be counted here.
    started_.clear();
    // Set before the call because the advances switch is looked up by company: the same 14.0
    // record starts a generation for "01" and is refused for "02".
    module_->GLO.COMPANIA = c.company;
    EXPECT_EQ(Call(c.record), c.lines);
    if (c.started.empty()) {
      EXPECT_TRUE(started_.empty());
    } else {
      // An assertion that stops the test, since the next lines index the first element. A count of
      // 2 would also fail, so a double start is caught.
      ASSERT_EQ(started_.size(), 1u);
      EXPECT_EQ(started_[0].procedure, c.started);
      // Each case that starts something carries batch "02", the one the demo data does not hold as
      // generated.
      EXPECT_EQ(started_[0].envio, "02");
    }
  }
}

// The first call follows the values into a started generation. The second is refused, so its
// values are read from the module's own fields, which the hub fills even when it starts nothing.
TEST_F(HubUnattendedTest, TheValuesReachTheGenerationByCharacterOffset) {
  EXPECT_TRUE(
      Call(Record("14.1", "01", "01", "2026", "12", "02", "02", "0000150000", "A", "", "", "12.5", "7"))
          .empty());
  // Guards the indexing below. The decimals used, 12.5 and later 3.75, are exact in binary, so
  // plain equality is enough for them.
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].valor, 150000);
  EXPECT_EQ(started_[0].tipo, "A");
  EXPECT_EQ(started_[0].valor_u, 12.5);
  EXPECT_EQ(started_[0].valor2_u, 7);

  // An agreement code with accented letters, in single-byte Latin-1 as the
  // web server sends it: the values after it keep their places.
  std::string latin1 =
      Record("14.2", "01", "01", "2026", "12", "02", "02", "x", "u", "1", "CONV\xC9NIO\xD1", "250", "3.75");
  // Confirms that the accented letters count as one byte each at this stage: the 9-byte agreement
  // code is padded to 12 and the record keeps its full width.
  ASSERT_EQ(latin1.size(), 66u);
  // In UTF-8 the two accented letters take two bytes each, so the text grows to 68 bytes but stays
  // at 66 characters. Field positions must therefore be counted in characters. The indicator "1"
  // makes the hub check the agreement, which does not exist.
  EXPECT_EQ(Call(Latin1ToUtf8(latin1)), (std::vector<std::string>{"CONVENIO no definido Revise"}));
  EXPECT_EQ(module_->GLO.CONVENIO.value(), "CONVÉNIOÑ");
  EXPECT_EQ(module_->KORU.PARAM_VALOR.value(), 0);  // not a number
  EXPECT_EQ(module_->KORU.PARAM_TIPO.value(), "u");
  EXPECT_EQ(module_->KORU.PARAM_VALOR_U.value(), 250);
  EXPECT_EQ(module_->KORU.PARAM_VALOR2_U.value(), 3.75);
}

// The same refused record is sent twice, by two users. Only the user with the right to the hub
// leaves a line.
TEST_F(HubUnattendedTest, LinesAreAddedAfterThoseInTheLogAndARefusedUserWritesNone) {
  AppendProcessLogLine(module_->process_log(), "linea anterior");
  Call(Record("14.1", "01", "01", "2026", "12", "03", "02"));
  // Reads the whole log rather than the answer of Call, to show that the earlier line is still
  // there and comes first.
  EXPECT_EQ(ReadProcessLog(module_->process_log()),
            (std::vector<std::string>{"linea anterior", "Periodo no encontrado Revise"}));
  SignIn("VISITA", "VISI");
  // This record would log the missing period if it were examined. The empty answer shows that the
  // user's right is decided before the record's contents.
  EXPECT_TRUE(Call(Record("14.1", "01", "01", "2026", "12", "03", "02")).empty());
  EXPECT_TRUE(started_.empty());
}

// The record is the valid one that starts a generation elsewhere in these tests. A batch check
// that cannot be made must not be taken for "not yet generated", or the batch could be generated
// twice.
TEST_F(HubUnattendedTest, ABatchCheckThatFailsIsLoggedAndStartsNothing) {
  auto conn = db_.Connect();
  // With its ENVIO column renamed, the table still exists but the hub's query for the batch fails.
  ASSERT_TRUE(conn->Execute("ALTER TABLE NVN RENAME COLUMN ENVIO TO ENVIO_OTRO"));
  auto lines = Call(Record("14.1", "01", "01", "2026", "12", "02", "02"));
  ASSERT_EQ(lines.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so a result of 0 means
  // "begins with". The rest of the line varies with the database's own error text.
  EXPECT_EQ(lines[0].rfind(" ERROR File System Error ", 0), 0u) << lines[0];
  // The logged line carries the query that failed, with the payroll type taken from the record.
  EXPECT_NE(lines[0].find(" SELECT * FROM NVN  WHERE NVN.TIPO_NOM = '01'"), std::string::npos);
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(module_->unattended_outcome(), UnattendedOutcome::kFailed);
}

// The outcome says whether the call was processed, not whether a generation ran: a refused period
// and a started generation both give kCarriedOut, and only the lines tell them apart.
TEST_F(HubUnattendedTest, TheAnswerSaysWhetherTheHubCarriedTheCallOut) {
  struct Case {
    const char* name;
    std::string user, group, record;
    UnattendedOutcome outcome;
    std::vector<std::string> lines;
  };
  // The user without the right sends a record that would start a generation for DEMO, so only the
  // right can explain the different outcome. It has no lines, which makes the outcome the sole
  // sign of the refusal.
  const std::vector<Case> cases = {
      {"a refused period is a normal answer",
       "DEMO",
       "NOMI",
       Record("14.1", "01", "01", "2026", "12", "03", "02"),
       UnattendedOutcome::kCarriedOut,
       {"Periodo no encontrado Revise"}},
      {"a generation started",
       "DEMO",
       "NOMI",
       Record("14.1", "01", "01", "2026", "12", "02", "02", "150000"),
       UnattendedOutcome::kCarriedOut,
       {}},
      {"a user without the hub's right",
       "VISITA",
       "VISI",
       Record("14.1", "01", "01", "2026", "12", "02", "02"),
       UnattendedOutcome::kNoRight,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases run on one module, so each signs in its own user before the call instead of
    // inheriting the previous one.
    SignIn(c.user, c.group);
    UnattendedAnswer answer = RunHubCall(*module_, c.record);
    EXPECT_EQ(answer.outcome, c.outcome);
    EXPECT_EQ(answer.lines, c.lines);
  }
}

// A user row as the sign-in finds it.
void ReadUser(testing::TestDatabase& db, const std::string& user, model::ZUS& zus) {
  auto conn = db.Connect();
  // A missing user is reported under its name but does not stop the test, so the caller would go
  // on with a row that was not filled.
  EXPECT_EQ(FindUser(*conn, user, &zus, nullptr), UserLookup::kFound) << user;
}

// Unlike RunHubCall, RunUnattendedCall gets a database location and a work folder instead of a
// loaded module, so it can also fail before there is a hub to run. Both kinds of failure must give
// kFailed and at least one line.
TEST_F(HubUnattendedTest, ACallTheHubCouldNotCarryOutFailsWithItsLines) {
  const std::filesystem::path work = folder_ / "fallas";
  std::filesystem::create_directories(work);
  model::ZUS demo;
  // The row is read while the database is intact and passed by the caller, so it also serves the
  // second call, whose database cannot be opened.
  ReadUser(db_, "DEMO", demo);
  // A table the hub opens is missing: the call fails with the error's lines.
  Sql("DROP TABLE PTUD");
  UnattendedAnswer broken =
      RunUnattendedCall(db_.location(), work, demo, Record("14.1", "01", "01", "2026", "12", "02", "02"));
  EXPECT_EQ(broken.outcome, UnattendedOutcome::kFailed);
  EXPECT_FALSE(broken.lines.empty());

  // The folder no_existe is not created, so there is no place for the database file. The caller
  // still gets one line that begins with " ERROR ".
  UnattendedAnswer down = RunUnattendedCall((folder_ / "no_existe" / "koru.db").string(), work, demo,
                                            Record("14.1", "01", "01", "2026", "12", "02", "02"));
  EXPECT_EQ(down.outcome, UnattendedOutcome::kFailed);
  ASSERT_EQ(down.lines.size(), 1u);
  EXPECT_EQ(down.lines[0].rfind(" ERROR ", 0), 0u) << down.lines[0];
}

// Two threads call the hub at once over one work folder and so one log. Each answer must hold just
// its own call's line, which rules out telling them apart by reading the end of the shared log.
TEST_F(HubUnattendedTest, CallsSideBySideOnOneFolderAnswerOnlyTheirOwnLines) {
  const std::filesystem::path shared = folder_ / "compartida";
  std::filesystem::create_directories(shared);
  // The two records are refused for different reasons, so a line that strays into the other
  // thread's answer shows up as a mismatch.
  const std::string generated = Record("14.1", "01", "01", "2026", "12", "02", "01");
  const std::string no_period = Record("14.1", "01", "01", "2026", "12", "03", "02");
  const std::vector<std::string> generated_lines = {
      "Envio 01 ya generado - Revise Hay que extraerlo, Proceso no continuado"};
  const std::vector<std::string> no_period_lines = {"Periodo no encontrado Revise"};
  constexpr int kCalls = 8;
  // The first round uses two different users and the second the same user twice, so the answers
  // cannot depend on the user to keep calls apart.
  for (const char* second_user : {"CONSULTA", "DEMO"}) {
    SCOPED_TRACE(second_user);
    // The second round needs an empty log again, or the count at the end would include the 16
    // lines of the first.
    std::filesystem::remove(shared / "RRU.LOG");
    model::ZUS first, second;
    ReadUser(db_, "DEMO", first);
    ReadUser(db_, second_user, second);
    // Both lists get their full size before the threads start, and each thread writes only to its
    // own list, so they need no lock.
    std::vector<std::vector<std::string>> first_answers(kCalls), second_answers(kCalls);
    std::thread a([&] {
      for (auto& answer : first_answers)
        answer = RunUnattendedCall(db_.location(), shared, first, generated).lines;
    });
    std::thread b([&] {
      for (auto& answer : second_answers)
        answer = RunUnattendedCall(db_.location(), shared, second, no_period).lines;
    });
    // The lists may be read only after both threads have ended. The joins also keep the variables
    // captured by reference alive for as long as the threads use them.
    a.join();
    b.join();
    for (int i = 0; i < kCalls; ++i) {
      EXPECT_EQ(first_answers[i], generated_lines) << i;
      EXPECT_EQ(second_answers[i], no_period_lines) << i;
    }
    // Both calls' lines are in the one log of the folder.
    EXPECT_EQ(ReadProcessLog(shared / "RRU.LOG").size(), 2u * kCalls);
  }
}

TEST(ProcessLogTest, AFullLogMovesToItsOldGenerationAndLinesComeBackAsKept) {
  // The process number in the name keeps test runs that go on at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("koru_rru_" + std::to_string(::getpid()));
  // Clears what an interrupted run with the same process number may have left, since old lines
  // would shift the point at which the log moves.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path log = folder / "RRU.LOG";
  std::filesystem::path old = log;
  // Appends the suffix to the file name itself; the / operator would make it a name inside a
  // folder called RRU.LOG.
  old += std::string(kProcessLogOldSuffix);
  // Each line takes 9 bytes with its end: the log moves once it holds 40 or more.
  for (int i = 0; i < 10; ++i) AppendProcessLogLine(log, "linea " + std::to_string(i) + "  ", 40);
  // After four lines the log holds 36 bytes, below 40, so the fifth still goes in. At 45 bytes the
  // sixth append moves the log first and then starts a new one. The two blanks added to each line
  // do not come back.
  EXPECT_EQ(ReadProcessLog(old),
            (std::vector<std::string>{"linea 0", "linea 1", "linea 2", "linea 3", "linea 4"}));
  EXPECT_EQ(ReadProcessLog(log),
            (std::vector<std::string>{"linea 5", "linea 6", "linea 7", "linea 8", "linea 9"}));
  AppendProcessLogLine(log, "linea 10", 40);
  EXPECT_EQ(ReadProcessLog(old).front(), "linea 5");  // one old generation is kept
  EXPECT_EQ(ReadProcessLog(log), (std::vector<std::string>{"linea 10"}));

  // A line is cut to 1500 characters, and the append returns the text as it was kept, not as it
  // was given.
  EXPECT_EQ(AppendProcessLogLine(log, std::string(1600, 'x')), std::string(1500, 'x'));
  std::filesystem::remove_all(folder);
}

using testing::Koru;
using testing::Outcome;

// Exit codes seen here: 0 when the hub carried out the call, 1 when the user may not run it, and 2
// when the arguments are incomplete or the database cannot be reached.
TEST_F(HubUnattendedTest, TheCommandLineRunsOneCallAndPrintsItsLines) {
  const std::string work = (folder_ / "cli").string();
  std::filesystem::create_directories(work);
  Outcome ran = Koru({"unattended", "--db", db_.location(), "--user", "DEMO", "--work", work,
                      Record("14.1", "01", "01", "2026", "12", "02", "01")});
  // A refused batch is still a normal answer, so the code is 0 and the refusal goes to standard
  // output.
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "Envio 01 ya generado - Revise Hay que extraerlo, Proceso no continuado\n");

  Outcome unknown = Koru({"unattended", "--db", db_.location(), "--user", "NADIE", "--work", work, "14.1"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_TRUE(unknown.out.empty());
  {
    // The inner block lets go of this connection before the command opens the same database on its
    // own.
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
  // The user, the work folder and the record are left out here.
  EXPECT_EQ(Koru({"unattended", "--db", db_.location()}).code, 2);
}

TEST_F(HubUnattendedTest, TheCommandLineTakesTheRecordAsGivenOrRefusesIt) {
  const std::string work = (folder_ / "cli").string();
  std::filesystem::create_directories(work);
  // The record begins with a dash, as an option would. Its period does not exist, so the hub has a
  // line to answer with, although "-4.1" is not a code that starts a generation.
  const std::string dashed = Record("-4.1", "01", "01", "2026", "12", "03", "02");
  struct Case {
    const char* name;
    std::vector<std::string> record_args;
    int code;
    std::string out;
  };
  // A record that is too long or given twice is an error of usage with code 2 and no output.
  // Cutting the 67th character instead would run a call nobody asked for.
  const std::vector<Case> cases = {
      {"66 characters",
       {Record("14.1", "01", "01", "2026", "12", "03", "02")},
       0,
       "Periodo no encontrado Revise\n"},
      {"67 characters are refused, not cut",
       {Record("14.1", "01", "01", "2026", "12", "03", "02") + "x"},
       2,
       ""},
      {"a record that begins with -", {dashed}, 0, "Periodo no encontrado Revise\n"},
      {"the same after --", {"--", dashed}, 0, "Periodo no encontrado Revise\n"},
      {"two records", {"14.1", "14.2"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"unattended", "--db", db_.location(), "--user", "DEMO", "--work", work};
    // The record arguments go last, after the options, so that "--" can end the options in front
    // of them.
    args.insert(args.end(), c.record_args.begin(), c.record_args.end());
    Outcome ran = Koru(args);
    EXPECT_EQ(ran.code, c.code) << ran.err;
    EXPECT_EQ(ran.out, c.out);
    if (c.code != 0) {
      // A refusal must be one line on the error stream, so the line ends are counted rather than
      // the text compared.
      EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    }
  }
  Outcome refused = Koru({"unattended", "--db", db_.location(), "--user", "VISITA", "--work", work,
                          Record("14.1", "01", "01", "2026", "12", "02", "02")});
  // The code is 1, not 2: the command was well formed, but the user has no right to the hub. The
  // message must name that user.
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("VISITA"), std::string::npos);
  Sql("DROP TABLE PTUD");  // a table the hub opens
  Outcome failed = Koru({"unattended", "--db", db_.location(), "--user", "DEMO", "--work", work,
                         Record("14.1", "01", "01", "2026", "12", "02", "02")});
  // A call that fails inside the hub also gives 1, but it prints its lines on standard output,
  // where a refused user leaves nothing.
  EXPECT_EQ(failed.code, 1);
  EXPECT_FALSE(failed.out.empty());
}

}  // namespace
}  // namespace koru
