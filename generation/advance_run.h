// The state and routines of one advance run of Koru:GenAnticipos, shared by
// its files: the run frame (gen_anticipos.cpp), the employee's salary
// (salario_otra_moneda.cpp), the incapacity extension control
// (control_prorrogas.cpp), the amount of one concept (calcula_anticipo.cpp)
// and the vacation rules (verifica_vacaciones.cpp). The novelties are staged
// and published with the batch-control row at the end, all or nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frame/module.h"
#include "frame/thread_table.h"
#include "generation/batch_control.h"
#include "model/ase.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/empb.h"
#include "model/empc.h"
#include "model/glo_qvac.h"
#include "model/hsl.h"
#include "model/ine.h"
#include "model/nom.h"
#include "model/nvn.h"
#include "model/tnm.h"
#include "model/vsy.h"
#include "platform/data/staged_run.h"
#include "platform/dufe/concept_variables.h"
#include "platform/dufe/o_cnshsl.h"
#include "platform/runtime/queue.h"

namespace koru {

// The per-concept settings of the concept being generated (TBC).
struct AdvanceConceptSettings {
  uint8_t DEBUG = 0;
  std::string NPAG;
  uint8_t N_CON_PER = 0;
  double PORCENT = 0;
  std::string TPANTICIPO;
  std::string AGRUPBASE;
  std::string ORIGEN;
  std::string REVVACA;
  std::string CPTBENEF;
  std::string CPTASC;
  std::string TABLAIRVAC;
  std::string CTLINGRESO;
  int32_t CTLDIAINGRESO = 0;
  double VLRANTICIPOF = 0;
  std::string FACTDIASVAC;
  std::string TPDIAST;
  std::string PAGADIASFEB;
};

// The working values of one concept's calculation.
struct AdvanceWork {
  double DIASTOTALES = 0;  // days of the part of the period being paid
  int32_t F_FINAL = 0;     // its last day
  int32_t DIASFEB = 0;     // February day complement
  double w_hrs = 0;        // hours of the advance
  double value = 0;        // amount before the day factor
  double FactorDias = 1;   // day factor on value and hours
  int32_t LiqPorRegVaca = 1;
  // The vacation check.
  double FactorDiasVac = 0;
  double DiasVac = 0;
  int row_blocks = 0;
};

// What the run asks of its window: the stop message of a refused statement
// (true when the clerk ends the run there) and the hand-over at a row
// boundary (false when the run must stop: Cancel, or a closing session).
struct AdvanceRunHooks {
  std::function<bool(const ErrorStatus& status, const std::string& statement, bool to_clipboard)> stop;
  std::function<void(int percent, const std::string& text)> show;
  std::function<bool()> yield;
};

// One incapacity that continues no earlier incapacity (QINE).
struct Incapacity {
  int32_t F_INI = 0;
  int32_t F_FIN = 0;
  int32_t FINIR = 0;
  int32_t FFINR = 0;
};

class AdvanceRun {
 public:
  AdvanceRun(Module& module, ThreadContext& thread, Connection& conn, model::CPR& cpr, model::TNM& tnm,
             AdvanceRunHooks hooks);
  AdvanceRun(const AdvanceRun&) = delete;
  AdvanceRun& operator=(const AdvanceRun&) = delete;

  // The settings of the run (LEER_VARIABLES fills them).
  uint8_t LOC_DEBUG = 0;
  std::string LOC_DEBUGEMP;
  double LOC_CTROLINCAPAC = 0;
  std::string LOC_FORMATFECHA;

  // CUENTA_NVN_ENVIO: 1 when the context's batch holds a novelty, 0 when it
  // is empty; -1 when the check could not be made (the run must not go on).
  int CUENTA_NVN_ENVIO();
  // PROCESO: the whole run, from the header lines to the publishing.
  void PROCESO();

  // Whether the run ended before its end (a stop prompt or a Cancel).
  bool ended() const { return ended_; }
  // Whether the run published its novelties and control row.
  bool published() const { return published_; }
  // One line of the process log.
  void LogLine(std::string_view line);

 private:
  // The run frame (gen_anticipos.cpp).
  void CARGACPT();
  void GENERA_ANTICIPOS();
  // False when the run must stop here.
  bool PROCESA_EMPLEADOS();
  // The stop message or log line of a refused statement; false when the run
  // ends there.
  bool VER_ERROR_SQL(const std::string& statement, bool to_clipboard = false);
  void Publish();
  // A trace line of the concept being generated; callers test tracing()
  // first, so that a run without traces builds no text.
  void Trace(const std::string& line);
  bool tracing() const { return tbc_.DEBUG != 0; }
  // Advances the shared event counter; false when the run must stop.
  bool CountEvent();

  // The employee's salary and vacations (salario_otra_moneda.cpp).
  void PREPARA_SALARIO();
  void SALARIO_OTRA_MONEDA();
  void SALARIO_HORA();
  void CARGA_VACACIONES();

  // The incapacity extension control (control_prorrogas.cpp). False when
  // the run must stop.
  bool CARGA_INCAPACIDADES();
  bool CONTROL_PRORROGAS(int32_t& verdict);
  double BUSCA_PRORROGAS(int32_t chain_start, bool& go_on);

  // The amount of one concept (calcula_anticipo.cpp). False when the run
  // must stop.
  bool CONCEPTOS_EMPLEADO();
  bool CALCULA_ANTICIPO();
  void MANEJOFEBRERO();
  void ANTICIPO_BENEFICIO();
  std::string CARGA_BENEFICIOS();
  void BUSCAR_ASE();
  void REDONDEO(double& value);
  bool GRABA_NVN(double value, double hours);
  std::string Var(std::string_view variable, std::string_view default_value = "No");

  // The vacation rules (verifica_vacaciones.cpp).
  void VERIFICA_VACACIONES();
  void PORVACACI();
  void DIAS_VACACIONES();
  void VER_TABLA_VACACIONES();

  model::GLO& glo() { return module_.GLO; }

  Module& module_;
  ThreadContext& thread_;
  Connection& conn_;
  model::CPR& cpr_;
  model::TNM& tnm_;
  AdvanceRunHooks hooks_;

  OwnTable<model::CPT> cpt_;
  OwnTable<model::EMP> emp_;
  OwnTable<model::NOM> nom_;
  OwnTable<model::HSL> hsl_;
  OwnTable<model::INE> ine_;
  OwnTable<model::EMPB> empb_;
  OwnTable<model::EMPC> empc_;
  OwnTable<model::ASE> ase_;
  OwnTable<model::VSY> vsy_;
  OwnTable<model::NVN> nvn_;

  ConceptVariables variables_;
  // The salary rows in force on the period's last day.
  std::unique_ptr<SalaryHistoryReader> salaries_;
  int32_t salaries_as_of_ = 0;
  std::unique_ptr<StagedRun> staged_;
  model::NVN novelty_;
  BatchTotals totals_;
  // The novelty's fields filled from the employee's, found once.
  std::vector<std::pair<Field*, const Field*>> copied_fields_;

  // The employee's vacation rows (GLOQVAC) and incapacities (QINE, QINEP).
  model::GLOQVAC qvac_row_;
  Queue qvac_{qvac_row_};
  std::vector<Incapacity> qine_;
  std::vector<int32_t> qinep_;

  bool LOC_VRIFVAC = false;
  int32_t LOC_NUMERO = 1;
  long employee_count_ = 0;
  long employee_total_ = 0;
  long event_counter_ = 0;
  std::vector<std::string> concepts_;  // the codes of GLO:TAB_C, in queue order
  std::string concept_;                // the concept code of the entry in hand
  AdvanceConceptSettings tbc_;
  AdvanceWork w_;
  bool ended_ = false;
  bool published_ = false;
  bool warned_period_hours_ = false;
  // The employees with vacation rows and with incapacity rows, read once per
  // run, so that the others cost no statement; empty optional sets when they
  // could not be read (every employee is then read).
  void LoadEmployeeIndexes();
  bool MayHave(const std::optional<std::unordered_set<std::string>>& index);
  std::optional<std::unordered_set<std::string>> with_vacations_;
  std::optional<std::unordered_set<std::string>> with_incapacities_;
  // The payroll row in the NOM buffer: its keys, and whether it exists.
  std::string payroll_read_;
  bool payroll_found_ = false;
};

}  // namespace koru
