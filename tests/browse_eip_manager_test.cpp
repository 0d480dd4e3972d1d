// Editing a list in place through the scripted screen: a changed and a new
// row saved through the table, Esc leaving the table as it was, a required
// cell, a lookup cell taking the code a select procedure chose, the calendar
// cell taking the calendar's date, and the rights that leave a list for
// viewing only.
#include "platform/classlib/browse_eip_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/session_fixture.h"
#include "platform/classlib/edit_calendar_class.h"
#include "platform/classlib/edit_entry_class.h"
#include "platform/classlib/edit_lookup_class.h"
#include "platform/data/schema.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/o_calendar.h"

namespace koru {
namespace {

// Edits a list in place over a database table and compares what the list shows with what the table
// holds. SetUp stores five rows, coded 10 to 50, and two groups; a test then opens the window,
// sends it presses, keys and typed text, and reads the table back through a connection of its own.
// The window's procedure owns the records and file managers while the window runs. It also lends
// its group record to the select procedure through the fixture, which is how a chosen code gets
// back to the lookup cell.
struct Row : Record {
  Row() : Record("EIPT", "EIP") {}
  LongField CODE{this, "CODE"};
  CStringField NAME{this, "NAME", 31};
  CStringField GRP{this, "GRP", 5};
  DateField DUE{this, "DUE"};
  Key BYCODE{this, "EIPCODE", {&CODE}, Key::kPrimary};
};

// The table behind the lookup cell. Its one column is the primary key, so a typed code is either
// found or unknown.
struct Group : Record {
  Group() : Record("EIPG", "GRP") {}
  CStringField CODE{this, "CODE", 5};
  Key BYCODE{this, "GRPCODE", {&CODE}, Key::kPrimary};
};

// One row of the list's queue. The fields stand in the order of the list's columns, which number
// them 0 to 3.
struct ListRow : FieldGroup {
  ListRow() : FieldGroup("Q") {}
  LongField CODE{this, "CODE"};
  CStringField NAME{this, "NAME", 31};
  CStringField GRP{this, "GRP", 5};
  DateField DUE{this, "DUE"};
};

// The four values handed to ApplyRights, in this order. The defaults grant every action and leave
// view-only off.
struct Rights {
  uint8_t insert = 1, change = 1, erase = 1, view_only = 0;
};

// The list with its three update buttons and one edit cell per column. The members are built in
// declaration order: the queue needs the list row, and the edit manager needs the browse.
class RowWindow : public WindowManager {
 public:
  RowWindow(ThreadContext& thread, Row& row, FileManager& file, Group& group, FileManager& group_file,
            const Rights& rights)
      : WindowManager(thread, "Filas"),
        row_(row),
        file_(file),
        group_(group),
        group_file_(group_file),
        rights_(rights),
        browse_(*this),
        eip_(browse_) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Control& list = w.Add(ControlKind::kList, "?List");
    list.columns = {ListColumn{"Codigo", "", 0, "@n5", 20}, ListColumn{"Nombre", "", 1, "@s30", 60},
                    ListColumn{"Grupo", "", 2, "@s4", 20}, ListColumn{"Vence", "", 3, "@d6.", 40}};
    for (const char* label : {"?Insert", "?Change", "?Delete"}) w.Add(ControlKind::kButton, label);
    CancelControl = w.Add(ControlKind::kButton, "?Close").id();
    browse_.Init("?List", queue_, file_);
    browse_.AddField(row_.CODE, list_row_.CODE);
    browse_.AddField(row_.NAME, list_row_.NAME);
    browse_.AddField(row_.GRP, list_row_.GRP);
    browse_.AddField(row_.DUE, list_row_.DUE);
    browse_.AddSortOrder(row_.BYCODE);
    browse_.SetUpdateControls("?Insert", "?Change", "?Delete");
    // Only the name is required; a row may be saved without a group or a date.
    name_.Req = true;
    // Names the select procedure to run, the field its choice is read from, and the file and key
    // that tell whether a typed code is known.
    group_cell_.SetLookup("Test:SlcGroup", &group_.CODE, &group_file_, &group_.BYCODE);
    // Columns count from 1 here but from 0 in the list's own definitions: the name is 2 here and 1
    // there.
    eip_.AddControl(code_, 1);
    eip_.AddControl(name_, 2);
    eip_.AddControl(group_cell_, 3);
    eip_.AddControl(due_, 4);
    w.Open();
    eip_.ApplyRights(rights_.insert, rights_.change, rights_.erase, rights_.view_only);
    return kLevelBenign;
  }

  BrowseClass& browse() { return browse_; }

 private:
  Row& row_;
  FileManager& file_;
  Group& group_;
  FileManager& group_file_;
  // A reference to the fixture's rights, read in Init, so a test must set them before it opens the
  // window.
  const Rights& rights_;
  ListRow list_row_;
  Queue queue_{list_row_};
  BrowseClass browse_;
  BrowseEIPManager eip_;
  EditEntryClass code_, name_;
  EditLookupClass group_cell_;
  EditCalendarClass due_;
};

class BrowseEIPTest : public testing::SessionFixture {
 protected:
  void SetUp() override {
    auto conn = db_.Connect();
    Row row;
    Group group;
    ASSERT_TRUE(EnsureTable(*conn, row));
    ASSERT_TRUE(EnsureTable(*conn, group));
    ErrorStatus status;
    FileManager file(*conn, row, status);
    for (int code = 1; code <= 5; ++code) {
      // Steps of ten leave gaps, so that a test can insert code 15 between 10 and 20.
      row.CODE = code * 10;
      row.NAME = "Fila " + std::to_string(code);
      row.GRP = "G1";
      // The arguments are month, day and year: the third row gets 2024-01-03.
      row.DUE = DateFromParts(1, code, 2024);
      ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
    }
    FileManager groups(*conn, group, status);
    for (const char* code : {"G1", "G2"}) {
      group.CODE = code;
      ASSERT_EQ(groups.Insert(), kLevelBenign);
    }
    RegisterCalendar(procedures_);
    procedures_.Register("Test:Rows", [this](ThreadContext& thread, const ProcedureArgs&) {
      Row row;
      Group group;
      FileManager file(*thread.connection(), row, thread.errors());
      // The group file has its own status, so its errors do not overwrite those of the thread,
      // which the row file uses.
      ErrorStatus group_status;
      FileManager group_file(*thread.connection(), group, group_status);
      // Valid only while Run is active. The select procedure runs inside that call and writes
      // through this pointer, which is cleared before the record goes out of scope.
      group_ = &group;
      RowWindow window(thread, row, file, group, group_file, rights_);
      window.Run();
      group_ = nullptr;
    });
    // The select of groups: chooses `chosen_group_`, or cancels when empty.
    procedures_.Register("Test:SlcGroup", [this](ThreadContext& thread, const ProcedureArgs&) {
      ++lookups_;
      select_request_ = thread.GlobalRequest;
      // Set before the early return, so that an empty choice reports a cancelled select.
      thread.GlobalResponse = response::kCancelled;
      if (chosen_group_.empty()) return;
      group_->CODE = chosen_group_;
      thread.GlobalResponse = response::kCompleted;
    });
  }

  void OpenRows() {
    Open("Test:Rows");
    ASSERT_NE(screen_->Find("?List"), nullptr);
  }

  // CODE, NAME, GRP and DUE of the stored row `code` ("" when missing).
  std::string Stored(int code) {
    auto conn = db_.Connect();
    Row row;
    ErrorStatus status;
    FileManager file(*conn, row, status);
    // The key field is filled first, because the fetch looks the row up by the value in the
    // buffer.
    row.CODE = code;
    if (file.TryFetch(row.BYCODE) != kLevelBenign) return "";
    // Row 20 reads "Fila 2|G1|2024-01-02" at first; a missing group or date leaves its part empty.
    return std::string(row.NAME) + "|" + std::string(row.GRP) + "|" + IsoDate(row.DUE);
  }
  // Counts the rows whatever their code, so a row saved under an unexpected code is noticed too.
  size_t StoredCount() {
    auto conn = db_.Connect();
    auto stmt = conn->Prepare("SELECT COUNT(*) FROM EIPT");
    EXPECT_TRUE(stmt && stmt->Next() == Statement::Step::kRow);
    return static_cast<size_t>(std::get<int64_t>(stmt->Column(0)));
  }
  // Tells whether a row is open by its name cell. The control outlives the edit and is merely
  // hidden, so finding it is not enough.
  bool Editing() {
    Control* c = screen_->Find("?EIP:EIP:NAME");
    return c && !c->hidden();
  }

  Rights rights_;
  Group* group_ = nullptr;
  std::string chosen_group_ = "G2";
  int lookups_ = 0;
  int select_request_ = 0;
};

TEST_F(BrowseEIPTest, ChangesTheHighlightedRowInPlaceAndSavesIt) {
  OpenRows();
  // Pick counts rows from 1, while the rows read back count from 0: this row is at(1) below.
  ASSERT_EQ(screen_->Pick("?List", 2), "");
  ASSERT_EQ(screen_->Press("?Change"), "");
  ASSERT_TRUE(Editing());
  EXPECT_EQ(screen_->ValueOf("?EIP:EIP:NAME"), "Fila 2");
  ASSERT_EQ(screen_->Type("?EIP:EIP:NAME", "Segunda"), "");
  ASSERT_EQ(screen_->PressKey(key::kTab, "?EIP:EIP:NAME"), "");
  // Tab moved to the group cell; the list row already shows the new name.
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?EIP:EIP:GRP")->id());
  EXPECT_EQ(Clip(screen_->RowsOf("?List").at(1).at(1)), "Segunda");
  // Enter completes the whole row from whichever cell has the focus.
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:EIP:GRP"), "");
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Stored(20), "Segunda|G1|2024-01-02");
  EXPECT_EQ(StoredCount(), 5u);
  EXPECT_EQ(Clip(screen_->RowsOf("?List").at(1).at(1)), "Segunda");
  // A closed cell writes nothing when the window takes its values.
  EXPECT_EQ(screen_->Find("?EIP:EIP:NAME")->use, nullptr);
}

TEST_F(BrowseEIPTest, InsertsANewRowInPlace) {
  OpenRows();
  ASSERT_EQ(screen_->Pick("?List", 1), "");
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_TRUE(Editing());
  EXPECT_EQ(screen_->RowsOf("?List").size(), 6u);  // the new row below the highlighted one
  ASSERT_EQ(screen_->Type("?EIP:EIP:CODE", "15"), "");
  ASSERT_EQ(screen_->PressKey(key::kTab, "?EIP:EIP:CODE"), "");
  ASSERT_EQ(screen_->Type("?EIP:EIP:NAME", "Nueva"), "");
  ASSERT_EQ(screen_->PressKey(key::kTab, "?EIP:EIP:NAME"), "");
  ASSERT_EQ(screen_->Type("?EIP:EIP:GRP", "G1"), "");  // a known group stands
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:EIP:GRP"), "");
  EXPECT_EQ(lookups_, 0);
  EXPECT_FALSE(Editing());
  // The date cell was left empty, so the stored text ends after the second bar.
  EXPECT_EQ(Stored(15), "Nueva|G1|");
  auto rows = screen_->RowsOf("?List");
  ASSERT_EQ(rows.size(), 6u);
  // Code 15 sorts between 10 and 20, so the new row is second by key as well as by where it was
  // inserted.
  EXPECT_EQ(Clip(rows[1][1]), "Nueva");
}

TEST_F(BrowseEIPTest, EscLeavesTheTableAsItWas) {
  OpenRows();
  ASSERT_EQ(screen_->Pick("?List", 3), "");
  ASSERT_EQ(screen_->Press("?Change"), "");
  ASSERT_EQ(screen_->Type("?EIP:EIP:NAME", "Cambiada"), "");
  ASSERT_EQ(screen_->PressKey(key::kEsc, "?EIP:EIP:NAME"), "");
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Stored(30), "Fila 3|G1|2024-01-03");
  EXPECT_EQ(Clip(screen_->RowsOf("?List").at(2).at(1)), "Fila 3");

  // An abandoned insert must also take its new row out of the list, which goes back to five rows.
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->Type("?EIP:EIP:CODE", "99"), "");
  ASSERT_EQ(screen_->PressKey(key::kEsc, "?EIP:EIP:CODE"), "");
  EXPECT_EQ(StoredCount(), 5u);
  EXPECT_EQ(screen_->RowsOf("?List").size(), 5u);
}

TEST_F(BrowseEIPTest, ARequiredCellKeepsTheRowOpen) {
  OpenRows();
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->Type("?EIP:EIP:CODE", "60"), "");
  // Announced before the key is sent, because the message appears while the key is being handled.
  screen_->ExpectMessage("Debe ingresar un valor", kButtonOk);
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:EIP:CODE"), "");
  EXPECT_TRUE(Editing());
  // Enter was pressed in the code cell, but the focus goes to the cell that lacks its value.
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?EIP:EIP:NAME")->id());
  EXPECT_EQ(Stored(60), "");
  ASSERT_EQ(screen_->Type("?EIP:EIP:NAME", "Sesenta"), "");
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:EIP:NAME"), "");
  // An empty group is not looked up: the select would have chosen G2, and the text would read
  // "Sesenta|G2|".
  EXPECT_EQ(Stored(60), "Sesenta||");
}

TEST_F(BrowseEIPTest, ALookupCellTakesTheCodeTheSelectChose) {
  OpenRows();
  ASSERT_EQ(screen_->Pick("?List", 1), "");
  ASSERT_EQ(screen_->Press("?Change"), "");
  // An unknown code opens the select with the select request.
  ASSERT_EQ(screen_->Type("?EIP:EIP:GRP", "ZZ"), "");
  // Typing the value is enough to run the select; no further key is needed.
  EXPECT_EQ(lookups_, 1);
  EXPECT_EQ(select_request_, request::kSelect);
  EXPECT_EQ(screen_->ValueOf("?EIP:EIP:GRP"), "G2");
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:EIP:GRP"), "");
  EXPECT_EQ(lookups_, 1);  // an accepted cell is not looked up again
  EXPECT_EQ(Stored(10), "Fila 1|G2|2024-01-01");

  // A cancelled select leaves the typed code in the open cell, and the row
  // is not completed with it.
  chosen_group_.clear();
  ASSERT_EQ(screen_->Press("?Change"), "");
  ASSERT_EQ(screen_->Type("?EIP:EIP:GRP", "XX"), "");
  EXPECT_EQ(screen_->ValueOf("?EIP:EIP:GRP"), "XX");
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:EIP:GRP"), "");
  EXPECT_TRUE(Editing());
  // G2 is what the first part of this test saved; the refused XX never reached the table.
  EXPECT_EQ(Stored(10), "Fila 1|G2|2024-01-01");
  // The lookup button opens the list even for a known code.
  chosen_group_ = "G1";
  // The row is still open with XX in it. The choice replaces that code, and Enter can then
  // complete the row.
  ASSERT_EQ(screen_->Press("?EIP:EIP:GRP:Lookup"), "");
  EXPECT_EQ(screen_->ValueOf("?EIP:EIP:GRP"), "G1");
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:EIP:GRP"), "");
  EXPECT_EQ(Stored(10), "Fila 1|G1|2024-01-01");
}

TEST_F(BrowseEIPTest, TheCalendarCellTakesTheChosenDate) {
  OpenRows();
  ASSERT_EQ(screen_->Pick("?List", 4), "");
  ASSERT_EQ(screen_->Press("?Change"), "");
  ASSERT_EQ(screen_->Press("?EIP:EIP:DUE:Calendar"), "");
  ASSERT_EQ(screen_->TopWindow()->title, std::string(kCalendarTitle));
  EXPECT_EQ(screen_->ValueOf("?CAL:FECHA"), "04.01.2024");  // opens on the cell's date
  EXPECT_EQ(screen_->ValueOf("?CAL:MES"), "Enero 2024");
  // One month on from 4 January is 4 February, and one day more is 5 February.
  ASSERT_EQ(screen_->Press("?CAL:MesSiguiente"), "");
  ASSERT_EQ(screen_->Press("?CAL:DiaSiguiente"), "");
  EXPECT_EQ(screen_->ValueOf("?CAL:FECHA"), "05.02.2024");
  ASSERT_EQ(screen_->Press("?CAL:Aceptar"), "");
  ASSERT_EQ(screen_->TopWindow()->title, "Filas");
  EXPECT_EQ(screen_->ValueOf("?EIP:EIP:DUE"), "05.02.2024");
  ASSERT_EQ(screen_->PressKey(key::kEnter, "?EIP:EIP:DUE"), "");
  EXPECT_EQ(Stored(40), "Fila 4|G1|2024-02-05");

  // Cancelled, the cell keeps its date.
  ASSERT_EQ(screen_->Press("?Change"), "");
  ASSERT_EQ(screen_->Press("?EIP:EIP:DUE:Calendar"), "");
  ASSERT_EQ(screen_->Type("?CAL:FECHA", "31.12.2030"), "");
  ASSERT_EQ(screen_->Press("?CAL:Cancelar"), "");
  EXPECT_EQ(screen_->ValueOf("?EIP:EIP:DUE"), "05.02.2024");
}

TEST_F(BrowseEIPTest, RightsDecideWhichActionsTheListKeeps) {
  struct Case {
    Rights rights;
    bool insert, change, erase;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 0}, false, false, false},  // no rights at all: view only
      {{0, 0, 0, 1}, false, false, false},  // only the view-only flag
      {{1, 0, 1, 0}, true, false, true},
  };
  for (const Case& c : cases) {
    // Set before the window opens, since the rights are applied once, in its Init.
    rights_ = c.rights;
    OpenRows();
    ASSERT_EQ(screen_->Pick("?List", 1), "");
    // A button whose action the list lost may stay disabled; pressing it
    // (when it takes the press) edits nothing.
    screen_->Press("?Change");
    EXPECT_EQ(Editing(), c.change);
    if (Editing()) {
      ASSERT_EQ(screen_->PressKey(key::kEsc, "?EIP:EIP:NAME"), "");
    }
    ASSERT_EQ(screen_->PickAndSelect("?List", 1), "");  // Enter or a double-click changes
    EXPECT_EQ(Editing(), c.change);
    if (Editing()) {
      ASSERT_EQ(screen_->PressKey(key::kEsc, "?EIP:EIP:NAME"), "");
    }
    screen_->Press("?Insert");
    EXPECT_EQ(Editing(), c.insert);
    if (Editing()) {
      // Closes the open row, so that the delete steps start from a plain list.
      ASSERT_EQ(screen_->PressKey(key::kEsc, "?EIP:EIP:CODE"), "");
    }
    // The question is answered with No, so the table keeps its five rows even where deleting is
    // allowed. The button and the key each ask, so each needs its own expected message.
    if (c.erase) screen_->ExpectMessage("borrar", kButtonNo);
    screen_->Press("?Delete");
    // The Delete key too: an unexpected question would fail the test.
    if (c.erase) screen_->ExpectMessage("borrar", kButtonNo);
    ASSERT_EQ(screen_->PressKey(key::kDelete, "?List"), "");
    EXPECT_EQ(StoredCount(), 5u);
    // Any missing right takes the popup menu away.
    ASSERT_NE(screen_->Find("?List:Popup"), nullptr);
    EXPECT_TRUE(screen_->Find("?List:Popup")->hidden());
    // The next case opens the window again under the same control labels, so this one has to be
    // gone first.
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

}  // namespace
}  // namespace koru
