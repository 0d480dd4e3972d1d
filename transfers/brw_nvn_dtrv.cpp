#include "transfers/brw_nvn_dtrv.h"

#include "transfers/novelty_browse.h"

namespace koru {
namespace {

// The list's columns, in order; the export takes the same.
constexpr auto kColumns = NoveltyColumns(std::array<NoveltyBrowseColumn, 0>{});

constexpr NoveltyBrowseVariant kVariant{kBrwNvnDtrvProcedure, kBrwNvnDtrvTitle, kColumns, true};

}  // namespace

void KoruBrwNVNDTRV(Module& module, ThreadContext& thread) { RunNoveltyBrowse(module, thread, kVariant); }

}  // namespace koru
