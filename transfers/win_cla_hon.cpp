/*
 * Adapts the shared criteria window to fee contracts through its overrides. Opened reads the fee
 * settings, Seeded adds the subject criterion to the queue, and RunBody passes the settings to the
 * fee generation before it opens the browse. The settings are therefore state shared between two
 * hooks, and Opened has to run before RunBody.
 */
#include "transfers/win_cla_hon.h"

#include "frame/thread_table.h"
#include "model/dtrv.h"
#include "model/emp.h"
#include "model/empm.h"
#include "model/empp.h"
#include "model/nvn.h"
#include "model/vmsp.h"
#include "model/vsv.h"
#include "transfers/criteria_window.h"
#include "transfers/genera_honorarios.h"
#include "transfers/run_window.h"

namespace koru {
namespace {

constexpr std::string_view kHeader = "Para el proceso de Grabacion de novedades para honorarios ";
// The subject criterion that the window adds to the contracts' criteria.
constexpr std::string_view kSubjectKind = "Asignatura";
constexpr std::string_view kSubjectColumn = "EMPM.ASIGNATRURA";

const CriteriaKind kFeeCriteria = {
    kWinClaHonTitle, kWinClaHonProcedure, "EMPM", {"EMPP", "EMPM", "EMP"}, kHeader, false};

class FeeCriteriaWindow final : public CriteriaWindow {
 public:
  FeeCriteriaWindow(Module& module, ThreadContext& thread, Connection& conn)
      : CriteriaWindow(module, thread, conn, kFeeCriteria), tables_(module, thread, conn) {}

 protected:
  TableSet& tables() override { return tables_; }
  void Opened() override { settings_ = ReadFeeSettings(module(), connection(), thread().errors()); }
  void Seeded() override {
    model::QCL& q = module().QCL_BUFFER;
    // QCL_BUFFER belongs to the module and is shared, so it is cleared first; otherwise fields not
    // set below could carry values of an earlier record into the new one.
    q.Clear();
    q.CLASIFICA = kSubjectKind;
    q.CAMPO = kSubjectColumn;
    q.CNS = 0;
    q.DESDE = "";
    q.HASTA = "";
    q.ORDEN = 0;
    q.ORDEN_NOMBRE = kSubjectKind;
    q.IND_BUSCA = 1;
    q.NOMBRE = kSubjectKind;
    // The sort key points at ORDEN in this same buffer, so ORDEN must be set before the call; its
    // 0 decides the row's place among the criteria.
    module().QCL.AddSorted({SortKey{&q.ORDEN}});
  }
  std::string BaseCondition() override { return FeeBaseCondition(); }
  bool RunBody() override {
    // The browse opens only after the generation returns true; a false goes back to the caller as
    // the result of the body.
    if (!GENERA_HONORARIOS(*this, settings_)) return false;
    module().procedures().Call(thread(), kBrwNvnHonProcedure);
    return true;
  }

 private:
  FeeSettings settings_;
  // Declared ahead of the tables that are built from it, and so destroyed after them.
  TableSet tables_;
  OwnTable<model::DTRV> dtrv_{tables_};
  OwnTable<model::EMPP> empp_{tables_};
  OwnTable<model::NVN> nvn_{tables_};
  OwnTable<model::VMSP> vmsp_{tables_};
  OwnTable<model::EMP> emp_{tables_};
  OwnTable<model::VSV> vsv_{tables_};
  OwnTable<model::EMPM> empm_{tables_};
};

}  // namespace

void KoruWinClaHon(Module& module, ThreadContext& thread) { RunWindow<FeeCriteriaWindow>(module, thread); }

}  // namespace koru
