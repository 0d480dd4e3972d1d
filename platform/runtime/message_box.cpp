/*
 * Unpacks a message box's compact description for display: the text becomes a list of lines, and
 * the button bits become a list in a fixed order, each with its own caption.
 */
#include "platform/runtime/message_box.h"

namespace koru {

std::vector<std::string> MessageBoxSpec::Lines() const {
  // Starting with one empty line keeps back() valid and gives empty text one line; "a||b" gives
  // "a", "" and "b".
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '|') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

std::vector<MessageButton> MessageBoxSpec::ButtonList() const {
  std::vector<MessageButton> out;
  for (MessageButton b : {kButtonOk, kButtonYes, kButtonNo, kButtonAbort, kButtonRetry, kButtonIgnore,
                          kButtonCancel, kButtonHelp})
    if (buttons & b) out.push_back(b);
  return out;
}

const char* ButtonName(MessageButton button) {
  switch (button) {
    case kButtonOk:
      return "OK";
    case kButtonYes:
      return "Yes";
    case kButtonNo:
      return "No";
    case kButtonAbort:
      return "Abort";
    case kButtonRetry:
      return "Retry";
    case kButtonIgnore:
      return "Ignore";
    case kButtonCancel:
      return "Cancel";
    case kButtonHelp:
      return "Help";
    default:
      return "None";
  }
}

}  // namespace koru
