// The payroll and period entries of the report and query windows: bound to
// the module's payroll context (GLO:TIPO_NOM, GLO:CLASE_NOM, GLO:ANO,
// GLO:MES, GLO:PRD), a typed payroll type or year read by key, a missing one
// (or a lookup button) opening the window's payroll or period select, and the
// class, month and period then taken from the row the buffer holds. A
// period is always looked up under the context's payroll.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/secured_window.h"
#include "model/cpr.h"
#include "model/nom.h"

namespace koru {

// The lookups by their number in the window's dispatcher.
inline constexpr uint16_t kPayrollLookup = 1;
inline constexpr uint16_t kPeriodLookup = 2;
inline constexpr std::string_view kPayrollSelect = "NOM:SLCNOM";

// The entries' labels, as the windows name them and per-control security
// receives them.
inline constexpr std::string_view kPayrollTypeEntry = "?GLO:TIPO_NOM";
inline constexpr std::string_view kPayrollClassEntry = "?GLO:CLASE_NOM";
inline constexpr std::string_view kPayrollButton = "?CallLookup:2";
inline constexpr std::string_view kYearEntry = "?GLO:ANO";
inline constexpr std::string_view kMonthEntry = "?GLO:MES";
inline constexpr std::string_view kPeriodEntry = "?GLO:PRD";
inline constexpr std::string_view kPeriodButton = "?CallLookup";

class PayrollContextFields {
 public:
  // `window` registers the two selects under kPayrollLookup and
  // kPeriodLookup; the tables are the window's, open while it runs.
  PayrollContextFields(SecuredWindow& window, FileManager& nom_file, model::NOM& nom, FileManager& cpr_file,
                       model::CPR& cpr)
      : window_(window), nom_file_(nom_file), nom_(nom), cpr_file_(cpr_file), cpr_(cpr) {}

  // Where the period entry stands in the tab order: before the period
  // button (the report window) or after it (the query window).
  enum class PeriodOrder { kEntryFirst, kButtonFirst };
  // Adds the prompts and the seven controls in their two rows from (x, y).
  void Define(int x, int y, PeriodOrder order);
  // Handles the accepted control when it is one of the seven; true when it
  // was one of them.
  bool TakeAccepted(int field);

 private:
  // A typed key: read by key; a missing row opens the lookup. False when the
  // lookup was cancelled: the entry is selected again and keeps its text.
  bool TakeTypedKey(Field& global, Field& key_field, FileManager& file, const Key& key, uint16_t lookup);
  void TakeLookupButton(Field& global, Field& key_field, uint16_t lookup);
  // The period buffer's payroll := the context's; its month and period
  // keep the row it last held.
  void PrimePeriodPayroll();
  void TakePayrollRow();
  void TakePeriodRow();

  SecuredWindow& window_;
  FileManager& nom_file_;
  model::NOM& nom_;
  FileManager& cpr_file_;
  model::CPR& cpr_;
};

}  // namespace koru
