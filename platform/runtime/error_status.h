// The run-time's last error of a thread (ERRORCODE, ERROR, FILEERRORCODE,
// FILEERROR) and the handler that table managers report their errors to.
#pragma once

#include <string>
#include <string_view>

namespace koru {

// Error codes of the run-time, as the procedures test them.
enum ErrorCode : int {
  kNoError = 0,
  kEntryNotFound = 30,
  kRecordNotAvailable = 33,
  kRecordNotFound = 35,
  kFileNotOpen = 37,
  kDuplicateKey = 40,
  kFileSystemError = 90,
  kInvalidValue = 91,
};

// The run-time's text of an error code ("Record Not Found" for 35).
std::string_view ErrorText(int code);

class ErrorStatus {
 public:
  // Sets the code and its text; the driver's code and text for code 90.
  void Set(int code, std::string_view file_code = "", std::string_view file_message = "");
  void Clear() { Set(kNoError); }
  int code() const { return code_; }
  const std::string& message() const { return message_; }
  const std::string& file_code() const { return file_code_; }
  const std::string& file_message() const { return file_message_; }

 private:
  int code_ = kNoError;
  std::string message_;
  std::string file_code_;
  std::string file_message_;
};

enum class TableOperation { kOpen, kFetch, kInsert, kUpdate, kDelete, kNext, kSql };

// Receives the errors of table managers. Answers a level: kLevelBenign to
// go on as if nothing happened, otherwise the failure stands.
class TableErrorHandler {
 public:
  virtual ~TableErrorHandler() = default;
  virtual int OnTableError(std::string_view table, TableOperation operation, const ErrorStatus& status) = 0;
};

}  // namespace koru
