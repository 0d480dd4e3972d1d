/*
 * Decides at the end of a run whether its log is worth showing, by comparing file sizes: Start,
 * the header lines, HeaderWritten, further lines, then Finish.
 */
#include "frame/run_log.h"

#include <filesystem>
#include <string>

#include "frame/abrir_archivo.h"
#include "frame/module.h"
#include "frame/process_log.h"
#include "platform/runtime/strings.h"

namespace koru {

void REINICIA_LOG(Module& module) { ResetProcessLog(module.process_log()); }

void RunLog::Start() {
  if (!module_.Unattended()) REINICIA_LOG(module_);
}

void RunLog::Add(std::string_view line) { module_.AddLogLine(line); }

void RunLog::HeaderWritten() { size_after_header_ = ProcessLogBytes(module_.process_log()); }

void RunLog::Finish(int window) {
  if (module_.Unattended()) return;
  // With 120 bytes after the header, 120 now means nothing was added. Without HeaderWritten the
  // mark stays 0, so header lines alone count as growth.
  if (ProcessLogBytes(module_.process_log()) == size_after_header_) {
    REINICIA_LOG(module_);
    return;
  }
  module_.KORU.NOMBRE_LOG = Clip(module_.process_log().string());
  std::string name = Clip(module_.KORU.NOMBRE_LOG.value());
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) return;
  ABRIR_ARCHIVO(thread_, window, name);
}

}  // namespace koru
