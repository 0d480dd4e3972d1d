// Load benchmark of the browser host: 50 clerks signed in at once over an
// in-process server and a fresh SQLite demo database, each with the novelty
// hub open, each typing a batch into the hub and accepting it in a loop.
// Reports the round trip from the event sent to the updated window received
// (median and 99th percentile) and the host's memory per signed-in clerk.
// A median over the 10 ms target is printed as missed; the run still ends
// with 0, since it is a measurement and not a test.
//   host_load [clerks] [events per clerk]
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "host/lib/demo_data.h"
#include "host/lib/http_server.h"
#include "host/lib/schema_setup.h"
#include "host/lib/sign_in.h"
#include "platform/sql/connection.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr char kPassword[] = "bench password";
constexpr std::string_view kTree = "Modulo de Novedad de n";
constexpr std::string_view kHub = "Grabación de Novedades de Nómina";

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "host_load: " << what << "\n";
  std::exit(1);
}

// One clerk's browser: its session cookie and socket.
class Clerk {
 public:
  Clerk(uint16_t port, std::string user) : port_(port), user_(std::move(user)), ws_(io_) {}

  void SignIn() {
    beast::tcp_stream stream(io_);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    http::request<http::string_body> req{http::verb::post, "/login", 11};
    req.set(http::field::host, Host());
    req.set(http::field::content_type, "application/x-www-form-urlencoded");
    req.body() = "user=" + user_ + "&password=bench+password";
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    if (res.result() != http::status::ok) Fail("sign-in of " + user_ + " refused: " + res.body());
    std::string cookie(res[http::field::set_cookie]);
    cookie_ = cookie.substr(0, cookie.find(';'));
    csrf_ = json::parse(res.body()).value("csrf", "");
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);

    ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    ws_.next_layer().set_option(tcp::no_delay(true));
    ws_.set_option(websocket::stream_base::decorator(
        [this](websocket::request_type& r) { r.set(http::field::cookie, cookie_); }));
    ws_.handshake(Host(), "/ws");
    // A frame that never comes ends the run instead of hanging it.
    ::timeval limit{30, 0};
    ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }

  // Opens the hub from the menu tree as a clerk does: expand all, then a
  // double click on its row.
  void OpenHub() {
    json tree = WaitWindow(kTree, -1);
    const int tree_id = tree["id"];
    Send({{"type", "accept"},
          {"window", tree_id},
          {"control", ControlId(tree, "?BUTTON7")},
          {"text", nullptr}});
    for (;;) {
      tree = WaitWindow(kTree, tree_id);
      const json& list = Control(tree, "?LIST1");
      const json& rows = list["rows"];
      // A text of the tree from before the expansion (a branch still
      // contracted, with a negative level) is not the one to click in.
      bool expanded = true;
      for (const json& level : list["levels"]) expanded = expanded && level.get<int>() > 0;
      if (!expanded) continue;
      for (size_t r = 0; r < rows.size(); ++r) {
        std::string text = rows[r][0];
        text.erase(text.find_last_not_of(' ') + 1);
        if (text != "Grabación de Novedades") continue;
        Send({{"type", "select"},
              {"window", tree_id},
              {"control", list["id"]},
              {"row", static_cast<int>(r) + 1},
              {"double", true}});
        json hub = WaitWindow(kHub, -1);
        hub_ = hub["id"];
        batch_ = ControlId(hub, "?GLO:ENVIO");
        return;
      }
    }
  }

  // Types a batch into the hub and accepts it; answers the time until the
  // hub's updated window arrived.
  std::chrono::nanoseconds Event(const std::string& batch) {
    const auto start = Clock::now();
    Send({{"type", "accept"}, {"window", hub_}, {"control", batch_}, {"text", batch}});
    WaitWindow(kHub, hub_);
    return Clock::now() - start;
  }

  void Close() {
    beast::error_code ignored;
    ws_.close(websocket::close_code::normal, ignored);
  }

 private:
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  void Send(json message) {
    message["csrf"] = csrf_;
    ws_.text(true);
    ws_.write(asio::buffer(message.dump()));
  }

  // The next window text whose title starts with `title` (and whose id is
  // `id` unless -1); other texts are skipped, a refusal ends the run.
  json WaitWindow(std::string_view title, int id) {
    for (;;) {
      buffer_.clear();
      beast::error_code ec;
      ws_.read(buffer_, ec);
      if (ec)
        Fail(user_ + ": no window within 30 s waiting for " + std::string(title) + " " + std::to_string(id));
      json m = json::parse(beast::buffers_to_string(buffer_.data()));
      if (m["type"] == "error") Fail(user_ + ": the server refused: " + m.value("text", ""));
      if (m["type"] == "message") Fail(user_ + ": unexpected message: " + m.value("text", ""));
      if (m["type"] != "window") continue;
      json& w = m["window"];
      if (!w.value("title", "").starts_with(title)) continue;
      if (id >= 0 && w["id"] != id) continue;
      return w;
    }
  }

  static const json& Control(const json& window, std::string_view label) {
    for (const json& c : window["controls"])
      if (c["label"] == label) return c;
    Fail("no control " + std::string(label));
  }
  static int ControlId(const json& window, std::string_view label) { return Control(window, label)["id"]; }

  asio::io_context io_;
  uint16_t port_;
  std::string user_;
  std::string cookie_, csrf_;
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer buffer_;
  int hub_ = 0, batch_ = 0;
};

double Millis(std::chrono::nanoseconds d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int clerks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const int events = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("koru-bench-" + koru::RandomHex(6));
  fs::create_directories(root / "work");
  const std::string database = (root / "koru.db").string();
  {
    std::string error;
    auto conn = koru::Connect(database, &error);
    if (!conn || !koru::CreateSchema(*conn, &error) || !koru::LoadDemoData(*conn, &error) ||
        !koru::SetPassword(*conn, "DEMO", kPassword, &error))
      Fail(error);
    // Clerks of the demo user's group: one Module each.
    for (int i = 1; i < clerks; ++i) {
      char user[16];
      std::snprintf(user, sizeof user, "BENCH%02d", i);
      if (!conn->Execute(std::string("INSERT INTO ZUS (USUARIO, NOMBRE, GRUPO, COMPANIA, CLAVE, ACTIVO) "
                                     "SELECT '") +
                         user + "', NOMBRE, GRUPO, COMPANIA, CLAVE, ACTIVO FROM ZUS WHERE USUARIO = 'DEMO'"))
        Fail(conn->error().message);
    }
  }

  koru::ServerOptions options;
  options.database = database;
  options.listen = "127.0.0.1:0";
  options.work = root / "work";
  options.web = root / "web";
  // The threads of koru serve as it starts by default.
  auto server = std::make_unique<koru::HttpServer>(options);
  std::string error;
  if (!server->Start(&error)) Fail(error);

  const long rss_before = ResidentKiB();
  std::vector<std::unique_ptr<Clerk>> browsers;
  for (int i = 0; i < clerks; ++i) {
    char user[16];
    if (i == 0)
      std::snprintf(user, sizeof user, "DEMO");
    else
      std::snprintf(user, sizeof user, "BENCH%02d", i);
    browsers.push_back(std::make_unique<Clerk>(server->port(), user));
  }
  const auto sign_in_start = Clock::now();
  {
    // All at once, as at the start of a working day.
    std::vector<std::thread> threads;
    for (auto& b : browsers)
      threads.emplace_back([&b] {
        b->SignIn();
        b->OpenHub();
      });
    for (auto& t : threads) t.join();
  }
  const double sign_in_ms = Millis(Clock::now() - sign_in_start);
  // A short rest so that every module is settled before it is measured.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long rss_after = ResidentKiB();

  std::mutex mutex;
  std::vector<double> trips;
  trips.reserve(static_cast<size_t>(clerks) * static_cast<size_t>(events));
  std::barrier start(clerks);
  const auto run_start = Clock::now();
  {
    std::vector<std::thread> threads;
    for (auto& b : browsers)
      threads.emplace_back([&, clerk = b.get()] {
        std::vector<double> mine;
        start.arrive_and_wait();
        static constexpr const char* kBatches[] = {"01", "02", "PR", "HO"};
        for (int e = 0; e < events; ++e) mine.push_back(Millis(clerk->Event(kBatches[e % 4])));
        std::lock_guard guard(mutex);
        trips.insert(trips.end(), mine.begin(), mine.end());
      });
    for (auto& t : threads) t.join();
  }
  const double run_s = Millis(Clock::now() - run_start) / 1000;
  for (auto& b : browsers) b->Close();
  server.reset();
  fs::remove_all(root);

  std::sort(trips.begin(), trips.end());
  auto at = [&](double q) {
    return trips[std::min(trips.size() - 1, static_cast<size_t>(q * trips.size()))];
  };
  std::printf("clerks %d, events %zu in %.1f s (%.0f events/s); sign-in and hub of all clerks %.0f ms\n",
              clerks, trips.size(), run_s, trips.size() / run_s, sign_in_ms);
  std::printf(
      "round trip event -> updated window: median %.2f ms, p99 %.2f ms, max %.2f ms (target median < 10 "
      "ms)\n",
      at(0.5), at(0.99), trips.back());
  std::printf("memory: RSS %.1f MiB before sign-ins, %.1f MiB after; %.0f KiB per signed-in clerk\n",
              rss_before / 1024.0, rss_after / 1024.0, static_cast<double>(rss_after - rss_before) / clerks);
  if (at(0.5) >= 10.0) std::printf("MISSED: the median round trip is over 10 ms\n");
  return 0;
}
