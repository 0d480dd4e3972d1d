// The settings-file manager: entries of an ordinary INI text file
// ([Section] lines and entry=value lines), sections and entries found
// without regard to case. Every read sees the file as it is on disk; every
// write rewrites it whole through a temporary file and a rename, under a
// lock file, so a reader never sees half a file and two writers never lose
// each other's entries. The object holds its own lock: threads may share it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

class Queue;
class Window;

// Where a window was and how big, as the settings file keeps it.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
};

class INIClass {
 public:
  // A file name without a folder is taken from `work_folder`; with none,
  // from the process's current folder.
  INIClass() = default;
  explicit INIClass(std::filesystem::path work_folder) : folder_(std::move(work_folder)) {}
  INIClass(const INIClass&) = delete;
  INIClass& operator=(const INIClass&) = delete;

  // `storage` and `options` are taken for the callers that pass them: the
  // only store is the text file, and 0, 0 is its plain form.
  void Init(std::string_view file_name, int storage = 0, int options = 0);
  void Kill();
  const std::filesystem::path& path() const { return path_; }

  // The entry's value, without the blanks around it; `default_value` when
  // the file, the section or the entry is missing.
  std::string Fetch(std::string_view section, std::string_view entry, std::string_view default_value = "");
  std::optional<std::string> TryFetch(std::string_view section, std::string_view entry);
  // Sets the entry, adding the section and entry when missing. False when
  // the value holds a line break or the file cannot be written.
  bool Update(std::string_view section, std::string_view entry, std::string_view value);
  // Removes an entry, or with an empty entry the whole section.
  bool Remove(std::string_view section, std::string_view entry = "");

  // A window's place under `section` (entries XPos, YPos, Width, Height,
  // Maximize). Fetch leaves what the file does not hold as it was.
  void Fetch(std::string_view section, WindowPlacement& placement);
  bool Update(std::string_view section, const WindowPlacement& placement);
  // The window's width and height, as above.
  void Fetch(std::string_view section, Window& window);
  bool Update(std::string_view section, const Window& window);

  // A queue kept under `entry`: the row count in `entry` and each row in
  // `entry`_1, `entry`_2 ..., its fields' texts in buffer order. Fetch
  // replaces the queue's rows and answers how many it read; the buffer
  // keeps its values.
  size_t Fetch(std::string_view section, std::string_view entry, Queue& queue);
  bool Update(std::string_view section, std::string_view entry, Queue& queue);

  // Why the last write failed; empty after a good one.
  std::string error();

 private:
  struct Document;
  Document Read() const;  // lock held
  bool Write(const std::function<void(Document&)>& change);

  std::mutex mutex_;
  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace koru
