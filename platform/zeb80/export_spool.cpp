/*
 * Keeps export rows in a temporary file and hands them back one at a time. Add appends
 * length-prefixed values and Row reads them through the same stream, so each repositions it when
 * the other used it last. Row returns a reference to one shared buffer, which the next call may
 * overwrite.
 */
#include "platform/zeb80/export_spool.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>

namespace koru {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSpoolPattern = "export-XXXXXX.spool";

// Each value is its length in four bytes (least significant first), then
// its bytes.
void PutLength(std::fstream& out, uint32_t n) {
  // For example, 300 is 0x12C and is stored as 2C 01 00 00.
  std::array<char, 4> bytes = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                               static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
  out.write(bytes.data(), bytes.size());
}

bool GetLength(std::fstream& in, uint32_t* n) {
  std::array<unsigned char, 4> bytes{};
  if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
  *n = bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
  return true;
}

}  // namespace

ExportSpool::ExportSpool(const fs::path& folder, size_t cells)
    : cells_(cells), row_(cells, Value(std::string())) {
  std::string name = (folder / kSpoolPattern).string();
  // mkstemps fills in the six X's within name itself; the suffix length tells it where they end.
  int fd = ::mkstemps(name.data(), static_cast<int>(std::string_view(".spool").size()));
  if (fd < 0) return;
  ::close(fd);
  // Set before the open, so that the destructor removes the file even when the open fails.
  path_ = name;
  file_.open(path_, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  ok_ = file_.is_open();
}

ExportSpool::~ExportSpool() {
  if (file_.is_open()) file_.close();
  std::error_code ec;
  if (!path_.empty()) fs::remove(path_, ec);
}

bool ExportSpool::Add(const std::vector<std::string>& cells) {
  if (!ok_) return false;
  if (!writing_) {
    file_.clear();
    file_.seekp(0, std::ios::end);
    writing_ = true;
  }
  for (size_t c = 0; c < cells_; ++c) {
    std::string_view text = c < cells.size() ? std::string_view(cells[c]) : std::string_view();
    PutLength(file_, static_cast<uint32_t>(text.size()));
    file_.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  if (!file_) {
    // This is final: part of a row may be in the file, so later Adds are refused and Row gives
    // only empty rows.
    ok_ = false;
    return false;
  }
  ++count_;
  return true;
}

bool ExportSpool::ReadNext() {
  for (size_t c = 0; c < cells_; ++c) {
    uint32_t length = 0;
    if (!GetLength(file_, &length)) return false;
    std::string text(length, '\0');
    // A failure here leaves the buffer half filled; Row then blanks it.
    if (length > 0 && !file_.read(text.data(), length)) return false;
    row_[c] = Value(std::move(text));
  }
  ++next_row_;
  return true;
}

const std::vector<Value>& ExportSpool::Row(size_t row) {
  if (writing_ || row < next_row_) {
    file_.flush();
    // A failed state left by a short read would make seekg do nothing.
    file_.clear();
    file_.seekg(0, std::ios::beg);
    writing_ = false;
    next_row_ = 1;
  }
  bool read = ok_ && row <= count_;
  while (read && next_row_ <= row) read = ReadNext();
  if (!read) {
    for (Value& v : row_) v = Value(std::string());
    next_row_ = count_ + 1;  // the next read starts again from the first row
  }
  return row_;
}

}  // namespace koru
