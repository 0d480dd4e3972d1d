/*
 * Supplies what the shared criteria window needs for transfers: its fixed settings, the tables it
 * works on, and the step that opens the novelty browse. The flow itself runs in CriteriaWindow,
 * which reaches this code through the overrides.
 */
#include "transfers/win_cla_dtrv.h"

#include "frame/thread_table.h"
#include "model/dtrv.h"
#include "model/emp.h"
#include "model/vsv.h"
#include "transfers/criteria_window.h"
#include "transfers/run_window.h"

namespace koru {
namespace {

constexpr std::string_view kHeader = "Para el proceso de Grabacion de novedades por traslados ";

const CriteriaKind kTransferCriteria = {
    kWinClaDtrvTitle, kWinClaDtrvProcedure, "EMP", {"EMP"}, kHeader, true};

class TransferCriteriaWindow final : public CriteriaWindow {
 public:
  TransferCriteriaWindow(Module& module, ThreadContext& thread, Connection& conn)
      : CriteriaWindow(module, thread, conn, kTransferCriteria), tables_(module, thread, conn) {}

 protected:
  TableSet& tables() override { return tables_; }
  bool RunBody() override {
    module().procedures().Call(thread(), kBrwNvnDtrvProcedure);
    return true;
  }

 private:
  // Must stay above the tables below: members are built in declaration order, and each of these
  // takes the set in its initializer.
  TableSet tables_;
  OwnTable<model::DTRV> dtrv_{tables_};
  OwnTable<model::EMP> emp_{tables_};
  OwnTable<model::VSV> vsv_{tables_};
};

}  // namespace

void KoruWinClaDTRV(Module& module, ThreadContext& thread) {
  RunWindow<TransferCriteriaWindow>(module, thread);
}

}  // namespace koru
