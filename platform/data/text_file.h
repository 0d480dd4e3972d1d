// A flat text file used as a table: each line is the buffer's fields laid
// side by side at their widths, stored as single-byte Latin-1 so that byte
// offsets hold. Used for the process log and the fixed-width exchange files.
#pragma once

#include <cstdio>
#include <string>

#include "platform/runtime/error_status.h"
#include "platform/runtime/field.h"
#include "platform/runtime/levels.h"

namespace koru {

// How a record ends in the file: the file adds CR LF after each line, or the
// record's own last fields hold its line end and the file adds nothing, so
// every record is exactly width() bytes.
enum class RecordEnd { kCrLf, kInRecord };

class TextFile {
 public:
  // `trim_lines` writes lines without trailing blanks (a log), otherwise
  // every line has the full record width.
  TextFile(FieldGroup& buffer, ErrorStatus& status, bool trim_lines, RecordEnd end = RecordEnd::kCrLf);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The file-name property.
  void SetName(std::string path) { path_ = std::move(path); }
  const std::string& name() const { return path_; }

  int Create();  // an empty file, replacing any
  int Remove();  // kLevelBenign also when there was none
  int Open();    // for reading from the start and appending at the end
  int Close();
  // Appends the buffer as one line.
  int Append();
  // Reads the next line (with RecordEnd::kInRecord, the next width() bytes)
  // into the buffer; kLevelNotify at the end.
  int Next();
  // Size of the file in bytes; 0 when it does not exist.
  long long Bytes() const;
  // The record width in bytes.
  size_t width() const;

 private:
  FieldGroup& buffer_;
  ErrorStatus& status_;
  bool trim_lines_;
  RecordEnd end_;
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace koru
