// The loaded module: its global objects, every module-wide value (the GLO
// and ZEB globals, the module's own globals, the employee queue), its
// session with the threads and the screen, and its procedure table. Many
// modules live in one process: one per clerk, per unattended call, per test.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/glo.h"
#include "model/glo_qcl.h"
#include "model/glo_qdtup.h"
#include "model/glo_qvaria.h"
#include "model/glo_tab_c.h"
#include "model/module_globals.h"
#include "model/qloc.h"
#include "model/zeb.h"
#include "model/zeb_selfsv.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/error_status_class.h"
#include "platform/classlib/fuzzy_class.h"
#include "platform/classlib/ini_class.h"
#include "platform/classlib/translator_class.h"
#include "platform/runtime/procedure_table.h"
#include "platform/runtime/queue.h"
#include "platform/runtime/session.h"
#include "platform/siblings/sibling_libraries.h"
#include "platform/zeb80/services.h"

namespace koru {

// The file name of the suite's web server process: running under it is the
// unattended mode.
inline constexpr std::string_view kWebServerProcess = "Foxu.exe";
// The module's settings file, and the file of the process log.
inline constexpr std::string_view kSettingsFile = "KORU.INI";
inline constexpr std::string_view kProcessLogFile = "RRU.LOG";
// The folder of the report pictures (the logo) inside the work folder, until
// the host names another.
inline constexpr std::string_view kPictureFolder = "pictures";

// How the hub ended an unattended call: not run at all (it is missing),
// carried out (its validation lines included), refused for want of the
// user's right, or failed (no database, a statement or a procedure it needs).
enum class UnattendedOutcome { kNotRun, kCarriedOut, kNoRight, kFailed };

class Module {
 public:
  // Loads the module: builds its objects and runs its load steps. The
  // database is where each thread connects; the work folder holds the
  // module's files (settings, process log, outputs); a relative one is made
  // absolute here. A null screen makes an unattended module.
  Module(std::unique_ptr<Screen> screen, std::string database, std::filesystem::path work_folder);
  // Unloads it: ends the threads, then the unload steps.
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  Session& session() { return *session_; }
  ProcedureTable& procedures() { return procedures_; }
  const std::filesystem::path& work_folder() const { return work_folder_; }
  const std::string& database() const { return database_; }
  // The clerk's current folder, where the exports are named by default: the
  // work folder until something sets another.
  const std::filesystem::path& current_folder() const {
    return current_folder_.empty() ? work_folder_ : current_folder_;
  }
  void SetCurrentFolder(std::filesystem::path folder) { current_folder_ = std::move(folder); }
  // The only folder that report pictures a clerk names are read from. The
  // host sets it before the module's procedures start.
  const std::filesystem::path& picture_folder() const { return picture_folder_; }
  void SetPictureFolder(std::filesystem::path folder) { picture_folder_ = std::move(folder); }

  // Koru:Init and Koru:Kill, the host's entries; each acts once.
  void Init(ErrorClass* errors, INIClass* settings);
  void Kill();
  SiblingLibraries& siblings() { return siblings_; }

  // Whether the module runs under the suite's web server (unattended).
  bool Unattended() const;
  // The error handler that a thread's table managers report to.
  ErrorClass* table_errors() const { return ErrorManagerRef; }
  // The process log, a text file of lines in the work folder.
  const std::filesystem::path& process_log() const { return process_log_; }
  // Adds a line to the process log. While a capture runs, the line is also
  // kept for it: modules that share a work folder share the file, and a
  // capture holds only this module's lines.
  void AddLogLine(std::string_view line);
  // A line a run wrote to the process log through a file of its own: it
  // counts among the lines an unattended call answers.
  void NoteLogLine(std::string_view line);
  // Adds the lines in order, the log opened once for them all.
  void AddLogLines(const std::vector<std::string>& lines);
  void StartLogCapture();
  std::vector<std::string> TakeLogCapture();

  // Set by the hub on an unattended call.
  UnattendedOutcome unattended_outcome() const;
  void SetUnattendedOutcome(UnattendedOutcome outcome);

  // The module-wide values, shared by all threads of the module.
  model::GLO GLO;
  model::ZEB ZEB;
  model::ModuleGlobals KORU;
  model::QLOC QLOC_BUFFER;
  // GLO:QVARIA, the suite's structure with the menu tree's re-dock indicator.
  model::QVARIA QVARIA;
  // GLO:QCL, the criteria or cost dimensions of an entity, and ZEB:SELFSV,
  // the self-service question of a list.
  model::QCL QCL_BUFFER;
  Queue QCL{QCL_BUFFER};
  // GLO:QDTUP, the suite's parent/child pairs of cost-dimension codes.
  model::QDTUP QDTUP_BUFFER;
  Queue QDTUP{QDTUP_BUFFER};
  model::SELFSV SELFSV;
  Queue QLOC{QLOC_BUFFER};
  // GLO:TAB_C, the advance concepts of the advance run in progress, sorted by
  // type (equal types in load order); GLO:N_CPT counts them.
  model::TAB_C TAB_C_BUFFER;
  Queue TAB_C{TAB_C_BUFFER};
  // What QLOC was last built from (payroll context, GLO:FILTRADO and
  // FILTRO_DTRV): the employee list of transfers builds it again when its
  // caller's differ.
  std::string QLOC_BUILT_FROM;

  // The module's own objects, in the order they are made, and the references
  // in force (the host may replace them through Init).
  TranslatorClass TextTranslator;
  FuzzyClass FuzzyMatch;
  ErrorClass ErrorManager;
  INIClass IniManager;
  ErrorClass* ErrorManagerRef = nullptr;
  INIClass* IniManagerRef = nullptr;
  // What the module handed to the suite's help on a procedure (Alt+F11).
  TraerTfLog TraerTf;

 private:
  std::string database_;
  std::filesystem::path work_folder_;
  std::filesystem::path current_folder_;
  std::filesystem::path picture_folder_;
  std::filesystem::path process_log_;
  mutable std::mutex capture_mutex_;  // guards capturing_, captured_ and outcome_
  bool capturing_ = false;
  std::vector<std::string> captured_;
  UnattendedOutcome outcome_ = UnattendedOutcome::kNotRun;
  ErrorStatus loading_status_;
  ErrorStatusClass loading_thread_status_{loading_status_};
  SiblingLibraries siblings_;
  ProcedureTable procedures_;
  std::unique_ptr<Session> session_;
};

}  // namespace koru
