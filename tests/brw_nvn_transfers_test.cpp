// The novelty browses of transfers and fees over the demo's open period and
// batch "01": the rows of the context, new rows numbered and filled by the
// employee cell, the period test of the liquidation date and its carry to
// the next row, the lookups of the concept, structure and trade cells, the
// refusal of rows whose employee or concept does not exist, the rights, a
// numbering failure, self-service rules that cannot be read, and the export
// of the whole list.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/file_bytes.h"
#include "fixtures/transfer_fixture.h"
#include "model/cad.h"
#include "model/emp.h"
#include "platform/classlib/edit_class.h"

namespace koru {
namespace {

constexpr std::string_view kFeeTitle = "Consulta de Novedades de Honorarios";
constexpr std::string_view kTransferTitle = "Consulta de Novedades de Traslados";
constexpr std::string_view kContext =
    "TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02' AND ENVIO = "
    "'01'";

class NoveltyBrowseTest : public testing::TransferFixture {
 protected:
  void SetUp() override {
    SetHubContext();
    // The employee list chooses `employee_`, or cancels when it is empty.
    module_->procedures().Register("JU2:SLCEMPN", [this](ThreadContext& t, const ProcedureArgs&) {
      calls_.push_back({"JU2:SLCEMPN", t.GlobalRequest, "", ""});
      t.GlobalResponse = response::kCancelled;
      auto* emp = dynamic_cast<model::EMP*>(module_->siblings().buffers().Find(t, "EMP"));
      if (employee_.empty() || !emp) return;
      emp->EMPLEADO = employee_;
      t.GlobalResponse = response::kCompleted;
    });
    // The grouping list leaves a row of the recording grouping.
    module_->procedures().Register("Kapu:BrwCAD", [this](ThreadContext& t, const ProcedureArgs&) {
      calls_.push_back({"Kapu:BrwCAD", t.GlobalRequest, "", ""});
      t.GlobalResponse = response::kCancelled;
      auto* cad = dynamic_cast<model::CAD*>(module_->siblings().buffers().Find(t, "CAD"));
      if (concept_.empty() || !cad) return;
      cad->AGRUPACION = "HEXT";
      cad->CONCEPTO = concept_;
      t.GlobalResponse = response::kCompleted;
    });
  }
  int Stored(const std::string& where = "1 = 1") {
    return std::stoi(
        Column("SELECT COUNT(*) FROM NVN WHERE " + std::string(kContext) + " AND " + where).at(0));
  }
  std::string Eip(const std::string& field) { return "?EIP:NVN:" + field; }
  // Tabs from the open cell to the cell of `field`, as the clerk does.
  void TabTo(const std::string& field) {
    const int target = screen_->Find(Eip(field))->id();
    for (int i = 0; i < 25; ++i) {
      Window* w = screen_->TopWindow();
      if (w->focus() == target) return;
      ASSERT_EQ(screen_->PressKey(key::kTab, w->Get(w->focus())->label()), "");
    }
    FAIL() << "no way to " << field;
  }
  // A novelty of the context with this employee and concept.
  void AddNovelty(const std::string& employee, const std::string& concept_code) {
    Sql("INSERT INTO NVN (TIPO_NOM, CLASE_NOM, NUMERO, ENVIO, ANO, MES, PERIODO, EMPLEADO, CONCEPTO, VALOR, "
        "F_P_LIQ, OPERACION) VALUES ('01', '01', 900, '01', '2026', '12', '02', '" +
        employee + "', '" + concept_code + "', 10, '2026-12-31', ' ')");
  }

  std::string employee_;
  std::string concept_;
};

TEST_F(NoveltyBrowseTest, ListsTheContextAndInsertsANumberedRowFilledByTheEmployee) {
  Open("Koru:BrwNVNDTRV");
  ASSERT_NE(screen_->FindWindow(kTransferTitle), nullptr);
  testing::CaptureFixture::ListRows rows = Page();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].size(), 18u);
  // By employee, then concept, within the period and batch; the name beside.
  std::vector<std::string> first =
      Column("SELECT EMPLEADO FROM NVN WHERE " + std::string(kContext) + " ORDER BY EMPLEADO, CONCEPTO");
  first.resize(rows.size());
  EXPECT_EQ(Column(rows, 0), first);
  EXPECT_EQ(rows[0][1], "García Sánchez José");

  const int before = Stored();
  const std::string last_number = Column("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'").at(0);
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->Type(Eip("EMPLEADO"), "1004"), "");
  EXPECT_EQ(screen_->ValueOf(Eip("CCOSTO")), "2100");
  EXPECT_EQ(screen_->ValueOf(Eip("DPTO")), "VEN");
  EXPECT_EQ(screen_->ValueOf(Eip("F_P_LIQ")), "31.12.2026");
  EXPECT_EQ(screen_->ValueOf(Eip("F_NOVEDAD")), "31.12.2026");
  ASSERT_EQ(screen_->PressKey(key::kTab, Eip("EMPLEADO")), "");
  ASSERT_EQ(screen_->Type(Eip("F_P_LIQ"), "20.12.2026"), "");
  ASSERT_EQ(screen_->PressKey(key::kTab, Eip("F_P_LIQ")), "");
  concept_ = "0020";
  ASSERT_EQ(screen_->Type(Eip("CONCEPTO"), "0020"), "");
  ASSERT_EQ(screen_->Type(Eip("VALOR"), "123.45"), "");
  ASSERT_EQ(screen_->PressKey(key::kEnter, Eip("VALOR")), "");
  ASSERT_EQ(Stored(), before + 1);
  const int number = std::stoi(last_number) + 1;
  EXPECT_EQ(
      Column("SELECT EMPLEADO || '/' || CONCEPTO || '/' || CCOSTO || '/' || F_P_LIQ || '/' || F_NOVEDAD "
             "FROM NVN WHERE NUMERO = " +
             std::to_string(number)),
      (std::vector<std::string>{"1004/0020/2100/2026-12-20/2026-12-31"}));

  // The next employee chosen gets the liquidation date of the row completed.
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->Type(Eip("EMPLEADO"), "1001"), "");
  EXPECT_EQ(screen_->ValueOf(Eip("F_P_LIQ")), "20.12.2026");
  EXPECT_EQ(screen_->ValueOf(Eip("F_NOVEDAD")), "31.12.2026");
  ASSERT_EQ(screen_->PressKey(key::kEsc, Eip("EMPLEADO")), "");
  EXPECT_EQ(Stored(), before + 1);
  // The abandoned row used its number up.
  EXPECT_EQ(Column("SELECT CONSECUTIVO FROM CNS WHERE MODULO = 'VEPA'").at(0), std::to_string(number + 1));
  ASSERT_EQ(screen_->Press("?Close"), "");
}

TEST_F(NoveltyBrowseTest, EveryRowShowsItsOwnEmployeesName) {
  // A row of an employee missing from EMP shows no name.
  AddNovelty("0000", "0010");
  auto expect_names = [&](const std::string& step) {
    SCOPED_TRACE(step);
    testing::CaptureFixture::ListRows rows = Page();
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
      std::vector<std::string> name =
          Column("SELECT APELLIDO || ' ' || NOMBRE FROM EMP WHERE EMPLEADO = '" + row[0] + "'");
      EXPECT_EQ(row[1], name.empty() ? "" : name[0]) << row[0];
    }
  };
  for (const char* browse : {"Koru:BrwNVNDTRV", "Koru:BrwNVNHON"}) {
    SCOPED_TRACE(browse);
    Open(browse);
    expect_names("first page");
    // The row changed in place is read again on its own.
    ASSERT_EQ(screen_->Press("?Change"), "");
    ASSERT_EQ(screen_->Type(Eip("HORAS"), "2.5"), "");
    ASSERT_EQ(screen_->PressKey(key::kEnter, Eip("HORAS")), "");
    expect_names("a row changed");
    ASSERT_EQ(screen_->SendFieldEvent("?Browse:1", event::kPageDown), "");
    expect_names("the next page");
    ASSERT_EQ(screen_->SendFieldEvent("?Browse:1", event::kScrollBottom), "");
    expect_names("the last page");
    ASSERT_EQ(screen_->Press("?Close"), "");
  }
}

TEST_F(NoveltyBrowseTest, TheLiquidationDateMustFallInsideThePeriod) {
  Open("Koru:BrwNVNHON");
  ASSERT_NE(screen_->FindWindow(kFeeTitle), nullptr);
  EXPECT_EQ(Page().at(0).size(), 20u);
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->Type(Eip("EMPLEADO"), "1001"), "");
  ASSERT_EQ(screen_->PressKey(key::kTab, Eip("EMPLEADO")), "");
  struct Case {
    const char* date;
    bool refused;
  };
  const Case cases[] = {
      {"15.12.2026", true}, {"01.01.2027", true}, {"16.12.2026", false}, {"31.12.2026", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const size_t messages = screen_->Messages().size();
    const int beeps = screen_->beeps();
    if (c.refused) screen_->ExpectMessage("Fecha no esta dentro del periodo seleccionado", kButtonOk);
    ASSERT_EQ(screen_->Type(Eip("F_P_LIQ"), c.date), "");
    ASSERT_EQ(screen_->PressKey(key::kTab, Eip("F_P_LIQ")), "");
    EXPECT_EQ(screen_->Messages().size(), messages + (c.refused ? 1 : 0));
    EXPECT_EQ(screen_->beeps(), beeps + (c.refused ? 1 : 0));
    EXPECT_EQ(screen_->ValueOf(Eip("F_P_LIQ")), c.date);
    // A refused date keeps the cell; an accepted one moves on to the concept.
    EXPECT_EQ(screen_->TopWindow()->focus(), screen_->Find(Eip(c.refused ? "F_P_LIQ" : "CONCEPTO"))->id());
    if (!c.refused) {
      ASSERT_EQ(screen_->PressKey(edit_key::kShiftTab, Eip("CONCEPTO")), "");
    }
  }
  // An empty date becomes the period's end.
  ASSERT_EQ(screen_->Type(Eip("F_P_LIQ"), ""), "");
  EXPECT_EQ(screen_->ValueOf(Eip("F_P_LIQ")), "31.12.2026");
  ASSERT_EQ(screen_->PressKey(key::kEsc, Eip("F_P_LIQ")), "");
}

TEST_F(NoveltyBrowseTest, TheLookupCellsOpenTheirListsOnlyForAnUnknownValue) {
  Open("Koru:BrwNVNHON");
  struct Case {
    const char* cell;
    const char* value;
    std::vector<std::string> lists;
  };
  // Cost centres are held per company in the demo, departments once; the
  // trade is a code of the trade table; the concept one of the recording
  // grouping.
  const Case cases[] = {{"CCOSTO", "1000", {}},   {"CCOSTO", "9999", {"YOVAN:BRWDTX"}},
                        {"DPTO", "FIN", {}},      {"DPTO", "XXX", {"YOVAN:BRWDTS"}},
                        {"OFICIO", "AUXADM", {}}, {"OFICIO", "ZZZ", {"COMUN:BRWOFI"}},
                        {"CONCEPTO", "0010", {}}, {"CONCEPTO", "0099", {"Kapu:BrwCAD"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cell) + " " + c.value);
    ASSERT_EQ(screen_->Press("?Change"), "");
    TabTo(c.cell);
    calls_.clear();
    ASSERT_EQ(screen_->Type(Eip(c.cell), c.value), "");
    EXPECT_EQ(ListsCalled(), c.lists);
    // A cancelled list leaves the typed value in the open cell.
    EXPECT_EQ(screen_->ValueOf(Eip(c.cell)), c.value);
    ASSERT_EQ(screen_->PressKey(key::kEsc, Eip(c.cell)), "");
  }
}

TEST_F(NoveltyBrowseTest, AConceptOrValueNeitherFoundNorChosenStandsAndTheClerkMovesOn) {
  // The fee concept is a concept, but not one of the recording grouping;
  // the department is no department. Each list is cancelled once, and the
  // clerk goes on past the cell and completes the row with what was typed.
  struct Case {
    const char* cell;
    const char* value;
    const char* next;  // the cell Tab goes on to
    const char* list;
  };
  const Case cases[] = {{"CONCEPTO", "0400", "HORAS", "Kapu:BrwCAD"},
                        {"DPTO", "XXX", "AREA", "YOVAN:BRWDTS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    AddNovelty("1002", "0010");
    Open("Koru:BrwNVNDTRV");
    ASSERT_EQ(screen_->Type("?NVN:EMPLEADO", "1002"), "");
    size_t at = 0;
    testing::CaptureFixture::ListRows rows = Page();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][0] == "1002") at = i + 1;
    ASSERT_GT(at, 0u);
    ASSERT_EQ(screen_->Pick("?Browse:1", at), "");
    ASSERT_EQ(screen_->Press("?Change"), "");
    TabTo(c.cell);
    calls_.clear();
    ASSERT_EQ(screen_->Type(Eip(c.cell), c.value), "");
    ASSERT_EQ(screen_->PressKey(key::kTab, Eip(c.cell)), "");
    EXPECT_EQ(ListsCalled(), std::vector<std::string>{c.list});
    Window* w = screen_->TopWindow();
    EXPECT_EQ(w->Get(w->focus())->label(), Eip(c.next));
    ASSERT_EQ(screen_->Type(Eip("VALOR"), "12.5"), "");
    ASSERT_EQ(screen_->PressKey(key::kEnter, Eip("VALOR")), "");
    EXPECT_EQ(Stored("NUMERO = 900 AND VALOR = 12.5 AND " + std::string(c.cell) + " = '" + c.value + "'"), 1);
    ASSERT_EQ(screen_->Press("?Close"), "");
    Sql("DELETE FROM NVN WHERE NUMERO = 900");
  }
}

TEST_F(NoveltyBrowseTest, ARowWhoseEmployeeOrConceptDoesNotExistIsNotCompleted) {
  struct Case {
    const char* employee;
    const char* concept_code;
    const char* told;
  };
  // The employee list answers with the code it was primed at.
  const Case cases[] = {{"0000", "0010", "El empleado no existe: 0000"},
                        {"1001", "9998", "El concepto no existe: 9998"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    AddNovelty(c.employee, c.concept_code);
    employee_ = c.employee;
    Open("Koru:BrwNVNDTRV");
    // The employee entry positions the list at the row.
    ASSERT_EQ(screen_->Type("?NVN:EMPLEADO", c.employee), "");
    testing::CaptureFixture::ListRows rows = Page();
    size_t at = 0;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][0] == c.employee && rows[i][3] == c.concept_code) at = i + 1;
    ASSERT_GT(at, 0u);
    ASSERT_EQ(screen_->Pick("?Browse:1", at), "");
    ASSERT_EQ(screen_->Press("?Change"), "");
    screen_->ExpectMessage(c.told, kButtonOk);
    ASSERT_EQ(screen_->PressKey(key::kEnter, Eip("EMPLEADO")), "");
    // Not written: the employee cell had set the recording date.
    EXPECT_EQ(Stored("NUMERO = 900 AND F_NOVEDAD IS NULL"), 1);
    EXPECT_NE(screen_->Find(Eip("EMPLEADO")), nullptr);
    EXPECT_FALSE(screen_->Find(Eip("EMPLEADO"))->hidden());
    ASSERT_EQ(screen_->PressKey(key::kEsc, Eip("EMPLEADO")), "");
    ASSERT_EQ(screen_->Press("?Close"), "");
    Sql("DELETE FROM NVN WHERE NUMERO = 900");
  }
}

TEST_F(NoveltyBrowseTest, ChangeAndDeleteInPlaceAndAListForViewingOnly) {
  Open("Koru:BrwNVNDTRV");
  const std::vector<std::string> first = Page().at(0);
  ASSERT_EQ(screen_->Press("?Change"), "");
  ASSERT_EQ(screen_->Type(Eip("HORAS"), "7.5"), "");
  ASSERT_EQ(screen_->PressKey(key::kEnter, Eip("HORAS")), "");
  EXPECT_EQ(Stored("EMPLEADO = '" + first[0] + "' AND CONCEPTO = '" + first[3] + "' AND HORAS = 7.5"), 1);
  const int before = Stored();
  ASSERT_EQ(screen_->Press("?Delete"), "");
  EXPECT_EQ(Stored(), before - 1);
  ASSERT_EQ(screen_->Press("?Close"), "");

  Sql("INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) "
      "VALUES ('NOMINA', 'CONS', 'Koru:BrwNVNHON', 0, 0, 0, 0)");
  SignIn("CONSULTA", "CONS");
  Open("Koru:BrwNVNHON");
  ASSERT_NE(screen_->FindWindow(kFeeTitle), nullptr);
  screen_->Press("?Insert");
  screen_->Press("?Change");
  screen_->Press("?Delete");
  const Control* cell = screen_->Find(Eip("EMPLEADO"));
  EXPECT_TRUE(!cell || cell->hidden());
  EXPECT_EQ(Stored(), before - 1);
}

TEST_F(NoveltyBrowseTest, ANumberingFailureIsToldAndStartsNoRow) {
  Open("Koru:BrwNVNHON");
  const int before = Stored();
  Sql("DROP TABLE CNS");
  screen_->ExpectMessage("No se pudo tomar el número de la novedad", kButtonOk);
  ASSERT_EQ(screen_->Press("?Insert"), "");
  EXPECT_EQ(screen_->Messages().size(), 1u);
  const Control* cell = screen_->Find(Eip("EMPLEADO"));
  EXPECT_TRUE(!cell || cell->hidden());
  EXPECT_EQ(Stored(), before);
  EXPECT_NE(screen_->FindWindow(kFeeTitle), nullptr);
}

TEST_F(NoveltyBrowseTest, SelfServiceRulesThatCannotBeReadShowNoRow) {
  Sql("DROP TABLE ASV");
  Open("Koru:BrwNVNDTRV");
  ASSERT_NE(screen_->FindWindow(kTransferTitle), nullptr);
  EXPECT_TRUE(Page().empty());
}

TEST_F(NoveltyBrowseTest, ExportWritesEveryNoveltyOfTheContextUnderTheListHeadingsInTheTabOrder) {
  // More rows than a page, and a fee novelty with its contract and subject.
  for (int i = 0; i < 30; ++i) AddNovelty(std::to_string(1001 + i), "0700");
  Sql("UPDATE NVN SET N_PRESTAMO = 'C-77', CNSEMPZ = 3, HORAS = 1.5 WHERE " + std::string(kContext) +
      " AND EMPLEADO = '1002' AND CONCEPTO = '0700'");
  const std::string lead =
      "Empleado;Apellidos   Nombre;del Periodo;Cpto;Horas;Valor;Centro de Costo;Ubicacion Geografica;Oficio;"
      "Departamento;Area;Grupo;Subgrupo;Seccion;Sucursal;Proyecto;";
  const std::string trail = "Grabación;Envío";
  const std::string hours = R"(Horas" longitud="\d+" picture="@n-9\.2)";
  struct Case {
    const char* key;
    const char* tab;  // the tab shown when exporting
    std::string headings;
    size_t sorted_column;               // the column the tab orders by
    const char* sorted_by;              // the same in the table
    std::string fee_row;                // the cells of 1002/0700 after the value
    std::vector<std::string> pictures;  // title" longitud="..." picture="... of the XML export
  };
  const Case cases[] = {
      {"Koru:BrwNVNDTRV",
       "?Tab:1",
       lead + trail,
       0,
       "EMPLEADO",
       "",
       {hours, R"(Grabación" longitud="\d+" picture="@d6\.)"}},
      {"Koru:BrwNVNHON",
       "?Tab:2",
       lead + "Contrato;Asignatura;" + trail,
       3,
       "CONCEPTO",
       "C-77;3",
       {hours, R"(Asignatura" longitud="\d+" picture="@n-14)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Open(c.key);
    ASSERT_EQ(screen_->ChooseTab(c.tab), "");
    const size_t page = Page().size();
    ASSERT_LT(page, static_cast<size_t>(Stored()));
    ASSERT_EQ(screen_->Press("?EvoExportar"), "");
    ASSERT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
    ASSERT_EQ(screen_->Press("?OK"), "");
    const std::filesystem::path file = folder_ / (std::string(c.key).replace(4, 1, "_") + ".txt");
    std::istringstream text(testing::FileBytes(file));
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> cells;
      std::istringstream split(line);
      for (std::string cell; std::getline(split, cell, ';');) cells.push_back(Clip(cell));
      lines.push_back(cells);
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(Stored()) + 1) << "no export file " << file;
    std::string headings;
    for (const std::string& h : lines[0]) headings += (headings.empty() ? "" : ";") + h;
    EXPECT_EQ(headings, c.headings);

    // Every row in the tab's order, each with its own employee's name.
    std::vector<std::string> sorted,
        expected = Column("SELECT " + std::string(c.sorted_by) + " FROM NVN WHERE " + std::string(kContext) +
                          " ORDER BY " + c.sorted_by);
    for (size_t i = 1; i < lines.size(); ++i) sorted.push_back(lines[i].at(c.sorted_column));
    EXPECT_EQ(sorted, expected);
    bool found = false;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string>& row = lines[i];
      if (row.at(0) != "1002" || row.at(3) != "0700") continue;
      found = true;
      EXPECT_EQ(row.at(1), "Jiménez Romero María");
      EXPECT_EQ(row.at(4), "1.5");
      if (!c.fee_row.empty()) {
        EXPECT_EQ(row.at(16) + ";" + row.at(17), c.fee_row);
      }
      EXPECT_EQ(row.size(), lines[0].size());
    }
    EXPECT_TRUE(found);
    // The columns go with the list's own pictures.
    ASSERT_EQ(screen_->Press("?EvoExportar"), "");
    ASSERT_EQ(screen_->Type("?EXP:FORMATO", "XML"), "");
    ASSERT_EQ(screen_->Press("?OK"), "");
    std::filesystem::path xml = file;
    xml.replace_extension(".xml");
    const std::string described = testing::FileBytes(xml);
    for (const std::string& column : c.pictures)
      EXPECT_TRUE(std::regex_search(described, std::regex("titulo=\"" + column + "\"/>"))) << column;
    // The list is still open and paged again.
    EXPECT_EQ(Page().size(), page);
    ASSERT_EQ(screen_->Press("?Close"), "");
    std::filesystem::remove(file);
    std::filesystem::remove(xml);
  }
}

}  // namespace
}  // namespace koru
