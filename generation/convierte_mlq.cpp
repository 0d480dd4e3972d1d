/*
 * Converts the liquidated MLQ rows of a source period into NVN novelties, one employee at a time.
 * CONVIERTE_MLQ builds a Conversion, whose Run opens the staging, checks that there is movement,
 * loads the concept data and prepares the per-employee statements before PROCESA_EMPLEADOS walks
 * the employees. For an employee, PROCESA_MLQ writes rows singly or sums them into a net,
 * GRABA_NETO writes that net and NVN_ANTERIOR copies carried-over novelties, all through
 * GRABA_NVN. These steps hand values on through members of Conversion, so their order matters.
 * They return false only when the host ends the run; after a refusal it tolerates, the run goes on
 * with the rows it has.
 */
#include "generation/convierte_mlq.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/module.h"
#include "model/cvr.h"
#include "model/emp.h"
#include "model/mlq.h"
#include "model/nvn.h"
#include "model/wdum.h"
#include "platform/data/column_codec.h"
#include "platform/data/file_manager.h"
#include "platform/dufe/concept_variables.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/leervsv.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/value.h"

namespace koru {
namespace {

// Statements; every value joins them as its FNSQLFMT literal.
constexpr std::string_view kCountSql = " SELECT COUNT(*) FROM MLQ  WHERE  MLQ.TIPO_NOM = ";
constexpr std::string_view kCarriedSql = " SELECT * FROM CVR  WHERE  CVR.VARIABLE_ = ";
constexpr std::string_view kEmployeesSql = " SELECT * FROM EMP  WHERE  EMP.TIPO_NOM = ";
constexpr std::string_view kEmployeesOrder = " ORDER BY EMP.APELLIDO,EMP.EMPLEADO";
// Ends in an open comparison because SourceCondition starts with the bare TIPO_NOM literal; the
// count and source novelty statements are joined the same way.
constexpr std::string_view kMovementSql = " SELECT * FROM MLQ  WHERE  MLQ.TIPO_NOM = ";
constexpr std::string_view kMovementOrder = " ORDER BY MLQ.CONCEPTO";
constexpr std::string_view kSourceNoveltiesSql = " SELECT * FROM NVN  WHERE  NVN.TIPO_NOM = ";
constexpr std::string_view kEmployeeTotalSql = "SELECT COUNT(*) FROM EMP";

// Per-concept variables and the trace switch.
constexpr std::string_view kCarriedVariable = "NVN:NVNAMLQ";
constexpr std::string_view kCarriedValue = "S";
constexpr std::string_view kAdditionalVariable = "NVN:Adicional";
constexpr std::string_view kDetailVariable = "NVN:Detallado";
constexpr std::string_view kEquivalentVariable = "NVN:MlqCptEq";
constexpr std::string_view kPercentVariable = "NVN:Porcent";
constexpr std::string_view kAdvanceTypeVariable = "NVN:TpAnticipo";
constexpr std::string_view kSalaryType = "SALARIO";
constexpr std::string_view kNo = "No";
constexpr std::string_view kTraceKey = "Vepa:Mlq_NVN";
constexpr std::string_view kTraceDescription = "Visualizar Vepa:MLQ_NVN";
constexpr std::string_view kNumeric = "Numerica";
// The concept type that a net subtracts: deductions.
constexpr std::string_view kDeductionType = "1";

// Log lines written in any case.
constexpr std::string_view kNoMovement = "No existe movimiento liquidado para el periodo";
constexpr std::string_view kBatch = "Envio ";
constexpr std::string_view kNotGenerated = " No generado - Revise";
constexpr std::string_view kBatchTaken = " ya generado - Revise";
constexpr std::string_view kNoEquivalent = " Concepto Eq No Encontrado NVN:MlqCptEq ";
constexpr std::string_view kNoEquivalentTail = " se graba por el concepto Normal ";
constexpr std::string_view kNegativeNet = "Neto Negativo No Grabado ";
constexpr std::string_view kNoGrossUp = " Porcentaje NVN:Porcent de 100 o mas, sin recalculo del concepto ";
constexpr std::string_view kRefusedValue = " Novedad no grabada, valor no numerico ";
constexpr std::string_view kNotPublished = " Novedades no grabadas ";
constexpr std::string_view kBadRates = " Tasas de cambio no validas, no se convierte";
constexpr std::string_view kProgressText = "procesando ";

std::string Number(double value) { return ValueToText(Value{value}); }

// A statement of the run over one employee, prepared once and run again for
// each employee with the code bound, its rows read into `buffer` by column
// position: one round trip an employee instead of a statement prepared,
// described, run and dropped each time.
class EmployeeQuery {
 public:
  EmployeeQuery(Connection& conn, Record& buffer, ErrorStatus& status)
      : conn_(conn), buffer_(buffer), status_(status) {}

  // `sql` ends in the comparison with the employee's code, left as
  // placeholder 1 (and `tail` after it).
  bool Prepare(std::string sql, std::string_view tail = "") {
    // The placeholder text comes from the connection, so the statement follows the database's own
    // syntax. The joined text is kept in sql_ even when preparing fails, because the error report
    // quotes it.
    sql_ = std::move(sql) + conn_.Placeholder(1) + std::string(tail);
    stmt_ = conn_.Prepare(sql_);
    if (stmt_) return true;
    status_.Set(kFileSystemError, conn_.error().code, conn_.error().message);
    return false;
  }
  // Calls `take` after each row of `employee`; false, with the status set,
  // when the database refused. Unprepared, it reads no rows.
  template <typename Take>
  bool Run(const std::string& employee, Take&& take) {
    // A statement the database refused to prepare, where the clerk went on:
    // it returns no rows.
    if (!stmt_) return true;
    // Needs the code in the form the column compares with; the callers pass it clipped.
    stmt_->Bind(1, Value{employee});
    const auto& fields = buffer_.fields();
    Statement::Step step;
    while ((step = stmt_->Next()) == Statement::Step::kRow) {
      // Columns are matched to fields by position and not by name, so the SELECT * order must be
      // the field order of the record. The double bound stops at the shorter of the two when their
      // counts differ.
      for (int i = 0; i < stmt_->ColumnCount() && static_cast<size_t>(i) < fields.size(); ++i)
        FromColumnValue(*fields[static_cast<size_t>(i)], stmt_->Column(i));
      // The buffer is overwritten by the next row, so the callback has to copy out what it wants
      // to keep.
      take();
    }
    if (step == Statement::Step::kError)
      status_.Set(kFileSystemError, stmt_->error().code, stmt_->error().message);
    // Ends this execution so that the next employee can be bound to the same statement. It also
    // runs after an error, whose details were put in status_ just before.
    stmt_->Reset();
    return step != Statement::Step::kError;
  }
  const std::string& sql() const { return sql_; }

 private:
  Connection& conn_;
  Record& buffer_;
  ErrorStatus& status_;
  std::string sql_;
  std::unique_ptr<Statement> stmt_;
};

// What one movement row feeds: its own novelty, the employee's net, or both at once.
enum class RowMode { kDetail, kNet, kBoth };

// The state of one run: the routines of the conversion as methods.
class Conversion {
 public:
  // Keeps references to the request, its options and the host, so the caller's objects must
  // outlive the run.
  Conversion(Module& module, ThreadContext& thread, Connection& conn, const ConversionRequest& request,
             ConversionHost& host)
      : module_(module),
        thread_(thread),
        conn_(conn),
        request_(request),
        options_(request.options),
        host_(host),
        status_(thread.errors()),
        wdum_file_(conn, wdum_, status_),
        cvr_file_(conn, cvr_, status_),
        emp_file_(conn, emp_, status_),
        movement_(conn, mlq_, status_),
        staged_(conn, nvn_, status_) {}

  ConversionResult Run();

 private:
  // A refused statement: the report, and whether the run ends there.
  bool Refused(std::string_view statement, const SqlStopTexts& texts = {}) {
    return host_.EndOnError(SqlErrorReport(status_, statement, texts));
  }
  void Log(const std::string& line) { module_.AddLogLine(line); }
  // Stays silent until Run has read the trace switch, since trace_ starts false.
  void Trace(const std::string& line) {
    if (trace_) Log(line);
  }
  std::string SourceCondition(std::string_view table) const;
  std::string Surname() const { return Clip(emp_.APELLIDO.value()); }

  // The statement's first column as a number; false when the run is to end.
  bool Count(std::string_view statement, double& count);
  bool LoadConcepts();
  bool CARGA_QCPT();
  bool PROCESA_EMPLEADOS();
  bool PROCESA_MLQ();
  void ACUMULA_NETO(const std::string& concept_code);
  bool GRABA_DETALLE(const std::string& concept_code);
  void CALCULA_PORCENTAJE(const std::string& concept_code);
  bool GRABA_NETO();
  bool NVN_ANTERIOR();
  bool COPIA_NVN_ANTERIOR(EmployeeQuery& query);
  bool GRABA_NVN(const std::string& concept_code, double value, double hours, bool additional,
                 bool pass_hours);
  ConversionResult Publish();

  Module& module_;
  ThreadContext& thread_;
  Connection& conn_;
  const ConversionRequest& request_;
  const ConversionOptions& options_;
  ConversionHost& host_;
  ErrorStatus& status_;

  // The row buffers are declared ahead of the file managers and the query that are given
  // references to them. Members are built in declaration order and destroyed in reverse, so moving
  // a buffer below its user would break this.
  model::WDUM wdum_;
  model::CVR cvr_;
  model::EMP emp_;
  model::MLQ mlq_;
  // Source novelties are read into their own buffer, apart from nvn_, where the row to be staged
  // is put together.
  model::NVN source_nvn_{"NVN"};
  model::NVN nvn_{"NVN"};
  FileManager wdum_file_;
  FileManager cvr_file_;
  FileManager emp_file_;
  EmployeeQuery movement_;
  // The source novelties of each carried-over concept, in queue order.
  std::vector<std::pair<std::string, std::unique_ptr<EmployeeQuery>>> carried_;
  StagedRun staged_;

  std::map<std::string, std::string> concept_types_;  // CPT: concept -> TIPO
  std::map<std::string, double> shares_;              // CAD of the grouping: concept -> PORCENT
  ConceptVariables variables_;
  std::vector<std::string> qcpt_;
  bool trace_ = false;

  // NUMERO of the next novelty; it advances only when a row was staged, so refused rows leave no
  // gaps.
  int64_t counter_ = 1;
  BatchTotals totals_;
  long employees_done_ = 0;
  double employee_total_ = 0;
  // The employee's net and the row being converted.
  double net_value_ = 0;
  double net_hours_ = 0;
  // Taken from the last row added to the net. It is not reset between employees, but a net above
  // zero implies that a row of the current employee has set it.
  bool net_additional_ = false;
  double row_value_ = 0;  // as read
  double row_hours_ = 0;
  double factor_ = 1;
  double value_ = 0;  // converted
  double hours_ = 0;
  bool additional_ = false;
  double value_w_ = 0;  // to write
  double hours_w_ = 0;
};

// Returns the tail of a WHERE clause: the literal for TIPO_NOM first, then the other four keys
// with their column names. The caller's text must therefore end in the TIPO_NOM comparison of the
// same table.
std::string Conversion::SourceCondition(std::string_view table) const {
  const PayrollPeriod& s = request_.source;
  const std::string t(table);
  return FNSQLFMT(s.tipo_nom) + " AND  " + t + ".CLASE_NOM = " + FNSQLFMT(s.clase_nom) + " AND  " + t +
         ".ANO = " + FNSQLFMT(s.ano) + " AND  " + t + ".MES = " + FNSQLFMT(s.mes) + " AND  " + t +
         ".PERIODO = " + FNSQLFMT(s.periodo);
}

// A refused statement that the host tolerates yields true with a count of 0. For the movement
// count that means the run ends as a period without movement; for the employee total it means
// progress stays at 0 percent.
bool Conversion::Count(std::string_view statement, double& count) {
  count = 0;
  if (!wdum_file_.SetSql(statement)) return !Refused(statement);
  int read = wdum_file_.Next();
  // The count arrives in the first field of the general-purpose WDUM buffer. Without a row the 0
  // set above stands.
  if (read == kLevelBenign) count = AsNumber(wdum_.CAMPO1.value());
  wdum_file_.EndSql();
  if (read == kLevelFatal) return !Refused(statement);
  return true;
}

bool Conversion::LoadConcepts() {
  // The concepts with their types, the grouping's shares and the per-concept
  // variables are read once for the run, not once per row.
  std::vector<std::string> codes;
  // Runs one statement to its end and hands its rows to the callback. A false result means the
  // host ends the run; when it goes on after a refusal, the target map holds just the rows read so
  // far.
  auto read = [&](std::string_view sql, auto&& take) {
    auto stmt = conn_.Prepare(sql);
    if (!stmt) {
      status_.Set(kFileSystemError, conn_.error().code, conn_.error().message);
      return !Refused(sql);
    }
    // This helper serves statements with and without a parameter, so the grouping is bound only
    // where the placeholder occurs in the text. The concept list has none and must not be given a
    // value.
    if (options_.grouping && sql.find(conn_.Placeholder(1)) != std::string_view::npos)
      stmt->Bind(1, Value{Clip(options_.agrupacion)});
    Statement::Step step;
    while ((step = stmt->Next()) == Statement::Step::kRow) take(*stmt);
    if (step == Statement::Step::kError) {
      status_.Set(kFileSystemError, stmt->error().code, stmt->error().message);
      return !Refused(sql);
    }
    return true;
  };
  if (!read("SELECT CONCEPTO, TIPO FROM CPT", [&](Statement& s) {
        std::string code = Clip(ValueToText(s.Column(0)));
        concept_types_[code] = Clip(ValueToText(s.Column(1)));
        // The codes are collected here because the variables are then loaded for exactly these
        // concepts.
        codes.push_back(code);
      }))
    return false;
  if (options_.grouping &&
      !read("SELECT CONCEPTO, PORCENT FROM CAD WHERE AGRUPACION = " + conn_.Placeholder(1),
            [&](Statement& s) { shares_[Clip(ValueToText(s.Column(0)))] = ValueToNumber(s.Column(1)); }))
    return false;
  // Depends on the codes gathered above, so the concept list has to be read first.
  if (!variables_.Load(conn_, codes, status_)) return !Refused("CVR");
  return true;
}

// Lists the concepts marked to be carried over, then prepares one statement for each code that is
// not blank. The listing is closed before the preparing starts.
bool Conversion::CARGA_QCPT() {
  qcpt_.clear();
  std::string sql =
      std::string(kCarriedSql) + FNSQLFMT(kCarriedVariable) + " AND  CVR.DATO = " + FNSQLFMT(kCarriedValue);
  // The numeric error code takes the place of the error text here.
  auto refused = [&] {
    return host_.EndOnError(std::to_string(status_.code()) + " " + status_.file_message() + " " + sql);
  };
  if (!cvr_file_.SetSql(sql)) return !refused();
  int read;
  while ((read = cvr_file_.Next()) == kLevelBenign) qcpt_.push_back(Upper(Clip(cvr_.CONCEPTO.value())));
  cvr_file_.EndSql();
  if (read == kLevelFatal) return !refused();
  for (const std::string& concept_code : qcpt_) {
    if (Blank(concept_code)) continue;
    auto query = std::make_unique<EmployeeQuery>(conn_, source_nvn_, status_);
    // A statement that could not be prepared is still queued when the host goes on; it then reads
    // no rows for any employee.
    if (!query->Prepare(std::string(kSourceNoveltiesSql) + SourceCondition("NVN") +
                        " AND  NVN.CONCEPTO = " + FNSQLFMT(concept_code) + " AND  NVN.EMPLEADO = ") &&
        Refused(query->sql(), {.between = " NVN "}))
      return false;
    carried_.emplace_back(concept_code, std::move(query));
  }
  return true;
}

ConversionResult Conversion::Run() {
  totals_ = {};
  // Staging is opened before any other work, so a run that cannot stage ends before it reads a
  // row.
  if (!staged_.Open()) {
    Log(std::string(kNotPublished) + status_.file_message());
    return ConversionResult::kFailed;
  }
  double movement = 0;
  std::string count_sql = std::string(kCountSql) + SourceCondition("MLQ");
  if (!Count(count_sql, movement)) return ConversionResult::kStopped;
  if (movement <= 0) {
    Log(std::string(kNoMovement));
    return ConversionResult::kNoMovement;
  }
  if (options_.rate_change) {
    // With tasa_h 4200 and tasa_d 4000 the factor is 1.05. A zero divisor gives infinity or NaN,
    // which ends the run below before any amount is multiplied by it. Without a rate change the
    // factor stays 1.
    factor_ = options_.tasa_h / options_.tasa_d;
    if (!std::isfinite(factor_) || options_.tasa_d == 0) {
      Log(std::string(kBadRates));
      return ConversionResult::kFailed;
    }
  }
  if (!LoadConcepts() || !CARGA_QCPT()) return ConversionResult::kStopped;
  if (!movement_.Prepare(std::string(kMovementSql) + SourceCondition("MLQ") + " AND  MLQ.EMPLEADO = ",
                         kMovementOrder) &&
      Refused(movement_.sql()))
    return ConversionResult::kStopped;
  // The company of GLO comes first; the one in ZEB is used only when that is blank.
  VariableOwner owner{Clip(module_.ZEB.USUARIO.value()), Blank(module_.GLO.COMPANIA.value())
                                                             ? Clip(module_.ZEB.COMPANIA.value())
                                                             : Clip(module_.GLO.COMPANIA.value())};
  trace_ = AsNumber(LEERVSV(conn_, owner, kTraceKey, kTraceDescription, kNumeric, "", status_)) != 0;
  if (!Count(kEmployeeTotalSql, employee_total_)) return ConversionResult::kStopped;
  // Leaving here after a stop skips Publish, so the rows staged so far never reach NVN.
  if (!PROCESA_EMPLEADOS()) return ConversionResult::kStopped;
  qcpt_.clear();
  // Releases the prepared source statements before the publish works on the same connection.
  carried_.clear();
  // Rows may have been read and all skipped, for instance when no concept is in the grouping. Then
  // no batch-control row is written either.
  if (totals_.numero == 0) {
    Log(std::string(kBatch) + request_.target.envio + std::string(kNotGenerated));
    return ConversionResult::kNothingWritten;
  }
  return Publish();
}

ConversionResult Conversion::Publish() {
  PublishResult result = PublishGeneratedBatch(staged_, request_.target, totals_,
                                               Clip(module_.GLO.USUARIO.value()), Today(), Clock(), status_);
  switch (result) {
    // A batch that filled up in the meantime has its own result and log line, so the window can
    // tell it from a failed publish, which falls through to the shared error line below.
    case PublishResult::kPublished:
      return ConversionResult::kPublished;
    case PublishResult::kBatchNotEmpty:
      Log(std::string(kBatch) + request_.target.envio + std::string(kBatchTaken));
      return ConversionResult::kBatchTaken;
    case PublishResult::kFailed:
      break;
  }
  Log(std::string(kBatch) + request_.target.envio + std::string(kNotPublished) + status_.message() + " " +
      status_.file_message());
  return ConversionResult::kFailed;
}

bool Conversion::PROCESA_EMPLEADOS() {
  const PayrollPeriod& s = request_.source;
  std::string sql = std::string(kEmployeesSql) + FNSQLFMT(s.tipo_nom) +
                    " AND  EMP.CLASE_NOM = " + FNSQLFMT(s.clase_nom) + std::string(kEmployeesOrder);
  if (!emp_file_.SetSql(sql)) return !Refused(sql);
  int read;
  bool going_on = true;
  while (going_on && (read = emp_file_.Next()) == kLevelBenign) {
    ++employees_done_;
    // The share of all EMP rows handled so far, cut to a whole number: the 50th of 200 shows 25.
    // An unknown or zero total shows 0 instead of dividing by it.
    int percent = employee_total_ > 0 ? static_cast<int>(employees_done_ * 100 / employee_total_) : 0;
    std::string text = std::string(kProgressText) + Surname() + " " + Clip(emp_.NOMBRE.value());
    // Comes before this employee's rows are converted. A false result stops the run at once,
    // because the conditions below then skip the remaining steps.
    going_on = host_.Progress(percent, text);
    // The net belongs to one employee and must be zero before PROCESA_MLQ adds to it, or the
    // previous employee's amount would be carried along.
    net_value_ = 0;
    net_hours_ = 0;
    // The order is fixed: the net is complete only after the movement rows, and the carried-over
    // novelties are numbered after both. The first false ends the loop.
    going_on = going_on && PROCESA_MLQ() && GRABA_NETO() && NVN_ANTERIOR();
  }
  // The list ends before anything else happens on the connection: the
  // staged rows are then published, or dropped.
  emp_file_.EndSql();
  if (!going_on) return false;
  if (read == kLevelFatal) return !Refused(sql);
  return true;
}

bool Conversion::PROCESA_MLQ() {
  // The employee's rows are few: read them all, then convert.
  struct Row {
    std::string concepto;
    double horas, valor;
  };
  std::vector<Row> rows;
  bool read = movement_.Run(Clip(emp_.EMPLEADO.value()), [&] {
    rows.push_back({Clip(mlq_.CONCEPTO.value()), mlq_.HORAS.value(), mlq_.VALOR.value()});
  });
  // If the read broke off and the host goes on, the rows collected before the error are still
  // converted.
  if (!read && Refused(movement_.sql())) return false;

  for (const Row& row : rows) {
    auto type = concept_types_.find(row.concepto);
    // A concept missing from CPT has no type, so it could be neither added nor subtracted, and its
    // row is skipped.
    if (type == concept_types_.end()) continue;
    // Written as a negation so that a NaN amount is skipped along with zero and negative ones.
    if (!(row.valor > 0)) continue;
    row_value_ = row.valor;
    row_hours_ = row.horas;
    if (options_.rate_change)
      Trace(" FACTORMND$ " + Number(factor_) + " loc:tasah " + Number(options_.tasa_h) + " loc:tasad " +
            Number(options_.tasa_d) + " empleado " + Clip(emp_.EMPLEADO.value()) + " mlq:valor " +
            Number(row_value_) + " mlq:horas " + Number(row_hours_));
    value_ = row_value_ * factor_;
    hours_ = row_hours_ * factor_;
    if (options_.grouping) {
      auto share = shares_.find(row.concepto);
      if (share == shares_.end()) continue;
      // The share is a percentage: 1050 with a share of 50 becomes 525. Under grouping, a concept
      // without a share has already been skipped.
      value_ = share->second / 100 * value_;
      hours_ = share->second / 100 * hours_;
    }
    // Rounding comes after factor and share, so 526 in units of 10 becomes 530, and the net then
    // sums rounded amounts. Hours are not rounded.
    value_ = REDONDEO_VALOR(value_, options_.rounding);

    additional_ = options_.additional;
    // The default "No" becomes "NO", which is neither "S" nor "N", so a concept without the
    // variable keeps the option of the run.
    std::string mark = Upper(Clip(variables_.Get(row.concepto, kNo, kAdditionalVariable)));
    if (mark == "S") additional_ = true;
    if (mark == "N") additional_ = false;

    RowMode mode = options_.net ? RowMode::kNet : RowMode::kDetail;
    // With the net on, a non-zero NVN:Detallado makes the concept count in the net and also get a
    // novelty of its own.
    if (options_.net && AsNumber(variables_.Get(row.concepto, kNo, kDetailVariable)) != 0)
      mode = RowMode::kBoth;
    if (mode != RowMode::kDetail) ACUMULA_NETO(row.concepto);
    if (mode != RowMode::kNet && !GRABA_DETALLE(row.concepto)) return false;
  }
  return true;
}

void Conversion::ACUMULA_NETO(const std::string& concept_code) {
  // The subscript would add an empty type for an unknown concept, but PROCESA_MLQ has already
  // skipped those. Any type other than deduction adds: 900 followed by a deduction of 100 leaves
  // 800.
  if (concept_types_[concept_code] != kDeductionType) {
    net_value_ += value_;
    net_hours_ += hours_;
  } else {
    net_value_ -= value_;
    net_hours_ -= hours_;
  }
  net_additional_ = additional_;
  Trace(" Valor Neto " + Number(net_value_) + " empleado " + Surname());
}

bool Conversion::GRABA_DETALLE(const std::string& concept_code) {
  value_w_ = value_;
  hours_w_ = hours_;
  if (options_.rate_change) {
    // Only the change is set for writing: 100000 at a factor of 1.05 is 105000, which leaves 5000.
    // value_ itself stays whole.
    value_w_ = value_ - row_value_;
    hours_w_ = hours_ - row_hours_;
  }
  Trace(" FACTORMND$ " + Number(factor_) + " mlq:valor " + Number(value_) + " mlq:horas " + Number(hours_));
  std::string write_as = concept_code;
  if (options_.equivalents) {
    // A concept without the variable has no equivalent (the default is
    // empty, never a code of its own).
    std::string equivalent = Clip(variables_.Get(concept_code, "", kEquivalentVariable));
    if (!equivalent.empty()) {
      write_as = equivalent;
    } else {
      Log(std::string(kNoEquivalent) + Surname() + std::string(kNoEquivalentTail) + concept_code);
    }
  }
  // The percentage is looked up under the source concept, even when the novelty is written under
  // its equivalent.
  CALCULA_PORCENTAJE(concept_code);
  return GRABA_NVN(write_as, value_w_, hours_w_, additional_, options_.pass_hours);
}

// The amounts to write must be set before the call, since a concept without a positive percentage,
// or of another type than SALARIO, leaves them untouched.
void Conversion::CALCULA_PORCENTAJE(const std::string& concept_code) {
  double p = AsNumber(variables_.Get(concept_code, kNo, kPercentVariable)) / 100;
  if (!(p > 0)) return;
  std::string type = Upper(Clip(variables_.Get(concept_code, kNo, kAdvanceTypeVariable)));
  // Only a salary concept is grossed up; others keep the amount they have.
  if (type != kSalaryType) return;
  if (p >= 100) {
    Log(std::string(kNoGrossUp) + concept_code + " " + Number(p) + " " + Surname());
    return;
  }
  value_w_ = value_ / (1 - p / 100);
  hours_w_ = hours_ / (1 - p / 100);
}

// Writes a net above zero only. Earnings of 1000 against deductions of 1200 give -200, which is
// logged and not stored; a net of exactly zero passes without a novelty or a log line.
bool Conversion::GRABA_NETO() {
  if (!options_.net) return true;
  Trace(" Valor Neto " + Number(net_value_) + " Empleado " + Surname() + " loc:concepto " +
        Clip(options_.net_concept));
  if (net_value_ > 0)
    return GRABA_NVN(Clip(options_.net_concept), net_value_, net_hours_, net_additional_,
                     options_.pass_hours);
  if (net_value_ < 0) Log(std::string(kNegativeNet) + Number(net_value_) + " " + Surname());
  return true;
}

// Runs the prepared statement of each carried-over concept for the current employee; without
// marked concepts it returns at once.
bool Conversion::NVN_ANTERIOR() {
  if (qcpt_.empty()) return true;
  Trace(" NVNANTERIOR Empleado " + Surname() + " RECORDS(QCPT) " + std::to_string(qcpt_.size()) +
        " Variable " + std::string(kCarriedVariable));
  for (auto& [concept_code, query] : carried_)
    if (!COPIA_NVN_ANTERIOR(*query)) return false;
  return true;
}

bool Conversion::COPIA_NVN_ANTERIOR(EmployeeQuery& query) {
  // The source period's novelties as committed: the rows this run stages
  // reach NVN only when it publishes, so with source and target in one
  // period the run never copies what it just converted.
  struct Copy {
    std::string concepto;
    double valor, horas;
  };
  std::vector<Copy> copies;
  // The rows are copied out first, so the statement is finished before the staging of new rows
  // begins.
  bool read = query.Run(Clip(emp_.EMPLEADO.value()), [&] {
    copies.push_back(
        {Clip(source_nvn_.CONCEPTO.value()), source_nvn_.VALOR.value(), source_nvn_.HORAS.value()});
  });
  if (!read && Refused(query.sql(), {.between = " NVN "})) return false;
  for (const Copy& c : copies)
    if (!GRABA_NVN(c.concepto, c.valor, c.horas, false, true)) return false;
  return true;
}

// The one place where novelties are staged. The employee's data come from emp_, so it must be
// called while the list stands on that employee.
bool Conversion::GRABA_NVN(const std::string& concept_code, double value, double hours, bool additional,
                           bool pass_hours) {
  if (!pass_hours) hours = 0;
  // The buffer is used again for each novelty; clearing it keeps values of the previous one out of
  // fields not set below.
  nvn_.Clear();
  nvn_.NUMERO = static_cast<double>(counter_);
  StampBatchKeys(request_.target, nvn_);
  nvn_.EMPLEADO = emp_.EMPLEADO.value();
  nvn_.CONCEPTO = concept_code;
  nvn_.F_P_LIQ = request_.f_fin_h;
  nvn_.F_NOVEDAD = Today();
  nvn_.VALOR = value;
  nvn_.HORAS = hours;
  // A novelty that is not additional carries a single blank, explicitly marked as not null.
  nvn_.OPERACION = additional ? "2" : " ";
  nvn_.OPERACION.MarkNotNull();
  nvn_.CCOSTO = emp_.CCOSTO.value();
  nvn_.AREA = emp_.AREA.value();
  nvn_.DPTO = emp_.DPTO.value();
  nvn_.OFICIO = emp_.OFICIO.value();
  nvn_.UBICACION = emp_.UBICACION.value();
  nvn_.GRUPO = emp_.GRUPO.value();
  nvn_.SUBGRUPO = emp_.SUBGRUPO.value();
  nvn_.DATO_EMP = emp_.DATO_EMP.value();
  nvn_.N_PRESTAMO = "";
  nvn_.CUOTA_P = "";
  nvn_.CPTO_ASOC = "";
  switch (StageNovelty(staged_, nvn_, totals_)) {
    case StageResult::kStaged:
      Trace(" Graba Novedad " + Number(value) + " Concepto " + concept_code + " " + Surname());
      // Advanced after the staging succeeded, so a row that was refused or failed leaves its
      // number to the next one.
      ++counter_;
      return true;
    case StageResult::kRefused:
      // A NaN or infinite amount is never stored, nor counted.
      Log(std::string(kRefusedValue) + concept_code + " " + Clip(emp_.EMPLEADO.value()) + " " +
          status_.file_message());
      // A refused amount costs only this novelty; the run goes on with the next.
      return true;
    case StageResult::kFailed:
      break;
  }
  // When the host goes on after a failed insert, the novelty is left out and the caller continues
  // as if it had been handled.
  return !host_.EndOnError(status_.message());
}

}  // namespace

// The code is clipped and compared as text, so only the four exact units round: 1260 with "100"
// gives 1300, while "No", "50" or an empty code returns the value unchanged.
double REDONDEO_VALOR(double value, std::string_view code) {
  std::string unit = Clip(code);
  for (std::string_view step : {"1", "10", "100", "1000"})
    if (unit == step) return RoundHalfAway(value, AsNumber(step));
  return value;
}

ConversionResult CONVIERTE_MLQ(Module& module, ThreadContext& thread, const ConversionRequest& request,
                               ConversionHost& host) {
  Connection* conn = thread.connection();
  // Without a connection no Conversion can be built, since it holds the connection by reference;
  // the reason is logged and the run counts as failed.
  if (!conn) {
    module.AddLogLine(std::string(kNotPublished) + thread.errors().file_message());
    return ConversionResult::kFailed;
  }
  Conversion conversion(module, thread, *conn, request, host);
  return conversion.Run();
}

}  // namespace koru
