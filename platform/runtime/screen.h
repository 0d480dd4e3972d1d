// Where windows are shown and clerks answer: the browser host, the scripted
// test screen, or none for unattended runs. The session calls OnWindow* with
// its lock held; AskMessage without it, and it blocks until answered.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/message_box.h"

namespace koru {

class Window;

class Screen {
 public:
  virtual ~Screen() = default;
  // False for unattended runs: there, a window or a message is a programming
  // error that becomes a log line.
  virtual bool interactive() const = 0;
  virtual void OnWindowOpened(Window& window) {}
  virtual void OnWindowChanged(Window& window) {}
  virtual void OnWindowClosed(Window& window) {}
  // Shows a message of thread `thread`, with the session lock held. An answer
  // known at once is returned; otherwise nullopt, and the session waits for
  // it in AwaitAnswer without the lock. A screen that answers from another
  // thread calls Session::ResumeFromMessage(thread) before it wakes the asker.
  virtual std::optional<MessageButton> ShowMessage(const MessageBoxSpec& box, int thread) = 0;
  virtual MessageButton AwaitAnswer(int thread) = 0;
  // A generated file handed to the launcher: the browser opens or downloads
  // it, the scripted screen records it.
  virtual bool OpenFile(const std::string& path) = 0;
  // Whether `path` lies in the screen's own output folder, which only holds
  // files on their way to the clerk (the browser's downloads): a new file
  // there replaces an old one without asking.
  virtual bool StagesDownload(const std::string& path) const { return false; }
  virtual void Beep() {}
  virtual void SetClipboard(const std::string& text) { clipboard_ = text; }
  virtual std::string Clipboard() const { return clipboard_; }
  virtual void SetWaitCursor(bool on) {}
  // The session is ending: a message still waiting takes its default answer
  // and later ones are answered at once.
  virtual void Cancel() {}

 private:
  std::string clipboard_;
};

// The screen of unattended runs: nothing is shown, every message takes its
// default button.
class NullScreen final : public Screen {
 public:
  bool interactive() const override { return false; }
  std::optional<MessageButton> ShowMessage(const MessageBoxSpec& box, int) override {
    return box.default_button;
  }
  MessageButton AwaitAnswer(int) override { return kButtonNone; }
  bool OpenFile(const std::string&) override { return false; }
};

}  // namespace koru
