/*
 * Runs a secured window in which the clerk sets a payroll and a period and then opens the novelty
 * list over them. Init checks rights, builds the controls, opens the tables and shows the window.
 * TakeAccepted first lets the payroll context handle its own fields and then answers the query
 * button. The list is called by name without arguments and finds its payroll and period in the
 * module's context, so Update has to run before the call.
 */
#include "capture/mno2203.h"

#include <string>
#include <vector>

#include "capture/payroll_context_fields.h"
#include "capture/slc_nvn_gen.h"
#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "model/cnm.h"
#include "model/cpr.h"
#include "model/emv.h"
#include "model/env.h"
#include "model/nom.h"
#include "model/tnm.h"
#include "model/vsv.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/window_resize_class.h"

namespace koru {
namespace {

// The period select of the payroll the period's buffer holds.
constexpr std::string_view kPeriodSelect = "NOM:SLCCPRN";

constexpr std::string_view kQueryButton = "?Button8";
constexpr std::string_view kCloseButton = "?Close";

// The controls per-control security is asked for, in the window's order.
const std::vector<std::string> kSecurable = {
    std::string(kPayrollTypeEntry), std::string(kPayrollClassEntry), std::string(kPayrollButton),
    std::string(kYearEntry),        std::string(kMonthEntry),        std::string(kPeriodButton),
    std::string(kPeriodEntry),      std::string(kQueryButton),       std::string(kCloseButton)};

struct QueryTables {
  // The set is declared ahead of the tables because each of them is built with it, and members are
  // constructed in declaration order.
  QueryTables(Module& m, ThreadContext& t, Connection& c) : set(m, t, c) {}
  TableSet set;
  ThreadTable<model::CPR> cpr{set, kTableFile | kTableLent};
  ThreadTable<model::NOM> nom{set, kTableFile | kTableLent};
  ThreadTable<model::CNM> cnm{set, kTableRelation, {&nom, &cpr}};
  ThreadTable<model::ENV> env{set, kTableRelation};
  ThreadTable<model::VSV> vsv{set, kTableRelation};
  ThreadTable<model::TNM> tnm{set, kTableFile};
  ThreadTable<model::EMV> emv{set, kTableFile};
};

class QueryDefinition final : public SecuredWindow {
 public:
  // tables_ must stay declared before context_, which is constructed from the NOM and CPR files
  // and buffers held inside it.
  QueryDefinition(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kMno2203Title), std::string(kMno2203Key), kSecurable),
        tables_(module, thread, conn),
        context_(*this, tables_.nom.file(), tables_.nom.buffer(), tables_.cpr.file(), tables_.cpr.buffer()) {
    AddUpdateProcedure(kPayrollLookup, std::string(kPayrollSelect));
    AddUpdateProcedure(kPeriodLookup, std::string(kPeriodSelect));
  }

  // Rights come first, so a refused clerk leaves before a control is defined or a table opened.
  int Init() override {
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    AddItem(toolbar_);
    DefineWindow();
    CancelControl = Feq(kCloseButton);
    if (OpenTables(tables_.set) != kLevelBenign) return kLevelFatal;
    Window& w = window();
    w.Open();
    toolbar_.Init(w);
    ApplyControlSecurity();
    resizer_.Init(w);
    AddItem(resizer_);
    return kLevelBenign;
  }

  int TakeAccepted() override {
    int level = SecuredWindow::TakeAccepted();
    if (level != kLevelBenign) return level;
    const int f = field();
    if (context_.TakeAccepted(f)) return kLevelBenign;
    if (f == Feq(kQueryButton)) {
      // No field is checked first: the list shows whatever the context holds.
      Update();
      // Clears a request left by an earlier call, so that the list does not start under it.
      thread().GlobalRequest = 0;
      module().procedures().Call(thread(), kSlcNvnGenProcedure);
      Reset();
      window().Display();
    }
    return kLevelBenign;
  }

 private:
  void DefineWindow() {
    Window& w = window();
    w.width = 201;
    w.height = 72;
    context_.Define(8, 8, PayrollContextFields::PeriodOrder::kButtonFirst);
    auto button = [&](std::string_view label, std::string_view text, int x) {
      Control& c = w.Add(ControlKind::kButton, std::string(label));
      c.text = std::string(text);
      c.x = x;
      c.y = 48;
      c.width = 54;
      c.height = 14;
      // std::ref keeps the deduced return type a reference. A plain return would copy the control,
      // and the icon set on the close button below would miss the window's own.
      return std::ref(c);
    };
    button(kQueryButton, "Consultar", 80);
    Control& close = button(kCloseButton, "Cancelar", 140);
    close.icon = "Exits.ico";
  }

  QueryTables tables_;
  PayrollContextFields context_;
  ToolbarClass toolbar_;
  WindowResizeClass resizer_;
};

}  // namespace

void VepaMno2203(Module& module, ThreadContext& thread) {
  Connection* conn = thread.connection();
  if (!conn) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  QueryDefinition window(module, thread, *conn);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
