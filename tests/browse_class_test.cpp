// The browse over a table of 200 rows through the scripted screen: pages by
// key (ties on a duplicate key included), locators, ranges, filters and a
// refused filter, rows a procedure rejects, the update procedure for
// insert, change and delete, the select request, and actions whose buttons
// are hidden.
#include "platform/classlib/browse_class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/session_fixture.h"
#include "platform/data/schema.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

struct Item : Record {
  Item() : Record("BRWT", "BRW") {}
  LongField CODE{this, "CODE"};
  CStringField GRP{this, "GRP", 5};
  CStringField NAME{this, "NAME", 31};
  RealField AMOUNT{this, "AMOUNT"};
  Key BYCODE{this, "BRWCODE", {&CODE}, Key::kPrimary};
  Key BYNAME{this, "BRWNAME", {&NAME}};
  Key BYGROUP{this, "BRWGRP", {&GRP, &NAME}};
};

struct ListRow : FieldGroup {
  ListRow() : FieldGroup("Q") {}
  LongField CODE{this, "CODE"};
  CStringField NAME{this, "NAME", 31};
};

struct Locals : FieldGroup {
  Locals() : FieldGroup("LOC") {}
  CStringField GROUP{this, "GROUP", 5};
  LongField LOW{this, "LOW"};
  LongField HIGH{this, "HIGH"};
};

// Names repeat every 100 codes ("B0" is code 1 and code 101), so the name
// order has ties that only the primary key breaks.
std::string NameOf(int code) {
  int n = code % 100;
  return std::string(1, static_cast<char>('A' + n % 20)) + std::to_string(n / 20);
}

class CountingHandler : public TableErrorHandler {
 public:
  int OnTableError(std::string_view, TableOperation, const ErrorStatus& status) override {
    ++calls;
    last_code = status.code();
    return kLevelNotify;
  }
  int calls = 0;
  int last_code = 0;
};

struct Options {
  bool skip_tens = false;    // ValidateRecord rejects codes ending in 0
  bool hide_delete = false;  // the window hides its Delete button
  size_t sort = 1;
};

class ItemBrowse : public BrowseClass {
 public:
  ItemBrowse(WindowManager& window, Item& item, Options& options)
      : BrowseClass(window), item_(item), options_(options) {}
  int ValidateRecord() override {
    if (options_.skip_tens && item_.CODE % 10 == 0) return record::kFiltered;
    return BrowseClass::ValidateRecord();
  }
  int ResetSort(bool force) override { return SetSort(options_.sort, force); }

 private:
  Item& item_;
  Options& options_;
};

class ItemWindow;
using Hook = std::function<void(ItemWindow&)>;

// The list with its sort orders: 1 by code, 2 by name (entry locator),
// 3 by group and name ranged to LOC:GROUP (step locator), 4 by code
// between LOC:LOW and LOC:HIGH.
class ItemWindow : public WindowManager {
 public:
  ItemWindow(ThreadContext& thread, Item& item, FileManager& file, Locals& loc, Options& options, Hook& hook)
      : WindowManager(thread, "Lista de prueba"),
        item_(item),
        file_(file),
        loc_(loc),
        options_(options),
        hook_(hook),
        browse(*this, item, options) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Control& list = w.Add(ControlKind::kList, "?List");
    list.columns = {ListColumn{"Codigo", "", 0, "@n5"}, ListColumn{"Nombre", "", 1, "@s30"}};
    Control& find = w.Add(ControlKind::kEntry, "?LOC:FIND");
    find.use = &item_.NAME;
    find.picture = "@s30";
    for (const char* label : {"?Insert", "?Change", "?Delete", "?Select", "?Run"})
      w.Add(ControlKind::kButton, label);
    CancelControl = w.Add(ControlKind::kButton, "?Close").id();

    browse.Init("?List", queue_, file_);
    browse.AddField(item_.CODE, row_.CODE);
    browse.AddField(item_.NAME, row_.NAME);
    browse.AddSortOrder(item_.BYCODE, &code_step_);
    browse.AddSortOrder(item_.BYNAME);
    entry_locator_.Init(item_.NAME, w["?LOC:FIND"]);
    browse.AddLocator(entry_locator_);
    browse.AddSortOrder(item_.BYGROUP);
    browse.AddRange(item_.GRP, loc_.GROUP);
    step_locator_.Init(item_.NAME);
    browse.AddLocator(step_locator_);
    browse.AddSortOrder(item_.BYCODE);
    browse.AddRange(item_.CODE, loc_.LOW, loc_.HIGH);
    browse.SetUpdateControls("?Insert", "?Change", "?Delete");
    browse.SetSelectControl("?Select", true);
    browse.AskProcedure = 1;
    AddUpdateProcedure(1, "Test:Form");
    if (options_.hide_delete) w["?Delete"].SetHidden(true);
    w.Open();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    if (field() == Feq("?Run") && hook_) hook_(*this);
    return WindowManager::TakeAccepted();
  }

 private:
  Item& item_;
  FileManager& file_;
  Locals& loc_;
  Options& options_;
  Hook& hook_;
  ListRow row_;
  Queue queue_{row_};
  StepLongClass code_step_;
  EntryLocatorClass entry_locator_;
  StepLocatorClass step_locator_;

 public:
  ItemBrowse browse;
};

// The update form: code and name of the table's buffer.
class ItemForm : public WindowManager {
 public:
  ItemForm(ThreadContext& thread, Item& item, FileManager& file)
      : WindowManager(thread, "Formulario"), item_(item), file_(file) {}
  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    SetPrimary(&file_);
    PrimeUpdate();
    Window& w = window();
    Control& code = w.Add(ControlKind::kEntry, "?BRW:CODE");
    code.use = &item_.CODE;
    code.picture = "@n5";
    Control& name = w.Add(ControlKind::kEntry, "?BRW:NAME");
    name.use = &item_.NAME;
    name.picture = "@s30";
    OkControl = w.Add(ControlKind::kButton, "?OK").id();
    CancelControl = w.Add(ControlKind::kButton, "?Cancel").id();
    w.Open();
    return kLevelBenign;
  }

 private:
  Item& item_;
  FileManager& file_;
};

class BrowseClassTest : public testing::SessionFixture {
 protected:
  void SetUp() override {
    auto conn = db_.Connect();
    Item item;
    ASSERT_TRUE(EnsureTable(*conn, item));
    ErrorStatus status;
    FileManager file(*conn, item, status);
    for (int code = 1; code <= 200; ++code) {
      item.CODE = code;
      item.GRP = "G" + std::to_string(code % 4);
      item.NAME = NameOf(code);
      item.AMOUNT = code;
      ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
    }
    procedures_.Register("Test:Browse", [this](ThreadContext& thread, const ProcedureArgs& args) {
      Item item;
      FileManager file(*thread.connection(), item, thread.errors());
      file.SetErrors(&handler_);
      item_ = &item;
      file_ = &file;
      thread.GlobalRequest = args.empty() ? 0 : static_cast<uint8_t>(std::stoi(args[0]));
      ItemWindow window(thread, item, file, loc_, options_, hook_);
      browse_ = &window.browse;
      thread.GlobalResponse = window.Run();
      response_ = thread.GlobalResponse;
      chosen_code_ = item.CODE;
      browse_ = nullptr;
      item_ = nullptr;
      file_ = nullptr;
    });
    procedures_.Register("Test:Form", [this](ThreadContext& thread, const ProcedureArgs&) {
      ItemForm form(thread, *item_, *file_);
      thread.GlobalResponse = form.Run();
    });
  }

  // The codes the list shows, top to bottom.
  std::vector<int> Codes() {
    std::vector<int> out;
    for (const auto& cells : screen_->RowsOf("?List")) out.push_back(std::stoi(cells.at(0)));
    return out;
  }
  static std::vector<int> Span(int first, int last) {
    std::vector<int> out;
    for (int c = first; c <= last; ++c) out.push_back(c);
    return out;
  }
  // The code of the highlighted row.
  int Highlighted() {
    Control* list = screen_->Find("?List");
    size_t row = list ? list->selected_row : 0;
    auto codes = Codes();
    return row == 0 || row > codes.size() ? 0 : codes[row - 1];
  }
  // Runs `body` on the procedure's thread (through the window's ?Run button).
  void OnThread(Hook body) {
    hook_ = std::move(body);
    ASSERT_EQ(screen_->Press("?Run"), "");
    hook_ = nullptr;
  }
  std::vector<int> AllCodesInNameOrder() {
    std::vector<int> codes = Span(1, 200);
    std::stable_sort(codes.begin(), codes.end(), [](int a, int b) { return NameOf(a) < NameOf(b); });
    return codes;
  }

  CountingHandler handler_;
  Options options_;
  Locals loc_;
  Hook hook_;
  Item* item_ = nullptr;
  FileManager* file_ = nullptr;
  ItemBrowse* browse_ = nullptr;
  int response_ = 0;
  int chosen_code_ = 0;
};

TEST_F(BrowseClassTest, PagesMoveThroughTheViewByKey) {
  Open("Test:Browse");
  EXPECT_EQ(Codes(), Span(1, 15));
  EXPECT_EQ(Highlighted(), 1);
  EXPECT_EQ(item_->CODE.value(), 1);  // the highlighted row is in the table's buffer
  EXPECT_EQ(screen_->Find("?List")->numbered[prop::kVScrollPos], "0");

  screen_->SendFieldEvent("?List", event::kPageDown);
  EXPECT_EQ(Codes(), Span(16, 30));
  EXPECT_EQ(Highlighted(), 16);
  screen_->SendFieldEvent("?List", event::kPageUp);
  EXPECT_EQ(Codes(), Span(1, 15));
  screen_->SendFieldEvent("?List", event::kScrollUp);  // already at the top
  EXPECT_EQ(Codes(), Span(1, 15));

  screen_->SendFieldEvent("?List", event::kScrollBottom);
  EXPECT_EQ(Codes(), Span(186, 200));
  EXPECT_EQ(Highlighted(), 200);
  EXPECT_EQ(screen_->Find("?List")->numbered[prop::kVScrollPos], "100");
  screen_->SendFieldEvent("?List", event::kPageDown);  // at the end nothing moves
  EXPECT_EQ(Codes(), Span(186, 200));

  screen_->SendFieldEvent("?List", event::kScrollTop);
  screen_->Pick("?List", 15);
  EXPECT_EQ(item_->CODE.value(), 15);
  screen_->SendFieldEvent("?List", event::kScrollDown);  // off the bottom: one row on
  EXPECT_EQ(Codes(), Span(2, 16));
  EXPECT_EQ(Highlighted(), 16);
  screen_->Pick("?List", 1);
  screen_->SendFieldEvent("?List", event::kScrollUp);
  EXPECT_EQ(Codes(), Span(1, 15));
  EXPECT_EQ(Highlighted(), 1);
  screen_->Press("?Close");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(BrowseClassTest, PagesOnADuplicateKeyNeitherLoseNorRepeatRows) {
  options_.sort = 2;
  Open("Test:Browse");
  std::vector<int> expected = AllCodesInNameOrder();
  std::vector<int> seen = Codes();
  for (int i = 0; i < 20; ++i) {
    screen_->SendFieldEvent("?List", event::kPageDown);
    for (int c : Codes())
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
  }
  EXPECT_EQ(seen, expected);
  // And back up to the top, page by page, in the same order.
  std::vector<int> back = Codes();
  for (int i = 0; i < 20; ++i) {
    screen_->SendFieldEvent("?List", event::kPageUp);
    std::vector<int> page = Codes();
    for (auto it = page.rbegin(); it != page.rend(); ++it)
      if (std::find(back.begin(), back.end(), *it) == back.end()) back.insert(back.begin(), *it);
  }
  EXPECT_EQ(back, expected);
  EXPECT_EQ(Codes(), std::vector<int>(expected.begin(), expected.begin() + 15));
  screen_->Press("?Close");
}

TEST_F(BrowseClassTest, LocatorsPositionAtTheFirstRowAtOrAfterTheText) {
  options_.sort = 2;
  Open("Test:Browse");
  // Entry locator: "H2" is code 47 and code 147 (the primary key breaks the tie).
  EXPECT_EQ(screen_->Type("?LOC:FIND", "H2"), "");
  EXPECT_EQ(Highlighted(), 47);
  EXPECT_EQ(item_->NAME.value(), "H2");
  // Between names: the next name.
  screen_->Type("?LOC:FIND", "H25");
  EXPECT_EQ(Highlighted(), 67);  // "H3"
  // Past every name: the last page, its last row highlighted.
  screen_->Type("?LOC:FIND", "ZZ");
  EXPECT_EQ(Highlighted(), AllCodesInNameOrder().back());
  EXPECT_EQ(Codes().size(), 15u);

  // Step locator on sort 3 (group G1: codes 1, 5, 9, ...): a letter goes to
  // the first name with it, the same letter again to the next one.
  OnThread([&](ItemWindow& w) {
    loc_.GROUP = "G1";
    options_.sort = 3;
    w.Reset(false);
  });
  screen_->SendFieldEvent("?List", event::kLocate, 'F');
  EXPECT_EQ(Highlighted(), 5);  // "F0"
  screen_->SendFieldEvent("?List", event::kLocate, 'F');
  EXPECT_EQ(Highlighted(), 105);  // "F0" again, the next row
  screen_->SendFieldEvent("?List", event::kLocate, 'F');
  EXPECT_EQ(Highlighted(), 25);                           // "F1"
  screen_->SendFieldEvent("?List", event::kLocate, 'D');  // no "D" in the group: the next name
  EXPECT_EQ(Highlighted(), 5);
  screen_->Press("?Close");
}

TEST_F(BrowseClassTest, RangesLimitTheListAndFollowTheirVariables) {
  loc_.GROUP = "G1";
  options_.sort = 3;
  Open("Test:Browse");
  OnThread([&](ItemWindow& w) { w.browse.SetLoadWhole(true); });
  std::vector<int> codes = Codes();
  ASSERT_EQ(codes.size(), 50u);
  for (int c : codes) EXPECT_EQ(c % 4, 1) << c;
  // A new limit value takes effect when the window resets.
  OnThread([&](ItemWindow& w) {
    loc_.GROUP = "G2";
    w.Reset(false);
  });
  codes = Codes();
  ASSERT_EQ(codes.size(), 50u);
  for (int c : codes) EXPECT_EQ(c % 4, 2) << c;
  OnThread([&](ItemWindow& w) { w.browse.SetLoadWhole(false); });
  EXPECT_EQ(Codes().size(), 15u);

  // Bounds: codes 40 to 47, both included.
  OnThread([&](ItemWindow& w) {
    loc_.LOW = 40;
    loc_.HIGH = 47;
    options_.sort = 4;
    w.Reset(false);
  });
  EXPECT_EQ(Codes(), Span(40, 47));
  // Insert primes the range fields of a prefix range.
  OnThread([&](ItemWindow& w) {
    options_.sort = 3;
    w.browse.ResetSort(false);
    w.browse.PrimeRecord();
  });
  EXPECT_EQ(item_->GRP.value(), "G2");
  EXPECT_TRUE(item_->CODE.is_null());
  screen_->Press("?Close");
}

TEST_F(BrowseClassTest, AFilterTheDatabaseRefusesShowsNoRowsAndIsReported) {
  Open("Test:Browse");
  int level = -1;
  OnThread([&](ItemWindow& w) {
    level = w.browse.SetSqlFilter("AMOUNT > 190");
    w.Reset(true);
  });
  EXPECT_EQ(level, kLevelBenign);
  EXPECT_EQ(Codes(), Span(191, 200));
  // A leading "+" joins the condition to the order's own ones.
  OnThread([&](ItemWindow& w) {
    w.browse.SetFilter("CODE < 196");
    level = w.browse.SetSqlFilter("+ AMOUNT > 190");
    w.Reset(true);
  });
  EXPECT_EQ(Codes(), Span(191, 195));

  int code_after_set = 0, code_after_reset = 0;
  OnThread([&](ItemWindow& w) {
    level = w.browse.SetSqlFilter("NO_SUCH_COLUMN = 1");
    code_after_set = w.thread().errors().code();
    w.Reset(true);
    code_after_reset = w.thread().errors().code();
  });
  EXPECT_EQ(level, kLevelNotify);
  EXPECT_EQ(code_after_set, kFileSystemError);
  EXPECT_EQ(code_after_reset, kFileSystemError);
  EXPECT_TRUE(Codes().empty());  // no silent fall back to the old filter
  EXPECT_GE(handler_.calls, 1);
  EXPECT_EQ(handler_.last_code, kFileSystemError);
  EXPECT_TRUE(screen_->Find("?Change")->disabled());  // nothing to change
  EXPECT_EQ(screen_->Press("?Change"), "the control is disabled");

  OnThread([&](ItemWindow& w) {
    w.browse.SetSqlFilter("");
    w.browse.SetFilter("");
    w.Reset(true);
  });
  EXPECT_EQ(Codes(), Span(1, 15));
  EXPECT_FALSE(screen_->Find("?Change")->disabled());
  screen_->Press("?Close");
}

TEST_F(BrowseClassTest, RowsThatValidateRecordRejectsAreSkipped) {
  options_.skip_tens = true;
  Open("Test:Browse");
  std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(Codes(), expected);
  screen_->SendFieldEvent("?List", event::kScrollBottom);
  std::vector<int> codes = Codes();
  EXPECT_EQ(codes.back(), 199);
  for (int c : codes) EXPECT_NE(c % 10, 0) << c;
  screen_->Press("?Close");
}

TEST_F(BrowseClassTest, InsertChangeAndDeleteRunTheUpdateProcedure) {
  Open("Test:Browse");
  // Insert: the form opens on a primed buffer; the list shows the new row.
  EXPECT_EQ(screen_->Press("?Insert"), "");
  ASSERT_NE(screen_->FindWindow("Formulario"), nullptr);
  screen_->Type("?BRW:CODE", "500");
  screen_->Type("?BRW:NAME", "NUEVO");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(screen_->TopWindow()->title, "Lista de prueba");
  EXPECT_EQ(Highlighted(), 500);
  EXPECT_EQ(Codes().back(), 500);

  // Change: the form sees the highlighted row.
  screen_->SendFieldEvent("?List", event::kScrollTop);
  screen_->Pick("?List", 3);
  EXPECT_EQ(screen_->Press("?Change"), "");
  EXPECT_EQ(screen_->ValueOf("?BRW:NAME"), NameOf(3));
  screen_->Type("?BRW:NAME", "CAMBIADO");
  screen_->Press("?OK");
  EXPECT_EQ(Highlighted(), 3);
  EXPECT_EQ(Clip(screen_->RowsOf("?List").at(2).at(1)), "CAMBIADO");

  // Delete with the Delete key: the row after it is highlighted.
  screen_->Pick("?List", 5);
  EXPECT_EQ(screen_->PressKey(key::kDelete, "?List"), "");
  ASSERT_NE(screen_->FindWindow("Formulario"), nullptr);
  screen_->Press("?OK");
  EXPECT_EQ(Highlighted(), 6);
  std::vector<int> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 5), 0);

  // A cancelled form changes nothing; the buffer is the highlighted row again.
  screen_->Press("?Insert");
  screen_->Press("?Cancel");
  EXPECT_EQ(Highlighted(), 6);
  EXPECT_EQ(item_->CODE.value(), 6);
  screen_->Press("?Close");

  auto conn = db_.Connect();
  auto stmt = conn->Prepare("SELECT NAME FROM BRWT WHERE CODE IN (3, 5, 500) ORDER BY CODE");
  std::vector<std::string> names;
  while (stmt->Next() == Statement::Step::kRow) names.push_back(ValueToText(stmt->Column(0)));
  EXPECT_EQ(names, (std::vector<std::string>{"CAMBIADO", "NUEVO"}));
}

TEST_F(BrowseClassTest, ASelectRequestReturnsTheChosenRow) {
  Open("Test:Browse", {std::to_string(request::kSelect)});
  EXPECT_FALSE(screen_->Find("?Select")->hidden());
  screen_->SendFieldEvent("?List", event::kPageDown);
  EXPECT_EQ(screen_->PickAndSelect("?List", 4), "");  // a double-click selects
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(chosen_code_, 19);

  // Without the select request the select button is hidden and a
  // double-click changes the row instead.
  Open("Test:Browse");
  EXPECT_TRUE(screen_->Find("?Select")->hidden());
  screen_->PickAndSelect("?List", 2);
  ASSERT_NE(screen_->FindWindow("Formulario"), nullptr);
  EXPECT_EQ(screen_->ValueOf("?BRW:NAME"), NameOf(2));
  screen_->Press("?Cancel");
  screen_->Press("?Close");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(BrowseClassTest, AnActionWhoseButtonIsHiddenDoesNothing) {
  options_.hide_delete = true;
  Open("Test:Browse");
  screen_->Pick("?List", 2);
  EXPECT_EQ(screen_->PressKey(key::kDelete, "?List"), "");  // the key is taken...
  EXPECT_EQ(screen_->WindowTitles().size(), 1u);            // ...and opens nothing
  EXPECT_EQ(screen_->Press("?List:Popup:Delete"), "the control is disabled");
  EXPECT_EQ(Codes(), Span(1, 15));

  // The popup offers the other actions with their texts.
  EXPECT_EQ(screen_->Find("?List:Popup:Insert")->text, "&Insertar");
  EXPECT_EQ(screen_->Find("?List:Popup:Change")->text, "&Cambiar");
  EXPECT_EQ(screen_->Press("?List:Popup:Change"), "");
  ASSERT_NE(screen_->FindWindow("Formulario"), nullptr);
  EXPECT_EQ(screen_->ValueOf("?BRW:NAME"), NameOf(2));
  screen_->Press("?Cancel");
  // A detached action and a removed popup take no input either.
  OnThread([&](ItemWindow& w) {
    w.browse.InsertControl = 0;
    w.browse.RemovePopup();
  });
  EXPECT_EQ(screen_->PressKey(key::kInsert, "?List"), "");
  EXPECT_EQ(screen_->WindowTitles().size(), 1u);
  EXPECT_EQ(screen_->Press("?List:Popup:Change"), "the control is hidden");
  screen_->Press("?Close");
}

}  // namespace
}  // namespace koru
