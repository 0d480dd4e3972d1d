#include "frame/abrir_archivo.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/runtime/field.h"
#include "platform/runtime/session.h"
#include "platform/runtime/strings.h"

extern char** environ;

namespace koru {
namespace {

// The longest name handed to the opener, as the launcher always did.
constexpr size_t kLaunchNameLimit = 255;

bool DesktopSession() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The desktop's opener, started without a shell: the name is one argument
// and never read as a command.
int OpenOnDesktop(const std::string& name) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(name.c_str()), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (spawned == ENOMEM) return kLaunchOutOfMemory;
  if (spawned != 0) return kLaunchNoAssociation;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kLaunchNoAssociation;
  }
  if (!WIFEXITED(status)) return kLaunchNoAssociation;
  switch (WEXITSTATUS(status)) {
    case 0:
      return kLaunchSucceeded;
    case 2:
      return kLaunchFileNotFound;
    default:  // no tool for the file's type, or it failed to open it
      return kLaunchNoAssociation;
  }
}

int Launch(ThreadContext& thread, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path(name);
  if (name.empty() || !fs::is_regular_file(path, ec)) {
    fs::path folder = path.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) return kLaunchPathNotFound;
    return kLaunchFileNotFound;
  }
  Session& session = thread.session();
  if (session.screen().OpenFile(name)) return kLaunchSucceeded;
  if (session.interactive() && DesktopSession()) return OpenOnDesktop(name);
  return kLaunchNoAssociation;
}

}  // namespace

std::string_view LaunchErrorText(int code) {
  for (const auto& [number, text] : kLaunchErrorTexts)
    if (number == code) return text;
  return {};
}

void ShowLaunchResult(ThreadContext& thread, int code, std::string_view file_name) {
  if (code > kLaunchOpened) return;
  std::string_view text = LaunchErrorText(code);
  if (text.empty()) return;
  // Text only: the message box's own defaults for caption, icon and button.
  MessageBoxSpec box;
  box.text = std::string(text) + "|" + std::string(file_name);
  thread.session().Message(thread, box);
}

int ABRIR_ARCHIVO(ThreadContext& thread, int window, std::string_view file_name) {
  std::string clipped = Clip(file_name);
  std::string launched = Utf8Prefix(clipped, kLaunchNameLimit);
  int code = Launch(thread, launched);
  ShowLaunchResult(thread, code, clipped);
  return code;
}

}  // namespace koru
