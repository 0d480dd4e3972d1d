// Conformance of the table machinery on the engine under test: type round
// trips, NULL against empty, key order, ranges, paging, pass-through SQL, the
// literal formatter inside real statements, and concurrent writers.
#include <gtest/gtest.h>

#include <thread>

#include "fixtures/test_database.h"
#include "platform/data/file_manager.h"
#include "platform/data/schema.h"
#include "platform/data/view_manager.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

struct Sample : Record {
  Sample() : Record("SMP", "SMP") {}
  LongField ID{this, "ID"};
  CStringField CODE{this, "CODE", 21};
  StringField FLAG{this, "FLAG", 3};
  RealField AMOUNT{this, "AMOUNT"};
  DecimalField MONEY{this, "MONEY", 14, 2};
  DateField WHEN_DAY{this, "WHEN_DAY"};
  TimeField AT{this, "AT"};
  ShortField SMALL{this, "SMALL"};
  UShortField USMALL{this, "USMALL"};
  ByteField TINY{this, "TINY"};
  CStringField NOTE{this, "NOTE", 10041};
  Key SMPID{this, "SMPID", {&ID}, Key::kAutoNumber};
  Key SMPCODE{this, "SMPCODE", {&CODE, &WHEN_DAY}};
};

// Receives the reported errors so a test can see them.
struct RecordingHandler : TableErrorHandler {
  std::vector<int> codes;
  int OnTableError(std::string_view, TableOperation, const ErrorStatus& status) override {
    codes.push_back(status.code());
    return kLevelNotify;
  }
};

class SqlDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = db.Connect();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(EnsureTable(*conn, rec)) << conn->error().message;
    file = std::make_unique<FileManager>(*conn, rec, status);
    file->SetErrors(&handler);
    ASSERT_EQ(file->Open(), kLevelBenign);
  }

  void AddRow(const std::string& code, int32_t day, double amount) {
    rec.Clear();
    rec.CODE = code;
    rec.WHEN_DAY = day;
    rec.AMOUNT = amount;
    ASSERT_EQ(file->Insert(), kLevelBenign) << status.file_message();
  }

  std::vector<std::string> ReadCodes(ViewManager& view, bool forward = true) {
    std::vector<std::string> out;
    while ((forward ? view.Next() : view.Previous()) == kLevelBenign) out.push_back(rec.CODE);
    return out;
  }

  int64_t Count(const std::string& where) {
    auto stmt = conn->Prepare("SELECT COUNT(*) FROM SMP WHERE " + where);
    EXPECT_TRUE(stmt) << conn->error().message;
    if (!stmt || stmt->Next() != Statement::Step::kRow) return -1;
    return static_cast<int64_t>(ValueToNumber(stmt->Column(0)));
  }

  testing::TestDatabase db;
  std::unique_ptr<Connection> conn;
  Sample rec;
  ErrorStatus status;
  RecordingHandler handler;
  std::unique_ptr<FileManager> file;
};

TEST_F(SqlDriverTest, EveryTypeRoundTrips) {
  rec.Clear();
  rec.CODE = "Ñandú 'x'";
  rec.FLAG = "S";
  rec.AMOUNT = -1234567.125;
  rec.MONEY = 98765432.105;
  rec.WHEN_DAY = DateFromParts(2, 29, 2024);
  rec.AT = TimeFromParts(23, 59, 58, 75);
  rec.SMALL = -32768;
  rec.USMALL = 65535;
  rec.TINY = 255;
  rec.NOTE = std::string(10040, 'z');
  ASSERT_EQ(file->Insert(), kLevelBenign) << status.file_message();
  int32_t id = rec.ID;
  EXPECT_GT(id, 0);  // the auto-number was assigned

  Sample back;
  FileManager reader(*conn, back, status);
  ASSERT_EQ(reader.Open(), kLevelBenign);
  back.ID = id;
  ASSERT_EQ(reader.Fetch(back.SMPID), kLevelBenign) << status.file_message();
  EXPECT_EQ(back.CODE.value(), "Ñandú 'x'");
  EXPECT_EQ(back.FLAG.value(), "S  ");
  EXPECT_DOUBLE_EQ(back.AMOUNT, -1234567.125);
  EXPECT_EQ(back.MONEY.Text(), "98765432.11");
  EXPECT_EQ(back.WHEN_DAY.value(), DateFromParts(2, 29, 2024));
  EXPECT_EQ(back.AT.value(), TimeFromParts(23, 59, 58, 75));
  EXPECT_EQ(back.SMALL.value(), -32768);
  EXPECT_EQ(back.USMALL.value(), 65535);
  EXPECT_EQ(back.TINY.value(), 255);
  EXPECT_EQ(back.NOTE.value().size(), 10040u);

  // A row added with its own number does not make the next assigned one clash.
  rec.Clear();
  rec.ID = id + 100;
  ASSERT_EQ(file->Insert(), kLevelBenign) << status.file_message();
  rec.Clear();
  ASSERT_EQ(file->Insert(), kLevelBenign) << status.file_message();
  EXPECT_GT(rec.ID, id + 100);
}

TEST_F(SqlDriverTest, NullEmptyAndBlankText) {
  rec.Clear();
  rec.CODE = "null";  // NOTE stays NULL
  ASSERT_EQ(file->Insert(), kLevelBenign);
  rec.Clear();
  rec.CODE = "empty";
  rec.NOTE.MarkNotNull();  // an empty value that must be written as empty
  ASSERT_EQ(file->Insert(), kLevelBenign);
  rec.Clear();
  rec.CODE = "blank";
  rec.NOTE = "   ";
  ASSERT_EQ(file->Insert(), kLevelBenign);

  EXPECT_EQ(Count("NOTE IS NULL"), 1);
  // Trailing blanks are not significant: ' ' and '' compare equal.
  EXPECT_EQ(Count("NOTE = ''"), 2);
  EXPECT_EQ(Count("NOTE = " + FNSQLFMT(" ")), 2);
  // No date is stored as NULL; an unset key text is stored empty.
  EXPECT_EQ(Count("WHEN_DAY IS NULL"), 3);

  rec.Clear();
  rec.CODE = "null";
  ASSERT_EQ(file->Fetch(rec.SMPCODE), kLevelBenign);
  EXPECT_TRUE(rec.NOTE.is_null());
  rec.CODE = "empty";
  ASSERT_EQ(file->Fetch(rec.SMPCODE), kLevelBenign);
  EXPECT_FALSE(rec.NOTE.is_null());
}

TEST_F(SqlDriverTest, ErrorsReachTheHandlerAndTheStatus) {
  AddRow("A", 0, 1);
  rec.Clear();
  rec.CODE = "missing";
  EXPECT_EQ(file->TryFetch(rec.SMPCODE), kLevelNotify);
  EXPECT_EQ(status.code(), kRecordNotFound);
  EXPECT_TRUE(handler.codes.empty());  // TryFetch reports nothing
  EXPECT_EQ(file->Fetch(rec.SMPCODE), kLevelNotify);
  EXPECT_EQ(handler.codes, std::vector<int>{kRecordNotFound});
  EXPECT_EQ(status.message(), "Record Not Found");

  // A row whose auto-number already exists is a duplicate key.
  rec.CODE = "A";
  ASSERT_EQ(file->Fetch(rec.SMPCODE), kLevelBenign);
  EXPECT_NE(file->Insert(), kLevelBenign);
  EXPECT_EQ(status.code(), kDuplicateKey);

  // Changing a row that another writer deleted fails; it is not done silently.
  ASSERT_TRUE(conn->Execute("DELETE FROM SMP"));
  rec.AMOUNT = 5;
  EXPECT_NE(file->Update(), kLevelBenign);
  EXPECT_EQ(status.code(), kRecordNotAvailable);

  EXPECT_FALSE(file->SetSql("SELECT * FROM NO_SUCH_TABLE"));
  EXPECT_EQ(status.code(), kFileSystemError);
  EXPECT_FALSE(status.file_message().empty());
}

TEST_F(SqlDriverTest, UpdateAndDeleteTheRowRead) {
  AddRow("A", 0, 1);
  AddRow("B", 0, 2);
  rec.Clear();
  rec.CODE = "A";
  ASSERT_EQ(file->Fetch(rec.SMPCODE), kLevelBenign);
  rec.CODE = "A2";  // even a changed key value updates the row that was read
  rec.AMOUNT = 10;
  ASSERT_EQ(file->Update(), kLevelBenign) << status.file_message();
  EXPECT_EQ(Count("CODE = 'A2' AND AMOUNT = 10"), 1);
  EXPECT_EQ(Count("CODE = 'A'"), 0);
  ASSERT_EQ(file->Delete(), kLevelBenign);
  EXPECT_EQ(Count("1 = 1"), 1);
}

TEST_F(SqlDriverTest, ViewsOrderRangeFilterAndPage) {
  int32_t d1 = DateFromParts(1, 1, 2026), d2 = DateFromParts(2, 1, 2026);
  for (const char* code : {"C", "A", "B", "E", "D"}) AddRow(code, d1, 1);
  AddRow("B", d2, 2);
  AddRow("B", 0, 3);  // no date sorts first within the code

  ViewManager view(*file);
  view.SetOrder(rec.SMPCODE);
  view.SetPageSize(2);  // several pages for seven rows
  view.Reset();
  EXPECT_EQ(ReadCodes(view), (std::vector<std::string>{"A", "B", "B", "B", "C", "D", "E"}));

  // Range on the first key component: only B's rows, in date order.
  rec.CODE = "B";
  view.SetRange(1);
  view.Reset();
  std::vector<double> amounts;
  while (view.Next() == kLevelBenign) amounts.push_back(rec.AMOUNT);
  EXPECT_EQ(amounts, (std::vector<double>{3, 1, 2}));

  // Descending, filtered and with a predicate.
  view.SetRange(0);
  view.SetOrder(rec.SMPCODE, true);
  view.SetFilter("AMOUNT < 3");
  view.SetPredicate([&] { return rec.CODE.value() != "D"; });
  view.Reset();
  EXPECT_EQ(ReadCodes(view), (std::vector<std::string>{"E", "C", "B", "B", "A"}));

  // Starting at a key value, then turning back.
  view.SetOrder(rec.SMPCODE);
  view.SetFilter("");
  view.SetPredicate(nullptr);
  rec.CODE = "C";
  rec.WHEN_DAY = 0;
  view.ResetFrom();
  ASSERT_EQ(view.Next(), kLevelBenign);
  EXPECT_EQ(rec.CODE.value(), "C");
  ASSERT_EQ(view.Next(), kLevelBenign);
  EXPECT_EQ(rec.CODE.value(), "D");
  EXPECT_EQ(ReadCodes(view, false), (std::vector<std::string>{"C", "B", "B", "B", "A"}));

  // A refused filter is an error, not an empty list that looks fine.
  view.SetFilter("NO_SUCH_COLUMN = 1");
  view.Reset();
  EXPECT_EQ(view.Next(), kLevelFatal);
  EXPECT_EQ(status.code(), kFileSystemError);
}

TEST_F(SqlDriverTest, PassThroughReadsIntoBuffersByPosition) {
  AddRow("A", DateFromParts(3, 15, 2026), 1.5);
  AddRow("B", 0, 2.5);

  ASSERT_TRUE(file->SetSql("SELECT * FROM SMP  WHERE SMP.CODE = " + FNSQLFMT("B")));
  ASSERT_EQ(file->Next(), kLevelBenign);
  EXPECT_EQ(rec.CODE.value(), "B");
  EXPECT_DOUBLE_EQ(rec.AMOUNT, 2.5);
  EXPECT_EQ(file->Next(), kLevelNotify);

  // A one-row answer into a dummy record, as COUNT(*) is read.
  struct Dummy : Record {
    Dummy() : Record("WDUM", "WDUM") {}
    RealField NUMERO{this, "NUMERO"};
    CStringField TEXTO{this, "TEXTO", 31};
    Key K{this, "K", {&NUMERO}, Key::kPrimary};
  } dummy;
  FileManager wdum(*conn, dummy, status);
  ASSERT_TRUE(wdum.SetSql("SELECT COUNT(*), MAX(CODE) FROM SMP"));
  ASSERT_EQ(wdum.Next(), kLevelBenign);
  EXPECT_EQ(dummy.NUMERO, 2);
  EXPECT_EQ(dummy.TEXTO.value(), "B");

  ASSERT_TRUE(file->SetSql("UPDATE SMP SET AMOUNT = AMOUNT * 2"));
  EXPECT_EQ(Count("AMOUNT = 3 OR AMOUNT = 5"), 2);

  // A query of some columns reads them into the fields named, in the
  // statement's order; the other fields keep what they held, and a plain
  // statement afterwards reads by position again.
  rec.Clear();
  rec.WHEN_DAY = DateFromParts(1, 1, 2000);
  ASSERT_TRUE(file->SetSql("SELECT AMOUNT, CODE FROM SMP ORDER BY CODE", {&rec.AMOUNT, &rec.CODE}));
  ASSERT_EQ(file->Next(), kLevelBenign);
  EXPECT_EQ(rec.CODE.value(), "A");
  EXPECT_DOUBLE_EQ(rec.AMOUNT, 3);
  EXPECT_EQ(rec.WHEN_DAY.value(), DateFromParts(1, 1, 2000));
  ASSERT_EQ(file->Next(), kLevelBenign);
  EXPECT_EQ(rec.CODE.value(), "B");
  EXPECT_DOUBLE_EQ(rec.AMOUNT, 5);
  EXPECT_EQ(file->Next(), kLevelNotify);
  ASSERT_TRUE(file->SetSql("SELECT * FROM SMP  WHERE SMP.CODE = " + FNSQLFMT("A")));
  ASSERT_EQ(file->Next(), kLevelBenign);
  EXPECT_EQ(rec.WHEN_DAY.value(), DateFromParts(3, 15, 2026));
}

// A long query is read in parts (on PostgreSQL a cursor fetches a few
// hundred rows at a time): every row comes once and in order, other
// statements run on the connection between rows, and a second statement
// after the query never runs.
TEST_F(SqlDriverTest, ALongPassThroughReadGivesEveryRowWhileTheConnectionServesOthers) {
  ASSERT_TRUE(
      conn->Execute("INSERT INTO SMP (CODE, WHEN_DAY, AMOUNT) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                    "SELECT i + 1 FROM n WHERE i < 1234) SELECT 'R' || i, NULL, i FROM n"))
      << conn->error().message;
  ASSERT_TRUE(file->SetSql("  select * FROM SMP ORDER BY AMOUNT"));
  int rows = 0;
  double last = 0;
  bool ordered = true;
  while (file->Next() == kLevelBenign) {
    ++rows;
    ordered = ordered && rec.AMOUNT > last;
    last = rec.AMOUNT;
    if (rows % 400 == 0) {
      EXPECT_EQ(Count("AMOUNT <= " + std::to_string(rows)), rows);
    }
  }
  EXPECT_EQ(status.code(), kRecordNotAvailable);
  EXPECT_EQ(rows, 1234);
  EXPECT_TRUE(ordered);
  // Read again after the end, and ended early: the next query starts afresh.
  ASSERT_TRUE(file->SetSql("SELECT * FROM SMP ORDER BY AMOUNT"));
  ASSERT_EQ(file->Next(), kLevelBenign);
  file->EndSql();
  ASSERT_TRUE(file->SetSql("SELECT * FROM SMP WHERE AMOUNT > 1233"));
  ASSERT_EQ(file->Next(), kLevelBenign);
  EXPECT_DOUBLE_EQ(rec.AMOUNT, 1234);
  EXPECT_EQ(file->Next(), kLevelNotify);

  // Whether the engine refuses the text or runs only its first statement,
  // the second never runs.
  file->SetSql("SELECT * FROM SMP; DELETE FROM SMP");
  file->EndSql();
  EXPECT_EQ(Count("1 = 1"), 1234);
}

TEST_F(SqlDriverTest, FormattedLiteralsNeverLeaveTheirQuotes) {
  const std::vector<std::string> hostile = {
      "O'Brien",
      "''",
      "'; DROP TABLE SMP; --",
      "\\",
      "\\'; SELECT 1; --",
      "a\\nb",
      "\"quoted\"",
      "ñ á é í ó ú ü € 漢字",
      "--",
      "/* comment",
      std::string(10000, '\''),
  };
  for (const std::string& text : hostile) {
    SCOPED_TRACE(text.substr(0, 40));
    ASSERT_TRUE(conn->Execute("DELETE FROM SMP"));
    ASSERT_TRUE(conn->Execute("INSERT INTO SMP (CODE, NOTE) VALUES ('k', " + FNSQLFMT(text) + ")"))
        << conn->error().message;
    rec.Clear();
    rec.CODE = "k";
    ASSERT_EQ(file->Fetch(rec.SMPCODE), kLevelBenign);
    EXPECT_EQ(rec.NOTE.value(), text);
    EXPECT_EQ(Count("NOTE = " + FNSQLFMT(text)), 1);
  }
  EXPECT_EQ(FNSQLFMT("abc   "), "'abc'");  // trailing blanks are not significant
  // Text that no literal can carry is refused: it becomes NULL, which is no
  // SQL of the caller's and matches nothing.
  for (const std::string& bad : {std::string("a\0b", 3), std::string("\xC3\x28"), std::string("\xFF"),
                                 std::string("\xE0\x80\xAF"), std::string("\xED\xA0\x80")}) {
    EXPECT_FALSE(TextLiteral(bad).has_value());
    EXPECT_EQ(FNSQLFMT(bad), "NULL");
    EXPECT_EQ(Count("NOTE = " + FNSQLFMT(bad)), 0);
  }
}

TEST_F(SqlDriverTest, AnOwnNumberTheSequenceCannotFollowFailsTheInsert) {
  if (db.engine() != Engine::kPostgres) GTEST_SKIP() << "only PostgreSQL keeps an identity sequence";
  ASSERT_TRUE(conn->Execute("ALTER TABLE SMP ALTER COLUMN ID SET MAXVALUE 100")) << conn->error().message;
  auto add = [&](int32_t id, const std::string& code) {
    rec.Clear();
    rec.ID = id;
    rec.CODE = code;
    return file->Insert();
  };
  // Alone and inside a transaction of the caller: the row goes with the
  // sequence, and the caller's transaction stays usable.
  EXPECT_EQ(add(50, "fifty"), kLevelBenign) << status.file_message();
  EXPECT_EQ(add(500, "too far"), kLevelNotify);
  EXPECT_EQ(handler.codes, std::vector<int>{kFileSystemError});
  EXPECT_NE(status.file_message().find("500"), std::string::npos) << status.file_message();
  ASSERT_TRUE(conn->Begin());
  EXPECT_EQ(add(60, "sixty"), kLevelBenign) << status.file_message();
  EXPECT_EQ(add(600, "too far"), kLevelNotify);
  ASSERT_TRUE(conn->Commit()) << conn->error().message;
  EXPECT_EQ(Count("CODE = 'too far'"), 0);
  EXPECT_EQ(Count("ID IN (50, 60)"), 2);
  EXPECT_EQ(add(0, "next"), kLevelBenign) << status.file_message();
  EXPECT_EQ(rec.ID, 61);  // the sequence followed the numbers that were kept
}

TEST_F(SqlDriverTest, TwoThreadsWriteTheSameTable) {
  constexpr int kRows = 10000;
  auto writer = [&](const std::string& prefix, int* failures) {
    auto own = db.Connect();
    Sample buffer;
    ErrorStatus own_status;
    FileManager table(*own, buffer, own_status);
    table.Open();
    for (int i = 0; i < kRows; ++i) {
      buffer.Clear();
      buffer.CODE = prefix + std::to_string(i);
      buffer.AMOUNT = i;
      if (table.Insert() != kLevelBenign) ++*failures;
    }
  };
  int failures_a = 0, failures_b = 0;
  std::thread a(writer, "a", &failures_a), b(writer, "b", &failures_b);
  a.join();
  b.join();
  EXPECT_EQ(failures_a + failures_b, 0);
  EXPECT_EQ(Count("CODE LIKE 'a%'"), kRows);
  EXPECT_EQ(Count("CODE LIKE 'b%'"), kRows);
  EXPECT_EQ(Count("1 = 1"), 2 * kRows);
}

}  // namespace
}  // namespace koru
