// The cell editors of the novelty browses of transfers and fees, and their
// row editor. The employee cell looks the code up (JU2:SLCEMPN) and copies
// the employee's classification and the dates into the row; the liquidation
// date must fall inside the payroll period; the concept cell looks in the
// concept groupings (Kapu:BrwCAD); the cost centre, location, department
// and area cells check structure values (per company where the kind says
// so); the trade cell checks the trade table (COMUN:BRWOFI). A concept or
// structure value not chosen from its list stands as typed. A row whose
// employee or concept does not exist is not completed, and a completed
// row's liquidation date is proposed for the next employee chosen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/thread_table.h"
#include "model/cad.h"
#include "model/dtr.h"
#include "model/emp.h"
#include "model/nvn.h"
#include "model/ofi.h"
#include "platform/classlib/browse_eip_manager.h"
#include "platform/classlib/edit_calendar_class.h"
#include "platform/classlib/edit_entry_class.h"
#include "platform/classlib/edit_lookup_class.h"
#include "transfers/context_period.h"
#include "transfers/structure_values.h"

namespace koru {

// The lists the cells open.
inline constexpr std::string_view kNoveltyEmployeeList = "JU2:SLCEMPN";
inline constexpr std::string_view kNoveltyConceptList = "Kapu:BrwCAD";
inline constexpr std::string_view kNoveltyTradeList = "COMUN:BRWOFI";
// The refusal of a liquidation date outside the period.
inline constexpr std::string_view kDateOutsidePeriodText = "Fecha no esta dentro del periodo seleccionado ";
inline constexpr std::string_view kNoveltyCheckCaption = "Revise";
// The refusal of a row whose employee is not in the employee table.
inline constexpr std::string_view kUnknownEmployeeText = "El empleado no existe: ";

// The state the cells share with the row editor for the life of a browse.
struct NoveltyRowState {
  PeriodDates period;  // of the payroll context
  // The liquidation date of the last completed row; 0 until one completes.
  int32_t last_liquidation = 0;
};

// The tables of the window that the cells read; lent where a list fills them.
struct NoveltyCellTables {
  explicit NoveltyCellTables(TableSet& set) : values(set) {}
  ThreadTable<model::EMP>* emp = nullptr;  // lent: the employee list chooses into it
  ThreadTable<model::CAD>* cad = nullptr;  // lent: the grouping list leaves its row there
  ThreadTable<model::OFI>* ofi = nullptr;  // lent: the trade list chooses into it
  ThreadTable<model::DTR>* dtr = nullptr;  // the structure kinds, per company or not
  std::string grouping;                    // the recording grouping of the concepts
  StructureValues values;
};

class NoveltyCells {
 public:
  // `nvn` is the browse's record buffer, `glo` the module's globals (the
  // company of per-company values and GLO:INDICE). All outlive the cells.
  NoveltyCells(NoveltyCellTables& tables, model::NVN& nvn, model::GLO& glo, NoveltyRowState& state);
  ~NoveltyCells();
  NoveltyCells(const NoveltyCells&) = delete;
  NoveltyCells& operator=(const NoveltyCells&) = delete;

  // Puts each editor on its list column: `columns` holds, for each list
  // column in order, the NVN field it shows (or "" for a column without an
  // editor, such as the employee's name).
  void AddTo(BrowseEIPManager& eip, const std::vector<std::string_view>& columns);

 private:
  std::vector<std::unique_ptr<EditClass>> cells_;
  NoveltyCellTables& tables_;
  model::NVN& nvn_;
  model::GLO& glo_;
  NoveltyRowState& state_;
};

// The row editor: the checks of a completed row, then the save, then the
// carry-forward of its liquidation date.
class NoveltyRowEditor final : public BrowseEIPManager {
 public:
  NoveltyRowEditor(BrowseClass& browse, ThreadTable<model::EMP>& emp, model::NVN& nvn, NoveltyRowState& state)
      : BrowseEIPManager(browse), emp_(emp), nvn_(nvn), state_(state) {}
  int TakeCompleted() override;

 private:
  // What the clerk is told when the row may not be stored; empty when it may.
  std::string Refusal();

  ThreadTable<model::EMP>& emp_;
  model::NVN& nvn_;
  NoveltyRowState& state_;
};

}  // namespace koru
