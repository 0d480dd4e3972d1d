// The browser host over real sockets: sign-in and its cookie, the CSRF token
// on state-changing requests and socket messages, paths that would leave
// their folder, the idle timeout and the unattended call's credentials.
#include "host/lib/http_server.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "fixtures/command_line.h"
#include "fixtures/test_database.h"
#include "host/lib/demo_data.h"
#include "host/lib/schema_setup.h"
#include "host/lib/sign_in.h"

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

  void StartServer(std::chrono::milliseconds idle = std::chrono::minutes(30), fs::path photos = {}) {
    ServerOptions options;
    options.photos = std::move(photos);
    options.database = db_.location();
    options.listen = "127.0.0.1:0";
    options.work = root_ / "work";
    options.web = root_ / "web";
    options.idle_timeout = idle;
    options.idle_check = std::chrono::milliseconds(50);
    server_ = std::make_unique<HttpServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }

  http::response<http::string_body> Send(http::verb verb, const std::string& target,
                                         const std::string& body = "", Headers headers = {}) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->port()));
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(server_->port()));
    for (const auto& [name, value] : headers) req.set(name, value);
    req.body() = body;
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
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
      {"the criteria run is not in this module", demo, record("02", "02"),
       http::status::internal_server_error,
       "message without a screen: Atencion: " + std::string(kUnknownProcedureText) + "Vepa:WinNvCrit\n"},
      {"no right to the hub", visita, record("02", "02"), http::status::forbidden,
       "Forbidden: no right to the hub\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = Send(http::verb::post, "/api/unattended", c.record, {{"Authorization", c.authorization}});
    EXPECT_EQ(res.result(), c.status);
    EXPECT_EQ(res.body(), c.body);
  }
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
