// The program's command line: database setup and its failures.
#include "host/lib/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixtures/command_line.h"
#include "fixtures/test_database.h"

namespace koru {
namespace {

using testing::Koru;
using testing::Outcome;
namespace fs = std::filesystem;

TEST(CliTest, InitCreatesTheSchemaAndLeavesItIntact) {
  testing::TestDatabase db;
  Outcome first = Koru({"db", "init", "--db", db.location()});
  ASSERT_EQ(first.code, 0) << first.err;
  Outcome second = Koru({"db", "init", "--db", db.location()});
  EXPECT_EQ(second.code, 0) << second.err;
  Outcome summary = Koru({"summary", "--db", db.location()});
  EXPECT_EQ(summary.code, 0) << summary.err;
  EXPECT_NE(summary.out.find(" tables"), std::string::npos);
}

TEST(CliTest, UnusableDatabaseGivesOneLineAndExitTwo) {
  const std::vector<std::string> locations = {
      "mysql://somewhere/db",                   // not an engine we speak
      "postgresql://koru@127.0.0.1:1/nothing",  // nobody listens there
      "postgresql://[bad",                      // malformed URL
      "/no/such/folder/koru.db",                // folder does not exist
  };
  for (const auto& location : locations) {
    SCOPED_TRACE(location);
    Outcome r = Koru({"db", "init", "--db", location});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(CliTest, OnlyInitCreatesADatabaseFile) {
  const fs::path missing =
      fs::temp_directory_path() / ("koru_cli_missing_" + std::to_string(::getpid()) + ".db");
  fs::remove(missing);
  for (const std::string& db : {missing.string(), "sqlite:" + missing.string()}) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"summary", "--db", db},
                                               {"token", "--db", db, "--user", "DEMO"},
                                               {"unattended", "--db", db, "--user", "DEMO", "14.1"},
                                               {"serve", "--db", db, "--listen", "127.0.0.1:0"}}) {
      SCOPED_TRACE(args.front() + " " + db);
      Outcome r = Koru(args);
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_FALSE(fs::exists(missing));
    }
  }
  Outcome init = Koru({"db", "init", "--db", missing.string()});
  EXPECT_EQ(init.code, 0) << init.err;
  EXPECT_TRUE(fs::exists(missing));
  EXPECT_EQ(Koru({"summary", "--db", missing.string()}).code, 0);
  fs::remove(missing);
}

TEST(CliTest, BadUsageIsExitTwo) {
  EXPECT_EQ(Koru({"db"}).code, 2);
  EXPECT_EQ(Koru({"frobnicate"}).code, 2);
}

TEST(CliTest, ServeRefusesHalfATlsSetupAndANonPositiveConnectionCap) {
  const std::string cert = (std::filesystem::temp_directory_path() / "koru-cli-cert.pem").string();
  std::ofstream(cert) << "not a certificate";
  const std::vector<std::vector<std::string>> usages = {
      {"serve", "--tls-cert", cert},
      {"serve", "--tls-key", cert},
      {"serve", "--tls-cert", "/no/such/cert.pem", "--tls-key", cert},
      {"serve", "--max-connections", "0"},
  };
  for (const auto& usage : usages) {
    Outcome r = Koru(usage);
    EXPECT_EQ(r.code, 2) << usage[1];
    EXPECT_FALSE(r.err.empty());
  }
  std::filesystem::remove(cert);
}

TEST(CliTest, PasswordsAreNotPrinted) {
  Outcome r = Koru({"db", "init", "--db", "postgresql://koru:s3cret@127.0.0.1:1/x"});
  EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace koru
