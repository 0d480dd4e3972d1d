// Flat text-file tables: fixed-width Latin-1 lines, created, removed and
// measured in bytes as the process log needs.
#include "platform/data/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/nvt.h"

namespace koru {
namespace {

// Writes records through a field group bound to a TextFile, then checks the raw bytes on disk and
// reads them back through a second group. Field order and widths fix the line layout, so TipLine
// gives 55 characters with NOMBRE starting at offset 20. A file needs its name before Create,
// Append or Next, and the writer is closed before a reader opens the same file. Results come back
// as levels, with details in the status shared through the fixture.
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
  // The process id in the folder name keeps test processes running side by side out of each
  // other's files. The folder is made on demand, as TearDown removes it after each test.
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
  // The name has 16 characters but 20 bytes in UTF-8. Padding by UTF-8 bytes or writing them
  // unconverted would break the total of 114.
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
  // 18 characters are the 16 of the name and two padding blanks, which stay because trimming is
  // off.
  EXPECT_EQ(Utf8Prefix(back.NOMBRE.value(), 18), "Peña Núñez, José  ");
  ASSERT_EQ(reader.Next(), kLevelBenign);
  EXPECT_EQ(back.EMPLEADO.value().substr(0, 4), "E002");
  EXPECT_EQ(reader.Next(), kLevelNotify);
}

TEST_F(TextFileTest, RecordsThatCarryTheirLineEndAreWrittenAndReadBackByteForByte) {
  model::NVT tip;
  // With kInRecord the file adds no line end of its own; the FIN and LIN fields supply CR and LF,
  // and leaving them unset would run the records together.
  TextFile file(tip, status, /*trim_lines=*/false, RecordEnd::kInRecord);
  file.SetName(Path("PropTemporal.txt"));
  ASSERT_EQ(file.Create(), kLevelBenign);
  const std::vector<std::array<std::string, 3>> records = {
      {"X9", "COC", "0000000100.00"},
      // Longer than the field: cut at 20; the accent is one Latin-1 byte.
      {"EMPLEADO-DE-VEINTIDOS", "Panadería", "0000001234.50"},
  };
  for (const auto& [empleado, oficio, valor] : records) {
    tip.EMPLEADO = empleado;
    tip.OFICIO = oficio;
    tip.VALOR = valor;
    tip.FIN = "\r";
    tip.LIN = "\n";
    ASSERT_EQ(file.Append(), kLevelBenign);
  }
  file.Close();
  std::ifstream raw(file.name(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes,
            "X9                  COC                 0000000100.00\r\n"
            "EMPLEADO-DE-VEINTIDOPanader\xED"
            "a           0000001234.50\r\n");
  // Fields of 20, 20 and 13 characters and the two line-end bytes make 55 per record, 110 in all.
  EXPECT_EQ(file.Bytes(), 2 * static_cast<long long>(model::NVT::kWidth));

  model::NVT back;
  TextFile reader(back, status, false, RecordEnd::kInRecord);
  reader.SetName(file.name());
  ASSERT_EQ(reader.Next(), kLevelBenign);
  EXPECT_EQ(back.EMPLEADO.value(), "X9                  ");
  EXPECT_EQ(back.LIN.value(), "\n");
  ASSERT_EQ(reader.Next(), kLevelBenign);
  EXPECT_EQ(back.OFICIO.value(), "Panadería           ");
  EXPECT_EQ(back.VALOR.value(), "0000001234.50");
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
  // The text has 29 characters and CR LF adds 2, so 31 bytes are written although the field is
  // 1500 wide.
  EXPECT_EQ(log.Bytes(), 29 + 2);  // a log line is written without its trailing blanks
  ASSERT_EQ(log.Remove(), kLevelBenign);
  EXPECT_EQ(log.Bytes(), 0);

  // The same object moves on to another path. Create does not make missing folders, so it fails
  // and leaves the reason in the status.
  log.SetName("/no/such/folder/koru.log");
  EXPECT_EQ(log.Create(), kLevelFatal);
  EXPECT_EQ(status.code(), kFileSystemError);
}

}  // namespace
}  // namespace koru
