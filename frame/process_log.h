// The process log: a text file of lines (RRU:LINEA, up to 1500 characters)
// that runs empty, fill and show, and where unattended runs write every
// message. One file per module, reached by any thread holding the module lock.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace koru {

// Adds one line, cut at 1500 characters. A line that cannot be written is
// not retried (the log reports nothing to the module).
void AppendProcessLogLine(const std::filesystem::path& log, std::string_view line);
// Empties the log: removes the file and creates it again.
void ResetProcessLog(const std::filesystem::path& log);
// The size of the log in bytes; 0 when there is none.
long long ProcessLogBytes(const std::filesystem::path& log);
// Every line of the log, in order.
std::vector<std::string> ReadProcessLog(const std::filesystem::path& log);

}  // namespace koru
