// The novelty form's field rules over the demo company: the concept's
// recording restriction and the agreement's concepts, the liquidation-date
// warning, the other-currency rate and value, the general tables, the loan,
// savings and aid accounts with the loan instalment, the retired employee,
// the cost dimensions, and the lookup convention of fields and buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/novelty_form_fixture.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

// One message box as it should appear. The text serves twice, to lay the answer ready and to
// compare with what was shown.
struct Expected {
  std::string text;
  std::string caption;
  MessageIcon icon;
};

class NoveltyFormRulesTest : public testing::NoveltyFormFixture {
 protected:
  // Switches agreement mode on in the module's globals, with the same code in both agreement
  // globals. Call it before OpenForm, so that the form already opens in that mode.
  void Agreements(const std::string& code) {
    module_->GLO.IND_CONVENIO = "1";
    module_->GLO.CONVENIO = code;
    module_->GLO.CONVENIO_H = code;
  }
  // The messages shown since the `from`th.
  std::vector<MessageBoxSpec> MessagesSince(size_t from) {
    // The start is held to the size of the list, so a count beyond its end gives an empty result
    // instead of an iterator out of range.
    auto all = screen_->Messages();
    return std::vector<MessageBoxSpec>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                       all.end());
  }
};

TEST_F(NoveltyFormRulesTest, AConceptIsRefusedByItsRestrictionOrByTheAgreementsConcepts) {
  // R and M show the same text and differ only in caption and icon, which is why those are
  // compared too. The comparison is exact: the blank at the end of the second caption counts.
  const Expected refused{"Concepto No se Graba por Restriccion", "Atencion", MessageIcon::kQuestion};
  const Expected informed{"Concepto No se Graba por Restriccion", "Informativo ", MessageIcon::kInformation};
  struct Case {
    const char* name;
    const char* agreement;  // blank: agreement mode off
    const char* concept_code;
    std::vector<Expected> messages;
    bool reselected;
  };
  // M only informs, so the check goes on to the agreement and 0040 under C01 gives two messages in
  // that order. R ends in a refusal and selects the concept again.
  const std::vector<Case> cases = {
      {"restriction R", "", "0001", {refused}, true},
      {"restriction M", "", "0040", {informed}, false},
      {"no restriction", "", "0010", {}, false},
      {"not among the agreement's concepts",
       "C02",
       "0011",
       {{"ESTE CONCEPTO NO SE GRABA PARA EL CONVENIO C02", "Atencion", MessageIcon::kQuestion}},
       true},
      {"M, then not among the agreement's",
       "C01",
       "0040",
       {informed, {"ESTE CONCEPTO NO SE GRABA PARA EL CONVENIO C01", "Atencion", MessageIcon::kQuestion}},
       true},
      {"among the agreement's", "C01", "0010", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.agreement) {
      Agreements(c.agreement);
    } else {
      // The module's globals outlast the form. Without this line a case meant to run without an
      // agreement could inherit the mode from the one before it.
      module_->GLO.IND_CONVENIO = "";
    }
    OpenForm(request::kInsert);
    ASSERT_TRUE(FormOpen());
    // The screen keeps the messages of earlier cases as well, so the count is taken first and only
    // the later ones are compared.
    const size_t before = screen_->Messages().size();
    for (const Expected& m : c.messages) screen_->ExpectMessage(m.text, kButtonOk);
    EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", c.concept_code), "");
    auto shown = MessagesSince(before);
    ASSERT_EQ(shown.size(), c.messages.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].text, c.messages[i].text);
      EXPECT_EQ(shown[i].caption, c.messages[i].caption);
      EXPECT_EQ(shown[i].icon, c.messages[i].icon);
      EXPECT_EQ(shown[i].buttons, kButtonOk);
    }
    // A refused concept stays as typed, and only a refused one is
    // selected again.
    EXPECT_EQ(Shown("?NVN:CONCEPTO"), c.concept_code);
    EXPECT_EQ(Focused("?NVN:CONCEPTO"), c.reselected);
    EXPECT_EQ(screen_->Press("?Cancel"), "");
  }
}

TEST_F(NoveltyFormRulesTest, ChangingTheAgreementChecksTheConceptAgain) {
  Agreements("C02");
  OpenForm(request::kInsert);
  // 0020 belongs to C02, so nothing is shown yet. It is not among the concepts of C01, which makes
  // the change of agreement below the cause of the message.
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0020"), "");
  EXPECT_TRUE(screen_->Messages().empty());
  // The employee's agreement row of C01 is missing, so no consecutive shows.
  screen_->ExpectMessage("ESTE CONCEPTO NO SE GRABA PARA EL CONVENIO C01", kButtonOk);
  EXPECT_EQ(screen_->Type("?NVN:CONVENIO", "C01"), "");
  EXPECT_EQ(screen_->Messages().size(), 1u);
  // The focus goes to the concept although the agreement was the entry typed, because the concept
  // is what now has to be corrected.
  EXPECT_TRUE(Focused("?NVN:CONCEPTO"));
  EXPECT_TRUE(Hidden("?NVN:CNSEMPZ"));
  // An agreement that is not in its table opens the agreement list with
  // the novelty's period; cancelled, the agreement keeps the focus.
  EXPECT_EQ(screen_->Type("?NVN:CONVENIO", "C77"), "");
  ASSERT_EQ(ListsCalled(), std::vector<std::string>{"NEB1X:SLCCNVAB"});
  EXPECT_EQ(calls_[0].args, (ProcedureArgs{"2026", "12", "02"}));
  EXPECT_TRUE(Focused("?NVN:CONVENIO"));
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormRulesTest, TheAgreementConsecutiveShowsOnlyForAnEmployeeWithARowOfTheAgreement) {
  // The first plant employees of C01 have agreement-employee rows.
  const std::string with_row = One("SELECT MIN(EMPLEADO) FROM EMPZ WHERE CONVENIO = 'C01'");
  module_->GLO.TIPO_NOM = "01";
  module_->GLO.CLASE_NOM = "02";
  Agreements("C01");
  OpenForm(request::kInsert, with_row);
  ASSERT_TRUE(FormOpen());
  EXPECT_FALSE(Hidden("?NVN:CNSEMPZ"));
  EXPECT_FALSE(Hidden("?CallLookup:2"));
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  // The same agreement is still set and only the employee changes, so the missing row alone hides
  // the consecutive.
  OpenForm(request::kInsert, "1001");
  EXPECT_TRUE(Hidden("?NVN:CNSEMPZ"));
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormRulesTest, ALiquidationDateOutsideThePeriodIsWarnedKeptAndRemembered) {
  struct Case {
    const char* typed;
    int32_t date;
    bool warned;
  };
  OpenForm(request::kInsert);
  // Both ends of the period count as inside: 16 and 31 December pass, while 15 December and 1
  // January are warned. An empty date is warned as well and has the day number 0.
  for (const Case& c : {Case{"16.12.2026", DateFromParts(12, 16, 2026), false},
                        Case{"31.12.2026", DateFromParts(12, 31, 2026), false},
                        Case{"15.12.2026", DateFromParts(12, 15, 2026), true},
                        Case{"01.01.2027", DateFromParts(1, 1, 2027), true}, Case{"", 0, true}}) {
    SCOPED_TRACE(c.typed);
    const size_t before = screen_->Messages().size();
    if (c.warned) screen_->ExpectMessage("Fecha no esta en rango", kButtonOk);
    EXPECT_EQ(screen_->Type("?NVN:F_P_LIQ", c.typed), "");
    auto shown = MessagesSince(before);
    ASSERT_EQ(shown.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(shown[0].caption, " Error de Grabacion");
      EXPECT_EQ(shown[0].icon, MessageIcon::kInformation);
    }
    EXPECT_EQ(Shown("?NVN:F_P_LIQ"), c.typed);
    // The date is remembered whether or not it was warned, and an emptied entry is remembered as
    // 0.
    EXPECT_EQ(module_->KORU.ULTIMA_F_P_LIQ.value(), c.date);
  }
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormRulesTest, TheOtherCurrencyBoxShowsOnlyWhenTheClerksOptionIsS) {
  // The option is compared as a whole, without regard to letter case or trailing blanks. A leading
  // blank makes it another value, and SI does not pass for S.
  for (const auto& [option, shown] : std::vector<std::pair<std::string, bool>>{
           {"S", true}, {"s", true}, {"s  ", true}, {" s", false}, {"N", false}, {"SI", false}}) {
    SCOPED_TRACE(option);
    // Set before the form opens, since the box is shown or hidden from the start. The update needs
    // the clerk's row to exist already: without it nothing would change and no error would show.
    Sql("UPDATE VSV SET VALOR = '" + option + "' WHERE IDVARIABLE = 'NvnOtraMoneda' AND USUARIO = 'DEMO'");
    OpenForm(request::kInsert);
    EXPECT_EQ(Hidden("?NVN:OTRAMND"), !shown);
    EXPECT_EQ(screen_->Press("?Cancel"), "");
  }
}

TEST_F(NoveltyFormRulesTest, AnOtherCurrencyNoveltyTakesItsRateAndWorksOutItsValue) {
  Sql("UPDATE VSV SET VALOR = 'S' WHERE IDVARIABLE = 'NvnOtraMoneda' AND USUARIO = 'DEMO'");
  OpenForm(request::kInsert);
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0030"), "");
  EXPECT_TRUE(Hidden("?NVN:VLRMND"));
  // The box works as a switch, and what follows depends on it being ticked exactly once.
  EXPECT_EQ(screen_->Press("?NVN:OTRAMND"), "");
  // Ticked: hours and value are worked out, the rate is chosen by button.
  EXPECT_TRUE(Disabled("?NVN:HORAS"));
  EXPECT_TRUE(Disabled("?NVN:VALOR"));
  EXPECT_FALSE(Hidden("?NVN:VLRMND"));
  EXPECT_TRUE(screen_->Find("?NVN:VLRMND")->required);
  EXPECT_FALSE(Hidden("?NVN:MONEDA"));
  EXPECT_TRUE(Disabled("?NVN:MONEDA"));
  EXPECT_TRUE(Disabled("?NVN:TASA"));
  // A cancelled rate list changes nothing.
  EXPECT_EQ(screen_->Press("?CallLookup"), "");
  EXPECT_EQ(ListsCalled(), std::vector<std::string>{"JU2:BRWMND"});
  EXPECT_EQ(Shown("?NVN:MONEDA"), "");
  // The list answers with the key of a rate: two currencies and a date given as a day number in
  // text. The form takes the currency from MONEDA, so USD appears and not EUR, and the rate is
  // read with that date.
  Choose(
      "JU2:BRWMND",
      {{"MNDC",
        {{"MONEDA_NOM", "EUR"}, {"MONEDA", "USD"}, {"FECHA", std::to_string(DateFromParts(12, 16, 2026))}}}});
  EXPECT_EQ(screen_->Press("?CallLookup"), "");
  EXPECT_EQ(Shown("?NVN:MONEDA"), "USD");
  EXPECT_EQ(Shown("?NVN:FECHAMONEDA"), "16.12.2026");
  // The rate is shown through a picture, so only its digits are looked for. The exact value is
  // compared on the stored row.
  EXPECT_NE(Shown("?NVN:TASA").find("0.93"), std::string::npos);
  // Cancelled later, the list leaves the rate chosen before.
  EXPECT_EQ(screen_->Press("?CallLookup"), "");
  EXPECT_EQ(Shown("?NVN:FECHAMONEDA"), "16.12.2026");
  EXPECT_NE(Shown("?NVN:TASA").find("0.93"), std::string::npos);
  EXPECT_EQ(screen_->Type("?NVN:VLRMND", "100"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  auto row = Stored(NewestRow());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->OTRAMND.value(), 1);
  EXPECT_EQ(row->MONEDA.value(), "USD");
  EXPECT_DOUBLE_EQ(row->TASA.value(), 0.93);
  EXPECT_DOUBLE_EQ(row->VLRMND.value(), 100);
  // 100 in the other currency at 0.93 gives 93. The small tolerance is for the product of two
  // doubles, since 0.93 has no exact binary form.
  EXPECT_NEAR(row->VALOR.value(), 93, 1e-9);
  EXPECT_EQ(row->FECHAMONEDA.value(), DateFromParts(12, 16, 2026));
}

TEST_F(NoveltyFormRulesTest, AGeneralTableFieldIsCheckedOnlyWhenItsTableIsDefined) {
  OpenForm(request::kInsert);
  // The company defines the labours, not the plots or the equipment.
  EXPECT_FALSE(Hidden("?Button8"));
  EXPECT_TRUE(Hidden("?Button13"));
  EXPECT_TRUE(Hidden("?Button14"));
  EXPECT_FALSE(Hidden("?NVN:SUERTE"));
  EXPECT_FALSE(Hidden("?NVN:EQUIPO"));
  // Three entries, two behaviours: ENS is looked up and found, while LOTE-9 and TRACTOR stand as
  // typed because their tables are not defined. None of them may open a list.
  EXPECT_EQ(screen_->Type("?NVN:LABOR", "ENS"), "");
  EXPECT_EQ(screen_->Type("?NVN:SUERTE", "LOTE-9"), "");
  EXPECT_EQ(screen_->Type("?NVN:EQUIPO", "TRACTOR"), "");
  EXPECT_TRUE(ListsCalled().empty());
  // An unknown labour opens the table's values; cancelled, it keeps the focus.
  EXPECT_EQ(screen_->Type("?NVN:LABOR", "XYZ"), "");
  ASSERT_EQ(ListsCalled(), std::vector<std::string>{"COMUN:SLCWAD"});
  EXPECT_EQ(calls_.back().primed, "XYZ");
  EXPECT_EQ(calls_.back().request, request::kSelect);
  EXPECT_TRUE(Focused("?NVN:LABOR"));
  // One list serves the general tables, so the chosen row is named by two parts: the table's code
  // and the value. Only the value goes into the field.
  Choose("COMUN:SLCWAD", {{"WAD", {{"CODIGO", "LABOR"}, {"VALOR", "MAN"}}}});
  EXPECT_EQ(screen_->Type("?NVN:LABOR", "XYZ"), "");
  EXPECT_EQ(Shown("?NVN:LABOR"), "MAN");
  // A choice answers one opening of the list, so the button needs its own.
  Choose("COMUN:SLCWAD", {{"WAD", {{"CODIGO", "LABOR"}, {"VALOR", "DES"}}}});
  EXPECT_EQ(screen_->Press("?Button8"), "");
  EXPECT_EQ(Shown("?NVN:LABOR"), "DES");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormRulesTest, TheConceptsBalanceModuleShowsTheAccountAndChecksItInItsTable) {
  // Adds two situations for the cases below: 0700 gets a module that has no account table, and
  // 0710 is flagged for loans and savings at once, where the savings list is the one expected.
  Sql("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES ('0700', 'SaldoModulo', 'ZZ')");
  Sql("UPDATE CPT SET MOD_PREST = 'S', MOD_AHORRO = 'S' WHERE CONCEPTO = '0710'");
  struct Case {
    const char* concept_code;
    const char* module;
    const char* list;  // opened for an account that is not in its table
    const char* known;
  };
  for (const Case& c :
       {Case{"0010", "", nullptr, nullptr}, Case{"0600", "PR", "Vepa:SLCMSP", "PR-0001"},
        Case{"0610", "AH", "Vepa:SlcAHE", "AH-0001"}, Case{"0620", "AX", "Vepa:SLCaxE", "AX-0001"},
        Case{"0710", "AH", "Vepa:SlcAHE", "AH-0002"}, Case{"0700", "ZZ", nullptr, nullptr}}) {
    SCOPED_TRACE(c.concept_code);
    // The recorded calls outlast a form, so they are cleared before each concept.
    calls_.clear();
    OpenForm(request::kInsert, "1003");
    EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", c.concept_code), "");
    // Only whether the module is blank matters here: a blank one hides the account, its button and
    // the instalment together.
    const bool account = *c.module != 0;
    EXPECT_EQ(Hidden("?NVN:N_PRESTAMO"), !account);
    EXPECT_EQ(Hidden("?Button15"), !account);
    EXPECT_EQ(Hidden("?NVN:CUOTA_P"), !account);
    if (!account) {
      EXPECT_EQ(screen_->Press("?Cancel"), "");
      continue;
    }
    EXPECT_TRUE(screen_->Find("?NVN:N_PRESTAMO")->required);
    EXPECT_EQ(screen_->Type("?NVN:N_PRESTAMO", "NO-EXISTE"), "");
    // The case without a list has no known account either, so c.known may be read only inside this
    // branch.
    if (c.list) {
      ASSERT_EQ(ListsCalled(), std::vector<std::string>{c.list});
      EXPECT_EQ(calls_.back().request, request::kSelect);
      EXPECT_TRUE(Focused("?NVN:N_PRESTAMO"));
      // Cleared again so that the check after this block sees only what the known account did.
      calls_.clear();
      EXPECT_EQ(screen_->Type("?NVN:N_PRESTAMO", c.known), "");
      EXPECT_EQ(Shown("?NVN:N_PRESTAMO"), c.known);
    }
    // An account without a table is taken as typed.
    EXPECT_TRUE(ListsCalled().empty());
    EXPECT_EQ(screen_->Press("?Cancel"), "");
  }
}

TEST_F(NoveltyFormRulesTest, ALoanChosenForALoanConceptFillsItsInstalmentAndAssociatedConcept) {
  // The third loan's instalments carry an associated concept.
  Sql("INSERT INTO CVR (CONCEPTO, VARIABLE_, DATO) VALUES ('0100', 'SaldoModulo', 'PR')");
  struct Case {
    const char* concept_code;
    const char* cuota;
    const char* asociado;
    const char* operacion;
  };
  for (const Case& c : {Case{"0600", "002", "0700", "3"}, Case{"0100", "", "", ""}}) {
    SCOPED_TRACE(c.concept_code);
    OpenForm(request::kInsert, "1003");
    EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", c.concept_code), "");
    // The list leaves two records in place, the loan in MSP and one of its instalments in LIB. The
    // form takes the account from the first and the instalment from the second.
    Choose("Vepa:SLCMSP",
           {{"MSP", {{"N_PRESTAMO", "PR-0003"}}}, {"LIB", {{"N_PRESTAMO", "PR-0003"}, {"CUOTA_P", "002"}}}});
    EXPECT_EQ(screen_->Press("?Button15"), "");
    EXPECT_EQ(Shown("?NVN:N_PRESTAMO"), "PR-0003");
    // 0600 takes instalment 002, and 0100 leaves the entry empty although the list offered the
    // same one.
    EXPECT_EQ(Shown("?NVN:CUOTA_P"), c.cuota);
    // The list cancelled later changes nothing, the instalment included.
    EXPECT_EQ(screen_->Press("?Button15"), "");
    EXPECT_EQ(Shown("?NVN:N_PRESTAMO"), "PR-0003");
    EXPECT_EQ(Shown("?NVN:CUOTA_P"), c.cuota);
    EXPECT_EQ(screen_->Press("?OK"), "");
    EXPECT_EQ(response_, response::kCompleted);
    auto row = Stored(NewestRow());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->N_PRESTAMO.value(), "PR-0003");
    EXPECT_EQ(row->CPTO_ASOC.value(), c.asociado);
    EXPECT_EQ(Clip(row->OPERACION.value()), c.operacion);
    // The operation is stored as a blank text when there is none, as for 0100, and not as a null.
    EXPECT_FALSE(row->OPERACION.is_null());
  }
}

TEST_F(NoveltyFormRulesTest, TheModulesSavingsListLeavesTheChosenAccountInTheForm) {
  // This test runs the list's own window instead of a prepared answer, so it is skipped where the
  // program holds no such list.
  if (!UseRealList("Vepa:SlcAHE")) GTEST_SKIP() << "the savings list is not registered";
  // Employee 1005 holds the first savings account.
  OpenForm(request::kInsert, "1005");
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0610"), "");
  EXPECT_EQ(screen_->Press("?Button15"), "");
  ASSERT_NE(screen_->TopWindow(), nullptr);
  // A window with another title must be on top, otherwise the steps below would act on the novelty
  // form itself.
  ASSERT_NE(screen_->TopWindow()->title, kFrmNvnTitle);
  auto rows = screen_->RowsOf("?Browse:1");
  // The savings table holds at least AH-0001 and AH-0002, both accepted by the module test above.
  // A single row therefore shows the list narrowed to the employee.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(screen_->Pick("?Browse:1", 1), "");
  EXPECT_EQ(screen_->Press("?Select:2"), "");
  ASSERT_EQ(screen_->TopWindow()->title, kFrmNvnTitle);
  EXPECT_EQ(Shown("?NVN:N_PRESTAMO"), "AH-0001");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormRulesTest, ATypedLoanNeverTakesTheInstalmentOfAnother) {
  OpenForm(request::kInsert, "1003");
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0600"), "");
  Choose("Vepa:SLCMSP",
         {{"MSP", {{"N_PRESTAMO", "PR-0003"}}}, {"LIB", {{"N_PRESTAMO", "PR-0003"}, {"CUOTA_P", "001"}}}});
  EXPECT_EQ(screen_->Press("?Button15"), "");
  EXPECT_EQ(Shown("?NVN:CUOTA_P"), "001");
  // Typed, the loan of the employee is found: the other loan's instalment
  // and its associated concept do not follow it.
  EXPECT_EQ(screen_->Type("?NVN:N_PRESTAMO", "PR-0001"), "");
  // The one call is that of the button. Typing PR-0001 found the loan and opened nothing, so no
  // list could have supplied an instalment.
  EXPECT_TRUE(ListsCalled() == std::vector<std::string>{"Vepa:SLCMSP"});
  EXPECT_EQ(Shown("?NVN:CUOTA_P"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  auto row = Stored(NewestRow());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->N_PRESTAMO.value(), "PR-0001");
  // The associated concept and the operation have no entry checked on the screen, so the stored
  // row is where a leftover of PR-0003 would show.
  EXPECT_EQ(row->CPTO_ASOC.value(), "");
  EXPECT_EQ(Clip(row->OPERACION.value()), "");
}

TEST_F(NoveltyFormRulesTest, ARetiredEmployeeIsWarnedInEveryRequest) {
  const int id = std::stoi(One("SELECT MAX(CNSNVN) FROM NVN"));
  // Change and view need an existing novelty, so the newest one is handed to the retired employee.
  Sql("UPDATE NVN SET EMPLEADO = '1010' WHERE CNSNVN = " + std::to_string(id));
  for (uint8_t request : {request::kInsert, request::kChange, request::kView}) {
    SCOPED_TRACE(int(request));
    const size_t before = screen_->Messages().size();
    // The warning comes while the form opens, so its answer has to be ready before OpenForm.
    screen_->ExpectMessage("Empleado Retirado", kButtonOk);
    OpenForm(request, "1010", request == request::kInsert ? 0 : id);
    auto shown = MessagesSince(before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Revise");
    EXPECT_EQ(shown[0].icon, MessageIcon::kInformation);
    // A warning only: the form stays open in the three requests.
    EXPECT_TRUE(FormOpen());
    EXPECT_EQ(screen_->Press("?Cancel"), "");
  }
}

TEST_F(NoveltyFormRulesTest, AFieldOpensItsListForAMissingCodeAndAButtonOpensItWithTheFieldsCode) {
  struct Case {
    const char* entry;
    const char* button;
    const char* list;
    const char* table;
    const char* field;
    const char* known;
    const char* chosen;
    const char* unknown;
  };
  // Each case names an entry, its button and the list both share, with two codes of the table and
  // one outside it. The steps below depend on each other, as the field keeps the code of the step
  // before.
  for (const Case& c :
       {Case{"?NVN:OFICIO", "?CallLookup:4", "COMUN:BRWOFI", "OFI", "OFICIO", "CONTAD", "VENDED", "ZZ9"},
        Case{"?NVN:TURNO", "?CallLookup:3", "JA3:BRWTUR", "TUR", "TURNO", "T2", "T1", "Z9"},
        Case{"?NVN:CONCEPTO", "?Button24", "JU2:SLCCPT", "CPT", "CONCEPTO", "0011", "0030", "ZZ9"}}) {
    SCOPED_TRACE(c.entry);
    calls_.clear();
    OpenForm(request::kInsert);
    // A code of the table is taken without a list.
    EXPECT_EQ(screen_->Type(c.entry, c.known), "");
    EXPECT_TRUE(ListsCalled().empty());
    // A missing code opens the list with the select request; cancelled,
    // the field keeps the typed code and the focus.
    EXPECT_EQ(screen_->Type(c.entry, c.unknown), "");
    ASSERT_EQ(ListsCalled(), std::vector<std::string>{c.list});
    EXPECT_EQ(calls_.back().request, request::kSelect);
    EXPECT_EQ(calls_.back().primed, c.unknown);
    EXPECT_EQ(Shown(c.entry), c.unknown);
    EXPECT_TRUE(Focused(c.entry));
    // Chosen: the list's code goes into the field.
    Choose(c.list, {{c.table, {{c.field, c.chosen}}}});
    // The same unknown code as before, now with a choice ready: the list's code must replace the
    // typed one.
    EXPECT_EQ(screen_->Type(c.entry, c.unknown), "");
    EXPECT_EQ(Shown(c.entry), c.chosen);
    // The button opens the list with the field's code; cancelled, nothing
    // changes; chosen, the code is copied.
    EXPECT_EQ(screen_->Press(c.button), "");
    // No choice is left for this opening, so the list counts as cancelled and the field keeps its
    // code.
    EXPECT_EQ(calls_.back().list, c.list);
    EXPECT_EQ(calls_.back().primed, c.chosen);
    EXPECT_EQ(Shown(c.entry), c.chosen);
    Choose(c.list, {{c.table, {{c.field, c.known}}}});
    EXPECT_EQ(screen_->Press(c.button), "");
    EXPECT_EQ(Shown(c.entry), c.known);
    EXPECT_EQ(screen_->Press("?Cancel"), "");
  }
}

TEST_F(NoveltyFormRulesTest, AConceptMissingFromItsTableIsNeverSaved) {
  const int rows = Count("NVN");
  // The counter is read before the failed save. A form that drew its number before checking the
  // concept would move it and leave a gap in the numbering.
  const std::string number = One("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'");
  OpenForm(request::kInsert);
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "ZZ9"), "");
  ASSERT_EQ(ListsCalled(), std::vector<std::string>{"JU2:SLCCPT"});
  // The clerk closed the list and goes on to another field, then saves.
  EXPECT_EQ(screen_->Type("?NVN:HORAS", "2"), "");
  screen_->ExpectMessage("El concepto no existe: ZZ9", kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  ASSERT_FALSE(screen_->Messages().empty());
  EXPECT_EQ(screen_->Messages().back().caption, "Revise");
  EXPECT_TRUE(FormOpen());
  EXPECT_TRUE(Focused("?NVN:CONCEPTO"));
  EXPECT_EQ(Count("NVN"), rows);
  EXPECT_EQ(One("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'"), number);
  // A concept of the table is saved.
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "0011"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(response_, response::kCompleted);
  // One more row in all: the refused attempt left nothing behind.
  EXPECT_EQ(Count("NVN"), rows + 1);
}

TEST_F(NoveltyFormRulesTest, InAgreementModeOnlyTheConceptButtonOpensTheAgreementsConceptList) {
  Agreements("C02");
  OpenForm(request::kInsert);
  // Typing an unknown code opens the general concept list even in agreement mode. Only the button,
  // below, goes to the agreement's list and passes it the agreement's code.
  EXPECT_EQ(screen_->Type("?NVN:CONCEPTO", "ZZ9"), "");
  // Cancelled too, the concept is checked against the agreement again.
  screen_->ExpectMessage("ESTE CONCEPTO NO SE GRABA PARA EL CONVENIO C02", kButtonOk);
  EXPECT_EQ(screen_->Press("?Button24"), "");
  // The order tells the two apart: the first call comes from the entry, the second from the
  // button.
  ASSERT_EQ(ListsCalled(), (std::vector<std::string>{"JU2:SLCCPT", "Koru:SlcCPT"}));
  EXPECT_EQ(calls_[1].args, ProcedureArgs{"C02"});
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(NoveltyFormRulesTest, ADimensionIsCheckedAgainstItsValuesAndFillsItsOnlyChild) {
  OpenForm(request::kInsert);
  // A department with one area fills it; a division with one subdivision too.
  EXPECT_EQ(screen_->Type("?NVN:DPTO", "DIR"), "");
  EXPECT_EQ(Shown("?NVN:AREA"), "GEREN");
  EXPECT_EQ(screen_->Type("?NVN:DIVISION", "COM"), "");
  EXPECT_EQ(Shown("?NVN:SUBDIVISION"), "COMNAC");
  EXPECT_TRUE(ListsCalled().empty());
  // A value that is not among the dimension's opens its list; cancelled,
  // the dimension keeps the focus.
  EXPECT_EQ(screen_->Type("?NVN:CCOSTO", "9999"), "");
  EXPECT_EQ(ListsCalled().size(), 1u);
  EXPECT_TRUE(Focused("?NVN:CCOSTO"));
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

}  // namespace
}  // namespace koru
