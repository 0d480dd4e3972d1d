// Access rights, per-control security codes and the audit trail of the
// shared library, over the database under test.
#include <gtest/gtest.h>

#include "fixtures/test_database.h"
#include "host/lib/schema_setup.h"
#include "platform/zeb80/audit.h"
#include "platform/zeb80/rights.h"

namespace koru {
namespace {

class Zeb80RightsTest : public ::testing::Test {
 protected:
  // The fatal ASSERT forms stop the set-up at its first failure, so no test runs on a half-filled
  // schema. The three users share the group NOMI, and BAJA differs by being inactive.
  void SetUp() override {
    conn = db.Connect();
    ASSERT_TRUE(conn);
    std::string error;
    ASSERT_TRUE(CreateSchema(*conn, &error)) << error;
    ASSERT_TRUE(
        conn->Execute("INSERT INTO ZUS (USUARIO, NOMBRE, GRUPO, COMPANIA, CLAVE, ACTIVO) VALUES "
                      "('ANA', 'Ana', 'NOMI', '01', '', 1), ('LUIS', 'Luis', 'NOMI', '01', '', 1), "
                      "('BAJA', 'Baja', 'NOMI', '01', '', 0)"));
    // SUJETO holds either a user or a group. For Mno220 both NOMI and ANA have a row, which lets
    // the test tell which of the two wins.
    ASSERT_TRUE(
        conn->Execute("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) VALUES "
                      "('NOMINA', 'NOMI', 'vepa:Mno220', 1, 1, 0, 0), "
                      "('NOMINA', 'ANA', 'vepa:Mno220', 1, 1, 1, 0), "
                      "('NOMINA', 'LUIS', 'Vepa:FrmNVN', 0, 0, 0, 0)"));
  }
  // The database is declared before the connection, so the connection is destroyed first and does
  // not outlive it.
  testing::TestDatabase db;
  std::unique_ptr<Connection> conn;
  ErrorStatus status;
};

TEST_F(Zeb80RightsTest, RightsComeFromTheUserThenTheGroup) {
  struct Case {
    const char* user;
    const char* procedure;
    bool allowed;
    int insert, change, erase;
  };
  const Case cases[] = {
      {"ANA", "vepa:Mno220", true, 1, 1, 1},    // her own row wins over the group's
      {"LUIS", "vepa:Mno220", true, 1, 1, 0},   // the group's row
      {"LUIS", "Vepa:FrmNVN", true, 0, 0, 0},   // allowed with no flags: view only
      {"ANA", "Vepa:FrmNVN", false, 0, 0, 0},   // nothing for her or her group
      {"ANA", "Vepa:MNO220", false, 0, 0, 0},   // keys are matched with their case
      {"BAJA", "vepa:Mno220", false, 0, 0, 0},  // an inactive user runs nothing
      {"NADIE", "vepa:Mno220", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.procedure);
    // The row's existence decides allowed, and its flags decide the rest: LUIS may run FrmNVN with
    // three zeros, while ANA, with no row for herself or her group, is refused with the same
    // zeros.
    ProcedureRights r = O_VERIFI(*conn, c.user, "NOMINA", c.procedure, status);
    EXPECT_EQ(r.allowed, c.allowed);
    EXPECT_EQ(r.insert, c.insert);
    EXPECT_EQ(r.change, c.change);
    EXPECT_EQ(r.erase, c.erase);
  }
}

TEST_F(Zeb80RightsTest, SecurityCodesPerControlAndGroup) {
  EXPECT_EQ(LEERSPR(*conn, "NOMINA", "Vepa:FrmNVN", status), "");
  // A control's code is two characters wide, and a missing one reads as two blanks rather than an
  // empty string. The procedure's own setting above does read as empty.
  EXPECT_EQ(LEERSCC(*conn, "NOMINA", "Vepa:FrmNVN", "?NVN:CONCEPTO", "NOMI", status), "  ");
  ASSERT_TRUE(conn->Execute(
      "INSERT INTO ZSP (APLICACION, PROCESO, SEGURIDAD) VALUES ('NOMINA', 'Vepa:FrmNVN', '1')"));
  ASSERT_TRUE(StoreSecurityCode(*conn, "NOMINA", "Vepa:FrmNVN", "?NVN:CONCEPTO", "NOMI", "1D", status));
  // Storing a second time for the same control and group replaces the first code. "1D" becomes
  // "1", which reads back padded as "1 ", with nothing left of the D.
  ASSERT_TRUE(StoreSecurityCode(*conn, "NOMINA", "Vepa:FrmNVN", "?NVN:CONCEPTO", "NOMI", "1", status));
  EXPECT_EQ(LEERSPR(*conn, "NOMINA", "Vepa:FrmNVN", status), "1");
  EXPECT_EQ(LEERSCC(*conn, "NOMINA", "Vepa:FrmNVN", "?NVN:CONCEPTO", "NOMI", status), "1 ");
  EXPECT_EQ(LEERSCC(*conn, "NOMINA", "Vepa:FrmNVN", "?NVN:CONCEPTO", "OTRO", status), "  ");
}

TEST_F(Zeb80RightsTest, AuditEntriesAreWrittenOnlyWhereTheTableIsAudited) {
  EXPECT_EQ(LEERSFL(*conn, "NVN", status), "");
  ASSERT_TRUE(conn->Execute("INSERT INTO ZFL (TABLA, AJUSTE) VALUES ('NVN', 'AUDITA')"));
  std::string setting = LEERSFL(*conn, "NVN", status);
  EXPECT_EQ(setting, "AUDITA");
  // The image is a record of 1500 characters with four in use. It reads back as "0100", so the
  // trailing blanks do not survive the round trip.
  std::string image(1500, ' ');
  image.replace(0, 4, "0100");
  ASSERT_TRUE(MAKELOG(*conn, setting, "NVN", image, 9, "ANA", 80000, 1, status)) << status.file_message();
  ASSERT_TRUE(MAKELOG(*conn, setting, "NVN", image, 1, "ANA", 80000, 2, status));
  // Ordering by CNSZLG returns the entries as they were written, action 9 first and then action 1.
  auto stmt = conn->Prepare("SELECT ACCION, IMAGEN FROM ZLG ORDER BY CNSZLG");
  ASSERT_TRUE(stmt);
  ASSERT_EQ(stmt->Next(), Statement::Step::kRow);
  EXPECT_EQ(ValueToNumber(stmt->Column(0)), 9);
  EXPECT_EQ(ValueToText(stmt->Column(1)), "0100");
  ASSERT_EQ(stmt->Next(), Statement::Step::kRow);
  EXPECT_EQ(ValueToNumber(stmt->Column(0)), 1);
}

}  // namespace
}  // namespace koru
