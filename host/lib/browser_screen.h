// The screen of one signed-in clerk's browser: windows, messages and files
// go out as JSON texts through the sender the server sets, and the clerk's
// input comes back through HandleInbound, which hands it to the windows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/runtime/screen.h"
#include "platform/runtime/session.h"
#include "platform/runtime/window.h"

namespace koru {

class BrowserScreen final : public Screen {
 public:
  using Sender = std::function<void(std::string)>;

  // A long list goes out this many rows at a time, with its count.
  static constexpr size_t kListPageRows = 100;
  // A window's updates go out at once while they come no faster than one
  // each kUpdateInterval (a burst of kUpdateBurst is let through); beyond
  // that the newest state of the window goes out when its turn comes.
  static constexpr std::chrono::milliseconds kUpdateInterval{100};
  static constexpr int kUpdateBurst = 5;

  // The rows of a long list the browser shows: the first one it asked for,
  // and the selected row when the list last went out. By window and control.
  struct ListView {
    size_t first = 1;
    size_t selected = 0;
  };
  using ListViews = std::map<std::pair<int, int>, ListView>;

  BrowserScreen() = default;
  ~BrowserScreen() override;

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
  void OnWindowOpened(Window& window) override;
  void OnWindowChanged(Window& window) override;
  void OnWindowClosed(Window& window) override;
  // Kept for Clipboard(), and sent to the browser for the clerk's clipboard.
  void SetClipboard(const std::string& text) override;
  std::optional<MessageButton> ShowMessage(const MessageBoxSpec& box, int thread) override;
  MessageButton AwaitAnswer(int thread) override;
  bool OpenFile(const std::string& path) override;
  // True for a file inside the clerk's output folder, once ".." and
  // symlinks are resolved.
  void Cancel() override;

  // One message of the browser. Answers "" when taken, else why it was
  // refused (the refusal is also sent to the browser as an error; typed
  // text a usable field refused first sends the window as it stays, and the
  // error names the window and the control). Never called with the session
  // lock held.
  std::string HandleInbound(const std::string& json);

  // The window's state as the browser draws it (lock held). An image
  // control gets a "url" under /photos/ only when its text names an image
  // file inside `photos`, else under /files/ (and "page": shown at its own
  // size) when it names one inside the clerk's `output` folder. A list of more than kListPageRows rows
  // carries one page of them ("first_row", "row_count"): the page `views` holds for it, moved to show the
  // selected row when that changed; `views` is updated. Without `views`, the page of the selected row.
  static std::string WindowJson(Window& window, const std::filesystem::path& photos = {},
                                ListViews* views = nullptr, const std::filesystem::path& output = {});
  // The /photos/ URL of the image file that `text` (a path, relative to the
  // folder or absolute) names inside `photos` after symlinks and ".." are
  // resolved; "" for anything else, and always "" without a folder.
  static std::string PhotoUrl(const std::filesystem::path& photos, const std::string& text);
  // The same under /files/ for an image inside the clerk's output folder.
  static std::string OutputImageUrl(const std::filesystem::path& output, const std::string& text);

 private:
  static std::string ImageUrlInside(const std::filesystem::path& folder, std::string_view prefix,
                                    const std::string& text);

  struct PendingMessage {
    MessageBoxSpec box;
    std::optional<MessageButton> chosen;  // an answer on its way; a second is refused
    std::optional<MessageButton> answer;  // set once the asker counts as running
  };

  struct Throttle {
    double tokens = kUpdateBurst;
    std::chrono::steady_clock::time_point refilled = std::chrono::steady_clock::now();
    std::optional<std::string> waiting;  // the newest text not yet sent
  };

  // Sends the window's state now or, past its rate, when its turn comes
  // (updates_mutex_ held).
  void Update(Window& window, bool at_once);
  std::string Render(Window& window);  // updates_mutex_ held
  // Sends every waiting window text (updates_mutex_ held), so that what
  // follows (a message, a file, an error) comes after the state it is about.
  void SendWaiting();
  void FlushLoop();
  // A "rows" message: the browser scrolled a long list to `first`.
  std::string ShowRows(int window_id, int control_id, int first);
  void Send(std::string text);
  std::string Refuse(std::string reason);
  std::string Answer(int thread, const std::string& button);

  mutable std::mutex sender_mutex_;  // guards sender_, session_, folder_ and photos_
  Sender sender_;
  Session* session_ = nullptr;
  std::optional<std::filesystem::path> folder_;
  std::filesystem::path photos_;

  // Guards the throttles and list views; taken after the session lock and
  // before sender_mutex_, and held while a window text is sent so that a
  // window's texts keep their order.
  std::mutex updates_mutex_;
  std::condition_variable updates_due_;
  std::map<int, Throttle> throttles_;  // by window id
  ListViews views_;
  std::thread flusher_;  // started at the first update that has to wait
  bool stopping_ = false;

  std::mutex mutex_;  // guards the messages; never taken before the session lock
  std::condition_variable answered_;
  std::map<int, PendingMessage> pending_;  // by asking thread
  bool cancelled_ = false;
};

}  // namespace koru
