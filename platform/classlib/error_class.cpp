/*
 * Turns error numbers and table failures into messages for the clerk and answers a level that
 * tells the caller how to go on. Throw, Message and OnTableError take the calling thread's stored
 * context under the mutex, then compose and show the text with the mutex free, since a box may
 * wait long for its answer. The stored table and message are kept by thread id, so they must be
 * set on the thread that raises the error. Raise holds the choice between silence, notice,
 * question and stop prompt.
 */
#include "platform/classlib/error_class.h"

#include "platform/runtime/session.h"
#include "platform/runtime/window.h"

namespace koru {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on after the inserted text, so a replacement that contains the placeholder is
  // not expanded again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Which error a table failure is, by the run-time's error code.
int TableErrorId(TableOperation operation, int code) {
  // Each failed open ends as kOpenFailed, here for the other codes and in the switch for
  // kFileSystemError.
  if (operation == TableOperation::kOpen && code != kFileSystemError) return msg::kOpenFailed;
  switch (code) {
    case kRecordNotFound:
      return msg::kRecordNotFound;
    case kDuplicateKey:
      return msg::kDuplicateKey;
    case kRecordNotAvailable:
      return msg::kRecordNotAvailable;
    case kFileSystemError:
      return operation == TableOperation::kOpen ? msg::kOpenFailed : msg::kFileSystemError;
    case kFileNotOpen:
      return msg::kFileNotOpen;
    case kInvalidValue:
      return msg::kInvalidValue;
    default:
      return msg::kTableError;
  }
}

}  // namespace

std::string_view OperationName(TableOperation operation) {
  switch (operation) {
    case TableOperation::kOpen:
      return "apertura";
    case TableOperation::kFetch:
      return "lectura";
    case TableOperation::kInsert:
      return "inserción";
    case TableOperation::kUpdate:
      return "modificación";
    case TableOperation::kDelete:
      return "eliminación";
    case TableOperation::kNext:
      return "lectura de filas";
    case TableOperation::kSql:
      return "sentencia SQL";
  }
  return "";
}

ErrorClass::ErrorClass() {
  auto add = [this](int id, int level, std::string_view caption, std::string_view text) {
    definitions_[id] = ErrorDefinition{id, level, std::string(caption), std::string(text)};
  };
  add(msg::kOpenFailed, kLevelFatal, kErrorCaption, kOpenFailedText);
  add(msg::kRecordNotFound, kLevelNotify, kNoticeCaption, kRecordNotFoundText);
  add(msg::kDuplicateKey, kLevelNotify, kNoticeCaption, kDuplicateKeyText);
  add(msg::kRecordNotAvailable, kLevelNotify, kNoticeCaption, kRecordNotAvailableText);
  add(msg::kFileSystemError, kLevelFatal, kErrorCaption, kFileSystemErrorText);
  add(msg::kFileNotOpen, kLevelProgram, kErrorCaption, kFileNotOpenText);
  add(msg::kInvalidValue, kLevelNotify, kNoticeCaption, kInvalidValueText);
  add(msg::kTableError, kLevelFatal, kErrorCaption, kTableErrorText);
  // These last two carry only the text given to ThrowMessage; they differ in level, which makes
  // the first ask whether to stop and the second just notify.
  add(msg::kProgramError, kLevelProgram, kErrorCaption, "%Message");
  add(msg::kNotice, kLevelNotify, kNoticeCaption, "%Message");
}

ErrorClass::~ErrorClass() = default;

void ErrorClass::Init(ErrorStatusClass& status) { Attach(status); }

// Destroys the statuses the handler owns, so references to them that Attach returned end here. The
// definitions stay, and with no session left Show logs nothing for an unattached thread.
void ErrorClass::Kill() {
  std::lock_guard<std::mutex> lock(mutex_);
  threads_.clear();
  session_ = nullptr;
}

// Makes an empty entry when the calling thread has none, with null thread and status, so whoever
// reads those has to check them.
ErrorClass::PerThread& ErrorClass::Mine() { return threads_[std::this_thread::get_id()]; }

ErrorStatusClass& ErrorClass::AttachLocked(ThreadContext& thread) {
  PerThread& mine = Mine();
  // A status already set for the same context is kept, whether owned or lent by the caller; a
  // different context on this thread gets a new one, and the old owned status is destroyed.
  if (mine.thread != &thread || !mine.status) {
    mine.owned = std::make_unique<ErrorStatusClass>(thread);
    mine.status = mine.owned.get();
    mine.thread = &thread;
  }
  session_ = &thread.session();
  return *mine.status;
}

ErrorStatusClass& ErrorClass::Attach(ThreadContext& thread) {
  std::lock_guard<std::mutex> lock(mutex_);
  return AttachLocked(thread);
}

void ErrorClass::Attach(ErrorStatusClass& status) {
  std::lock_guard<std::mutex> lock(mutex_);
  PerThread& mine = Mine();
  // The caller's status takes the place of an owned one and must outlive its use here.
  mine.owned.reset();
  mine.status = &status;
  mine.thread = status.thread();
  if (mine.thread) session_ = &mine.thread->session();
}

void ErrorClass::Detach(ThreadContext& thread) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The match is on the context, not on the calling thread's id, so the entry goes whichever
  // thread calls this; its procedure names and owned status go with it.
  for (auto it = threads_.begin(); it != threads_.end();)
    it = it->second.thread == &thread ? threads_.erase(it) : std::next(it);
}

ErrorStatusClass* ErrorClass::Status() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Uses find rather than Mine, so that asking does not create an entry.
  auto it = threads_.find(std::this_thread::get_id());
  return it == threads_.end() ? nullptr : it->second.status;
}

void ErrorClass::SetProcedureName(std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  PerThread& mine = Mine();
  // The window count taken now lets Raise tell later whether a window was opened after the name
  // was pushed.
  size_t windows = mine.thread ? mine.thread->windows().size() : 0;
  mine.procedures.push_back(PerThread::Name{std::string(name), windows});
}

void ErrorClass::SetProcedureName() {
  std::lock_guard<std::mutex> lock(mutex_);
  PerThread& mine = Mine();
  if (!mine.procedures.empty()) mine.procedures.pop_back();
}

void ErrorClass::SetProcedureName(ThreadContext& thread, std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // AttachLocked rather than Attach, because the mutex is already held and one thread cannot lock
  // it twice.
  AttachLocked(thread);
  Mine().procedures.push_back(PerThread::Name{std::string(name), thread.windows().size()});
}

std::string ErrorClass::ProcedureName() {
  std::lock_guard<std::mutex> lock(mutex_);
  const PerThread& mine = Mine();
  return mine.procedures.empty() ? std::string() : mine.procedures.back().name;
}

void ErrorClass::SetFile(std::string_view table) {
  std::lock_guard<std::mutex> lock(mutex_);
  Mine().table = std::string(table);
}

void ErrorClass::SetFatality(int id, int level) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = definitions_.find(id);
  if (it != definitions_.end()) it->second.level = level;
}

void ErrorClass::AddError(ErrorDefinition definition) {
  std::lock_guard<std::mutex> lock(mutex_);
  definitions_[definition.id] = std::move(definition);
}

std::optional<ErrorDefinition> ErrorClass::Definition(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = definitions_.find(id);
  if (it == definitions_.end()) return std::nullopt;
  // A copy, so the caller can use it after the lock is gone while another thread changes the level
  // or text.
  return it->second;
}

ErrorClass::Context ErrorClass::TakeContext() {
  std::lock_guard<std::mutex> lock(mutex_);
  PerThread& mine = Mine();
  Context c;
  c.thread = mine.thread;
  c.status = mine.status;
  if (!mine.procedures.empty()) {
    c.procedure = mine.procedures.back().name;
    c.windows_before = mine.procedures.back().windows_before;
    c.named = true;
  }
  c.table = mine.table;
  c.message = mine.message;
  c.operation = mine.operation;
  // What SetFile and ThrowMessage gave holds for one message only.
  mine.table.clear();
  mine.message.clear();
  mine.operation.reset();
  return c;
}

std::string ErrorClass::Compose(std::string_view pattern, const Context& context,
                                const ErrorStatus& status) const {
  std::string text(pattern);
  ReplaceAll(text, "%Procedure", context.procedure);
  ReplaceAll(text, "%Table", context.table);
  ReplaceAll(text, "%Operation", context.operation ? OperationName(*context.operation) : "");
  // Order matters where one placeholder begins another: %ErrorCode goes before %Error and
  // %FileErrorCode before %FileError, or "%ErrorCode" would become the message followed by "Code".
  ReplaceAll(text, "%ErrorCode", std::to_string(status.code()));
  ReplaceAll(text, "%Error", status.message());
  ReplaceAll(text, "%FileErrorCode", status.file_code());
  ReplaceAll(text, "%FileError", status.file_message());
  // The message comes last, so a "%Table" inside the text given to ThrowMessage is shown as
  // written.
  ReplaceAll(text, "%Message", context.message);
  // A part with nothing to name leaves no empty line or stray blanks.
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t bar = text.find('|', start);
    std::string line = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    // With an empty message and code 0, "%Error (%ErrorCode)" comes down to "(0)" and is dropped;
    // "%FileErrorCode %FileError" with both parts empty trims to nothing.
    if (!line.empty() && line != "()" && line != "(0)") out += (out.empty() ? "" : "|") + line;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

MessageButton ErrorClass::Show(const Context& context, MessageBoxSpec box) {
  if (context.thread) return context.thread->session().Message(*context.thread, box);
  // A thread the handler was never told of cannot show a box: the line goes
  // to the session's log and the default answer stands.
  Session* session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session = session_;
  }
  if (session) session->Log("error without a window: " + box.caption + ": " + box.text);
  return box.default_button;
}

int ErrorClass::Raise(const ErrorDefinition& definition, Context context, const ErrorStatus& status,
                      bool table_failure) {
  const int go_on = table_failure ? kLevelNotify : kLevelBenign;
  std::string text = Compose(definition.text, context, status);
  std::string caption = definition.caption;
  if (context.named && !context.procedure.empty()) caption += " - " + context.procedure;
  // The history gets the text before the level is looked at, so a benign error that shows nothing
  // is still recorded.
  if (context.status)
    context.status->AddHistory(context.procedure.empty() ? text : context.procedure + ": " + text);

  MessageBoxSpec box;
  box.caption = caption;
  box.text = text;
  switch (definition.level) {
    case kLevelBenign:
      return go_on;
    case kLevelCancel:
      return kLevelCancel;
    case kLevelUser:
      box.icon = MessageIcon::kQuestion;
      box.buttons = kButtonYes | kButtonNo;
      box.default_button = kButtonYes;
      return Show(context, box) == kButtonNo ? kLevelCancel : go_on;
    case kLevelProgram:
    case kLevelFatal: {
      std::string question(kStopQuestion);
      // The blank goes with the placeholder, so without a name the question ends in
      // "procedimiento?" with no gap.
      ReplaceAll(question, " %Procedure", context.procedure.empty() ? "" : " " + context.procedure);
      box.text += "||" + question + "|" + std::string(kStopChoices);
      box.icon = MessageIcon::kStop;
      box.buttons = kButtonYes | kButtonNo;
      box.default_button = kButtonYes;  // unanswered (unattended, closing): the procedure ends
      // Yes closes a window only if one was opened since the name was pushed: with 1 window then
      // and 2 now the newest is asked to close; with still 1, that window was there before and
      // stays.
      if (Show(context, box) == kButtonNo) return go_on;
      // End the procedure: when it has opened its window, that window is
      // the thread's newest and is asked to close; before that the fatal
      // level alone makes its opening fail.
      if (context.thread && context.named && context.thread->windows().size() > context.windows_before)
        context.thread->windows().back()->Post(event::kCloseWindow);
      return kLevelFatal;
    }
    default:
      box.icon = MessageIcon::kExclamation;
      Show(context, box);
      return kLevelNotify;
  }
}

int ErrorClass::Throw(int id) {
  Context context = TakeContext();
  std::optional<ErrorDefinition> definition = Definition(id);
  if (!definition) {
    // An unknown number still reaches the clerk, at program level, with any ThrowMessage text on a
    // second line; without such text Compose drops that line.
    definition = ErrorDefinition{id, kLevelProgram, std::string(kErrorCaption),
                                 "Error " + std::to_string(id) + " no definido.|%Message"};
  }
  const ErrorStatus& status = context.status ? context.status->status() : spare_;
  return Raise(*definition, std::move(context), status, false);
}

int ErrorClass::ThrowFile(int id, std::string_view table) {
  SetFile(table);
  return Throw(id);
}

int ErrorClass::ThrowMessage(int id, std::string_view text) {
  {
    // The lock ends with this block because Throw takes the same mutex again.
    std::lock_guard<std::mutex> lock(mutex_);
    Mine().message = std::string(text);
  }
  return Throw(id);
}

MessageButton ErrorClass::Message(int id, unsigned buttons, MessageButton default_button) {
  // Uses up the stored table and message as Throw does, but neither the level nor the history
  // plays a part here.
  Context context = TakeContext();
  std::optional<ErrorDefinition> found = Definition(id);
  const ErrorStatus& status = context.status ? context.status->status() : spare_;
  MessageBoxSpec box;
  box.caption = found ? found->caption : std::string(kErrorCaption);
  if (context.named && !context.procedure.empty()) box.caption += " - " + context.procedure;
  box.text = Compose(found ? found->text : "%Message", context, status);
  box.icon = buttons & (kButtonYes | kButtonNo) ? MessageIcon::kQuestion : MessageIcon::kExclamation;
  box.buttons = buttons;
  box.default_button = default_button;
  return Show(context, box);
}

std::string ErrorClass::MessageText(int id) {
  Context context;
  std::string pattern;
  {
    // Only reads the stored table and message, so the next Throw still has them. The definition is
    // looked up directly because Definition would lock the mutex again.
    std::lock_guard<std::mutex> lock(mutex_);
    PerThread& mine = Mine();
    context.thread = mine.thread;
    context.status = mine.status;
    if (!mine.procedures.empty()) context.procedure = mine.procedures.back().name;
    context.table = mine.table;
    context.message = mine.message;
    context.operation = mine.operation;
    auto it = definitions_.find(id);
    pattern = it == definitions_.end() ? "%Message" : it->second.text;
  }
  return Compose(pattern, context, context.status ? context.status->status() : spare_);
}

int ErrorClass::OnTableError(std::string_view table, TableOperation operation, const ErrorStatus& status) {
  // A call without an error stops here, before the table name is stored, so what SetFile left for
  // a later message survives.
  if (status.code() == kNoError) return kLevelBenign;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    PerThread& mine = Mine();
    mine.table = std::string(table);
    mine.operation = operation;
  }
  Context context = TakeContext();
  std::optional<ErrorDefinition> definition;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // at() finds an entry because the constructor adds every id that TableErrorId can return and
    // nothing removes one.
    definition = definitions_.at(TableErrorId(operation, status.code()));
  }
  return Raise(*definition, std::move(context), status, true);
}

}  // namespace koru
