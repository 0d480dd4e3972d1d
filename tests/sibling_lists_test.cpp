// The sibling libraries' selection lists opened by name over the caller's
// buffer, and the procedures that belong to other modules of the suite.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "frame/process_log.h"
#include "model/catalog.h"
#include "platform/runtime/strings.h"
#include "platform/siblings/other_modules.h"
#include "platform/siblings/selection_list.h"

namespace koru {
namespace {

using Fields = std::map<std::string, std::string>;

// What the caller saw when the list returned.
struct Outcome {
  bool returned = false;
  uint8_t response = 0;
  Fields buffer;  // every field of the lent buffer, clipped
};

struct LookupCase {
  std::string list;
  std::vector<std::pair<std::string, Fields>> lent;  // the list's table first
  Fields globals;
  std::vector<std::string> start;      // leading cells of the row the list starts at
  Fields picked;                       // what the buffer holds after picking the next row
  std::vector<std::string> only = {};  // when given: the first column of every row
};

class SelectionListTest : public testing::ModuleFixture {
 protected:
  // Opens `list` with the select request from a caller that lends a buffer
  // of `table` holding `preset`, as a lookup of a window does.
  void OpenFromCaller(const std::string& list, const std::string& table, Fields preset,
                      ProcedureArgs args = {}) {
    OpenLending(list, {{table, preset}}, args);
  }
  // The same, lending besides the list's table (first) the other buffers a
  // caller holds, each with its values.
  void OpenLending(const std::string& list, std::vector<std::pair<std::string, Fields>> lent,
                   ProcedureArgs args = {}) {
    module_->procedures().Register(
        "Test:Caller", [this, list, lent, args](ThreadContext& t, const ProcedureArgs&) {
          std::vector<std::unique_ptr<Record>> buffers;
          std::vector<LentBuffers::Loan> loans;
          for (const auto& [table, preset] : lent) {
            buffers.push_back(model::NewTableRecord(table));
            for (const auto& [name, value] : preset) buffers.back()->FindField(name)->SetText(value);
            loans.push_back(module_->siblings().buffers().Lend(t, *buffers.back()));
          }
          t.GlobalRequest = request::kSelect;
          module_->procedures().Call(t, list, args);
          outcome_.returned = true;
          outcome_.response = t.GlobalResponse;
          for (Field* f : buffers.front()->fields()) outcome_.buffer[f->name()] = Clip(f->Text());
        });
    Open("Test:Caller");
  }
  // The rows of the open list, each cell without its padding.
  std::vector<std::vector<std::string>> Rows() {
    auto rows = screen_->RowsOf(kSelectionListControl);
    for (auto& row : rows)
      for (std::string& cell : row) cell = Clip(cell);
    return rows;
  }
  // The cells of the highlighted row of the open list.
  std::vector<std::string> Highlighted() {
    Control* list = screen_->Find(kSelectionListControl);
    if (!list || list->selected_row == 0) return {};
    return Rows().at(list->selected_row - 1);
  }
  size_t HighlightedRow() { return screen_->Find(kSelectionListControl)->selected_row; }
  // Opens the case's list lending its buffers, checks the row it starts at
  // (and every row, where the case names them), picks the next row and
  // checks what the caller's buffer holds then.
  void PickTheRowAfterTheStart(const LookupCase& c) {
    outcome_ = {};
    for (const auto& [name, value] : c.globals) module_->GLO.FindField(name)->SetText(value);
    OpenLending(c.list, c.lent);
    std::vector<std::string> start = Highlighted();
    ASSERT_GE(start.size(), c.start.size());
    EXPECT_EQ(std::vector<std::string>(start.begin(), start.begin() + c.start.size()), c.start);
    EXPECT_FALSE(screen_->Find(kSelectionSelectControl)->hidden());
    if (!c.only.empty()) {
      std::vector<std::string> first;
      for (const auto& row : Rows()) first.push_back(row.at(0));
      EXPECT_EQ(first, c.only);
    }
    ASSERT_EQ(screen_->Pick(kSelectionListControl, HighlightedRow() + 1), "");
    ASSERT_EQ(screen_->Press(kSelectionSelectControl), "");
    ASSERT_TRUE(outcome_.returned);
    EXPECT_EQ(outcome_.response, response::kCompleted);
    for (const auto& [name, value] : c.picked) EXPECT_EQ(outcome_.buffer[name], value) << name;
    for (const auto& [name, value] : c.globals) module_->GLO.FindField(name)->SetText("");
  }

  Outcome outcome_;
};

struct ListCase {
  std::string list, table;
  Fields preset;
  ProcedureArgs args;
  std::vector<std::string> start;  // leading cells of the row the list starts at
  Fields picked;                   // what the buffer holds after picking the next row
};

TEST_F(SelectionListTest, EachListStartsAtTheCallersKeyAndLeavesThePickedRowInItsBuffer) {
  module_->GLO.TIPO_NOM = "01";
  module_->GLO.CLASE_NOM = "02";
  const std::vector<ListCase> cases = {
      {"NOM:SLCNOM",
       "NOM",
       {{"TIPO_NOM", "01"}, {"CLASE_NOM", "02"}},
       {},
       {"01", "02"},
       {{"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}, {"DESCRIPCION", "Nómina Mensual de Dirección"}}},
      // The payroll comes from the context, whatever payroll the buffer held.
      {"NOM:SLCCPR",
       "CPR",
       {{"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}, {"ANO", "2026"}, {"MES", "06"}, {"PERIODO", "01"}},
       {},
       {"2026", "06", "01"},
       {{"TIPO_NOM", "01"}, {"CLASE_NOM", "02"}, {"ANO", "2026"}, {"MES", "06"}, {"PERIODO", "02"}}},
      // The payroll comes from the buffer itself.
      {"NOM:SLCCPRN",
       "CPR",
       {{"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}, {"ANO", "2025"}, {"MES", "03"}, {"PERIODO", "01"}},
       {},
       {"2025", "03", "01"},
       {{"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}, {"ANO", "2025"}, {"MES", "04"}, {"PERIODO", "01"}}},
      {"NOM:SLCENVN", "ENV", {{"ENVIO", "AU"}}, {}, {"AU"}, {{"ENVIO", "HO"}, {"AUTOMATICO", "N"}}},
      {"NEB1X:SLCCNVAB",
       "CNV",
       {{"CONVENIO", "C01"}},
       {"2026", "12", "02"},
       {"C01"},
       {{"CONVENIO", "C02"}, {"DESCRIPCION", "Pacto colectivo del personal administrativo"}}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.list);
    outcome_ = {};
    OpenFromCaller(c.list, c.table, c.preset, c.args);
    std::vector<std::string> start = Highlighted();
    ASSERT_GE(start.size(), c.start.size());
    EXPECT_EQ(std::vector<std::string>(start.begin(), start.begin() + c.start.size()), c.start);
    EXPECT_FALSE(screen_->Find(kSelectionSelectControl)->hidden());
    ASSERT_EQ(screen_->Pick(kSelectionListControl, HighlightedRow() + 1), "");
    ASSERT_EQ(screen_->Press(kSelectionSelectControl), "");
    ASSERT_TRUE(outcome_.returned);
    EXPECT_EQ(outcome_.response, response::kCompleted);
    for (const auto& [name, value] : c.picked) EXPECT_EQ(outcome_.buffer[name], value) << name;
  }
}

TEST_F(SelectionListTest, TheCaptureLookupsStartAtTheCallersKeyAndLeaveThePickedRow) {
  const std::vector<LookupCase> cases = {
      {"JU2:SLCCPT",
       {{"CPT", {{"CONCEPTO", "0500"}}}},
       {},
       {"0500", "Participación en utilidades"},
       {{"CONCEPTO", "0501"}, {"DESCRIPCION", "Utilidades por cargas familiares"}}},
      // The operative payroll's employees: a code before them starts at its first.
      {"JU2:SLCEMPN",
       {{"EMP", {{"EMPLEADO", "1001"}}}},
       {{"TIPO_NOM", "01"}, {"CLASE_NOM", "02"}},
       {"1033"},
       {{"EMPLEADO", "1034"}, {"TIPO_NOM", "01"}, {"CLASE_NOM", "02"}}},
      {"JU2:SLCEMP",
       {{"EMP", {{"EMPLEADO", "1056"}}}},
       {},
       {"1056"},
       {{"EMPLEADO", "1057"}, {"TIPO_NOM", "02"}}},
      // The rates against the payroll currency in the buffer.
      {"JU2:BRWMND",
       {{"MNDC", {{"MONEDA_NOM", "EUR"}, {"MONEDA", "USD"}}}},
       {},
       {"USD"},
       {{"MONEDA_NOM", "EUR"}, {"MONEDA", "USD"}, {"TASA", "0.93"}}},
      {"COMUN:BRWOFI",
       {{"OFI", {{"OFICIO", "GERENT"}}}},
       {},
       {"GERENT", "Gerente"},
       {{"OFICIO", "OPERAR"}, {"DESCRIPCION", "Operario"}}},
      // The general table whose code the caller preset.
      {"COMUN:SLCWAD",
       {{"WAD", {{"CODIGO", "LABOR"}, {"VALOR", "ENS"}}}, {"PLT", {{"CODIGO", "LABOR"}}}},
       {},
       {"LABOR", "ENS"},
       {{"CODIGO", "LABOR"}, {"VALOR", "MAN"}, {"DESCRIPCION", "Mantenimiento"}},
       {"LABOR", "LABOR", "LABOR"}},
      {"JA3:BRWTUR", {{"TUR", {{"TURNO", "T1"}}}}, {}, {"T1"}, {{"TURNO", "T2"}}},
      // The kind comes from GLO:INDICE, whatever kind the buffer held.
      {"YOVAN:BRWDTS",
       {{"DTS", {{"INDICE", "Nivel"}, {"CODIGO", "COM"}}}},
       {{"INDICE", "Division"}},
       {"Division", "COM"},
       {{"INDICE", "Division"}, {"CODIGO", "OPE"}},
       {"Division", "Division", "Division"}},
      // The company the caller preset, the kind of GLO:INDICE.
      {"YOVAN:BRWDTX",
       {{"DTX", {{"COMPANIA", "02"}, {"INDICE", "Ccosto"}, {"CODIGO", "1000"}}}},
       {{"INDICE", "Ccosto"}},
       {"02", "Ccosto", "1000"},
       {{"COMPANIA", "02"}, {"CODIGO", "3100"}, {"DESCRIPCION", "Producción"}},
       {"02", "02"}},
      // The children of the parent value in DTS, of the kind GLO:FILTRO_OTRO names.
      {"YOVAN:BRWDTUP",
       {{"DTUP", {{"CODIGOHIJO", "ADMFIN"}}}, {"DTS", {{"INDICE", "Division"}, {"CODIGO", "ADM"}}}},
       {{"FILTRO_OTRO", "INDICEHIJO = 'SubDivision'"}, {"CIAUSR", "01"}},
       {"ADMFIN", "SubDivision", "ADM", "Division"},
       {{"CODIGOHIJO", "ADMRH"}, {"CODIGOPAPA", "ADM"}, {"COMPANIA", "01"}},
       {"ADMFIN", "ADMRH"}},
      // Without a parent in DTS, the parent the caller left in DTUP.
      {"YOVAN:BRWDTUP",
       {{"DTUP",
         {{"COMPANIA", "01"},
          {"INDICEPAPA", "Depto"},
          {"CODIGOPAPA", "FIN"},
          {"INDICEHIJO", "Area"},
          {"CODIGOHIJO", "CONTA"}}}},
       {{"FILTRO_OTRO", "INDICEHIJO = 'Area'"}, {"CIAUSR", "01"}},
       {"CONTA", "Area", "FIN"},
       {{"CODIGOHIJO", "TESOR"}, {"CODIGOPAPA", "FIN"}},
       {"CONTA", "TESOR"}},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.list);
    PickTheRowAfterTheStart(c);
  }
}

TEST_F(SelectionListTest, TheListsOfTheRunsAndTransfersStartAtTheCallersKeyAndLeaveThePickedRow) {
  // Two rows of each table after every demo row, and rows the ranged lists
  // must leave out (another concept's association, another kind's policy).
  for (const char* insert : {
           "INSERT INTO ENV (ENVIO, DESCRIPCION, AUTOMATICO) VALUES ('Z1', 'Envío Z1', 'N'), ('Z2', 'Envío "
           "Z2', 'S')",
           "INSERT INTO AGR (AGRUPACION, DESCRIPCION) VALUES ('Z1', 'Grupo Z1'), ('Z2', 'Grupo Z2')",
           "INSERT INTO ASO (ASOCIACION, DESCRIPCION) VALUES ('Z1', 'Asociación Z1'), ('Z2', 'Asociación "
           "Z2')",
           "INSERT INTO TMT (COD_MOTIVO, MOTIVO) VALUES ('Z1', 'Motivo Z1'), ('Z2', 'Motivo Z2')",
           "INSERT INTO AGC (AGRUPACION, DESCRIPCION) VALUES ('Z1', 'Conceptos Z1'), ('Z2', 'Conceptos Z2')",
           "INSERT INTO REL (REL_LABORAL, DESCRIPCION) VALUES ('Z1', 'Relación Z1'), ('Z2', 'Relación Z2')",
           "INSERT INTO RSI (REL_SINDICAL, DESCRIPCION) VALUES ('Z1', 'Sindical Z1'), ('Z2', 'Sindical Z2')",
           "INSERT INTO CTB (TP_CONTR, DESCRIPCION) VALUES ('Z1', 'Contrato Z1'), ('Z2', 'Contrato Z2')",
           "INSERT INTO ASCP (ASOCIACION, CONCEPTO) VALUES ('Z1', 'Z001'), ('Z15', 'Z002'), ('Z2', 'Z001')",
           "INSERT INTO PLT (CODIGO, DESCRIPCION, TIPO) VALUES ('Z1', 'Política Z1', 'TZ'), "
           "('Z15', 'Política de otra clase', 'TY'), ('Z2', 'Política Z2', 'TZ')",
           "INSERT INTO DTR (INDICE, IND_CIA, DESCRIPCION) VALUES ('Z1', 0, 'Estructura Z1'), ('Z2', 1, "
           "'Estructura Z2')",
       })
    Sql(insert);
  const std::vector<LookupCase> cases = {
      {"NOM:SLCENVG",
       {{"ENV", {{"ENVIO", "Z1"}}}},
       {},
       {"Z1", "Envío Z1"},
       {{"ENVIO", "Z2"}, {"AUTOMATICO", "S"}}},
      {"JU2:BRWAGR",
       {{"AGR", {{"AGRUPACION", "Z1"}}}},
       {},
       {"Z1"},
       {{"AGRUPACION", "Z2"}, {"DESCRIPCION", "Grupo Z2"}}},
      {"JU2:BRWASO", {{"ASO", {{"ASOCIACION", "Z1"}}}}, {}, {"Z1"}, {{"ASOCIACION", "Z2"}}},
      {"JU2:BRWTMT",
       {{"TMT", {{"COD_MOTIVO", "Z1"}}}},
       {},
       {"Z1", "Motivo Z1"},
       {{"COD_MOTIVO", "Z2"}, {"MOTIVO", "Motivo Z2"}}},
      {"JU2:BRWAGC", {{"AGC", {{"AGRUPACION", "Z1"}}}}, {}, {"Z1"}, {{"AGRUPACION", "Z2"}}},
      {"COMUN:BRWREL", {{"REL", {{"REL_LABORAL", "Z1"}}}}, {}, {"Z1"}, {{"REL_LABORAL", "Z2"}}},
      {"COMUN:BRWRSI", {{"RSI", {{"REL_SINDICAL", "Z1"}}}}, {}, {"Z1"}, {{"REL_SINDICAL", "Z2"}}},
      {"WIDI:BRWCTB",
       {{"CTB", {{"TP_CONTR", "Z1"}}}},
       {},
       {"Z1"},
       {{"TP_CONTR", "Z2"}, {"DESCRIPCION", "Contrato Z2"}}},
      // The associations of the concept the caller preset.
      {"JA3:SLCASC",
       {{"ASCP", {{"CONCEPTO", "Z001"}, {"ASOCIACION", "Z1"}}}},
       {},
       {"Z1", "Z001"},
       {{"ASOCIACION", "Z2"}, {"CONCEPTO", "Z001"}},
       {"Z1", "Z2"}},
      // The policies of the kind in GLO:TIPOPLT, whatever kind the buffer held.
      {"FIRO:BRWPLT",
       {{"PLT", {{"CODIGO", "Z1"}, {"TIPO", "TY"}}}},
       {{"TIPOPLT", "TZ"}},
       {"Z1", "Política Z1"},
       {{"CODIGO", "Z2"}, {"TIPO", "TZ"}},
       {"Z1", "Z2"}},
      {"YOVAN:SLCDTR", {{"DTR", {{"INDICE", "Z1"}}}}, {}, {"Z1"}, {{"INDICE", "Z2"}, {"IND_CIA", "1"}}},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.list);
    PickTheRowAfterTheStart(c);
  }
}

TEST_F(SelectionListTest, TheAgreementConsecutivesAreTheEmployeesOfTheAgreement) {
  // The first plant employee with a consecutive.
  OpenFromCaller("NEB1X:BRWEMPZ", "EMPZ", {{"CONVENIO", "C01"}, {"EMPLEADO", "1033"}, {"CNSEMPZ", "999"}});
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "C01");
  EXPECT_EQ(rows[0][2], "1033");
  ASSERT_EQ(screen_->PickAndSelect(kSelectionListControl, 1), "");
  EXPECT_EQ(outcome_.response, response::kCompleted);
  EXPECT_NE(outcome_.buffer["CNSEMPZ"], "999");
  EXPECT_EQ(outcome_.buffer["EMPLEADO"], "1033");
}

TEST_F(SelectionListTest, TheEmployeeListsShowOnlyTheEmployeesTheUserMaySee) {
  // The query-only clerk sees the accounting cost centre's staff only.
  SignIn("CONSULTA", "CONS");
  OpenFromCaller("JU2:SLCEMP", "EMP", {});
  std::vector<std::string> codes;
  for (const auto& row : Rows()) codes.push_back(row.at(0));
  EXPECT_EQ(codes, (std::vector<std::string>{"1001", "1006", "1011", "1016", "1021", "1026", "1031"}));
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  // None of them is in the operative payroll.
  module_->GLO.TIPO_NOM = "01";
  module_->GLO.CLASE_NOM = "02";
  OpenFromCaller("JU2:SLCEMPN", "EMP", {});
  EXPECT_TRUE(Rows().empty());
  ASSERT_EQ(screen_->CloseTopWindow(), "");
}

TEST_F(SelectionListTest, TheConceptListShowsOnlyTheConceptsTheUserMaySee) {
  SignIn("CONSULTA", "CONS");
  OpenFromCaller("JU2:SLCCPT", "CPT", {});
  std::vector<std::string> codes;
  for (const auto& row : Rows()) codes.push_back(row.at(0));
  EXPECT_EQ(codes, (std::vector<std::string>{"0001", "0010", "0011", "0040", "0100"}));
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  // Rules that cannot be read hide every concept, from every clerk.
  SignIn("DEMO", "NOMI");
  auto conn = db_.Connect();
  ASSERT_TRUE(conn->Execute("ALTER TABLE ASV RENAME TO ASV_APARTE"));
  OpenFromCaller("JU2:SLCCPT", "CPT", {});
  EXPECT_TRUE(Rows().empty());
  ASSERT_EQ(screen_->CloseTopWindow(), "");
}

TEST_F(SelectionListTest, ARefusedSelfServiceFilterLeavesTheListEmptyNeverUnrestricted) {
  // Rules that cannot be read keep the condition, which the database then
  // refuses: the clerk is told and sees no employee at all.
  auto conn = db_.Connect();
  ASSERT_TRUE(conn->Execute("ALTER TABLE ASV RENAME TO ASV_APARTE"));
  screen_->ExpectMessage("EMP", kButtonNo);
  OpenFromCaller("JU2:SLCEMP", "EMP", {{"EMPLEADO", "1001"}});
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(screen_->Messages().empty());
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  EXPECT_EQ(outcome_.response, response::kCancelled);
  EXPECT_EQ(outcome_.buffer["EMPLEADO"], "1001");
}

TEST_F(SelectionListTest, ClosingAnswersCancelledAndLeavesTheBufferAsTheCallerLeftIt) {
  OpenFromCaller("NOM:SLCENVN", "ENV", {{"ENVIO", "02"}, {"DESCRIPCION", "lo que había"}});
  ASSERT_EQ(screen_->Pick(kSelectionListControl, 4), "");  // the buffer follows the highlight meanwhile
  ASSERT_EQ(screen_->Press(kSelectionCloseControl), "");
  ASSERT_TRUE(outcome_.returned);
  EXPECT_EQ(outcome_.response, response::kCancelled);
  EXPECT_EQ(outcome_.buffer["ENVIO"], "02");
  EXPECT_EQ(outcome_.buffer["DESCRIPCION"], "lo que había");

  outcome_ = {};
  OpenFromCaller("NOM:SLCNOM", "NOM", {{"TIPO_NOM", "02"}});
  ASSERT_EQ(screen_->CloseTopWindow(), "");
  EXPECT_EQ(outcome_.response, response::kCancelled);
  EXPECT_EQ(outcome_.buffer["TIPO_NOM"], "02");
  EXPECT_EQ(outcome_.buffer["CLASE_NOM"], "");
}

TEST_F(SelectionListTest, ThePeriodListShowsOnlyThePeriodsOfTheContextsPayroll) {
  module_->GLO.TIPO_NOM = "01";
  module_->GLO.CLASE_NOM = "02";
  // Its last period: the monthly payroll 02/01 follows it in key order.
  OpenFromCaller("NOM:SLCCPR", "CPR", {{"ANO", "2026"}, {"MES", "12"}, {"PERIODO", "02"}});
  auto rows = Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(HighlightedRow(), rows.size());
  ASSERT_EQ(screen_->SendFieldEvent(kSelectionListControl, event::kScrollBottom), "");
  rows = Rows();
  EXPECT_EQ(rows.back()[3], "2ª quincena de diciembre 2026");
  for (const auto& row : rows) EXPECT_NE(row[3].find("quincena"), std::string::npos) << row[3];
  // The first period is the payroll's own, not the one before it (01/01).
  ASSERT_EQ(screen_->SendFieldEvent(kSelectionListControl, event::kScrollTop), "");
  EXPECT_EQ(Highlighted()[3], "1ª quincena de enero 2025");
  ASSERT_EQ(screen_->PickAndSelect(kSelectionListControl, 1), "");
  EXPECT_EQ(outcome_.response, response::kCompleted);
  EXPECT_EQ(outcome_.buffer["TIPO_NOM"], "01");
  EXPECT_EQ(outcome_.buffer["CLASE_NOM"], "02");
  EXPECT_EQ(outcome_.buffer["ANO"], "2025");
}

TEST_F(SelectionListTest, TheAgreementListShowsThePeriodItIsAskedForAndHidesSelectWhenNotSelecting) {
  OpenFromCaller("NEB1X:SLCCNVAB", "CNV", {}, {"2026", "12", "02"});
  EXPECT_EQ(screen_->TopWindow()->title, "Selección de Convenios - Período 2026/12/02");
  ASSERT_EQ(screen_->CloseTopWindow(), "");

  // Opened by name without a lent buffer and without the select request.
  Open("NOM:SLCNOM");
  EXPECT_TRUE(screen_->Find(kSelectionSelectControl)->hidden());
  EXPECT_EQ(screen_->RowsOf(kSelectionListControl).size(), 3u);
  ASSERT_EQ(screen_->CloseTopWindow(), "");
}

TEST_F(SelectionListTest, AFilterOfTheDescriptionKeepsOnlyItsRows) {
  SelectionListSpec automatic{.procedure = "Test:SlcAuto",
                              .table = "ENV",
                              .title = "Envíos automáticos",
                              .key = "ENVLLAVE",
                              .columns = {{"ENV:ENVIO", "Envío", "@s2", 24}},
                              .filter = "AUTOMATICO = 'S'"};
  module_->procedures().Register("Test:SlcAuto",
                                 [this, &automatic](ThreadContext& t, const ProcedureArgs& a) {
                                   RunSelectionListByName(t, automatic, module_->siblings().buffers(), {}, a);
                                 });
  OpenFromCaller("Test:SlcAuto", "ENV", {{"ENVIO", "01"}});
  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"AU"}}));
  ASSERT_EQ(screen_->PickAndSelect(kSelectionListControl, 1), "");
  EXPECT_EQ(outcome_.buffer["ENVIO"], "AU");
}

TEST_F(SelectionListTest, ProceduresOfOtherModulesSayWhereTheyBelong) {
  for (std::string_view name : kOtherModuleProcedures) {
    std::string text = std::string(kOtherModuleText) + std::string(name);
    screen_->ExpectMessage(text, kButtonOk);
    Open(std::string(name));
    auto shown = screen_->Messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, text);
    EXPECT_EQ(shown.back().caption, "Atencion");
  }
  EXPECT_TRUE(screen_->WindowTitles().empty());
}

TEST(OtherModuleUnattendedTest, TheMessageBecomesALogLine) {
  testing::TestDatabase db;
  auto folder = std::filesystem::temp_directory_path() / ("koru_om_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    Module module(nullptr, db.location(), folder);
    module.procedures().Start(module.session(), "LOMPA:BRWBAT");
    ASSERT_TRUE(module.session().WaitIdle(20000));
    auto lines = ReadProcessLog(module.process_log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Esta opción pertenece a otro módulo de la suite: LOMPA:BRWBAT"),
              std::string::npos);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace koru
