/*
 * Writes trimmed Latin-1 lines through one buffered stream, between a Create and a Close, keeping
 * the first failure's text in error_.
 */
#include "platform/data/text_line_writer.h"

#include <cerrno>
#include <cstring>

#include "platform/runtime/field.h"
#include "platform/runtime/strings.h"

namespace koru {

bool TextLineWriter::Create(const std::filesystem::path& path) {
  Close();
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    Fail();
    return false;
  }
  return true;
}

bool TextLineWriter::Append(std::string_view utf8, size_t width) {
  if (!file_) return false;
  std::string line = Utf8ToLatin1(Utf8Prefix(utf8, width));
  line.erase(line.find_last_not_of(' ') + 1);
  line += "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) == line.size()) return true;
  Fail();
  // Dropping the file here makes later Appends return false, and Close, finding no file, reports
  // the failure from error_.
  std::fclose(file_);
  file_ = nullptr;
  return false;
}

bool TextLineWriter::Close() {
  if (!file_) return error_.empty();
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok) Fail();
  return ok;
}

void TextLineWriter::Fail() { error_ = std::strerror(errno); }

}  // namespace koru
