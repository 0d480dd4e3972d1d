// The novelty form's save and audit trail: the consecutive number of the
// module "VEPA" taken when an insert is saved, and the audit entries with
// the row's images before and after an insert, a change and a delete.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/novelty_form_fixture.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

class NoveltyFormSaveTest : public testing::NoveltyFormFixture {
 protected:
  // The members follow the column order of the SELECT in AuditEntries, which fills them by
  // position; a column added to one must be added to the other at the same place.
  struct Entry {
    int action;
    std::string image;
    std::string setting, user, date;
  };
  // Sorted by CNSZLG, so a test can take entry 0 as the image before the save and entry 1 as the
  // one after. A NULL image arrives as the text "<null>" and is turned into an empty string.
  std::vector<Entry> AuditEntries() {
    std::vector<Entry> out;
    for (const auto& r : Rows("SELECT ACCION, IMAGEN, AJUSTE, USUARIO, FECHA FROM ZLG WHERE TABLA = 'NVN' "
                              "ORDER BY CNSZLG"))
      out.push_back({std::stoi(r[0]), r[1] == "<null>" ? "" : r[1], r[2], r[3], r[4]});
    return out;
  }
  std::string Image(int cnsnvn) {
    auto row = Stored(cnsnvn);
    return row ? Clip(NoveltyImage(*row)) : "<none>";
  }
};

TEST_F(NoveltyFormSaveTest, EachSavedInsertTakesTheModulesNextNumberAsTheServiceLeavesIt) {
  // A fixed start makes the expected numbers absolute: from 500 the two saves must give 501 and
  // 502, whatever the demo data held.
  Sql("UPDATE CNS SET CONSECUTIVO = 500 WHERE MODULO = 'VEPA'");
  for (int expected : {501, 502}) {
    OpenForm(request::kInsert);
    EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0030"), "");
    EXPECT_EQ(screen_->Type("?NVN:VALOR", "10"), "");
    EXPECT_EQ(screen_->Press("?OK"), "");
    EXPECT_EQ(response_, response::kCompleted);
    auto row = Stored(NewestRow());
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->NUMERO.value(), expected);
    // The caller's buffer holds the row as stored.
    ASSERT_NE(after_, nullptr);
    EXPECT_DOUBLE_EQ(after_->NUMERO.value(), expected);
    EXPECT_EQ(after_->CNSNVN.value(), row->CNSNVN.value());
  }
  // The counter holds the last number given, not the next free one: two saves from 500 leave 502.
  EXPECT_EQ(One("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'"), "502");
}

TEST_F(NoveltyFormSaveTest, WithoutANumberNothingIsStored) {
  const int rows = Count("NVN");
  OpenForm(request::kInsert);
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0030"), "");
  // The table goes away only after the form is open and filled in, so the failure falls on the
  // save, where the number is taken.
  Sql("ALTER TABLE CNS RENAME TO CNS_FUERA");
  screen_->ExpectMessage("No se pudo tomar el consecutivo de la novedad.", kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(screen_->Messages().size(), 1u);
  ASSERT_TRUE(FormOpen());
  EXPECT_EQ(Count("NVN"), rows);
  Sql("ALTER TABLE CNS_FUERA RENAME TO CNS");
  // The same form is saved again with nothing retyped; exactly one row more proves that the failed
  // attempt left neither a row behind nor the form unusable.
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Count("NVN"), rows + 1);
}

TEST_F(NoveltyFormSaveTest, TheAuditTrailHoldsTheImagesBeforeAndAfterACompletedRequest) {
  // This row switches the audit on for NVN, and its AJUSTE text is what each entry must carry as
  // its setting.
  Sql("INSERT INTO ZFL (TABLA, AJUSTE) VALUES ('NVN', 'AUDITA')");
  const int changed = StoredRow("1001", "0010");
  const int deleted = StoredRow("1001", "0030");
  // Both images are taken before the loop, because the cases change the one row and remove the
  // other.
  const std::string changed_before = Image(changed);
  const std::string deleted_before = Image(deleted);
  struct Case {
    const char* name;
    uint8_t request;
    int row;
    std::function<void()> clerk;
    std::vector<int> actions;
  };
  auto save = [&] { EXPECT_EQ(screen_->Press("?OK"), ""); };
  // The order matters: only the second case alters the changed row, so its stored image still
  // equals changed_before at that point. A save that writes leaves two entries, 9 with the image
  // before and then 1, 2 or 3 for insert, change or delete.
  const std::vector<Case> cases = {
      {"insert",
       request::kInsert,
       0,
       [&] {
         EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0030"), "");
         EXPECT_EQ(screen_->Type("?NVN:VALOR", "75"), "");
         save();
       },
       {9, 1}},
      {"change of one column",
       request::kChange,
       changed,
       [&] {
         EXPECT_EQ(screen_->Type("?NVN:HORAS", "9"), "");
         save();
       },
       {9, 2}},
      {"change without a modification", request::kChange, changed, save, {}},
      {"cancelled change",
       request::kChange,
       changed,
       [&] {
         EXPECT_EQ(screen_->Type("?NVN:HORAS", "1"), "");
         EXPECT_EQ(screen_->Press("?Cancel"), "");
       },
       {}},
      {"view", request::kView, changed, save, {}},
      {"delete", request::kDelete, deleted, save, {9, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the trail first makes the entry count belong to this case alone.
    Sql("DELETE FROM ZLG");
    OpenForm(c.request, "1001", c.row);
    ASSERT_TRUE(FormOpen());
    c.clerk();
    EXPECT_FALSE(FormOpen());
    auto entries = AuditEntries();
    // Stops here on a wrong count, since the code below indexes entries 0 and 1.
    ASSERT_EQ(entries.size(), c.actions.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].action, c.actions[i]);
      EXPECT_EQ(entries[i].setting, "AUDITA");
      EXPECT_EQ(entries[i].user, "DEMO");
    }
    if (c.actions.empty()) continue;
    const std::string& before = entries[0].image;
    const std::string& after = entries[1].image;
    if (c.request == request::kInsert) {
      EXPECT_EQ(before, "");  // all blanks
      EXPECT_EQ(after, Image(NewestRow()));
    } else if (c.request == request::kChange) {
      EXPECT_EQ(before, changed_before);
      EXPECT_EQ(after, Image(changed));
      // Without this, a change that never reached the row would pass both comparisons above.
      EXPECT_NE(before, after);
    } else {
      // A deleted row has no later state, so both of its entries carry the row as it stood before.
      EXPECT_EQ(before, deleted_before);
      EXPECT_EQ(after, deleted_before);
    }
  }
}

// No ZFL row is added here. The save must still complete, so the empty trail cannot come from a
// save that failed.
TEST_F(NoveltyFormSaveTest, NoAuditEntryIsWrittenWhileTheTableIsNotAudited) {
  OpenForm(request::kInsert);
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0030"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_TRUE(AuditEntries().empty());
}

TEST_F(NoveltyFormSaveTest, AnImageHoldsEveryColumnInOneFixedWidth) {
  model::NVN row;
  row.Clear();
  EXPECT_EQ(NoveltyImage(row).size(), kNoveltyImageWidth);
  row.EMPLEADO = "1001";
  // A long text must not widen the image: its size stays the one measured on the cleared row.
  row.OBSERVACION = std::string(255, 'x');
  row.DATO_EMP2 = "ULTIMA";
  const std::string image = NoveltyImage(row);
  EXPECT_EQ(image.size(), kNoveltyImageWidth);
  // Every column of the record is in the image, the last one included.
  EXPECT_NE(image.find("ULTIMA"), std::string::npos);
  EXPECT_NE(image.find("1001"), std::string::npos);
}

}  // namespace
}  // namespace koru
