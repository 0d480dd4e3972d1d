/*
 * Registers the four selection lists, of which the concept list alone takes an argument.
 */
#include <string>

#include "capture/procedures.h"
#include "capture/slc_ahe.h"
#include "capture/slc_axe.h"
#include "capture/slc_cpt.h"
#include "capture/slc_msp.h"
#include "frame/module.h"

namespace koru {

void RegisterLookupProcedures(Module& module) {
  ProcedureTable& table = module.procedures();
  table.Register(std::string(kSlcCptProcedure), [&module](ThreadContext& t, const ProcedureArgs& args) {
    // The first argument is the agreement; a call without arguments passes an empty view instead
    // of reading args[0]. The list copies the text into its own string.
    KoruSlcCPT(module, t, args.empty() ? std::string_view() : std::string_view(args[0]));
  });
  table.Register(std::string(kSlcAheProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { VepaSlcAHE(module, t); });
  table.Register(std::string(kSlcAxeProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { VepaSLCaxE(module, t); });
  table.Register(std::string(kSlcMspProcedure),
                 [&module](ThreadContext& t, const ProcedureArgs&) { VepaSLCMSP(module, t); });
}

}  // namespace koru
