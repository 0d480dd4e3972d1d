#include "capture/list_export.h"

#include <algorithm>
#include <filesystem>

#include "frame/abrir_archivo.h"
#include "model/q6.h"
#include "model/qdat.h"
#include "model/qhl6.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/win_exp_excel.h"

namespace koru {
namespace {

// The parameter queue's fixed entries after the column selector, and the
// formats offered.
constexpr std::string_view kSeparator = ";";
constexpr std::string_view kLanguage = "Spanish";
constexpr std::string_view kFormatList = "HTML|EXCEL|WORD|ASCII|XML|PRT|";
// The longest window title and folder handed over.
constexpr size_t kTitleLimit = 100;
constexpr size_t kFolderLimit = 2000;

// Puts the browse's loading mode and the module's current folder back when
// the export ends, however it ends.
class ExportRestore {
 public:
  ExportRestore(Module& module, BrowseClass& browse, std::filesystem::path folder)
      : module_(module), browse_(browse), was_whole_(browse.load_whole()), folder_(std::move(folder)) {}
  ~ExportRestore() {
    if (!was_whole_) browse_.SetLoadWhole(false);
    module_.SetCurrentFolder(folder_);
  }
  ExportRestore(const ExportRestore&) = delete;
  ExportRestore& operator=(const ExportRestore&) = delete;

  bool was_whole() const { return was_whole_; }

 private:
  Module& module_;
  BrowseClass& browse_;
  bool was_whole_;
  std::filesystem::path folder_;
};

void AddParameter(model::Q6& buffer, Queue& queue, std::string_view text) {
  buffer.FIELDPAR = text;
  queue.Add();
}

}  // namespace

void ExportList(Module& module, BrowseClass& browse, std::span<const ExportColumn> columns,
                std::string_view procedure_key) {
  ExportList(module, browse, columns, procedure_key, [](ThreadContext& thread, ListExportCall& call) {
    int window = thread.windows().empty() ? 0 : thread.windows().back()->id();
    WINEXPEXCEL(thread, call.columns, call.rows, call.parameters, 0, call.title, 0, uint8_t{0},
                std::string_view(call.file_base),
                [window](ThreadContext& t, const std::string& path) { ABRIR_ARCHIVO(t, window, path); });
  });
}

void ExportList(Module& module, BrowseClass& browse, std::span<const ExportColumn> columns,
                std::string_view procedure_key, const ListExporter& exporter) {
  WindowManager& window = browse.window();
  ThreadContext& thread = window.thread();
  Screen& screen = thread.session().screen();
  window.Update();

  // The folder is taken before anything can change it, and put back at the end.
  std::string folder = Utf8Prefix(module.current_folder().string(), kFolderLimit);
  ExportRestore restore(module, browse, module.current_folder());

  // A paged list loads its whole view, under its sort, range and filter.
  window.window().Display();
  screen.SetWaitCursor(true);
  if (!restore.was_whole()) {
    browse.SetLoadWhole(true);
    browse.Reset(false);
  }
  screen.SetWaitCursor(false);

  model::Q6 q6;
  Queue parameters(q6);
  std::string selector;
  for (size_t n = 1; n <= columns.size(); ++n) selector += std::to_string(n) + ",";
  for (std::string_view entry :
       {std::string_view(selector), kSeparator, kLanguage, std::string_view(), std::string_view("1"),
        std::string_view(), std::string_view("1"), kFormatList})
    AddParameter(q6, parameters, entry);

  // One heading per list column, with the title and picture of the fixed
  // table and half the column's width; a column beyond the table keeps the
  // list's own heading and picture.
  model::QHL6 qhl6;
  Queue headings(qhl6);
  const Control& list = browse.list();
  size_t shown = std::min<size_t>(list.columns.size(), model::QDAT::kColumns);
  for (size_t i = 1; i <= shown; ++i) {
    const ListColumn& column = list.columns[i - 1];
    qhl6.ID = static_cast<int64_t>(i);
    qhl6.NOMBRE = i <= columns.size() ? columns[i - 1].title : std::string_view(column.heading);
    qhl6.LONGITUD = column.width / 2;
    qhl6.PICT = i <= columns.size() ? columns[i - 1].picture : std::string_view(column.picture);
    headings.Add();
  }

  std::string title = Utf8Prefix(window.window().title, kTitleLimit);
  std::string key(procedure_key);
  std::replace(key.begin(), key.end(), ':', '_');

  // Field c of a list row is the value shown in column c, as plain text.
  model::QDAT qdat;
  Queue rows(qdat);
  Queue& source = browse.queue();
  for (size_t r = 1; r <= source.Records(); ++r) {
    const std::vector<Value>& values = source.RowValues(r);
    for (size_t c = 1; c <= headings.Records(); ++c)
      qdat.C(static_cast<int>(c)) = c <= values.size() ? ValueToText(values[c - 1]) : std::string();
    rows.Add();
  }

  ListExportCall call{headings, rows, parameters, Clip(title), Clip(folder) + "\\" + Clip(key)};
  exporter(thread, call);
}

}  // namespace koru
