/*
 * Lists the aids of one employee and leaves the chosen one in the AXE buffer. The derived window
 * supplies the table, key, columns and description lookup, while the shared balance list builds
 * the controls, runs the browse and applies security. Rights are checked before the tables are
 * opened, and the tables must be open before OpenList.
 */
#include "capture/slc_axe.h"

#include "capture/slc_balance_list.h"
#include "model/axe.h"
#include "model/axt.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Consulta de Auxilios";
constexpr std::string_view kKey = "vepa:SLCaxE";
constexpr std::string_view kDates = "Fechas";

class SlcAxe : public BalanceList {
 public:
  SlcAxe(Module& module, ThreadContext& thread)
      : BalanceList(module, thread, std::string(kTitle), std::string(kKey)) {}

  model::AXE& axe() { return axe_.buffer(); }

  int Init() override {
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;
    model::AXE& a = axe();
    model::AXT& t = axt_.buffer();
    // The range is on EMPLEADO and the locator on AUXILIO. AUXILIO is already a visible column, so
    // EMPLEADO is the one hidden field.
    return OpenList(axe_.file(), a.AXELLAVE1, a.EMPLEADO, a.AUXILIO,
                    {{"Nro Auxilio", "", &a.N_AUXILIO, "@s12"},
                     {"Auxilio", "", &a.AUXILIO, "@s2"},
                     {"Descripción", "", &t.DESCRIPCION, "@s30"},
                     {"Fecha Inicio", kDates, &a.F_INI, "@d6."},
                     {"Fecha Finalización", kDates, &a.F_FIN, "@d6."},
                     {"Cuota Auxilio", "", &a.CUOTA, "@n15.2", true},
                     {"Monto Auxilio", "", &a.MONTO, "@n15.2", true},
                     {"Acumulado Pagado", "", &a.ACUMULADO, "@n15.2", true}},
                    {&a.EMPLEADO});
  }

  // The aid type's description, blank when the type has no row.
  void DescribeRow() override {
    // The AXT buffer is reused from row to row, so it is emptied before the key is set; a type
    // without a row then cannot show the previous description.
    model::AXT& t = axt_.buffer();
    t.Clear();
    t.AUXILIO = axe().AUXILIO.value();
    if (axt_.file().TryFetch(t.AXTLLAVE) != kLevelBenign) t.Clear();
  }

 private:
  ThreadTable<model::AXE> axe_{tables_};
  ThreadTable<model::AXT> axt_{tables_};
};

}  // namespace

void VepaSLCaxE(Module& module, ThreadContext& thread) {
  // Without a connection the call ends as cancelled, before the constructor would dereference the
  // null pointer.
  if (!thread.connection()) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  SlcAxe window(module, thread);
  // On an answer other than completed, the AXE buffer goes back to what the caller had in it.
  RunBalanceList(thread, window, {&window.axe()});
}

}  // namespace koru
