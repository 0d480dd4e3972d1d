#include "frame/module.h"

#include "frame/procedures.h"
#include "frame/process_log.h"
#include "platform/runtime/strings.h"

namespace koru {

namespace {

// The work folder as an absolute path, taken once when the module is made:
// every file name built on it then means the same wherever it is used.
std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  return ec ? folder : absolute.lexically_normal();
}

}  // namespace

Module::Module(std::unique_ptr<Screen> screen, std::string database, std::filesystem::path work_folder)
    : IniManager(AbsoluteFolder(work_folder)),
      database_(std::move(database)),
      work_folder_(AbsoluteFolder(work_folder)),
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
  std::filesystem::path log = process_log_;
  session_->SetLogSink([log](const std::string& line) { AppendProcessLogLine(log, line); });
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

bool Module::Unattended() const { return Upper(Clip(ZEB.PROCESO_WEB.value())) == Upper(kWebServerProcess); }

}  // namespace koru
