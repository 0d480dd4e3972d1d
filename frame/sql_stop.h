// The stop message after a statement the driver refused: the run-time's error
// text, the driver's text and the statement, with the question whether to end
// the procedure (Yes ends only the procedure, No goes on working).
#pragma once

#include <string>
#include <string_view>

#include "platform/classlib/window_manager.h"
#include "platform/runtime/error_status.h"

namespace koru {

// What sets one procedure's stop message apart from another's.
struct SqlStopTexts {
  std::string_view lead = "";      // before the run-time's error text
  std::string_view between = " ";  // between the run-time's and the driver's text
  bool to_clipboard = true;        // the statement goes to the clipboard
};

// `lead`, the run-time's error text, `between`, the driver's text, a blank
// and the statement.
std::string SqlErrorReport(const ErrorStatus& status, std::string_view statement,
                           const SqlStopTexts& texts = {});

// Shows `report` with the question whether to end `procedure`; true when the
// clerk ends it (Yes, or the box left unanswered), false when he goes on.
bool AskToEndProcedure(WindowManager& window, std::string_view procedure, const std::string& report);

// Copies the statement to the clipboard (when the texts say so) and asks
// whether to end `procedure`, with the report of SqlErrorReport.
bool StopOnSqlError(WindowManager& window, std::string_view procedure, const ErrorStatus& status,
                    std::string_view statement, const SqlStopTexts& texts = {});

}  // namespace koru
