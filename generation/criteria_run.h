// The criteria generation run (PROCESO) of Vepa:WinNvCrit: validates its
// inputs, writes the log's header, reads the period, generates the novelties
// of one type for the hub's payroll context and publishes them with the
// batch-control row, all or nothing. Types N (normal) and F (factor) write
// novelties; P (manual tips) scales the liquidated movement; E (special tip)
// and U (profit sharing) have their own routines.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/module.h"
#include "generation/graba_nvn.h"
#include "model/emp.h"
#include "platform/classlib/window_manager.h"
#include "platform/data/file_manager.h"

namespace koru {

class SalaryHistoryReader;

// The run's inputs: the window's fields and the copies of the user variables.
struct CriteriaInputs {
  std::string tiponvn = "N";  // LOC:TIPONVN
  std::string concepto;       // LOC:CONCEPTO
  double valor = 0;           // LOC:VALOR
  double valor2 = 0;          // LOC:VALOR2
  double dias = 0;            // LOC:DIAS
  double factor = 0;          // LOC:FACTOR (six decimals)
  bool grabar_horas = false;  // LOC:GRB_HRS
  bool solo_horas = false;    // GLO:SOLHRS
  std::string turno, dpto, agrupacion, dato, rel_laboral, rel_sindical, tp_contr;
  std::string asociacion;              // LOC:ASOCIACION
  bool concepto_asociacion = false;    // LOC:INDCPTASC
  bool debug = false;                  // LOC:DEBUG not 0
  std::string remision;                // LOC:REMISION
  std::string cpt_val_nvn;             // LOC:CPTVALNVN
  std::string tipcal;                  // LOC:TIPCAL
  std::string solo_periodos_abiertos;  // KORU:SOLOPRDABIERTOS
  std::string cpto_prop;               // LOC:CPTO_PROP
  double div_propinas = 100;           // LOC:DIVPROPINAS
  std::string agr_cpt_nvn_p;           // LOC:AGRCPTNVNP
  std::string redondeo;                // LOC:REDONDEO (STRING(4))
  // The special tip (E).
  std::string area;         // LOC:AREA, the desktop's area condition
  std::string agrup_horas;  // LOC:AGRUP_HORAS, the grouping of paid hours
  double horas_fijo = 192;  // LOC:HORASFIJO
  std::string archivo;      // LOC:ARCHIVO, the tip file's name

  // Profit sharing (type U): Koru:TipAu, Koru:AgrupAU, Koru:TipCld,
  // Koru:AgrupAC and Koru:VarEMV as the window read them.
  std::string tipau, agrupau, tipcld = "C", agrupac, varemv = "Koru:Depen";
};

enum class CriteriaOutcome {
  kRefused,           // a check refused the run; nothing was written
  kNothingGenerated,  // the run ended with no row; no control row
  kPublished,         // every row and the control row are in
  kFailed,            // the publish failed or was refused; nothing written
  kStopped,           // stopped at a prompt or by a closing session
};

class CriteriaRun {
 public:
  // `window` shows the messages on the desktop; it is null unattended, where
  // every message is a log line. `conn` is the run's thread's connection.
  CriteriaRun(Module& module, ThreadContext& thread, Connection& conn, WindowManager* window,
              CriteriaInputs& inputs);
  ~CriteriaRun();
  CriteriaRun(const CriteriaRun&) = delete;
  CriteriaRun& operator=(const CriteriaRun&) = delete;

  // PROCESO, the whole run.
  CriteriaOutcome PROCESO();

  // LOC:FILTRO, the last statement composed.
  const std::string& filtro() const { return filtro_; }
  // LOC:PERIODOS, the literals of the periods the search accepted.
  const std::string& periodos() const { return periodos_; }

 private:
  struct Tables;
  struct PayrollType {
    double dias_p = 0;
    double hrs_dia = 0;
  };

  bool Validate(const std::string& type);
  void WriteHeader();
  void VER_OTROS_ENVIOS(const std::string& type);
  void BUSCAR_PERIODOS(const std::string& type);
  void GENERAR(const std::string& type);
  void GenerateEmployees(const std::string& type);
  void EmployeeStep(const model::EMP& emp);
  bool PassesConditions(const model::EMP& emp);
  // The fields of `emp` that EmployeeStep reads besides the writer's.
  static std::vector<Field*> StepFields(model::EMP& emp);
  // The employee fields a run of `type` reads (the writer's, and for N the
  // step's), and the query of those columns with `from` (FROM ... ORDER BY).
  static std::vector<Field*> EmployeeColumns(const std::string& type, model::EMP& emp);
  static std::string EmployeeRead(const std::string& type, model::EMP& emp, const std::string& from);
  const PayrollType* FindPayrollType(const std::string& code);
  void CALCULA_VALOR();
  void BUSCAR_ASE(const model::EMP& emp);
  void ManualTips();
  double CARGA_MANUALES();
  std::string ManualTipCondition() const;
  // The special tip (E): its routines live in TipDistribution.
  void SpecialTip();
  friend class TipDistribution;
  // Profit sharing (type U): its concepts, then CARGAEMPACU and the export
  // of the step, which works on the run's state.
  void ProfitSharing();
  friend class ProfitSharingStep;
  CriteriaOutcome Publish();

  // A message on the desktop (caption, question icon), the log line
  // unattended; `log_too` adds the line on the desktop as well.
  void Tell(const std::string& text, const std::string& caption, const std::string& log_text, bool log_too);
  // While the log is open the lines are kept and written a batch at a
  // time, in order; before a message, a prompt or another procedure, and
  // when the log closes, they are all written.
  void Log(const std::string& line);
  void OpenLog();
  void FlushLog();
  void CloseLog();
  void Trace(const std::string& line) {
    if (inputs_.debug) Log(line);
  }
  // After a statement: the error line or stop prompt, then the trace. False
  // when the clerk chose to end the run at the prompt.
  bool VER_ERROR_SQL(FileManager& file, bool ran);
  bool VER_ERROR_SQL(const ErrorStatus& status, bool ran);
  // Hands the thread over at a row boundary on the desktop; false when the
  // session is closing.
  bool YieldEvery(long& counter, long every);
  bool Known(std::string_view concepto);
  bool unattended() const { return window_ == nullptr; }

  Module& module_;
  ThreadContext& thread_;
  Connection& conn_;
  WindowManager* window_;
  CriteriaInputs& inputs_;
  std::unique_ptr<Tables> tables_;
  std::unique_ptr<StagedRun> staged_;
  std::unique_ptr<NoveltyWriter> writer_;
  std::unique_ptr<SalaryHistoryReader> salaries_;  // one prepared read for the run
  std::map<std::string, std::optional<PayrollType>> payroll_types_;
  std::map<std::string, bool> known_concepts_;
  std::string filtro_;
  std::string periodos_;
  std::string periodos_def_;
  int32_t inicio_periodo_ = 0;
  int32_t fin_periodo_ = 0;
  long periodos_encontrados_ = 0;
  long otros_envios_ = 0;
  long procesados_ = 0;
  long total_emp_ = 0;
  double saldia_ = 0;
  double payroll_dias_p_ = 0;   // TNM:DIAS_P of the current employee
  double payroll_hrs_dia_ = 0;  // the payroll type's hours per day
  double w_valor_ = 0;
  double w_horas_ = 0;
  bool stopped_ = false;  // the clerk ended the run, or the session closes
  bool log_open_ = false;
  std::vector<std::string> pending_log_;  // lines not yet written
  bool published_ = false;                // the manual tips published with their control row
};

}  // namespace koru
