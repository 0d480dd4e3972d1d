// Loading the module, its host entries and the unattended test.
#include "frame/module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/test_database.h"

namespace koru {
namespace {

// Works in a temporary folder named by the process id, so parallel processes do not share it. Load
// hands the module over to the test, which destroys it before the fixture's database goes.
class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest()
      : folder_(std::filesystem::temp_directory_path() / ("koru_mod_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ModuleTest() override { std::filesystem::remove_all(folder_); }
  std::unique_ptr<Module> Load() { return std::make_unique<Module>(nullptr, db_.location(), folder_); }

  std::filesystem::path folder_;
  testing::TestDatabase db_;
};

TEST_F(ModuleTest, LoadingPointsTheReferencesAtTheModulesOwnObjects) {
  auto m = Load();
  EXPECT_EQ(m->ErrorManagerRef, &m->ErrorManager);
  EXPECT_EQ(m->IniManagerRef, &m->IniManager);
  EXPECT_TRUE(m->siblings().calls().empty());
}

TEST_F(ModuleTest, InitAdoptsTheHostsObjectsOnceAndCallsTheSiblingsInOrder) {
  auto m = Load();
  INIClass host_settings;
  m->Init(nullptr, &host_settings);
  EXPECT_EQ(m->ErrorManagerRef, &m->ErrorManager);  // an absent argument leaves the module's own
  EXPECT_EQ(m->IniManagerRef, &host_settings);
  const auto& calls = m->siblings().calls();
  // One call per sibling; the first, the fifth and the last are sampled for their order, and the
  // text in brackets tells which arguments were passed on.
  ASSERT_EQ(calls.size(), 14u);
  EXPECT_EQ(calls.front(), "RD80:INIT(absent,host)");
  EXPECT_EQ(calls[4], "DUFE:INIT(absent,host)");
  EXPECT_EQ(calls.back(), "NEB1X:INIT(absent,host)");

  // If Init acted again, the reference would move to this object and the calls would grow to 28.
  ErrorClass other;
  m->Init(&other, nullptr);  // a second call changes nothing
  EXPECT_EQ(m->ErrorManagerRef, &m->ErrorManager);
  EXPECT_EQ(m->siblings().calls().size(), 14u);
}

TEST_F(ModuleTest, KillActsOnceEvenWithoutInit) {
  auto m = Load();
  m->Kill();
  m->Kill();
  const auto& calls = m->siblings().calls();
  ASSERT_EQ(calls.size(), 14u);
  EXPECT_EQ(calls.front(), "RD80:KILL");
  EXPECT_EQ(calls.back(), "NEB1X:KILL");
  m->Init(nullptr, nullptr);  // Init after Kill still acts the first time
  // Kill and Init each act once and apart from each other: 14 calls from Kill, then 14 from Init,
  // so index 14 is Init's first.
  EXPECT_EQ(m->siblings().calls().size(), 28u);
  EXPECT_EQ(m->siblings().calls()[14], "RD80:INIT(absent,absent)");
}

TEST_F(ModuleTest, UnattendedWhenRunningUnderTheWebServer) {
  auto m = Load();
  struct Case {
    const char* process;
    bool unattended;
  };
  // Letter case and trailing spaces do not count, while a leading space or a path makes it another
  // name.
  for (const Case& c :
       {Case{"Foxu.exe", true}, Case{"FOXU.EXE", true}, Case{"foxu.exe   ", true},
        Case{"C:\\suite\\Foxu.exe", false}, Case{" Foxu.exe", false}, Case{"", false}, Case{"koru", false}}) {
    m->ZEB.PROCESO_WEB = c.process;
    EXPECT_EQ(m->Unattended(), c.unattended) << "'" << c.process << "'";
  }
}

}  // namespace
}  // namespace koru
