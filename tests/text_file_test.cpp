// Flat text-file tables: fixed-width Latin-1 lines, created, removed and
// measured in bytes as the process log needs.
#include "platform/data/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace koru {
namespace {

struct TipLine : FieldGroup {
  TipLine() : FieldGroup("NVT") {}
  StringField EMPLEADO{this, "EMPLEADO", 20};
  StringField NOMBRE{this, "NOMBRE", 35};
};

struct LogLine : FieldGroup {
  LogLine() : FieldGroup("RRU") {}
  StringField LINEA{this, "LINEA", 1500};
};

class TextFileTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("koru_tf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("koru_tf_" + std::to_string(::getpid())));
  }
  ErrorStatus status;
};

TEST_F(TextFileTest, FixedWidthLinesKeepByteOffsetsWithAccents) {
  TipLine line;
  TextFile file(line, status, /*trim_lines=*/false);
  file.SetName(Path("tips.txt"));
  ASSERT_EQ(file.Create(), kLevelBenign);
  line.EMPLEADO = "E001";
  line.NOMBRE = "Peña Núñez, José";
  ASSERT_EQ(file.Append(), kLevelBenign);
  line.EMPLEADO = "E002";
  line.NOMBRE = "Ruiz";
  ASSERT_EQ(file.Append(), kLevelBenign);
  EXPECT_EQ(file.Bytes(), 2 * (55 + 2));  // 55 single-byte characters and CR LF per line

  std::ifstream raw(file.name(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(20, 4),
            "Pe\xF1"
            "a");  // ñ is one Latin-1 byte

  file.Close();
  TipLine back;
  TextFile reader(back, status, false);
  reader.SetName(file.name());
  ASSERT_EQ(reader.Next(), kLevelBenign);
  EXPECT_EQ(Utf8Prefix(back.NOMBRE.value(), 18), "Peña Núñez, José  ");
  ASSERT_EQ(reader.Next(), kLevelBenign);
  EXPECT_EQ(back.EMPLEADO.value().substr(0, 4), "E002");
  EXPECT_EQ(reader.Next(), kLevelNotify);
}

TEST_F(TextFileTest, LogIsRemovedRecreatedAndMeasured) {
  LogLine line;
  TextFile log(line, status, /*trim_lines=*/true);
  log.SetName(Path("koru.log"));
  EXPECT_EQ(log.Remove(), kLevelBenign);  // removing a missing log is fine
  EXPECT_EQ(log.Bytes(), 0);
  ASSERT_EQ(log.Create(), kLevelBenign);
  EXPECT_EQ(log.Bytes(), 0);
  line.LINEA = "Envio 01 ya generado - Revise";
  ASSERT_EQ(log.Append(), kLevelBenign);
  EXPECT_EQ(log.Bytes(), 29 + 2);  // a log line is written without its trailing blanks
  ASSERT_EQ(log.Remove(), kLevelBenign);
  EXPECT_EQ(log.Bytes(), 0);

  log.SetName("/no/such/folder/koru.log");
  EXPECT_EQ(log.Create(), kLevelFatal);
  EXPECT_EQ(status.code(), kFileSystemError);
}

}  // namespace
}  // namespace koru
