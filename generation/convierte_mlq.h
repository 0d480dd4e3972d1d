// CONVIERTE_MLQ: the liquidated movement of one source period turned into
// novelties of a target period and batch, employee by employee, staged and
// published all-or-nothing with the batch-control row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/sql_stop.h"
#include "generation/batch_control.h"
#include "platform/runtime/error_status.h"

namespace koru {

class Module;
class ThreadContext;

// The payroll keys of the period whose movement is converted.
struct PayrollPeriod {
  std::string tipo_nom;
  std::string clase_nom;
  std::string ano;
  std::string mes;
  std::string periodo;
};

// The window's options as they stand when the run starts.
struct ConversionOptions {
  bool rate_change = false;  // restate by tasa_h / tasa_d, writing the change
  double tasa_d = 0;
  double tasa_h = 0;
  bool net = false;  // one net novelty per employee under net_concept
  std::string net_concept;
  bool grouping = false;  // only the concepts of `agrupacion`, scaled by their share
  std::string agrupacion;
  bool equivalents = false;  // detail novelties under NVN:MlqCptEq
  bool pass_hours = true;
  bool additional = true;       // OPERACION "2" unless NVN:Adicional says "N"
  std::string rounding = "No";  // "No", "1", "10", "100", "1000"
};

struct ConversionRequest {
  PayrollPeriod source;
  BatchKeys target;     // the target period's keys and the batch
  int32_t f_fin_h = 0;  // end of the target period: liquidation date of every novelty
  ConversionOptions options;
};

enum class ConversionResult {
  kNoMovement,      // the source period has no movement: one log line, nothing else
  kNothingWritten,  // "Envio ... No generado - Revise"
  kPublished,       // the novelties and their batch-control row are in
  kStopped,         // cancelled, a closing session, or ended at a stop prompt: nothing written
  kBatchTaken,      // the batch filled up meanwhile: nothing written
  kFailed,          // the publish failed: nothing written
};

// What the run asks of the window that runs it.
class ConversionHost {
 public:
  virtual ~ConversionHost() = default;
  // Shows the progress after an employee and lets the window's events in;
  // false when the run is to stop (Cancel, closing session).
  virtual bool Progress(int percent, const std::string& text) = 0;
  // A statement or insert the database refused: true when the clerk ends the
  // run. Without a screen the report is a log line and the run goes on.
  virtual bool EndOnError(const std::string& report) = 0;
};

// The run. The source keys come with the request: the module's payroll
// context is neither read nor switched, so other windows keep seeing theirs.
ConversionResult CONVIERTE_MLQ(Module& module, ThreadContext& thread, const ConversionRequest& request,
                               ConversionHost& host);

// REDONDEO_VALOR: `value` rounded to the unit that `code` names ("1", "10",
// "100", "1000"); any other text leaves it.
double REDONDEO_VALOR(double value, std::string_view code);

}  // namespace koru
