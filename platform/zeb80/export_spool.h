// Export rows spooled to a temporary file instead of memory: a report adds
// one row per printed line, and the exporter reads them back in order. The
// file is removed when the spool goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/zeb80/export_writers.h"

namespace koru {

class ExportSpool final : public ExportRows {
 public:
  // Creates the spool file, of rows of `cells` values each, in `folder`.
  ExportSpool(const std::filesystem::path& folder, size_t cells);
  ~ExportSpool() override;
  ExportSpool(const ExportSpool&) = delete;
  ExportSpool& operator=(const ExportSpool&) = delete;

  // Appends a row; cells past the row's width are dropped, missing ones
  // are empty. False once the file could not be created or written.
  bool Add(const std::vector<std::string>& cells);
  // False when the file could not be created or a row could not be written.
  bool ok() const { return ok_; }
  const std::filesystem::path& path() const { return path_; }

  size_t Count() const override { return count_; }
  size_t Cells() const override { return cells_; }
  // Reads forward from the last row read; an earlier row reads again from
  // the start. A row that cannot be read is empty.
  const std::vector<Value>& Row(size_t row) override;

 private:
  bool ReadNext();

  std::filesystem::path path_;
  std::fstream file_;
  size_t cells_;
  size_t count_ = 0;
  bool ok_ = false;
  bool writing_ = true;
  size_t next_row_ = 1;  // the row the read position stands before
  std::vector<Value> row_;
};

}  // namespace koru
