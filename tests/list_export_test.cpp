// The export of a list window over the demo concepts: what reaches the
// exporter (parameters, headings from the fixed table with halved widths,
// every row of a paged view as plain text cut to 255 characters, the title
// and the file base in the current folder), an empty list, a list already
// loaded whole, the current folder put back, and the whole way to a file
// the clerk gets.
#include "capture/list_export.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "model/cpt.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/win_exp_excel.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// The fields are in the order of the list's columns, and the columns refer to them by position
// from 0 to 4. NOTA has room for a code and 300 more characters, which the export must then cut.
struct ConceptRow : FieldGroup {
  ConceptRow() : FieldGroup("Q") {}
  CStringField CONCEPTO{this, "CONCEPTO", 5};
  CStringField DESCRIPCION{this, "DESCRIPCION", 61};
  CStringField TIPO{this, "TIPO", 2};
  RealField FACTOR{this, "FACTOR"};
  CStringField NOTA{this, "NOTA", 400};
};

// Four titles for a list of five columns: the fifth keeps the list's own.
constexpr std::array<ExportColumn, 4> kTable = {{
    {"Concepto", "@s4"},
    {"Descripción", "@s30"},
    {"Tipo", ""},
    {"Factor del Básico", "@n-10.2"},
}};

// A note longer than an exported value may be.
std::string NoteOf(std::string_view code) { return Clip(code) + std::string(300, 'n'); }

// Held by the fixture and passed to the window by reference, so a test must fill it before it
// opens the window.
struct ListSetup {
  bool whole = false;  // the list loads its whole view from the start
  std::string filter;
  ListExporter exporter;  // empty: the shared exporter
};

class ConceptBrowse : public BrowseClass {
 public:
  ConceptBrowse(WindowManager& window, model::CPT& cpt, ConceptRow& row)
      : BrowseClass(window), cpt_(cpt), row_(row) {}
  // NOTA has no field in the table and is not tied with AddField, so it is built here from the
  // concept just read, after the base class has filled the tied fields.
  void SetQueueRecord() override {
    BrowseClass::SetQueueRecord();
    row_.NOTA = NoteOf(cpt_.CONCEPTO.value());
  }
  // Counts the page reads so that a test can prove that an export caused none.
  int Fetch(FillDirection direction, size_t count) override {
    ++fetches;
    return BrowseClass::Fetch(direction, count);
  }
  int fetches = 0;

 private:
  model::CPT& cpt_;
  ConceptRow& row_;
};

class ConceptWindow : public WindowManager {
 public:
  // The browse receives row_, which is already built at that point because members are made in the
  // order they are declared and browse comes last.
  ConceptWindow(Module& module, ThreadContext& thread, model::CPT& cpt, FileManager& file, ListSetup& setup)
      : WindowManager(thread, "Conceptos de prueba"),
        module_(module),
        cpt_(cpt),
        file_(file),
        setup_(setup),
        browse(*this, cpt, row_) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Control& list = w.Add(ControlKind::kList, "?List");
    // Two of the widths, 41 and 81, are odd along with 45, so the halved widths in kHeadings also
    // show the rounding down. The headings differ from those in kTable to make clear which source
    // was used.
    list.columns = {ListColumn{"Código", "", 0, "@s4", 41}, ListColumn{"Nombre", "", 1, "@s30", 120},
                    ListColumn{"T", "", 2, "@s1", 20}, ListColumn{"Factor", "", 3, "@n-10.2", 45},
                    ListColumn{"Nota", "", 4, "@s40", 81}};
    w.Add(ControlKind::kButton, std::string(kExportButton)).text = kExportButtonText;
    CancelControl = w.Add(ControlKind::kButton, "?Close").id();
    browse.Init("?List", queue_, file_);
    // A page of three rows, fewer than the demo has concepts, so an export that took only the
    // loaded page would come out short.
    browse.SetItems(3);
    browse.AddField(cpt_.CONCEPTO, row_.CONCEPTO);
    browse.AddField(cpt_.DESCRIPCION, row_.DESCRIPCION);
    browse.AddField(cpt_.TIPO, row_.TIPO);
    browse.AddField(cpt_.FACTOR, row_.FACTOR);
    browse.AddSortOrder(cpt_.CPTLLAVE);
    if (!setup_.filter.empty()) browse.SetFilter(setup_.filter);
    if (setup_.whole) browse.SetLoadWhole(true);
    // The window opens last, once the columns, fields, order, filter and loading mode are settled.
    w.Open();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    int level = WindowManager::TakeAccepted();
    if (field() == Feq(kExportButton)) {
      // An empty exporter counts as false, and the call without that argument then uses the shared
      // one.
      if (setup_.exporter)
        ExportList(module_, browse, kTable, "Koru:SlcCPT", setup_.exporter);
      else
        ExportList(module_, browse, kTable, "Koru:SlcCPT");
    }
    return level;
  }

 private:
  Module& module_;
  model::CPT& cpt_;
  FileManager& file_;
  ListSetup& setup_;
  // Must stay above queue_, which is built from it.
  ConceptRow row_;
  Queue queue_{row_};

 public:
  ConceptBrowse browse;
};

// A queue's rows as text, trailing blanks removed.
std::vector<std::vector<std::string>> Contents(const Queue& queue) {
  std::vector<std::vector<std::string>> rows;
  // Queue rows are numbered from 1, so the loop runs up to and including Records().
  for (size_t r = 1; r <= queue.Records(); ++r) {
    std::vector<std::string> cells;
    for (const Value& v : queue.RowValues(r)) cells.push_back(Clip(ValueToText(v)));
    rows.push_back(std::move(cells));
  }
  return rows;
}

// A copy as plain text, which stays readable after the export call and its queues are gone.
struct Handed {
  std::vector<std::vector<std::string>> columns, rows, parameters;
  std::string title, file_base;
};

class ListExportTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    RegisterConcepts();
    ReadConcepts();
  }

  // Loads the module again as the server loads a clerk's: the work folder
  // named relative to the current folder (as `koru serve --work work` does),
  // and the clerk's files kept in that folder.
  void LoadAsTheServerDoes() {
    // The old module goes first, so that two modules do not hold the database and the folder at
    // once.
    module_.reset();
    fs::path before = fs::current_path();
    // The bare folder name passed to LoadModule only leads to the right place while the parent is
    // the current folder.
    fs::current_path(folder_.parent_path());
    auto screen = std::make_unique<ScriptedScreen>([](const std::string& line) { ADD_FAILURE() << line; });
    // The module takes ownership of the screen in the next step, so the fixture keeps a plain
    // pointer to go on driving it.
    screen_ = screen.get();
    module_ = LoadModule(std::move(screen), db_.location(), folder_.filename());
    // Put back as soon as the module is loaded. From here on a work folder still kept as a
    // relative name would point elsewhere.
    fs::current_path(before);
    screen_->Attach(module_->session());
    screen_->SetOutputFolder(module_->work_folder());
    SignIn("DEMO", "NOMI");
    // The procedure was registered in the module that was dropped, so the new one needs it again.
    RegisterConcepts();
  }

  void RegisterConcepts() {
    module_->procedures().Register("Test:Conceptos", [this](ThreadContext& thread, const ProcedureArgs&) {
      model::CPT cpt;
      FileManager file(*thread.connection(), cpt, thread.errors());
      ConceptWindow window(*module_, thread, cpt, file, setup_);
      // The window lives inside this procedure, so the pointer is valid only while Run goes on,
      // that is, until a test presses ?Close.
      browse_ = &window.browse;
      window.Run();
      browse_ = nullptr;
    });
  }

  // The demo's concepts in code order.
  void ReadConcepts() {
    auto conn = db_.Connect();
    auto query = conn->Prepare("SELECT CONCEPTO, FACTOR FROM CPT ORDER BY CONCEPTO");
    while (query->Next() == Statement::Step::kRow)
      concepts_.push_back({Clip(ValueToText(query->Column(0))), ValueToText(query->Column(1))});
    // The paged tests need more concepts than the three rows of a page, or a page and the whole
    // view would look the same.
    ASSERT_GT(concepts_.size(), 3u);
  }

  // An exporter that keeps what it was handed.
  ListExporter Keeper() {
    return [this](ThreadContext&, ListExportCall& call) {
      handed_.push_back({Contents(call.columns), Contents(call.rows), Contents(call.parameters), call.title,
                         call.file_base});
    };
  }

  ListSetup setup_;
  ConceptBrowse* browse_ = nullptr;
  std::vector<std::pair<std::string, std::string>> concepts_;  // code, factor as text
  std::vector<Handed> handed_;
};

// The first value lists columns 1 to 4 only. The note, column 5, is handed over but not listed,
// and the file made by the shared exporter has no heading for it.
const std::vector<std::vector<std::string>> kParameters = {
    {"1,2,3,4,"}, {";"}, {"Spanish"}, {""}, {"1"}, {""}, {"1"}, {"HTML|EXCEL|WORD|ASCII|XML|PRT|"}};
// Each row holds the number, heading, halved width and picture: 41 gives 20, 120 gives 60, 20
// gives 10, 45 gives 22 and 81 gives 40. The third takes the table's empty picture instead of the
// list's "@s1"; the fifth has no table entry and keeps the list's heading and picture.
const std::vector<std::vector<std::string>> kHeadings = {{"1", "Concepto", "20", "@s4"},
                                                         {"2", "Descripción", "60", "@s30"},
                                                         {"3", "Tipo", "10", ""},
                                                         {"4", "Factor del Básico", "22", "@n-10.2"},
                                                         {"5", "Nota", "40", "@s40"}};

TEST_F(ListExportTest, APagedListHandsEveryRowOfItsViewWithTheFixedTable) {
  setup_.exporter = Keeper();
  Open("Test:Conceptos");
  // Shows that only one page is loaded before the export, so the full count further down comes
  // from the export itself.
  ASSERT_EQ(screen_->RowsOf("?List").size(), 3u);
  EXPECT_EQ(screen_->Press(std::string(kExportButton)), "");
  ASSERT_EQ(handed_.size(), 1u);
  const Handed& h = handed_.front();
  EXPECT_EQ(h.parameters, kParameters);
  EXPECT_EQ(h.columns, kHeadings);
  EXPECT_EQ(h.title, "Conceptos de prueba");
  // The name is joined to the folder with a backslash, and the colon of "Koru:SlcCPT" becomes an
  // underscore.
  EXPECT_EQ(h.file_base, folder_.string() + "\\Koru_SlcCPT");
  ASSERT_EQ(h.rows.size(), concepts_.size());
  for (size_t r = 0; r < concepts_.size(); ++r) {
    const std::vector<std::string>& cells = h.rows[r];
    // A row has a fixed 140 cells however few columns the list has. The list fills the first five,
    // and the sixth is checked to be empty.
    ASSERT_EQ(cells.size(), 140u);
    EXPECT_EQ(cells[0], concepts_[r].first);
    // Plain text, no picture: a factor of 0 is "0", not "0.00".
    EXPECT_EQ(cells[3], concepts_[r].second);
    EXPECT_EQ(Utf8Length(cells[4]), 255u);
    // For a four-character code the note has 304 characters, of which the code and 251 letters
    // remain. These are one byte each, so cutting by bytes gives the same text.
    EXPECT_EQ(cells[4], NoteOf(concepts_[r].first).substr(0, 255));
    EXPECT_EQ(cells[5], "");
  }
  // The list is paged again afterwards.
  ASSERT_NE(browse_, nullptr);
  EXPECT_FALSE(browse_->load_whole());
  EXPECT_EQ(screen_->RowsOf("?List").size(), 3u);
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(ListExportTest, AListLoadedWholeIsNeitherReloadedNorSwitchedBack) {
  setup_.whole = true;
  setup_.exporter = Keeper();
  Open("Test:Conceptos");
  ASSERT_EQ(screen_->RowsOf("?List").size(), concepts_.size());
  // Opening the window already fetched rows; from here the count covers the export alone.
  browse_->fetches = 0;
  EXPECT_EQ(screen_->Press(std::string(kExportButton)), "");
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_.front().rows.size(), concepts_.size());
  EXPECT_EQ(browse_->fetches, 0);
  EXPECT_TRUE(browse_->load_whole());
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(ListExportTest, AnEmptyListStillCallsTheExporterWithItsColumnsAndParameters) {
  // No concept has this code, so the view is empty while the columns stay defined.
  setup_.filter = "CONCEPTO = 'ZZZZ'";
  setup_.exporter = Keeper();
  Open("Test:Conceptos");
  EXPECT_TRUE(screen_->RowsOf("?List").empty());
  EXPECT_EQ(screen_->Press(std::string(kExportButton)), "");
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_TRUE(handed_.front().rows.empty());
  EXPECT_EQ(handed_.front().columns, kHeadings);
  EXPECT_EQ(handed_.front().parameters, kParameters);
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(ListExportTest, TheCurrentFolderNamesTheFileAndIsPutBackAfterTheExporterChangedIt) {
  fs::path lists = folder_ / "listas";
  // The folder is set but not created, which is enough because this exporter writes no file.
  module_->SetCurrentFolder(lists);
  // Records the call first and then moves the current folder, as an exporter with a file dialog
  // might do. The export must restore the folder it found.
  setup_.exporter = [this](ThreadContext& thread, ListExportCall& call) {
    Keeper()(thread, call);
    module_->SetCurrentFolder("/otro/lugar");
  };
  Open("Test:Conceptos");
  EXPECT_EQ(screen_->Press(std::string(kExportButton)), "");
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_.front().file_base, lists.string() + "\\Koru_SlcCPT");
  EXPECT_EQ(module_->current_folder(), lists);
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(ListExportTest, TheClerkGetsAFileWithEveryRowThroughTheSharedExporter) {
  // No exporter was set, so the button leads to the shared one and its own window, which the test
  // has to fill in.
  Open("Test:Conceptos");
  EXPECT_EQ(screen_->Press(std::string(kExportButton)), "");
  ASSERT_EQ(screen_->TopWindow()->title, std::string(kExportTitle) + " - Conceptos de prueba");
  EXPECT_EQ(Clip(screen_->ValueOf("?EXP:ARCHIVO")), (folder_ / "Koru_SlcCPT.html").string());
  // The offered name ended in .html; choosing the text format must change the ending to .txt.
  EXPECT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  fs::path written = folder_ / "Koru_SlcCPT.txt";
  EXPECT_EQ(screen_->OpenedFiles(), (std::vector<std::string>{written.string()}));
  std::ifstream in(written);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One heading line and one line for each concept, not just for the page of three.
  ASSERT_EQ(lines.size(), concepts_.size() + 1);
  // The file ends its lines with a carriage return and a line feed. Reading by line removes only
  // the line feed, so the other one is still there.
  EXPECT_EQ(lines.front(), "Concepto;Descripción;Tipo;Factor del Básico\r");
  EXPECT_EQ(lines[1].substr(0, concepts_[0].first.size() + 1), concepts_[0].first + ";");
  // The export window closed itself and the list is on top again, ready for ?Close.
  EXPECT_EQ(Clip(screen_->TopWindow()->title), "Conceptos de prueba");
  EXPECT_EQ(screen_->Press("?Close"), "");
}

TEST_F(ListExportTest, AClerkOfTheServerWithARelativeWorkFolderGetsTheFileUnderItsOwnName) {
  LoadAsTheServerDoes();
  // The module was loaded with a relative name, yet its work folder must be the full path.
  EXPECT_EQ(module_->work_folder(), folder_);
  Open("Test:Conceptos");
  EXPECT_EQ(screen_->Press(std::string(kExportButton)), "");
  // Here the box offers the bare file name, while the test without the server's loading sees the
  // full path.
  EXPECT_EQ(Clip(screen_->ValueOf("?EXP:ARCHIVO")), "Koru_SlcCPT.html");
  EXPECT_EQ(screen_->Type("?EXP:FORMATO", "Excel"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_TRUE(screen_->Messages().empty());
  // Resolving the expected path requires that the file exists, so this also proves that it was
  // written.
  EXPECT_EQ(screen_->OpenedFiles(),
            (std::vector<std::string>{fs::canonical(folder_ / "Koru_SlcCPT.xlsx").string()}));
  EXPECT_EQ(screen_->Press("?Close"), "");
}

}  // namespace
}  // namespace koru
