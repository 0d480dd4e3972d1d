/*
 * Sends a finished PDF to a file or to the `lp` program, or answers kToBrowser when no printer is
 * set or no lp is found. PrintPdf picks the route and checks the printer name before it looks for
 * the program. RunProgram then starts lp, drains its error output and waits for its exit status,
 * and the first line of that output goes into the failure message.
 */
#include "platform/report/print.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace koru::report {

namespace fs = std::filesystem;

namespace {

// Runs `program` with `args` (no shell) and waits for it; answers its exit
// status, or -1 when it did not start, with what it wrote to its error
// output in `errors`.
int RunProgram(const fs::path& program, const std::vector<std::string>& args, std::string& errors) {
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child; only the copy that dup2 makes on
  // descriptor 2 stays open there.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    errors = std::error_code(errno, std::generic_category()).message();
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  // argv needs writable char pointers, so the arguments are copied into strings that outlive the
  // spawn call.
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    // posix_spawn returns its error number instead of setting errno.
    errors = std::error_code(spawned, std::generic_category()).message();
    return -1;
  }
  char buffer[512];
  // The parent's write end is closed by now, so read answers 0 once the child's side is closed as
  // well.
  for (;;) {
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      // Beyond 4096 bytes the text is no longer kept but still read, since a child facing a full
      // pipe would block and not exit.
      if (errors.size() < 4096) errors.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_fds[0]);
  int status = 0;
  // Waiting comes after the draining for the same reason. A wait interrupted by a signal is
  // repeated.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A program ended by a signal has no exit status and counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first line of a program's error output, for a message.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

bool ValidPrinterName(std::string_view name) {
  // A leading "-" could be taken by lp for an option.
  if (name.empty() || name.front() == '-') return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

// Walks the entries of a PATH-like text in order and answers the first executable regular file
// named lp, or an empty path. In "/opt/bin::tools:/usr/bin" only the first and last entries are
// looked at, as the others are empty or relative.
fs::path FindLp(std::string_view search_path) {
  size_t at = 0;
  while (at <= search_path.size()) {
    size_t colon = search_path.find(':', at);
    std::string_view folder =
        search_path.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at);
    // An empty entry is the current folder; a program is never taken from there.
    if (!folder.empty() && folder.front() == '/') {
      fs::path candidate = fs::path(folder) / "lp";
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) break;
    at = colon + 1;
  }
  return {};
}

PrintResult PrintPdf(const PrinterSettings& settings, const fs::path& pdf) {
  // The file route comes first, so a printer name is ignored when to_file is set.
  if (settings.to_file) {
    // Written beside the file and renamed, so the file is whole or absent.
    std::error_code ec;
    fs::path part = settings.file;
    part += ".part";
    fs::copy_file(pdf, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, settings.file, ec);
    if (ec) {
      fs::remove(part, ec);
      return {PrintOutcome::kFailed, "No se puede escribir el archivo " + settings.file.filename().string()};
    }
    return {PrintOutcome::kPrinted, {}};
  }
  if (settings.printer.empty()) return {PrintOutcome::kToBrowser, {}};
  if (!ValidPrinterName(settings.printer))
    return {PrintOutcome::kFailed, std::string(kBadPrinterText) + settings.printer};
  const char* path = std::getenv("PATH");
  fs::path lp = FindLp(path != nullptr ? path : "");
  if (lp.empty()) return {PrintOutcome::kToBrowser, {}};
  std::vector<std::string> args = {"-d", settings.printer};
  // One copy is lp's default, so the option is left out for 1 and below.
  if (settings.copies > 1) {
    args.push_back("-n");
    args.push_back(std::to_string(settings.copies));
  }
  std::error_code ec;
  // An absolute path starts with "/", so a file name beginning with "-" is not read as an option,
  // either.
  args.push_back(fs::absolute(pdf, ec).string());
  std::string errors;
  int status = RunProgram(lp, args, errors);
  // Covers lp's own refusal as well as -1 from RunProgram; in both cases the reason is added only
  // when there is one.
  if (status != 0) {
    std::string why = FirstLine(errors);
    return {PrintOutcome::kFailed,
            std::string(kPrintFailedText) + settings.printer + (why.empty() ? "" : ": " + why)};
  }
  return {PrintOutcome::kPrinted, {}};
}

}  // namespace koru::report
