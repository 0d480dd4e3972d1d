/*
 * Sends a session's windows to a browser as JSON text and turns the browser's JSON messages back
 * into window input. Outgoing window text is built by Render and paced by Update, which sends it
 * or leaves the newest text for the FlushLoop thread; other messages first push out what waits, so
 * earlier window changes arrive before them. Incoming text enters at HandleInbound, is checked
 * against a table of field types, and reaches DeliverTo, ShowRows or Answer. Message boxes pass
 * through pending_: ShowMessage registers, AwaitAnswer blocks, Answer or Cancel wakes it. Locks
 * nest in the order session lock, updates_mutex_, sender_mutex_; mutex_ is released before another
 * is taken.
 */
#include "host/lib/browser_screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "frame/voxu_mnu.h"
#include "platform/classlib/edit_class.h"

namespace koru {
namespace {

using nlohmann::json;

// Invalid UTF-8 (a stray byte in a record) is shown as U+FFFD rather than
// failing the whole window.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kQuestion:
      return "question";
    case MessageIcon::kExclamation:
      return "exclamation";
    case MessageIcon::kInformation:
      return "information";
    case MessageIcon::kStop:
      return "stop";
    case MessageIcon::kNone:
      break;
  }
  return "none";
}

const char* AlignmentName(Alignment a) {
  switch (a) {
    case Alignment::kRight:
      return "right";
    case Alignment::kCenter:
      return "center";
    case Alignment::kDecimal:
      return "decimal";
    case Alignment::kLeft:
      break;
  }
  return "left";
}

std::string UrlPath(std::string_view path);

// The rows of list `c` that go out: the first and how many. A short list
// goes whole; a long one a page at a time, the page the browser last asked
// for unless the selected row changed to one outside it.
std::pair<size_t, size_t> PageOf(const Window& w, const Control& c, BrowserScreen::ListViews* views) {
  constexpr size_t kPage = BrowserScreen::kListPageRows;
  const size_t count = c.RowCount();
  // A list that fits in one page leaves no entry in the views, and an empty one gives {1, 0}.
  if (count <= kPage) return {1, count};
  BrowserScreen::ListView unseen;
  // Looking up the key creates the entry of a list seen for the first time. Without views a
  // throwaway view stands in, so nothing is remembered between calls.
  BrowserScreen::ListView& view = views ? (*views)[{w.id(), c.id()}] : unseen;
  const size_t selected = c.selected_row;
  // Acts when the selection has changed since the last page, so a page the clerk scrolled to stays
  // even though the selected row lies outside it. If a page were 100 rows, selecting row 250 while
  // rows 1 to 100 show gives 250 - 25 = 225 as the first row; selecting row 20 from a later page
  // gives 1. A selected row of 0 moves nothing.
  if (!views || selected != view.selected) {
    // The selected row shows a quarter of a page below the top.
    if (selected >= 1 && selected <= count && (selected < view.first || selected >= view.first + kPage))
      view.first = selected > kPage / 4 ? selected - kPage / 4 : 1;
    view.selected = selected;
  }
  // The list may have shrunk, or the browser may have asked for rows past its end. With 260 rows
  // and a page of 100 the first row is held between 1 and 161, so a full page goes out. The early
  // return above guarantees count > kPage, which keeps the upper bound from falling below the
  // lower one.
  view.first = std::clamp<size_t>(view.first, 1, count - kPage + 1);
  return {view.first, kPage};
}

// Builds the object of one control: the properties common to all kinds, then the keys that belong
// to some kinds. Reading a long list can move its page in the views, so a caller that passes the
// shared views must hold updates_mutex_.
json ControlJson(const Window& w, const Control& c, const std::filesystem::path& photos,
                 BrowserScreen::ListViews* views, const std::filesystem::path& output) {
  json j = {
      {"id", c.id()},
      {"kind", ControlKindName(c.kind())},
      {"label", c.label()},
      {"parent", c.parent()},
      {"text", c.text},
      {"tip", c.tip},
      {"icon", c.icon},
      {"value", c.value_text},
      {"picture", c.picture},
      {"hidden", !w.Visible(c)},
      {"disabled", !w.Usable(c)},
      {"required", c.required},
      {"readonly", c.read_only},
      {"x", c.x},
      {"y", c.y},
      {"w", c.width},
      {"h", c.height},
      {"choices", c.choices},
      {"selected_tab", c.selected_tab},
      {"progress", c.progress},
      {"progress_low", c.progress_low},
      {"progress_high", c.progress_high},
  };
  // A check box is ticked when its value is its true value; a radio is
  // chosen when its option's value is the radio's own value.
  if (c.kind() == ControlKind::kCheck || c.kind() == ControlKind::kRadio) {
    j["true_value"] = c.true_value;
    j["false_value"] = c.false_value;
  }
  if (c.cell.list != 0) j["cell"] = {{"list", c.cell.list}, {"row", c.cell.row}, {"column", c.cell.column}};
  if (c.kind() == ControlKind::kImage) {
    // A photo of the photo folder, else an image the module drew in the
    // clerk's own folder (a report page), which shows at its own size.
    std::string url = BrowserScreen::PhotoUrl(photos, c.text);
    if (url.empty()) {
      url = BrowserScreen::OutputImageUrl(output, c.text);
      if (!url.empty()) {
        j["page"] = true;
        j["text"] = "";  // the server's path of the image stays on the server
      }
    }
    // An image found in neither folder keeps its text and goes out with an empty url.
    j["url"] = url;
  }
  // A menu or item of the toolkit's own (the window list, arranging the
  // windows, the clipboard) is carried out by the browser.
  if (c.kind() == ControlKind::kMenu || c.kind() == ControlKind::kItem) {
    auto action = c.numbered.find(kStandardActionProperty);
    if (action != c.numbered.end()) j["action"] = std::atoi(action->second.c_str());
  }
  if (c.kind() == ControlKind::kList || c.kind() == ControlKind::kDropList ||
      c.kind() == ControlKind::kCombo) {
    json columns = json::array();
    for (const ListColumn& col : c.columns) {
      columns.push_back({{"heading", col.heading},
                         {"group", col.group_heading},
                         {"width", col.width},
                         {"align", AlignmentName(col.alignment)}});
    }
    json rows = json::array();
    json levels = json::array();
    // Rows are numbered from 1, so the loop covers first to first + shown - 1 and is not entered
    // for an empty list.
    const auto [first, shown] = PageOf(w, c, views);
    for (size_t r = first; r < first + shown; ++r) {
      rows.push_back(c.RowCells(r));
      if (c.tree) {
        // The levels run parallel to the rows, one entry for each row sent; a row without the
        // level field counts as level 1.
        const std::vector<Value>& values = c.queue->RowValues(r);
        levels.push_back(
            c.level_field < values.size() ? static_cast<int>(ValueToNumber(values[c.level_field])) : 1);
      }
    }
    j["columns"] = std::move(columns);
    j["rows"] = std::move(rows);
    // The rows hold just the page while row_count covers the whole list, so the browser needs
    // first_row to number them: with first_row 225, the first row in the array is row 225 of the
    // list.
    j["first_row"] = first;
    j["row_count"] = c.RowCount();
    j["selected_row"] = c.selected_row;
    j["tree"] = c.tree;
    if (c.tree) j["levels"] = std::move(levels);
  }
  return j;
}

// Lower case lets "A.PDF" match ".pdf" in the lists below; a name without an extension gives an
// empty string, which matches neither list.
std::string LowerExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return ext;
}

// The file kinds a browser shows in a tab of its own; others are downloaded.
bool ShownInline(const std::filesystem::path& path) {
  const std::string ext = LowerExtension(path);
  static constexpr std::array<std::string_view, 7> kInline = {".pdf", ".html", ".htm", ".txt",
                                                              ".png", ".jpg",  ".jpeg"};
  return std::find(kInline.begin(), kInline.end(), ext) != kInline.end();
}

// The image kinds a photo may be.
bool IsPhotoFile(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 6> kPhotos = {".jpg", ".jpeg", ".png",
                                                              ".gif", ".bmp",  ".webp"};
  const std::string ext = LowerExtension(path);
  return std::find(kPhotos.begin(), kPhotos.end(), ext) != kPhotos.end();
}

// Percent-encodes every byte of a path but the unreserved ones and '/'.
std::string UrlPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned because a negative value would be invalid for isalnum and
  // would index outside kHex.
  for (unsigned char ch : path) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~' || ch == '/') {
      out.push_back(static_cast<char>(ch));
    } else {
      out.push_back('%');
      // The high four bits come first, then the low four: a space, 0x20, becomes %20, and the two
      // UTF-8 bytes C3 B1 become %C3%B1.
      out.push_back(kHex[ch >> 4]);
      out.push_back(kHex[ch & 15]);
    }
  }
  return out;
}

// The JSON type a field of a browser message must have.
enum class Expect { kInt, kString, kBool, kStringOrNull };
struct FieldRule {
  std::string_view name;
  Expect expect;
  bool required;
};
// The rule for one message kind, looked up by the text of the message's "type". A kind that needs
// a fifth field needs a larger array here.
struct MessageRule {
  std::string_view type;
  std::array<FieldRule, 4> fields;  // unused slots have an empty name
};

// Every field a message kind reads, with the type it must have: a message is
// checked against its rule before any field is read.
constexpr std::array<MessageRule, 7> kMessageRules = {{
    {"answer", {{{"thread", Expect::kInt, true}, {"button", Expect::kString, true}}}},
    {"accept",
     {{{"window", Expect::kInt, true},
       {"control", Expect::kInt, true},
       {"text", Expect::kStringOrNull, false}}}},
    {"select",
     {{{"window", Expect::kInt, true},
       {"control", Expect::kInt, true},
       {"row", Expect::kInt, true},
       {"double", Expect::kBool, false}}}},
    {"tab", {{{"window", Expect::kInt, true}, {"sheet", Expect::kInt, true}, {"tab", Expect::kInt, true}}}},
    {"key",
     {{{"window", Expect::kInt, true}, {"control", Expect::kInt, true}, {"keycode", Expect::kInt, true}}}},
    {"field",
     {{{"window", Expect::kInt, true},
       {"control", Expect::kInt, true},
       {"event", Expect::kInt, true},
       {"keycode", Expect::kInt, false}}}},
    {"window_event", {{{"window", Expect::kInt, true}, {"event", Expect::kInt, true}}}},
}};

// True for a JSON integer that fits an int. The unsigned case is tested first because a value
// above the int64_t range would change when read as signed. So 2147483647 passes, 2147483648 does
// not, and 1.0 does not either, since JSON numbers with a fraction part are stored as floating
// point.
bool IsInt(const json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
  if (!value.is_number_integer()) return false;
  const int64_t n = value.get<int64_t>();
  return n >= INT_MIN && n <= INT_MAX;
}

bool Matches(const json& value, Expect expect) {
  switch (expect) {
    case Expect::kInt:
      return IsInt(value);
    case Expect::kString:
      return value.is_string();
    case Expect::kBool:
      return value.is_boolean();
    case Expect::kStringOrNull:
      return value.is_string() || value.is_null();
  }
  return false;
}

const char* ExpectName(Expect expect) {
  switch (expect) {
    case Expect::kInt:
      return "an integer";
    case Expect::kString:
      return "a string";
    case Expect::kBool:
      return "true or false";
    case Expect::kStringOrNull:
      return "a string or null";
  }
  return "";
}

// Why message `m` of kind `type` does not keep to its rule; "" when it does,
// and also "" for a kind with no rule (refused later as unknown).
std::string BreaksRule(const std::string& type, const json& m) {
  for (const MessageRule& rule : kMessageRules) {
    if (rule.type != type) continue;
    // Walks the rule's fields rather than the message's, so extra fields in a message are ignored.
    for (const FieldRule& field : rule.fields) {
      if (field.name.empty()) continue;
      auto it = m.find(field.name);
      if (it == m.end()) {
        // An absent optional field passes; a present one must still have the right type, as the
        // check below applies to both.
        if (field.required) return "the message has no '" + std::string(field.name) + "'";
        continue;
      }
      if (!Matches(*it, field.expect))
        return "the field '" + std::string(field.name) + "' must be " + ExpectName(field.expect);
    }
  }
  return "";
}

// A field already checked by BreaksRule; nullopt when it is absent.
std::optional<int> IntOf(const json& message, const char* key) {
  auto it = message.find(key);
  if (it == message.end() || !IsInt(*it)) return std::nullopt;
  return it->get<int>();
}

// The input of one browser message for window `w` (lock held).
std::string DeliverTo(Window& w, const std::string& type, const json& m) {
  // Handled before the control lookup because a window event carries no control. Field events are
  // turned away here, since they would need one.
  if (type == "window_event") {
    auto e = IntOf(m, "event");
    if (!e || event::IsFieldEvent(*e)) return "a window event needs a window event number";
    return w.DeliverWindowEvent(*e);
  }
  // A tab message names its sheet where the other kinds name a control; both end up as the control
  // the input is delivered to.
  auto control = IntOf(m, type == "tab" ? "sheet" : "control");
  if (!control) return "the message names no control";
  if (type == "accept") {
    // Absent or null text stays nullopt, which is distinct from an empty string: the first says
    // nothing was typed, the second that the field was emptied.
    std::optional<std::string> text;
    if (auto it = m.find("text"); it != m.end() && !it->is_null()) {
      if (!it->is_string()) return "the text is not a string";
      text = it->get<std::string>();
    }
    // A radio is accepted as its option taking the radio's value.
    Control* c = w.Get(*control);
    if (c && c->kind() == ControlKind::kRadio) {
      Control* option = w.Get(c->parent());
      if (option && option->kind() == ControlKind::kOption) {
        // The input is delivered to the parent option, so the radio's own hidden or disabled state
        // has to be tested here; the delivery is given the option's id and not the radio's.
        if (!w.Usable(*c)) return w.Visible(*c) ? "the control is disabled" : "the control is hidden";
        return w.DeliverAccepted(option->id(), c->true_value);
      }
    }
    return w.DeliverAccepted(*control, std::move(text));
  }
  if (type == "select") {
    auto row = IntOf(m, "row");
    // Row 0 passes, but a negative row must be stopped before the cast to size_t would make it a
    // huge number.
    if (!row || *row < 0) return "the message names no row";
    std::string refused = w.DeliverNewSelection(*control, static_cast<size_t>(*row));
    // A double click is a selection followed by an acceptance. When the selection is refused, the
    // acceptance is not delivered, so it cannot act on a row that was not selected.
    if (!refused.empty()) return refused;
    if (auto twice = m.find("double"); twice != m.end() && twice->get<bool>())
      return w.DeliverAccepted(*control);
    return "";
  }
  if (type == "tab") {
    auto tab = IntOf(m, "tab");
    if (!tab) return "the message names no tab";
    return w.DeliverTab(*control, *tab);
  }
  if (type == "key") {
    auto keycode = IntOf(m, "keycode");
    if (!keycode) return "the message names no key";
    return w.DeliverKey(*keycode, *control);
  }
  if (type == "field") {
    auto e = IntOf(m, "event");
    // Accepted and new selection have message kinds of their own, "accept" and "select", which
    // carry the text or the row that this kind has no field for.
    if (!e || !event::IsFieldEvent(*e) || *e == event::kAccepted || *e == event::kNewSelection)
      return "a field event needs a field event number other than accepted or new selection";
    return w.DeliverFieldEvent(*control, *e, IntOf(m, "keycode").value_or(0));
  }
  return "unknown message type '" + type + "'";
}

// The alert keys of the window that a browser can send: function keys,
// Insert, Delete and Esc with any modifiers, and letters and digits with
// Ctrl or Alt. The browser sends only these and leaves other keys to typing.
json AlertKeys(const Window& w) {
  std::vector<int> keys;
  for (int k = key::kF1; k <= key::kF12; ++k) keys.push_back(k);
  // Tab, Enter and the up and down arrows: the keys of a list's row editor.
  for (int k :
       {key::kInsert, key::kDelete, key::kEsc, key::kTab, key::kEnter, edit_key::kUp, edit_key::kDown})
    keys.push_back(k);
  std::vector<int> typed;
  for (int k = 'A'; k <= 'Z'; ++k) typed.push_back(k);
  for (int k = '0'; k <= '9'; ++k) typed.push_back(k);
  json out = json::array();
  for (int shift : {0, key::kShift})
    for (int ctrl : {0, key::kCtrl})
      for (int alt : {0, key::kAlt}) {
        const int mods = shift + ctrl + alt;
        for (int k : keys)
          if (w.HasAlert(k + mods)) out.push_back(k + mods);
        // Letters and digits with no modifier or with Shift alone are ordinary typing, so they are
        // left out.
        if (ctrl || alt)
          for (int k : typed)
            if (w.HasAlert(k + mods)) out.push_back(k + mods);
      }
  return out;
}

}  // namespace

void BrowserScreen::Attach(Session& session) {
  // sender_mutex_ guards session_, sender_, folder_ and photos_. Methods that need one of them
  // copy it under the lock and go on without it, except Send.
  std::lock_guard<std::mutex> lock(sender_mutex_);
  session_ = &session;
}

void BrowserScreen::SetSender(Sender sender) {
  std::lock_guard<std::mutex> lock(sender_mutex_);
  sender_ = std::move(sender);
}

void BrowserScreen::SetOutputFolder(std::filesystem::path folder) {
  std::lock_guard<std::mutex> lock(sender_mutex_);
  folder_ = std::move(folder);
}

std::optional<std::filesystem::path> BrowserScreen::output_folder() const {
  std::lock_guard<std::mutex> lock(sender_mutex_);
  return folder_;
}

void BrowserScreen::Send(std::string text) {
  // The sender is called with the lock held, so texts from different threads go out one at a time.
  // The sender must therefore not call back into a method that takes sender_mutex_, such as
  // SetSender or Send. With no sender set, the text is dropped.
  std::lock_guard<std::mutex> lock(sender_mutex_);
  if (sender_) sender_(std::move(text));
}

std::string BrowserScreen::PhotoUrl(const std::filesystem::path& photos, const std::string& text) {
  return ImageUrlInside(photos, "/photos/", text);
}

std::string BrowserScreen::OutputImageUrl(const std::filesystem::path& output, const std::string& text) {
  return ImageUrlInside(output, "/files/", text);
}

// Gives the URL of an image that lies inside the folder, or an empty string for anything else,
// including a missing folder or file. A relative name is taken from the folder.
std::string BrowserScreen::ImageUrlInside(const std::filesystem::path& folder, std::string_view prefix,
                                          const std::string& text) {
  namespace fs = std::filesystem;
  if (folder.empty() || text.empty() || text.find('\0') != std::string::npos) return "";
  std::error_code ec;
  // canonical resolves links and ".." and fails for a path that does not exist, so the comparison
  // below works on real locations.
  const fs::path base = fs::canonical(folder, ec);
  if (ec) return "";
  fs::path named(text);
  const fs::path file = fs::canonical(named.is_absolute() ? named : base / named, ec);
  // The extension is tested on the resolved file, so for a link it is the target's name that
  // counts.
  if (ec || !fs::is_regular_file(file, ec) || !IsPhotoFile(file)) return "";
  // Compares whole path components, not characters: with the base /a/photos, the file
  // /a/photos2/x.jpg differs at the second component and is refused, though its text begins the
  // same.
  auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (b != base.end() || f == file.end()) return "";
  return std::string(prefix) + UrlPath(file.lexically_relative(base).generic_string());
}

std::string BrowserScreen::WindowJson(Window& w, const std::filesystem::path& photos, ListViews* views,
                                      const std::filesystem::path& output) {
  json controls = json::array();
  for (const auto& c : w.controls()) controls.push_back(ControlJson(w, *c, photos, views, output));
  json window = {{"id", w.id()},           {"title", w.title},    {"width", w.width},
                 {"height", w.height},     {"hidden", w.hidden},  {"focus", w.focus()},
                 {"alerts", AlertKeys(w)}, {"controls", controls}};
  return Dump(json{{"type", "window"}, {"window", std::move(window)}});
}

void BrowserScreen::SetPhotoFolder(std::filesystem::path folder) {
  std::lock_guard<std::mutex> lock(sender_mutex_);
  photos_ = std::move(folder);
}

BrowserScreen::~BrowserScreen() {
  {
    // The flag is set under the lock so that FlushLoop cannot test it and then miss the
    // notification before it waits. Text still waiting is not sent.
    std::lock_guard<std::mutex> lock(updates_mutex_);
    stopping_ = true;
    updates_due_.notify_all();
  }
  // Joined after the lock is released, because the loop has to take updates_mutex_ again to leave
  // its wait.
  if (flusher_.joinable()) flusher_.join();
}

// Callers hold updates_mutex_, which guards views_. The folders are copied under sender_mutex_,
// and that lock is released before the JSON is built. A screen that was never attached takes its
// session from the first window it renders.
std::string BrowserScreen::Render(Window& window) {
  std::filesystem::path photos, output;
  {
    std::lock_guard<std::mutex> lock(sender_mutex_);
    if (!session_) session_ = &window.thread().session();
    photos = photos_;
    if (folder_) output = *folder_;
  }
  return WindowJson(window, photos, &views_, output);
}

void BrowserScreen::OnWindowOpened(Window& window) {
  std::lock_guard<std::mutex> lock(updates_mutex_);
  // A window that has just opened goes out without regard to its tokens.
  Update(window, true);
}

void BrowserScreen::OnWindowChanged(Window& window) {
  std::lock_guard<std::mutex> lock(updates_mutex_);
  Update(window, false);
}

// Paces one window's updates with a token bucket; the caller holds updates_mutex_. One token
// returns per kUpdateInterval, up to kUpdateBurst, and a send costs one. With 0.5 tokens left and
// half an interval gone, the count is 1 and the text goes out; called again right away, it finds 0
// and the text waits.
void BrowserScreen::Update(Window& window, bool at_once) {
  using Clock = std::chrono::steady_clock;
  Throttle& t = throttles_[window.id()];
  const Clock::time_point now = Clock::now();
  t.tokens = std::min<double>(kUpdateBurst, t.tokens + std::chrono::duration<double>(now - t.refilled) /
                                                           std::chrono::duration<double>(kUpdateInterval));
  t.refilled = now;
  // Rendered now even if it has to wait, because FlushLoop runs on its own thread without the
  // session lock and must not read the window.
  std::string text = Render(window);
  // While an earlier text waits, a new one replaces it instead of overtaking it, so the browser
  // skips the states in between and gets the latest.
  if (at_once || (t.tokens >= 1 && !t.waiting)) {
    t.tokens = std::max(0.0, t.tokens - 1);
    // An immediate send makes the waiting text out of date; left in place, it would later put the
    // older state back on the screen.
    t.waiting.reset();
    Send(std::move(text));
    return;
  }
  t.waiting = std::move(text);
  // The thread starts with the first text that has to wait, so a screen that stays within its
  // tokens has none. It blocks on updates_mutex_ until the caller releases it.
  if (!flusher_.joinable()) flusher_ = std::thread([this] { FlushLoop(); });
  updates_due_.notify_all();
}

// Sends waiting texts as their tokens come due. The lock is held during the whole scan, so
// throttles_ cannot change under it, and is given up while waiting; after any wake the scan starts
// afresh, so a spurious one does no harm.
void BrowserScreen::FlushLoop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(updates_mutex_);
  while (!stopping_) {
    std::optional<Clock::time_point> next;
    const Clock::time_point now = Clock::now();
    for (auto& [id, t] : throttles_) {
      if (!t.waiting) continue;
      // A token is whole again this long after the last refill.
      const auto due =
          t.refilled + std::chrono::duration_cast<Clock::duration>(
                           std::max(0.0, 1 - t.tokens) * std::chrono::duration<double>(kUpdateInterval));
      if (due <= now) {
        // The token that has just become whole is spent, and moving refilled to now keeps the same
        // elapsed time from being credited again.
        t.tokens = 0;
        t.refilled = now;
        Send(std::move(*t.waiting));
        t.waiting.reset();
      } else if (!next || due < *next) {
        next = due;
      }
    }
    // Sleeps until the earliest text still waiting is due, or until Update or the destructor
    // notifies when none waits.
    if (next)
      updates_due_.wait_until(lock, *next);
    else
      updates_due_.wait(lock);
  }
}

// Sends the waiting texts at once, without spending tokens; the caller holds updates_mutex_. It is
// called ahead of messages that must not overtake earlier window changes.
void BrowserScreen::SendWaiting() {
  for (auto& [id, t] : throttles_)
    if (t.waiting) {
      Send(std::move(*t.waiting));
      t.waiting.reset();
    }
}

void BrowserScreen::OnWindowClosed(Window& window) {
  std::lock_guard<std::mutex> lock(updates_mutex_);
  // Erased before SendWaiting so that the closing window's own waiting text is dropped while those
  // of the other windows still go out ahead of the close message.
  throttles_.erase(window.id());
  for (auto it = views_.begin(); it != views_.end();)
    it = it->first.first == window.id() ? views_.erase(it) : std::next(it);
  SendWaiting();
  Send(Dump(json{{"type", "close"}, {"window", window.id()}}));
}

void BrowserScreen::SetClipboard(const std::string& text) {
  Screen::SetClipboard(text);
  std::lock_guard<std::mutex> lock(updates_mutex_);
  SendWaiting();
  Send(Dump(json{{"type", "clipboard"}, {"text", text}}));
}

std::string BrowserScreen::ShowRows(int window_id, int control_id, int first) {
  Session* session = nullptr;
  {
    std::lock_guard<std::mutex> lock(sender_mutex_);
    session = session_;
  }
  if (!session) return "no window is open";
  // The session lock is taken before updates_mutex_, and the window pointer is used while it is
  // held.
  auto lock = session->Lock();
  Window* window = nullptr;
  for (Window* w : session->OpenWindows())
    if (w->id() == window_id) window = w;
  if (!window) return "no such window";
  const Control* list = window->Get(control_id);
  if (!list || !list->queue) return "no such list";
  std::lock_guard<std::mutex> guard(updates_mutex_);
  ListView& view = views_[{window_id, control_id}];
  // A row below 1 becomes 1; a row past the end is held back by PageOf when the window is
  // rendered.
  view.first = first < 1 ? 1 : static_cast<size_t>(first);
  // Recording the current selection as already seen keeps PageOf from moving the page back to the
  // selected row.
  view.selected = list->selected_row;
  Update(*window, false);
  return "";
}

// Returns a button at once when the screen is cancelled; otherwise sends the box and returns
// nullopt, and the answer is then fetched with AwaitAnswer for the same thread.
std::optional<MessageButton> BrowserScreen::ShowMessage(const MessageBoxSpec& box, int thread) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return box.default_button;
    // Registered before the message is sent, so that an answer arriving quickly finds it.
    pending_[thread] = PendingMessage{box, std::nullopt, std::nullopt};
  }
  json buttons = json::array();
  for (MessageButton b : box.ButtonList()) buttons.push_back(ButtonName(b));
  std::lock_guard<std::mutex> updates(updates_mutex_);
  SendWaiting();
  Send(Dump(json{{"type", "message"},
                 {"thread", thread},
                 {"text", box.text},
                 {"caption", box.caption},
                 {"icon", IconName(box.icon)},
                 {"buttons", std::move(buttons)},
                 {"default", ButtonName(box.default_button)}}));
  return std::nullopt;
}

MessageButton BrowserScreen::AwaitAnswer(int thread) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = pending_.find(thread);
  // Without a registered box there is nothing to wait for, as when ShowMessage returned the
  // default button itself.
  if (it == pending_.end()) return kButtonNone;
  answered_.wait(lock, [&] { return it->second.answer.has_value() || cancelled_; });
  // An answer already given wins over a cancellation; the default button is used when there is
  // none.
  MessageButton answer = it->second.answer.value_or(it->second.box.default_button);
  pending_.erase(it);
  return answer;
}

void BrowserScreen::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stays set, so boxes shown after the cancellation get their default button without being sent.
  cancelled_ = true;
  answered_.notify_all();
}

bool BrowserScreen::OpenFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file = fs::weakly_canonical(path, ec);
  if (ec || !fs::is_regular_file(file, ec)) return false;
  std::optional<fs::path> folder;
  {
    std::lock_guard<std::mutex> lock(sender_mutex_);
    folder = folder_;
  }
  // The bare file name serves when no output folder is set and when the file is copied into the
  // folder. A file already inside keeps its subfolder: with the folder /o, /o/r/a.pdf becomes
  // r/a.pdf.
  std::string relative = file.filename().string();
  if (folder) {
    fs::path base = fs::weakly_canonical(*folder, ec);
    if (ec) return false;
    auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (b == base.end()) {
      relative = file.lexically_relative(base).generic_string();
    } else {
      // Only the output folder is served: a file from elsewhere goes there.
      fs::copy_file(file, base / file.filename(), fs::copy_options::overwrite_existing, ec);
      if (ec) return false;
    }
  }
  std::lock_guard<std::mutex> updates(updates_mutex_);
  SendWaiting();
  Send(Dump(json{{"type", "file"},
                 {"url", "/files/" + UrlPath(relative)},
                 {"name", file.filename().string()},
                 {"inline", ShownInline(file)}}));
  return true;
}

// Sends the reason to the browser and returns it, so a caller can refuse and return in one
// statement. Waiting updates go first, and the lock is released before the error is sent.
std::string BrowserScreen::Refuse(std::string reason) {
  {
    std::lock_guard<std::mutex> updates(updates_mutex_);
    SendWaiting();
  }
  Send(Dump(json{{"type", "error"}, {"text", reason}}));
  return reason;
}

std::string BrowserScreen::Answer(int thread, const std::string& button) {
  Session* session = nullptr;
  {
    std::lock_guard<std::mutex> lock(sender_mutex_);
    session = session_;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(thread);
    // A button already chosen blocks a second answer to the same box, even before the waiting
    // thread has woken and removed the entry.
    if (it == pending_.end() || it->second.chosen) return "no message of that thread is waiting";
    MessageButton chosen = kButtonNone;
    for (MessageButton b : it->second.box.ButtonList())
      if (button == ButtonName(b)) chosen = b;
    // An unknown button leaves the box pending, so a later answer can still be accepted.
    if (chosen == kButtonNone) return "the message has no button '" + button + "'";
    it->second.chosen = chosen;
  }
  // Counted running before it wakes, so the session is never seen idle in
  // between.
  if (session) session->ResumeFromMessage(thread);
  // mutex_ was released for the call to the session, so the entry is looked up again: a
  // cancellation in between may have let AwaitAnswer erase it. Setting the answer, not the choice,
  // is what ends the wait.
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pending_.find(thread);
  if (it != pending_.end()) {
    it->second.answer = it->second.chosen;
    answered_.notify_all();
  }
  return "";
}

std::string BrowserScreen::HandleInbound(const std::string& text) {
  // With exceptions turned off, malformed text gives a discarded value, which the next line
  // refuses.
  json m = json::parse(text, nullptr, false);
  if (m.is_discarded() || !m.is_object()) return Refuse("the message is not a JSON object");
  auto type_it = m.find("type");
  if (type_it == m.end()) return Refuse("the message has no type");
  if (!type_it->is_string()) return Refuse("the field 'type' must be a string");
  const std::string type = type_it->get<std::string>();
  // Runs before any other field is read, so a later get of a checked field, such as the flag for a
  // double click, cannot throw on a wrong type.
  if (std::string broken = BreaksRule(type, m); !broken.empty()) return Refuse(std::move(broken));

  if (type == "answer") {
    auto thread = IntOf(m, "thread");
    auto button = m.find("button");
    if (!thread || button == m.end() || !button->is_string())
      return Refuse("an answer needs a thread and a button");
    std::string refused = Answer(*thread, button->get<std::string>());
    return refused.empty() ? "" : Refuse(std::move(refused));
  }
  // This kind has no entry in the rule table, so its three integers are tested here through IntOf,
  // which gives nullopt for a missing field and for a wrong type alike.
  if (type == "rows") {
    auto window_id = IntOf(m, "window");
    auto control = IntOf(m, "control");
    auto first = IntOf(m, "first");
    if (!window_id || !control || !first) return Refuse("a page of rows needs a window, a list and a row");
    std::string refused = ShowRows(*window_id, *control, *first);
    return refused.empty() ? "" : Refuse(std::move(refused));
  }
  static constexpr std::array<std::string_view, 6> kWindowTypes = {"accept", "select", "tab",
                                                                   "key",    "field",  "window_event"};
  if (std::find(kWindowTypes.begin(), kWindowTypes.end(), type) == kWindowTypes.end())
    return Refuse("unknown message type '" + type + "'");
  auto window_id = IntOf(m, "window");
  if (!window_id) return Refuse("the message names no window");

  Session* session = nullptr;
  {
    std::lock_guard<std::mutex> lock(sender_mutex_);
    session = session_;
  }
  if (!session) return Refuse("no window is open");
  std::string refused;
  std::string shown;  // the window as it stays after a refused field
  // The control the browser is taken back to, when there is one.
  int control = 0;
  bool point_back = false;
  {
    auto lock = session->Lock();
    Window* window = nullptr;
    for (Window* w : session->OpenWindows())
      if (w->id() == *window_id) window = w;
    // A missing window gives a reason, so an empty reason implies that the window pointer is not
    // null.
    refused = window ? DeliverTo(*window, type, m) : "no such window";
    // The input may have changed what the window shows (a value as its
    // picture gives it back, the selected row): it goes out again when its
    // thread next waits.
    if (refused.empty()) window->MarkChanged();
    // Typed text the window refused (its picture cannot read it) gives way
    // to what the window holds, and the browser takes the clerk back to it.
    std::optional<int> typed_into = IntOf(m, "control");
    control = typed_into.value_or(0);
    const Control* field = window && typed_into ? window->Get(control) : nullptr;
    auto text = m.find("text");
    // Limited to typed text in a control the clerk can use; for other refusals the error goes out
    // without sending the window again.
    if (!refused.empty() && field && window->Usable(*field) && type == "accept" && text != m.end() &&
        text->is_string()) {
      std::lock_guard<std::mutex> guard(updates_mutex_);
      // The text rendered next is newer than the one waiting, so the older one is dropped.
      throttles_[window->id()].waiting.reset();
      shown = Render(*window);
      point_back = true;
    }
  }
  if (refused.empty()) return "";
  // The window's text was rendered under the session lock but is sent after that lock is released.
  // It precedes the error, so the field shows its held value before the browser is pointed back to
  // it.
  if (!shown.empty()) {
    std::lock_guard<std::mutex> guard(updates_mutex_);
    SendWaiting();
    Send(std::move(shown));
  }
  json error = {{"type", "error"}, {"text", refused}};
  if (point_back) {
    error["window"] = *window_id;
    error["control"] = control;
  }
  Send(Dump(error));
  return refused;
}

}  // namespace koru
