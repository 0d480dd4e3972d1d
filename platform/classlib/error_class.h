// The error handler of the class library. Table managers report their
// errors to it (TableErrorHandler) and procedures raise their own by
// number (Throw, ThrowMessage). Each error has a level that decides what
// the clerk sees: nothing, a notice, a question, or the stop prompt, which
// offers to continue or to end the procedure (never the process). In an
// unattended session every message becomes a log line through the session.
//
// One handler serves every thread of a module: each thread is attached with
// its own ErrorStatusClass and keeps its own stack of procedure names.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/classlib/error_status_class.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/levels.h"
#include "platform/runtime/message_box.h"

namespace koru {

class Session;
class ThreadContext;

// The errors the handler knows by number.
namespace msg {
inline constexpr int kOpenFailed = 1;          // a table could not be opened
inline constexpr int kRecordNotFound = 2;      // a read found no row
inline constexpr int kDuplicateKey = 3;        // a write would repeat a unique key
inline constexpr int kRecordNotAvailable = 4;  // the row was changed or removed meanwhile
inline constexpr int kFileSystemError = 5;     // the database driver refused the statement
inline constexpr int kFileNotOpen = 6;         // a table used before it was opened
inline constexpr int kInvalidValue = 7;        // a value the table does not take
inline constexpr int kTableError = 8;          // any other table error
inline constexpr int kProgramError = 9;        // ThrowMessage: a fault of the procedure
inline constexpr int kNotice = 10;             // ThrowMessage: a notice for the clerk
}  // namespace msg

// One error: its level and the caption and text of its message. Texts may
// name %Procedure, %Table, %Operation, %ErrorCode, %Error, %FileErrorCode,
// %FileError and %Message (the text given to ThrowMessage); "|" breaks lines.
struct ErrorDefinition {
  int id = 0;
  int level = kLevelNotify;
  std::string caption;
  std::string text;
};

// The captions, texts and the stop prompt's question.
inline constexpr std::string_view kErrorCaption = "Error";
inline constexpr std::string_view kNoticeCaption = "Atencion";
inline constexpr std::string_view kStopQuestion = "¿Desea terminar el procedimiento %Procedure?";
inline constexpr std::string_view kStopChoices = "Sí: termina el procedimiento.  No: continúa trabajando.";
inline constexpr std::string_view kOpenFailedText =
    "No se pudo abrir la tabla %Table.|%Error (%ErrorCode)|%FileError";
inline constexpr std::string_view kRecordNotFoundText =
    "No se encontró el registro buscado en la tabla %Table.|%Error (%ErrorCode)";
inline constexpr std::string_view kDuplicateKeyText =
    "El registro no se grabó en la tabla %Table: ya existe otro con la misma llave.|%Error (%ErrorCode)";
inline constexpr std::string_view kRecordNotAvailableText =
    "El registro de la tabla %Table fue modificado o eliminado por otro usuario; los cambios no se "
    "grabaron.|%Error (%ErrorCode)";
inline constexpr std::string_view kFileSystemErrorText =
    "Error de la base de datos en la tabla %Table (%Operation).|%Error (%ErrorCode)|%FileErrorCode "
    "%FileError";
inline constexpr std::string_view kFileNotOpenText = "La tabla %Table no está abierta.|%Error (%ErrorCode)";
inline constexpr std::string_view kInvalidValueText =
    "Valor no válido para la tabla %Table.|%Error (%ErrorCode)";
inline constexpr std::string_view kTableErrorText =
    "Error en la tabla %Table (%Operation).|%Error (%ErrorCode)";

// The name of a table operation in the messages ("lectura", "inserción"...).
std::string_view OperationName(TableOperation operation);

class ErrorClass : public TableErrorHandler {
 public:
  ErrorClass();
  ~ErrorClass() override;
  ErrorClass(const ErrorClass&) = delete;
  ErrorClass& operator=(const ErrorClass&) = delete;

  // Starts the handler with the status of the thread that builds it; that
  // status is attached to its thread (the calling one). Not owned.
  void Init(ErrorStatusClass& status);
  void Kill();

  // Threads. Attach gives the calling thread, which runs `thread`, its own
  // ErrorStatusClass (made once, owned by the handler); Detach forgets it
  // when the thread ends.
  ErrorStatusClass& Attach(ThreadContext& thread);
  void Attach(ErrorStatusClass& status);
  void Detach(ThreadContext& thread);
  // The calling thread's status; nullptr when the thread is not attached.
  ErrorStatusClass* Status();

  // The procedure in force on the calling thread: a name is pushed when a
  // procedure opens and popped when it closes, so the caller's name is in
  // force again after a nested procedure ends.
  void SetProcedureName(std::string_view name);
  void SetProcedureName();
  // Attaches `thread` (as Attach) and pushes the name.
  void SetProcedureName(ThreadContext& thread, std::string_view name);
  std::string ProcedureName();

  // The table that %Table names in the calling thread's next message.
  void SetFile(std::string_view table);
  void SetFatality(int id, int level);
  void AddError(ErrorDefinition definition);
  std::optional<ErrorDefinition> Definition(int id) const;

  // Raises error `id` on the calling thread and answers a level: benign
  // (nothing shown, or the clerk chose to go on), notify (the clerk was
  // told), cancel (the clerk said no to a question) or fatal (the clerk
  // chose to end the procedure: its newest window is asked to close).
  int Throw(int id);
  int ThrowFile(int id, std::string_view table);
  int ThrowMessage(int id, std::string_view text);
  // Shows the message of `id` with the given buttons and answers the button.
  MessageButton Message(int id, unsigned buttons = kButtonOk, MessageButton default_button = kButtonOk);
  // The text of error `id` as the calling thread's message would show it.
  std::string MessageText(int id);

  // A failure of a table manager. Never answers benign for a failed
  // operation: "continue" answers notify, so the failure still stands.
  int OnTableError(std::string_view table, TableOperation operation, const ErrorStatus& status) override;

 private:
  struct PerThread {
    ThreadContext* thread = nullptr;
    ErrorStatusClass* status = nullptr;
    std::unique_ptr<ErrorStatusClass> owned;
    struct Name {
      std::string name;
      size_t windows_before = 0;  // the thread's open windows when it was named
    };
    std::vector<Name> procedures;
    std::string table;
    std::string message;
    std::optional<TableOperation> operation;
  };
  // What a message needs, copied out under the lock.
  struct Context {
    ThreadContext* thread = nullptr;
    ErrorStatusClass* status = nullptr;
    std::string procedure;
    size_t windows_before = 0;
    bool named = false;
    std::string table;
    std::string message;
    std::optional<TableOperation> operation;
  };

  PerThread& Mine();  // lock held
  ErrorStatusClass& AttachLocked(ThreadContext& thread);
  Context TakeContext();
  std::string Compose(std::string_view pattern, const Context& context, const ErrorStatus& status) const;
  int Raise(const ErrorDefinition& definition, Context context, const ErrorStatus& status,
            bool table_failure);
  MessageButton Show(const Context& context, MessageBoxSpec box);

  mutable std::mutex mutex_;
  std::map<int, ErrorDefinition> definitions_;
  std::map<std::thread::id, PerThread> threads_;
  Session* session_ = nullptr;  // where lines go for a thread that was never attached
  ErrorStatus spare_;           // the status of threads that were never attached
};

}  // namespace koru
