// The browser host over real sockets: sign-in and its cookie, the CSRF token
// on state-changing requests and socket messages, paths that would leave
// their folder, the idle timeout and the unattended call's credentials.
#include "host/lib/http_server.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "fixtures/command_line.h"
#include "fixtures/test_database.h"
#include "host/lib/clerk_sessions.h"
#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "host/lib/sign_in.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/levels.h"

namespace koru {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Headers = std::map<std::string, std::string>;
namespace fs = std::filesystem;

constexpr char kPassword[] = "right horse battery";

void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = db_.Connect();
    std::string error;
    ASSERT_TRUE(CreateSchema(*conn, &error)) << error;
    ASSERT_TRUE(LoadDemoData(*conn, &error)) << error;
    ASSERT_TRUE(SetPassword(*conn, "DEMO", kPassword, &error)) << error;
    token_ = IssueApiToken(*conn, "DEMO", &error);
    ASSERT_FALSE(token_.empty()) << error;

    root_ = fs::temp_directory_path() / ("koru-http-" + RandomHex(6));
    fs::create_directories(root_ / "web" / "sub");
    fs::create_directories(root_ / "work" / "DEMO");
    WriteFile(root_ / "web" / "index.html", "<meta name=csrf content=\"{{CSRF}}\">");
    WriteFile(root_ / "web" / "sub" / "app.js", "let app;");
    WriteFile(root_ / "secret.txt", "TOP SECRET");
    fs::create_symlink(root_ / "secret.txt", root_ / "web" / "link.txt");
    WriteFile(root_ / "work" / "DEMO" / "report.csv", "a;b");
  }

  void TearDown() override {
    server_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void StartServer(std::chrono::milliseconds idle = std::chrono::minutes(30), fs::path photos = {},
                   const std::function<void(ServerOptions&)>& adjust = {}) {
    ServerOptions options;
    options.photos = std::move(photos);
    options.database = db_.location();
    options.listen = "127.0.0.1:0";
    options.work = root_ / "work";
    options.web = root_ / "web";
    options.idle_timeout = idle;
    options.idle_check = std::chrono::milliseconds(50);
    if (adjust) adjust(options);
    server_ = std::make_unique<HttpServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }

  http::response<http::string_body> Send(http::verb verb, const std::string& target,
                                         const std::string& body = "", Headers headers = {}) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->port()));
    auto res = Exchange(stream, verb, target, body, headers);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return res;
  }

  // One request and its answer on a connected stream, plain or TLS.
  template <class Stream>
  http::response<http::string_body> Exchange(Stream& stream, http::verb verb, const std::string& target,
                                             const std::string& body, const Headers& headers) {
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(server_->port()));
    for (const auto& [name, value] : headers) req.set(name, value);
    req.body() = body;
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    return res;
  }

  // Signs DEMO in; answers the session cookie ("name=value") and the CSRF token.
  std::pair<std::string, std::string> SignIn() {
    auto res = Send(http::verb::post, "/login", std::string("user=DEMO&password=") + "right+horse+battery",
                    {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(res.result(), http::status::ok) << res.body();
    std::string cookie(res[http::field::set_cookie]);
    auto json = nlohmann::json::parse(res.body(), nullptr, false);
    return {cookie.substr(0, cookie.find(';')), json.is_object() ? json.value("csrf", "") : ""};
  }

  int SessionStatus(const std::string& cookie) {
    return static_cast<int>(Send(http::verb::get, "/api/session", "", {{"Cookie", cookie}}).result_int());
  }

  fs::path UnattendedLog() const { return root_ / "work" / "DEMO" / "unattended" / "RRU.LOG"; }

  std::string HostPort() const { return "127.0.0.1:" + std::to_string(server_->port()); }

  // The answer to a request written as it goes on the wire.
  http::response<http::string_body> SendRaw(const std::string& text) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->port()));
    asio::write(socket, asio::buffer(text));
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(socket, buffer, res);
    return res;
  }

  // A signed-in clerk's socket, once the menu's first window has reached it.
  std::unique_ptr<websocket::stream<tcp::socket>> OpenSocket(asio::io_context& io,
                                                             const std::string& cookie) {
    auto ws = std::make_unique<websocket::stream<tcp::socket>>(io);
    ws->next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->port()));
    ws->set_option(websocket::stream_base::decorator(
        [cookie](websocket::request_type& req) { req.set(http::field::cookie, cookie); }));
    ws->handshake(HostPort(), "/ws");
    for (int i = 0; i < 500; ++i) {
      beast::flat_buffer buffer;
      ws->read(buffer);
      auto json = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (json.is_object() && json.value("type", "") == "window") break;
    }
    return ws;
  }

  // The next error on a socket, past the windows and messages before it.
  template <class Socket>
  static std::string NextError(Socket& ws) {
    for (int i = 0; i < 500; ++i) {
      beast::flat_buffer buffer;
      ws.read(buffer);
      auto json = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (!json.is_object()) return "not JSON";
      if (json.value("type", "") == "error") return json.value("text", "");
    }
    return "no error";
  }

  // Another active user with DEMO's rights and the test's password.
  void AddUser(const std::string& name) {
    auto conn = db_.Connect();
    std::string error;
    model::ZUS zus;
    ASSERT_EQ(FindUser(*conn, "DEMO", &zus, &error), UserLookup::kFound) << error;
    ErrorStatus status;
    FileManager users(*conn, zus, status);
    ASSERT_EQ(users.Open(), kLevelBenign);
    zus.USUARIO = name;
    ASSERT_EQ(users.TryInsert(), kLevelBenign) << status.file_message();
    users.Close();
    ASSERT_TRUE(SetPassword(*conn, name, kPassword, &error)) << error;
  }

  testing::TestDatabase db_;
  fs::path root_;
  std::string token_;
  std::unique_ptr<HttpServer> server_;
};

TEST_F(HttpServerTest, SignInChecksThePasswordAndSetsAHardenedCookie) {
  StartServer();
  for (const char* body : {"user=DEMO&password=wrong", "user=DEMO&password=", "user=NADIE&password=x",
                           "user=CONSULTA&password=right+horse+battery"}) {
    SCOPED_TRACE(body);
    auto refused = Send(http::verb::post, "/login", body);
    EXPECT_EQ(refused.result(), http::status::unauthorized);
    EXPECT_EQ(refused.count(http::field::set_cookie), 0u);
  }

  auto res = Send(http::verb::post, "/login", "user=DEMO&password=right+horse+battery");
  ASSERT_EQ(res.result(), http::status::ok) << res.body();
  std::string cookie(res[http::field::set_cookie]);
  EXPECT_TRUE(cookie.starts_with("koru_session=")) << cookie;
  for (const char* flag : {"; HttpOnly", "; SameSite=Strict", "; Path=/"}) {
    EXPECT_NE(cookie.find(flag), std::string::npos) << flag << " missing in " << cookie;
  }
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP cannot keep a Secure cookie";
  EXPECT_EQ(cookie.find(kPassword), std::string::npos);
  const std::string session = cookie.substr(0, cookie.find(';'));
  const std::string csrf = nlohmann::json::parse(res.body()).value("csrf", "");
  ASSERT_EQ(csrf.size(), 64u);

  auto who = Send(http::verb::get, "/api/session", "", {{"Cookie", session}});
  ASSERT_EQ(who.result(), http::status::ok);
  auto json = nlohmann::json::parse(who.body());
  EXPECT_EQ(json.value("user", ""), "DEMO");
  EXPECT_EQ(json.value("csrf", ""), csrf);
  EXPECT_EQ(Send(http::verb::get, "/", "", {{"Cookie", session}}).body(),
            "<meta name=csrf content=\"" + csrf + "\">");
  EXPECT_EQ(Send(http::verb::get, "/").body(), "<meta name=csrf content=\"\">");
  EXPECT_EQ(SessionStatus("koru_session=" + std::string(64, '0')), 401);
}

TEST_F(HttpServerTest, StateChangingRequestsNeedTheSessionsCsrfToken) {
  StartServer();
  auto [cookie, csrf] = SignIn();
  auto first = SignIn();  // the same clerk again: the earlier session ends
  EXPECT_EQ(SessionStatus(cookie), 401);
  cookie = first.first;
  csrf = first.second;

  EXPECT_EQ(Send(http::verb::post, "/logout", "", {{"Cookie", cookie}}).result(), http::status::forbidden);
  EXPECT_EQ(Send(http::verb::post, "/logout", "csrf=" + std::string(64, 'a'), {{"Cookie", cookie}}).result(),
            http::status::forbidden);
  EXPECT_EQ(Send(http::verb::post, "/logout", "csrf=" + csrf,
                 {{"Cookie", cookie}, {"Origin", "http://evil.example"}})
                .result(),
            http::status::forbidden);
  EXPECT_EQ(SessionStatus(cookie), 200);

  // The socket: refused without a session; a message without the token is
  // answered with an error and reaches no window.
  asio::io_context io;
  {
    websocket::stream<tcp::socket> anonymous(io);
    anonymous.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->port()));
    beast::error_code ec;
    anonymous.handshake("127.0.0.1", "/ws", ec);
    EXPECT_TRUE(ec);
  }
  websocket::stream<tcp::socket> ws(io);
  ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->port()));
  ws.set_option(websocket::stream_base::decorator(
      [cookie = cookie](websocket::request_type& req) { req.set(http::field::cookie, cookie); }));
  ws.handshake("127.0.0.1:" + std::to_string(server_->port()), "/ws");
  // The next error on the socket; counts the windows seen on the way.
  int windows = 0;
  auto next_error = [&ws, &windows]() -> std::string {
    for (int i = 0; i < 500; ++i) {
      beast::flat_buffer buffer;
      ws.read(buffer);
      auto json = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (!json.is_object()) return "not JSON";
      if (json.value("type", "") == "window") ++windows;
      if (json.value("type", "") == "error") return json.value("text", "");
    }
    return "no error";
  };
  // The menu's windows reach the socket once the clerk's module has opened them.
  for (int i = 0; i < 500 && windows == 0; ++i) {
    beast::flat_buffer buffer;
    ws.read(buffer);
    auto json = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
    if (json.is_object() && json.value("type", "") == "window") ++windows;
  }
  EXPECT_GT(windows, 0) << "the menu's windows reach the socket";
  ws.write(asio::buffer(std::string(R"({"type":"window_event","window":1,"event":513})")));
  EXPECT_NE(next_error().find("CSRF"), std::string::npos);
  // With the token the message reaches the screen, which refuses a window
  // that is not the clerk's for its own reason.
  ws.write(asio::buffer(R"({"type":"window_event","window":99999,"event":513,"csrf":")" + csrf + "\"}"));
  std::string reason = next_error();
  EXPECT_EQ(reason.find("CSRF"), std::string::npos) << reason;

  auto out = Send(http::verb::post, "/logout", "csrf=" + csrf, {{"Cookie", cookie}});
  EXPECT_EQ(out.result(), http::status::ok);
  EXPECT_EQ(SessionStatus(cookie), 401);
  beast::flat_buffer buffer;
  beast::error_code ec;
  while (!ec) ws.read(buffer, ec);  // the server closes the clerk's socket
  EXPECT_EQ(ec, websocket::error::closed);
}

TEST_F(HttpServerTest, PathsThatLeaveTheirFolderAreRefused) {
  StartServer();
  auto [cookie, csrf] = SignIn();
  EXPECT_EQ(Send(http::verb::get, "/sub/app.js").body(), "let app;");
  EXPECT_EQ(Send(http::verb::get, "/files/report.csv", "", {{"Cookie", cookie}}).body(), "a;b");
  EXPECT_EQ(Send(http::verb::get, "/files/report.csv").result(), http::status::unauthorized);
  for (const char* target :
       {"/../secret.txt", "/%2e%2e/secret.txt", "/sub/../../secret.txt", "/sub/..%2f..%2fsecret.txt",
        "//"
        "etc/passwd",
        "/link.txt", "/files/../../secret.txt", "/files/%2e%2e/%2e%2e/secret.txt", "/files//etc/passwd",
        "/sub\\..\\..\\secret.txt"}) {
    SCOPED_TRACE(target);
    auto res = Send(http::verb::get, target, "", {{"Cookie", cookie}});
    EXPECT_TRUE(res.result() == http::status::bad_request || res.result() == http::status::not_found)
        << res.result_int();
    EXPECT_EQ(res.body().find("SECRET"), std::string::npos);
    EXPECT_EQ(res.body().find("root:"), std::string::npos);
  }
}

TEST_F(HttpServerTest, PhotosAreServedOnlyFromThePhotoFolderToSignedInClerks) {
  const fs::path photos = root_ / "fotos";
  fs::create_directories(photos / "planta");
  WriteFile(photos / "planta" / "1001.jpg", "JPEG");
  WriteFile(photos / "page.html", "<script>");
  WriteFile(root_ / "secret.png", "SECRET");
  fs::create_symlink(root_ / "secret.png", photos / "out.png");
  StartServer(std::chrono::minutes(30), photos);
  auto [cookie, csrf] = SignIn();

  auto res = Send(http::verb::get, "/photos/planta/1001.jpg", "", {{"Cookie", cookie}});
  EXPECT_EQ(res.result(), http::status::ok);
  EXPECT_EQ(res.body(), "JPEG");
  EXPECT_EQ(res[http::field::content_type], "image/jpeg");
  EXPECT_EQ(Send(http::verb::get, "/photos/planta/1001.jpg").result(), http::status::unauthorized);
  for (const char* target :
       {"/photos/out.png", "/photos/../secret.png", "/photos/%2e%2e/secret.png", "/photos//etc/passwd",
        "/photos/page.html", "/photos/planta", "/photos/none.jpg"}) {
    SCOPED_TRACE(target);
    auto refused = Send(http::verb::get, target, "", {{"Cookie", cookie}});
    EXPECT_TRUE(refused.result() == http::status::bad_request || refused.result() == http::status::not_found)
        << refused.result_int();
    EXPECT_EQ(refused.body().find("SECRET"), std::string::npos);
  }
}

TEST_F(HttpServerTest, WithoutAPhotoFolderNoPhotoIsServed) {
  StartServer();
  auto [cookie, csrf] = SignIn();
  WriteFile(root_ / "web" / "face.jpg", "JPEG");
  EXPECT_EQ(Send(http::verb::get, "/photos/face.jpg", "", {{"Cookie", cookie}}).result(),
            http::status::not_found);
}

TEST_F(HttpServerTest, AnIdleClerkIsSignedOutAndAnActiveOneIsNot) {
  StartServer(std::chrono::milliseconds(600));
  auto [idle, idle_csrf] = SignIn();
  ASSERT_EQ(Send(http::verb::post, "/login", "user=CONSULTA&password=x").result(),
            http::status::unauthorized);
  auto conn = db_.Connect();
  std::string error;
  ASSERT_TRUE(SetPassword(*conn, "CONSULTA", kPassword, &error)) << error;
  auto active = Send(http::verb::post, "/login", "user=CONSULTA&password=right+horse+battery");
  ASSERT_EQ(active.result(), http::status::ok);
  std::string cookie(active[http::field::set_cookie]);
  cookie = cookie.substr(0, cookie.find(';'));
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(SessionStatus(cookie), 200) << "activity keeps the session";
  }
  EXPECT_EQ(SessionStatus(idle), 401);
}

TEST_F(HttpServerTest, UnattendedCallsRunOnlyWithValidCredentials) {
  StartServer();
  // Code 14.1 for the monthly payroll's December 2026 batch 01, blank-padded.
  std::string record =
      "14.1"
      "01  "
      "01  "
      "2026"
      "12"
      "02"
      "01";
  record.resize(66, ' ');
  const std::string basic =
      "Basic " + std::string("REVNTzpyaWdodCBob3JzZSBiYXR0ZXJ5");  // DEMO:right horse battery
  for (const Headers& headers :
       std::vector<Headers>{{},
                            {{"Authorization", "Basic REVNTzp3cm9uZw=="}},  // DEMO:wrong
                            {{"Authorization", "Basic !!!"}},
                            {{"Authorization", "Bearer " + std::string(64, 'f')}},
                            {{"Authorization", "Bearer"}}}) {
    auto res = Send(http::verb::post, "/api/unattended", record, headers);
    EXPECT_EQ(res.result(), http::status::unauthorized);
    EXPECT_NE(res[http::field::www_authenticate].find("Basic"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(UnattendedLog())) << "a refused call ran";

  auto by_password = Send(http::verb::post, "/api/unattended", record, {{"Authorization", basic}});
  EXPECT_EQ(by_password.result(), http::status::ok);
  EXPECT_EQ(by_password.body(), "Envio 01 ya generado - Revise Hay que extraerlo, Proceso no continuado\n");
  fs::create_directories(root_ / "cli");
  testing::Outcome cli = testing::Koru(
      {"unattended", "--db", db_.location(), "--user", "DEMO", "--work", (root_ / "cli").string(), record});
  EXPECT_EQ(cli.out, by_password.body()) << "the server runs what the command line runs";
  auto by_token = Send(http::verb::post, "/api/unattended", record, {{"Authorization", "Bearer " + token_}});
  EXPECT_EQ(by_token.result(), http::status::ok);
  EXPECT_EQ(by_token.body(), by_password.body()) << "each call answers only the lines it added";
  EXPECT_EQ(
      Send(http::verb::post, "/api/unattended", std::string(67, ' '), {{"Authorization", basic}}).result(),
      http::status::bad_request);
}

TEST_F(HttpServerTest, AnUnattendedCallTheHubCouldNotCarryOutAnswersAnErrorWithItsLines) {
  {
    auto conn = db_.Connect();
    std::string error;
    ASSERT_TRUE(SetPassword(*conn, "VISITA", kPassword, &error)) << error;
  }
  StartServer();
  // The monthly payroll's December 2026, batch 02 (not generated), or a period that does not exist.
  auto record = [](std::string prd, std::string envio) {
    std::string r =
        "14.1"
        "01  "
        "01  "
        "2026"
        "12" +
        prd + envio;
    r.resize(66, ' ');
    return r;
  };
  const std::string demo = "Basic REVNTzpyaWdodCBob3JzZSBiYXR0ZXJ5";        // DEMO:right horse battery
  const std::string visita = "Basic VklTSVRBOnJpZ2h0IGhvcnNlIGJhdHRlcnk=";  // VISITA:right horse battery
  struct Case {
    const char* name;
    std::string authorization, record;
    http::status status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"a refused period is the hub's answer", demo, record("03", "02"), http::status::ok,
       "Periodo no encontrado Revise\n"},
      {"no right to the hub", visita, record("02", "02"), http::status::forbidden,
       "Forbidden: no right to the hub\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = Send(http::verb::post, "/api/unattended", c.record, {{"Authorization", c.authorization}});
    EXPECT_EQ(res.result(), c.status);
    EXPECT_EQ(res.body(), c.body);
  }
  // A table the hub opens is missing: 500 with the error's lines.
  {
    auto conn = db_.Connect();
    ASSERT_TRUE(conn && conn->Execute("DROP TABLE PTUD"));
  }
  auto broken = Send(http::verb::post, "/api/unattended", record("02", "02"), {{"Authorization", demo}});
  EXPECT_EQ(broken.result(), http::status::internal_server_error);
  EXPECT_FALSE(broken.body().empty());
}

TEST_F(HttpServerTest, DemoInitPrintsAGeneratedPasswordOnceThatSignsIn) {
  testing::TestDatabase fresh;
  testing::Outcome first = testing::Koru({"db", "init", "--db", fresh.location(), "--demo"});
  ASSERT_EQ(first.code, 0) << first.err;
  const std::string prefix = "Demo password for DEMO, CONSULTA, VISITA: ";
  size_t at = first.out.find(prefix);
  ASSERT_NE(at, std::string::npos) << first.out;
  const std::string password =
      first.out.substr(at + prefix.size(), first.out.find('\n', at) - at - prefix.size());
  EXPECT_GE(password.size(), 12u);
  testing::Outcome again = testing::Koru({"db", "init", "--db", fresh.location(), "--demo"});
  EXPECT_EQ(again.out.find(prefix), std::string::npos) << "printed once; the password stays";

  auto conn = fresh.Connect();
  for (const char* user : {"DEMO", "CONSULTA", "VISITA"}) {
    model::ZUS zus;
    EXPECT_TRUE(CheckPassword(*conn, user, password, &zus)) << user;
    EXPECT_EQ(std::string(zus.CLAVE.value()).find(password), std::string::npos);
  }
}

TEST_F(HttpServerTest, EveryFieldOfEveryMessageKindIsTypeCheckedAndTheSessionStays) {
  using nlohmann::json;
  StartServer();
  auto [cookie, csrf] = SignIn();
  asio::io_context io;
  auto ws = OpenSocket(io, cookie);
  // Every message kind as the page sends it, with the JSON type of each
  // field: i an integer, s a string, b true or false, t a string or null.
  struct Kind {
    json message;
    std::map<std::string, char> fields;
  };
  const Kind kinds[] = {
      {{{"type", "answer"}, {"thread", 1}, {"button", "Yes"}}, {{"thread", 'i'}, {"button", 's'}}},
      {{{"type", "accept"}, {"window", 1}, {"control", 1}, {"text", "x"}},
       {{"window", 'i'}, {"control", 'i'}, {"text", 't'}}},
      {{{"type", "select"}, {"window", 1}, {"control", 1}, {"row", 1}, {"double", false}},
       {{"window", 'i'}, {"control", 'i'}, {"row", 'i'}, {"double", 'b'}}},
      {{{"type", "tab"}, {"window", 1}, {"sheet", 1}, {"tab", 1}},
       {{"window", 'i'}, {"sheet", 'i'}, {"tab", 'i'}}},
      {{{"type", "key"}, {"window", 1}, {"control", 1}, {"keycode", 112}},
       {{"window", 'i'}, {"control", 'i'}, {"keycode", 'i'}}},
      {{{"type", "field"}, {"window", 1}, {"control", 1}, {"event", 1}, {"keycode", 0}},
       {{"window", 'i'}, {"control", 'i'}, {"event", 'i'}, {"keycode", 'i'}}},
      {{{"type", "window_event"}, {"window", 1}, {"event", 513}}, {{"window", 'i'}, {"event", 'i'}}},
  };
  // One value of every JSON type; numbers that are no int among them.
  const json values[] = {
      7, 1.5, 4294967296LL, -4294967296LL, true, nullptr, json::array({1}), json{{"a", 1}}, "7"};
  auto fits = [](char type, const json& v) {
    switch (type) {
      case 'i':
        return v.is_number_integer() && v == 7;
      case 's':
        return v.is_string();
      case 'b':
        return v.is_boolean();
      default:
        return v.is_string() || v.is_null();
    }
  };
  for (const Kind& kind : kinds) {
    std::map<std::string, char> fields = kind.fields;
    fields["type"] = 's';
    fields["csrf"] = 's';
    for (const auto& [name, type] : fields) {
      for (const json& value : values) {
        if (fits(type, value)) continue;
        json message = kind.message;
        message["csrf"] = csrf;
        message[name] = value;
        ws->write(asio::buffer(message.dump()));
        const std::string error = NextError(*ws);
        const std::string named = name == "csrf" ? "CSRF" : "'" + name + "'";
        EXPECT_NE(error.find(named), std::string::npos) << message.dump() << " -> " << error;
      }
      if (name == "csrf" || name == "type" ||
          (kind.message.value("type", "") == "field" && name == "keycode") || name == "text" ||
          name == "double")
        continue;
      json missing = kind.message;  // a required field left out
      missing["csrf"] = csrf;
      missing.erase(name);
      ws->write(asio::buffer(missing.dump()));
      const std::string error = NextError(*ws);
      EXPECT_NE(error.find("'" + name + "'"), std::string::npos) << missing.dump() << " -> " << error;
    }
  }
  EXPECT_EQ(SessionStatus(cookie), 200) << "the server and the clerk's session live on";
  ws->write(asio::buffer(R"({"type":"window_event","window":99999,"event":513,"csrf":")" + csrf + "\"}"));
  EXPECT_EQ(NextError(*ws), "no such window") << "the socket is still served";
}

TEST_F(HttpServerTest, FailedSignInsWaitLongerEachTimeOnTheFormAndOnBasicCredentials) {
  StartServer(std::chrono::minutes(30), {}, [](ServerOptions& options) {
    options.user_throttle = {.free_failures = 2,
                             .first_delay = std::chrono::milliseconds(400),
                             .max_delay = std::chrono::seconds(5)};
  });
  auto conn = db_.Connect();
  std::string error;
  ASSERT_TRUE(SetPassword(*conn, "CONSULTA", kPassword, &error)) << error;
  const std::string right = "user=DEMO&password=right+horse+battery";
  const Headers right_basic = {{"Authorization", "Basic REVNTzpyaWdodCBob3JzZSBiYXR0ZXJ5"}};
  const Headers wrong_basic = {{"Authorization", "Basic REVNTzp3cm9uZw=="}};  // DEMO:wrong
  std::string record(66, ' ');

  // Two free failures on the form and a third on Basic credentials: the
  // user now waits, even with the right password, on both.
  EXPECT_EQ(Send(http::verb::post, "/login", "user=DEMO&password=wrong").result_int(), 401);
  EXPECT_EQ(Send(http::verb::post, "/login", "user=demo&password=wrong").result_int(), 401);
  EXPECT_EQ(Send(http::verb::post, "/api/unattended", record, wrong_basic).result_int(), 401);
  auto waiting = Send(http::verb::post, "/login", right);
  EXPECT_EQ(waiting.result_int(), 429);
  EXPECT_EQ(waiting[http::field::retry_after], "1");
  EXPECT_NE(waiting.body().find("espere"), std::string::npos) << waiting.body();
  EXPECT_EQ(waiting.count(http::field::set_cookie), 0u);
  EXPECT_EQ(Send(http::verb::post, "/api/unattended", record, right_basic).result_int(), 429);

  // Another user goes ahead; an unknown user is throttled as a known one.
  EXPECT_EQ(Send(http::verb::post, "/login", "user=CONSULTA&password=wrong").result_int(), 401);
  for (int status : {401, 401, 401, 429})
    EXPECT_EQ(Send(http::verb::post, "/login", "user=NADIE&password=x").result_int(), status);

  // Once the wait is over the right password signs in, and the failures
  // start afresh.
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  EXPECT_EQ(Send(http::verb::post, "/login", right).result_int(), 200);
  for (int status : {401, 401, 401, 429})
    EXPECT_EQ(Send(http::verb::post, "/login", "user=DEMO&password=wrong").result_int(), status);
}

TEST_F(HttpServerTest, PastTheConnectionCapANewConnectionIsAnswered503) {
  StartServer(std::chrono::minutes(30), {}, [](ServerOptions& options) { options.max_connections = 2; });
  asio::io_context io;
  std::vector<tcp::socket> held;
  for (int i = 0; i < 2; ++i) {
    held.emplace_back(io);
    held.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->port()));
  }
  auto refused = Send(http::verb::get, "/sub/app.js");
  EXPECT_EQ(refused.result_int(), 503);
  EXPECT_EQ(refused.body().find("let app"), std::string::npos);
  held.clear();  // the held connections close, and their places free
  int status = 0;
  for (int i = 0; i < 200 && status != 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = Send(http::verb::get, "/sub/app.js").result_int();
  }
  EXPECT_EQ(status, 200);
}

TEST_F(HttpServerTest, TheHostMustNameThisServerAndTheOriginMustBeItsPageExactly) {
  StartServer(std::chrono::minutes(30), {},
              [](ServerOptions& options) { options.public_hosts = {"koru.example.com"}; });
  const std::string port = std::to_string(server_->port());
  struct HostCase {
    std::string host;
    int status;
  } hosts[] = {{"127.0.0.1:" + port, 200},
               {"localhost:" + port, 200},
               {"LocalHost:" + port, 200},
               {"[::1]:" + port, 200},
               {"koru.example.com", 200},
               {"koru.example.com:8443", 200},
               {"rebind.example:" + port, 421},
               {"127.0.0.1:1", 421},
               {"127.0.0.1", 421},
               {"", 421},
               {"127.0.0.1:" + port + "x", 421},
               {"[::1", 421},
               {"koru.example.com.evil:" + port, 421}};
  for (const HostCase& c : hosts) {
    SCOPED_TRACE(c.host);
    auto res = Send(http::verb::get, "/", "", {{"Host", c.host}});
    EXPECT_EQ(res.result_int(), c.status);
    if (c.status == 200) {
      EXPECT_NE(res["Content-Security-Policy"].find("default-src 'self'"), std::string::npos);
      EXPECT_NE(res["Content-Security-Policy"].find("frame-ancestors 'none'"), std::string::npos);
    }
  }

  const std::string right = "user=DEMO&password=right+horse+battery";
  struct OriginCase {
    std::string origin;
    int status;
  } origins[] = {{"http://127.0.0.1:" + port, 200},
                 {"https://127.0.0.1:" + port, 403},
                 {"http://127.0.0.1:" + port + ".evil.example", 403},
                 {"http://localhost:" + port, 403},
                 {"http://evil.example", 403},
                 {"null", 403}};
  for (const OriginCase& c : origins) {
    SCOPED_TRACE(c.origin);
    EXPECT_EQ(Send(http::verb::post, "/login", right, {{"Origin", c.origin}}).result_int(), c.status);
  }
  // DNS rebinding: the attacker's name now resolves to this host, and its
  // page posts to its own origin.
  auto rebound = Send(http::verb::post, "/login", right,
                      {{"Host", "rebind.example:" + port}, {"Origin", "http://rebind.example:" + port}});
  EXPECT_EQ(rebound.result_int(), 421);
  EXPECT_EQ(rebound.count(http::field::set_cookie), 0u);
}

TEST_F(HttpServerTest, OverLimitRequestsAreAnswered413Or431) {
  StartServer();
  auto body = SendRaw("POST /login HTTP/1.1\r\nHost: " + HostPort() + "\r\nContent-Length: 2000000\r\n\r\n");
  EXPECT_EQ(body.result_int(), 413);
  auto headers = SendRaw("GET / HTTP/1.1\r\nHost: " + HostPort() +
                         "\r\nX-Filler: " + std::string(20000, 'a') + "\r\n\r\n");
  EXPECT_EQ(headers.result_int(), 431);
  EXPECT_EQ(Send(http::verb::get, "/sub/app.js").body(), "let app;");
}

TEST(ClerkFolderNameTest, PlainNamesKeepTheirFolderAndNoTwoNamesShareOne) {
  struct Case {
    std::string user, folder;
  } cases[] = {{"DEMO", "DEMO"},     {"ana-1", "ana-1"},       {"ANA.B", "ANA_2EB"},
               {"ANA_B", "ANA_5FB"}, {"ANA_2EB", "ANA_5F2EB"}, {"../x", "_2E_2E_2Fx"},
               {"J P", "J_20P"},     {"\xD1U", "_D1U"},        {"", "_"}};
  std::set<std::string> folders;
  for (const Case& c : cases) {
    EXPECT_EQ(ClerkFolderName(c.user), c.folder) << c.user;
    folders.insert(ClerkFolderName(c.user));
  }
  EXPECT_EQ(folders.size(), std::size(cases));
}

TEST_F(HttpServerTest, UsersWhoseNamesDifferByDotAndUnderscoreHaveFoldersOfTheirOwn) {
  AddUser("ANA.B");
  AddUser("ANA_B");
  StartServer();
  std::map<std::string, std::string> cookies;
  for (const std::string user : {"ANA.B", "ANA_B"}) {
    auto res = Send(http::verb::post, "/login", "user=" + user + "&password=right+horse+battery");
    ASSERT_EQ(res.result(), http::status::ok) << user << ": " << res.body();
    std::string cookie(res[http::field::set_cookie]);
    cookies[user] = cookie.substr(0, cookie.find(';'));
    const fs::path folder = root_ / "work" / ClerkFolderName(user);
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    WriteFile(folder / "nomina.csv", "of " + user);
  }
  EXPECT_NE(ClerkFolderName("ANA.B"), ClerkFolderName("ANA_B"));
  for (const auto& [user, cookie] : cookies)
    EXPECT_EQ(Send(http::verb::get, "/files/nomina.csv", "", {{"Cookie", cookie}}).body(), "of " + user);
}

// A throwaway self-signed certificate for 127.0.0.1 and its key, as PEM files.
void WriteSelfSigned(const fs::path& cert_file, const fs::path& key_file) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  ASSERT_NE(key, nullptr);
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                             -1, -1, 0);
  X509_set_issuer_name(cert, name);
  ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
  FILE* out = std::fopen(cert_file.c_str(), "w");
  PEM_write_X509(out, cert);
  std::fclose(out);
  out = std::fopen(key_file.c_str(), "w");
  PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
}

TEST_F(HttpServerTest, UnderTlsPagesSignInAndSocketsGoOverHttpsWithASecureCookie) {
  const fs::path cert = root_ / "cert.pem", key = root_ / "key.pem";
  WriteSelfSigned(cert, key);
  {
    ServerOptions wrong;
    wrong.database = db_.location();
    wrong.listen = "127.0.0.1:0";
    wrong.work = root_ / "work";
    wrong.web = root_ / "web";
    wrong.tls_cert = cert;
    wrong.tls_key = root_ / "none.pem";
    HttpServer refused(wrong);
    std::string error;
    EXPECT_FALSE(refused.Start(&error));
    EXPECT_NE(error.find("none.pem"), std::string::npos) << error;
  }
  StartServer(std::chrono::minutes(30), {}, [&](ServerOptions& options) {
    options.tls_cert = cert;
    options.tls_key = key;
  });
  asio::ssl::context client(asio::ssl::context::tls_client);
  client.set_verify_mode(asio::ssl::verify_none);  // the throwaway certificate is its own issuer
  const tcp::endpoint server(asio::ip::make_address("127.0.0.1"), server_->port());
  auto send = [&](http::verb verb, const std::string& target, const std::string& body,
                  const Headers& headers) {
    asio::io_context io;
    beast::ssl_stream<beast::tcp_stream> stream(io, client);
    beast::get_lowest_layer(stream).connect(server);
    stream.handshake(asio::ssl::stream_base::client);
    return Exchange(stream, verb, target, body, headers);
  };
  auto page = send(http::verb::get, "/sub/app.js", "", {});
  EXPECT_EQ(page.body(), "let app;");
  const std::string right = "user=DEMO&password=right+horse+battery";
  EXPECT_EQ(send(http::verb::post, "/login", right, {{"Origin", "http://" + HostPort()}}).result_int(), 403);
  auto signed_in = send(http::verb::post, "/login", right, {{"Origin", "https://" + HostPort()}});
  ASSERT_EQ(signed_in.result_int(), 200) << signed_in.body();
  std::string cookie(signed_in[http::field::set_cookie]);
  EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
  cookie = cookie.substr(0, cookie.find(';'));

  asio::io_context io;
  websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(io, client);
  beast::get_lowest_layer(ws).connect(server);
  ws.next_layer().handshake(asio::ssl::stream_base::client);
  ws.set_option(websocket::stream_base::decorator(
      [cookie](websocket::request_type& req) { req.set(http::field::cookie, cookie); }));
  ws.handshake(HostPort(), "/ws");
  ws.write(asio::buffer(std::string(R"({"type":"window_event","window":1,"event":513})")));
  EXPECT_NE(NextError(ws).find("CSRF"), std::string::npos) << "the socket is served over TLS";

  // Plain HTTP on the TLS port gets no page.
  asio::io_context plain_io;
  tcp::socket plain(plain_io);
  plain.connect(server);
  asio::write(plain, asio::buffer("GET /sub/app.js HTTP/1.1\r\nHost: " + HostPort() + "\r\n\r\n"));
  std::string answer(256, '\0');
  beast::error_code ec;
  answer.resize(plain.read_some(asio::buffer(answer), ec));
  EXPECT_EQ(answer.find("let app"), std::string::npos);
}

TEST_F(HttpServerTest, BehindATlsProxyTheCookieIsSecureAndTheOriginIsHttps) {
  StartServer(std::chrono::minutes(30), {}, [](ServerOptions& options) {
    options.behind_tls_proxy = true;
    options.public_hosts = {"koru.example.com"};
    options.address_throttle = {.free_failures = 2, .first_delay = std::chrono::seconds(30)};
  });
  // Every request comes from the proxy: failed sign-ins count against the
  // client the proxy names last, not against every clerk behind it.
  for (const char* user : {"A", "B", "C"}) {
    EXPECT_EQ(Send(http::verb::post, "/login", std::string("user=") + user + "&password=x",
                   {{"Host", "koru.example.com"}, {"X-Forwarded-For", "198.51.100.1, 203.0.113.5"}})
                  .result_int(),
              401);
  }
  EXPECT_EQ(Send(http::verb::post, "/login", "user=D&password=x",
                 {{"Host", "koru.example.com"}, {"X-Forwarded-For", "203.0.113.5"}})
                .result_int(),
            429);
  const std::string right = "user=DEMO&password=right+horse+battery";
  const Headers proxied = {{"Host", "koru.example.com"}, {"Origin", "https://koru.example.com"}};
  auto res = Send(http::verb::post, "/login", right, proxied);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  EXPECT_NE(std::string(res[http::field::set_cookie]).find("; Secure"), std::string::npos);
  EXPECT_EQ(Send(http::verb::post, "/login", right,
                 {{"Host", "koru.example.com"}, {"Origin", "http://koru.example.com"}})
                .result_int(),
            403);
}

TEST(PasswordHashTest, HashesAreSaltedAndVerifiedExactly) {
  const std::string hash = HashPassword("clave");
  EXPECT_TRUE(hash.starts_with("pbkdf2-sha256$"));
  EXPECT_EQ(hash.find("clave"), std::string::npos);
  EXPECT_NE(HashPassword("clave"), hash);
  EXPECT_TRUE(VerifyPassword("clave", hash));
  for (const char* wrong : {"Clave", "clave ", "", "clav"})
    EXPECT_FALSE(VerifyPassword(wrong, hash)) << wrong;
  for (const char* stored : {"", "clave", "pbkdf2-sha256$1$zz$00", "pbkdf2-sha256$0$00$00", "md5$1$00$00",
                             "pbkdf2-sha256$1000$0011"}) {
    EXPECT_FALSE(VerifyPassword("clave", stored)) << stored;
  }
}

}  // namespace
}  // namespace koru
