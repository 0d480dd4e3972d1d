#include "transfers/brw_nvn_hon.h"

#include "transfers/novelty_browse.h"

namespace koru {
namespace {

// The list's columns, in order, with the contract and the subject; the
// export takes the same. The first tab lists the rows in the view's order.
constexpr auto kColumns = NoveltyColumns(std::array<NoveltyBrowseColumn, 2>{{
    {"Contrato", "", "@s12", 50, Alignment::kLeft, "N_PRESTAMO"},
    {"Asignatura", "", "@n-14", 50, Alignment::kRight, "CNSEMPZ"},
}});

constexpr NoveltyBrowseVariant kVariant{kBrwNvnHonProcedure, kBrwNvnHonTitle, kColumns, false};

}  // namespace

void KoruBrwNVNHON(Module& module, ThreadContext& thread) { RunNoveltyBrowse(module, thread, kVariant); }

}  // namespace koru
