// The output-device dialog: what it leaves in the suite's output globals.
#include "platform/zeb80/o_getdev.h"

#include <gtest/gtest.h>

#include "fixtures/module_fixture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

class GetDevTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    // A report asks for its device, as the novelty report does.
    module_->procedures().Register("Test:Report", [this](ThreadContext& t, const ProcedureArgs&) {
      module_->procedures().Call(t, "O_GETDEV");
      // The thread context is only at hand inside this callback, so both values are copied out for
      // the test body.
      request_ = t.GlobalRequest;
      response_ = t.GlobalResponse;
    });
    // Set before the dialog runs so that the accepting test can show this global comes through
    // unchanged.
    module_->ZEB.PROCESO = "nom2204v";
  }
  int request_ = -1;
  int response_ = -1;
};

TEST_F(GetDevTest, AcceptingSetsTheDestinationFileCopiesOrientationAndFont) {
  Open("Test:Report");
  ASSERT_EQ(screen_->TopWindow()->title, kGetDevTitle);
  EXPECT_EQ(screen_->ValueOf("?ZEB:DESTINO"), "Pantalla");
  EXPECT_EQ(screen_->Type("?ZEB:DESTINO", "archivo"), "");
  // A file destination needs the file.
  screen_->ExpectMessage(std::string(kGetDevNoFileText), kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  // The refused OK must leave the dialog open, since the missing file name is typed into it next.
  ASSERT_NE(screen_->TopWindow(), nullptr);
  EXPECT_EQ(screen_->Type("?ZEB:TMPFILE", "/tmp/novedades"), "");
  EXPECT_EQ(screen_->Type("?ZEB:NCOPIAS", "3"), "");
  EXPECT_EQ(screen_->Press("?ZEB:LANDSCAPE"), "");
  EXPECT_EQ(screen_->Press("?ZEB:SLCFONT"), "");
  EXPECT_EQ(screen_->Type("?ZEB:TYPEFACE", "Arial"), "");
  EXPECT_EQ(screen_->Type("?ZEB:FONTSIZE", "10"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");

  EXPECT_TRUE(screen_->WindowTitles().empty());
  const model::ZEB& zeb = module_->ZEB;
  // Compared without Clip: the typed "archivo" is stored capitalised and padded with two blanks to
  // nine characters, the length of "Impresora".
  EXPECT_EQ(zeb.DESTINO.value(), "Archivo  ");
  EXPECT_EQ(Clip(zeb.TMPFILE.value()), "/tmp/novedades");
  EXPECT_EQ(zeb.NCOPIAS.value(), 3);
  EXPECT_EQ(zeb.LANDSCAPE.value(), 1);
  EXPECT_EQ(zeb.SLCFONT.value(), 1);
  EXPECT_EQ(Clip(zeb.TYPEFACE.value()), "Arial");
  EXPECT_EQ(zeb.FONTSIZE.value(), 10);
  EXPECT_NE(request_, kDeviceCancelledRequest);
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Clip(zeb.PROCESO.value()), "nom2204v");
}

TEST_F(GetDevTest, CancellingLeavesTheGlobalsAndTellsTheReportToStop) {
  // These differ from the "Email" and 5 typed below, so an edit that survived Cancel would show up
  // in the last two checks.
  module_->ZEB.DESTINO = "Impresora";
  module_->ZEB.NCOPIAS = 2;
  Open("Test:Report");
  EXPECT_EQ(screen_->ValueOf("?ZEB:DESTINO"), "Impresora");
  EXPECT_EQ(screen_->Type("?ZEB:DESTINO", "Email"), "");
  EXPECT_EQ(screen_->Type("?ZEB:NCOPIAS", "5"), "");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  EXPECT_EQ(request_, kDeviceCancelledRequest);
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(Clip(module_->ZEB.DESTINO.value()), "Impresora");
  EXPECT_EQ(module_->ZEB.NCOPIAS.value(), 2);
}

}  // namespace
}  // namespace koru
