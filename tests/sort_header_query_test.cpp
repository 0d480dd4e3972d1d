// Sortable headings and query by example on a browse of 200 rows: a heading
// orders by its column (NULLs as 0) ascending, then descending, then back to
// the key, paging by position all the way; conditions typed in the query
// dialog, quotes and wild cards included, filter the list without reaching
// the statement as SQL; a saved query and a saved list format come back at
// the next opening.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/session_fixture.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/list_format_manager_class.h"
#include "platform/classlib/query_class.h"
#include "platform/classlib/sort_header_class.h"
#include "platform/data/schema.h"

namespace koru {
namespace {

// The SHQT table as the tests see it. One buffer of this type carries the inserts in SetUp, and a
// second one, created in the procedure, serves the window.
struct Item : Record {
  Item() : Record("SHQT", "SHQ") {}
  LongField CODE{this, "CODE"};
  CStringField NAME{this, "NAME", 31};
  RealField AMOUNT{this, "AMOUNT"};
  Key BYCODE{this, "SHQCODE", {&CODE}, Key::kPrimary};
};

// One line of the list queue. Browse AddField pairs each of these fields with the Item field of
// the same name, so a column added to the list needs a field in both places and a pairing in Init.
struct ListRow : FieldGroup {
  ListRow() : FieldGroup("Q") {}
  LongField CODE{this, "CODE"};
  CStringField NAME{this, "NAME", 31};
  RealField AMOUNT{this, "AMOUNT"};
};

// Every 25th amount is NULL; the others repeat every 50 codes.
bool NullAmount(int code) { return code % 25 == 0; }
// 37 shares no factor with 50, so 50 consecutive codes give 50 different remainders: code 1 gives
// 37, code 2 gives 74 % 50 = 24. Codes 25, 50 and so on up to 200 are NULL and count as 0, which
// makes eight ties at the bottom; every other amount is shared by four codes, so the order also
// depends on the tie-break by code.
int AmountOf(int code) { return NullAmount(code) ? 0 : (code * 37) % 50; }
// Codes 7 to 10 carry quotes, SQL text and wild cards. The query test expects exactly these codes,
// so changing a name here changes its results.
std::string NameOf(int code) {
  switch (code) {
    case 7:
      return "O'Brien";
    case 8:
      return "O'Neil";
    case 9:
      return "x' OR '1'='1";
    case 10:
      return "100% seguro_";
    default:
      return "Nombre " + std::to_string(code);
  }
}

// Holds references to the record, file manager and settings, so the caller must keep all three
// alive for as long as the window exists.
class ItemWindow : public WindowManager {
 public:
  ItemWindow(ThreadContext& thread, Item& item, FileManager& file, INIClass& settings)
      : WindowManager(thread, "Consulta"), item_(item), file_(file), settings_(settings), browse(*this) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Control& list = w.Add(ControlKind::kList, "?List");
    list.columns = {ListColumn{"Codigo", "", 0, "@n5", 20}, ListColumn{"Nombre", "", 1, "@s30", 80},
                    ListColumn{"Importe", "", 2, "@n-9.2", 30}};
    w.Add(ControlKind::kButton, "?Query");
    CancelControl = w.Add(ControlKind::kButton, "?Close").id();
    browse.Init("?List", queue_, file_);
    browse.AddField(item_.CODE, row_.CODE);
    browse.AddField(item_.NAME, row_.NAME);
    browse.AddField(item_.AMOUNT, row_.AMOUNT);
    browse.AddSortOrder(item_.BYCODE);
    w.Open();
    query.Init(*this, settings_, "SHQ", "QkQBE.ico", "QkLoad.ico");
    query.SetButton("?Query");
    // The order of AddItem numbers the dialog controls: the name answers to Operador1 and Valor1,
    // the amount to Operador2 and Valor2.
    query.AddItem(item_.NAME, "Nombre");
    query.AddItem(item_.AMOUNT, "Importe");
    query.Attach(browse);
    header.Init(browse);
    format.Init(*this, "?List", settings_, "SHQ");
    return kLevelBenign;
  }

 private:
  Item& item_;
  FileManager& file_;
  INIClass& settings_;
  ListRow row_;
  // Built from row_, so it must stay declared after it: members are initialized in declaration
  // order.
  Queue queue_{row_};

 public:
  BrowseClass browse;
  QueryClass query;
  SortHeaderClass header;
  ListFormatManagerClass format;
};

class SortHeaderQueryTest : public testing::SessionFixture {
 protected:
  void SetUp() override {
    // The process id and the fixture address keep test processes running side by side from sharing
    // a settings file.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("shq_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
    settings_ = std::make_unique<INIClass>(folder_);
    settings_->Init("koru.ini");
    auto conn = db_.Connect();
    Item item;
    ASSERT_TRUE(EnsureTable(*conn, item));
    ErrorStatus status;
    FileManager file(*conn, item, status);
    for (int code = 1; code <= 200; ++code) {
      item.CODE = code;
      item.NAME = NameOf(code);
      // The buffer is reused from row to row, so the amount has to be cleared for a NULL;
      // otherwise code 25 would go in with the 38 of code 24.
      if (NullAmount(code))
        item.AMOUNT.Clear();
      else
        item.AMOUNT = AmountOf(code);
      ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
    }
    procedures_.Register("Test:Query", [this](ThreadContext& thread, const ProcedureArgs&) {
      Item item;
      FileManager file(*thread.connection(), item, thread.errors());
      ItemWindow window(thread, item, file, *settings_);
      // Lets a test reach the window's members while Run is active. The window lives on this stack
      // frame, so the pointer is reset as soon as Run returns.
      window_ = &window;
      window.Run();
      window_ = nullptr;
    });
  }
  // The window saves into the settings file as it closes: the session ends first.
  void TearDown() override {
    session_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Reads the codes on the visible page from the first cell of each row, so it works only while
  // the code column comes first.
  std::vector<int> Codes() {
    std::vector<int> out;
    for (const auto& cells : screen_->RowsOf("?List")) out.push_back(std::stoi(cells.at(0)));
    return out;
  }
  // All codes by (amount, code), ascending or descending.
  static std::vector<int> ByAmount(bool descending) {
    std::vector<int> codes;
    for (int c = 1; c <= 200; ++c) codes.push_back(c);
    // Comparing pairs makes the code break ties, and swapping the operands reverses both parts.
    // Ascending starts 25, 50, ... 200 (amount 0), then 23, 73, 123, 173 (amount 1); descending
    // starts 177, 127, 77, 27 (amount 49).
    std::sort(codes.begin(), codes.end(), [&](int a, int b) {
      auto ka = std::make_pair(AmountOf(a), a), kb = std::make_pair(AmountOf(b), b);
      return descending ? kb < ka : ka < kb;
    });
    return codes;
  }

  std::filesystem::path folder_;
  std::unique_ptr<INIClass> settings_;
  ItemWindow* window_ = nullptr;
};

TEST_F(SortHeaderQueryTest, AHeadingOrdersAscendingThenDescendingAndPagesByPosition) {
  Open("Test:Query");
  for (bool descending : {false, true}) {
    // The event counts columns from 1, so 3 is the amount heading, found at index 2 of columns.
    ASSERT_EQ(screen_->SendFieldEvent("?List", event::kHeaderPressed, 3), "");
    EXPECT_EQ(screen_->Find("?List")->columns[2].heading,
              "Importe" + std::string(descending ? kHeaderDescendingMark : kHeaderAscendingMark));
    std::vector<int> expected = ByAmount(descending);
    // The highlighted row stays in the list; from the top, paging down to
    // the end meets every row once, in order.
    ASSERT_EQ(screen_->SendFieldEvent("?List", event::kScrollTop), "");
    std::vector<int> seen = Codes();
    // At 15 rows a page, 200 rows need 13 steps after the first page; the remaining presses check
    // that paging past the end brings in nothing new. Rows already seen are skipped, since the
    // last page may overlap the one before.
    for (int page = 0; page < 20; ++page) {
      ASSERT_EQ(screen_->SendFieldEvent("?List", event::kPageDown), "");
      std::vector<int> now = Codes();
      for (int c : now)
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(screen_->SendFieldEvent("?List", event::kPageUp), "");
    std::vector<int> back = Codes();
    ASSERT_EQ(back.size(), 15u);
    // The page reached by going back may start anywhere, so its first code is located in the
    // expected order and the next 14 must follow without a gap.
    auto at = std::find(expected.begin(), expected.end(), back.front());
    ASSERT_NE(at, expected.end());
    EXPECT_EQ(back, std::vector<int>(at, at + 15));
    ASSERT_EQ(screen_->SendFieldEvent("?List", event::kScrollTop), "");
    EXPECT_EQ(Codes(), std::vector<int>(expected.begin(), expected.begin() + 15));
  }
  // A third click gives the key order back and clears the mark.
  ASSERT_EQ(screen_->SendFieldEvent("?List", event::kHeaderPressed, 3), "");
  EXPECT_EQ(screen_->Find("?List")->columns[2].heading, "Importe");
  ASSERT_EQ(screen_->SendFieldEvent("?List", event::kScrollTop), "");
  EXPECT_EQ(Codes().front(), 1);
  EXPECT_EQ(Codes().back(), 15);
}

TEST_F(SortHeaderQueryTest, QueryConditionsFilterSafelyWhateverTheClerkTypes) {
  Open("Test:Query");
  ASSERT_EQ(screen_->Press("?Query"), "");
  ASSERT_EQ(screen_->TopWindow()->title, std::string(kQueryTitle));
  ASSERT_EQ(screen_->Type("?QBE:Operador1", "Comienza con"), "");
  // Typed in lower case although the names start with a capital O: the match ignores case.
  ASSERT_EQ(screen_->Type("?QBE:Valor1", "o'"), "");
  ASSERT_EQ(screen_->Press("?QBE:Aceptar"), "");
  EXPECT_EQ(Codes(), (std::vector<int>{7, 8}));

  struct Case {
    QueryOperator op;
    std::string text;
    std::vector<int> codes;
  };
  // In the "0%" case a live wild card would also let in names such as "Nombre 20"; taken
  // literally, the text occurs only in "100% seguro_".
  const std::vector<Case> cases = {
      {QueryOperator::kEqual, "x' OR '1'='1", {9}},  // the whole text is one value
      {QueryOperator::kContains, "' OR '", {9}},
      {QueryOperator::kContains, "0%", {10}},  // wild cards typed are plain characters
      {QueryOperator::kEqual, "O'Neil", {8}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(screen_->Press("?Query"), "");
    // The operator's enum value indexes the table of texts, so both must keep the same order.
    ASSERT_EQ(screen_->Type("?QBE:Operador1", std::string(kQueryOperatorTexts[static_cast<size_t>(c.op)])),
              "");
    ASSERT_EQ(screen_->Type("?QBE:Valor1", c.text), "");
    ASSERT_EQ(screen_->Press("?QBE:Aceptar"), "");
    EXPECT_EQ(Codes(), c.codes) << c.text;
  }
  // Two conditions join with AND; a number that is not one is refused.
  ASSERT_EQ(screen_->Press("?Query"), "");
  ASSERT_EQ(screen_->Type("?QBE:Operador1", "Comienza con"), "");
  ASSERT_EQ(screen_->Type("?QBE:Valor1", "Nombre 1"), "");
  ASSERT_EQ(screen_->Type("?QBE:Operador2", "Mayor o igual que"), "");
  // A number too wide for the field is refused the same way.
  for (const std::string& refused : {std::string("abc"), std::string(400, '9')}) {
    ASSERT_EQ(screen_->Type("?QBE:Valor2", refused), "");
    // Announced before the press, because the message comes up while the press is being handled.
    screen_->ExpectMessage("Importe", kButtonOk);
    ASSERT_EQ(screen_->Press("?QBE:Aceptar"), "");
  }
  ASSERT_EQ(screen_->Type("?QBE:Valor2", "45"), "");
  ASSERT_EQ(screen_->Press("?QBE:Aceptar"), "");
  // Works out to ten codes: 104, 108, 127, 131, 135 and the same plus 50. They fit on one page,
  // and code 10 stays out because its name is not "Nombre 10".
  std::vector<int> expected;
  for (int code = 1; code <= 200; ++code)
    if (NameOf(code).rfind("Nombre 1", 0) == 0 && !NullAmount(code) && AmountOf(code) >= 45)
      expected.push_back(code);
  EXPECT_EQ(Codes(),
            std::vector<int>(expected.begin(), expected.begin() + std::min<size_t>(15, expected.size())));
  // The table is untouched.
  auto conn = db_.Connect();
  auto stmt = conn->Prepare("SELECT COUNT(*) FROM SHQT");
  ASSERT_TRUE(stmt && stmt->Next() == Statement::Step::kRow);
  EXPECT_EQ(std::get<int64_t>(stmt->Column(0)), 200);
}

TEST_F(SortHeaderQueryTest, ASavedQueryAndListFormatComeBackAtTheNextOpening) {
  Open("Test:Query");
  ASSERT_EQ(screen_->Press("?Query"), "");
  ASSERT_EQ(screen_->Type("?QBE:Operador1", "Contiene"), "");
  // Mixes the quote and wild card with punctuation that a stored list of conditions might use as
  // separators; the value must come back unchanged.
  ASSERT_EQ(screen_->Type("?QBE:Valor1", "O'N;e|i=l%"), "");
  ASSERT_EQ(screen_->Type("?QBE:Nombre", "Irlandeses 'O'"), "");
  ASSERT_EQ(screen_->Press("?QBE:Guardar"), "");
  ASSERT_EQ(screen_->Press("?QBE:Cancelar"), "");
  EXPECT_EQ(Codes().size(), 15u);  // a cancelled dialog filters nothing
  // Positions count from 1: the amount moves to the front, giving Importe, Codigo, Nombre. The
  // width is set afterwards, so index 0 is already the amount column.
  window_->format.MoveColumn(3, 1);
  screen_->Find("?List")->columns[0].width = 55;
  ASSERT_EQ(screen_->Press("?Close"), "");

  // This builds a new ItemWindow whose Init sets the default columns again, so the moved column
  // and its width can only come from the settings.
  Open("Test:Query");
  const auto& columns = screen_->Find("?List")->columns;
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].heading, "Importe");
  EXPECT_EQ(columns[0].width, 55);
  EXPECT_EQ(columns[1].heading, "Codigo");
  ASSERT_EQ(screen_->Press("?Query"), "");
  EXPECT_EQ(screen_->Find("?QBE:Nombre")->choices, std::vector<std::string>{"Irlandeses 'O'"});
  // Typed in another case than it was saved: the lookup of a saved query ignores case.
  ASSERT_EQ(screen_->Type("?QBE:Nombre", "irlandeses 'o'"), "");
  ASSERT_EQ(screen_->Press("?QBE:Cargar"), "");
  EXPECT_EQ(screen_->ValueOf("?QBE:Operador1"), "Contiene");
  EXPECT_EQ(screen_->ValueOf("?QBE:Valor1"), "O'N;e|i=l%");
  // No name contains the loaded text, so it is shortened to one that only "O'Neil", code 8,
  // contains.
  ASSERT_EQ(screen_->Type("?QBE:Valor1", "O'N"), "");
  ASSERT_EQ(screen_->Press("?QBE:Aceptar"), "");
  auto rows = screen_->RowsOf("?List");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::stoi(rows[0].at(1)), 8);  // the code column is second now
}

}  // namespace
}  // namespace koru
