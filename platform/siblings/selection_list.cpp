#include "platform/siblings/selection_list.h"

#include <memory>
#include <string>

#include "model/catalog.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/window_manager.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/queue.h"
#include "platform/runtime/session.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// A queue field of the same type and width as the table field it shows.
std::unique_ptr<Field> FieldLike(FieldGroup* owner, const Field& source, const std::string& name) {
  switch (source.type()) {
    case FieldType::kCString:
      return std::make_unique<CStringField>(owner, name, source.size());
    case FieldType::kString:
      return std::make_unique<StringField>(owner, name, source.size());
    case FieldType::kReal:
      return std::make_unique<RealField>(owner, name);
    case FieldType::kDecimal:
      return std::make_unique<DecimalField>(owner, name, source.size(), source.scale());
    case FieldType::kDate:
      return std::make_unique<DateField>(owner, name);
    case FieldType::kTime:
      return std::make_unique<TimeField>(owner, name);
    case FieldType::kLong:
      return std::make_unique<LongField>(owner, name);
    case FieldType::kShort:
      return std::make_unique<ShortField>(owner, name);
    case FieldType::kUShort:
      return std::make_unique<UShortField>(owner, name);
    case FieldType::kByte:
      return std::make_unique<ByteField>(owner, name);
  }
  return nullptr;
}

class SelectionListWindow : public WindowManager {
 public:
  SelectionListWindow(ThreadContext& thread, const SelectionListSpec& description, Record& buffer,
                      FileManager& file, const SelectionContext& context, const ProcedureArgs& args)
      : WindowManager(thread, Title(description, args)),
        spec_(description),
        buffer_(buffer),
        file_(file),
        context_(context),
        browse_(*this) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    thread().GlobalRequest = 0;
    thread().GlobalResponse = 0;
    if (file_.Open() != kLevelBenign) return kLevelFatal;
    opened_ = true;
    const Key* key = buffer_.FindKey(spec_.key);
    if (!key) key = &buffer_.primary_key();

    Window& w = window();
    Control& list = w.Add(ControlKind::kList, std::string(kSelectionListControl));
    for (const SelectionColumn& column : spec_.columns) {
      Field* source = buffer_.FindField(column.field);
      if (!source) continue;
      row_fields_.push_back(FieldLike(&row_, *source, source->name()));
      browse_.AddField(*source, *row_fields_.back());
      list.columns.push_back(ListColumn{std::string(column.heading), "", row_fields_.size() - 1,
                                        std::string(column.picture), column.width});
    }
    w.Add(ControlKind::kButton, std::string(kSelectionSelectControl)).text = kPopupSelectText;
    Control& close = w.Add(ControlKind::kButton, std::string(kSelectionCloseControl));
    close.text = kSelectionCloseText;
    CancelControl = close.id();

    file_.SetErrors(context_.errors);
    browse_.Init(kSelectionListControl, queue_, file_);
    browse_.AddSortOrder(*key);
    size_t fixed = 0;
    for (const SelectionRange& range : spec_.ranges) {
      Field* field = buffer_.FindField(range.field);
      if (!field) continue;
      Field* limit =
          range.global.empty() || !context_.globals ? nullptr : context_.globals->FindField(range.global);
      if (limit) {
        // The list starts inside its range: the caller's key within it.
        field->FromValue(limit->ToValue());
        browse_.AddRange(*field, *limit);
      } else {
        browse_.AddRange(*field);
      }
      for (size_t i = 0; i < key->components().size(); ++i)
        if (key->components()[i] == field) fixed = std::max(fixed, i + 1);
    }
    if (fixed < key->components().size()) {
      locator_.Init(*key->components()[fixed]);
      browse_.AddLocator(locator_);
    }
    if (!spec_.filter.empty()) browse_.SetSqlFilter(std::string(spec_.filter));
    browse_.SetSelectControl(kSelectionSelectControl, true);
    w.Open();
    // Positioned at the row the caller's key values name, or the one after.
    browse_.ResetFromAsk(request::kSelect, response::kCompleted);
    return kLevelBenign;
  }

  int Kill() override {
    int level = WindowManager::Kill();
    if (level != kLevelBenign) return level;
    if (opened_) file_.Close();
    opened_ = false;
    return kLevelBenign;
  }

 private:
  static std::string Title(const SelectionListSpec& description, const ProcedureArgs& args) {
    std::string title(description.title);
    if (description.arguments_caption.empty() || args.empty()) return title;
    title += description.arguments_caption;
    for (size_t i = 0; i < args.size(); ++i) title += (i ? "/" : "") + Clip(args[i]);
    return title;
  }

  const SelectionListSpec& spec_;
  Record& buffer_;
  FileManager& file_;
  SelectionContext context_;
  FieldGroup row_{"QSLC"};
  std::vector<std::unique_ptr<Field>> row_fields_;
  Queue queue_{row_};
  IncrementalLocatorClass locator_;
  BrowseClass browse_;
  bool opened_ = false;
};

}  // namespace

uint8_t RunSelectionList(ThreadContext& thread, const SelectionListSpec& description, Record& buffer,
                         const SelectionContext& context, const ProcedureArgs& args) {
  std::vector<Value> as_left = buffer.Snapshot();
  uint8_t answer = response::kCancelled;
  if (Connection* conn = thread.connection()) {
    FileManager file(*conn, buffer, thread.errors());
    SelectionListWindow window(thread, description, buffer, file, context, args);
    answer = window.Run();
  }
  if (answer != response::kCompleted) buffer.Restore(as_left);
  thread.GlobalResponse = answer;
  return answer;
}

uint8_t RunSelectionListByName(ThreadContext& thread, const SelectionListSpec& description,
                               const LentBuffers& lent, const SelectionContext& context,
                               const ProcedureArgs& args) {
  if (Record* buffer = lent.Find(thread, description.table))
    return RunSelectionList(thread, description, *buffer, context, args);
  std::unique_ptr<Record> own = model::NewTableRecord(description.table);
  if (!own) {
    thread.GlobalResponse = response::kCancelled;
    return response::kCancelled;
  }
  return RunSelectionList(thread, description, *own, context, args);
}

}  // namespace koru
