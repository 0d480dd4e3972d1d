// The sibling libraries' selection lists: one list window over one table,
// described per list (table, title, sort key, columns, an optional SQL filter,
// ranges fixed by globals, by the caller's buffer or by another buffer the
// caller lent, and the signed-in user's self-service condition). A list
// honours the select request, starts at the key values the caller left in
// the table's buffer, and on a completed response leaves the chosen row
// there; any other response leaves the buffer as the caller left it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/data/record.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/procedure_table.h"
#include "platform/siblings/lent_buffers.h"

namespace koru {

class ThreadContext;

struct SelectionColumn {
  std::string_view field = {};  // "NOM:TIPO_NOM"
  std::string_view heading = {};
  std::string_view picture = {};  // "@s4"
  int width = 0;                  // dialog units
};

// A key component fixed for the whole list: to the value of a global
// ("GLO:TIPO_NOM"); or to a field of another table's buffer that the caller
// lent on the thread ("DTS:CODIGO"); or, with neither (or when that buffer
// is not lent), to the value the caller left in the table's buffer.
struct SelectionRange {
  std::string_view field = {};
  std::string_view global = {};
  std::string_view lent = {};
};

struct SelectionListSpec {
  std::string_view procedure = {};  // "NOM:SLCNOM"
  std::string_view table = {};      // "NOM"
  std::string_view title = {};
  std::string_view key = {};  // the sort order: a key of the table
  std::vector<SelectionColumn> columns = {};
  std::string_view filter = {};  // SQL condition on the rows; "" for none
  std::vector<SelectionRange> ranges = {};
  // A global holding an SQL condition composed by the caller, with its
  // values already formatted ("GLO:FILTRO_OTRO"); joined to the filter when
  // not blank.
  std::string_view filter_global = {};
  // The table whose self-service condition for the signed-in user joins the
  // filter ("EMP"); "" for none. A filter the database refuses leaves the
  // list empty with the error: it is never retried without the condition.
  std::string_view self_service = {};
  // A concept field of each row that the user's self-service rules must
  // allow ("CPT:CONCEPTO"); rules that cannot be read hide every row.
  std::string_view self_service_concept = {};
  // When not empty, the list's arguments follow the title after this text,
  // joined by "/" (the period an agreement list is asked for).
  std::string_view arguments_caption = {};
};

// Labels of the list window's controls.
inline constexpr std::string_view kSelectionListControl = "?Browse:1";
inline constexpr std::string_view kSelectionSelectControl = "?Select:2";
inline constexpr std::string_view kSelectionCloseControl = "?Close";
inline constexpr std::string_view kSelectionCloseText = "&Cerrar";

// What a list reads besides its table: the globals its ranges name (the
// module's GLO for a self-service condition), the handler its table errors
// go to and the buffers lent on the thread (any may be nullptr).
struct SelectionContext {
  FieldGroup* globals = nullptr;
  TableErrorHandler* errors = nullptr;
  const LentBuffers* lent = nullptr;
};

// Runs the list on `thread` over `buffer` (a buffer of description.table) with
// GlobalRequest as the request; answers the response, which it also leaves
// in GlobalResponse.
uint8_t RunSelectionList(ThreadContext& thread, const SelectionListSpec& description, Record& buffer,
                         const SelectionContext& context, const ProcedureArgs& args = {});

// The same for a list opened by name: over the buffer of description.table that the
// caller lent on this thread, or, when none was lent, over a buffer of the
// list's own that ends with it (the response still tells what the clerk did).
uint8_t RunSelectionListByName(ThreadContext& thread, const SelectionListSpec& description,
                               const LentBuffers& lent, const SelectionContext& context,
                               const ProcedureArgs& args);

}  // namespace koru
