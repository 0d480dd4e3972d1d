#include "generation/win_slc_emp_f.h"

#include <cctype>
#include <string>
#include <vector>

#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "model/emp.h"
#include "platform/runtime/queue.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Empleados Seleccionados por Factor";
constexpr std::string_view kSheet = "?Sheet1";
constexpr std::string_view kTab = "?Tab:1";
constexpr std::string_view kTabText = "Empleados";
constexpr std::string_view kContinueText = "Continuar ";
constexpr std::string_view kCancelText = "Cancelar";
const std::vector<std::string> kSecurable = {std::string(kWinSlcEmpFContinue),
                                             std::string(kWinSlcEmpFCancel)};

// The statement received keeps at most this many characters.
constexpr size_t kStatementCapacity = 10039;
// The window's event loop takes one turn every this many rows.
constexpr long kRowsPerTurn = 100;

// How every accepted statement begins, once blanks are collapsed.
constexpr std::string_view kEmployeeQueryStart = "SELECT * FROM EMP WHERE";
// What the stop message says of a statement that is not run.
constexpr std::string_view kRefusedText =
    "Sentencia no permitida: solo se acepta una consulta SELECT * FROM EMP WHERE";
// Between the run-time's error text and the driver's in the stop message.
constexpr std::string_view kStopBetween = " EMP ";

struct Locals : FieldGroup {
  Locals() : FieldGroup("LOC") {}
  CStringField FILTRADO{this, "FILTRADO", 10040};
};

// One listed employee.
struct Listed : FieldGroup {
  Listed() : FieldGroup("LQEMP") {}
  StringField EMPLEADO{this, "EMPLEADO", 20};
  StringField NOMBRE{this, "NOMBRE", 45};
};

// Runs a query so that it cannot write: SQLite refuses writes on the
// connection while the query is open (query_only); PostgreSQL runs it in a
// read-only transaction, or inside a savepoint that is rolled back when the
// thread is already in a transaction.
class ReadOnlyScope {
 public:
  explicit ReadOnlyScope(Connection& conn) : conn_(conn) {
    if (conn_.engine() == Engine::kSqlite) {
      ok_ = conn_.Execute("PRAGMA query_only = 1");
    } else if (conn_.in_transaction()) {
      savepoint_ = true;
      ok_ = conn_.Execute("SAVEPOINT koru_read_only");
    } else {
      ok_ = conn_.Begin() && conn_.Execute("SET TRANSACTION READ ONLY");
      began_ = conn_.in_transaction();
    }
  }
  ~ReadOnlyScope() {
    if (conn_.engine() == Engine::kSqlite) {
      conn_.Execute("PRAGMA query_only = 0");
    } else if (savepoint_) {
      conn_.Execute("ROLLBACK TO SAVEPOINT koru_read_only");
      conn_.Execute("RELEASE SAVEPOINT koru_read_only");
    } else if (began_) {
      conn_.Rollback();
    }
  }
  ReadOnlyScope(const ReadOnlyScope&) = delete;
  ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;
  bool ok() const { return ok_; }

 private:
  Connection& conn_;
  bool ok_ = false;
  bool savepoint_ = false;
  bool began_ = false;
};

class ConfirmationWindow : public SecuredWindow {
 public:
  ConfirmationWindow(Module& module, ThreadContext& thread, std::string_view statement, Connection& conn)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kWinSlcEmpFKey), kSecurable),
        statement_(statement),
        emp_(module, thread, conn) {
    SetHasLookups(false);
  }

  int Init() override {
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    DefineWindow();
    CancelControl = Feq(kWinSlcEmpFCancel);
    if (emp_.file().Open() != kLevelBenign) return kLevelFatal;
    opened_ = true;
    window().Open();
    ApplyControlSecurity();
    loc_.FILTRADO = Clip(Utf8Prefix(statement_, kStatementCapacity));
    Load();
    window().Display();
    return kLevelBenign;
  }

  int Kill() override {
    if (opened_) emp_.file().Close();
    opened_ = false;
    return SecuredWindow::Kill();
  }

  int TakeAccepted() override {
    if (field() == Feq(kWinSlcEmpFContinue)) {
      Update();
      Response = response::kCompleted;
      window().Post(event::kCloseWindow);
      return kLevelBenign;
    }
    return SecuredWindow::TakeAccepted();
  }

 private:
  void DefineWindow() {
    Window& w = window();
    w.width = 400;
    w.height = 240;
    Control& shown = w.Add(ControlKind::kString, std::string(kWinSlcEmpFStatement));
    shown.use = &loc_.FILTRADO;
    shown.picture = "@s255";
    Control& sheet = w.Add(ControlKind::kSheet, std::string(kSheet));
    Control& tab = w.Add(ControlKind::kTab, std::string(kTab), sheet.id());
    tab.text = kTabText;
    Control& list = w.Add(ControlKind::kList, std::string(kWinSlcEmpFList), tab.id());
    list.queue = &queue_;
    list.columns = {ListColumn{"Empleado", "", 0, "@s20", 80}, ListColumn{"Nombre", "", 1, "@s45", 180}};
    w.Add(ControlKind::kButton, std::string(kWinSlcEmpFContinue)).text = kContinueText;
    w.Add(ControlKind::kButton, std::string(kWinSlcEmpFCancel)).text = kCancelText;
  }

  // Fills the list with the rows of the statement, one event turn every
  // 100 rows; a refused statement leaves it empty after the stop message.
  void Load() {
    queue_.Free();
    std::string statement = Clip(loc_.FILTRADO.value());
    FileManager& file = emp_.file();
    if (!IsEmployeeQuery(statement)) {
      file.status().Set(kFileSystemError, "", kRefusedText);
      Stop(statement);
      return;
    }
    ReadOnlyScope read_only(file.connection());
    if (!read_only.ok()) {
      file.status().Set(kFileSystemError, file.connection().error().code, file.connection().error().message);
      Stop(statement);
      return;
    }
    if (!file.SetSql(statement)) {
      Stop(statement);
      return;
    }
    model::EMP& emp = emp_.buffer();
    long counter = 0;
    while (file.Next() == kLevelBenign) {
      if (++counter == kRowsPerTurn) {
        counter = 0;
        if (!session().Yield(thread())) break;  // the session is closing
      }
      row_.EMPLEADO = Clip(emp.EMPLEADO.value());
      row_.NOMBRE = Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value());
      queue_.Add();
    }
    file.EndSql();
    window().MarkChanged();
  }

  // The stop message; the clerk may end the window (cancelled) or go on
  // with the empty list.
  void Stop(const std::string& statement) {
    if (!StopOnSqlError(*this, key(), emp_.file().status(), statement, {.between = kStopBetween})) return;
    Response = response::kCancelled;
    window().Post(event::kCloseWindow);
  }

  std::string statement_;
  OwnTable<model::EMP> emp_;
  Locals loc_;
  Listed row_;
  Queue queue_{row_};
  bool opened_ = false;
};

// Collapses every run of blanks (spaces, tabs, line ends) into one space.
std::string CollapseBlanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

bool IsEmployeeQuery(std::string_view statement) {
  std::string collapsed = CollapseBlanks(statement);
  if (collapsed.size() <= kEmployeeQueryStart.size()) return false;
  for (size_t i = 0; i < kEmployeeQueryStart.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(collapsed[i])) != kEmployeeQueryStart[i]) return false;
  // The condition follows WHERE as a word of its own.
  char after = collapsed[kEmployeeQueryStart.size()];
  if (after != ' ' && after != '(') return false;
  // Outside its literals and quoted names, the statement holds no separator
  // and no comment (a comment could hide the rest of the line or join two
  // statements into one).
  char quote = 0;
  for (size_t i = 0; i < statement.size(); ++i) {
    char c = statement[i];
    if (quote) {
      if (c == quote) {
        if (i + 1 < statement.size() && statement[i + 1] == quote)
          ++i;  // a doubled quote
        else
          quote = 0;
      }
      continue;
    }
    if (c == '\'' || c == '"')
      quote = c;
    else if (c == ';')
      return false;
    // An escape-string literal (E'...') ends where backslashes say, not
    // where quotes do: this scan could not tell its end.
    else if ((c == 'E' || c == 'e') && i + 1 < statement.size() && statement[i + 1] == '\'' &&
             (i == 0 ||
              !(std::isalnum(static_cast<unsigned char>(statement[i - 1])) || statement[i - 1] == '_')))
      return false;
    else if (c == '-' && i + 1 < statement.size() && statement[i + 1] == '-')
      return false;
    else if (c == '/' && i + 1 < statement.size() && statement[i + 1] == '*')
      return false;
  }
  return quote == 0;  // an unclosed literal
}

void KoruWinSlcEMPf(Module& module, ThreadContext& thread, std::string_view statement) {
  Connection* conn = thread.connection();
  if (!conn) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  ConfirmationWindow window(module, thread, statement, *conn);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
