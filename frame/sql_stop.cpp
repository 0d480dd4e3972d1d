/*
 * Builds one text from the error status and the refused statement, then puts it to the clerk with
 * a Yes/No question whose answer decides whether the procedure ends. StopOnSqlError joins the two
 * steps.
 */
#include "frame/sql_stop.h"

#include "platform/classlib/error_class.h"
#include "platform/runtime/message_box.h"

namespace koru {

std::string SqlErrorReport(const ErrorStatus& status, std::string_view statement, const SqlStopTexts& texts) {
  // With the default texts, message "E", driver text "D" and statement "S" give "E D S".
  std::string report(texts.lead);
  report += status.message();
  report += texts.between;
  report += status.file_message();
  report += ' ';
  report += statement;
  return report;
}

bool AskToEndProcedure(WindowManager& window, std::string_view procedure, const std::string& report) {
  constexpr std::string_view kPlaceholder = "%Procedure";
  std::string question(kStopQuestion);
  std::string::size_type at = question.find(kPlaceholder);
  // Only the first placeholder is replaced, and a question without one is shown unchanged.
  if (at != std::string::npos) question.replace(at, kPlaceholder.size(), procedure);
  MessageButton answer =
      window.Message(report + "||" + question + "|" + std::string(kStopChoices), std::string(kErrorCaption),
                     MessageIcon::kStop, kButtonYes | kButtonNo, kButtonYes);
  return answer != kButtonNo;
}

bool StopOnSqlError(WindowManager& window, std::string_view procedure, const ErrorStatus& status,
                    std::string_view statement, const SqlStopTexts& texts) {
  // Copied before the box opens, so the statement can be pasted while the question still waits.
  if (texts.to_clipboard) window.session().screen().SetClipboard(std::string(statement));
  return AskToEndProcedure(window, procedure, SqlErrorReport(status, statement, texts));
}

}  // namespace koru
