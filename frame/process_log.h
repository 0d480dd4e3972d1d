// The process log: a text file of lines (RRU:LINEA, up to 1500 characters)
// that runs empty, fill and show, and where unattended runs write every
// message. One file per module, reached by any thread holding the module lock.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace koru {

// A log that has reached this size is moved to its one old generation (its
// name followed by kProcessLogOldSuffix, replacing the previous one) before
// the next line is added, so an unattended folder never grows without end.
inline constexpr long long kProcessLogRotateBytes = 64LL << 20;
inline constexpr std::string_view kProcessLogOldSuffix = ".1";

// Adds one line, cut at 1500 characters; answers the line as a reader of
// the log gets it back (cut, without trailing blanks). A line that cannot be
// written is not retried (the log reports nothing to the module).
std::string AppendProcessLogLine(const std::filesystem::path& log, std::string_view line,
                                 long long rotate_bytes = kProcessLogRotateBytes);
// Adds the lines in order with the log opened once (a long run's lines of
// many rows); answers them as AppendProcessLogLine does.
std::vector<std::string> AppendProcessLogLines(const std::filesystem::path& log,
                                               const std::vector<std::string>& lines,
                                               long long rotate_bytes = kProcessLogRotateBytes);
// Empties the log: removes the file and creates it again.
void ResetProcessLog(const std::filesystem::path& log);
// The size of the log in bytes; 0 when there is none.
long long ProcessLogBytes(const std::filesystem::path& log);
// Every line of the log, in order.
std::vector<std::string> ReadProcessLog(const std::filesystem::path& log);

}  // namespace koru
