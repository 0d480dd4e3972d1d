#include "generation/o_cargavac.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "frame/module.h"
#include "frame/process_log.h"
#include "model/vac.h"
#include "platform/classlib/error_class.h"
#include "platform/data/file_manager.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/vacation_days.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kVacationStatement = "SELECT * FROM VAC  WHERE  VAC.EMPLEADO = ";
constexpr std::string_view kVacationOrder = " ORDER BY VAC.ANO,VAC.CNS";

// Classes of a row against the window.
constexpr uint8_t kClassNone = 0;
constexpr uint8_t kClassWholeWindow = 1;
constexpr uint8_t kClassPending = 2;
constexpr uint8_t kClassReturns = 3;
constexpr uint8_t kClassPendingBase = 4;
constexpr uint8_t kClassLeavesAfter = 5;

std::string Num(double value) { return ValueToText(Value{value}); }
std::string DateText(int32_t date) { return Format(Value{int64_t{date}}, "@D6."); }

// The whole part of a day count, kept within a LONG; no number gives 0.
int32_t WholeDays(double days) {
  if (!std::isfinite(days)) return 0;
  double whole = std::trunc(days);
  whole = std::clamp(whole, static_cast<double>(std::numeric_limits<int32_t>::min()),
                     static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(whole);
}

class VacationDays {
 public:
  VacationDays(const VacationDayCaller& caller, const VacationDayRequest& request)
      : caller_(caller),
        request_(request),
        work_(row_),
        d_(request.first_day),
        h_(request.last_day),
        p_(request.period_days),
        thirty_(IsThirtyDayMode(request.mode)),
        exact_(Clip(caller.vsy.MODO_VAC.value()) == "E") {}

  void Run(Queue& result) {
    TakePendingBaseRule();
    pending_base_ = Clip(caller_.glo.BAS_PEN_V.value()) == "S";
    if (request_.action == 0)
      Load();
    else
      Recount(result);
    CopyInto(result);
  }

 private:
  void Trace(const std::string& line) const {
    if (request_.trace != 0 && caller_.trace_line) caller_.trace_line(line);
  }

  // GLO:BAS_PEN_V from the payroll class, or from the vacation table of the
  // employee's vacation type when the system row says "E".
  void TakePendingBaseRule() {
    model::GLO& glo = caller_.glo;
    glo.BAS_PEN_V = caller_.cnm.BAS_PEN_V.value();
    if (Upper(Clip(caller_.vsy.ORIGEN_BAS_PEN.value())) != "E") return;
    model::TVA& tva = caller_.tva;
    ErrorStatus status;
    FileManager file(caller_.conn, tva, status);
    tva.Clear();
    tva.TIPO_VAC = caller_.emp.TIPO_VAC.value();
    if (file.TryFetch(tva.TVALLAVE) != kLevelBenign) tva.Clear();
    glo.BAS_PEN_V = tva.BAS_PEN_V.value();
  }

  // CARGA_VAC.
  void Load() {
    work_.Free();
    model::VAC vac;
    ErrorStatus status;
    FileManager file(caller_.conn, vac, status);
    const std::string sql =
        std::string(kVacationStatement) + FNSQLFMT(caller_.emp.EMPLEADO) + std::string(kVacationOrder);
    if (!file.SetSql(sql)) {
      if (caller_.sql_stop) caller_.sql_stop(status, sql);
    } else {
      while (file.Next() == kLevelBenign) AddRow(vac);
    }
    Totals(model::GQVAC::kLoadTotal);
  }

  void AddRow(model::VAC& vac) {
    const std::string state = Clip(vac.ESTADO.value());
    const bool money = Clip(vac.IND_DINERO.value()) == "1";
    if ((state.empty() || state == "3") && !money) return;
    if (money) {  // only the money part counts
      vac.ESTADO.Clear();
      vac.F_SAL_R.Clear();
      vac.F_REG_R.Clear();
      vac.IND_VAC.Clear();
      vac.DIAS_VAC = 0.0;
    }
    row_.Clear();
    row_.PROCESO = model::GQVAC::kVacationRow;
    row_.ANO = vac.ANO;
    row_.CNS = vac.CNS;
    row_.IND_DINERO = vac.IND_DINERO;
    row_.DIAS_DIN = WholeDays(vac.DIAS_DIN);
    row_.F_I = vac.F_ID;
    row_.F_F = vac.F_FD;
    row_.F_SAL_R = vac.F_SAL_R;
    row_.F_REG_R = vac.F_REG_R;
    row_.IND_VAC = vac.IND_VAC;
    row_.DIAS_VAC = WholeDays(vac.DIAS_VAC);
    row_.DIAS_P = WholeDays(vac.DIAS_P);
    row_.DIAS_T = vac.DIAS_T;
    row_.ESTADO = vac.ESTADO;
    row_.ANOP = vac.ANOP;
    row_.MESP = vac.MESP;
    row_.PRDP = vac.PRDP;
    const double vacation_days = std::isfinite(vac.DIAS_VAC.value()) ? vac.DIAS_VAC.value() : 0.0;
    Classify(money ? std::string() : state, vacation_days);
    CountDays(vacation_days);
    work_.AddSorted({{&row_.PROCESO}});
  }

  // CLASIFICA_FILA.
  void Classify(const std::string& state, double vacation_days) {
    const int32_t s = row_.F_SAL_R, r = row_.F_REG_R;
    if (state == "1") {
      row_.W_VAC = kClassPending;
      row_.DIAS_VR = vacation_days;
      bool leaves_after = false;
      PendingDays(&leaves_after);
      if (leaves_after) row_.W_VAC = kClassLeavesAfter;
      return;
    }
    uint8_t klass = kClassNone;
    if (state == "2") {
      if (s < d_ && r > h_)
        klass = kClassWholeWindow;
      else if (s >= d_ && s <= h_ && r > h_)
        klass = pending_base_ ? kClassPendingBase : kClassWholeWindow;
      else if (exact_ && s >= h_)
        klass = pending_base_ ? kClassPendingBase : kClassWholeWindow;
      else if (!pending_base_ && s >= h_)
        klass = kClassWholeWindow;
      else if (r >= d_ && r <= h_)
        klass = kClassReturns;
    }
    row_.W_VAC = klass;
  }

  // DIAS_CLASE2: the worked days of a row of state "1". `leaves_after` is set
  // when the row leaves after the window under the pending-base rule "S".
  double PendingDays(bool* leaves_after) const {
    const int32_t s = row_.F_SAL_R, r = row_.F_REG_R;
    double days = 0;
    if (s < d_) return 0;
    if (s <= h_) {
      days = DaysBetween(d_, s, thirty_, false);
      Trace("diasLIQ$ " + Num(days) + " VAC:F_SAL_R " + DateText(s) + " In:F_Inicial " + DateText(d_));
      if (r <= h_) days += DaysFromReturn(r, h_, thirty_);
      Trace("diasLIQ$ " + Num(days) + " VAC:F_REG_R " + DateText(r) + " In:F_Final " + DateText(h_));
      return days;
    }
    if (pending_base_) {
      if (leaves_after) *leaves_after = true;
      Trace(" diasLIQ$ Sale despues y basico Pendiente " + Num(p_));
      return 0;
    }
    days = DaysBetween(d_, s, thirty_, false);
    Trace(" diasLIQ$ Sale despues " + Num(days));
    return days;
  }

  // DIAS_CLASE4: the days from the window's start to the day before the
  // departure, both counted (capped at the window's end in exact mode); 0
  // when the departure is not after the start.
  double DaysBeforeDeparture(int32_t departure) const {
    if (departure <= d_) return 0;
    return DaysBetween(d_, exact_ ? std::min(departure - 1, h_) : departure - 1, thirty_, true);
  }

  // DIAS_FILA with its class counts and DIAS_CAMBIO_FILA.
  void CountDays(double vacation_days) {
    const int32_t s = row_.F_SAL_R, r = row_.F_REG_R;
    double worked = 0;
    switch (row_.W_VAC) {
      case kClassPending:
        worked = PendingDays(nullptr);
        row_.DIASVAC = vacation_days;
        break;
      case kClassPendingBase:
        worked = DaysBeforeDeparture(s);
        break;
      case kClassReturns:
        worked = DaysFromReturn(r, h_, thirty_);
        Trace(" calendario " + Clip(request_.mode) + " Regreso diasLIQ$ " + Num(worked));
        row_.DIASREG = p_ - worked;
        break;
      default:
        break;
    }
    row_.DIASLIQ = worked;
    row_.DIASVACQ = p_ - worked;
    const int32_t change = caller_.glo.W_F_CAMBIO;
    const int32_t departure = caller_.glo.F_SAL_R;
    if (row_.W_VAC == kClassReturns && change > r) row_.DIASANT = static_cast<double>(change) - r;
    // A change date of 0 is no date: nothing lies between it and the departure.
    if ((row_.W_VAC == kClassPending || row_.W_VAC == kClassPendingBase) && change > 0 && change <= departure)
      row_.DIASDSP = static_cast<double>(departure) - change;
  }

  // The total row of `kind` over the vacation rows, added or updated.
  void Totals(uint8_t kind) {
    double liq = 0, vac = 0, vacq = 0, reg = 0, ant = 0, dsp = 0;
    for (size_t i = 1; i <= work_.Records(); ++i) {
      work_.Get(i);
      if (row_.PROCESO != model::GQVAC::kVacationRow) continue;
      liq += row_.DIASLIQ;
      vac += row_.DIASVAC;
      vacq += row_.DIASVACQ;
      reg += row_.DIASREG;
      ant += row_.DIASANT;
      dsp += row_.DIASDSP;
    }
    SelectTotal(kind);
    row_.DIASLIQ = liq;
    row_.DIASVAC = vac;
    row_.DIASVACQ = vacq;
    row_.DIASREG = reg;
    row_.DIASANT = ant;
    row_.DIASDSP = dsp;
    SaveTotal();
  }

  // Loads the total row of `kind` into the buffer, or a new cleared one.
  void SelectTotal(uint8_t kind) {
    total_at_ = 0;
    for (size_t i = 1; i <= work_.Records(); ++i) {
      work_.Get(i);
      if (row_.PROCESO == kind) {
        total_at_ = i;
        return;
      }
    }
    row_.Clear();
    row_.PROCESO = kind;
  }

  // Writes the buffer back over the total row SelectTotal found (still the
  // current row), or adds it in PROCESO order.
  void SaveTotal() {
    if (total_at_ > 0)
      work_.Put();
    else
      work_.AddSorted({{&row_.PROCESO}});
  }

  // RECALCULA_COLA over the caller's rows of an earlier load.
  void Recount(Queue& result) {
    work_.Free();
    for (size_t i = 1; i <= result.Records(); ++i) {
      result.Get(i);
      row_.Clear();
      row_.CopyByName(result.buffer());
      work_.Add();
    }
    double days = 0;
    int32_t x = d_;
    size_t position = 0;
    uint8_t last_class = kClassNone;
    for (size_t i = 1; i <= work_.Records(); ++i) {
      work_.Get(i);
      if (row_.PROCESO != model::GQVAC::kVacationRow) continue;
      ++position;
      const uint8_t klass = row_.W_VAC;
      last_class = klass;
      if (request_.class_filter != 0 && klass != request_.class_filter) continue;
      const int32_t s = row_.F_SAL_R, r = row_.F_REG_R;
      switch (klass) {
        case kClassPending:
        case kClassReturns:
          if (x < s) days += DaysBetween(x, s, thirty_, false);
          // A row without a return date (0) leaves the running start where
          // it was: counting from day 0 would add the whole calendar.
          if (r > 0) x = r;
          break;
        case kClassPendingBase:
          if (position == 1) {
            days += DaysBeforeDeparture(s);
          } else if (x < s) {
            days += DaysBetween(x, s, thirty_, false);
          }
          break;
        case kClassLeavesAfter:
          if (position == 1) days += p_;
          break;
        default:
          break;
      }
    }
    // TOTALES_COLA: the days from the last return to the window's end.
    bool open_class =
        last_class == kClassPending || last_class == kClassReturns || last_class == kClassPendingBase;
    if (position > 0 && open_class && x >= d_ && x <= h_)
      days += std::max(0.0, DaysBetween(x, h_, thirty_, true));
    SelectTotal(model::GQVAC::kRecountTotal);
    row_.DIASLIQ = days;
    SaveTotal();
  }

  // COPIA_COLA_VAC.
  void CopyInto(Queue& result) {
    result.Free();
    FieldGroup& out = result.buffer();
    for (size_t i = 1; i <= work_.Records(); ++i) {
      work_.Get(i);
      out.Clear();
      out.CopyByName(row_);
      result.Add();
    }
  }

  const VacationDayCaller& caller_;
  const VacationDayRequest& request_;
  model::GQVAC row_;
  Queue work_;
  const int32_t d_, h_;
  const double p_;
  const bool thirty_;
  const bool exact_;
  bool pending_base_ = false;
  size_t total_at_ = 0;
};

}  // namespace

void O_CARGAVAC(const VacationDayCaller& caller, Queue& result, const VacationDayRequest& request) {
  VacationDays(caller, request).Run(result);
}

void UseModuleHooks(Module& module, ThreadContext& thread, VacationDayCaller& caller) {
  caller.trace_line = [&module](std::string_view line) { module.AddLogLine(line); };
  caller.sql_stop = [&module, &thread](const ErrorStatus& status, std::string_view) {
    MessageBoxSpec box;
    box.text = status.message() + " " + status.file_message();
    box.caption = std::string(kErrorCaption);
    box.icon = MessageIcon::kStop;
    module.session().Message(thread, box);
  };
}

}  // namespace koru
