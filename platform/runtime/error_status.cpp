/*
 * Maps run-time error codes to fixed texts and records an error as four values: the code, its
 * text, and the driver's own code and text.
 */
#include "platform/runtime/error_status.h"

namespace koru {

std::string_view ErrorText(int code) {
  switch (code) {
    case kNoError:
      return "";
    case kEntryNotFound:
      return "Entry Not Found";
    case kRecordNotAvailable:
      return "Record Not Available";
    case kRecordNotFound:
      return "Record Not Found";
    case kFileNotOpen:
      return "File Not Open";
    case kDuplicateKey:
      return "Creates Duplicate Key";
    case kFileSystemError:
      return "File System Error";
    case kInvalidValue:
      return "Invalid Value";
    default:
      return "Unknown Error";
  }
}

// All four values are replaced together, so leaving out the driver's arguments empties what an
// earlier error left there.
void ErrorStatus::Set(int code, std::string_view file_code, std::string_view file_message) {
  code_ = code;
  message_ = std::string(ErrorText(code));
  file_code_ = std::string(file_code);
  file_message_ = std::string(file_message);
}

}  // namespace koru
