// The export spool: rows written to a temporary file come back in order
// and again from the start, texts of any length and bytes intact; the file
// goes with the spool.
#include "platform/zeb80/export_spool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace koru {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Texts(const std::vector<Value>& row) {
  std::vector<std::string> out;
  for (const Value& v : row) out.push_back(ValueToText(v));
  return out;
}

TEST(ExportSpool, RowsComeBackInOrderAndAgainFromTheStartAndTheFileGoesWithTheSpool) {
  fs::path folder = fs::temp_directory_path() / ("koru-spool-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path file;
  {
    ExportSpool spool(folder, 3);
    ASSERT_TRUE(spool.ok());
    file = spool.path();
    EXPECT_TRUE(fs::exists(file));
    const std::vector<std::vector<std::string>> rows = {
        {"A", "uno; dos", "1.5"},
        {"", std::string("nul\0byte", 8), std::string(70000, 'x')},  // a cell longer than 64 KiB
        {"Núñez", "línea\r\notra"},                                  // one cell short: empty
    };
    for (const auto& r : rows) ASSERT_TRUE(spool.Add(r));
    EXPECT_EQ(spool.Count(), 3u);
    EXPECT_EQ(spool.Cells(), 3u);
    EXPECT_EQ(Texts(spool.Row(1)), rows[0]);
    EXPECT_EQ(Texts(spool.Row(2)), rows[1]);
    EXPECT_EQ(Texts(spool.Row(3)), (std::vector<std::string>{"Núñez", "línea\r\notra", ""}));
    // A writer that reads the rows a second time starts again from the first.
    EXPECT_EQ(Texts(spool.Row(1)), rows[0]);
    EXPECT_EQ(Texts(spool.Row(3))[0], "Núñez");
    // A row added after a read follows the others.
    ASSERT_TRUE(spool.Add({"D"}));
    EXPECT_EQ(Texts(spool.Row(4)), (std::vector<std::string>{"D", "", ""}));
    EXPECT_EQ(Texts(spool.Row(2))[2].size(), 70000u);
  }
  EXPECT_FALSE(fs::exists(file));
  fs::remove_all(folder);
}

TEST(ExportSpool, AFolderThatCannotHoldTheFileRefusesRows) {
  ExportSpool spool("/nonexistent-koru-folder", 2);
  EXPECT_FALSE(spool.ok());
  EXPECT_FALSE(spool.Add({"A", "B"}));
  EXPECT_EQ(spool.Count(), 0u);
}

}  // namespace
}  // namespace koru
