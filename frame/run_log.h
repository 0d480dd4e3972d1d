// The run-log cycle of the generation and transfer runs: a desktop run
// empties the process log, writes its header, remembers the log's size, adds
// its lines, and at the end empties the log again when nothing was added
// after the header, or shows it to the clerk. An unattended run only adds.
#pragma once

#include <string_view>

namespace koru {

class Module;
class ThreadContext;

// REINICIA_LOG: empties the process log (removes its file and creates it
// again).
void REINICIA_LOG(Module& module);

class RunLog {
 public:
  RunLog(Module& module, ThreadContext& thread) : module_(module), thread_(thread) {}

  // Step 1: empties the log, unless the module runs unattended.
  void Start();
  // Adds one line (cut at the log's width).
  void Add(std::string_view line);
  // Step 3, right after the run's header lines: remembers the log's size.
  void HeaderWritten();
  // FIN_LOG, the end of the run. Unattended: nothing. Desktop: the log is
  // emptied when it did not grow after the header; otherwise its file name
  // goes into KORU:NOMBRE_LOG and, when that file exists, it is opened with
  // ABRIR_ARCHIVO for the window `window`.
  void Finish(int window = 0);

  long long size_after_header() const { return size_after_header_; }

 private:
  Module& module_;
  ThreadContext& thread_;
  long long size_after_header_ = 0;
};

}  // namespace koru
