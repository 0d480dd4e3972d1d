/*
 * Loads a module in a fixed order of steps, unloads it and keeps its process log. The constructor
 * readies the managers before it creates the session, and the destructor ends the session before
 * it stops them. One mutex guards the capture state, while the log file is written outside that
 * lock.
 */
#include "frame/module.h"

#include "frame/procedures.h"
#include "frame/process_log.h"
#include "platform/runtime/strings.h"

namespace koru {

namespace {

// The work folder as an absolute path, taken once when the module is made:
// every file name built on it then means the same wherever it is used.
std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder) {
  // The error code form does not throw; on failure the folder is used as it was given.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  return ec ? folder : absolute.lexically_normal();
}

}  // namespace

// Members are built in the order the class declares them, not the order of this list. IniManager
// comes before work_folder_ and so computes the folder itself, while the picture folder and the
// log path need work_folder_ declared ahead of them.
Module::Module(std::unique_ptr<Screen> screen, std::string database, std::filesystem::path work_folder)
    : IniManager(AbsoluteFolder(work_folder)),
      database_(std::move(database)),
      work_folder_(AbsoluteFolder(work_folder)),
      picture_folder_(work_folder_ / kPictureFolder),
      process_log_(work_folder_ / kProcessLogFile) {
  // The load steps, in their order.
  ErrorManager.Init(loading_thread_status_);
  IniManager.Init(kSettingsFile, 0, 0);
  IniManagerRef = &IniManager;
  if (!ErrorManagerRef) ErrorManagerRef = &ErrorManager;
  TextTranslator.Init();
  FuzzyMatch.Init();
  FuzzyMatch.SetOption(1, 1);
  FuzzyMatch.SetOption(2, 0);

  std::string location = database_;
  session_ = std::make_unique<Session>(std::move(screen),
                                       [location](std::string* error) { return Connect(location, error); });
  RegisterModuleProcedures(*this);
  session_->SetProcedures(&procedures_);
  // A window or a message that an unattended run cannot show becomes a line
  // of the process log.
  session_->SetLogSink([this](const std::string& line) { AddLogLine(line); });
}

Module::~Module() {
  // End the threads first: they use everything below.
  session_.reset();
  FuzzyMatch.Kill();
  TextTranslator.Kill();
  IniManager.Kill();
  ErrorManagerRef = nullptr;
  IniManagerRef = nullptr;
  QLOC.Free();
  QCL.Free();
}

// The flag is set before the sibling libraries start, so a repeated call returns at once. A null
// argument keeps the module's own manager in force, yet is passed on to the siblings as null.
void Module::Init(ErrorClass* errors, INIClass* settings) {
  if (KORU.InitDone.value() != 0) return;
  KORU.InitDone = 1;
  if (errors) ErrorManagerRef = errors;
  if (settings) IniManagerRef = settings;
  siblings_.InitAll(errors, settings);
}

void Module::Kill() {
  if (KORU.KillDone.value() != 0) return;
  KORU.KillDone = 1;
  siblings_.KillAll();
}

void Module::NoteLogLine(std::string_view line) {
  std::lock_guard<std::mutex> lock(capture_mutex_);
  if (capturing_) captured_.emplace_back(Clip(line));
}

void Module::AddLogLine(std::string_view line) {
  // The capture keeps the text the writer returns, not the line passed in.
  std::string written = AppendProcessLogLine(process_log_, line);
  std::lock_guard<std::mutex> lock(capture_mutex_);
  if (capturing_) captured_.push_back(std::move(written));
}

void Module::AddLogLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::vector<std::string> written = AppendProcessLogLines(process_log_, lines);
  std::lock_guard<std::mutex> lock(capture_mutex_);
  if (capturing_) captured_.insert(captured_.end(), written.begin(), written.end());
}

// Discards lines left from an earlier capture and resets the outcome, so neither carries over into
// the next call.
void Module::StartLogCapture() {
  std::lock_guard<std::mutex> lock(capture_mutex_);
  capturing_ = true;
  captured_.clear();
  outcome_ = UnattendedOutcome::kNotRun;
}

std::vector<std::string> Module::TakeLogCapture() {
  std::lock_guard<std::mutex> lock(capture_mutex_);
  capturing_ = false;
  std::vector<std::string> lines;
  lines.swap(captured_);
  return lines;
}

UnattendedOutcome Module::unattended_outcome() const {
  std::lock_guard<std::mutex> lock(capture_mutex_);
  return outcome_;
}

void Module::SetUnattendedOutcome(UnattendedOutcome outcome) {
  std::lock_guard<std::mutex> lock(capture_mutex_);
  outcome_ = outcome;
}

// Case and trailing blanks do not count: "FOXU.EXE  " also means unattended.
bool Module::Unattended() const { return Upper(Clip(ZEB.PROCESO_WEB.value())) == Upper(kWebServerProcess); }

}  // namespace koru
