// The class library end to end over the demo company, on the engine under
// test: an employee list and its update form written as the product's
// windows are (a WindowManager derivative that opens its table through a
// RelationManager and reports table errors through the ErrorClass, a
// BrowseClass with two sort orders, a range and entry locators, the update
// form registered by number), played by the clerk on the scripted screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/session_fixture.h"
#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "model/emp.h"
#include "platform/classlib/browse_class.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/locator_class.h"
#include "platform/classlib/window_manager.h"
#include "platform/data/relation_manager.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kListTitle = "Lista de Empleados";
constexpr std::string_view kFormTitle = "Actualizar Empleado";

// The payroll the list is ranged to.
struct ListContext : FieldGroup {
  ListContext() : FieldGroup("LOC") {}
  CStringField TIPO_NOM{this, "TIPO_NOM", 5};
  CStringField CLASE_NOM{this, "CLASE_NOM", 5};
};

// What a thread's procedures share, as a thread's file buffers are shared:
// the employee buffer and its table manager, and the error handler.
struct EmployeeFiles {
  model::EMP* emp = nullptr;
  FileManager* file = nullptr;
  ErrorClass* errors = nullptr;
};

struct ListRow : FieldGroup {
  ListRow() : FieldGroup("QEMP") {}
  CStringField EMPLEADO{this, "EMPLEADO", 21};
  CStringField APELLIDO{this, "APELLIDO", 161};
  CStringField NOMBRE{this, "NOMBRE", 161};
};

// Sort order by tab: tab 1 by surname within the payroll (the key's
// prefix), tab 2 by code (the payroll as a condition on the rows).
class EmployeeBrowse : public BrowseClass {
 public:
  using BrowseClass::BrowseClass;
  int ResetSort(bool force) override {
    const Control* sheet = window().window().Find("?CurrentTab");
    bool by_code = sheet && sheet->selected_tab == window().Feq("?Tab:2");
    return SetSort(by_code ? 2 : 1, force);
  }
  uint8_t Ask(uint8_t request) override {
    last_response = BrowseClass::Ask(request);
    return last_response;
  }
  uint8_t last_response = 0;
};

// "Koru:BrwEMP": the employees of one payroll. `view_only` stands for a
// clerk without rights: every form it opens gets the view request.
class EmployeeList : public WindowManager {
 public:
  EmployeeList(ThreadContext& thread, EmployeeFiles& files, ListContext& context, bool view_only)
      : WindowManager(thread, std::string(kListTitle)),
        files_(files),
        context_(context),
        view_only_(view_only),
        relation_(*files.file, {}),
        browse(*this) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    files_.errors->SetProcedureName(thread(), "Koru:BrwEMP");
    files_.file->SetErrors(files_.errors);
    if (relation_.Open() != kLevelBenign) return kLevelFatal;
    opened_ = true;

    model::EMP& emp = *files_.emp;
    Window& w = window();
    Control& sheet = w.Add(ControlKind::kSheet, "?CurrentTab");
    w.Add(ControlKind::kTab, "?Tab:1", sheet.id()).text = "Por Apellido";
    Control& by_name = w.Add(ControlKind::kEntry, "?LOC:APELLIDO", Feq("?Tab:1"));
    by_name.use = &emp.APELLIDO;
    by_name.picture = "@s40";
    w.Add(ControlKind::kTab, "?Tab:2", sheet.id()).text = "Por Código";
    Control& by_code = w.Add(ControlKind::kEntry, "?LOC:EMPLEADO", Feq("?Tab:2"));
    by_code.use = &emp.EMPLEADO;
    by_code.picture = "@s20";
    Control& list = w.Add(ControlKind::kList, "?List");
    list.columns = {ListColumn{"Código", "", 0, "@s20"}, ListColumn{"Apellidos", "", 1, "@s40"},
                    ListColumn{"Nombre", "", 2, "@s30"}};
    w.Add(ControlKind::kButton, "?Insert").text = kPopupInsertText;
    w.Add(ControlKind::kButton, "?Change").text = kPopupChangeText;
    w.Add(ControlKind::kButton, "?Delete").text = kPopupDeleteText;
    w.Add(ControlKind::kButton, "?Select").text = kPopupSelectText;
    Control& close = w.Add(ControlKind::kButton, "?Close");
    close.text = "&Salir";
    CancelControl = close.id();

    browse.Init("?List", queue_, *files_.file);
    browse.AddField(emp.EMPLEADO, row_.EMPLEADO);
    browse.AddField(emp.APELLIDO, row_.APELLIDO);
    browse.AddField(emp.NOMBRE, row_.NOMBRE);
    browse.AddSortOrder(emp.EMPLLAVE2);
    browse.AddRange(emp.TIPO_NOM, context_.TIPO_NOM);
    browse.AddRange(emp.CLASE_NOM, context_.CLASE_NOM);
    name_locator_.Init(emp.APELLIDO, w["?LOC:APELLIDO"]);
    browse.AddLocator(name_locator_);
    browse.AddSortOrder(emp.EMPLLAVE);
    browse.AddRange(emp.TIPO_NOM, context_.TIPO_NOM);
    browse.AddRange(emp.CLASE_NOM, context_.CLASE_NOM);
    code_locator_.Init(emp.EMPLEADO, w["?LOC:EMPLEADO"]);
    browse.AddLocator(code_locator_);
    browse.SetUpdateControls("?Insert", "?Change", "?Delete");
    browse.SetSelectControl("?Select", true);
    browse.AskProcedure = 1;
    AddUpdateProcedure(1, "Koru:FrmEMP");
    w.Open();
    return kLevelBenign;
  }

  // The view-only substitution of a clerk without rights.
  uint8_t Run(uint16_t number, uint8_t request) override {
    return WindowManager::Run(number, view_only_ ? request::kView : request);
  }
  using WindowManager::Run;

  int Kill() override {
    int level = WindowManager::Kill();
    if (level != kLevelBenign) return level;
    if (opened_) relation_.Close();
    files_.errors->SetProcedureName();
    return kLevelBenign;
  }

 private:
  EmployeeFiles& files_;
  ListContext& context_;
  bool view_only_;
  RelationManager relation_;
  bool opened_ = false;
  ListRow row_;
  Queue queue_{row_};
  EntryLocatorClass name_locator_;
  EntryLocatorClass code_locator_;

 public:
  EmployeeBrowse browse;
};

// "Koru:FrmEMP": one employee for the request in GlobalRequest. Code and
// surname are required; a delete or a view shows the row read-only.
class EmployeeForm : public WindowManager {
 public:
  EmployeeForm(ThreadContext& thread, EmployeeFiles& files)
      : WindowManager(thread, std::string(kFormTitle)), files_(files), relation_(*files.file, {}) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    files_.errors->SetProcedureName(thread(), "Koru:FrmEMP");
    if (relation_.Open() != kLevelBenign) return kLevelFatal;
    opened_ = true;
    SetPrimary(files_.file);
    if (PrimeUpdate() != kLevelBenign) return kLevelNotify;

    model::EMP& emp = *files_.emp;
    Window& w = window();
    struct Entry {
      const char* label;
      Field* field;
      const char* picture;
      bool required;
    };
    for (const Entry& e : {Entry{"?EMP:EMPLEADO", &emp.EMPLEADO, "@s20", true},
                           Entry{"?EMP:APELLIDO", &emp.APELLIDO, "@s40", true},
                           Entry{"?EMP:NOMBRE", &emp.NOMBRE, "@s40", false},
                           Entry{"?EMP:TIPO_NOM", &emp.TIPO_NOM, "@s4", false},
                           Entry{"?EMP:CLASE_NOM", &emp.CLASE_NOM, "@s4", false},
                           Entry{"?EMP:SALARIO", &emp.SALARIO, "@n12.2", false}}) {
      Control& c = w.Add(ControlKind::kEntry, e.label);
      c.use = e.field;
      c.picture = e.picture;
      c.required = e.required;
      c.read_only = Request == request::kDelete || Request == request::kView;
    }
    Control& ok = w.Add(ControlKind::kButton, "?OK");
    ok.text = "Aceptar";
    OkControl = ok.id();
    Control& cancel = w.Add(ControlKind::kButton, "?Cancel");
    cancel.text = "&Cancelar";
    CancelControl = cancel.id();
    w.Open();
    return kLevelBenign;
  }

  int Kill() override {
    int level = WindowManager::Kill();
    if (level != kLevelBenign) return level;
    if (opened_) relation_.Close();
    files_.errors->SetProcedureName();
    return kLevelBenign;
  }

 private:
  EmployeeFiles& files_;
  RelationManager relation_;
  bool opened_ = false;
};

class ClasslibDemoTest : public testing::SessionFixture {
 protected:
  void SetUp() override {
    auto conn = db_.Connect();
    ASSERT_TRUE(conn);
    std::string error;
    ASSERT_TRUE(CreateSchema(*conn, &error)) << error;
    ASSERT_TRUE(LoadDemoData(*conn, &error)) << error;
    // The operative fortnightly payroll: 24 of the 64 demo employees.
    context_.TIPO_NOM = "01";
    context_.CLASE_NOM = "02";

    procedures_.Register("Koru:BrwEMP", [this](ThreadContext& thread, const ProcedureArgs& args) {
      model::EMP emp;
      FileManager file(*thread.connection(), emp, thread.errors());
      EmployeeFiles files{&emp, &file, &errors_};
      files_ = &files;
      bool view_only = !args.empty() && args[0] == "view";
      thread.GlobalRequest = args.empty() || view_only ? 0 : static_cast<uint8_t>(std::stoi(args[0]));
      EmployeeList window(thread, files, context_, view_only);
      browse_ = &window.browse;
      thread.GlobalResponse = window.Run();
      response_ = thread.GlobalResponse;
      chosen_ = emp.EMPLEADO.value();
      browse_ = nullptr;
      files_ = nullptr;
    });
    procedures_.Register("Koru:FrmEMP", [this](ThreadContext& thread, const ProcedureArgs&) {
      EmployeeForm form(thread, *files_);
      thread.GlobalResponse = form.Run();
    });
  }

  // Plain SQL on a connection of the test's own: what is stored.
  std::vector<std::string> Column(const std::string& sql) {
    auto conn = db_.Connect();
    auto stmt = conn->Prepare(sql);
    if (!stmt) {
      ADD_FAILURE() << sql << ": " << conn->error().message;
      return {};
    }
    std::vector<std::string> out;
    while (stmt->Next() == Statement::Step::kRow) out.push_back(Clip(ValueToText(stmt->Column(0))));
    return out;
  }
  // The payroll's employee codes in the order of `order_by`, as the
  // database itself orders them.
  std::vector<std::string> PayrollCodes(const std::string& order_by, const std::string& where = "") {
    return Column("SELECT EMPLEADO FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '02'" +
                  (where.empty() ? "" : " AND " + where) + " ORDER BY " + order_by);
  }
  std::string StoredSurname(const std::string& code) {
    auto rows = Column("SELECT APELLIDO FROM EMP WHERE EMPLEADO = '" + code + "'");
    return rows.empty() ? "<none>" : rows.front();
  }

  // The list's codes and surnames, top to bottom.
  std::vector<std::string> Codes() { return Cells(0); }
  std::vector<std::string> Cells(size_t column) {
    std::vector<std::string> out;
    for (const auto& cells : screen_->RowsOf("?List")) out.push_back(Clip(cells.at(column)));
    return out;
  }
  std::string Highlighted() {
    Control* list = screen_->Find("?List");
    auto codes = Codes();
    size_t row = list ? list->selected_row : 0;
    return row == 0 || row > codes.size() ? "" : codes[row - 1];
  }
  // Every code the list shows from the top, page by page.
  std::vector<std::string> AllPages() {
    screen_->SendFieldEvent("?List", event::kScrollTop);
    std::vector<std::string> seen;
    for (int page = 0; page < 5; ++page) {
      for (const std::string& c : Codes())
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      screen_->SendFieldEvent("?List", event::kPageDown);
    }
    screen_->SendFieldEvent("?List", event::kScrollTop);
    return seen;
  }
  // Highlights employee `code` through the code tab's locator.
  void LocateCode(const std::string& code) {
    ASSERT_EQ(screen_->ChooseTab("?Tab:2"), "");
    ASSERT_EQ(screen_->Type("?LOC:EMPLEADO", code), "");
    ASSERT_EQ(Highlighted(), code);
  }

  ErrorClass errors_;
  ListContext context_;
  EmployeeFiles* files_ = nullptr;
  EmployeeBrowse* browse_ = nullptr;
  int response_ = 0;
  std::string chosen_;
};

TEST_F(ClasslibDemoTest, SortOrdersRangeAndLocatorsOverThePayrollsEmployees) {
  Open("Koru:BrwEMP");
  ASSERT_NE(screen_->FindWindow(kListTitle), nullptr);
  // By surname: one page of 15, then every employee of the payroll and no
  // other, in the database's own order of surnames.
  std::vector<std::string> by_name = PayrollCodes("APELLIDO, EMPLEADO");
  ASSERT_EQ(by_name.size(), 24u);
  EXPECT_EQ(Codes().size(), 15u);
  EXPECT_EQ(AllPages(), by_name);
  EXPECT_EQ(Highlighted(), by_name.front());
  EXPECT_EQ(Clip(files_->emp->EMPLEADO.value()), by_name.front());  // the highlighted row is in the buffer

  // The surname locator: the first surname at or after the text.
  std::vector<std::string> from_m = PayrollCodes("APELLIDO, EMPLEADO", "APELLIDO >= 'M'");
  ASSERT_FALSE(from_m.empty());
  EXPECT_EQ(screen_->Type("?LOC:APELLIDO", "M"), "");
  EXPECT_EQ(Highlighted(), from_m.front());

  // By code, the payroll kept as a condition on the rows.
  ASSERT_EQ(screen_->ChooseTab("?Tab:2"), "");
  std::vector<std::string> by_code = PayrollCodes("EMPLEADO");
  EXPECT_EQ(AllPages(), by_code);
  EXPECT_EQ(by_code.front(), "1033");
  EXPECT_EQ(by_code.back(), "1056");
  struct Case {
    const char* typed;
    const char* highlighted;
  };
  for (const Case& c : {Case{"1040", "1040"}, Case{"104", "1040"},
                        Case{"1001", "1033"},  // another payroll's employee: the range's first
                        Case{"1060", "1056"},  // past the payroll: its last employee
                        Case{"1045", "1045"}}) {
    EXPECT_EQ(screen_->Type("?LOC:EMPLEADO", c.typed), "");
    EXPECT_EQ(Highlighted(), c.highlighted) << c.typed;
    for (const std::string& code : Codes())
      EXPECT_TRUE(code >= "1033" && code <= "1056") << code << " after " << c.typed;
  }
  screen_->Press("?Close");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(ClasslibDemoTest, InsertChangeAndDeleteThroughTheForm) {
  Open("Koru:BrwEMP");
  // Insert: the form opens primed with the list's payroll.
  ASSERT_EQ(screen_->Press("?Insert"), "");
  ASSERT_EQ(screen_->TopWindow()->title, kFormTitle);
  EXPECT_EQ(screen_->Find("?OK")->text, "Aceptar");
  EXPECT_EQ(screen_->Find("?Cancel")->text, "&Cancelar");
  EXPECT_EQ(Clip(screen_->ValueOf("?EMP:TIPO_NOM")), "01");
  EXPECT_EQ(Clip(screen_->ValueOf("?EMP:CLASE_NOM")), "02");
  EXPECT_EQ(Clip(screen_->ValueOf("?EMP:EMPLEADO")), "");
  EXPECT_EQ(screen_->Type("?EMP:EMPLEADO", "2001"), "");
  EXPECT_EQ(screen_->Type("?EMP:APELLIDO", "Zamora Prueba"), "");
  EXPECT_EQ(screen_->Type("?EMP:NOMBRE", "Luis"), "");
  EXPECT_EQ(screen_->Type("?EMP:SALARIO", "1500.50"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  ASSERT_EQ(screen_->TopWindow()->title, kListTitle);
  EXPECT_EQ(browse_->last_response, response::kCompleted);
  EXPECT_EQ(Highlighted(), "2001");
  EXPECT_EQ(PayrollCodes("EMPLEADO", "EMPLEADO = '2001'"), std::vector<std::string>{"2001"});
  auto salary = Column("SELECT SALARIO FROM EMP WHERE EMPLEADO = '2001'");
  ASSERT_EQ(salary.size(), 1u);
  EXPECT_DOUBLE_EQ(std::stod(salary.front()), 1500.5);
  EXPECT_EQ(AllPages(), PayrollCodes("APELLIDO, EMPLEADO"));

  // Change: the form shows the highlighted row; a new surname moves it.
  LocateCode("2001");
  ASSERT_EQ(screen_->Press("?Change"), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?EMP:APELLIDO")), "Zamora Prueba");
  EXPECT_EQ(screen_->Type("?EMP:APELLIDO", "Abad Prueba"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(browse_->last_response, response::kCompleted);
  EXPECT_EQ(Highlighted(), "2001");
  EXPECT_EQ(StoredSurname("2001"), "Abad Prueba");
  ASSERT_EQ(screen_->ChooseTab("?Tab:1"), "");
  EXPECT_EQ(Highlighted(), "2001");
  EXPECT_EQ(AllPages(), PayrollCodes("APELLIDO, EMPLEADO"));

  // Delete: the form shows the row read-only; the list moves to the nearest row.
  LocateCode("2001");
  ASSERT_EQ(screen_->Press("?Delete"), "");
  EXPECT_EQ(screen_->Type("?EMP:APELLIDO", "Otro"), "the control is read-only");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(browse_->last_response, response::kCompleted);
  EXPECT_EQ(StoredSurname("2001"), "<none>");
  std::vector<std::string> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "2001"), 0);
  EXPECT_EQ(Highlighted(), "1056");  // the last row of the order was deleted: the one before it
  EXPECT_EQ(PayrollCodes("EMPLEADO").size(), 24u);
  screen_->Press("?Close");
}

TEST_F(ClasslibDemoTest, ASelectRequestAnswersCompletedWithTheChosenRow) {
  Open("Koru:BrwEMP", {std::to_string(request::kSelect)});
  EXPECT_FALSE(screen_->Find("?Select")->hidden());
  LocateCode("1047");
  ASSERT_EQ(screen_->Press("?Select"), "");
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_EQ(response_, response::kCompleted);
  EXPECT_EQ(Clip(chosen_), "1047");

  // Opened to browse, the list has no select action.
  Open("Koru:BrwEMP");
  EXPECT_TRUE(screen_->Find("?Select")->hidden());
  screen_->Press("?Close");
  EXPECT_EQ(response_, response::kCancelled);
}

TEST_F(ClasslibDemoTest, AViewRequestShowsTheRowAndSavesNothing) {
  std::string surname = StoredSurname("1040");
  Open("Koru:BrwEMP", {"view"});
  LocateCode("1040");
  ASSERT_EQ(screen_->Press("?Change"), "");
  ASSERT_EQ(screen_->TopWindow()->title, kFormTitle);
  EXPECT_EQ(Clip(screen_->ValueOf("?EMP:APELLIDO")), surname);
  EXPECT_EQ(screen_->Type("?EMP:APELLIDO", "Cambiado"), "the control is read-only");
  // Aceptar only closes the form: nothing stored, the answer is cancelled.
  EXPECT_EQ(screen_->Press("?OK"), "");
  ASSERT_EQ(screen_->TopWindow()->title, kListTitle);
  EXPECT_EQ(browse_->last_response, response::kCancelled);
  EXPECT_EQ(Highlighted(), "1040");

  // An insert asked by a clerk without rights opens the same view.
  ASSERT_EQ(screen_->Press("?Insert"), "");
  EXPECT_EQ(screen_->Type("?EMP:EMPLEADO", "2002"), "the control is read-only");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(browse_->last_response, response::kCancelled);
  screen_->Press("?Close");
  EXPECT_EQ(StoredSurname("1040"), surname);
  EXPECT_EQ(PayrollCodes("EMPLEADO").size(), 24u);
  EXPECT_EQ(Column("SELECT COUNT(*) FROM EMP"), std::vector<std::string>{"64"});
}

// A row the form cannot store keeps the form open with the row as typed,
// and nothing is passed off as saved.
TEST_F(ClasslibDemoTest, ARowThatCannotBeStoredKeepsTheFormOpen) {
  struct Case {
    const char* name;
    const char* button;  // the browse action
    const char* code;    // typed into ?EMP:EMPLEADO ("" leaves it)
    const char* surname;
    const char* message;
    const char* caption;
  };
  const Case cases[] = {
      {"required surname left empty", "?Insert", "2003", "", "Debe ingresar un valor en este campo",
       "Revise"},
      {"insert over an existing code", "?Insert", "1040", "Duplicado",
       "El registro no se grabó en la tabla EMP: ya existe otro con la misma llave.",
       "Atencion - Koru:FrmEMP"},
      {"change to an existing code", "?Change", "1040", "Duplicado",
       "El registro no se grabó en la tabla EMP: ya existe otro con la misma llave.",
       "Atencion - Koru:FrmEMP"},
  };
  std::string surname_1040 = StoredSurname("1040");
  std::string surname_1041 = StoredSurname("1041");
  Open("Koru:BrwEMP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocateCode("1041");
    ASSERT_EQ(screen_->Press(c.button), "");
    ASSERT_EQ(screen_->TopWindow()->title, kFormTitle);
    ASSERT_EQ(screen_->Type("?EMP:EMPLEADO", c.code), "");
    ASSERT_EQ(screen_->Type("?EMP:APELLIDO", c.surname), "");
    size_t shown = screen_->Messages().size();
    screen_->ExpectMessage(c.message, kButtonOk);
    EXPECT_EQ(screen_->Press("?OK"), "");
    ASSERT_EQ(screen_->Messages().size(), shown + 1);
    EXPECT_EQ(screen_->Messages().back().caption, c.caption);
    // Still open, with the row as typed.
    ASSERT_EQ(screen_->TopWindow()->title, kFormTitle);
    EXPECT_EQ(Clip(screen_->ValueOf("?EMP:EMPLEADO")), c.code);
    EXPECT_EQ(Clip(screen_->ValueOf("?EMP:APELLIDO")), c.surname);
    EXPECT_EQ(Clip(files_->emp->EMPLEADO.value()), c.code);
    EXPECT_EQ(screen_->Press("?Cancel"), "");
    ASSERT_EQ(screen_->TopWindow()->title, kListTitle);
    EXPECT_EQ(browse_->last_response, response::kCancelled);
    EXPECT_EQ(Highlighted(), "1041");
    EXPECT_EQ(Clip(files_->emp->EMPLEADO.value()), "1041");  // the buffer is the highlighted row again
  }
  // Then a good row goes through the same form.
  ASSERT_EQ(screen_->Press("?Insert"), "");
  screen_->Type("?EMP:EMPLEADO", "2003");
  screen_->Type("?EMP:APELLIDO", "Nuevo Prueba");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(browse_->last_response, response::kCompleted);
  EXPECT_EQ(Highlighted(), "2003");
  screen_->Press("?Close");

  EXPECT_EQ(StoredSurname("1040"), surname_1040);
  EXPECT_EQ(StoredSurname("1041"), surname_1041);
  EXPECT_EQ(Column("SELECT COUNT(*) FROM EMP"), std::vector<std::string>{"65"});
}

}  // namespace
}  // namespace koru
