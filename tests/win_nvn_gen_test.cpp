// The fast entry window over the demo company, opened as the hub opens it:
// on the hub's thread with the period row of the context lent, the form
// buffer of the thread and the context in the globals. The lookups, the
// novelty form and the query are played by stand-ins that note how they
// were called and leave the chosen row in the lent buffer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/capture_fixture.h"
#include "model/cpr.h"
#include "model/cvr.h"
#include "model/emp.h"
#include "model/emv.h"
#include "model/nvn.h"
#include "model/zde.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/rights.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Grabación General de Novedades";

// Each lookup and the table whose lent buffer it leaves its row in.
const std::vector<std::pair<std::string, std::string>> kLookups = {
    {"JU2:SLCEMPN", "EMP"},  {"Koru:SlcEMPV", "EMPV"},  {"NEB1X:SLCCNVAB", "CNV"}, {"NEB1X:BRWEMPZ", "EMPZ"},
    {"JU2:SLCCPT", "CPT"},   {"Koru:SlcCPT", "CPT"},    {"Vepa:SLCMSP", "MSP"},    {"Vepa:SlcAHE", "AHE"},
    {"Vepa:SLCaxE", "AXE"},  {"COMUN:BRWOFI", "OFI"},   {"COMUN:SLCWAD", "WAD"},   {"YOVAN:BRWDTS", "DTS"},
    {"YOVAN:BRWDTX", "DTX"}, {"YOVAN:BRWDTUP", "DTUP"},
};

using Choice = std::vector<std::pair<std::string, std::string>>;

struct Call {
  std::string name;
  int request = 0;
  std::vector<std::string> args;
  std::string preset;  // the key fields of the lent buffer as the caller left them
};

class WinNvnGenTest : public testing::CaptureFixture {
 protected:
  void SetUp() override {
    SetHubContext();
    for (const auto& [list, table] : kLookups) RegisterLookup(list, table);
    // The novelty form: notes the request and the row it was handed, and
    // deletes it on the delete request.
    module_->procedures().Register("Vepa:FrmNVN", [this](ThreadContext& t, const ProcedureArgs&) {
      Record* nvn = module_->siblings().buffers().Find(t, "NVN");
      Record* emp = module_->siblings().buffers().Find(t, "EMP");
      calls_.push_back({"Vepa:FrmNVN", t.GlobalRequest, {}, nvn ? nvn->FindField("CNSNVN")->Text() : ""});
      form_employee_ = emp ? Clip(emp->FindField("EMPLEADO")->Text()) : "";
      t.GlobalResponse = response::kCancelled;
      if (t.GlobalRequest == request::kDelete && nvn) {
        FileManager file(*t.connection(), *nvn, t.errors());
        if (file.Open() == kLevelBenign && file.TryFetch(nvn->primary_key()) == kLevelBenign &&
            file.Delete() == kLevelBenign)
          t.GlobalResponse = response::kCompleted;
      }
    });
    // The query reads employees of its own rows into the thread's buffer.
    module_->procedures().Register("Vepa:SlcNVNgen", [this](ThreadContext& t, const ProcedureArgs&) {
      calls_.push_back({"Vepa:SlcNVNgen", t.GlobalRequest, {}, ""});
      if (Record* emp = module_->siblings().buffers().Find(t, "EMP")) {
        emp->FindField("EMPLEADO")->SetText("1057");
        FileManager file(*t.connection(), *emp, t.errors());
        if (file.Open() == kLevelBenign) file.TryFetch(emp->primary_key());
      }
    });
    // The hub: the period row of its context and the thread's buffers lent
    // while the fast entry runs, as many times as asked.
    module_->procedures().Register("Test:Hub", [this](ThreadContext& t, const ProcedureArgs& args) {
      testing::LentPeriod period(*module_, t, testing::OpenPeriod());
      if (!period.found()) return;
      auto form_loan = module_->siblings().buffers().Lend(t, hub_form_);
      auto emp_loan = module_->siblings().buffers().Lend(t, hub_emp_);
      int openings = args.empty() ? 1 : std::stoi(args[0]);
      for (int i = 0; i < openings; ++i) {
        module_->procedures().Call(t, "Vepa:WinNVNGen");
        responses_.push_back(t.GlobalResponse);
      }
    });
  }

  // The module's threads end before the buffers this fixture lends them.
  void TearDown() override { module_.reset(); }

  void RegisterLookup(const std::string& list, const std::string& table) {
    module_->procedures().Register(list, [this, list, table](ThreadContext& t, const ProcedureArgs& args) {
      Record* buffer = module_->siblings().buffers().Find(t, table);
      std::string preset;
      if (buffer)
        for (const Field* f : buffer->primary_key().components()) preset += Clip(f->Text()) + "|";
      calls_.push_back({list, t.GlobalRequest, args, preset});
      t.GlobalResponse = response::kCancelled;
      auto it = choices_.find(list);
      if (!buffer || it == choices_.end()) return;
      for (const auto& [field, value] : it->second) buffer->FindField(field)->SetText(value);
      choices_.erase(it);
      FileManager file(*t.connection(), *buffer, t.errors());
      if (file.Open() == kLevelBenign && file.TryFetch(buffer->primary_key()) == kLevelBenign)
        t.GlobalResponse = response::kCompleted;
    });
  }

  void OpenWindow(int openings = 1) {
    Open("Test:Hub", {std::to_string(openings)});
    ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  }

  bool Shown(std::string_view label) {
    Control* c = screen_->Find(label);
    return c && !c->hidden();
  }
  // The calls of the stand-ins named `name`.
  std::vector<Call> CallsOf(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : calls_)
      if (c.name == name) out.push_back(c);
    return out;
  }
  // The employees and concepts of the list's rows.
  std::vector<std::string> ListedConcepts() {
    std::vector<std::string> out;
    for (const auto& row : screen_->RowsOf("?LIST")) out.push_back(Clip(row[0]) + "/" + Clip(row[2]));
    return out;
  }
  std::vector<std::string> StoredConcepts(const std::string& employee) {
    std::vector<std::string> out;
    for (const std::string& c :
         Column("SELECT CONCEPTO FROM NVN WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND "
                "MES = '12' AND PERIODO = '02' AND EMPLEADO = '" +
                employee + "' ORDER BY CONCEPTO"))
      out.push_back(employee + "/" + c);
    return out;
  }
  // In the list window on top: pages down to the row whose first cells are
  // `cells` and selects it.
  void PickInList(const std::vector<std::string>& cells) {
    for (int page = 0; page < 30; ++page) {
      auto rows = screen_->RowsOf("?Browse:1");
      for (size_t r = 0; r < rows.size(); ++r) {
        bool match = rows[r].size() >= cells.size();
        for (size_t c = 0; match && c < cells.size(); ++c) match = Clip(rows[r][c]) == cells[c];
        if (!match) continue;
        ASSERT_EQ(screen_->Pick("?Browse:1", r + 1), "");
        ASSERT_EQ(screen_->Press("?Select:2"), "");
        return;
      }
      ASSERT_EQ(screen_->SendFieldEvent("?Browse:1", event::kPageDown), "");
    }
    FAIL() << "no row shows " << cells[0];
  }
  int32_t PeriodEnd() { return DateFromParts(12, 31, 2026); }

  model::NVN hub_form_{"A_NVN"};
  model::EMP hub_emp_;
  std::vector<Call> calls_;
  std::map<std::string, Choice> choices_;
  std::vector<uint8_t> responses_;
  std::string form_employee_;
};

TEST_F(WinNvnGenTest, OpensOnTheHubsContextWithTheConfiguredDimensionsAndAnEmptyList) {
  OpenWindow();
  EXPECT_EQ(screen_->TopWindow()->title, kTitle);
  for (const auto& [label, value] :
       std::vector<std::pair<std::string, std::string>>{{"?A_NVN:TIPO_NOM", "01"},
                                                        {"?A_NVN:CLASE_NOM", "01"},
                                                        {"?A_NVN:ANO", "2026"},
                                                        {"?A_NVN:MES", "12"},
                                                        {"?A_NVN:PERIODO", "02"},
                                                        {"?A_NVN:ENVIO", "01"}})
    EXPECT_EQ(Clip(screen_->ValueOf(label)), value) << label;
  // A fresh thread: no employee, so the list is empty and nothing can be
  // inserted, changed, deleted or queried.
  EXPECT_TRUE(screen_->RowsOf("?LIST").empty());
  for (const char* button : {"?Button15", "?Button16", "?Button17"}) EXPECT_FALSE(Shown(button)) << button;
  EXPECT_TRUE(screen_->Find("?Button18")->disabled());
  // Agreements off: the agreement group is hidden.
  for (const char* label : {"?A_NVN:CONVENIO", "?Button26", "?A_NVN:CNSEMPZ", "?Button27"})
    EXPECT_FALSE(Shown(label)) << label;
  // The dimensions the company records are shown; the others are not.
  for (const char* label :
       {"?A_NVN:CCOSTO", "?Button30", "?A_NVN:DIVISION", "?A_NVN:DPTO", "?A_NVN:PROYECTO"})
    EXPECT_TRUE(Shown(label)) << label;
  for (const char* label : {"?A_NVN:NIVEL", "?Button10:2", "?A_NVN:SECCION", "?A_NVN:PRODUCTO"})
    EXPECT_FALSE(Shown(label)) << label;
  // Only the labour table is defined.
  EXPECT_TRUE(Shown("?Button19"));
  EXPECT_FALSE(Shown("?Button13"));
  EXPECT_FALSE(Shown("?Button14"));
  EXPECT_EQ(Clip(module_->GLO.FOTO_VER.value()), "N");
  // Alt+F11 hands the procedure key to the suite's help.
  EXPECT_EQ(screen_->PressKey(key::kAltF11), "");
  ASSERT_FALSE(module_->TraerTf.calls().empty());
  const TraerTfCall& help = module_->TraerTf.calls().back();
  EXPECT_EQ(help.key, "Vepa_WinNVNGen");
  EXPECT_EQ(help.module, "KORU");
  EXPECT_EQ(help.procedure, "Vepa:WinNVNGen");
  EXPECT_EQ(screen_->Press("?Close"), "");
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_EQ(responses_, std::vector<uint8_t>{response::kCancelled});
}

TEST_F(WinNvnGenTest, TheHubsGeneralButtonOpensItOnTheChosenContextAndKeepsTheFormBetweenOpenings) {
  Open("Vepa:Mno220");
  ASSERT_NE(screen_->FindWindow("Grabación de Novedades de Nómina "), nullptr);
  ASSERT_EQ(screen_->Type("?GLO:TIPO_NOM", "01"), "");
  PickInList({"01", "01"});
  ASSERT_EQ(screen_->Type("?GLO:ANO", "2026"), "");
  PickInList({"2026", "12", "02"});
  ASSERT_EQ(screen_->Type("?GLO:ENVIO", "01"), "");
  ASSERT_TRUE(Shown("?Button6"));
  EXPECT_EQ(screen_->Press("?Button6"), "");
  ASSERT_EQ(screen_->TopWindow()->title, kTitle);
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:PERIODO")), "02");
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  // The liquidation date comes from the period row the hub validated.
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:F_P_LIQ")), "31.12.2026");
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0011"), "");
  // The concept's description shows (in its picture's width) as soon as
  // the concept is taken.
  const std::string shown = Clip(screen_->ValueOf("?LOC:CPTDESCRIPCION"));
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(Column("SELECT DESCRIPCION FROM CPT WHERE CONCEPTO = '0011'")[0].rfind(shown, 0), 0u);
  ASSERT_EQ(screen_->Type("?A_NVN:HORAS", "2"), "");
  EXPECT_EQ(screen_->Press("?Button15"), "");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN WHERE EMPLEADO = '1001' AND CONCEPTO = '0011'")[0], "1");
  EXPECT_EQ(screen_->Press("?Close"), "");
  ASSERT_EQ(screen_->TopWindow()->title, "Grabación de Novedades de Nómina 1.0");
  EXPECT_EQ(screen_->Press("?Button6"), "");
  ASSERT_EQ(screen_->TopWindow()->title, kTitle);
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:EMPLEADO")), "1001");
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:CONCEPTO")), "0011");
  EXPECT_EQ(ListedConcepts(), StoredConcepts("1001"));
  EXPECT_TRUE(screen_->Messages().empty());
}

TEST_F(WinNvnGenTest, AnAcceptedEmployeePrimesTheFormAndListsItsNoveltiesOfEveryBatch) {
  // A novelty of the same employee in another batch is listed too; one of
  // another employee is not.
  Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, NUMERO, ENVIO, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, "
      "VALOR) VALUES ('01', '01', 900, '02', '2026', '12', '02', '1001', '0040', 0, 25)");
  OpenWindow();
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  EXPECT_EQ(ListedConcepts(), StoredConcepts("1001"));
  EXPECT_EQ(ListedConcepts().size(), 3u);
  auto rows = screen_->RowsOf("?LIST");
  auto name = Column("SELECT APELLIDO, NOMBRE FROM EMP WHERE EMPLEADO = '1001'");
  auto surname = Column("SELECT APELLIDO FROM EMP WHERE EMPLEADO = '1001'");
  auto given = Column("SELECT NOMBRE FROM EMP WHERE EMPLEADO = '1001'");
  EXPECT_EQ(Clip(rows[0][1]), surname[0] + "  " + given[0]);
  EXPECT_EQ(Clip(rows[0][3]),
            Column("SELECT DESCRIPCION FROM CPT WHERE CONCEPTO = '" + Clip(rows[0][2]) + "'")[0]);
  // The employee's distribution, and the period end as liquidation date.
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:CCOSTO")),
            Column("SELECT CCOSTO FROM EMP WHERE EMPLEADO = '1001'")[0]);
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:DPTO")), Column("SELECT DPTO FROM EMP WHERE EMPLEADO = '1001'")[0]);
  EXPECT_EQ(hub_form_.F_P_LIQ.value(), PeriodEnd());
  EXPECT_EQ(Clip(hub_form_.TURNO.value()), Column("SELECT TURNO FROM EMP WHERE EMPLEADO = '1001'")[0]);
  for (const char* button : {"?Button15", "?Button16", "?Button17"}) EXPECT_TRUE(Shown(button)) << button;
  EXPECT_FALSE(screen_->Find("?Button18")->disabled());
  // A liquidation date already set stays when the next employee is accepted.
  hub_form_.F_P_LIQ = DateFromParts(12, 20, 2026);
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1003"), "");
  EXPECT_EQ(hub_form_.F_P_LIQ.value(), DateFromParts(12, 20, 2026));
  EXPECT_EQ(ListedConcepts(), StoredConcepts("1003"));
  EXPECT_TRUE(screen_->Messages().empty());
}

TEST_F(WinNvnGenTest, TheListPagesByKeyThroughManyNoveltiesOfTheEmployee) {
  auto conn = db_.Connect();
  ASSERT_TRUE(conn->Execute("BEGIN"));
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(conn->Execute(
        "INSERT INTO NVN (TIPO_NOM, CLASE_NOM, NUMERO, ENVIO, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, HORAS, "
        "VALOR) VALUES ('01', '01', " +
        std::to_string(1000 + i) + ", '03', '2026', '12', '02', '1005', '" + std::to_string(8000 + i) +
        "', 1, 1)"));
  ASSERT_TRUE(conn->Execute("COMMIT"));
  OpenWindow();
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1005"), "");
  std::vector<std::string> seen;
  for (int page = 0; page < 10; ++page) {
    for (const std::string& r : ListedConcepts())
      if (seen.empty() || seen.back() < r) seen.push_back(r);
    EXPECT_LE(screen_->RowsOf("?LIST").size(), 15u);
    ASSERT_EQ(screen_->SendFieldEvent("?LIST", event::kPageDown), "");
  }
  EXPECT_EQ(seen, StoredConcepts("1005"));
}

TEST_F(WinNvnGenTest, TheEmployeeFieldChecksItsCodeAndThePayroll) {
  OpenWindow();
  // Another payroll's employee: warned, kept, and the list is not rebuilt.
  screen_->ExpectMessage("Empleado no pertenece a la Nomina Seleccionada 0101", kButtonOk);
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1033"), "");
  auto messages = screen_->Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Advertencia");
  EXPECT_EQ(messages[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:EMPLEADO")), "1033");
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:EMPLEADO")->id());
  EXPECT_TRUE(screen_->RowsOf("?LIST").empty());
  EXPECT_FALSE(Shown("?Button15"));

  // An unknown code opens the employee list with the select request; a
  // cancelled list keeps the focus on the field.
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "77"), "");
  ASSERT_EQ(CallsOf("JU2:SLCEMPN").size(), 1u);
  EXPECT_EQ(CallsOf("JU2:SLCEMPN")[0].request, request::kSelect);
  EXPECT_EQ(CallsOf("JU2:SLCEMPN")[0].preset, "77|");
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:EMPLEADO")->id());

  // A retired employee chosen in the list is announced; typed, it is not.
  choices_["JU2:SLCEMPN"] = {{"EMPLEADO", "1010"}};
  screen_->ExpectMessage("Empleado Retirado - Si realmente debe tener novedad", kButtonOk);
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "78"), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:EMPLEADO")), "1010");
  EXPECT_EQ(screen_->Messages().back().caption, "Revise");
  size_t before = screen_->Messages().size();
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1010"), "");
  EXPECT_EQ(screen_->Messages().size(), before);
  EXPECT_EQ(ListedConcepts(), StoredConcepts("1010"));

  // The lookup button makes no payroll check.
  choices_["JU2:SLCEMPN"] = {{"EMPLEADO", "1002"}};
  EXPECT_EQ(screen_->Press("?Button8"), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:EMPLEADO")), "1002");
  EXPECT_EQ(ListedConcepts(), StoredConcepts("1002"));
}

TEST_F(WinNvnGenTest, TheConceptAppliesItsRestrictionAndItsAccount) {
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1003"), "");
  struct Case {
    const char* concept_code;
    const char* caption;  // "" for no message
    const char* focus;
    bool account;
  };
  const Case cases[] = {
      {"0001", "Atencion", "?A_NVN:CONCEPTO", false},   // "R": refused
      {"0040", "Informativo ", "?A_NVN:HORAS", false},  // "M": only informs
      {"0600", "", "?A_NVN:HORAS", true},               // a loan concept
      {"0620", "", "?A_NVN:HORAS", true},               // an aid concept by its balance module
      {"0010", "", "?A_NVN:HORAS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.concept_code);
    size_t before = screen_->Messages().size();
    if (*c.caption) screen_->ExpectMessage("Concepto No se Graba por Restriccion", kButtonOk);
    EXPECT_EQ(screen_->Type("?A_NVN:CONCEPTO", c.concept_code), "");
    auto messages = screen_->Messages();
    ASSERT_EQ(messages.size() - before, *c.caption ? 1u : 0u);
    if (*c.caption) {
      EXPECT_EQ(messages.back().caption, c.caption);
    }
    EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find(c.focus)->id());
    EXPECT_EQ(Shown("?A_NVN:N_PRESTAMO"), c.account);
    EXPECT_EQ(screen_->Find("?A_NVN:N_PRESTAMO")->required, c.account);
  }
  // An unknown concept opens the concept list; a concept without an account
  // empties the account typed before.
  EXPECT_EQ(screen_->Type("?A_NVN:CONCEPTO", "9999"), "");
  EXPECT_EQ(CallsOf("JU2:SLCCPT").size(), 1u);
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:CONCEPTO")->id());
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0600"), "");
  ASSERT_EQ(screen_->Type("?A_NVN:N_PRESTAMO", "PR-0001"), "");
  EXPECT_EQ(Clip(hub_form_.N_PRESTAMO.value()), "PR-0001");
  EXPECT_TRUE(CallsOf("Vepa:SLCMSP").empty());
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0010"), "");
  EXPECT_EQ(Clip(hub_form_.N_PRESTAMO.value()), "");
  EXPECT_FALSE(Shown("?A_NVN:N_PRESTAMO"));
}

TEST_F(WinNvnGenTest, TheTradeFollowsTheConceptWhereTheCompanySaysSo) {
  Sql("UPDATE VSV SET VALOR = '1' WHERE IDVARIABLE = 'Vepa:CptoOficio' AND USUARIO = 'DEMO'");
  {
    auto conn = db_.Connect();
    ErrorStatus status;
    model::CVR cvr;
    FileManager file(*conn, cvr, status);
    ASSERT_EQ(file.Open(), kLevelBenign);
    cvr.CONCEPTO = "0011";
    cvr.VARIABLE_ = "Vepa:CptoOficio";
    cvr.DATO = "TECMAN";
    ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
  }
  OpenWindow();
  EXPECT_EQ(module_->KORU.CPTO_OFICIO.value(), 1);
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  std::string own = Clip(hub_form_.OFICIO.value());
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0010"), "");
  EXPECT_EQ(Clip(hub_form_.OFICIO.value()), own);
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0011"), "");
  EXPECT_EQ(Clip(hub_form_.OFICIO.value()), "TECMAN");
}

TEST_F(WinNvnGenTest, CodeFieldsOpenTheirListsAndTheDimensionsAreChecked) {
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  // A liquidation date outside the period is only a warning; its bounds
  // are inside.
  screen_->ExpectMessage("Fecha no esta en rango", kButtonOk);
  EXPECT_EQ(screen_->Type("?A_NVN:F_P_LIQ", "15.12.2026"), "");
  ASSERT_EQ(screen_->Messages().size(), 1u);
  EXPECT_EQ(screen_->Messages()[0].caption, " Error de Grabacion");
  EXPECT_EQ(hub_form_.F_P_LIQ.value(), DateFromParts(12, 15, 2026));
  EXPECT_EQ(screen_->Type("?A_NVN:F_P_LIQ", "16.12.2026"), "");
  EXPECT_EQ(screen_->Type("?A_NVN:F_P_LIQ", "31.12.2026"), "");
  EXPECT_EQ(screen_->Messages().size(), 1u);
  // The loan of a loan concept, chosen in its list: instalment and its
  // associated concept come from the instalment the list leaves.
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0600"), "");
  choices_["Vepa:SLCMSP"] = {{"N_PRESTAMO", "PR-0003"}};
  choices_["COMUN:BRWOFI"] = {{"OFICIO", "CONTAD"}};
  EXPECT_EQ(screen_->Type("?A_NVN:N_PRESTAMO", "NADA"), "");
  EXPECT_EQ(Clip(hub_form_.N_PRESTAMO.value()), "PR-0003");
  // An unknown trade: the trade list.
  EXPECT_EQ(screen_->Type("?A_NVN:OFICIO", "ZZZ"), "");
  EXPECT_EQ(CallsOf("COMUN:BRWOFI").size(), 1u);
  EXPECT_EQ(Clip(hub_form_.OFICIO.value()), "CONTAD");
  // A cost centre is checked per company: unknown, its list opens and a
  // cancel keeps the focus; a known one is taken.
  EXPECT_EQ(screen_->Type("?A_NVN:CCOSTO", "9999"), "");
  EXPECT_EQ(CallsOf("YOVAN:BRWDTX").size(), 1u);
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:CCOSTO")->id());
  EXPECT_EQ(screen_->Type("?A_NVN:CCOSTO", "1110"), "");
  EXPECT_EQ(CallsOf("YOVAN:BRWDTX").size(), 1u);
  EXPECT_EQ(Clip(hub_form_.CCOSTO.value()), "1110");
  // A dimension kept in DTS: the structure-value list.
  EXPECT_EQ(screen_->Type("?A_NVN:DPTO", "NOPE"), "");
  EXPECT_EQ(CallsOf("YOVAN:BRWDTS").size(), 1u);
  // The labour table is checked; a value chosen fills only the labour;
  // plots have no table and take any text.
  choices_["COMUN:SLCWAD"] = {{"CODIGO", "LABOR"}, {"VALOR", "MAN"}};
  EXPECT_EQ(screen_->Type("?A_NVN:LABOR", "XX"), "");
  ASSERT_EQ(CallsOf("COMUN:SLCWAD").size(), 1u);
  EXPECT_EQ(CallsOf("COMUN:SLCWAD")[0].preset, "LABOR|XX|");
  EXPECT_EQ(Clip(hub_form_.LABOR.value()), "MAN");
  EXPECT_EQ(screen_->Type("?A_NVN:LABOR", "ENS"), "");
  EXPECT_EQ(screen_->Type("?A_NVN:SUERTE", "LOTE 7"), "");
  EXPECT_EQ(CallsOf("COMUN:SLCWAD").size(), 1u);
  EXPECT_EQ(Clip(hub_form_.LABOR.value()), "ENS");
  EXPECT_EQ(Clip(hub_form_.SUERTE.value()), "LOTE 7");
  EXPECT_EQ(Clip(hub_form_.EQUIPO.value()), "");
}

TEST_F(WinNvnGenTest, InsertRecordsNoveltyAfterNoveltyAndKeepsTheFormForTheNext) {
  auto last = std::stoi(Column("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'")[0]);
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  // No concept: a beep and nothing written.
  int beeps = screen_->beeps();
  EXPECT_EQ(screen_->Press("?Button15"), "");
  EXPECT_EQ(screen_->beeps(), beeps + 1);
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:CONCEPTO")->id());
  EXPECT_EQ(Column("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'")[0], std::to_string(last));

  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0011"), "");
  ASSERT_EQ(screen_->Type("?A_NVN:HORAS", "3.5"), "");
  ASSERT_EQ(screen_->Type("?A_NVN:CCOSTO", "1110"), "");  // typed: written as typed
  hub_form_.DIVISION = "";                                // left empty: the employee's
  EXPECT_EQ(screen_->Press("?Button15"), "");
  ASSERT_EQ(screen_->Type("?A_NVN:VALOR", "120"), "");
  EXPECT_EQ(screen_->Press("?Button15"), "");
  EXPECT_TRUE(screen_->Messages().empty());

  auto numbers =
      Column("SELECT NUMERO FROM NVN WHERE EMPLEADO = '1001' AND CONCEPTO = '0011' ORDER BY NUMERO");
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(std::stoi(numbers[0]), last + 1);
  EXPECT_EQ(std::stoi(numbers[1]), last + 2);
  std::string where = " FROM NVN WHERE NUMERO = " + numbers[0];
  EXPECT_EQ(Column("SELECT HORAS" + where)[0], "3.5");
  EXPECT_EQ(Column("SELECT ENVIO" + where)[0], "01");
  EXPECT_EQ(Column("SELECT CCOSTO" + where)[0], "1110");
  EXPECT_EQ(Column("SELECT DIVISION" + where)[0],
            Column("SELECT DIVISION FROM EMP WHERE EMPLEADO = '1001'")[0]);
  EXPECT_EQ(Column("SELECT DATO_EMP" + where)[0],
            Column("SELECT DATO_EMP FROM EMP WHERE EMPLEADO = '1001'")[0]);
  EXPECT_EQ(Column("SELECT COALESCE(OPERACION, 'null')" + where)[0], "");
  EXPECT_EQ(Column("SELECT F_NOVEDAD" + where), Column("SELECT F_P_LIQ" + where));
  // The second row took the value typed after the first insert; the amounts
  // were emptied in between.
  std::string second = " FROM NVN WHERE NUMERO = " + numbers[1];
  EXPECT_EQ(Column("SELECT HORAS" + second)[0], "0");
  EXPECT_EQ(Column("SELECT VALOR" + second)[0], "120");

  // The form after an insert: amounts and account blank, concept kept and
  // focused, the new row's consecutive shown, the rows listed.
  EXPECT_EQ(hub_form_.HORAS.value(), 0);
  EXPECT_EQ(hub_form_.VALOR.value(), 0);
  EXPECT_EQ(Clip(hub_form_.N_PRESTAMO.value()), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:CONCEPTO")), "0011");
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:CONCEPTO")->id());
  EXPECT_EQ(std::stoi(Clip(screen_->ValueOf("?A_NVN:NUMERO"))), last + 2);
  EXPECT_EQ(ListedConcepts(), StoredConcepts("1001"));

  // A typed novelty date is written as typed.
  hub_form_.F_NOVEDAD = DateFromParts(12, 18, 2026);
  EXPECT_EQ(screen_->Press("?Button15"), "");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN WHERE EMPLEADO = '1001' AND CONCEPTO = '0011' AND F_NOVEDAD = "
                   "F_P_LIQ")[0],
            "2");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN WHERE EMPLEADO = '1001' AND CONCEPTO = '0011'")[0], "3");
}

TEST_F(WinNvnGenTest, ALoanInstalmentGoesOnlyWithItsOwnLoanAndNeverToTheNextNovelty) {
  // The loan list leaves the loan chosen and its first instalment, whose
  // associated concept is 0700.
  module_->procedures().Register("Vepa:SLCMSP", [this](ThreadContext& t, const ProcedureArgs&) {
    calls_.push_back({"Vepa:SLCMSP", t.GlobalRequest, {}, ""});
    t.GlobalResponse = response::kCancelled;
    for (const auto& [table, key] : std::vector<std::pair<std::string, Choice>>{
             {"MSP", {{"N_PRESTAMO", "PR-0003"}}},
             {"LIB", {{"N_PRESTAMO", "PR-0003"}, {"CUOTA_P", "001"}}}}) {
      Record* buffer = module_->siblings().buffers().Find(t, table);
      if (!buffer) return;
      for (const auto& [field, value] : key) buffer->FindField(field)->SetText(value);
      FileManager file(*t.connection(), *buffer, t.errors());
      if (file.Open() != kLevelBenign || file.TryFetch(buffer->primary_key()) != kLevelBenign) return;
    }
    t.GlobalResponse = response::kCompleted;
  });
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1003"), "");
  struct Step {
    const char* name;
    const char* concept_code;
    const char* account;  // typed; "list": chosen with the button; "": none
    const char *cuota, *asociado, *operacion;
  };
  const Step steps[] = {
      {"the loan chosen in its list", "0600", "list", "001", "0700", "3"},
      {"the next novelty, of an ordinary concept", "0010", "", "", "", ""},
      {"another loan typed and found", "0600", "PR-0001", "", "", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", step.concept_code), "");
    if (std::string(step.account) == "list") {
      ASSERT_EQ(screen_->Press("?Button22"), "");
    } else if (*step.account) {
      ASSERT_EQ(screen_->Type("?A_NVN:N_PRESTAMO", step.account), "");
    }
    EXPECT_EQ(Clip(hub_form_.CUOTA_P.value()), step.cuota);
    EXPECT_EQ(Clip(hub_form_.CPTO_ASOC.value()), step.asociado);
    ASSERT_EQ(screen_->Type("?A_NVN:VALOR", "50"), "");
    ASSERT_EQ(screen_->Press("?Button15"), "");
    std::string where = " FROM NVN WHERE CNSNVN = (SELECT MAX(CNSNVN) FROM NVN)";
    EXPECT_EQ(Column("SELECT CONCEPTO" + where)[0], step.concept_code);
    EXPECT_EQ(Column("SELECT CUOTA_P" + where)[0], step.cuota);
    EXPECT_EQ(Column("SELECT CPTO_ASOC" + where)[0], step.asociado);
    EXPECT_EQ(Column("SELECT OPERACION" + where)[0], step.operacion);
  }
  EXPECT_EQ(CallsOf("Vepa:SLCMSP").size(), 1u);
}

TEST_F(WinNvnGenTest, AConceptMissingFromItsTableIsNeverWritten) {
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  const std::string rows = Column("SELECT COUNT(*) FROM NVN")[0];
  // The clerk closes the list the unknown concept opened and inserts.
  EXPECT_EQ(screen_->Type("?A_NVN:CONCEPTO", "9999"), "");
  ASSERT_EQ(CallsOf("JU2:SLCCPT").size(), 1u);
  ASSERT_EQ(screen_->Type("?A_NVN:HORAS", "2"), "");
  screen_->ExpectMessage("El concepto no existe: 9999", kButtonOk);
  EXPECT_EQ(screen_->Press("?Button15"), "");
  ASSERT_EQ(screen_->Messages().size(), 1u);
  EXPECT_EQ(screen_->Messages()[0].caption, "Revise");
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:CONCEPTO")->id());
  EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN")[0], rows);
  EXPECT_EQ(hub_form_.HORAS.value(), 2);
  // A concept of the table is written.
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0011"), "");
  EXPECT_EQ(screen_->Press("?Button15"), "");
  EXPECT_EQ(std::stoi(Column("SELECT COUNT(*) FROM NVN")[0]), std::stoi(rows) + 1);
}

TEST_F(WinNvnGenTest, AnInsertTheDatabaseRefusesIsReportedAndTheTypedRowIsKept) {
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0011"), "");
  ASSERT_EQ(screen_->Type("?A_NVN:HORAS", "4"), "");
  auto before = Column("SELECT COUNT(*) FROM NVN")[0];
  Sql("ALTER TABLE NVN RENAME COLUMN OBSERVACION TO OBS_OTRA");
  EXPECT_EQ(screen_->Press("?Button15"), "");
  // The clerk is told (and goes on working at the stop prompt).
  for (int i = 0; i < 3 && screen_->PendingMessage(); ++i) EXPECT_EQ(screen_->Answer(kButtonNo), "");
  ASSERT_FALSE(screen_->Messages().empty());
  Sql("ALTER TABLE NVN RENAME COLUMN OBS_OTRA TO OBSERVACION");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM NVN")[0], before);
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  EXPECT_EQ(hub_form_.HORAS.value(), 4);
  EXPECT_EQ(Clip(hub_form_.CONCEPTO.value()), "0011");
  // Once the table takes it again, the same press writes the row.
  EXPECT_EQ(screen_->Press("?Button15"), "");
  EXPECT_EQ(std::stoi(Column("SELECT COUNT(*) FROM NVN")[0]), std::stoi(before) + 1);
}

TEST_F(WinNvnGenTest, ChangeAndDeleteHandTheHighlightedNoveltyToTheForm) {
  OpenWindow();
  // An employee with one novelty in the period.
  const std::string employee = Column(
      "SELECT MIN(EMPLEADO) FROM (SELECT EMPLEADO FROM NVN WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND "
      "ANO = '2026' AND MES = '12' AND PERIODO = '02' GROUP BY EMPLEADO HAVING COUNT(*) = 1) ONE")[0];
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", employee), "");
  ASSERT_EQ(ListedConcepts(), StoredConcepts(employee));
  ASSERT_EQ(ListedConcepts().size(), 1u);
  std::string id = Column("SELECT CNSNVN FROM NVN WHERE EMPLEADO = '" + employee +
                          "' AND ANO = '2026' AND MES = '12' AND PERIODO = '02'")[0];
  EXPECT_EQ(screen_->Press("?Button16"), "");
  ASSERT_EQ(CallsOf("Vepa:FrmNVN").size(), 1u);
  EXPECT_EQ(CallsOf("Vepa:FrmNVN")[0].request, request::kChange);
  EXPECT_EQ(CallsOf("Vepa:FrmNVN")[0].preset, id);
  EXPECT_EQ(form_employee_, employee);
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:CONCEPTO")->id());
  // Deleting the only row empties the list and hides change and delete.
  EXPECT_EQ(screen_->Press("?Button17"), "");
  ASSERT_EQ(CallsOf("Vepa:FrmNVN").size(), 2u);
  EXPECT_EQ(CallsOf("Vepa:FrmNVN")[1].request, request::kDelete);
  EXPECT_EQ(CallsOf("Vepa:FrmNVN")[1].preset, id);
  EXPECT_TRUE(screen_->RowsOf("?LIST").empty());
  EXPECT_FALSE(Shown("?Button16"));
  EXPECT_FALSE(Shown("?Button17"));
  EXPECT_TRUE(Shown("?Button15"));
  EXPECT_TRUE(screen_->Find("?Button18")->disabled());
}

TEST_F(WinNvnGenTest, TheRowActionsFollowTheUsersRights) {
  struct Case {
    const char* name;
    int adi, mod, bor, veronly;
    bool insert, change, remove;
    int form_request;
  };
  const Case cases[] = {
      {"no flag: view only", 0, 0, 0, 0, false, true, true, request::kView},
      {"insert only", 1, 0, 0, 0, true, false, false, 0},
      {"change only", 0, 1, 0, 0, false, true, false, request::kChange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM ZDE WHERE SUJETO = 'NOMI' AND PROCESO = 'Vepa:WinNVNGen'");
    Sql("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) VALUES ('NOMINA', "
        "'NOMI', 'Vepa:WinNVNGen', " +
        std::to_string(c.adi) + ", " + std::to_string(c.mod) + ", " + std::to_string(c.bor) + ", " +
        std::to_string(c.veronly) + ")");
    calls_.clear();
    OpenWindow();
    ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
    EXPECT_EQ(Shown("?Button15"), c.insert);
    EXPECT_EQ(Shown("?Button16"), c.change);
    EXPECT_EQ(Shown("?Button17"), c.remove);
    if (c.form_request) {
      EXPECT_EQ(screen_->Press("?Button16"), "");
      ASSERT_EQ(CallsOf("Vepa:FrmNVN").size(), 1u);
      EXPECT_EQ(CallsOf("Vepa:FrmNVN")[0].request, c.form_request);
    }
    EXPECT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(WinNvnGenTest, PerControlSecurityHoldsThroughTheWindowsOwnShowing) {
  auto conn = db_.Connect();
  ErrorStatus status;
  ASSERT_TRUE(conn->Execute(
      "INSERT INTO ZSP (APLICACION, PROCESO, SEGURIDAD) VALUES ('NOMINA', 'Vepa:WinNVNGen', '1')"));
  ASSERT_TRUE(StoreSecurityCode(*conn, "NOMINA", "Vepa:WinNVNGen", "?Button18", "NOMI", "1D", status));
  ASSERT_TRUE(StoreSecurityCode(*conn, "NOMINA", "Vepa:WinNVNGen", "?Button15", "NOMI", "1", status));
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  ASSERT_FALSE(screen_->RowsOf("?LIST").empty());
  EXPECT_TRUE(screen_->Find("?Button18")->disabled());
  EXPECT_FALSE(Shown("?Button15"));
  EXPECT_TRUE(Shown("?Button16"));
}

TEST_F(WinNvnGenTest, TheQueryLeavesTheFormsEmployeeInHand) {
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  EXPECT_EQ(screen_->Press("?Button18"), "");
  ASSERT_EQ(CallsOf("Vepa:SlcNVNgen").size(), 1u);
  EXPECT_EQ(CallsOf("Vepa:SlcNVNgen")[0].request, 0);
  EXPECT_EQ(Clip(hub_emp_.EMPLEADO.value()), "1001");
  EXPECT_EQ(Clip(hub_emp_.TIPO_NOM.value()), "01");
}

TEST_F(WinNvnGenTest, ThePhotoOfTheEmployeeShowsWhenTheUserMaySeeIt) {
  Sql("UPDATE VSV SET VALOR = 'Emp:RutaFoto' WHERE IDVARIABLE = 'Emp:Foto' AND USUARIO = 'DEMO'");
  {
    auto conn = db_.Connect();
    ErrorStatus status;
    model::EMV emv;
    FileManager file(*conn, emv, status);
    ASSERT_EQ(file.Open(), kLevelBenign);
    emv.EMPLEADO = "1001";
    emv.VARIABLE = "Emp:RutaFoto";
    emv.VALOR = "fotos/1001.jpg";
    ASSERT_EQ(file.Insert(), kLevelBenign) << status.file_message();
  }
  OpenWindow();
  EXPECT_EQ(Clip(module_->GLO.FOTO_VER.value()), "S");
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  EXPECT_EQ(screen_->Find("?IMAGE1")->text, "fotos/1001.jpg");
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1002"), "");
  EXPECT_EQ(screen_->Find("?IMAGE1")->text, "");
  EXPECT_EQ(screen_->Press("?Close"), "");
  // A user who may not see photos gets none.
  Sql("UPDATE VSV SET VALOR = 'N' WHERE IDVARIABLE = 'Emp:FotoDEMO' AND USUARIO = 'DEMO'");
  OpenWindow();
  EXPECT_EQ(Clip(module_->GLO.FOTO_VER.value()), "N");
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  EXPECT_EQ(screen_->Find("?IMAGE1")->text, "");
}

TEST_F(WinNvnGenTest, ASecondOpeningShowsWhatTheFirstLeftUnderTheCurrentKeys) {
  OpenWindow(2);
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  ASSERT_EQ(screen_->Type("?A_NVN:CONCEPTO", "0011"), "");
  EXPECT_EQ(screen_->Press("?Close"), "");
  ASSERT_NE(screen_->FindWindow(kTitle), nullptr);
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:EMPLEADO")), "1001");
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:CONCEPTO")), "0011");
  EXPECT_EQ(ListedConcepts(), StoredConcepts("1001"));
  EXPECT_EQ(Clip(screen_->ValueOf("?LOC:EMPAPELLIDO_NOMBRE")), "");
  EXPECT_FALSE(Shown("?Button15"));
  EXPECT_EQ(screen_->Press("?Close"), "");
  EXPECT_EQ(responses_.size(), 2u);
}

TEST_F(WinNvnGenTest, WithAgreementsTheFormTakesTheHubsAgreementAndListsOnlyItsRows) {
  module_->GLO.IND_CONVENIO = "1";
  module_->GLO.CONVENIO = "C02";
  Sql("UPDATE NVN SET CONVENIO = 'C02' WHERE EMPLEADO = '1001' AND CONCEPTO = '0010'");
  OpenWindow();
  for (const char* label : {"?A_NVN:CONVENIO", "?Button26", "?A_NVN:CPTCONVENIO"}) EXPECT_TRUE(Shown(label));
  EXPECT_EQ(Clip(screen_->ValueOf("?A_NVN:CONVENIO")), "C02");
  // 1001 works under the staff pact: read as an agreement employee.
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1001"), "");
  EXPECT_TRUE(CallsOf("Koru:SlcEMPV").empty());
  EXPECT_EQ(ListedConcepts(), std::vector<std::string>{"1001/0010"});
  // 1002 has no row of the agreement: the agreement-employee list opens
  // with the form's agreement.
  module_->GLO.CONVENIO = "";
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1002"), "");
  ASSERT_EQ(CallsOf("Koru:SlcEMPV").size(), 1u);
  EXPECT_EQ(Clip(module_->GLO.CONVENIO.value()), "C02");
  // The concept button opens the agreement's concepts.
  EXPECT_EQ(screen_->Press("?Button10"), "");
  ASSERT_EQ(CallsOf("Koru:SlcCPT").size(), 1u);
  EXPECT_EQ(CallsOf("Koru:SlcCPT")[0].args, std::vector<std::string>{"C02"});
}

TEST_F(WinNvnGenTest, TheAgreementConsecutiveShowsWhenTheEmployeeHasOne) {
  // The plant payroll under its collective agreement: its first employees
  // have an agreement-employee consecutive.
  module_->GLO.CLASE_NOM = "02";
  module_->GLO.IND_CONVENIO = "1";
  module_->GLO.CONVENIO = "C01";
  OpenWindow();
  // The opening shows the whole agreement group; the employee decides.
  EXPECT_TRUE(Shown("?A_NVN:CNSEMPZ"));
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1050"), "");
  EXPECT_FALSE(Shown("?A_NVN:CNSEMPZ"));
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1033"), "");
  EXPECT_TRUE(Shown("?A_NVN:CNSEMPZ"));
  EXPECT_TRUE(Shown("?Button27"));
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1050"), "");
  EXPECT_FALSE(Shown("?A_NVN:CNSEMPZ"));
  // A consecutive that does not exist opens the consecutive list.
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1033"), "");
  EXPECT_EQ(screen_->Type("?A_NVN:CNSEMPZ", "999"), "");
  EXPECT_EQ(CallsOf("NEB1X:BRWEMPZ").size(), 1u);
  EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find("?A_NVN:CNSEMPZ")->id());
}

TEST_F(WinNvnGenTest, AFailedStatementStopsOnlyThisWindow) {
  module_->GLO.CLASE_NOM = "02";
  module_->GLO.IND_CONVENIO = "1";
  module_->GLO.CONVENIO = "C01";
  Sql("ALTER TABLE EMPZ RENAME COLUMN EMPLEADO TO EMPLEADO_OTRO");
  // At opening (the form's employee is blank, so both literals are empty)
  // the clerk goes on; on the next failure the clerk ends the window, and
  // the hub that opened it goes on.
  screen_->ExpectMessage("SELECT * FROM EMPZ  WHERE  EMPZ.CONVENIO = '' AND  EMPZ.EMPLEADO = ''", kButtonNo);
  OpenWindow();
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", "1033"), "");
  auto stop = screen_->PendingMessage();
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->icon, MessageIcon::kStop);
  EXPECT_EQ(stop->text.rfind(" ERROR ", 0), 0u) << stop->text;
  EXPECT_EQ(screen_->Answer(kButtonYes), "");
  EXPECT_EQ(screen_->FindWindow(kTitle), nullptr);
  EXPECT_EQ(responses_, std::vector<uint8_t>{response::kCancelled});
  Sql("ALTER TABLE EMPZ RENAME COLUMN EMPLEADO_OTRO TO EMPLEADO");
}

TEST_F(WinNvnGenTest, TheSelfServiceConditionIsNeverDroppedFromTheList) {
  // A clerk whose self-service rules restrict employees and concepts, with
  // the right to record in the fast entry.
  Sql("DELETE FROM ZDE WHERE SUJETO = 'CONS' AND PROCESO = 'Vepa:WinNVNGen'");
  Sql("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) VALUES ('NOMINA', "
      "'CONS', 'Vepa:WinNVNGen', 1, 1, 1, 0)");
  SignIn("CONSULTA", "CONS");
  std::string employee = Column("SELECT EMPLEADO FROM EMP WHERE CCOSTO = '1100' ORDER BY EMPLEADO")[0];
  OpenWindow();
  ASSERT_EQ(screen_->Type("?A_NVN:EMPLEADO", employee), "");
  std::vector<std::string> visible;
  for (const std::string& c : Column(
           "SELECT CONCEPTO FROM NVN WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = "
           "'12' AND PERIODO = '02' AND EMPLEADO = '" +
           employee + "' AND CONCEPTO IN ('0001', '0010', '0011', '0040', '0100') ORDER BY CONCEPTO"))
    visible.push_back(employee + "/" + c);
  EXPECT_EQ(ListedConcepts(), visible);
  EXPECT_LT(visible.size(), StoredConcepts(employee).size());
  // When the condition cannot be taken, the list stays empty with the
  // error (at each reload) rather than showing rows the clerk may not see;
  // the clerk goes on working.
  EXPECT_EQ(screen_->Press("?Close"), "");
  Sql("ALTER TABLE ASV RENAME TO ASV_OTRA");
  for (int i = 0; i < 6; ++i) screen_->ExpectMessage("Error de la base de datos en la tabla NVN", kButtonNo);
  size_t before = screen_->Messages().size();
  OpenWindow();
  EXPECT_EQ(screen_->Type("?A_NVN:EMPLEADO", employee), "");
  EXPECT_GE(screen_->Messages().size(), before + 2);
  EXPECT_TRUE(screen_->RowsOf("?LIST").empty());
  EXPECT_NE(screen_->FindWindow(kTitle), nullptr);
  Sql("ALTER TABLE ASV_OTRA RENAME TO ASV");
}

}  // namespace
}  // namespace koru
