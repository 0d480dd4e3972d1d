/*
 * Reads and rewrites the settings file through a Document, a list of its lines that is parsed
 * afresh for each call and never cached. Fetches take the mutex, read the file and look the entry
 * up; updates and removals hand a change to Write, which reads, applies it and replaces the file
 * under both the mutex and the lock file. Init has to set a path first: without one, fetches find
 * nothing and writes fail. Write takes the mutex itself, so a caller must not hold it.
 */
#include "platform/classlib/ini_class.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/runtime/queue.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/window.h"

namespace koru {

namespace {

// Settings lines may carry tabs and, written elsewhere, a CR.
std::string_view TrimLine(std::string_view s) { return Trim(s, " \t\r"); }

bool SameName(std::string_view a, std::string_view b) { return Upper(TrimLine(a)) == Upper(TrimLine(b)); }

// The section a line opens, if it opens one.
std::optional<std::string_view> SectionOf(std::string_view line) {
  std::string_view t = TrimLine(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  // Text after the closing bracket is ignored, so "[Main] ; note" opens Main. The view returned
  // points into `line` and lives no longer than it.
  size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimLine(t.substr(1, close - 1));
}

// The entry name and value of an entry line.
std::optional<std::pair<std::string_view, std::string_view>> EntryOf(std::string_view line) {
  std::string_view t = TrimLine(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
  // The first equals sign splits the line, so a value may hold more of them: "a=b=c" is entry "a"
  // with value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::make_pair(TrimLine(t.substr(0, eq)), TrimLine(t.substr(eq + 1)));
}

// Makes a field's text fit in one cell of one line: the cell separator, line breaks and the
// backslash itself are escaped. SplitCells undoes it.
std::string EscapeCell(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '|':
        out += "\\|";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::vector<std::string> SplitCells(std::string_view row) {
  // Starts with one cell, so an empty row gives a single empty cell and a row always has one more
  // cell than it has unescaped separators. The row a\|b|c gives "a|b" and "c".
  std::vector<std::string> cells(1);
  for (size_t i = 0; i < row.size(); ++i) {
    char c = row[i];
    // A backslash that ends the row has nothing to escape and is kept as a plain character.
    if (c == '\\' && i + 1 < row.size()) {
      char n = row[++i];
      cells.back() += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else if (c == '|') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

int ToInt(const std::optional<std::string>& text, int fallback) {
  if (!text || text->empty()) return fallback;
  try {
    size_t used = 0;
    int v = std::stoi(*text, &used);
    // The whole text must be used up: "12" gives 12, while "12px" gives the fallback. Text that is
    // no number or is out of int's range makes stoi throw, with the same result.
    return used == text->size() ? v : fallback;
  } catch (...) {
    return fallback;
  }
}

}  // namespace

// The file as lines, kept as they were so that comments and layout survive
// a rewrite.
struct INIClass::Document {
  std::vector<std::string> lines;

  // [first, end) of the section's lines after its heading; nullopt when
  // the section is missing.
  std::optional<std::pair<size_t, size_t>> Section(std::string_view name) const {
    // The first heading of that name wins; entries under a later heading of the same name are not
    // found.
    for (size_t i = 0; i < lines.size(); ++i) {
      auto s = SectionOf(lines[i]);
      if (!s || !SameName(*s, name)) continue;
      size_t end = i + 1;
      while (end < lines.size() && !SectionOf(lines[end])) ++end;
      return std::make_pair(i + 1, end);
    }
    return std::nullopt;
  }

  // The index of the entry's line in `lines`, good only until a line is added or removed.
  std::optional<size_t> Entry(std::string_view section, std::string_view entry) const {
    auto range = Section(section);
    if (!range) return std::nullopt;
    for (size_t i = range->first; i < range->second; ++i) {
      auto e = EntryOf(lines[i]);
      if (e && SameName(e->first, entry)) return i;
    }
    return std::nullopt;
  }

  std::optional<std::string> Value(std::string_view section, std::string_view entry) const {
    auto at = Entry(section, entry);
    if (!at) return std::nullopt;
    return std::string(EntryOf(lines[*at])->second);
  }

  void Set(std::string_view section, std::string_view entry, std::string_view value) {
    // Blanks are trimmed here because EntryOf trims them on reading as well; the stored line then
    // reads back just as it was written.
    std::string line = std::string(TrimLine(entry)) + "=" + std::string(TrimLine(value));
    if (auto at = Entry(section, entry)) {
      lines[*at] = line;
      return;
    }
    auto range = Section(section);
    if (!range) {
      // A blank line sets the new section apart, unless the file is empty or already ends with
      // one.
      if (!lines.empty() && !TrimLine(lines.back()).empty()) lines.emplace_back();
      lines.push_back("[" + std::string(TrimLine(section)) + "]");
      lines.push_back(line);
      return;
    }
    // After the section's last non-blank line.
    size_t at = range->second;
    while (at > range->first && TrimLine(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  }

  void Erase(std::string_view section, std::string_view entry) {
    if (entry.empty()) {
      auto range = Section(section);
      if (!range) return;
      // The range starts after the heading, so one is taken off to remove the heading too.
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->first - 1),
                  lines.begin() + static_cast<std::ptrdiff_t>(range->second));
      return;
    }
    if (auto at = Entry(section, entry)) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
  }
};

void INIClass::Init(std::string_view file_name, int storage, int options) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::filesystem::path name{std::string(file_name)};
  // Only the path is settled here; the file is not opened and need not exist yet.
  path_ = name.is_absolute() || folder_.empty() ? name : folder_ / name;
  error_.clear();
}

void INIClass::Kill() {
  std::lock_guard<std::mutex> lock(mutex_);
  path_.clear();
}

INIClass::Document INIClass::Read() const {
  Document doc;
  if (path_.empty()) return doc;
  // A file that cannot be opened gives no lines, so a missing file reads as an empty one and the
  // first write creates it.
  std::ifstream in(path_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    doc.lines.push_back(std::move(line));
  }
  // A byte-order mark is not part of the first section's name.
  if (!doc.lines.empty() && doc.lines[0].rfind("\xEF\xBB\xBF", 0) == 0) doc.lines[0].erase(0, 3);
  return doc;
}

bool INIClass::Write(const std::function<void(Document&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  error_.clear();
  if (path_.empty()) {
    error_ = "settings file not started";
    return false;
  }
  std::string target = path_.string();
  // Writers of every object and process serialise on the lock file; the
  // file itself is replaced by rename, so it cannot carry the lock.
  int lock_fd = ::open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // flock waits until any other holder is done. The lock file stays on disk afterwards, so that
  // later writers all lock the same one.
  if (lock_fd < 0 || ::flock(lock_fd, LOCK_EX) != 0) {
    // The message is built before the close below, which could change errno.
    error_ = "cannot lock " + target + ": " + std::strerror(errno);
    if (lock_fd >= 0) ::close(lock_fd);
    return false;
  }
  // The file must be read after the lock is taken: lines read earlier could miss what another
  // writer has just stored, and the rename would then wipe it out.
  Document doc = Read();
  change(doc);
  std::string text;
  // Every line is written with CR LF, whatever ending it had when read.
  for (const std::string& line : doc.lines) text += line + "\r\n";

  // The temporary file lies beside the target, since a rename replaces a file in one step only
  // within the same file system.
  std::string temp = target + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  bool ok = fd >= 0;
  if (ok) {
    // mkstemp makes the file readable by its owner alone, so the target's own mode is copied over,
    // or 0644 is used when there is no target yet.
    struct stat st;
    ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    size_t done = 0;
    while (ok && done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      // An interrupted write is tried again; a short one moves `done` on and the loop writes the
      // rest.
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
    // The data goes to disk before the rename, so that a crash cannot leave the target's name on a
    // file with missing contents.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even after an earlier
    // failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
      error_ = "cannot write " + target + ": " + std::strerror(errno);
      ::unlink(temp.c_str());
    }
  } else {
    error_ = "cannot write " + target + ": " + std::strerror(errno);
  }
  ::flock(lock_fd, LOCK_UN);
  ::close(lock_fd);
  return ok;
}

std::string INIClass::Fetch(std::string_view section, std::string_view entry,
                            std::string_view default_value) {
  std::optional<std::string> v = TryFetch(section, entry);
  return v ? *v : std::string(default_value);
}

std::optional<std::string> INIClass::TryFetch(std::string_view section, std::string_view entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Read().Value(section, entry);
}

bool INIClass::Update(std::string_view section, std::string_view entry, std::string_view value) {
  // An equals sign in the name would move the split: entry "a=b" would be read back as entry "a".
  // The file is not touched in this case.
  if (value.find_first_of("\r\n") != std::string_view::npos || TrimLine(entry).empty() ||
      entry.find('=') != std::string_view::npos) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = "an entry name or value that one line cannot hold";
    return false;
  }
  return Write([&](Document& doc) { doc.Set(section, entry, value); });
}

bool INIClass::Remove(std::string_view section, std::string_view entry) {
  return Write([&](Document& doc) { doc.Erase(section, entry); });
}

void INIClass::Fetch(std::string_view section, WindowPlacement& placement) {
  Document doc;
  {
    // The lock covers the read alone. The lookups below work on this private copy, so all values
    // come from the same state of the file.
    std::lock_guard<std::mutex> lock(mutex_);
    doc = Read();
  }
  // The present value is the fallback, so an entry that is missing or is no number changes
  // nothing.
  placement.x = ToInt(doc.Value(section, "XPos"), placement.x);
  placement.y = ToInt(doc.Value(section, "YPos"), placement.y);
  placement.width = ToInt(doc.Value(section, "Width"), placement.width);
  placement.height = ToInt(doc.Value(section, "Height"), placement.height);
  placement.maximized = ToInt(doc.Value(section, "Maximize"), placement.maximized ? 1 : 0) != 0;
}

bool INIClass::Update(std::string_view section, const WindowPlacement& placement) {
  // All five entries go into one change, so the file is rewritten once and a reader sees either
  // the old placement or the new one.
  return Write([&](Document& doc) {
    doc.Set(section, "XPos", std::to_string(placement.x));
    doc.Set(section, "YPos", std::to_string(placement.y));
    doc.Set(section, "Width", std::to_string(placement.width));
    doc.Set(section, "Height", std::to_string(placement.height));
    doc.Set(section, "Maximize", placement.maximized ? "1" : "0");
  });
}

void INIClass::Fetch(std::string_view section, Window& window) {
  // The present size is the fallback here; the position and the maximized flag are read as well
  // but not passed on to the window.
  WindowPlacement p;
  p.width = window.width;
  p.height = window.height;
  Fetch(section, p);
  window.width = p.width;
  window.height = p.height;
}

bool INIClass::Update(std::string_view section, const Window& window) {
  return Write([&](Document& doc) {
    doc.Set(section, "Width", std::to_string(window.width));
    doc.Set(section, "Height", std::to_string(window.height));
  });
}

size_t INIClass::Fetch(std::string_view section, std::string_view entry, Queue& queue) {
  Document doc;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    doc = Read();
  }
  FieldGroup& buffer = queue.buffer();
  // Rows are loaded through the queue's buffer, so its values are set aside first and put back
  // once the last row is added.
  std::vector<Value> kept = buffer.Snapshot();
  queue.Free();
  int count = ToInt(doc.Value(section, entry), 0);
  size_t read = 0;
  for (int i = 1; i <= count; ++i) {
    std::optional<std::string> row = doc.Value(section, std::string(entry) + "_" + std::to_string(i));
    // A row the file lacks is skipped, not added blank, so the answer can be lower than the stored
    // count.
    if (!row) continue;
    std::vector<std::string> cells = SplitCells(*row);
    const auto& fields = buffer.fields();
    for (size_t f = 0; f < fields.size(); ++f) {
      // An empty cell clears the field, as does a cell the row does not have, for instance after a
      // field was added to the buffer. Cells beyond the last field are ignored.
      if (f < cells.size() && !cells[f].empty())
        fields[f]->SetText(cells[f]);
      else
        fields[f]->Clear();
    }
    queue.Add();
    ++read;
  }
  buffer.Restore(kept);
  return read;
}

bool INIClass::Update(std::string_view section, std::string_view entry, Queue& queue) {
  // Each row's values go through the buffer, so every field gives its own
  // text form; the buffer is left as it was.
  FieldGroup& buffer = queue.buffer();
  std::vector<Value> kept = buffer.Snapshot();
  std::vector<std::string> rows;
  for (size_t r = 1; r <= queue.Records(); ++r) {
    buffer.Restore(queue.RowValues(r));
    std::string row;
    const auto& fields = buffer.fields();
    for (size_t f = 0; f < fields.size(); ++f) {
      if (f) row += '|';
      // A null field writes nothing but keeps its separator, so later cells stay in line with
      // their fields. Null and empty text therefore look the same in the file.
      if (!fields[f]->is_null()) row += EscapeCell(fields[f]->Text());
    }
    rows.push_back(std::move(row));
  }
  buffer.Restore(kept);
  return Write([&](Document& doc) {
    // The old count must be read before the next line overwrites it; it tells which rows are left
    // over. Going from 5 rows to 3 erases `entry`_4 and `entry`_5.
    int old = ToInt(doc.Value(section, entry), 0);
    doc.Set(section, entry, std::to_string(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
      doc.Set(section, std::string(entry) + "_" + std::to_string(i + 1), rows[i]);
    for (int i = static_cast<int>(rows.size()) + 1; i <= old; ++i)
      doc.Erase(section, std::string(entry) + "_" + std::to_string(i));
  });
}

std::string INIClass::error() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

}  // namespace koru
