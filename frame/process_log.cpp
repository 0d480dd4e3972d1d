#include "frame/process_log.h"

#include "model/rru.h"
#include "platform/data/text_file.h"

namespace koru {

std::string AppendProcessLogLine(const std::filesystem::path& log, std::string_view line,
                                 long long rotate_bytes) {
  model::RRU rru;
  ErrorStatus status;
  TextFile file(rru, status, /*trim_lines=*/true);
  file.SetName(log.string());
  if (file.Bytes() >= rotate_bytes) {
    std::filesystem::path old = log;
    old += std::string(kProcessLogOldSuffix);
    std::error_code ec;
    std::filesystem::rename(log, old, ec);
  }
  rru.LINEA = line;
  file.Append();
  std::string kept = rru.LINEA.value();
  kept.erase(kept.find_last_not_of(' ') + 1);
  return kept;
}

void ResetProcessLog(const std::filesystem::path& log) {
  model::RRU rru;
  ErrorStatus status;
  TextFile file(rru, status, true);
  file.SetName(log.string());
  file.Remove();
  file.Create();
}

long long ProcessLogBytes(const std::filesystem::path& log) {
  model::RRU rru;
  ErrorStatus status;
  TextFile file(rru, status, true);
  file.SetName(log.string());
  return file.Bytes();
}

std::vector<std::string> ReadProcessLog(const std::filesystem::path& log) {
  std::vector<std::string> out;
  model::RRU rru;
  ErrorStatus status;
  TextFile file(rru, status, true);
  file.SetName(log.string());
  if (file.Bytes() == 0) return out;
  while (file.Next() == kLevelBenign) {
    std::string text = rru.LINEA.value();
    text.erase(text.find_last_not_of(' ') + 1);
    out.push_back(text);
  }
  return out;
}

}  // namespace koru
