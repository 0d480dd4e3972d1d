/*
 * Lists one employee's savings accounts and leaves the chosen one in the AHE buffer. Init checks
 * rights and opens the tables, then gives the shared balance list its key, columns and range; the
 * list calls DescribeRow for its rows to fill in the class description.
 */
#include "capture/slc_ahe.h"

#include "capture/slc_balance_list.h"
#include "model/ahe.h"
#include "model/che.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Consulta de Ahorro";
constexpr std::string_view kKey = "Vepa:SlcAHE";
constexpr std::string_view kDates = "Fechas";

class SlcAhe : public BalanceList {
 public:
  SlcAhe(Module& module, ThreadContext& thread)
      : BalanceList(module, thread, std::string(kTitle), std::string(kKey)) {}

  model::AHE& ahe() { return ahe_.buffer(); }

  int Init() override {
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;
    model::AHE& a = ahe();
    model::CHE& c = che_.buffer();
    // The rows are ranged on EMPLEADO and located by CPTO. Neither is a visible column, so both
    // are carried as hidden fields.
    return OpenList(ahe_.file(), a.AHELLAVE, a.EMPLEADO, a.CPTO,
                    {{"Numero del Ahorro", "", &a.N_AHORRO, "@s12"},
                     {"Clase", "", &a.CLASE_AHE, "@s4"},
                     {"Descripcion", "", &c.DESCRIPCION, "@s30"},
                     {"Fecha del Depósito", kDates, &a.F_DEPOSITO, "@d6."},
                     {"Fecha del último Ahorro", kDates, &a.F_ULT_AHOR, "@d6."},
                     {"Valor Cuota", "", &a.VR_CUOTA, "@n10", true},
                     {"Acumulado", "", &a.ACUMULADO, "@n12", true}},
                    {&a.CPTO, &a.EMPLEADO});
  }

  // The class's description, blank when the class has no row.
  void DescribeRow() override {
    model::CHE& c = che_.buffer();
    // Clearing first keeps the previous row's class out of the lookup; clearing again after a miss
    // also removes the class code just set.
    c.Clear();
    c.CLASE_AHE = ahe().CLASE_AHE.value();
    if (che_.file().TryFetch(c.CHELLAVE) != kLevelBenign) c.Clear();
  }

 private:
  ThreadTable<model::AHE> ahe_{tables_};
  ThreadTable<model::CHE> che_{tables_};
};

}  // namespace

void VepaSlcAHE(Module& module, ThreadContext& thread) {
  // The window's constructor dereferences the connection, so this test must come before the window
  // is built.
  if (!thread.connection()) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  SlcAhe window(module, thread);
  // AHE is the buffer put back when the list does not complete; CHE is not restored.
  RunBalanceList(thread, window, {&window.ahe()});
}

}  // namespace koru
