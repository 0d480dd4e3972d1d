/*
 * Runs one general list window over a table, shaped by a SelectionListSpec. RunSelectionListByName
 * chooses the record buffer, a lent one or its own, and RunSelectionList takes a snapshot of it,
 * runs the window and restores it unless a row was chosen. Init of the window opens the file, sets
 * columns, ranges, locator and filter on the browse and then positions it; Kill closes the file
 * again. The buffer is shared by all of them: its values on entry give the starting row, and the
 * rows are then read into it.
 */
#include "platform/siblings/selection_list.h"

#include <functional>
#include <memory>
#include <string>

#include "model/catalog.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/window_manager.h"
#include "platform/data/file_manager.h"
#include "platform/dufe/o_verselfsv.h"
#include "platform/runtime/queue.h"
#include "platform/runtime/session.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// A condition no row meets.
constexpr std::string_view kNothing = "1 = 0";

// The list's browse, with the row check of the concepts the user may see.
class SelectionBrowse : public BrowseClass {
 public:
  using BrowseClass::BrowseClass;
  // Left unset when the list has no concept check. When set, it is asked before the base class
  // check, and a refusal filters the row out at once.
  std::function<bool()> shows;
  int ValidateRecord() override {
    if (shows && !shows()) return record::kFiltered;
    return BrowseClass::ValidateRecord();
  }
};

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
    // Named to the error handler, so that a table error of the list reaches
    // the clerk whichever window opened it.
    if (auto* handler = dynamic_cast<ErrorClass*>(context_.errors)) {
      handler->SetProcedureName(thread(), spec_.procedure);
      named_ = handler;
    }
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    // Cleared only after the base Init, which still finds the caller's request; a procedure opened
    // later on this thread does not inherit it.
    thread().GlobalRequest = 0;
    thread().GlobalResponse = 0;
    if (file_.Open() != kLevelBenign) return kLevelFatal;
    // Set only once Open has succeeded, so that Kill closes the file only if this window opened
    // it.
    opened_ = true;
    const Key* key = buffer_.FindKey(spec_.key);
    // An unknown key name falls back to the primary key, so the code below can use the key without
    // a null test.
    if (!key) key = &buffer_.primary_key();

    Window& w = window();
    Control& list = w.Add(ControlKind::kList, std::string(kSelectionListControl));
    for (const SelectionColumn& column : spec_.columns) {
      Field* source = buffer_.FindField(column.field);
      if (!source) continue;
      // A column whose field the table lacks is skipped, and the index given to the list counts
      // only the fields added. If the second of three columns is missing, the third gets index 1,
      // its place in the queue row.
      row_fields_.push_back(NewFieldLike(&row_, source->name(), *source));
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
    // Counts the key components up to the last one held by a range. With a key of A, B, C and
    // ranges on A and B it becomes 2, so the locator works on C, the first component still free to
    // vary. A range on a field outside the key leaves it unchanged.
    size_t fixed = 0;
    for (const SelectionRange& range : spec_.ranges) {
      Field* field = buffer_.FindField(range.field);
      if (!field) continue;
      Field* limit = RangeLimit(range);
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
    // When the ranges reach the last component there is nothing left to search by, and the list
    // gets no locator.
    if (fixed < key->components().size()) {
      locator_.Init(*key->components()[fixed]);
      browse_.AddLocator(locator_);
    }
    if (Field* concept_code =
            spec_.self_service_concept.empty() ? nullptr : buffer_.FindField(spec_.self_service_concept))
      browse_.shows = [this, concept_code] { return ConceptAllowed(*concept_code); };
    std::string filter = Filter();
    if (!filter.empty()) browse_.SetSqlFilter(filter);
    browse_.SetSelectControl(kSelectionSelectControl, true);
    w.Open();
    // Positioned at the row the caller's key values name, or the one after.
    browse_.ResetFromAsk(request::kSelect, response::kCompleted);
    return kLevelBenign;
  }

  // When the base class answers anything but benign, the clean-up is skipped. The flag and the
  // pointer are reset after use, so a second call neither closes the file nor clears the name
  // again.
  int Kill() override {
    int level = WindowManager::Kill();
    if (level != kLevelBenign) return level;
    if (opened_) file_.Close();
    opened_ = false;
    if (named_) named_->SetProcedureName();
    named_ = nullptr;
    return kLevelBenign;
  }

 private:
  // The limit of a range: a global, or a field of a buffer lent on the
  // thread; nullptr for the caller's own value.
  Field* RangeLimit(const SelectionRange& range) {
    if (!range.global.empty()) return context_.globals ? context_.globals->FindField(range.global) : nullptr;
    if (range.lent.empty() || !context_.lent) return nullptr;
    // The part before the colon is the label the buffer was lent under: "DTS:CODIGO" looks for
    // "DTS".
    std::string_view table = range.lent.substr(0, range.lent.find(':'));
    Record* other = context_.lent->Find(thread(), table);
    // The list's own buffer is refused as a source, because a limit kept there would change as
    // rows are read into it.
    return other && other != &buffer_ ? other->FindField(range.lent) : nullptr;
  }

  // The list's fixed condition, the caller's condition in its global and the
  // user's self-service condition, joined with AND.
  std::string Filter() {
    std::vector<std::string> parts;
    if (!spec_.filter.empty()) parts.emplace_back(spec_.filter);
    if (!spec_.filter_global.empty() && context_.globals) {
      if (Field* held = context_.globals->FindField(spec_.filter_global)) {
        std::string text = Clip(held->Text());
        // The parentheses keep an OR inside the caller's text from reaching past it: A = 1 OR B =
        // 2 must hold as a whole beside the other parts.
        if (!text.empty()) parts.push_back("(" + text + ")");
      }
    }
    if (!spec_.self_service.empty()) {
      std::string own = SelfServiceCondition();
      if (!own.empty()) parts.push_back(own);
    }
    std::string joined;
    for (const std::string& p : parts) joined += (joined.empty() ? "" : " AND ") + p;
    return joined;
  }

  // The signed-in user's condition on the list's table, as the self-service
  // service prepares it in GLO:FILTRO_SELF. Without the module's globals the
  // user cannot be told, and the list shows nothing.
  std::string SelfServiceCondition() {
    auto* glo = dynamic_cast<model::GLO*>(context_.globals);
    if (!glo) return std::string(kNothing);
    model::SELFSV ask;
    ask.Clear();
    ask.DATO1 = std::string(spec_.self_service);
    ErrorStatus status;
    O_VERSELFSV(file_.connection(), ask, *glo, 0, kSelfServiceCondition, status);
    return Clip(glo->FILTRO_SELF.value());
  }

  // Whether the user's rules allow the concept of the row read.
  bool ConceptAllowed(const Field& concept_code) {
    auto* glo = dynamic_cast<model::GLO*>(context_.globals);
    if (!glo) return false;
    model::SELFSV ask;
    ask.Clear();
    ask.DATO3 = Clip(concept_code.Text());
    ErrorStatus status;
    return O_VERSELFSV(file_.connection(), ask, *glo, 0, kSelfServiceCheckRow, status) != 0;
  }

  // Static because the constructor calls it for the base class, before any member exists.
  // Arguments 2024 and 05 appear after the caption as 2024/05.
  static std::string Title(const SelectionListSpec& description, const ProcedureArgs& args) {
    std::string title(description.title);
    if (description.arguments_caption.empty() || args.empty()) return title;
    title += description.arguments_caption;
    for (size_t i = 0; i < args.size(); ++i) title += (i ? "/" : "") + Clip(args[i]);
    return title;
  }

  // The description, the buffer and the file are held by reference and must outlive the window;
  // the context is a copy, though what it points to must live as long.
  const SelectionListSpec& spec_;
  Record& buffer_;
  FileManager& file_;
  SelectionContext context_;
  // Must stay declared before row_fields_ and queue_, which are built on it. Members are destroyed
  // in reverse order, so both are gone before the group is.
  FieldGroup row_{"QSLC"};
  std::vector<std::unique_ptr<Field>> row_fields_;
  Queue queue_{row_};
  IncrementalLocatorClass locator_;
  SelectionBrowse browse_;
  bool opened_ = false;
  ErrorClass* named_ = nullptr;
};

}  // namespace

uint8_t RunSelectionList(ThreadContext& thread, const SelectionListSpec& description, Record& buffer,
                         const SelectionContext& context, const ProcedureArgs& args) {
  // Taken before the window exists, since Init already writes range limits into the buffer.
  std::vector<Value> as_left = buffer.Snapshot();
  // Stands as the answer when the thread has no connection and no window is run.
  uint8_t answer = response::kCancelled;
  if (Connection* conn = thread.connection()) {
    // The window refers to the file, so it is declared second and destroyed first. Both are gone
    // before the buffer is restored below.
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
  // Works on a copy, so the caller's context keeps its own lent pointer.
  SelectionContext with_lent = context;
  with_lent.lent = &lent;
  if (Record* buffer = lent.Find(thread, description.table))
    return RunSelectionList(thread, description, *buffer, with_lent, args);
  std::unique_ptr<Record> own = model::NewTableRecord(description.table);
  // No record can be made for this table name, so the list answers cancelled without opening a
  // window.
  if (!own) {
    thread.GlobalResponse = response::kCancelled;
    return response::kCancelled;
  }
  return RunSelectionList(thread, description, *own, with_lent, args);
}

}  // namespace koru
