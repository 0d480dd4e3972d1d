// The browser screen: windows go out as JSON with their controls and values,
// the browser's input reaches the window or is refused with its reason, and
// a message box waits for the browser's answer.
#include "host/lib/browser_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "fixtures/test_database.h"
#include "platform/classlib/window_manager.h"

namespace koru {
namespace {

using nlohmann::json;

struct Locals : FieldGroup {
  Locals() : FieldGroup("LOC") {}
  CStringField NOTE{this, "NOTE", 31};
  LongField ROWS{this, "ROWS"};
};

struct Line : FieldGroup {
  Line() : FieldGroup("LIN") {}
  CStringField NAME{this, "NAME", 21};
  LongField LEVEL{this, "LEVEL"};
};

// A note, a two-row tree list, a button that asks a question, a hidden and
// a disabled button.
class NoteForm : public WindowManager {
 public:
  NoteForm(ThreadContext& thread, Locals& locals, std::vector<std::string>& trace)
      : WindowManager(thread, "Notas"), locals_(locals), trace_(trace) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Control& note = w.Add(ControlKind::kEntry, "?LOC:NOTE");
    note.use = &locals_.NOTE;
    note.picture = "@s30";
    note.x = 10, note.y = 20, note.width = 80, note.height = 10;
    Control& list = w.Add(ControlKind::kList, "?List");
    for (const char* name : {"Nómina", "Anticipo"}) {
      line_.NAME = name;
      line_.LEVEL = lines_.Records() + 1;
      lines_.Add();
    }
    list.queue = &lines_;
    ListColumn name;
    name.heading = "Nombre";
    list.columns.push_back(name);
    list.tree = true;
    list.level_field = 1;
    Control& rows = w.Add(ControlKind::kEntry, "?LOC:ROWS");
    rows.use = &locals_.ROWS;
    rows.picture = "@n5";
    w.Add(ControlKind::kButton, "?Ask").text = "Preguntar";
    w.Add(ControlKind::kButton, "?Hidden").SetHidden(true);
    w.Add(ControlKind::kButton, "?Disabled").SetDisabled(true);
    w.AddAlert(key::kAltF12);
    w.AddAlert(key::kCtrl + 'H');
    w.Open();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    const Control* c = window().Get(field());
    trace_.push_back("accepted " + c->label());
    if (c->label() == "?Ask") {
      MessageButton b =
          Message("¿Continuar?", "Atención", MessageIcon::kQuestion, kButtonYes | kButtonNo, kButtonNo);
      trace_.push_back(std::string("answer ") + ButtonName(b));
    }
    return WindowManager::TakeAccepted();
  }

 private:
  Locals& locals_;
  std::vector<std::string>& trace_;
  Line line_;
  Queue lines_{line_};
};

class BrowserScreenTest : public ::testing::Test {
 protected:
  BrowserScreenTest() {
    auto screen = std::make_unique<BrowserScreen>();
    screen_ = screen.get();
    screen_->SetSender([this](std::string text) {
      std::lock_guard<std::mutex> lock(sent_mutex_);
      sent_.push_back(json::parse(text));
    });
    std::string location = db_.location();
    session_ = std::make_unique<Session>(
        std::move(screen), [location](std::string* error) { return koru::Connect(location, error); });
    screen_->Attach(*session_);
  }
  ~BrowserScreenTest() override { session_.reset(); }

  void OpenForm() {
    session_->Start([this](ThreadContext& thread) {
      NoteForm form(thread, locals_, trace_);
      form.Run();
    });
    ASSERT_TRUE(session_->WaitIdle(10000));
  }

  // The newest text of `type` sent so far.
  json Last(const std::string& type) {
    std::lock_guard<std::mutex> lock(sent_mutex_);
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
      if ((*it)["type"] == type) return *it;
    return json();
  }

  int WindowId() { return Last("window")["window"]["id"].get<int>(); }

  // Control `label` of the newest window text.
  json ControlOf(const std::string& label) {
    json window = Last("window");
    for (const json& c : window["window"]["controls"])
      if (c["label"] == label) return c;
    return json();
  }

  std::string Send(json message) {
    std::string refused = screen_->HandleInbound(message.dump());
    EXPECT_TRUE(session_->WaitIdle(10000));
    return refused;
  }

  json Accept(const std::string& label, std::optional<std::string> text = std::nullopt) {
    json m = {{"type", "accept"}, {"window", WindowId()}, {"control", ControlOf(label)["id"]}, {"csrf", "x"}};
    m["text"] = text ? json(*text) : json(nullptr);
    return m;
  }

  testing::TestDatabase db_;
  Locals locals_;
  std::vector<std::string> trace_;
  BrowserScreen* screen_ = nullptr;
  std::unique_ptr<Session> session_;
  std::mutex sent_mutex_;
  std::vector<json> sent_;
};

TEST_F(BrowserScreenTest, WindowTextCarriesControlsValuesAndRows) {
  locals_.NOTE = "hola";
  OpenForm();
  json w = Last("window")["window"];
  EXPECT_EQ(w["title"], "Notas");
  // The alert keys, so that the browser sends only keys the window takes.
  EXPECT_EQ(w["alerts"], json::parse("[1147, 584]"));
  json note = ControlOf("?LOC:NOTE");
  EXPECT_EQ(note["kind"], "entry");
  EXPECT_EQ(note["value"], "hola");
  EXPECT_EQ(note["picture"], "@s30");
  EXPECT_EQ(note["x"], 10);
  EXPECT_EQ(note["w"], 80);
  EXPECT_EQ(ControlOf("?Hidden")["hidden"], true);
  EXPECT_EQ(ControlOf("?Disabled")["disabled"], true);
  EXPECT_EQ(ControlOf("?Ask")["text"], "Preguntar");
  json list = ControlOf("?List");
  EXPECT_EQ(list["columns"][0]["heading"], "Nombre");
  EXPECT_EQ(list["rows"], json::parse(R"([["Nómina"],["Anticipo"]])"));
  EXPECT_EQ(list["tree"], true);
  EXPECT_EQ(list["levels"], json::parse("[1,2]"));

  // Typed text reaches the field and the window goes out again with it.
  EXPECT_EQ(Send(Accept("?LOC:NOTE", "adiós")), "");
  EXPECT_EQ(locals_.NOTE.value(), "adiós");
  EXPECT_EQ(trace_.back(), "accepted ?LOC:NOTE");
  EXPECT_EQ(ControlOf("?LOC:NOTE")["value"], "adiós");
  EXPECT_EQ(
      Send({{"type", "select"}, {"window", WindowId()}, {"control", ControlOf("?List")["id"]}, {"row", 2}}),
      "");
  EXPECT_EQ(ControlOf("?List")["selected_row"], 2);

  // Closing sends the window's close.
  const int id = WindowId();
  EXPECT_EQ(Send({{"type", "window_event"}, {"window", id}, {"event", event::kCloseWindow}}), "");
  EXPECT_EQ(Last("close")["window"], id);
}

TEST_F(BrowserScreenTest, RefusedInputIsAnsweredAndSentAsError) {
  OpenForm();
  const int id = WindowId();
  struct Case {
    json message;
    std::string reason_part;
  } cases[] = {
      {Accept("?Hidden"), "hidden"},
      {Accept("?Disabled"), "disabled"},
      {{{"type", "accept"}, {"window", id + 100}, {"control", 1}}, "no such window"},
      {{{"type", "accept"}, {"window", id}, {"control", 99}}, "no such control"},
      {{{"type", "select"}, {"window", id}, {"control", ControlOf("?List")["id"]}, {"row", 7}},
       "no such row"},
      {{{"type", "key"}, {"window", id}, {"control", 0}, {"keycode", key::kF9}}, "key"},
      {{{"type", "dance"}, {"window", id}}, "unknown message type"},
      {{{"type", "accept"}, {"window", "uno"}, {"control", 1}}, "'window'"},
      {{{"type", "answer"}, {"thread", 1}, {"button", "Yes"}}, "no message"},
  };
  for (const Case& c : cases) {
    std::string refused = Send(c.message);
    EXPECT_NE(refused.find(c.reason_part), std::string::npos) << c.message.dump() << " -> " << refused;
    EXPECT_EQ(Last("error")["text"], refused);
  }
  for (const char* text : {"{not json", "[1,2]", "", "{\"window\":1}"}) {
    EXPECT_NE(screen_->HandleInbound(text), "") << text;
  }
  EXPECT_TRUE(trace_.empty());
}

TEST_F(BrowserScreenTest, ARefusedFieldIsSentBackAsTheWindowHoldsIt) {
  OpenForm();
  EXPECT_EQ(Send(Accept("?LOC:ROWS", "12")), "");
  const size_t before = [&] {
    std::lock_guard<std::mutex> lock(sent_mutex_);
    return sent_.size();
  }();
  // Text the picture cannot read: the window goes out again with the field
  // as it was, then the error names the field, so that the browser can take
  // the clerk back to it.
  const json rows = ControlOf("?LOC:ROWS");
  EXPECT_NE(Send(Accept("?LOC:ROWS", "doce")), "");
  std::vector<json> after;
  {
    std::lock_guard<std::mutex> lock(sent_mutex_);
    after.assign(sent_.begin() + static_cast<long>(before), sent_.end());
  }
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]["type"], "window");
  EXPECT_EQ(ControlOf("?LOC:ROWS")["value"], rows["value"]);
  EXPECT_EQ(after[1]["type"], "error");
  EXPECT_EQ(after[1]["window"], WindowId());
  EXPECT_EQ(after[1]["control"], rows["id"]);
  EXPECT_EQ(locals_.ROWS.value(), 12);
  EXPECT_EQ(trace_, std::vector<std::string>{"accepted ?LOC:ROWS"});
  // A refusal that is no field's (a hidden button) names none.
  EXPECT_NE(Send(Accept("?Hidden")), "");
  EXPECT_FALSE(Last("error").contains("control"));
}

TEST_F(BrowserScreenTest, MessageWaitsForTheBrowsersAnswer) {
  OpenForm();
  EXPECT_EQ(Send(Accept("?Ask")), "");
  json message = Last("message");
  ASSERT_FALSE(message.is_null());
  EXPECT_EQ(message["text"], "¿Continuar?");
  EXPECT_EQ(message["icon"], "question");
  EXPECT_EQ(message["buttons"], json::parse(R"(["Yes","No"])"));
  EXPECT_EQ(message["default"], "No");
  EXPECT_EQ(trace_.back(), "accepted ?Ask");  // still waiting

  const int thread = message["thread"].get<int>();
  EXPECT_NE(Send({{"type", "answer"}, {"thread", thread}, {"button", "Retry"}}), "");
  EXPECT_EQ(Send({{"type", "answer"}, {"thread", thread}, {"button", "Yes"}}), "");
  EXPECT_EQ(trace_.back(), "answer Yes");
  // The procedure went on: the window takes input again.
  EXPECT_EQ(Send(Accept("?LOC:NOTE", "sigue")), "");
  EXPECT_EQ(locals_.NOTE.value(), "sigue");
}

TEST_F(BrowserScreenTest, EndingTheSessionReleasesAWaitingMessage) {
  OpenForm();
  EXPECT_EQ(Send(Accept("?Ask")), "");
  ASSERT_FALSE(Last("message").is_null());
  session_.reset();  // must not hang
  EXPECT_EQ(trace_.back(), "answer No");
}

// A list of `rows` numbered rows, and a button that counts in the note as a
// long run does: a change and a yield per step.
class LongListForm : public WindowManager {
 public:
  LongListForm(ThreadContext& thread, Locals& locals, size_t rows)
      : WindowManager(thread, "Lista larga"), locals_(locals), rows_(rows) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Control& list = w.Add(ControlKind::kList, "?List");
    for (size_t i = 1; i <= rows_; ++i) {
      line_.NAME = "fila " + std::to_string(i);
      lines_.Add();
    }
    list.queue = &lines_;
    list.columns.push_back(ListColumn{});
    Control& note = w.Add(ControlKind::kEntry, "?LOC:ROWS");
    note.use = &locals_.ROWS;
    note.picture = "@n5";
    w.Add(ControlKind::kButton, "?Run").text = "Contar";
    w.Open();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    if (window().Get(field())->label() == "?Run") {
      for (int i = 1; i <= 150; ++i) {
        locals_.ROWS = i;
        window().Display();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        thread().session().Yield(thread());
      }
    }
    return WindowManager::TakeAccepted();
  }

 private:
  Locals& locals_;
  size_t rows_;
  Line line_;
  Queue lines_{line_};
};

class BrowserScreenLongListTest : public BrowserScreenTest {
 protected:
  void OpenList(size_t rows) {
    session_->Start([this, rows](ThreadContext& thread) {
      LongListForm form(thread, locals_, rows);
      form.Run();
    });
    ASSERT_TRUE(session_->WaitIdle(10000));
  }

  size_t WindowTexts() {
    std::lock_guard<std::mutex> lock(sent_mutex_);
    return static_cast<size_t>(
        std::count_if(sent_.begin(), sent_.end(), [](const json& j) { return j["type"] == "window"; }));
  }

  // Waits until `ready` holds, for a throttled update sent later.
  bool Eventually(const std::function<bool()>& ready) {
    for (int i = 0; i < 500 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ready();
  }

  // The list as the window text after the `before`th one shows it.
  json ListAfterUpdate(size_t before) {
    EXPECT_TRUE(Eventually([&] { return WindowTexts() > before; }));
    return ControlOf("?List");
  }

  // Asks for the page at `first`; answers the window texts sent before.
  size_t Rows(json first) {
    const size_t before = WindowTexts();
    EXPECT_EQ(Send({{"type", "rows"},
                    {"window", WindowId()},
                    {"control", ControlOf("?List")["id"]},
                    {"first", first}}),
              "");
    return before;
  }
};

// A long list goes out a page at a time with its count; the browser asks
// for the page it scrolls to, and a selection outside the page moves it.
TEST_F(BrowserScreenLongListTest, ALongListGoesOutAPageAtATime) {
  OpenList(5000);
  json list = ControlOf("?List");
  EXPECT_EQ(list["row_count"], 5000);
  EXPECT_EQ(list["first_row"], 1);
  ASSERT_EQ(list["rows"].size(), BrowserScreen::kListPageRows);
  EXPECT_EQ(list["rows"][0][0], "fila 1");

  const size_t last_first = 5000 - BrowserScreen::kListPageRows + 1;
  const struct {
    json first;
    size_t shown_first;
  } asks[] = {{2500, 2500}, {1, 1}, {99999, last_first}, {0, 1}, {-5, 1}, {4950, last_first}};
  for (const auto& ask : asks) {
    SCOPED_TRACE(ask.first.dump());
    list = ListAfterUpdate(Rows(ask.first));
    EXPECT_EQ(list["first_row"], ask.shown_first);
    EXPECT_EQ(list["rows"].size(), BrowserScreen::kListPageRows);
    EXPECT_EQ(list["rows"][0][0], "fila " + std::to_string(ask.shown_first));
    EXPECT_EQ(list["row_count"], 5000);
  }

  // The clerk picks a row far below: the page follows the selection.
  size_t before = WindowTexts();
  EXPECT_EQ(Send({{"type", "select"}, {"window", WindowId()}, {"control", list["id"]}, {"row", 4000}}), "");
  list = ListAfterUpdate(before);
  EXPECT_EQ(list["selected_row"], 4000);
  EXPECT_EQ(list["first_row"], 4000 - BrowserScreen::kListPageRows / 4);
  // Scrolling away keeps the selection but shows the rows asked for.
  list = ListAfterUpdate(Rows(101));
  EXPECT_EQ(list["first_row"], 101);
  EXPECT_EQ(list["selected_row"], 4000);

  // Only a list can be paged.
  EXPECT_NE(Send({{"type", "rows"},
                  {"window", WindowId()},
                  {"control", ControlOf("?LOC:ROWS")["id"]},
                  {"first", 1}}),
            "");
  EXPECT_NE(Send({{"type", "rows"}, {"window", WindowId() + 50}, {"control", list["id"]}, {"first", 1}}), "");
  EXPECT_NE(Send({{"type", "rows"}, {"window", WindowId()}, {"control", list["id"]}}), "");
}

TEST_F(BrowserScreenLongListTest, AShortListGoesWhole) {
  OpenList(BrowserScreen::kListPageRows);
  json list = ControlOf("?List");
  EXPECT_EQ(list["rows"].size(), BrowserScreen::kListPageRows);
  EXPECT_EQ(list["row_count"], BrowserScreen::kListPageRows);
  EXPECT_EQ(list["first_row"], 1);
}

// A run that changes its window at every step sends about ten texts a
// second, and the window's last state always goes out.
TEST_F(BrowserScreenLongListTest, ARunsUpdatesAreCoalesced) {
  OpenList(10);
  std::this_thread::sleep_for(BrowserScreen::kUpdateInterval * BrowserScreen::kUpdateBurst);
  const size_t before = WindowTexts();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Send(Accept("?Run")), "");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(Eventually([&] { return ControlOf("?LOC:ROWS")["value"] == "  150"; }));
  const size_t sent = WindowTexts() - before;
  const size_t allowed =
      BrowserScreen::kUpdateBurst + 2 + static_cast<size_t>(took / BrowserScreen::kUpdateInterval);
  EXPECT_LE(sent, allowed) << "in " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms";
  EXPECT_GE(sent, 2u);
  EXPECT_EQ(ControlOf("?LOC:ROWS")["value"], "  150");
  EXPECT_EQ(locals_.ROWS.value(), 150);
}

// Text a procedure puts on the clipboard goes to the clerk's browser, after
// the window state it belongs with.
TEST_F(BrowserScreenTest, ClipboardTextGoesToTheBrowser) {
  OpenForm();
  screen_->SetClipboard("SELECT * FROM NVN WHERE NVN.ENVIO = '02'");
  EXPECT_EQ(Last("clipboard")["text"], "SELECT * FROM NVN WHERE NVN.ENVIO = '02'");
  EXPECT_EQ(screen_->Clipboard(), "SELECT * FROM NVN WHERE NVN.ENVIO = '02'");
}

TEST(BrowserScreenFiles, OpenFileSendsItsUrlFromTheOutputFolder) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("koru-browser-" + std::to_string(::getpid()));
  fs::create_directories(folder / "listados");
  std::ofstream(folder / "listados" / "año 1.pdf") << "%PDF";
  fs::path outside = folder.parent_path() / ("koru-outside-" + std::to_string(::getpid()) + ".csv");
  std::ofstream(outside) << "a;b";

  BrowserScreen screen;
  std::vector<json> sent;
  screen.SetSender([&](std::string text) { sent.push_back(json::parse(text)); });
  screen.SetOutputFolder(folder);
  ASSERT_TRUE(screen.OpenFile((folder / "listados" / "año 1.pdf").string()));
  EXPECT_EQ(sent.back()["url"], "/files/listados/a%C3%B1o%201.pdf");
  EXPECT_EQ(sent.back()["inline"], true);
  // A file from elsewhere is copied in, and downloaded.
  ASSERT_TRUE(screen.OpenFile(outside.string()));
  EXPECT_EQ(sent.back()["url"], "/files/" + outside.filename().string());
  EXPECT_EQ(sent.back()["inline"], false);
  EXPECT_TRUE(fs::exists(folder / outside.filename()));
  EXPECT_FALSE(screen.OpenFile((folder / "missing.pdf").string()));

  fs::remove_all(folder);
  fs::remove(outside);
}

// A photo path from the database becomes a URL only when it names an image
// file inside the photo folder once symlinks and ".." are resolved.
TEST(BrowserScreenPhotos, OnlyImagesInsideThePhotoFolderGetAUrl) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("koru-photos-" + std::to_string(::getpid()));
  const fs::path photos = root / "fotos";
  fs::create_directories(photos / "planta");
  std::ofstream(photos / "planta" / "1001 Ana.jpg") << "jpeg";
  std::ofstream(photos / "notas.html") << "<script>";
  std::ofstream(root / "secreto.png") << "png";
  fs::create_symlink(root / "secreto.png", photos / "enlace.png");
  fs::create_directories(photos / "dentro");
  fs::create_symlink(photos / "planta" / "1001 Ana.jpg", photos / "dentro" / "ana.jpg");

  const std::string inside = (photos / "planta" / "1001 Ana.jpg").string();
  const struct {
    fs::path folder;
    std::string text;
    std::string url;
  } cases[] = {
      {photos, "planta/1001 Ana.jpg", "/photos/planta/1001%20Ana.jpg"},
      {photos, inside, "/photos/planta/1001%20Ana.jpg"},
      {photos, "planta/../planta/1001 Ana.jpg", "/photos/planta/1001%20Ana.jpg"},
      {photos, "dentro/ana.jpg", "/photos/planta/1001%20Ana.jpg"},  // a link that stays inside
      {photos, "../secreto.png", ""},
      {photos, (root / "secreto.png").string(), ""},
      {photos, "enlace.png", ""},  // a link that leads out
      {photos, "notas.html", ""},  // not an image
      {photos, "planta", ""},
      {photos, "falta.jpg", ""},
      {photos, "", ""},
      {photos, "/etc/passwd", ""},
      {photos, std::string("planta/1001 Ana.jpg\0.txt", 24), ""},
      {fs::path(), inside, ""},  // no photo folder: no photo at all
      {root / "no-such-folder", inside, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.string() + " | " + c.text);
    EXPECT_EQ(BrowserScreen::PhotoUrl(c.folder, c.text), c.url);
  }
  fs::remove_all(root);
}

// An image the module drew in the clerk's own folder (a report page) is
// served from /files/, which answers only the clerk's session; the same
// checks keep anything else out.
TEST(BrowserScreenPhotos, ImagesInsideTheOutputFolderGetAFilesUrl) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("koru-output-" + std::to_string(::getpid()));
  const fs::path output = root / "clerk";
  fs::create_directories(output / "preview-a");
  std::ofstream(output / "preview-a" / "page001-100.png") << "png";
  std::ofstream(output / "informe.pdf") << "pdf";
  std::ofstream(root / "other.png") << "png";
  const struct {
    std::string text;
    std::string url;
  } cases[] = {
      {(output / "preview-a" / "page001-100.png").string(), "/files/preview-a/page001-100.png"},
      {(output / "informe.pdf").string(), ""},
      {(root / "other.png").string(), ""},
      {(output / ".." / "other.png").string(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BrowserScreen::OutputImageUrl(output, c.text), c.url);
  }
  EXPECT_EQ(BrowserScreen::OutputImageUrl(fs::path(), (root / "other.png").string()), "");
  fs::remove_all(root);
}

}  // namespace
}  // namespace koru
