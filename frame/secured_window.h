// The access-rights pattern that every window of the module follows: the
// rights check when it opens (a refused user never sees it), the rights sum
// that makes it view-only, per-control security applied once for the life of
// the window, the view substitution of its lookups and update forms, the two
// hot keys Alt+F11 and Alt+F12, and the closing of what it opened.
#pragma once

#include <string>
#include <vector>

#include "frame/module.h"
#include "frame/thread_table.h"
#include "model/zebqueue.h"
#include "platform/classlib/window_manager.h"
#include "platform/data/relation_manager.h"

namespace koru {

// The text and caption of the Alt+F12 confirmation.
inline constexpr std::string_view kSecurityQuestion = "Define Seguridad en KORU| para el Procedimiento :| ? ";
inline constexpr std::string_view kSecurityCaption = "KORU";
inline constexpr std::string_view kSecurityCaptionVersion = " VERSION ";
// The module argument of O_TRAERTF, and the procedure key of the dialog.
inline constexpr std::string_view kModuleName = "KORU";
inline constexpr std::string_view kSecurityDialogKey = "ZEB045";

// O_VERIFI for opening procedure `key` (ZEB:PROCESO must already name it).
// A refusal, or rights that could not be read, is told to a clerk at a
// screen; an unattended caller is refused silently.
bool MayOpen(Module& module, ThreadContext& thread, std::string_view key);

class SecuredWindow : public WindowManager {
 public:
  enum class Kind { kWindow, kForm };
  // `key` is the procedure key with its own letter case; `securable` the
  // labels of the controls that per-control security may hide or disable,
  // in the window's order.
  SecuredWindow(Module& module, ThreadContext& thread, std::string title, std::string key,
                std::vector<std::string> securable, Kind kind = Kind::kWindow);

  // The view substitution, then the registered lookup or update form.
  uint8_t Run(uint16_t number, uint8_t request) override;
  // Forms opened for viewing always answer cancelled.
  uint8_t Run() override;
  int TakeWindowEvent() override;
  int Kill() override;

  Module& module() { return module_; }
  const std::string& key() const { return key_; }
  uint8_t rights_sum() const { return rights_sum_; }
  const std::string& security_flag() const { return security_flag_; }
  model::ZEBQUEUECTL& control_queue_buffer() { return zebqueuectl_; }
  Queue& control_queue() { return control_queue_; }

 protected:
  // The opening up to the window's own steps: names the procedure, takes the
  // request, clears GlobalRequest and GlobalResponse, adds the translator,
  // sets ZEB:PROCESO and asks O_VERIFI. kLevelFatal when the user may not
  // run the window (the clerk is told why, see MayOpen).
  int CheckRights();
  // After the window is open and set: per-control security of the securable
  // controls, with Alt+F12 registered first and Alt+F11 last.
  void ApplyControlSecurity();
  // Whether lookups or an update form are registered (step C).
  void SetHasLookups(bool on) { has_lookups_ = on; }
  // When the clerk holds any right, the insert, change and delete buttons
  // (labels; an empty one is skipped) show only for the rights held.
  void HideButtonsWithoutRights(std::string_view insert, std::string_view change, std::string_view erase);
  // The relations the window opened, closed by Kill in this order.
  void AddOpenedRelation(RelationManager& relation) { relations_.push_back(&relation); }
  // Opens the window's tables as their declarations say; Kill closes them.
  int OpenTables(TableSet& tables) {
    int level = tables.Open();
    if (level == kLevelBenign) table_sets_.push_back(&tables);
    return level;
  }
  // Run's view substitution for a procedure opened by name on this thread
  // with `args`: a window opened for viewing opens nothing (cancelled);
  // otherwise the procedure's GlobalResponse.
  uint8_t RunByName(std::string_view name, uint8_t request_code, const ProcedureArgs& args = {});
  // A typed code of the accepted field, held in `value`: when it is not blank
  // (or the field is required) it is put into `key_field` and read by `key`;
  // a miss opens lookup `lookup`, whose completed choice is copied back.
  // False when the lookup was cancelled: the focus is back on the field.
  bool TakeTypedKey(Field& value, Field& key_field, FileManager& file, const Key& key, uint16_t lookup);
  // A lookup button: the window's fields taken, `key_field` primed with
  // `value`, lookup `lookup` always opened; a completed choice is copied back.
  void TakeLookupButton(Field& value, Field& key_field, uint16_t lookup);

 private:
  Module& module_;
  std::string key_;
  std::vector<std::string> securable_;
  Kind kind_;
  bool has_lookups_ = true;
  uint8_t rights_sum_ = 0;
  std::string security_flag_;
  model::ZEBQUEUECTL zebqueuectl_;
  Queue control_queue_{zebqueuectl_};
  model::ZEBQUEUECMP zebqueuecmp_;
  Queue field_queue_{zebqueuecmp_};
  std::vector<RelationManager*> relations_;
  std::vector<TableSet*> table_sets_;
  bool named_ = false;
};

}  // namespace koru
