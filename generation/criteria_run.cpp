/*
 * Carries one batch of generated payroll novelties from checked inputs to a single publish.
 * PROCESO is the entry: Validate runs before the run log starts, BUSCAR_PERIODOS reads the
 * period's dates, GENERAR branches on the type letter, and employee rows go through writer_ into
 * staged_, which Publish hands over as a batch. Routines report through shared members rather than
 * results: stopped_ has to be tested after each step that may prompt or yield, filtro_ keeps the
 * last statement for traces and error reports, and totals end in module_.GLO. With a null window_
 * the same path runs, logging where the desktop would prompt.
 */
#include "generation/criteria_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/process_log.h"
#include "frame/run_log.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "generation/criteria_tables.h"
#include "generation/win_slc_emp_f.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_cnshsl.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kAttention = "Atencion";
constexpr std::string_view kAttentionCapital = "ATENCION";

// Validation.
constexpr std::string_view kNoValue = "Debe Indicar el Valor  No generado - Revise";
constexpr std::string_view kNoValue2 = "Debe Indicar el Valor2  No generado - Revise";
constexpr std::string_view kNoFactorMessage = "Debe Indicar el FACTORr  No generado - Revise";
// The factor check uses two texts: the previous one is shown on the desktop, this one is logged
// when unattended.
constexpr std::string_view kNoFactorLog = "Debe Indicar el FACTOR  No generado - Revise";
constexpr std::string_view kNoClassification = "No Indico Clasificacion - Revise";
constexpr std::string_view kNoConcept = "Indique concepto ";
constexpr std::string_view kUnknownConcept = "Concepto ";
constexpr std::string_view kUnknownConceptEnd = " no existe - Revise";
constexpr std::string_view kZeroDivisor =
    "Divisor de Propinas Vepa:DivPropinas en cero  No generado - Revise";
constexpr std::string_view kCalcTypeE = "E";

// Header.
constexpr std::string_view kHeader1 = "-----Para la Generacion de Novedades segun Criterios Vepa:WinNvCritS ";
constexpr std::string_view kHeaderHour = " Hora ";
constexpr std::string_view kHeaderType = " Tipo ";
constexpr std::string_view kHeaderRemission = " Remision ";
constexpr std::string_view kHeader2 = "        Nomina ";
constexpr std::string_view kHeaderPeriod = " Periodo ";
constexpr std::string_view kHeaderConcept = " Concepto ";
constexpr std::string_view kHeader3 = "        El Usuario ";
constexpr std::string_view kHeaderCompany = " De la Empresa ";

// Other batches.
constexpr std::string_view kOtherBatchLine = "     Para la Nomina ";
constexpr std::string_view kOtherBatchExists = " Existe el envio ";
constexpr std::string_view kOtherBatchEnd = " Generados, debe de extaerlos";
constexpr std::string_view kOtherBatches = "Existen Novedade Generadas para este periodo ";
constexpr std::string_view kOtherBatchesEnd = " Revise el Debug ";
constexpr std::string_view kOtherBatchesCaption = "Atencion debe extraerlas";

// Period search.
constexpr std::string_view kTracePeriods = " BUSCAR PERIODOS DE LAS FECHAS ";
constexpr std::string_view kTracePeriodsTo = " AL ";
constexpr std::string_view kTracePeriodFilter = " FILTRADO CPR ";
constexpr std::string_view kTracePeriodList = " LOC:PERIODOS ";
constexpr std::string_view kTracePeriodListDef = " LOC:PERIODOSDEF ";
constexpr std::string_view kNoPeriods = " NO SE ENCONTRARON PERIODO  ENTRE ";
constexpr std::string_view kNoPeriodsTo = " Y EL ";
constexpr std::string_view kPeriodStopBetween = " CPR  ";

// The employee query.
constexpr std::string_view kDefaultOrder = "EMP.APELLIDO,EMP.EMPLEADO";
constexpr std::string_view kEmployeeColumn = "EMP.EMPLEADO";
constexpr std::string_view kTraceEmployees = " Filtro del Emp  ";
constexpr std::string_view kSelectionCancelled = "Proceso Cancelado en Seleccion";
constexpr std::string_view kSelectionCancelledCaption = "Proceso NO realizado";

// The end of the run.
constexpr std::string_view kNothing = "Envio ";
constexpr std::string_view kNothingMessage = " No generado - Revise | Para el Filtro | ";
constexpr std::string_view kNothingLog = " No generado - Revise Filtro ";
constexpr std::string_view kBatchTaken = " ya generado - Revise";
constexpr std::string_view kPublishFailed = " ERROR GRABANDO ENVIO ";
constexpr std::string_view kPublishFailedEnd = " No generado - Revise";
constexpr std::string_view kInterrupted = "Proceso interrumpido: no se grabo ninguna novedad del envio ";
constexpr std::string_view kSqlErrorLead = " ERROR ";

// The period and employee loops yield once per this many rows; the other-batch scan passes 1 and
// yields at every row.
constexpr long kRowsPerYield = 100;
// The run's lines reach the process log in writes of this many.
constexpr size_t kLogLinesPerWrite = 1000;

// Exact, case-sensitive match. It works because PROCESO clips and uppercases the type once and
// passes that copy to every routine.
bool IsType(const std::string& type, std::string_view code) { return type == code; }

}  // namespace

// `inputs` is held by reference and PROCESO may change it, so the caller's object must outlive the
// run.
CriteriaRun::CriteriaRun(Module& module, ThreadContext& thread, Connection& conn, WindowManager* window,
                         CriteriaInputs& inputs)
    : module_(module),
      thread_(thread),
      conn_(conn),
      window_(window),
      inputs_(inputs),
      tables_(std::make_unique<Tables>(module, thread, conn)) {}

// Defined here because Tables is only declared in the class header; unique_ptr needs the complete
// type to destroy it.
CriteriaRun::~CriteriaRun() = default;

// With the log closed a line is written at once, as the header lines are; with it open the line
// waits in pending_log_ until the batch fills or something flushes it.
void CriteriaRun::Log(const std::string& line) {
  if (!log_open_) {
    module_.AddLogLine(line);
    return;
  }
  pending_log_.push_back(line);
  if (pending_log_.size() >= kLogLinesPerWrite) FlushLog();
}

void CriteriaRun::FlushLog() {
  // An empty buffer causes no write, so callers flush before each prompt without checking first.
  if (pending_log_.empty()) return;
  module_.AddLogLines(pending_log_);
  pending_log_.clear();
}

void CriteriaRun::OpenLog() { log_open_ = true; }

// PROCESO reaches this twice on a normal end, through finish and then LogCloser; the second call
// finds nothing pending.
void CriteriaRun::CloseLog() {
  FlushLog();
  log_open_ = false;
}

void CriteriaRun::Tell(const std::string& text, const std::string& caption, const std::string& log_text,
                       bool log_too) {
  if (unattended()) {
    Log(log_text);
    return;
  }
  // Pending lines go out before the message blocks, so the log is up to date while the clerk reads
  // it.
  FlushLog();
  window_->Message(text, caption, MessageIcon::kQuestion);
  if (log_too) Log(log_text);
}

bool CriteriaRun::VER_ERROR_SQL(FileManager& file, bool ran) { return VER_ERROR_SQL(file.status(), ran); }

// True means "carry on", not "the statement worked": it is also returned after an error was logged
// unattended, or when the clerk chose to continue. Callers that read rows must therefore test
// `ran` as well.
bool CriteriaRun::VER_ERROR_SQL(const ErrorStatus& status, bool ran) {
  // A message left in the status counts as an error even when `ran` is true.
  if (!ran || !status.message().empty()) {
    std::string report = SqlErrorReport(status, Clip(filtro_), {.lead = kSqlErrorLead});
    if (unattended()) {
      Log(report);
    } else {
      FlushLog();
      if (AskToEndProcedure(*window_, "vepa:winNvCrit", report)) {
        stopped_ = true;
        return false;
      }
    }
  }
  Trace(Clip(filtro_));
  return true;
}

// The caller owns the counter. With every = 100, calls 1 to 99 only count, and call 100 resets it
// to 0 and yields. A false result also sets stopped_, so the loop can break, close its statement
// and let PROCESO see the stop.
bool CriteriaRun::YieldEvery(long& counter, long every) {
  if (unattended()) return true;
  if (++counter < every) return true;
  counter = 0;
  if (module_.session().Yield(thread_)) return true;
  stopped_ = true;
  return false;
}

// Looks a concept up in CPT once per run and remembers the answer, including a negative one, under
// the clipped code. The writer calls this too, so repeated codes cost no further reads.
bool CriteriaRun::Known(std::string_view concepto) {
  std::string code = Clip(concepto);
  if (code.empty()) return false;
  auto found = known_concepts_.find(code);
  if (found != known_concepts_.end()) return found->second;
  model::CPT& cpt = tables_->cpt.buffer();
  cpt.CONCEPTO = code;
  // Any level other than kLevelBenign is taken as unknown and stays so for the rest of the run.
  bool known = tables_->cpt.file().TryFetch(cpt.CPTLLAVE) == kLevelBenign;
  known_concepts_[code] = known;
  return known;
}

// Checks run in order and the first refusal ends them, so the clerk sees one message at a time.
// Nothing has been logged as a header or staged yet.
bool CriteriaRun::Validate(const std::string& type) {
  auto refuse = [&](std::string_view message, std::string_view log) {
    Tell(std::string(message), std::string(kAttention), std::string(log) + " " + std::string(kAttention),
         false);
    return false;
  };
  if ((IsType(type, "P") || IsType(type, "E") || IsType(type, "U")) && inputs_.valor <= 0)
    return refuse(kNoValue, kNoValue);
  // The second value matters only for type U with calculation type E; for another calculation type
  // a zero valor2 passes.
  if (IsType(type, "U") && Upper(Clip(inputs_.tipcal)) == kCalcTypeE && inputs_.valor2 <= 0)
    return refuse(kNoValue2, kNoValue2);
  if (IsType(type, "F") && inputs_.factor <= 0) return refuse(kNoFactorMessage, kNoFactorLog);
  // The manual-tip factor divides by the divisor: a divisor of 0 cannot
  // give one.
  if (IsType(type, "P") && inputs_.div_propinas == 0) return refuse(kZeroDivisor, kZeroDivisor);
  // A normal run without association rows, and a factor run, write the
  // generation concept into every novelty: it must be a concept of CPT.
  bool concept_written = IsType(type, "F") || (IsType(type, "N") && Blank(inputs_.asociacion));
  if (concept_written) {
    if (Blank(inputs_.concepto)) return refuse(kNoConcept, kNoConcept);
    if (!Known(inputs_.concepto)) {
      std::string text =
          std::string(kUnknownConcept) + Clip(inputs_.concepto) + std::string(kUnknownConceptEnd);
      return refuse(text, text);
    }
  }
  // This is a warning, not a refusal: a factor run without a classification filter still goes on
  // and takes the active employees of the payroll.
  if (IsType(type, "F") && Blank(module_.GLO.FILTRADO.value())) {
    Tell(std::string(kNoClassification), std::string(kAttention),
         std::string(kNoClassification) + " " + std::string(kAttention), false);
  }
  return true;
}

void CriteriaRun::WriteHeader() {
  model::GLO& g = module_.GLO;
  Log(std::string(kHeader1) + Format(Today(), "@d6.") + std::string(kHeaderHour) + Format(Clock(), "@t1") +
      std::string(kHeaderType) + Clip(inputs_.tiponvn) + std::string(kHeaderRemission) +
      Clip(inputs_.remision));
  Log(std::string(kHeader2) + g.TIPO_NOM.value() + g.CLASE_NOM.value() + std::string(kHeaderPeriod) +
      Clip(g.ANO.value()) + Clip(g.MES.value()) + Clip(g.PRD.value()) + std::string(kHeaderConcept) +
      Clip(inputs_.concepto));
  Log(std::string(kHeader3) + g.USUARIO.value() + std::string(kHeaderCompany) + Clip(g.EMPRESA.value()));
}

// The order of the steps matters: the period dates must be known before the writer's context is
// built, the staging must be open before GENERAR, and the totals must be in GLO before the zero
// test that decides whether to publish.
CriteriaOutcome CriteriaRun::PROCESO() {
  std::string type = Upper(Clip(inputs_.tiponvn));
  if (!Validate(type)) return CriteriaOutcome::kRefused;
  // Only type E keeps its remission. It is cleared in the caller's inputs before the header prints
  // it and the writer's context copies it.
  if (!IsType(type, "E")) inputs_.remision.clear();

  RunLog log(module_, thread_);
  log.Start();
  WriteHeader();
  log.HeaderWritten();
  OpenLog();
  // The log closes before FIN_LOG, which may empty or show it.
  struct LogCloser {
    CriteriaRun* run;
    ~LogCloser() { run->CloseLog(); }
  } closer{this};
  // Used on the paths that end normally or fail. The stop paths return without it and rely on
  // `closer`, which is declared after `log` and so is destroyed first, writing the pending lines.
  auto finish = [&] {
    CloseLog();
    log.Finish();
  };

  model::GLO& g = module_.GLO;
  // The search for other batches runs only when the generation concept equals cpt_val_nvn,
  // ignoring case; two blank values also match.
  if (Upper(Clip(inputs_.cpt_val_nvn)) == Upper(Clip(inputs_.concepto))) {
    VER_OTROS_ENVIOS(type);
    if (stopped_) return CriteriaOutcome::kStopped;
    if (otros_envios_ > 0) {
      finish();
      return CriteriaOutcome::kRefused;
    }
  }
  BUSCAR_PERIODOS(type);
  if (stopped_) return CriteriaOutcome::kStopped;

  // The hub's counters are shared with the caller, so values from an earlier run must not survive
  // into this one's totals.
  g.TREG = 0;
  g.NUMERO = 0;
  g.VALORES = 0;
  g.HORAS = 0;
  procesados_ = 0;
  w_horas_ = 0;
  {
    // Counts the whole EMP table, not the filtered selection, as the base of the TREG percentage.
    // If the count can't be read the base is 0 and GenerateEmployees keeps TREG at 0 instead of
    // dividing.
    auto count = conn_.Prepare("SELECT COUNT(*) FROM EMP");
    total_emp_ = count && count->Next() == Statement::Step::kRow
                     ? static_cast<long>(ValueToNumber(count->Column(0)))
                     : 0;
  }

  // The staging and the writer are both given this one buffer. It is separate from the nvn table's
  // buffer, which VER_OTROS_ENVIOS reads into.
  model::NVN& staged_nvn = tables_->staged_nvn;
  staged_ = std::make_unique<StagedRun>(conn_, staged_nvn, thread_.errors());
  if (!staged_->Open()) {
    Log(std::string(kPublishFailed) + g.ENVIO.value() + " " + staged_->status().message() + " " +
        staged_->status().file_message());
    finish();
    return CriteriaOutcome::kFailed;
  }
  // Built only now because it takes the period's start and end dates, which BUSCAR_PERIODOS has
  // just set.
  NoveltyWriterContext context{{Clip(g.TIPO_NOM.value()), Clip(g.CLASE_NOM.value()), g.ANO.value(),
                                g.MES.value(), g.PRD.value(), g.ENVIO.value()},
                               inicio_periodo_,
                               fin_periodo_,
                               inputs_.remision,
                               inputs_.redondeo,
                               inputs_.debug};
  // The writer refers to *staged_ and its callbacks capture this run, so neither may go away while
  // it is in use.
  writer_ = std::make_unique<NoveltyWriter>(
      *staged_, staged_nvn, std::move(context), [this](std::string_view c) { return Known(c); },
      [this](const std::string& line) { Log(line); });

  GENERAR(type);
  // A stop drops everything staged, even rows of employees already completed: the batch is
  // published whole or not at all.
  if (stopped_) {
    staged_->Discard();
    Log(std::string(kInterrupted) + g.ENVIO.value());
    return CriteriaOutcome::kStopped;
  }
  // A routine that has already published keeps the totals in GLO as they are; otherwise they are
  // taken from the writer.
  if (!published_) {
    const BatchTotals& totals = writer_->totals();
    g.NUMERO = static_cast<int32_t>(totals.numero);
    g.VALORES = totals.valores;
    g.HORAS = totals.horas;
  }

  // No rows means no publish, so no control row is left for an empty batch. The log line is
  // written in both modes, the message only on the desktop.
  if (g.NUMERO.value() == 0) {
    std::string filtro = Clip(filtro_);
    FlushLog();
    if (!unattended())
      window_->Message(std::string(kNothing) + g.ENVIO.value() + std::string(kNothingMessage) + filtro,
                       std::string(kAttention), MessageIcon::kQuestion);
    Log(std::string(kNothing) + g.ENVIO.value() + std::string(kNothingLog) + filtro);
    staged_->Discard();
    finish();
    return CriteriaOutcome::kNothingGenerated;
  }
  // The rows and the control row are published before the log is shown, so
  // that the clerk reads in it whether they reached the batch.
  CriteriaOutcome outcome = published_ ? CriteriaOutcome::kPublished : Publish();
  finish();
  return outcome;
}

// Moves the staged rows and totals into the batch named by the six keys. On failure the clerk is
// told and the text is logged in both modes, so the log shown afterwards explains the missing
// batch.
CriteriaOutcome CriteriaRun::Publish() {
  model::GLO& g = module_.GLO;
  BatchKeys keys{
      Clip(g.TIPO_NOM.value()), Clip(g.CLASE_NOM.value()), g.ANO.value(), g.MES.value(), g.PRD.value(),
      g.ENVIO.value()};
  ErrorStatus& status = thread_.errors();
  PublishResult result =
      PublishGeneratedBatch(*staged_, keys, writer_->totals(), g.USUARIO.value(), Today(), Clock(), status);
  if (result == PublishResult::kPublished) return CriteriaOutcome::kPublished;
  // Nothing reached the batch: the totals say so.
  g.NUMERO = 0;
  g.VALORES = 0;
  g.HORAS = 0;
  std::string text;
  // A batch that already holds rows gets its own text, because the remedy differs from that of a
  // write error, which carries the status messages.
  if (result == PublishResult::kBatchNotEmpty) {
    text = std::string(kNothing) + g.ENVIO.value() + std::string(kBatchTaken);
  } else {
    text = std::string(kPublishFailed) + g.ENVIO.value() + " " + status.message() + " " +
           status.file_message() + std::string(kPublishFailedEnd);
  }
  Tell(text, std::string(kAttention), text, true);
  return CriteriaOutcome::kFailed;
}

// Looks for novelties of the same payroll and period under another ENVIO. PROCESO refuses the run
// when it finds some. The count is reset before the type test, so types other than P and E leave
// it at 0.
void CriteriaRun::VER_OTROS_ENVIOS(const std::string& type) {
  otros_envios_ = 0;
  std::string envio_ant;
  if (!IsType(type, "P") && !IsType(type, "E")) return;
  model::GLO& g = module_.GLO;
  // Each key column is compared with its own value.
  filtro_ = "SELECT * FROM NVN  WHERE  NVN.TIPO_NOM = " + FNSQLFMT(g.TIPO_NOM) +
            " AND  NVN.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) + " AND  NVN.ANO = " + FNSQLFMT(g.ANO) +
            " AND  NVN.MES = " + FNSQLFMT(g.MES) + " AND  NVN.PERIODO = " + FNSQLFMT(g.PRD) +
            " AND  NVN.ENVIO <> " + FNSQLFMT(g.ENVIO);
  FileManager& nvn = tables_->nvn.file();
  bool ran = nvn.SetSql(filtro_);
  if (!VER_ERROR_SQL(nvn, ran)) return;
  const model::NVN& row = tables_->nvn.buffer();
  std::string period = Clip(g.ANO.value()) + Clip(g.MES.value()) + Clip(g.PRD.value());
  long counter = 0;
  while (ran && nvn.Next() == kLevelBenign) {
    if (!YieldEvery(counter, 1)) break;
    // One line is logged each time ENVIO changes from the previous row, while the count is of
    // rows: A, A, B logs two lines and counts 3.
    if (Upper(Clip(row.ENVIO.value())) != Upper(Clip(envio_ant))) {
      Log(std::string(kOtherBatchLine) + g.TIPO_NOM.value() + g.CLASE_NOM.value() +
          std::string(kHeaderPeriod) + period + std::string(kOtherBatchExists) + row.ENVIO.value() +
          std::string(kOtherBatchEnd));
      envio_ant = row.ENVIO.value();
    }
    ++otros_envios_;
  }
  nvn.EndSql();
  // After a stop the count is only partial, so it isn't announced.
  if (stopped_ || otros_envios_ == 0) return;
  std::string text = std::string(kOtherBatches) + g.ANO.value() + g.MES.value() + g.PRD.value() +
                     std::string(kOtherBatchesEnd);
  Tell(text, std::string(kOtherBatchesCaption), text + std::string(kOtherBatchesCaption), false);
}

// Sets the run's period dates for every type; for P and E it also lists the periods of the same
// year and month that overlap it. A missing CPR row ends the routine early, leaving the dates
// unset and the lists empty.
void CriteriaRun::BUSCAR_PERIODOS(const std::string& type) {
  periodos_encontrados_ = 0;
  periodos_.clear();
  periodos_def_.clear();
  model::GLO& g = module_.GLO;
  model::CPR& cpr = tables_->cpr.buffer();
  cpr.TIPO_NOM = g.TIPO_NOM.value();
  cpr.CLASE_NOM = g.CLASE_NOM.value();
  cpr.ANO = g.ANO.value();
  cpr.MES = g.MES.value();
  cpr.PERIODO = g.PRD.value();
  if (tables_->cpr.file().TryFetch(cpr.CPRLLAVE) != kLevelBenign) return;
  // Copied out of the buffer because the search below reads its rows into the same one.
  inicio_periodo_ = cpr.F_INI.value();
  fin_periodo_ = cpr.F_FIN.value();
  if (!IsType(type, "P") && !IsType(type, "E")) return;

  Trace(std::string(kTracePeriods) + Format(inicio_periodo_, "@D6.") + std::string(kTracePeriodsTo) +
        Format(fin_periodo_, "@D6."));
  filtro_ = " SELECT * FROM CPR  WHERE  CPR.TIPO_NOM = " + FNSQLFMT(Clip(g.TIPO_NOM.value())) + " AND " +
            " CPR.CLASE_NOM = " + FNSQLFMT(Clip(g.CLASE_NOM.value())) + " AND " +
            " CPR.ANO = " + FNSQLFMT(g.ANO) + " AND " + " CPR.MES = " + FNSQLFMT(g.MES) +
            " ORDER BY CPR.PERIODO";
  Trace(std::string(kTracePeriodFilter) + filtro_);
  FileManager& file = tables_->cpr.file();
  if (!file.SetSql(filtro_)) {
    // Continuing past this error doesn't end the run: the lists stay empty and the notice about no
    // periods follows.
    std::string report = SqlErrorReport(file.status(), filtro_, {.between = kPeriodStopBetween});
    if (unattended()) {
      Log(report);
    } else {
      FlushLog();
      if (StopOnSqlError(*window_, "vepa:winNvCrit", file.status(), filtro_,
                         {.between = kPeriodStopBetween})) {
        stopped_ = true;
        return;
      }
    }
  } else {
    std::string only_open = Upper(Clip(inputs_.solo_periodos_abiertos));
    bool open_only = only_open == "S" || only_open == "V";
    long counter = 0;
    while (file.Next() == kLevelBenign) {
      if (!YieldEvery(counter, kRowsPerYield)) break;
      // Keeps periods sharing at least one day with the run's, ends included. For a run period of
      // days 10 to 20, a row of 5 to 9 is skipped and one of 5 to 10 is kept.
      if (cpr.F_FIN.value() < inicio_periodo_ || cpr.F_INI.value() > fin_periodo_) continue;
      // What counts as open depends on the type: for P, CIERRE is blank and ESTADO isn't D; for E,
      // ESTADO isn't V.
      if (open_only) {
        if (IsType(type, "P") && (!Blank(cpr.CIERRE.value()) || Clip(cpr.ESTADO.value()) == "D")) continue;
        if (IsType(type, "E") && Clip(cpr.ESTADO.value()) == "V") continue;
      }
      ++periodos_encontrados_;
      if (!periodos_.empty()) periodos_ += ",";
      periodos_ += FNSQLFMT(cpr.PERIODO);
      // This list names each period in full, year, month and period joined: 2030, 05 and 01 give
      // 20300501. The first list holds the period code alone.
      if (!periodos_def_.empty()) periodos_def_ += ",";
      periodos_def_ += FNSQLFMT(cpr.ANO.value() + cpr.MES.value() + cpr.PERIODO.value());
    }
    file.EndSql();
    if (stopped_) return;
  }
  Trace(std::string(kTracePeriodList) + periodos_ + std::string(kTracePeriodListDef) + periodos_def_);
  // Finding no period is reported but doesn't stop the run.
  if (periodos_encontrados_ == 0) {
    std::string text = std::string(kNoPeriods) + Format(inicio_periodo_, "@D6.") + std::string(kNoPeriodsTo) +
                       Format(fin_periodo_, "@D6.");
    Tell(text, std::string(kAttentionCapital), text, true);
  }
}

// A type outside these five generates nothing, so PROCESO ends with kNothingGenerated.
void CriteriaRun::GENERAR(const std::string& type) {
  if (IsType(type, "P")) {
    ManualTips();
  } else if (IsType(type, "N") || IsType(type, "F")) {
    GenerateEmployees(type);
  } else if (IsType(type, "E")) {
    SpecialTip();
  } else if (IsType(type, "U")) {
    ProfitSharing();
  }
}

// The writer's fields are the base. N adds those its step reads, F needs no more, and other types
// read the full row. A field newly used by EmployeeStep has to be listed in StepFields, or an N
// run won't select it.
std::vector<Field*> CriteriaRun::EmployeeColumns(const std::string& type, model::EMP& emp) {
  std::vector<Field*> columns = NoveltyWriter::EmployeeFields(emp);
  if (IsType(type, "N")) {
    for (Field* f : StepFields(emp))
      if (std::find(columns.begin(), columns.end(), f) == columns.end()) columns.push_back(f);
  } else if (!IsType(type, "F")) {
    columns = emp.fields();
  }
  return columns;
}

// Names the columns in the order EmployeeColumns returns them, the same list SetSql receives with
// the query, so the two must keep coming from that one function.
std::string CriteriaRun::EmployeeRead(const std::string& type, model::EMP& emp, const std::string& from) {
  std::string read = "SELECT ";
  bool first = true;
  for (const Field* f : EmployeeColumns(type, emp)) {
    read += (first ? "EMP." : ", EMP.") + f->name();
    first = false;
  }
  return read + from;
}

// Reads the active employees of the payroll and writes one factor novelty each (F) or hands each
// to EmployeeStep (N).
void CriteriaRun::GenerateEmployees(const std::string& type) {
  model::GLO& g = module_.GLO;
  std::string orden(kDefaultOrder);
  std::string glo_orden = Clip(g.ORDEN.value());
  // The clerk's order comes first and the default columns break ties: EMP.DPTO becomes
  // EMP.DPTO,EMP.APELLIDO,EMP.EMPLEADO. If it already names EMP.EMPLEADO, only the surname is
  // added, so that column isn't repeated.
  if (!glo_orden.empty()) {
    if (Upper(glo_orden).find(kEmployeeColumn) != std::string::npos)
      orden = glo_orden + ",EMP.APELLIDO";
    else
      orden = glo_orden + "," + std::string(kDefaultOrder);
  }
  // An active employee has a blank state, stored empty or as NULL.
  std::string from = " FROM EMP  WHERE  EMP.TIPO_NOM = " + FNSQLFMT(g.TIPO_NOM) + " AND " +
                     " EMP.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) + " AND " +
                     " (EMP.ESTADO = " + FNSQLFMT(" ") + " OR EMP.ESTADO IS NULL)";
  std::string filtrado = Clip(g.FILTRADO.value());
  if (!filtrado.empty()) from += " AND " + filtrado;
  from += " ORDER BY " + orden;
  // LOC:FILTRO selects the whole row, as the confirmation list takes it; the
  // run itself reads only the columns that it uses.
  filtro_ = "SELECT *" + from;
  Trace(std::string(kTraceEmployees) + filtro_);

  if (IsType(type, "F") && !unattended()) {
    FlushLog();
    // The selection list answers through GlobalResponse, so the value is saved before the call and
    // restored once the answer is read.
    uint8_t saved = thread_.GlobalResponse;
    module_.procedures().Call(thread_, kWinSlcEmpFProcedure, {Clip(filtro_)});
    bool confirmed = thread_.GlobalResponse == response::kCompleted;
    thread_.GlobalResponse = saved;
    // Nothing has been staged yet, so after this return PROCESO also reports that nothing was
    // generated.
    if (!confirmed) {
      window_->Message(std::string(kSelectionCancelled), std::string(kSelectionCancelledCaption),
                       MessageIcon::kQuestion);
      return;
    }
  }

  model::EMP& emp = tables_->emp.buffer();
  FileManager& file = tables_->emp.file();
  bool ran = file.SetSql(EmployeeRead(type, emp, from), EmployeeColumns(type, emp));
  // The second test of `ran` covers a failed query the clerk chose to pass over: there are no rows
  // to read.
  if (!VER_ERROR_SQL(file, ran) || !ran) return;
  long counter = 0;
  while (file.Next() == kLevelBenign) {
    // Breaks rather than returns, so that EndSql below still closes the statement.
    if (!YieldEvery(counter, kRowsPerYield)) break;
    ++procesados_;
    // Whole percent, rounded down: 50 of 200 gives 25, and 1 of 300 gives 0.
    g.TREG = total_emp_ > 0 ? static_cast<int32_t>(procesados_ * 100 / total_emp_) : 0;
    // Reset per employee so that hours worked out for one don't carry over to the next; a factor
    // novelty thus gets 0 hours.
    w_horas_ = 0;
    if (IsType(type, "F")) {
      GeneratedNovelty novelty{inputs_.concepto, inputs_.factor, w_horas_, 0};
      writer_->Write(emp, novelty);
    } else {
      EmployeeStep(emp);
    }
    // The step can stop the run itself, for example at an SQL error prompt, without going through
    // YieldEvery.
    if (stopped_) break;
  }
  file.EndSql();
}

}  // namespace koru
