// The novelty form on its main road, over the demo company: an insert primed
// from the payroll context and the employee, numbered and stored on
// "Aceptar"; a change that keeps the row's identity and the columns the
// form does not use; a delete; a view that saves nothing; the rights of the
// view-only and the refused clerk, per-control security; a row the
// database refuses, and a statement that fails at opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/novelty_form_fixture.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

class NoveltyFormTest : public testing::NoveltyFormFixture {};

TEST_F(NoveltyFormTest, AnInsertIsPrimedFromTheContextAndTheEmployeeAndNumberedWhenSaved) {
  // Read before the form opens, so the number expected after the save is this value plus one,
  // independent of the demo data.
  const int numbered = std::stoi(One("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'"));
  OpenForm(request::kInsert);
  ASSERT_TRUE(FormOpen());
  EXPECT_EQ(screen_->TopWindow()->title, "Registrar Novedades de Nómina por Horas");
  EXPECT_EQ(screen_->Find("?OK")->text, "Aceptar");
  // The header: the payroll keys from the context, the period's dates and
  // the number, which is given only when the row is saved.
  for (const auto& [label, value] :
       std::vector<std::pair<std::string, std::string>>{{"?NVN:TIPO_NOM", "01"},
                                                        {"?NVN:CLASE_NOM", "01"},
                                                        {"?NVN:ANO", "2026"},
                                                        {"?NVN:MES", "12"},
                                                        {"?NVN:PERIODO", "02"},
                                                        {"?NVN:ENVIO", "01"},
                                                        {"?NVN:NUMERO", "0000000"},
                                                        {"?CPR:F_INI", "16.12.2026"},
                                                        {"?CPR:F_FIN", "31.12.2026"},
                                                        {"?NVN:EMPLEADO", "1001"},
                                                        {"?NVN:F_P_LIQ", "31.12.2026"},
                                                        {"?NVN:CCOSTO", "1100"},
                                                        {"?NVN:DPTO", "FIN"},
                                                        {"?NVN:AREA", "CONTA"},
                                                        {"?NVN:OFICIO", "AUXADM"},
                                                        {"?NVN:TURNO", "AD"},
                                                        {"?NVN:PROYECTO", "P101"},
                                                        {"?NVN:PRODUCTO", "GEN"}})
    EXPECT_EQ(Shown(label), value) << label;
  // No concept yet, no other currency, no agreements: their controls hide.
  for (const char* label : {"?NVN:N_PRESTAMO", "?NVN:CUOTA_P", "?Button15", "?NVN:MONEDA", "?NVN:TASA",
                            "?CallLookup", "?NVN:OTRAMND", "?NVN:CONVENIO", "?CallLookup:7", "?NVN:CNSEMPZ"})
    EXPECT_TRUE(Hidden(label)) << label;

  // Type and Press answer an empty string when the control took the input and a reason such as
  // "the control is read-only" when it did not, so each step of the clerk is checked on its own.
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0010"), "");
  EXPECT_EQ(screen_->Type("?NVN:HORAS", "2"), "");
  EXPECT_EQ(screen_->Type("?NVN:VALOR", "31.25"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_TRUE(screen_->Messages().empty());
  EXPECT_FALSE(FormOpen());
  EXPECT_EQ(response_, response::kCompleted);

  auto row = Stored(NewestRow());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->EMPLEADO.value(), "1001");
  EXPECT_EQ(row->CONCEPTO.value(), "0010");
  EXPECT_DOUBLE_EQ(row->HORAS.value(), 2);
  EXPECT_DOUBLE_EQ(row->VALOR.value(), 31.25);
  EXPECT_DOUBLE_EQ(row->NUMERO.value(), numbered + 1);
  // The row's number and the counter must agree: both are one above the value read at the start.
  EXPECT_EQ(One("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'"), std::to_string(numbered + 1));
  EXPECT_EQ(module_->GLO.MODULO.value(), "VEPA");
  // The operation code and the currency are stored as values, never NULL.
  EXPECT_FALSE(row->OPERACION.is_null());
  EXPECT_EQ(Clip(row->OPERACION.value()), "");
  EXPECT_FALSE(row->MONEDA.is_null());
  EXPECT_EQ(row->OTRAMND.value(), 0);
  EXPECT_EQ(row->F_P_LIQ.value(), DateFromParts(12, 31, 2026));
  EXPECT_EQ(row->F_NOVEDAD.value(), Today());
  // The six payroll keys are joined and compared at once: 01, 01, 2026, 12, 02 and 01 give
  // "01012026120201". The two adjacent literals form that one string.
  EXPECT_EQ(row->TIPO_NOM.value() + row->CLASE_NOM.value() + row->ANO.value() + row->MES.value() +
                row->PERIODO.value() + row->ENVIO.value(),
            "010120261202"
            "01");
  // Apart from CCOSTO, these columns are not among the controls read above; they show that the
  // employee's further data reaches the stored row too.
  EXPECT_EQ(row->CCOSTO.value() + "/" + row->SUBGRUPO.value() + "/" + row->REL_SINDICAL.value() + "/" +
                row->DATO_EMP.value() + "/" + row->HORARIO.value(),
            "1100/G1B/NOS/D2/HAD");
}

TEST_F(NoveltyFormTest, ACancelledInsertStoresNothingAndTakesNoNumber) {
  // Kept as text, since it is only compared for equality: a cancelled form must leave the counter
  // untouched, so no gap appears in the numbers.
  const std::string numbered = One("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'");
  const int rows = Count("NVN");
  OpenForm(request::kInsert);
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0010"), "");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  EXPECT_FALSE(FormOpen());
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(Count("NVN"), rows);
  EXPECT_EQ(One("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'"), numbered);
}

TEST_F(NoveltyFormTest, TheLiquidationDateLastAcceptedPrimesTheNextInsert) {
  OpenForm(request::kInsert);
  // The date is remembered as soon as the control accepts it, so cancelling the form afterwards
  // does not take it back.
  EXPECT_EQ(screen_->Type("?NVN:F_P_LIQ", "20.12.2026"), "");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  EXPECT_EQ(module_->KORU.ULTIMA_F_P_LIQ.value(), DateFromParts(12, 20, 2026));
  // Opened for another employee on purpose: the remembered date belongs to the module, not to the
  // employee it was typed for.
  OpenForm(request::kInsert, "1003");
  EXPECT_EQ(Shown("?NVN:F_P_LIQ"), "20.12.2026");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  // The browse clears it when it opens: the period's end again.
  module_->KORU.ULTIMA_F_P_LIQ = 0;
  OpenForm(request::kInsert, "1003");
  EXPECT_EQ(Shown("?NVN:F_P_LIQ"), "31.12.2026");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormTest, InAgreementModeAnInsertTakesTheLowerBoundAndTheEmployeesAgreementRow) {
  // Employee 1001 is under the staff pact C02; its agreement row carries a
  // distribution of its own.
  Sql("UPDATE EMPV SET AREA = 'TESOR', DPTO = 'DIR', CCOSTO = '1110', OFICIO = 'CONTAD', PROYECTO = 'P000' "
      "WHERE EMPLEADO = '1001' AND CONVENIO = 'C02'");
  // The bounds from and to go into the context and agreement is what the form must show. The last
  // three tell where the distribution came from: TESOR, 1110 and P000 from the agreement row,
  // CONTA, 1100 and P101 from the employee.
  struct Case {
    const char* from;
    const char* to;
    const char* agreement;
    const char* area;
    const char* ccosto;
    const char* proyecto;
  };
  module_->GLO.IND_CONVENIO = "1";
  // The agreement shown and the row used are found separately. With C01..C02 the form shows the
  // lower bound C01 but takes the distribution of the C02 row, which lies in the range; with
  // C03..C09 no row of the employee is found and the employee's own values stay.
  for (const Case& c : {Case{"C01", "C02", "C01", "TESOR", "1110", "P000"},
                        Case{"C02", "C02", "C02", "TESOR", "1110", "P000"},
                        Case{"C03", "C09", "C03", "CONTA", "1100", "P101"}}) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    module_->GLO.CONVENIO = c.from;
    module_->GLO.CONVENIO_H = c.to;
    OpenForm(request::kInsert);
    ASSERT_TRUE(FormOpen());
    EXPECT_EQ(Shown("?NVN:CONVENIO"), c.agreement);
    EXPECT_EQ(Shown("?NVN:AREA"), c.area);
    EXPECT_EQ(Shown("?NVN:CCOSTO"), c.ccosto);
    EXPECT_EQ(Shown("?NVN:PROYECTO"), c.proyecto);
    EXPECT_FALSE(Hidden("?NVN:CONVENIO"));
    EXPECT_TRUE(Disabled("?NVN:CPTCONVENIO"));
    // Each pass must close its form, because the bounds are read while a form opens.
    EXPECT_EQ(screen_->Press("?Cancel"), "");
  }
  // Agreement mode off: no agreement is primed.
  module_->GLO.IND_CONVENIO = "0";
  // The bounds C03 and C09 are still set from the last pass, so it is the switch alone that keeps
  // the agreement out and hides its field.
  OpenForm(request::kInsert);
  EXPECT_EQ(Shown("?NVN:CONVENIO"), "");
  EXPECT_EQ(Shown("?NVN:AREA"), "CONTA");
  EXPECT_TRUE(Hidden("?NVN:CONVENIO"));
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormTest, AnAgreementNoveltyTakesTheAgreementsConceptCodeWhenSaved) {
  // Equal bounds leave a single agreement, so the insert is primed with C02 and the employee's row
  // for it is in range.
  module_->GLO.IND_CONVENIO = "1";
  module_->GLO.CONVENIO = "C02";
  module_->GLO.CONVENIO_H = "C02";
  OpenForm(request::kInsert);
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0020"), "");
  EXPECT_TRUE(screen_->Messages().empty());
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  auto row = Stored(NewestRow());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->CONVENIO.value(), "C02");
  // The clerk never typed this code: the form fills it in from the agreement and the concept 0020
  // on the way to the stored row.
  EXPECT_EQ(row->CPTCONVENIO.value(), "COM-ADM");
}

TEST_F(NoveltyFormTest, AChangeKeepsTheRowsIdentityNumberAndTheColumnsTheFormDoesNotUse) {
  const int id = StoredRow("1001", "0010");
  // Three columns get recognisable values, so that a save which wrote the record from the screen
  // alone, or from a cleared buffer, would be noticed by their loss.
  Sql("UPDATE NVN SET DATO_EMP2 = 'GUARDADO', TP_CONTR = 'IND', REMISION = 'R-7' WHERE CNSNVN = " +
      std::to_string(id));
  // Read after the UPDATE, so the comparisons below are against the row exactly as the form found
  // it.
  auto before = Stored(id);
  ASSERT_NE(before, nullptr);
  const int rows = Count("NVN");
  OpenForm(request::kChange, "1001", id);
  ASSERT_TRUE(FormOpen());
  EXPECT_EQ(Shown("?NVN:CONCEPTO"), "0010");
  EXPECT_EQ(screen_->Type("?NVN:HORAS", "5"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Count("NVN"), rows);
  auto after = Stored(id);
  ASSERT_NE(after, nullptr);
  EXPECT_DOUBLE_EQ(after->HORAS.value(), 5);
  // A change takes no new number; only an insert moves the counter.
  EXPECT_DOUBLE_EQ(after->NUMERO.value(), before->NUMERO.value());
  EXPECT_EQ(after->DATO_EMP2.value(), "GUARDADO");
  EXPECT_EQ(after->TP_CONTR.value(), "IND");
  EXPECT_EQ(after->REMISION.value(), "R-7");
  EXPECT_EQ(after->USUARIO.value(), "DEMO");
  // Typing new hours must not recompute or blank the value, and the novelty keeps its first date
  // instead of taking today's.
  EXPECT_DOUBLE_EQ(after->VALOR.value(), before->VALOR.value());
  EXPECT_EQ(after->F_NOVEDAD.value(), before->F_NOVEDAD.value());
  EXPECT_FALSE(after->OPERACION.is_null());
}

TEST_F(NoveltyFormTest, ADeleteRemovesTheRowShownAsStored) {
  const int id = StoredRow("1001", "0030");
  const int rows = Count("NVN");
  OpenForm(request::kDelete, "1001", id);
  ASSERT_TRUE(FormOpen());
  EXPECT_EQ(Shown("?NVN:CONCEPTO"), "0030");
  // A delete form shows the row but refuses input, so what the clerk confirms is what is stored.
  EXPECT_EQ(screen_->Type("?NVN:VALOR", "1"), "the control is read-only");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  // The lookup by CNSNVN gives null once the row is gone; the count below adds that no other row
  // went with it.
  EXPECT_EQ(Stored(id), nullptr);
  EXPECT_EQ(Count("NVN"), rows - 1);
}

TEST_F(NoveltyFormTest, ARowWithoutItsRequiredAccountIsDeletedButNotChanged) {
  // A generated loan novelty stored without its loan number.
  const int id = StoredRow("1001", "0030");
  // Concept 0600 makes the loan number a required entry, and the blank N_PRESTAMO then violates
  // that rule in a row that is already stored.
  Sql("UPDATE NVN SET CONCEPTO = '0600', N_PRESTAMO = '' WHERE CNSNVN = " + std::to_string(id));
  struct Case {
    uint8_t request;
    bool asked;  // the save asks for the account
  };
  // The change has to come first: it is stopped and leaves the row in place for the delete, which
  // removes it.
  for (const Case& c : {Case{request::kChange, true}, Case{request::kDelete, false}}) {
    SCOPED_TRACE(int(c.request));
    OpenForm(c.request, "1001", id);
    ASSERT_TRUE(FormOpen());
    // The entry is marked as required in both passes, so the delete goes through because it skips
    // the check, not because the mark is missing.
    ASSERT_TRUE(screen_->Find("?NVN:N_PRESTAMO")->required);
    // Messages pile up over both passes, so each pass is measured against the count at its own
    // start: one more for the change, none for the delete.
    const size_t before = screen_->Messages().size();
    if (c.asked) screen_->ExpectMessage("Debe ingresar un valor en este campo", kButtonOk);
    EXPECT_EQ(screen_->Press("?OK"), "");
    EXPECT_EQ(screen_->Messages().size(), before + (c.asked ? 1 : 0));
    // When the save asks for the account, the form stays open and the row stays stored; otherwise
    // both are gone. One flag therefore serves both checks.
    EXPECT_EQ(FormOpen(), c.asked);
    EXPECT_EQ(Stored(id) != nullptr, c.asked);
    if (!c.asked) continue;
    // After the message the focus goes to the empty entry, so the clerk lands where the value is
    // missing.
    EXPECT_TRUE(Focused("?NVN:N_PRESTAMO"));
    EXPECT_EQ(screen_->Press("?Cancel"), "");
  }
  // This is the answer of the last pass, the delete; the change before it was cancelled.
  EXPECT_EQ(response_, response::kCompleted);
}

TEST_F(NoveltyFormTest, AViewShowsTheRowOpensNoListAndAlwaysAnswersCancelled) {
  // The query-only clerk holds none of the four rights: the browse opens
  // the form for viewing.
  SignIn("CONSULTA", "CONS");
  const int id = StoredRow("1001", "0010");
  auto before = Stored(id);
  OpenForm(request::kView, "1001", id);
  ASSERT_TRUE(FormOpen());
  EXPECT_EQ(Shown("?NVN:CONCEPTO"), "0010");
  // The form takes no input: its entries are read-only and its list
  // buttons off, so nothing typed is dropped without a word.
  for (const char* entry : {"?NVN:CONCEPTO", "?NVN:HORAS", "?NVN:OBSERVACION", "?NVN:F_NOVEDAD"})
    EXPECT_EQ(screen_->Type(entry, "9999"), "the control is read-only") << entry;
  for (const char* button : {"?Button24", "?CallLookup:3", "?CallLookup:4"})
    EXPECT_EQ(screen_->Press(button), "the control is disabled") << button;
  EXPECT_EQ(Shown("?NVN:CONCEPTO"), "0010");
  EXPECT_TRUE(ListsCalled().empty());
  // Pressing "Aceptar" closes the view like any other form, yet the caller is told it was
  // cancelled, so it does not take the row for a changed one.
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_FALSE(FormOpen());
  EXPECT_EQ(response_, response::kCancelled);
  auto after = Stored(id);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->CONCEPTO.value(), "0010");
  EXPECT_DOUBLE_EQ(after->NUMERO.value(), before->NUMERO.value());
}

TEST_F(NoveltyFormTest, AClerkWithoutRightsOpensNothingOfTheFormsLists) {
  // Rights sum 0: whatever the form was opened for, its lists are asked
  // to view only.
  SignIn("CONSULTA", "CONS");
  OpenForm(request::kInsert);
  ASSERT_TRUE(FormOpen());
  // Typing this value is enough to bring up the list, with no button pressed, so the request can
  // be checked without the clerk choosing anything.
  EXPECT_EQ(screen_->Type("?NVN:TURNO", "ZZ"), "");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].list, "JA3:BRWTUR");
  // The list gets the view request although the form itself was opened for an insert: the clerk's
  // rights decide, not the form's request.
  EXPECT_EQ(calls_[0].request, request::kView);
  EXPECT_TRUE(Focused("?NVN:TURNO"));
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormTest, ARefusedClerkSeesNoWindowOnlyTheRefusal) {
  SignIn("VISITA", "VISI");
  const int rows = Count("NVN");
  // Registered before the form is opened, because the refusal comes during the opening itself. The
  // text is only a part of the whole message.
  screen_->ExpectMessage("no tiene derechos para", kButtonOk);
  OpenForm(request::kInsert);
  EXPECT_FALSE(FormOpen());
  // No window title at all means that the form was refused before its window was built, not opened
  // and closed again.
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_EQ(screen_->Messages().size(), 1u);
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(Clip(module_->ZEB.PROCESO.value()), "Vepa:FrmNVN");
  EXPECT_EQ(Count("NVN"), rows);
}

TEST_F(NoveltyFormTest, PerControlSecurityHoldsForTheLifeOfTheForm) {
  // The ZSP row puts the procedure under control security; the ZSC rows that follow give the code
  // of each control for the group NOMI.
  Sql("INSERT INTO ZSP (APLICACION, PROCESO, SEGURIDAD) VALUES ('NOMINA', 'Vepa:FrmNVN', '1')");
  // What the codes do shows in the checks below: "1D" disables the hours in both requests, "1 "
  // and "1" hide their controls, so a trailing blank makes no difference, and "2X" leaves the
  // value open in an insert but disables it in a change.
  for (const auto& [control, code] : std::vector<std::pair<std::string, std::string>>{
           {"?NVN:HORAS", "1D"}, {"?Button24", "1 "}, {"?NVN:N_PRESTAMO", "1"}, {"?NVN:VALOR", "2X"}})
    Sql("INSERT INTO ZSC (APLICACION, PROCESO, CONTROL, GRUPO, CODIGO) VALUES ('NOMINA', 'Vepa:FrmNVN', '" +
        control + "', 'NOMI', '" + code + "')");
  struct Case {
    uint8_t request;
    bool value_disabled;
  };
  for (const Case& c : {Case{request::kInsert, false}, Case{request::kChange, true}}) {
    SCOPED_TRACE(int(c.request));
    // An insert has no row yet and passes 0; a change needs a stored row of the same employee
    // 1003.
    OpenForm(c.request, "1003", c.request == request::kInsert ? 0 : StoredRow("1003", "0010"));
    ASSERT_TRUE(FormOpen());
    EXPECT_TRUE(Disabled("?NVN:HORAS"));
    EXPECT_TRUE(Hidden("?Button24"));
    EXPECT_EQ(Disabled("?NVN:VALOR"), c.value_disabled);
    // A loan concept shows the account: the one security hid stays hidden,
    // and leaving the concept enables the hours, which stay disabled.
    EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0600"), "");
    // The instalment appears, which proves that the loan concept did open its group of controls;
    // the account beside it stays hidden through security alone.
    EXPECT_FALSE(Hidden("?NVN:CUOTA_P"));
    EXPECT_TRUE(Hidden("?NVN:N_PRESTAMO"));
    EXPECT_TRUE(Disabled("?NVN:HORAS"));
    EXPECT_EQ(screen_->Press("?Cancel"), "");
  }
}

TEST_F(NoveltyFormTest, AnInsertTheDatabaseRefusesIsReportedAndTheFormKeepsTheRow) {
  // The company allows one novelty per employee, concept and batch.
  Sql("CREATE UNIQUE INDEX NVN_UNA_POR_CONCEPTO ON NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, "
      "EMPLEADO, CONCEPTO)");
  // Counted after the index is in place and before any save, so it serves both checks: equal after
  // the refusal, one more after the second save.
  const int rows = Count("NVN");
  OpenForm(request::kInsert);
  // Employee 1001 already has a novelty with concept 0010 in this batch, so the insert breaks the
  // unique index, while 0011 does not.
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0010"), "");
  EXPECT_EQ(screen_->Type("?NVN:HORAS", "7"), "");
  screen_->ExpectMessage("ya existe otro con la misma llave", kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  ASSERT_EQ(screen_->Messages().size(), 1u);
  // The message has to name the table, since the expected text above covers only the reason.
  EXPECT_NE(screen_->Messages()[0].text.find("NVN"), std::string::npos);
  ASSERT_TRUE(FormOpen());
  EXPECT_EQ(Shown("?NVN:CONCEPTO"), "0010");
  // Only the digit is looked for, so the check does not depend on how the control formats the
  // hours.
  EXPECT_NE(Shown("?NVN:HORAS").find("7"), std::string::npos);
  EXPECT_EQ(Count("NVN"), rows);
  // Another concept goes in, with a number of its own.
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0011"), "");
  // The refused save must leave the form in insert mode with a usable record; otherwise this
  // second save would store nothing or be refused again.
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_FALSE(FormOpen());
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Count("NVN"), rows + 1);
  EXPECT_EQ(Stored(NewestRow())->CONCEPTO.value(), "0011");
}

TEST_F(NoveltyFormTest, ARefusedInsertNeverAnswersCompleted) {
  Sql("CREATE UNIQUE INDEX NVN_UNA_POR_CONCEPTO ON NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, "
      "EMPLEADO, CONCEPTO)");
  OpenForm(request::kInsert);
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0010"), "");
  screen_->ExpectMessage("ya existe otro con la misma llave", kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  // The clerk gives up after the refusal. The answer must come from this cancel and not from the
  // attempted save, or the caller would look for a row that does not exist.
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  EXPECT_FALSE(FormOpen());
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(NoveltyFormTest, TheHotKeysNameTheForm) {
  OpenForm(request::kInsert);
  EXPECT_EQ(screen_->PressKey(key::kAltF11), "");
  // Stops the test when nothing was recorded, because back() on an empty list is undefined.
  ASSERT_FALSE(module_->TraerTf.calls().empty());
  const TraerTfCall& call = module_->TraerTf.calls().back();
  // The key joins module and form with an underscore, while the procedure name has a colon; the
  // two are not interchangeable.
  EXPECT_EQ(call.key + "|" + call.application + "|" + call.module + "|" + call.procedure,
            "Vepa_FrmNVN|NOMINA|KORU|Vepa:FrmNVN");
  // The answer is Cancel, so the key only asks its question and the form stays open behind it.
  screen_->ExpectMessage("Define Seguridad en KORU| para el Procedimiento :| ? Vepa:FrmNVN", kButtonCancel);
  EXPECT_EQ(screen_->PressKey(key::kAltF12), "");
  EXPECT_TRUE(FormOpen());
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormTest, AStatementThatFailsAtOpeningStopsOnlyWhenTheClerkSaysSo) {
  // Each case names a table and the column to take away, whether agreement mode is on, and the
  // exact statement, blanks included, that must then fail.
  struct Case {
    const char* name;
    const char* table;
    const char* column;
    bool agreements;
    const char* statement;
  };
  // The two statements fail at different steps of the opening. With agreements off, EMPZ is read
  // for an empty agreement; with agreements on, the bounds C02 and C02 appear in the range over
  // EMPV.
  for (const Case& c :
       {Case{"agreement-employee field", "EMPZ", "CONVENIO", false,
             "SELECT * FROM EMPZ  WHERE  EMPZ.CONVENIO = '' AND  EMPZ.EMPLEADO = '1001'"},
        Case{"agreement priming", "EMPV", "CONVENIO", true,
             "SELECT * FROM EMPV  WHERE  EMPV.CONVENIO >= 'C02' AND  EMPV.CONVENIO <= 'C02' AND  "
             "EMPV.EMPLEADO  = '1001'"}}) {
    SCOPED_TRACE(c.name);
    module_->GLO.IND_CONVENIO = c.agreements ? "1" : "";
    module_->GLO.CONVENIO = c.agreements ? "C02" : "";
    module_->GLO.CONVENIO_H = c.agreements ? "C02" : "";
    // The statement reads a column that is not there.
    Sql(std::string("ALTER TABLE ") + c.table + " RENAME COLUMN " + c.column + " TO OTRA_COLUMNA");
    // Each answer needs a form of its own, so the same failure is provoked twice while the column
    // is still renamed.
    for (MessageButton answer : {kButtonNo, kButtonYes}) {
      SCOPED_TRACE(answer == kButtonNo ? "go on" : "end the form");
      OpenForm(request::kInsert);
      // No message is registered beforehand: the opening stops with the question still pending,
      // which lets the test read its icon and text before answering.
      auto stop = screen_->PendingMessage();
      ASSERT_TRUE(stop.has_value());
      EXPECT_EQ(stop->icon, MessageIcon::kStop);
      EXPECT_NE(stop->text.find(c.statement), std::string::npos) << stop->text;
      EXPECT_EQ(screen_->Answer(answer), "");
      // The clipboard holds the bare statement, hence the equality here, while the message only
      // contains it among other text.
      EXPECT_EQ(module_->session().screen().Clipboard(), c.statement);
      // "No" leaves a working form that has to be cancelled by hand; "Yes" has already closed it.
      // Both roads meet in the same two checks below.
      if (answer == kButtonNo) {
        ASSERT_TRUE(FormOpen());
        EXPECT_TRUE(Hidden("?NVN:CNSEMPZ"));
        EXPECT_EQ(screen_->Press("?Cancel"), "");
      }
      EXPECT_FALSE(FormOpen());
      EXPECT_EQ(response_, response::kCancelled);
    }
    // The column gets its name back before the next case, so that each case has a single failing
    // statement.
    Sql(std::string("ALTER TABLE ") + c.table + " RENAME COLUMN OTRA_COLUMNA TO " + c.column);
  }
  // The module goes on: the next form opens as ever.
  OpenForm(request::kInsert);
  EXPECT_TRUE(FormOpen());
  // Agreement mode and the bounds C02 are still set from the last case, so this opening reads EMPV
  // again and finds the restored column without a message.
  EXPECT_TRUE(screen_->PendingMessage() == std::nullopt);
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

}  // namespace
}  // namespace koru
