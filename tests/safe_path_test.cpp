// Names resolved inside their folder: separators, "..", absolute names,
// drive letters and symlinks that lead out.
#include "platform/runtime/safe_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace koru {
namespace {

namespace fs = std::filesystem;

// Resolves names against a temporary folder and checks both the accepted and the refused ones.
// Before each test SetUp builds a tree with the clerk's folder next to an outside folder, plus
// symlinks that stay in or lead out; TearDown deletes it. The tests pass names to ResolveInside
// and read an optional: when set it carries the name to show and the real path, when empty the
// name was refused.
class SafePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("koru_safe_path_" + std::to_string(::getpid()));
    // A tree left by an earlier process with the same id would make the symlink calls below throw,
    // because their names would already exist.
    fs::remove_all(root_);
    folder_ = root_ / "clerk";
    fs::create_directories(folder_ / "listas");
    fs::create_directories(root_ / "outside");
    std::ofstream(root_ / "outside" / "koru.db") << "x";
    fs::create_directory_symlink(root_ / "outside", folder_ / "fuera");
    fs::create_directory_symlink(folder_ / "listas", folder_ / "atajo");
    fs::create_symlink(root_ / "outside" / "koru.db", folder_ / "base.xlsx");
    // The target is never created, and create_symlink does not need it to exist, so this link
    // dangles.
    fs::create_symlink(root_ / "outside" / "nuevo.xlsx", folder_ / "colgante.xlsx");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, folder_;
};

TEST_F(SafePathTest, NamesInsideTheFolderResolveAndShowAsTheClerkKnowsThem) {
  struct Case {
    std::string name;
    std::string shown;
    fs::path resolved;  // relative to the folder
  };
  const std::vector<Case> cases = {
      {"lista.xlsx", "lista.xlsx", "lista.xlsx"},
      {"listas/lista.xlsx", "listas/lista.xlsx", "listas/lista.xlsx"},
      {"listas\\lista.xlsx", "listas/lista.xlsx", "listas/lista.xlsx"},
      {"./listas//lista.xlsx", "listas/lista.xlsx", "listas/lista.xlsx"},
      {"listas/../lista.xlsx", "lista.xlsx", "lista.xlsx"},
      {"nueva\\sub\\lista.txt", "nueva/sub/lista.txt", "nueva/sub/lista.txt"},
      {"atajo/lista.xlsx", "atajo/lista.xlsx", "listas/lista.xlsx"},  // a symlink that stays inside
      {"Nómina año.xlsx", "Nómina año.xlsx", "Nómina año.xlsx"},
  };
  for (const Case& c : cases) {
    std::optional<PathInside> got = ResolveInside(folder_, c.name);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->shown, c.shown) << c.name;
    // The temporary directory may itself be reached through a symlink, so the folder is made
    // canonical first. The file name is appended afterwards because most of these files do not
    // exist and canonical would throw on them.
    EXPECT_EQ(got->resolved, fs::canonical(folder_) / c.resolved) << c.name;
  }
}

TEST_F(SafePathTest, NamesThatLeaveTheFolderOrNameNoFileAreRefused) {
  // The explicit length 11 keeps the NUL inside its string; without it the name would end at
  // "lista", which is an ordinary name. In "listas/../../outside/koru.db" the first ".." only
  // returns to the folder, and the second one leaves it.
  const std::vector<std::string> refused = {
      "",
      ".",
      "listas/..",
      "../koru.db",
      "..\\outside\\koru.db",
      "listas/../../outside/koru.db",
      "/etc/passwd",
      "\\\\servidor\\share\\lista.xlsx",
      "C:\\datos\\lista.xlsx",
      "c:lista.xlsx",
      std::string("lista\0.xlsx", 11),
      "fuera/koru.db",  // through a symlink to a folder outside
      "fuera/nuevo.xlsx",
      "base.xlsx",      // a symlink to a file outside
      "colgante.xlsx",  // a dangling symlink: writing would create its target outside
  };
  for (const std::string& name : refused) EXPECT_FALSE(ResolveInside(folder_, name)) << name;
}

TEST_F(SafePathTest, ARelativeFolderIsTakenFromTheCurrentFolder) {
  fs::path before = fs::current_path();
  fs::current_path(root_);
  std::optional<PathInside> got = ResolveInside("clerk", "lista.xlsx");
  // The current folder belongs to the whole process, so it is restored before any assertion can
  // end the test and before TearDown deletes the directory it pointed to.
  fs::current_path(before);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->resolved, fs::canonical(folder_) / "lista.xlsx");
  EXPECT_EQ(got->shown, "lista.xlsx");
}

}  // namespace
}  // namespace koru
