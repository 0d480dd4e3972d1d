#include "platform/zeb80/win_exp_excel.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <vector>

#include "platform/classlib/window_manager.h"
#include "platform/runtime/safe_path.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/export_writers.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Entries of the parameter queue, from 1.
constexpr size_t kColumnSelectorEntry = 1;
constexpr size_t kSeparatorEntry = 2;
constexpr size_t kFormatListEntry = 8;
constexpr std::string_view kDefaultSeparator = ";";

// The value of `field` (by name) in row `row` of `queue`; NULL when the
// queue's buffer has no such field.
Value QueueValue(const Queue& queue, size_t row, std::string_view field) {
  const auto& fields = queue.buffer().fields();
  auto at = std::find(fields.begin(), fields.end(), queue.buffer().FindField(field));
  const std::vector<Value>& values = queue.RowValues(row);
  size_t index = static_cast<size_t>(at - fields.begin());
  return at == fields.end() || index >= values.size() ? Value() : values[index];
}

std::string Parameter(const Queue& parameters, size_t entry) {
  if (entry > parameters.Records() || parameters.buffer().fields().empty()) return {};
  const std::vector<Value>& values = parameters.RowValues(entry);
  return values.empty() ? std::string() : ValueToText(values[0]);
}

// The numbers of a list like "1,2,3,"; what is not a number is skipped.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    std::string item =
        Left(Clip(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
    int n = 0;
    auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), n);
    if (!item.empty() && error == std::errc() && end == item.data() + item.size()) numbers.push_back(n);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return numbers;
}

// The formats of the format list, in its order; every format when the
// parameter queue has no format list.
std::vector<ExportFormat> OfferedFormats(const Queue& parameters) {
  std::vector<ExportFormat> offered;
  if (parameters.Records() < kFormatListEntry) {
    for (const ExportFormatInfo& info : kExportFormats) offered.push_back(info.format);
    return offered;
  }
  std::string list = Parameter(parameters, kFormatListEntry);
  size_t at = 0;
  while (at < list.size()) {
    size_t bar = list.find('|', at);
    std::string code =
        Upper(Left(Clip(list.substr(at, bar == std::string::npos ? std::string::npos : bar - at))));
    for (const ExportFormatInfo& info : kExportFormats)
      if (info.code == code && std::find(offered.begin(), offered.end(), info.format) == offered.end())
        offered.push_back(info.format);
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return offered;
}

// The columns the selector names, in its order, with their headings from
// the column queue; every column of the column queue without a selector.
std::vector<WrittenColumn> SelectedColumns(const Queue& columns, const Queue& parameters, size_t cells) {
  struct Heading {
    int id;
    WrittenColumn column;
  };
  std::vector<Heading> headings;
  for (size_t r = 1; r <= columns.Records(); ++r) {
    Heading h;
    h.id = static_cast<int>(ValueToNumber(QueueValue(columns, r, "ID")));
    h.column.title = Clip(ValueToText(QueueValue(columns, r, "NOMBRE")));
    h.column.width = static_cast<int>(ValueToNumber(QueueValue(columns, r, "LONGITUD")));
    h.column.picture = Left(Clip(ValueToText(QueueValue(columns, r, "PICT"))));
    headings.push_back(std::move(h));
  }
  std::vector<int> wanted = Numbers(Parameter(parameters, kColumnSelectorEntry));
  if (wanted.empty())
    for (const Heading& h : headings) wanted.push_back(h.id);
  std::vector<WrittenColumn> chosen;
  for (int n : wanted) {
    if (n < 1 || static_cast<size_t>(n) > cells) continue;
    auto h = std::find_if(headings.begin(), headings.end(), [n](const Heading& x) { return x.id == n; });
    if (h == headings.end()) continue;
    WrittenColumn column = h->column;
    column.source = static_cast<size_t>(n - 1);
    chosen.push_back(std::move(column));
  }
  return chosen;
}

// The file base as a name of this system: "\" separates folders too.
std::string BasePath(std::string_view base) {
  std::string path = Clip(base);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The dialog edits these; the file name is at most 2000 characters.
struct ExportChoices : FieldGroup {
  ExportChoices() : FieldGroup("EXP") {}
  StringField FORMATO{this, "FORMATO", 30};
  CStringField ARCHIVO{this, "ARCHIVO", 2001};
};

class ExportDialog : public WindowManager {
 public:
  ExportDialog(ThreadContext& thread, std::string title, std::vector<ExportFormat> offered, std::string base,
               const ExportSheet& sheet)
      : WindowManager(thread, std::move(title)),
        offered_(std::move(offered)),
        base_(std::move(base)),
        sheet_(sheet),
        output_folder_(thread.session().screen().output_folder()) {
    format_ = offered_.front();
    choices_.FORMATO = FormatInfo(format_).text;
    std::string shown = ShownBase();
    if (!shown.empty()) choices_.ARCHIVO = shown + std::string(FormatInfo(format_).extension);
  }

  // The file written; empty unless the dialog completed.
  const fs::path& written() const { return written_; }

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    w.Add(ControlKind::kPrompt, "?EXP:FORMATO:PROMPT").text = "Formato :";
    Control& format = w.Add(ControlKind::kDropList, "?EXP:FORMATO");
    format.use = &choices_.FORMATO;
    for (ExportFormat f : offered_) format.choices.emplace_back(FormatInfo(f).text);
    w.Add(ControlKind::kPrompt, "?EXP:ARCHIVO:PROMPT").text = "Archivo :";
    Control& file = w.Add(ControlKind::kEntry, "?EXP:ARCHIVO");
    file.use = &choices_.ARCHIVO;
    file.picture = "@s2000";
    Control& ok = w.Add(ControlKind::kButton, "?OK");
    ok.text = "&Exportar";
    Control& cancel = w.Add(ControlKind::kButton, "?Cancel");
    cancel.text = "&Cancelar";
    CancelControl = cancel.id();
    w.Open();
    w.Display();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    if (field() == Feq("?EXP:FORMATO")) {
      Update();
      TakeFormat(true);
      return kLevelBenign;
    }
    if (field() != Feq("?OK")) return WindowManager::TakeAccepted();
    Update();
    TakeFormat(false);
    std::string name = Clip(choices_.ARCHIVO.value());
    if (name.empty()) return Refuse(kExportNoFileText, "");
    if (!fs::path(BasePath(name)).has_extension()) name += std::string(FormatInfo(format_).extension);
    std::optional<Target> target = ResolvedName(name);
    if (!target) return Refuse(kExportOutsideFolderText, "");
    const fs::path& path = target->path;
    std::error_code ec;
    fs::path folder = path.parent_path();
    if (folder.empty() || !fs::is_directory(folder, ec))
      return Refuse(kExportNoFolderText, fs::path(target->shown).parent_path().string());
    // A folder under that name is not replaced: the writing reports it. In
    // the clerk's output folder a file only waits for its download, so a new
    // export replaces it without asking.
    if (fs::exists(path, ec) && !fs::is_directory(path, ec) && !session().screen().output_folder() &&
        Message(std::string(kExportReplaceText) + "|" + target->shown, std::string(kExportCaption),
                MessageIcon::kQuestion, kButtonYes | kButtonNo, kButtonNo) != kButtonYes)
      return kLevelNotify;
    Screen& screen = session().screen();
    screen.SetWaitCursor(true);
    std::string failure = WriteExportFile(format_, sheet_, path);
    screen.SetWaitCursor(false);
    if (!failure.empty()) return Refuse(kExportWriteFailedText, target->shown + "|" + failure);
    written_ = path;
    Response = response::kCompleted;
    window().Post(event::kCloseWindow);
    return kLevelBenign;
  }

 private:
  // Takes the format shown (whatever its letter case); on a change of
  // format, a file name with another format's extension gets this one's.
  void TakeFormat(bool rename) {
    std::string shown = Upper(Clip(choices_.FORMATO.value()));
    ExportFormat chosen = format_;
    for (ExportFormat f : offered_)
      if (Upper(FormatInfo(f).text) == shown || FormatInfo(f).code == shown) chosen = f;
    choices_.FORMATO = FormatInfo(chosen).text;
    std::string name = Clip(choices_.ARCHIVO.value());
    fs::path path(name);
    std::string extension = Lower(path.extension().string());
    for (const ExportFormatInfo& info : kExportFormats)
      if (rename && !name.empty() && extension == info.extension) {
        path.replace_extension(std::string(FormatInfo(chosen).extension));
        choices_.ARCHIVO = path.string();
        break;
      }
    format_ = chosen;
    window().Display();
  }

  // The file to write and its name as the clerk knows it.
  struct Target {
    fs::path path;
    std::string shown;
  };

  // With an output folder, the name is taken inside it and nowhere else.
  // Otherwise a name without a folder goes to the file base's folder.
  std::optional<Target> ResolvedName(const std::string& name) const {
    if (output_folder_) {
      std::optional<PathInside> inside = ResolveInside(*output_folder_, name);
      if (!inside) return std::nullopt;
      return Target{std::move(inside->resolved), std::move(inside->shown)};
    }
    fs::path path(BasePath(name));
    if (!path.is_absolute()) {
      fs::path folder = fs::path(base_).parent_path();
      if (!folder.empty()) path = folder / path;
    }
    return Target{path, path.string()};
  }

  // The file base as the dialog first shows it: inside an output folder,
  // relative to it (only its name when it lies elsewhere), so that no path of
  // the server is shown.
  std::string ShownBase() const {
    if (!output_folder_ || base_.empty()) return base_;
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(fs::absolute(*output_folder_, ec), ec);
    fs::path base = fs::weakly_canonical(fs::absolute(base_, ec), ec);
    auto [f, b] = std::mismatch(folder.begin(), folder.end(), base.begin(), base.end());
    if (f == folder.end() && b != base.end()) return base.lexically_relative(folder).generic_string();
    return fs::path(base_).filename().string();
  }

  int Refuse(std::string_view text, const std::string& detail) {
    window().Select(Feq("?EXP:ARCHIVO"));
    std::string shown(text);
    if (!detail.empty()) shown += "|" + detail;
    Message(shown, std::string(kExportCaption), MessageIcon::kExclamation);
    return kLevelNotify;
  }

  std::vector<ExportFormat> offered_;
  std::string base_;
  const ExportSheet& sheet_;
  ExportFormat format_;
  ExportChoices choices_;
  std::optional<fs::path> output_folder_;
  fs::path written_;
};

}  // namespace

void WINEXPEXCEL(ThreadContext& thread, Queue& columns, Queue& rows, Queue& parameters, int16_t mode,
                 std::string_view title, uint8_t flag, std::optional<uint8_t> option,
                 std::optional<std::string_view> file_base, const ExportFileOpener& open) {
  QueueExportRows queued(rows);
  WINEXPEXCEL(thread, columns, queued, parameters, mode, title, flag, option, file_base, open);
}

void WINEXPEXCEL(ThreadContext& thread, Queue& columns, ExportRows& rows, Queue& parameters, int16_t,
                 std::string_view title, uint8_t, std::optional<uint8_t>,
                 std::optional<std::string_view> file_base, const ExportFileOpener& open) {
  std::vector<ExportFormat> offered = OfferedFormats(parameters);
  if (offered.empty()) {
    MessageBoxSpec box;
    box.text = kExportNoFormatsText;
    box.caption = kExportCaption;
    box.icon = MessageIcon::kExclamation;
    thread.session().Message(thread, box);
    return;
  }
  ExportSheet sheet;
  sheet.title = Clip(title);
  sheet.columns = SelectedColumns(columns, parameters, rows.Cells());
  sheet.rows = &rows;
  sheet.separator = Parameter(parameters, kSeparatorEntry);
  if (sheet.separator.empty()) sheet.separator = kDefaultSeparator;

  std::string caption(kExportTitle);
  if (!sheet.title.empty()) caption += " - " + sheet.title;
  ExportDialog dialog(thread, caption, std::move(offered), file_base ? BasePath(*file_base) : std::string(),
                      sheet);
  if (dialog.Run() != response::kCompleted) return;
  std::string written = dialog.written().string();
  if (open)
    open(thread, written);
  else
    thread.session().screen().OpenFile(written);
}

}  // namespace koru
