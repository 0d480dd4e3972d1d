// The criteria windows of transfers and fees: the queue they seed or keep,
// the criterion edited from the list and sorted by priority, the conditions
// and the order built from the chosen rows, and the log around the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/criteria_window_fixture.h"

namespace koru {
namespace {

constexpr const char* kTransfers = "Koru:WinClaDTRV";
constexpr const char* kFees = "Koru:WinClaHon";
constexpr const char* kFeeBase = " EMPM.ACUM_PAG < EMPM.VALOR * EMPM.HORAS AND  EMPM.TIPO = 'A'";

class CriteriaWindowsTest : public testing::CriteriaWindowFixture {};

TEST_F(CriteriaWindowsTest, TheQueueIsSeededWhenItIsEmptyOrNamesColumnsTheWindowCannotRead) {
  struct Case {
    const char* window;
    std::vector<testing::QueuedCriterion> left;  // what an earlier window left
    std::string first, last;                     // the queue's rows after the opening
    size_t rows;
  };
  const std::vector<Case> cases = {
      {kTransfers, {}, "Empleado EMP.EMPLEADO 0", "Producto EMP.PRODUCTO 0", 21},
      {kFees, {}, "Empleado EMPM.EMPLEADO 0", "Asignatura EMPM.ASIGNATRURA 0", 7},
      // Kept: the fee statement reads the employee's columns too.
      {kFees,
       {{3, "Area", "EMP.AREA", "A1"}, {0, "Nomina", "EMP.TIPO_NOM||EMP.CLASE_NOM", ""}},
       "Area EMP.AREA 3",
       "Nomina EMP.TIPO_NOM||EMP.CLASE_NOM 0",
       2},
      {kTransfers, {{2, "Area", "EMP.AREA", "A1"}}, "Area EMP.AREA 2", "Area EMP.AREA 2", 1},
      // Seeded again: the contracts' or the novelties' columns.
      {kTransfers,
       {{1, "CCosto", "EMPM.CCOSTO", "1200"}},
       "Empleado EMP.EMPLEADO 0",
       "Producto EMP.PRODUCTO 0",
       21},
      {kFees,
       {{1, "CCosto", "NVN.CCOSTO", "1200"}},
       "Empleado EMPM.EMPLEADO 0",
       "Asignatura EMPM.ASIGNATRURA 0",
       7},
      {kTransfers,
       {{0, "CCosto", "EMP.CCOSTO", ""}, {0, "Nada", "", ""}},
       "Empleado EMP.EMPLEADO 0",
       "Producto EMP.PRODUCTO 0",
       21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + std::to_string(c.left.size()));
    FillQueue(c.left);
    Open(c.window);
    std::vector<std::string> queued = Queued();
    ASSERT_EQ(queued.size(), c.rows);
    EXPECT_EQ(queued.front(), c.first);
    EXPECT_EQ(queued.back(), c.last);
    EXPECT_EQ(screen_->RowsOf("?LIST1").size(), c.rows);
    ASSERT_EQ(screen_->Press("?CANCEL"), "");
    EXPECT_TRUE(browsed_.empty());
  }
}

TEST_F(CriteriaWindowsTest, TheChosenRowsGiveTheConditionsAndTheOrder) {
  struct Case {
    const char* window;
    std::vector<testing::QueuedCriterion> queue;  // sorted by priority, as the window keeps it
    std::string filtrado, filtro_dtrv, orden;
  };
  const std::vector<Case> cases = {
      {kTransfers, {{0, "CCosto", "EMP.CCOSTO", "1200"}}, "", "", ""},
      // The value keeps its case; only the column is upper-cased. The
      // order is the column of the last chosen row, as it is written.
      {kTransfers,
       {{2, "CCosto", "EMP.CCOSTO", "1200"},
        {1, "Empleado", "emp.empleado", "abc"},
        {0, "Area", "EMP.AREA", "x"}},
       "EMP.CCOSTO = '1200' AND EMP.EMPLEADO = 'abc'",
       "  (DTRV.INDICE   = 'Ccosto' AND DTRV.DATOINDICEA = '1200')",
       "emp.empleado"},
      {kTransfers,
       {{4, "Area", "EMP.AREA", "adm"},
        {3, "RelLaboral", "EMP.REL_LABORAL", "LAB"},
        {2, "depto", "EMP.DPTO", "O'Neil"},
        {1, "Nomina", "EMP.TIPO_NOM||EMP.CLASE_NOM", "0101"}},
       "EMP.AREA = 'adm' AND EMP.REL_LABORAL = 'LAB' AND EMP.DPTO = 'O''Neil' AND "
       "EMP.TIPO_NOM||EMP.CLASE_NOM = "
       "'0101'",
       "  (DTRV.INDICE   = 'Area' AND DTRV.DATOINDICEA = 'adm') OR   (DTRV.INDICE   = 'Depto' AND "
       "DTRV.DATOINDICEA = 'O''Neil')",
       "EMP.TIPO_NOM||EMP.CLASE_NOM"},
      {kFees, {{0, "Asignatura", "EMPM.ASIGNATRURA", ""}}, Clip(kFeeBase), "", ""},
      {kFees,
       {{2, "CCosto", "EMPM.CCOSTO", "1200"}, {1, "Asignatura", "EMPM.ASIGNATRURA", "Matemáticas"}},
       std::string(kFeeBase) + " AND EMPM.CCOSTO = '1200' AND EMPM.ASIGNATRURA = 'Matemáticas'",
       "",
       "EMPM.ASIGNATRURA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.filtrado);
    FillQueue(c.queue);
    module_->QLOC_BUFFER.EMPLEADO = "1001";
    module_->QLOC.Add();
    module_->KORU.FILTRO_DTRV = "left by an earlier run";
    browsed_.clear();
    RunCriteria(c.window, c.orden.empty());
    ASSERT_EQ(browsed_.size(), 1u);
    EXPECT_EQ(browsed_[0].filtrado, c.filtrado);
    EXPECT_EQ(browsed_[0].filtro_dtrv, c.filtro_dtrv);
    EXPECT_EQ(browsed_[0].orden, c.orden);
    EXPECT_EQ(browsed_[0].qloc_rows, 0u);
    EXPECT_EQ(screen_->WindowTitles(), std::vector<std::string>{});
  }
}

TEST_F(CriteriaWindowsTest, ACriterionEditedFromTheListTakesItsPlaceByPriority) {
  FillQueue(
      {{0, "Empleado", "EMP.EMPLEADO", ""}, {0, "Area", "EMP.AREA", ""}, {0, "Tercero", "EMP.TERCERO", ""}});
  Open(kTransfers);
  ASSERT_EQ(screen_->Pick("?LIST1", 1), "");
  ASSERT_EQ(screen_->Press("?BUTTON2"), "");
  ASSERT_NE(screen_->FindWindow("Asignar Clasificacion"), nullptr);
  ASSERT_EQ(screen_->Type("?QCL:CNS", "1"), "");
  ASSERT_EQ(screen_->Type("?QCL:DESDE", "1003"), "");
  ASSERT_EQ(screen_->Press("?BUTTON2"), "");
  ASSERT_EQ(screen_->Pick("?LIST1", 3), "");
  ASSERT_EQ(screen_->Press("?BUTTON2"), "");
  ASSERT_EQ(screen_->Type("?QCL:CNS", "2"), "");
  ASSERT_EQ(screen_->Type("?QCL:DESDE", "t9"), "");
  ASSERT_EQ(screen_->Press("?BUTTON2"), "");
  EXPECT_EQ(Queued(), (std::vector<std::string>{"Tercero EMP.TERCERO 2", "Empleado EMP.EMPLEADO 1",
                                                "Area EMP.AREA 0"}));
  std::vector<std::vector<std::string>> shown = screen_->RowsOf("?LIST1");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(Trim(shown[0][0]), "2");
  EXPECT_EQ(Clip(shown[0][2]), "t9");
  EXPECT_EQ(Clip(shown[0][5]), "Tercero");

  // "Cancelar": no run, and the choices wait for the next opening.
  ASSERT_EQ(screen_->Press("?CANCEL"), "");
  EXPECT_TRUE(browsed_.empty());
  Open(kTransfers);
  EXPECT_EQ(Clip(screen_->RowsOf("?LIST1")[1][2]), "1003");
  ASSERT_EQ(screen_->Press("?BUTTON3"), "");
  ASSERT_EQ(browsed_.size(), 1u);
  EXPECT_EQ(browsed_[0].filtrado, "EMP.TERCERO = 't9' AND EMP.EMPLEADO = '1003'");
  EXPECT_EQ(browsed_[0].filtro_dtrv, "  (DTRV.INDICE   = 'Tercero' AND DTRV.DATOINDICEA = 't9')");
  EXPECT_EQ(browsed_[0].orden, "EMP.EMPLEADO");
}

TEST_F(CriteriaWindowsTest, TheLogIsHeadedAndShownOnlyWhenTheRunAddedToIt) {
  // The transfer browse adds nothing: the log ends empty and nothing opens.
  FillQueue({});
  RunCriteria(kTransfers, true);
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(screen_->OpenedFiles().empty());

  // The fee run adds its lines after the header, and the log is shown.
  module_->GLO.EMPRESA = "Empresa de Demostración   ";
  RunCriteria(kFees, true);
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].rfind("Para el proceso de Grabacion de novedades para honorarios ", 0), 0u);
  EXPECT_EQ(log[0].size(),
            std::string("Para el proceso de Grabacion de novedades para honorarios ").size() + 10);
  EXPECT_EQ(log[1], "        El Usuario DEMO De la Empresa Empresa de Demostración");
  EXPECT_EQ(screen_->OpenedFiles().size(), 1u);
}

}  // namespace
}  // namespace koru
