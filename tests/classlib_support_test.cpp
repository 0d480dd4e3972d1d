// The class library's support classes: the error handler and its stop
// prompt, the settings file, the translator, the fuzzy matcher, the window
// resizer and the toolbar.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixtures/session_fixture.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/fuzzy_class.h"
#include "platform/classlib/ini_class.h"
#include "platform/classlib/toolbar_class.h"
#include "platform/classlib/translator_class.h"
#include "platform/classlib/window_manager.h"
#include "platform/classlib/window_resize_class.h"
#include "platform/data/file_manager.h"
#include "platform/data/schema.h"

namespace koru {
namespace {

// The primary key is CODE alone, so a second insert with the same CODE is a duplicate whatever
// NAME holds. The error tests rely on that.
struct Item : Record {
  Item() : Record("TSUP_ITEM", "ITM") {}
  CStringField CODE{this, "CODE", 11};
  CStringField NAME{this, "NAME", 31};
  Key ITMLLAVE1{this, "ITMLLAVE1", {&CODE}, Key::kPrimary};
};

// No test calls EnsureTable for this record, so opening a FileManager on it fails. That is how the
// nested-procedure test provokes its stop prompt.
struct Missing : Record {
  Missing() : Record("TSUP_NO_EXISTE", "MIS") {}
  CStringField CODE{this, "CODE", 11};
  Key MISLLAVE1{this, "MISLLAVE1", {&CODE}, Key::kPrimary};
};

// A window that builds its controls through `build` and runs `go` when its
// "?Go" button is pressed.
class Probe : public WindowManager {
 public:
  // Either callback may be null, since each is tested before it is called. The callbacks run
  // inside Run(), so what they capture by reference must outlive the form.
  Probe(ThreadContext& thread, std::string title, std::function<void(Probe&)> build,
        std::function<void(Probe&)> go)
      : WindowManager(thread, std::move(title)), build_(std::move(build)), go_(std::move(go)) {}

  // The base Init comes first, and any level but benign returns before `build` touches the window.
  // `build` then runs before Open(), so the controls it adds are already there when the window
  // appears.
  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    if (build_) build_(*this);
    window().Add(ControlKind::kButton, "?Go");
    CancelControl = window().Add(ControlKind::kButton, "?Cancel").id();
    window().Open();
    return kLevelBenign;
  }
  // `go` runs before the base class handles the same press, and the base result is what the caller
  // gets.
  int TakeAccepted() override {
    if (field() == Feq("?Go") && go_) go_(*this);
    return WindowManager::TakeAccepted();
  }
  int TakeFieldEvent() override {
    // The entry is written before the base class acts, as label and event number, for example
    // "?Insert 1". The order of entries is therefore the order in which the events reached this
    // window.
    trace.push_back(window().Get(field())->label() + " " + std::to_string(event_id()));
    return WindowManager::TakeFieldEvent();
  }
  std::vector<std::string> trace;

 private:
  std::function<void(Probe&)> build_, go_;
};

// --- the error handler -------------------------------------------------------

class ErrorClassTest : public testing::SessionFixture {
 protected:
  // This only registers the procedure; nothing runs until a test calls Open("Test:Form").
  // `action_` is looked up at each press, so a test can replace it between presses while the same
  // form, file and item stay in use.
  void SetUp() override {
    // A form over TSUP_ITEM; each press of ?Go runs the test's `action`.
    procedures_.Register("Test:Form", [this](ThreadContext& thread, const ProcedureArgs&) {
      // Pushes the name that the handler puts into captions and prompts. The clear after Run()
      // pops it again.
      errors_.SetProcedureName(thread, "Koru:FrmPrueba");
      Item item;
      ASSERT_TRUE(EnsureTable(*thread.connection(), item));
      FileManager file(*thread.connection(), item, thread.errors());
      // Without this the file's failures would not go through `errors_`, whose texts and levels
      // the tests check.
      file.SetErrors(&errors_);
      file.Open();
      // The level is stored only once the action returns. While a prompt waits for its answer,
      // levels_.back() is still the result of the press before.
      Probe form(thread, "Prueba", nullptr, [&](Probe&) { levels_.push_back(action_(file, item)); });
      form.Run();
      errors_.SetProcedureName();
      // Reached only after Run() has returned, so a true value shows that the form closed and the
      // procedure ran on to its end.
      ended_ = true;
    });
  }

  ErrorClass errors_;
  std::function<int(FileManager&, Item&)> action_;
  std::vector<int> levels_;
  bool ended_ = false;
};

// Three failures go through one open form: a duplicate key, a record not found and a driver error.
// The first two are plain notices with an OK button, the last asks whether to stop, and all three
// leave kLevelNotify as the result of the action.
TEST_F(ErrorClassTest, TableErrorsShowWhatFailedAndTheFailureStands) {
  action_ = [](FileManager& file, Item& item) {
    item.CODE = "A1";
    item.NAME = "Primero";
    return file.Insert();
  };
  Open("Test:Form");
  // Press returns an empty string when the press is accepted and a reason when it is refused, such
  // as "the control is disabled" in the toolbar test.
  ASSERT_EQ(screen_->Press("?Go"), "");
  EXPECT_FALSE(screen_->PendingMessage().has_value());
  EXPECT_EQ(levels_.back(), kLevelBenign);

  // The same key again: a notice that names the table and the error.
  screen_->ExpectMessage("Creates Duplicate Key", kButtonOk);
  screen_->Press("?Go");
  ASSERT_EQ(screen_->Messages().size(), 1u);
  // This is a copy, so it stays usable when later presses add messages to the screen's list.
  MessageBoxSpec dup = screen_->Messages().back();
  EXPECT_NE(dup.text.find("TSUP_ITEM"), std::string::npos) << dup.text;
  // The caption is a fixed prefix followed by the name now on top of the handler's stack.
  EXPECT_EQ(dup.caption, "Atencion - Koru:FrmPrueba");
  EXPECT_EQ(levels_.back(), kLevelNotify);

  action_ = [](FileManager& file, Item& item) {
    // Only "A1" was ever inserted, so the lookup by key finds no row.
    item.CODE = "ZZ";
    return file.Fetch(item.ITMLLAVE1);
  };
  screen_->ExpectMessage("No se encontró el registro buscado en la tabla TSUP_ITEM.|Record Not Found (35)",
                         kButtonOk);
  screen_->Press("?Go");
  EXPECT_EQ(levels_.back(), kLevelNotify);

  // A driver failure gets the stop prompt with the driver's own text;
  // continuing leaves the failure standing.
  action_ = [this](FileManager& file, Item&) {
    file.status().Set(kFileSystemError, "XX001", "disco lleno");
    return errors_.OnTableError("TSUP_ITEM", TableOperation::kUpdate, file.status());
  };
  screen_->Press("?Go");
  // No answer was arranged with ExpectMessage this time, so the prompt stays open and can be
  // examined before Answer() lets the action go on.
  auto stop = screen_->PendingMessage();
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->icon, MessageIcon::kStop);
  EXPECT_EQ(stop->buttons, kButtonYes | kButtonNo);
  EXPECT_EQ(stop->Lines()[0], "Error de la base de datos en la tabla TSUP_ITEM (modificación).");
  EXPECT_EQ(stop->Lines()[1], "File System Error (90)");
  EXPECT_EQ(stop->Lines()[2], "XX001 disco lleno");
  EXPECT_NE(stop->text.find("¿Desea terminar el procedimiento Koru:FrmPrueba?"), std::string::npos);
  EXPECT_EQ(screen_->Answer(kButtonNo), "");
  // Answering No keeps the procedure running but does not turn the failed operation into a
  // success: the caller still gets kLevelNotify.
  EXPECT_EQ(levels_.back(), kLevelNotify);
  EXPECT_EQ(screen_->WindowTitles().size(), 1u);
  screen_->Press("?Cancel");
  EXPECT_TRUE(ended_);
}

TEST_F(ErrorClassTest, TheStopPromptEndsTheProcedureNotTheSession) {
  // ThrowMessage raises the stop prompt without any table operation behind it, so the answer alone
  // decides the level.
  action_ = [this](FileManager&, Item&) {
    return errors_.ThrowMessage(msg::kProgramError, "Falla de prueba");
  };
  Open("Test:Form");
  screen_->Press("?Go");
  ASSERT_TRUE(screen_->PendingMessage().has_value());
  EXPECT_EQ(screen_->PendingMessage()->Lines()[0], "Falla de prueba");
  screen_->Answer(kButtonNo);
  // With No the level is benign here, unlike the driver failure in the test above, which stays at
  // notify after the same answer.
  EXPECT_EQ(levels_.back(), kLevelBenign);
  ASSERT_EQ(screen_->WindowTitles().size(), 1u);

  screen_->Press("?Go");
  screen_->Answer(kButtonYes);
  // Yes makes the level fatal and closes the window, yet the code after Run() still executes:
  // `ended_` is set and the session then goes idle.
  EXPECT_EQ(levels_.back(), kLevelFatal);
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_TRUE(ended_);
  EXPECT_TRUE(session_->WaitIdle(1000));
}

// The inner procedure fails before it has a window of its own. Ending it must not close the window
// of the procedure that called it, though both run on one thread.
TEST_F(ErrorClassTest, EndingANestedProcedureBeforeItsWindowLeavesTheCallerOpen) {
  procedures_.Register("Test:Inner", [this](ThreadContext& thread, const ProcedureArgs&) {
    errors_.SetProcedureName(thread, "Koru:Interno");
    Missing missing;
    FileManager file(*thread.connection(), missing, thread.errors());
    file.SetErrors(&errors_);
    levels_.push_back(file.Open());
    // Choosing to end the procedure does not pop its name. The procedure has to clear it itself,
    // and only then does the caller's name show again.
    EXPECT_EQ(errors_.ProcedureName(), "Koru:Interno");
    errors_.SetProcedureName();
    EXPECT_EQ(errors_.ProcedureName(), "Koru:FrmPrueba");
  });
  // The outer form calls the inner procedure on its own thread.
  procedures_.Register("Test:Outer", [this](ThreadContext& thread, const ProcedureArgs&) {
    errors_.SetProcedureName(thread, "Koru:FrmPrueba");
    // Call runs the inner procedure within this button press, so its name is stacked on top of
    // "Koru:FrmPrueba" and the outer form waits until it returns.
    Probe form(thread, "Externo", nullptr, [&](Probe&) { procedures_.Call(thread, "Test:Inner"); });
    form.Run();
    errors_.SetProcedureName();
  });
  Open("Test:Outer");
  screen_->Press("?Go");
  auto stop = screen_->PendingMessage();
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->Lines()[0], "No se pudo abrir la tabla TSUP_NO_EXISTE.");
  EXPECT_NE(stop->text.find("Koru:Interno"), std::string::npos);
  screen_->Answer(kButtonYes);
  EXPECT_EQ(levels_.back(), kLevelFatal);
  // Only the outer window is listed, and it is still open after the fatal answer; the next press
  // closes it normally.
  EXPECT_EQ(screen_->WindowTitles(), std::vector<std::string>{"Externo"});
  screen_->Press("?Cancel");
}

TEST(ErrorClassUnattendedTest, MessagesBecomeLogLinesAndTheProcedureEnds) {
  // `log`, `errors` and `levels` are declared before the session, so they are destroyed after it
  // and its thread never writes to a dead object.
  std::vector<std::string> log;
  ErrorClass errors;
  std::vector<int> levels;
  Session session(nullptr, nullptr);
  // Set before Start(), so that no line logged by the procedure can be missed.
  session.SetLogSink([&](const std::string& line) { log.push_back(line); });
  session.Start([&](ThreadContext& thread) {
    errors.SetProcedureName(thread, "Koru:Lote");
    levels.push_back(errors.ThrowMessage(msg::kNotice, "Envio ya generado"));
    // With nobody to answer the stop prompt, a program error counts as fatal, while the notice
    // before it just returns its own level.
    levels.push_back(errors.ThrowMessage(msg::kProgramError, "Sin pantalla"));
    errors.SetProcedureName();
    // Naming the procedure with a thread attached the handler to that thread. The link is dropped
    // here, before the procedure returns.
    errors.Detach(thread);
  });
  // Both vectors are filled by the session's thread, so they are read only once it is idle.
  ASSERT_TRUE(session.WaitIdle(5000));
  EXPECT_EQ(levels, (std::vector<int>{kLevelNotify, kLevelFatal}));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "message without a screen: Atencion - Koru:Lote: Envio ya generado");
  EXPECT_NE(log[1].find("Sin pantalla"), std::string::npos);
}

// Names form a stack for each thread: setting one pushes, setting none pops. The second thread
// starts with an empty stack and leaves the first thread's two names alone.
TEST(ErrorClassNamesTest, EachThreadKeepsItsOwnStackOfProcedureNames) {
  ErrorClass errors;
  errors.SetProcedureName("Vepa:BrwNVN");
  errors.SetProcedureName("Vepa:FrmNVN");
  std::string other_before, other_after;
  std::thread other([&] {
    other_before = errors.ProcedureName();
    errors.SetProcedureName("Koru:SlcCPT");
    other_after = errors.ProcedureName();
  });
  // The join must come before the checks, because the other thread writes both strings.
  other.join();
  EXPECT_EQ(other_before, "");
  EXPECT_EQ(other_after, "Koru:SlcCPT");
  EXPECT_EQ(errors.ProcedureName(), "Vepa:FrmNVN");
  errors.SetProcedureName();
  EXPECT_EQ(errors.ProcedureName(), "Vepa:BrwNVN");
  errors.SetProcedureName();
  errors.SetProcedureName();  // one clear too many is harmless
  EXPECT_EQ(errors.ProcedureName(), "");
  // A thread never attached answers with the default and shows nothing.
  EXPECT_EQ(errors.Message(msg::kNotice, kButtonYes | kButtonNo, kButtonNo), kButtonNo);
}

// --- the settings file -------------------------------------------------------

class IniClassTest : public ::testing::Test {
 protected:
  IniClassTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "koru-ini-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    // Its result points into `pattern`, which ends with the constructor; assigning it to the path
    // makes a copy.
    folder_ = mkdtemp(pattern.data());
  }
  ~IniClassTest() override { std::filesystem::remove_all(folder_); }
  std::string FileText(const std::string& name) {
    // Binary mode keeps the line ends as they are on disk, so the test can compare the \r\n pairs.
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path folder_;
};

TEST_F(IniClassTest, EntriesAreKeptInAPlainIniFileOfTheWorkFolder) {
  INIClass ini(folder_);
  ini.Init("KORU.INI", 0, 0);
  EXPECT_EQ(ini.path(), folder_ / "KORU.INI");
  // The file does not exist yet. Fetch answers with the default, while TryFetch lets a caller tell
  // a missing entry from one that holds a value.
  EXPECT_EQ(ini.Fetch("Vepa:BrwNVN", "Orden", "1"), "1");
  EXPECT_FALSE(ini.TryFetch("Vepa:BrwNVN", "Orden").has_value());
  {
    // The inner block closes the stream, so the text is on disk before the first Update reads it.
    std::ofstream out(folder_ / "KORU.INI");
    out << "; configuración local\n[General]\nIdioma = es \n\n[Otra]\nX=1\n";
  }
  // Section names match without regard to case, so this adds to [General] and the header keeps its
  // spelling. The new key goes after the last entry, before the blank line.
  EXPECT_TRUE(ini.Update("general", "Ruta", "C:\\KORU"));
  // An existing entry is replaced where it stands and takes the caller's spelling of the key:
  // "Idioma = es " becomes "idioma=en".
  EXPECT_TRUE(ini.Update("GENERAL", "idioma", "en"));
  // The section is new, so it is appended at the end after a blank line. The value contains an
  // equals sign, so only the first one on a line may separate key from value.
  EXPECT_TRUE(ini.Update("Nueva", "Clave", "valor con = signo"));
  EXPECT_EQ(FileText("KORU.INI"),
            "; configuración local\r\n[General]\r\nidioma=en\r\nRuta=C:\\KORU\r\n\r\n[Otra]\r\nX=1\r\n\r\n"
            "[Nueva]\r\nClave=valor con = signo\r\n");
  // Another object over the same file reads what this one wrote.
  INIClass other(folder_);
  other.Init("koru.ini");
  EXPECT_EQ(other.path(), folder_ / "koru.ini");
  // A second Init points the same object at another file, and a full path is accepted as well as a
  // bare name.
  other.Init((folder_ / "KORU.INI").string());
  EXPECT_EQ(other.Fetch("nueva", "CLAVE"), "valor con = signo");
  EXPECT_EQ(other.TryFetch("Otra", "X"), "1");
  // An entry takes up one line, so a value with a line break is refused instead of being split.
  EXPECT_FALSE(ini.Update("General", "Nota", "dos\nlíneas"));
  EXPECT_TRUE(ini.Remove("Otra"));
  // `other` read this entry successfully just before, so the check also shows that it does not go
  // on answering from an old copy.
  EXPECT_FALSE(other.TryFetch("Otra", "X").has_value());
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_TRUE(entry.path().filename() == "KORU.INI" || entry.path().filename() == "KORU.INI.lock")
        << entry.path();
}

TEST_F(IniClassTest, WindowPlacesAndQueuesRoundTrip) {
  INIClass ini(folder_);
  ini.Init("KORU.INI");
  WindowPlacement saved{10, 20, 300, 200, true};
  ASSERT_TRUE(ini.Update("Koru:SlcEMPn", saved));
  WindowPlacement read;
  // A value that differs from the saved one, so the check for 10 passes only if Fetch really
  // filled in the placement.
  read.x = 99;
  ini.Fetch("Koru:SlcEMPn", read);
  EXPECT_EQ(read.x, 10);
  EXPECT_EQ(read.height, 200);
  EXPECT_TRUE(read.maximized);

  struct Format : FieldGroup {
    Format() : FieldGroup("FMT") {}
    CStringField NAME{this, "NAME", 31};
    LongField WIDTH{this, "WIDTH"};
  } buffer;
  Queue formats(buffer);
  // The rows hold the awkward cases: a bar, a backslash, and an empty name with a zero width,
  // which must still count as a row.
  for (auto [name, width] :
       std::vector<std::pair<std::string, int>>{{"Código|Nombre", 40}, {"a\\b", 7}, {"", 0}}) {
    buffer.NAME = name;
    buffer.WIDTH = width;
    formats.Add();
  }
  ASSERT_TRUE(ini.Update("Formatos", "Lista", formats));
  buffer.NAME = "mío";
  // Both queues share one buffer. Fetch has to pass the rows through it and then restore it, which
  // the check for "mío" proves.
  Queue back(buffer);
  ASSERT_EQ(ini.Fetch("Formatos", "Lista", back), 3u);
  EXPECT_EQ(buffer.NAME.Text(), "mío");  // the buffer keeps its values
  ASSERT_TRUE(back.Get(1));
  EXPECT_EQ(buffer.NAME.Text(), "Código|Nombre");
  EXPECT_EQ(buffer.WIDTH.Number(), 40);
  back.Get(2);
  EXPECT_EQ(buffer.NAME.Text(), "a\\b");

  // A shorter queue leaves no stale rows behind.
  formats.Get(3);
  formats.Delete();
  // Rows are numbered from 1 and deleted from the end, 3 and then 2, so no remaining row changes
  // its number in between. Row 1 is left.
  formats.Get(2);
  formats.Delete();
  ASSERT_TRUE(ini.Update("Formatos", "Lista", formats));
  EXPECT_EQ(ini.Fetch("Formatos", "Lista", back), 1u);
  // The stored rows use numbered keys. If Update only overwrote the first row, the old second one
  // would still be in the file.
  EXPECT_FALSE(ini.TryFetch("Formatos", "Lista_2").has_value());
}

TEST_F(IniClassTest, ConcurrentWritersLoseNothingAndReadersNeverSeeHalfAFile) {
  // Two separate objects share nothing but the file, so they must coordinate through it.
  INIClass first(folder_), second(folder_);
  first.Init("KORU.INI");
  second.Init("KORU.INI");
  // Written before the threads start and never changed afterwards. Any other answer in the reader
  // means that it caught the file missing or incomplete.
  ASSERT_TRUE(first.Update("Fijo", "Valor", "siempre"));
  std::atomic<bool> done{false};
  std::atomic<int> misses{0};
  std::thread reader([&] {
    while (!done)
      if (second.Fetch("Fijo", "Valor") != "siempre") ++misses;
  });
  auto writer = [&](INIClass& ini, const std::string& who) {
    // Each writer fills its own section with 40 entries. If one rewrote the file from a stale
    // copy, entries of the other would vanish and the final loop would find them missing.
    for (int i = 0; i < 40; ++i) ini.Update(who, "E" + std::to_string(i), std::to_string(i));
  };
  std::thread a(writer, std::ref(first), "A"), b(writer, std::ref(second), "B");
  a.join();
  b.join();
  // Set only after both writers have finished, so the reader stays active during all the writing.
  done = true;
  reader.join();
  EXPECT_EQ(misses, 0);
  for (const char* who : {"A", "B"})
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(first.Fetch(who, "E" + std::to_string(i)), std::to_string(i)) << who << i;
}

// --- translator and fuzzy matcher -----------------------------------------

TEST(TranslatorClassTest, TranslatesWholeTextsOfAWindowAndOtherwiseLeavesThem) {
  Session session(nullptr, nullptr);
  // The window is built directly on a hand-made thread and never opened; translation works on its
  // fields alone.
  ThreadContext thread(session, 1);
  Window w(thread, "Novedades");
  Control& list = w.Add(ControlKind::kList, "?List");
  ListColumn column;
  column.heading = "Empleado";
  column.group_heading = "Datos";
  list.columns.push_back(column);
  Control& ok = w.Add(ControlKind::kButton, "?OK");
  ok.text = "&Aceptar";
  ok.tip = "Graba el registro";

  TranslatorClass translator;
  translator.Init();
  EXPECT_EQ(translator.TranslateString("&Aceptar"), "&Aceptar");  // no translations: identity
  translator.AddTranslation("&Aceptar", "&OK");
  translator.AddTranslation("Empleado", "Employee");
  translator.AddTranslation("Graba el registro", "Saves the record");
  translator.AddTranslation("Novedades", "Novelties");
  // Trailing spaces are ignored in the lookup and put back in the result.
  EXPECT_EQ(translator.TranslateString("Empleado  "), "Employee  ");
  // Only a whole text is translated, so the known word inside "Empleados" does not change it.
  EXPECT_EQ(translator.TranslateString("Empleados"), "Empleados");
  translator.TranslateWindow(w);
  EXPECT_EQ(w.title, "Novelties");
  EXPECT_EQ(ok.text, "&OK");
  EXPECT_EQ(ok.tip, "Saves the record");
  EXPECT_EQ(list.columns[0].heading, "Employee");
  // "Datos" has no translation, so it stays as it was even though the heading of the same column
  // was replaced.
  EXPECT_EQ(list.columns[0].group_heading, "Datos");
}

TEST(FuzzyClassTest, ScoresFollowTheOptions) {
  FuzzyClass fuzzy;
  fuzzy.Init();
  fuzzy.SetOption(fuzzy::kIgnoreCase, 1);
  fuzzy.SetOption(fuzzy::kWordOnly, 0);
  // `low` and `high` are inclusive. Equal bounds demand an exact score, while a wider range leaves
  // room for the matcher's weighting to change.
  struct Case {
    const char* query;
    const char* text;
    int low, high;
  };
  for (const Case& c : std::vector<Case>{
           {"novedad", "Grabación de Novedades", 100, 100},  // found inside a word
           {"GRABACIÓN", "Grabación de Novedades", 100, 100},
           {"novedda", "Grabación de Novedades", 60, 90},  // one slip
           {"anticipos", "Grabación de Novedades", 0, 45},
           {"", "Grabación", 0, 0},
           {"x", "", 0, 0},
       }) {
    int score = fuzzy.Match(c.query, c.text);
    EXPECT_GE(score, c.low) << c.query << " / " << c.text;
    EXPECT_LE(score, c.high) << c.query << " / " << c.text;
  }
  fuzzy.SetOption(fuzzy::kIgnoreCase, 0);
  EXPECT_LT(fuzzy.Match("NOVEDAD", "novedad"), 100);
  // Case must be ignored again before the word checks, since "novedades" could not fully match
  // "Novedades" otherwise.
  fuzzy.SetOption(fuzzy::kIgnoreCase, 1);
  fuzzy.SetOption(fuzzy::kWordOnly, 1);
  // "novedad" is only part of the word "Novedades", so it loses the full score it had above. The
  // next query consists of whole words and keeps it.
  EXPECT_LT(fuzzy.Match("novedad", "Grabación de Novedades"), 100);
  EXPECT_EQ(fuzzy.Match("de novedades", "Grabación de Novedades"), 100);
}

// --- resizer and toolbar, through the screen --------------------------------

class WindowPartsTest : public testing::SessionFixture {};

TEST_F(WindowPartsTest, TheResizerPlacesControlsByTheirStrategyOnTheSizedEvent) {
  procedures_.Register("Test:Sized", [this](ThreadContext& thread, const ProcedureArgs&) {
    // Declared before the form that is given it through AddItem, so it outlives the form.
    WindowResizeClass resizer;
    Probe form(
        thread, "Tamaño",
        [&](Probe& p) {
          Window& w = p.window();
          // This is the starting size that later sizes are measured against: 300 by 150 adds 100
          // and 50, or a factor of 1.5 each way.
          w.width = 200;
          w.height = 100;
          auto place = [&](const char* label, int x, int y, int width, int height, int parent = 0) {
            Control& c = w.Add(ControlKind::kButton, label, parent);
            c.x = x, c.y = y, c.width = width, c.height = height;
            return c.id();
          };
          int keep = place("?Keep", 10, 10, 40, 10);
          int list = place("?List", 10, 30, 180, 50);
          int ok = place("?OK", 150, 85, 40, 10);
          int scaled = place("?Scaled", 100, 10, 50, 10);
          int group = place("?Group", 100, 0, 50, 20);
          place("?InGroup", 110, 5, 10, 10, group);
          // Init comes after every control has been placed, because these positions are the ones
          // the resizer must later return to.
          resizer.Init(w, kResizeScale, true, false);
          // ?InGroup gets no strategy of its own below. It moves with its group, from x 110 to
          // 210, and keeps its size.
          resizer.SetParentDefaults();
          resizer.SetStrategy(keep, {});
          // The near edges stay put and the size takes up the whole change: width 180 + 100 = 280,
          // height 50 + 50 = 100.
          resizer.SetStrategy(list, PositionRule::kFixNear, PositionRule::kFixNear, SizeRule::kStretch,
                              SizeRule::kStretch);
          // The distance to the far edges is kept and the size is locked: x 150 + 100 = 250, y 85
          // + 50 = 135.
          resizer.SetStrategy(ok, PositionRule::kFixFar, PositionRule::kFixFar, SizeRule::kLock,
                              SizeRule::kLock);
          // Only the horizontal position follows the far edge, so x goes from 100 to 200 while y
          // stays 0.
          resizer.SetStrategy(group, PositionRule::kFixFar, PositionRule::kFixNear, SizeRule::kLock,
                              SizeRule::kLock);
          (void)scaled;
          p.AddItem(resizer);
        },
        nullptr);
    form.Run();
  });
  Open("Test:Sized");
  auto size = [&](int width, int height) {
    {
      // The form runs on another thread, so its window is changed under the session lock. The
      // block releases the lock before the event is posted, leaving the form's thread free to
      // handle it.
      auto lock = session_->Lock();
      Window* w = session_->OpenWindows().back();
      w->width = width;
      w->height = height;
    }
    // Changing the fields moves nothing by itself; the controls are placed again when this event
    // is handled.
    EXPECT_EQ(screen_->PostWindowEvent(event::kSized), "");
  };
  auto rect = [&](const char* label) {
    Control* c = screen_->Find(label);
    return std::vector<int>{c->x, c->y, c->width, c->height};
  };
  size(300, 150);
  EXPECT_EQ(rect("?Keep"), (std::vector<int>{10, 10, 40, 10}));
  EXPECT_EQ(rect("?List"), (std::vector<int>{10, 30, 280, 100}));
  EXPECT_EQ(rect("?OK"), (std::vector<int>{250, 135, 40, 10}));
  // ?Scaled has no strategy, so the default scaling applies and every value is multiplied by 1.5:
  // 100, 10, 50, 10 becomes 150, 15, 75, 15.
  EXPECT_EQ(rect("?Scaled"), (std::vector<int>{150, 15, 75, 15}));
  EXPECT_EQ(rect("?Group"), (std::vector<int>{200, 0, 50, 20}));
  EXPECT_EQ(rect("?InGroup"), (std::vector<int>{210, 5, 10, 10}));
  // Back to the first size: every control is where it started, with no drift.
  size(137, 91);  // smaller than the minimum: taken as the first size
  EXPECT_EQ(rect("?List"), (std::vector<int>{10, 30, 180, 50}));
  EXPECT_EQ(rect("?Scaled"), (std::vector<int>{100, 10, 50, 10}));
  EXPECT_EQ(rect("?OK"), (std::vector<int>{150, 85, 40, 10}));
  screen_->Press("?Cancel");
}

TEST_F(WindowPartsTest, TheToolbarRoutesActionsToTheCurrentTarget) {
  struct Row : FieldGroup {
    Row() : FieldGroup("Q") {}
    CStringField NAME{this, "NAME", 21};
  };
  // Points at a form local to the procedure, so it may be used only until ?Cancel is pressed.
  Probe* probe = nullptr;
  procedures_.Register("Test:Toolbar", [&](ThreadContext& thread, const ProcedureArgs&) {
    Row row;
    Queue rows(row);
    ToolbarClass toolbar;
    Probe form(
        thread, "Barra",
        [&](Probe& p) {
          Window& w = p.window();
          // Adds one button for each toolbar action, under the label the toolbar gives it. They
          // must exist before toolbar.Init.
          for (size_t i = 0; i < kToolbarActionCount; ++i)
            w.Add(ControlKind::kButton, std::string(ToolbarLabel(static_cast<ToolbarAction>(i))));
          int list = w.Add(ControlKind::kList, "?List").id();
          w[("?List")].queue = &rows;
          int insert = w.Add(ControlKind::kButton, "?Insert").id();
          int remove = w.Add(ControlKind::kButton, "?Delete").id();
          w["?Delete"].LockHidden();  // no right to delete
          int other = w.Add(ControlKind::kList, "?Other").id();
          int help = w.Add(ControlKind::kButton, "?Help").id();
          toolbar.Init(w);
          // The first target added is the current one from the start, so the first presses act on
          // ?List without any row being chosen.
          ToolbarTarget& first = toolbar.AddTarget(list);
          first.SetButton(ToolbarAction::kInsert, insert);
          first.SetButton(ToolbarAction::kDelete, remove);
          first.SetButton(ToolbarAction::kHelp, help);
          // This list has only a help button. Once it is the target, the toolbar's Insert has
          // nothing to press and is disabled.
          toolbar.AddTarget(other).SetButton(ToolbarAction::kHelp, help);
          p.AddItem(toolbar);
          toolbar.DisplayButtons();
          probe = &p;
        },
        nullptr);
    form.Run();
  });
  Open("Test:Toolbar");
  // Scroll actions become field events on the target list, while Insert and Help press the buttons
  // linked to it.
  EXPECT_EQ(screen_->Press("?Toolbar:PageDown"), "");
  EXPECT_EQ(screen_->Press("?Toolbar:Insert"), "");
  EXPECT_EQ(screen_->Press("?Toolbar:Help"), "");
  // The list's own delete button is hidden, so the toolbar's cannot act.
  EXPECT_EQ(screen_->Press("?Toolbar:Delete"), "the control is disabled");
  EXPECT_EQ(screen_->Press("?Toolbar:History"), "the control is disabled");
  // Choosing a row of the other list makes it the target.
  EXPECT_EQ(screen_->SendFieldEvent("?Other", event::kScrollDown), "");
  EXPECT_EQ(screen_->Press("?Toolbar:Top"), "");
  EXPECT_EQ(screen_->Press("?Toolbar:Insert"), "the control is disabled");
  {
    auto lock = session_->Lock();
    // The toolbar's own buttons do not appear, only the events they were turned into, and refused
    // presses leave no entry. "?Other 4" is the scroll sent directly; "?Other 7" is the Top press,
    // which now goes to the new target.
    EXPECT_EQ(probe->trace,
              (std::vector<std::string>{"?List 6", "?Insert 1", "?Help 1", "?Other 4", "?Other 7"}));
  }
  screen_->Press("?Cancel");
}

}  // namespace
}  // namespace koru
