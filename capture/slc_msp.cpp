/*
 * Builds the loan list on top of BalanceList and hangs a second list, the instalments, from it.
 * Init checks the rights, opens the tables and hands the loan key and columns to OpenList; the
 * overrides AddControls and AddLists contribute the sheet, tab and browse of the instalments. The
 * instalment browse takes its range from the loan buffer, so that buffer is the state that ties
 * the two lists together. Both buffers are handed to RunBalanceList along with the window.
 */
#include "capture/slc_msp.h"

#include "capture/slc_balance_list.h"
#include "model/lib.h"
#include "model/msp.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Consulta de Prestamos";
constexpr std::string_view kKey = "vepa:SLCMSP";
constexpr std::string_view kDates = "Fechas";
constexpr std::string_view kInstalmentSheet = "?Sheet2";
constexpr std::string_view kInstalmentTab = "?Sheet2:Tab1";
constexpr std::string_view kInstalmentList = "?List";

// Each string is declared one longer than its picture shows, CUOTA_P 4 for @s3 and CONCEPTO 5 for
// @s4. The declaration order gives the field numbers used in AddControls: FECHA is 2 and VALOR 4,
// while N_PRESTAMO, at 7, has no column.
struct InstalmentRow : FieldGroup {
  InstalmentRow() : FieldGroup("QLIB") {}
  CStringField CUOTA_P{this, "CUOTA_P", 4};
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  DateField FECHA{this, "FECHA"};
  CStringField TP_ASOC{this, "TP_ASOC", 2};
  RealField VALOR{this, "VALOR"};
  RealField ACUM_PAG{this, "ACUM_PAG"};
  CStringField CPTO_ASOC{this, "CPTO_ASOC", 5};
  CStringField N_PRESTAMO{this, "N_PRESTAMO", 13};
};

class SlcMsp : public BalanceList {
 public:
  SlcMsp(Module& module, ThreadContext& thread)
      : BalanceList(module, thread, std::string(kTitle), std::string(kKey)), instalments_(*this) {}

  model::MSP& msp() { return msp_.buffer(); }
  model::LIB& lib() { return lib_.buffer(); }

  int Init() override {
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    if (OpenTables(tables_) != kLevelBenign) return kLevelFatal;
    model::MSP& m = msp();
    return OpenList(msp_.file(), m.MSPLLAVE1, m.EMPLEADO, m.CLASE_PRE,
                    {{"Número", "", &m.N_PRESTAMO, "@s12"},
                     {"Descripción", "", &m.DESCRIPCION, "@s30"},
                     {"Solicitud", kDates, &m.F_PRESTAMO, "@d6."},
                     {"Aprobación", kDates, &m.F_APROBADO, "@d6."},
                     {"Iniciación", kDates, &m.F_INICIO, "@d6."},
                     {"Clase", "", &m.CLASE_PRE, "@S4"},
                     {"Valor", "", &m.VALOR, "@n-12", true},
                     {"Monto Total", "", &m.MONTO_T, "@n12", true}},
                    {&m.EMPLEADO});
  }

 protected:
  void AddControls() override {
    Window& w = window();
    Control& sheet = w.Add(ControlKind::kSheet, std::string(kInstalmentSheet));
    Control& tab = w.Add(ControlKind::kTab, std::string(kInstalmentTab), sheet.id());
    tab.text = "Libranzas";
    Control& list = w.Add(ControlKind::kList, std::string(kInstalmentList), tab.id());
    list.columns = {ListColumn{"Cuota", "", 0, "@s3"},
                    ListColumn{"Concepto", "", 1, "@s4"},
                    ListColumn{"Fecha de Deducción", "", 2, "@d6."},
                    ListColumn{"Tipo de Asociación", "", 3, "@s1"},
                    ListColumn{"Cuota", "", 4, "@n12", 0, Alignment::kRight},
                    ListColumn{"Valor Pagado", "", 5, "@n12", 0, Alignment::kRight},
                    ListColumn{"Concepto Asociado", "", 6, "@s4"}};
  }

  // The instalments of the highlighted loan: the list follows the loan
  // buffer, so it reloads whenever another loan is highlighted.
  void AddLists() override {
    model::LIB& l = lib();
    instalments_.Init(kInstalmentList, instalment_queue_, lib_.file());
    for (size_t i = 0; i < instalment_row_.fields().size(); ++i) {
      // Pairs each queue field with the LIB field of the same name. The result is dereferenced
      // unchecked, so a field added to InstalmentRow must carry a name that LIB has.
      Field* source = l.FindField(instalment_row_.fields()[i]->name());
      instalments_.AddField(*source, *instalment_row_.fields()[i]);
    }
    // The range and the locator belong to a sort order, so the order is added before them.
    instalments_.AddSortOrder(l.LIBLLAVE);
    instalments_.AddRange(l.N_PRESTAMO, msp().N_PRESTAMO);
    instalment_locator_.Init(l.CUOTA_P);
    instalments_.AddLocator(instalment_locator_);
  }

 private:
  // A loan opens with its instalments.
  ThreadTable<model::LIB> lib_{tables_, kTableBuffer};
  // Declared after lib_, whose address it takes.
  ThreadTable<model::MSP> msp_{tables_, kTableRelation, {&lib_}};
  InstalmentRow instalment_row_;
  Queue instalment_queue_{instalment_row_};
  BrowseClass instalments_;
  StepLocatorClass instalment_locator_;
};

}  // namespace

void VepaSLCMSP(Module& module, ThreadContext& thread) {
  // The tables need a connection, so without one the caller gets a cancelled response before any
  // window is built.
  if (!thread.connection()) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  SlcMsp window(module, thread);
  RunBalanceList(thread, window, {&window.msp(), &window.lib()});
}

}  // namespace koru
