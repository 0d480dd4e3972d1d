// The scripted test screen: a test plays the clerk. Each action is taken by
// the window as a screen's input would be, then the action waits until every
// thread of the session waits again, so the test sees the result at once.
// Actions answer "" when the window took the input, else why it refused.
// A message box that the test did not expect, or a procedure that does not
// come back to wait, is reported through the failure callback, never a hang.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/screen.h"
#include "platform/runtime/session.h"
#include "platform/runtime/window.h"

namespace koru {

class ScriptedScreen final : public Screen {
 public:
  // `on_failure` receives one line per failure (a test wires it to its
  // framework); `timeout_ms` bounds every wait.
  explicit ScriptedScreen(std::function<void(const std::string&)> on_failure, int timeout_ms = 20000);

  // The session whose windows the screen drives; set once, right after the
  // session is made with this screen.
  void Attach(Session& session) { session_ = &session; }

  bool interactive() const override { return true; }
  std::optional<MessageButton> ShowMessage(const MessageBoxSpec& box, int thread) override;
  MessageButton AwaitAnswer(int thread) override;
  bool OpenFile(const std::string& path) override;
  // Plays a browser session whose files stay in `folder`.
  void SetOutputFolder(std::filesystem::path folder) { output_folder_ = std::move(folder); }
  std::optional<std::filesystem::path> output_folder() const override { return output_folder_; }
  void Beep() override { ++beeps_; }
  void SetClipboard(const std::string& text) override;
  void Cancel() override;

  // Waits until no thread of the session runs; a failure after the time-out.
  bool Settle();

  // --- looking (the session lock is taken inside) --------------------------
  // The newest open window, or the newest whose title starts with `title`.
  Window* TopWindow();
  Window* FindWindow(std::string_view title);
  std::vector<std::string> WindowTitles();
  // A control of the top window by label; nullptr when there is none.
  Control* Find(std::string_view label);
  std::string ValueOf(std::string_view label);
  std::vector<std::vector<std::string>> RowsOf(std::string_view label);

  // --- acting on the top window ----------------------------------------------
  std::string Type(std::string_view label, std::string text);     // type and accept
  std::string Accept(std::string_view label);                     // accept as it stands
  std::string Press(std::string_view label);                      // button, item, check
  std::string Pick(std::string_view label, size_t row);           // new selection in a list
  std::string PickAndSelect(std::string_view label, size_t row);  // double-click a row
  std::string ChooseTab(std::string_view tab_label);
  std::string PressKey(int keycode, std::string_view label = "");
  std::string PostWindowEvent(int event_id);
  // Scrolling a list, pressing a heading (keycode = column), and the like.
  std::string SendFieldEvent(std::string_view label, int event_id, int keycode = 0);
  std::string CloseTopWindow();
  // Presses a button of the newest window whose title starts with
  // `window_title` while a run holds its thread: the press gets in at the
  // run's next yield, and the action does not wait for the session to settle.
  std::string PressDuringRun(std::string_view window_title, std::string_view label);

  // --- messages --------------------------------------------------------------
  // The message waiting for an answer, if any.
  std::optional<MessageBoxSpec> PendingMessage();
  std::string Answer(MessageButton button);
  // Answers the next message at once with `button`; `text_part` must be
  // found in its text (a failure otherwise).
  void ExpectMessage(std::string text_part, MessageButton button);
  // Every message shown so far, answered or not.
  std::vector<MessageBoxSpec> Messages();
  std::vector<std::string> OpenedFiles();
  // Every text put on the clipboard so far, in order.
  std::vector<std::string> ClipboardTexts();
  int beeps() const { return beeps_; }

 private:
  std::string Act(std::string_view label, const std::function<std::string(Window&, Control*)>& deliver,
                  bool needs_control = true);
  void Fail(const std::string& line);

  std::function<void(const std::string&)> on_failure_;
  int timeout_ms_;
  Session* session_ = nullptr;

  std::mutex mutex_;  // guards the message state below; never held with the session lock
  std::condition_variable answered_;
  std::optional<MessageBoxSpec> pending_;
  int pending_thread_ = 0;
  std::optional<MessageButton> answer_;
  struct Expected {
    std::string text_part;
    MessageButton button;
  };
  std::deque<Expected> expected_;
  std::vector<MessageBoxSpec> history_;
  std::vector<std::string> opened_files_;
  std::vector<std::string> clipboard_texts_;
  bool cancelled_ = false;
  int beeps_ = 0;
  std::optional<std::filesystem::path> output_folder_;
};

}  // namespace koru
