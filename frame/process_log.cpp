/*
 * Keeps a text log in which each line is fitted to one fixed-width record field. Every function
 * builds its own record, status and TextFile for the call, so no state is carried over between
 * calls. Appending measures and rotates through TextFile but writes the bytes itself, while
 * reading goes back through the record field.
 */
#include "frame/process_log.h"

#include <cstdio>

#include "model/rru.h"
#include "platform/data/text_file.h"
#include "platform/runtime/strings.h"

namespace koru {

std::vector<std::string> AppendProcessLogLines(const std::filesystem::path& log,
                                               const std::vector<std::string>& lines,
                                               long long rotate_bytes) {
  model::RRU rru;
  ErrorStatus status;
  TextFile file(rru, status, /*trim_lines=*/true);
  file.SetName(log.string());
  // The size is tested before the new lines are added, so one batch can carry the log past the
  // limit. A failed rename only sets ec, and the lines then go to the log under its present name.
  if (file.Bytes() >= rotate_bytes) {
    std::filesystem::path old = log;
    old += std::string(kProcessLogOldSuffix);
    std::error_code ec;
    std::filesystem::rename(log, old, ec);
  }
  // Each line as the log's one field holds it (cut at its width, without
  // trailing blanks), written in Latin-1 with its line end, all in one write.
  const size_t width = file.width();
  std::vector<std::string> written;
  written.reserve(lines.size());
  std::string bytes;
  for (const std::string& line : lines) {
    std::string kept = Clip(Utf8Prefix(line, width));
    bytes += Utf8ToLatin1(kept);
    bytes += "\r\n";
    written.push_back(std::move(kept));
  }
  // Binary append keeps the "\r\n" as written and creates the file when a rotation has just moved
  // it away.
  if (std::FILE* out = std::fopen(log.string().c_str(), "ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  return written;
}

std::string AppendProcessLogLine(const std::filesystem::path& log, std::string_view line,
                                 long long rotate_bytes) {
  // One line in gives one line out, so front() has an element even when the write fails.
  return AppendProcessLogLines(log, {std::string(line)}, rotate_bytes).front();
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
    // For an all-blank line the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out.push_back(text);
  }
  return out;
}

}  // namespace koru
