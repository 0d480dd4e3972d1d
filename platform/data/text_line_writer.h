// A text file written line by line for another program to read: each line
// stored as single-byte Latin-1 without its trailing blanks and ended with
// CR LF, as TextFile writes a log, but buffered rather than flushed line by
// line, for exports of many thousand lines.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace koru {

class TextLineWriter {
 public:
  TextLineWriter() = default;
  ~TextLineWriter() { Close(); }
  TextLineWriter(const TextLineWriter&) = delete;
  TextLineWriter& operator=(const TextLineWriter&) = delete;

  // Creates `path` empty, replacing any file of that name, and opens it.
  // False, with error() saying why, when it cannot.
  bool Create(const std::filesystem::path& path);
  // Appends one line, cut at `width` characters. False once a write failed.
  bool Append(std::string_view utf8, size_t width);
  // Writes what is buffered and closes the file; false when that failed.
  bool Close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }

 private:
  void Fail();

  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace koru
