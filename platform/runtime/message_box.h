// A message box: text with "|" line breaks, caption, icon, buttons and the
// default button. The answer is the button pressed.
#pragma once

#include <string>
#include <vector>

namespace koru {

enum class MessageIcon { kNone, kQuestion, kExclamation, kInformation, kStop };

// The buttons; each is a bit so that a set of them is one number.
enum MessageButton : unsigned {
  kButtonNone = 0,
  kButtonOk = 1,
  kButtonYes = 2,
  kButtonNo = 4,
  kButtonAbort = 8,
  kButtonRetry = 16,
  kButtonIgnore = 32,
  kButtonCancel = 64,
  kButtonHelp = 128,
};

struct MessageBoxSpec {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::kNone;
  unsigned buttons = kButtonOk;
  MessageButton default_button = kButtonOk;

  // The text split at its "|" line breaks.
  std::vector<std::string> Lines() const;
  // The buttons in the order they are shown.
  std::vector<MessageButton> ButtonList() const;
};

const char* ButtonName(MessageButton button);

}  // namespace koru
