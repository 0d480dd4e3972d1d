// The file launcher and the run-log cycle of the generation runs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures/module_fixture.h"
#include "frame/abrir_archivo.h"
#include "frame/process_log.h"
#include "frame/run_log.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The launcher and the run log need a module and a thread context, so the tests reach them through
// two registered procedures opened by name. Test:Launch takes a file name and keeps the launch
// code; Test:Run takes the number of work lines as text.
class LauncherTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    module_->procedures().Register("Test:Launch", [this](ThreadContext& t, const ProcedureArgs& args) {
      code_ = ABRIR_ARCHIVO(t, 0, args.at(0));
    });
    // A run: the header, `args[0]` lines of work, the end of the run.
    module_->procedures().Register("Test:Run", [this](ThreadContext& t, const ProcedureArgs& args) {
      // The order matters. Start opens the cycle, the two lines before HeaderWritten count as
      // header, and Finish looks at whether anything came after it. Work lines added before
      // HeaderWritten would pass for header.
      RunLog log(*module_, t);
      log.Start();
      log.Add("Proceso de prueba " + std::to_string(123));
      log.Add("Usuario DEMO Empresa DEMO");
      log.HeaderWritten();
      for (int i = 0; i < std::stoi(args.at(0)); ++i)
        log.Add("Empleado " + std::to_string(i) + " sin salario");
      log.Finish();
    });
  }
  std::string WriteFile(const std::string& name) {
    std::string path = (folder_ / name).string();
    // The stream is a temporary that closes at the end of this statement, so the contents are on
    // disk before the path is returned.
    std::ofstream(path) << "contenido\n";
    return path;
  }

  // Starts at a value outside the launch codes tested, so a launch that did not run cannot pass
  // for one that did.
  int code_ = -1;
};

TEST_F(LauncherTest, AnExistingFileGoesToTheScreenWithoutItsTrailingBlanks) {
  std::string path = WriteFile("informe.txt");
  Open("Test:Launch", {path + "   "});
  EXPECT_EQ(screen_->OpenedFiles(), std::vector<std::string>{path});
  // Success is a code above kLaunchOpened, not equal to it; the constant is the upper edge of the
  // failures.
  EXPECT_GT(code_, kLaunchOpened);
  EXPECT_TRUE(screen_->Messages().empty());
}

TEST_F(LauncherTest, AFailureShowsItsTextALineBreakAndTheFileName) {
  // The first file is missing from a folder that exists, the second lies in a folder that does
  // not. The launcher tells the two apart by code and by text.
  struct Case {
    std::string name;
    int code;
    std::string text;
  } const cases[] = {
      {(folder_ / "no_existe.txt").string(), kLaunchFileNotFound, "File not found"},
      {(folder_ / "sin_carpeta" / "log.txt").string(), kLaunchPathNotFound, "Path not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer must be set up before the procedure opens, because the message appears while it
    // is running.
    screen_->ExpectMessage(c.text, kButtonOk);
    Open("Test:Launch", {c.name + "  "});
    EXPECT_EQ(code_, c.code);
    auto shown = screen_->Messages();
    ASSERT_FALSE(shown.empty());
    // The name was passed with two trailing blanks and must be shown without them, on a line of
    // its own.
    EXPECT_EQ(shown.back().Lines(), (std::vector<std::string>{c.text, c.name}));
    EXPECT_EQ(shown.back().caption, "");
    EXPECT_EQ(shown.back().icon, MessageIcon::kNone);
  }
  EXPECT_TRUE(screen_->OpenedFiles().empty());
}

TEST_F(LauncherTest, CodesWithoutATextAreSilent) {
  EXPECT_EQ(LaunchErrorText(kLaunchNoAssociation), "No program associated with this file");
  // An empty text is how a code says that there is nothing to show.
  for (int code : {1, 4, 7, 9, 17, 18, 22, 30, 32}) EXPECT_TRUE(LaunchErrorText(code).empty()) << code;
}

TEST_F(LauncherTest, ARunThatAddsNothingAfterItsHeaderLeavesTheLogEmptyAndOpensNothing) {
  // A line from an earlier run, to show that an attended run also removes what was there before
  // it.
  AppendProcessLogLine(module_->process_log(), "línea de una corrida anterior");
  Open("Test:Run", {"0"});
  EXPECT_TRUE(ReadProcessLog(module_->process_log()).empty());
  EXPECT_TRUE(screen_->OpenedFiles().empty());
  // A blank name goes with the emptied log: there is no file to show.
  EXPECT_EQ(module_->KORU.NOMBRE_LOG.value(), "");
}

TEST_F(LauncherTest, ARunThatAddsALineShowsTheLogWithItsHeader) {
  AppendProcessLogLine(module_->process_log(), "línea de una corrida anterior");
  Open("Test:Run", {"1"});
  auto lines = ReadProcessLog(module_->process_log());
  // Two header lines and one work line make 3, so the earlier run's line is gone.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Clip(lines[0]), "Proceso de prueba 123");
  EXPECT_EQ(Clip(lines[2]), "Empleado 0 sin salario");
  std::string log = module_->process_log().string();
  EXPECT_EQ(module_->KORU.NOMBRE_LOG.value(), log);
  EXPECT_EQ(screen_->OpenedFiles(), std::vector<std::string>{log});
}

TEST_F(LauncherTest, AnUnattendedRunOnlyAddsItsLines) {
  // Lower case and a trailing blank, unlike the value in the hub's tests, must still be recognized
  // as the web server.
  module_->ZEB.PROCESO_WEB = "foxu.exe ";
  AppendProcessLogLine(module_->process_log(), "línea de una corrida anterior");
  Open("Test:Run", {"0"});
  auto lines = ReadProcessLog(module_->process_log());
  // One earlier line and two header lines. A header without work is kept here, whereas an attended
  // run would have emptied the log.
  ASSERT_EQ(lines.size(), 3u);  // kept, the header after it, nothing emptied
  EXPECT_EQ(Clip(lines[0]), "línea de una corrida anterior");
  EXPECT_TRUE(screen_->OpenedFiles().empty());
}

}  // namespace
}  // namespace koru
