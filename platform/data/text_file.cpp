/*
 * Moves records between the buffer's fields and a file of Latin-1 bytes. Append and Next walk the
 * fields in the same order and at the same widths, so what one lays down the other splits at the
 * same offsets. Both open a closed file: Append closes it again if it opened it, while Next leaves
 * it open so that the following call goes on from there.
 */
#include "platform/data/text_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/strings.h"

namespace koru {
namespace {

// Text fields take their declared size, other types a flat 12: a text field of size 30 and an
// integer make a record of 42 bytes.
size_t FieldWidth(const Field& f) {
  switch (f.type()) {
    case FieldType::kString:
    case FieldType::kCString:
      return static_cast<size_t>(f.size());
    default:
      return 12;
  }
}

}  // namespace

// Trimming is ignored for kInRecord: records there have no separator, so a shortened one would
// shift all that follow.
TextFile::TextFile(FieldGroup& buffer, ErrorStatus& status, bool trim_lines, RecordEnd end)
    : buffer_(buffer), status_(status), trim_lines_(trim_lines && end == RecordEnd::kCrLf), end_(end) {}

TextFile::~TextFile() { Close(); }

size_t TextFile::width() const {
  size_t w = 0;
  for (const Field* f : buffer_.fields()) w += FieldWidth(*f);
  return w;
}

int TextFile::Create() {
  Close();
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  if (!f) {
    status_.Set(kFileSystemError, std::to_string(errno), std::strerror(errno));
    return kLevelFatal;
  }
  std::fclose(f);
  status_.Clear();
  return kLevelBenign;
}

int TextFile::Remove() {
  Close();
  if (std::remove(path_.c_str()) != 0 && errno != ENOENT) {
    status_.Set(kFileSystemError, std::to_string(errno), std::strerror(errno));
    return kLevelFatal;
  }
  status_.Clear();
  return kLevelBenign;
}

int TextFile::Open() {
  if (file_) return kLevelBenign;
  file_ = std::fopen(path_.c_str(), "a+b");
  if (!file_) {
    status_.Set(kFileSystemError, std::to_string(errno), std::strerror(errno));
    return kLevelFatal;
  }
  std::fseek(file_, 0, SEEK_SET);
  status_.Clear();
  return kLevelBenign;
}

int TextFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  return kLevelBenign;
}

int TextFile::Append() {
  bool opened_here = !file_;
  if (opened_here && Open() != kLevelBenign) return kLevelFatal;
  std::string line;
  for (const Field* f : buffer_.fields()) {
    // Trailing blanks are blanks in both encodings: only the text before
    // them is converted (a log line's field is far wider than its text).
    std::string latin1 = Utf8ToLatin1(TrimTrailing(f->Text()));
    size_t w = FieldWidth(*f);
    // Pads a short value and cuts a long one, so the next field starts at its offset.
    latin1.resize(w, ' ');
    line += latin1;
  }
  // On an all-blank line the search gives npos, and npos + 1 is 0, so the whole line goes.
  if (trim_lines_) line.erase(line.find_last_not_of(' ') + 1);
  if (end_ == RecordEnd::kCrLf) line += "\r\n";
  std::fseek(file_, 0, SEEK_END);
  bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
  if (opened_here) Close();
  if (!ok) {
    status_.Set(kFileSystemError, std::to_string(errno), std::strerror(errno));
    return kLevelFatal;
  }
  status_.Clear();
  return kLevelBenign;
}

int TextFile::Next() {
  if (!file_ && Open() != kLevelBenign) return kLevelFatal;
  std::string line;
  if (end_ == RecordEnd::kInRecord) {
    line.resize(width());
    // The second resize keeps only the bytes read, so a short last record is still delivered.
    line.resize(std::fread(line.data(), 1, line.size(), file_));
    if (line.empty()) {
      status_.Set(kRecordNotAvailable);
      return kLevelNotify;
    }
  } else {
    int c;
    while ((c = std::fgetc(file_)) != EOF && c != '\n') line += static_cast<char>(c);
    // A last line without a line end still counts as a record.
    if (c == EOF && line.empty()) {
      status_.Set(kRecordNotAvailable);
      return kLevelNotify;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  size_t at = 0;
  for (Field* f : buffer_.fields()) {
    size_t w = FieldWidth(*f);
    // substr throws when the offset lies past the end, as it can on a trimmed line; those fields
    // get empty text.
    std::string part = at < line.size() ? line.substr(at, w) : std::string();
    at += w;
    f->SetText(Latin1ToUtf8(part));
  }
  status_.Clear();
  return kLevelBenign;
}

long long TextFile::Bytes() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return 0;
  return static_cast<long long>(st.st_size);
}

}  // namespace koru
