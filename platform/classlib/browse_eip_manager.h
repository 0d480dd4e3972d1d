// The in-place row editor of a browse: insert, change and delete run in the
// list itself. The editors of the columns open over the highlighted (or a
// new) row; Tab and Shift+Tab move between cells, Enter completes the row,
// Esc abandons it, the arrows move to the row above or below; a completed
// row is saved through the browse's table manager. The window's rights
// decide which of the actions the list keeps (ApplyRights).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/classlib/browse_class.h"
#include "platform/classlib/edit_class.h"

namespace koru {

// The row editor's settings for each way of leaving a row. The low bits say
// whether the row is saved; kRemain goes on editing the next row and
// kRetainColumn keeps the cell's column there.
namespace eip_action {
inline constexpr int kDefault = 0;  // save (delete: ask first)
inline constexpr int kAlways = 1;   // save (delete: without asking)
inline constexpr int kNever = 2;    // abandon (delete: no delete in place)
inline constexpr int kPrompted = 4;
inline constexpr int kSave = 7;  // the mask of the three above
inline constexpr int kRemain = 8;
inline constexpr int kRetainColumn = 16;
}  // namespace eip_action

// The row editor's own questions.
inline constexpr std::string_view kEipSaveQuestion = "¿Desea grabar los cambios de la fila?";
inline constexpr std::string_view kEipDeleteQuestion = "¿Confirma que desea borrar la fila seleccionada?";
inline constexpr std::string_view kEipCaption = "Editar";

class BrowseEIPManager {
 public:
  // Becomes the browse's row editor; both must outlive any edit.
  explicit BrowseEIPManager(BrowseClass& browse);
  virtual ~BrowseEIPManager() = default;
  BrowseEIPManager(const BrowseEIPManager&) = delete;
  BrowseEIPManager& operator=(const BrowseEIPManager&) = delete;

  // The editor of list column `column` (from 1); it edits the field that the
  // browse copies into the column's queue field (see BrowseClass::AddField),
  // or `field` when given. Columns without an editor are never edited.
  void AddControl(EditClass& edit, size_t column, Field* field = nullptr);
  EditClass* Editor(size_t column) const;

  // Settings (eip_action codes).
  int TabAction = eip_action::kDefault;
  int EnterAction = eip_action::kDefault;
  int ArrowAction = eip_action::kDefault;
  int FocusLossAction = eip_action::kDefault;
  int DeleteAction = eip_action::kDefault;

  // The window's rights on the list: each action whose right is missing, or
  // whose button is hidden (rights or per-control security), is taken from
  // the list; with all four at zero the list is for viewing only; the popup
  // menu goes when any button is hidden or any of the three rights missing.
  void ApplyRights(uint8_t insert, uint8_t change, uint8_t erase, uint8_t view_only);

  // Runs one request in place (from BrowseClass::Ask, with the table's
  // buffer primed or holding the highlighted row). Answers completed when a
  // row was saved or deleted.
  virtual uint8_t Run(uint8_t request);
  // Events while a row is edited.
  virtual int TakeEvent(const Event& e);
  // Acts on an editor's answer.
  virtual void TakeAction(int action);
  // Completes the row: required cells, then the insert or update. Benign
  // only when the row was saved.
  virtual int TakeCompleted();
  // The clerk left the row for another control.
  virtual int TakeFocusLoss();

  BrowseClass& browse() { return browse_; }
  bool editing() const { return editing_; }
  uint8_t request() const { return request_; }
  // The edited list row (from 1) and the column of the open cell.
  size_t row() const { return row_; }
  size_t column() const { return current_ ? current_->column() : 0; }
  EditClass* current() const { return current_; }

 private:
  struct Column {
    EditClass* edit;
    size_t column;
    Field* field;
  };
  void InitEditors();
  void OpenRow(size_t column);
  void CloseRow();
  void Focus(EditClass* edit);
  bool LeaveCell(int action);
  // Answers false when there is no row in that direction.
  bool Move(int step);
  void EndRow(int flags, int move);
  void Cancel();
  void RefreshRow();
  uint8_t TakeDelete();
  EditClass* OwnerOf(int control) const;
  size_t IndexOf(const EditClass* edit) const;

  BrowseClass& browse_;
  std::vector<Column> columns_;
  bool initialized_ = false;
  bool editing_ = false;
  bool validated_ = false;  // the open cell's value was accepted
  uint8_t request_ = 0;
  uint8_t response_ = 0;
  size_t row_ = 0;
  EditClass* current_ = nullptr;
};

}  // namespace koru
