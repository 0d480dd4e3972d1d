// The screen of one signed-in clerk's browser: windows, messages and files
// go out as JSON texts through the sender the server sets, and the clerk's
// input comes back through HandleInbound, which hands it to the windows.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/runtime/screen.h"
#include "platform/runtime/session.h"
#include "platform/runtime/window.h"

namespace koru {

class BrowserScreen final : public Screen {
 public:
  using Sender = std::function<void(std::string)>;

  BrowserScreen() = default;

  // The session whose windows the input goes to. Also learnt from the first
  // window opened, but the server should attach it once the module is made.
  void Attach(Session& session);
  // Where outbound texts go; it must only queue, it is called under the
  // session lock.
  void SetSender(Sender sender);
  // The clerk's output folder, which the server serves at /files/. A file
  // opened from elsewhere is copied into it first.
  void SetOutputFolder(std::filesystem::path folder);
  // The photo folder, which the server serves at /photos/; empty (the
  // default) shows no photo at all.
  void SetPhotoFolder(std::filesystem::path folder);

  bool interactive() const override { return true; }
  std::optional<std::filesystem::path> output_folder() const override;
  void OnWindowOpened(Window& window) override { SendWindow(window); }
  void OnWindowChanged(Window& window) override { SendWindow(window); }
  void OnWindowClosed(Window& window) override;
  std::optional<MessageButton> ShowMessage(const MessageBoxSpec& box, int thread) override;
  MessageButton AwaitAnswer(int thread) override;
  bool OpenFile(const std::string& path) override;
  void Cancel() override;

  // One message of the browser. Answers "" when taken, else why it was
  // refused (the refusal is also sent to the browser as an error; typed
  // text a usable field refused first sends the window as it stays, and the
  // error names the window and the control). Never called with the session
  // lock held.
  std::string HandleInbound(const std::string& json);

  // The window's state as the browser draws it (lock held). An image
  // control gets a "url" under /photos/ only when its text names an image
  // file inside `photos`.
  static std::string WindowJson(Window& window, const std::filesystem::path& photos = {});
  // The /photos/ URL of the image file that `text` (a path, relative to the
  // folder or absolute) names inside `photos` after symlinks and ".." are
  // resolved; "" for anything else, and always "" without a folder.
  static std::string PhotoUrl(const std::filesystem::path& photos, const std::string& text);

 private:
  struct PendingMessage {
    MessageBoxSpec box;
    std::optional<MessageButton> chosen;  // an answer on its way; a second is refused
    std::optional<MessageButton> answer;  // set once the asker counts as running
  };

  void SendWindow(Window& window);
  void Send(std::string text);
  std::string Refuse(std::string reason);
  std::string Answer(int thread, const std::string& button);

  mutable std::mutex sender_mutex_;  // guards sender_, session_, folder_ and photos_
  Sender sender_;
  Session* session_ = nullptr;
  std::optional<std::filesystem::path> folder_;
  std::filesystem::path photos_;

  std::mutex mutex_;  // guards the messages; never taken before the session lock
  std::condition_variable answered_;
  std::map<int, PendingMessage> pending_;  // by asking thread
  bool cancelled_ = false;
};

}  // namespace koru
