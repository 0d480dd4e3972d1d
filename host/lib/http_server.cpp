#include "host/lib/http_server.h"

#include <openssl/evp.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "host/lib/browser_screen.h"
#include "host/lib/clerk_sessions.h"
#include "host/lib/load_module.h"
#include "host/lib/sign_in.h"
#include "platform/runtime/strings.h"
#include "platform/sql/connection.h"

namespace koru {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
namespace fs = std::filesystem;

constexpr std::string_view kCookieName = "koru_session";
constexpr size_t kBodyLimit = 1 << 20;
constexpr size_t kRecordSize = 66;
constexpr size_t kSocketQueueLimit = 10000;
// How long an ending clerk's procedures may take to settle before the module
// is killed.
constexpr int kSettleMs = 5000;
// The procedures a signed-in clerk starts with: the menu and the menu tree.
constexpr std::string_view kStartProcedures[] = {"Voxu:Mnu", "Korum:TreeApp"};

Response Reply(const Request& req, http::status status, std::string body,
               std::string_view type = "text/plain; charset=utf-8") {
  Response res{status, req.version()};
  res.set(http::field::server, "koru");
  res.set(http::field::content_type, type);
  res.set("X-Content-Type-Options", "nosniff");
  res.set("X-Frame-Options", "DENY");
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

Response Json(const Request& req, http::status status, const nlohmann::json& body) {
  return Reply(req, status, body.dump(), "application/json");
}

std::string Decode(std::string_view text, bool plus_is_space) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plus_is_space) {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The fields of an application/x-www-form-urlencoded body.
std::map<std::string, std::string> FormFields(std::string_view body) {
  std::map<std::string, std::string> fields;
  while (!body.empty()) {
    size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos) {
      fields[Decode(pair.substr(0, eq), true)] = Decode(pair.substr(eq + 1), true);
    }
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return fields;
}

std::string CookieValue(const Request& req, std::string_view name) {
  auto it = req.find(http::field::cookie);
  if (it == req.end()) return "";
  std::string_view text(it->value().data(), it->value().size());
  while (!text.empty()) {
    size_t semi = text.find(';');
    std::string_view part = text.substr(0, semi);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=') {
      return std::string(part.substr(name.size() + 1));
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return "";
}

// A cross-site request names another origin than the host it was sent to.
bool SameOrigin(const Request& req) {
  auto origin = req.find(http::field::origin);
  if (origin == req.end()) return true;
  std::string_view value(origin->value().data(), origin->value().size());
  size_t scheme = value.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view host(req[http::field::host].data(), req[http::field::host].size());
  return !host.empty() && value.substr(scheme + 3) == host;
}

// Whether a URL path (still percent-encoded) relative to a folder is one the
// file system may see: no "." or ".." segment, no empty segment (so no
// absolute path), no backslash or NUL.
bool SafeRelative(std::string_view relative) {
  std::string path = Decode(relative, false);
  if (path.empty() || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
    return false;
  std::string_view rest = path;
  while (true) {
    size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

// The regular file that a safe relative path names inside `root`, after
// symlinks are resolved still inside the root.
std::optional<fs::path> FileInside(const fs::path& root, std::string_view relative) {
  if (!SafeRelative(relative)) return std::nullopt;
  std::error_code ec;
  fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path file = fs::canonical(base / Decode(relative, false), ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (b != base.end()) return std::nullopt;
  return file;
}

std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string_view ContentType(const fs::path& file) {
  static const std::map<std::string, std::string_view> kTypes = {{".html", "text/html; charset=utf-8"},
                                                                 {".js", "text/javascript; charset=utf-8"},
                                                                 {".css", "text/css; charset=utf-8"},
                                                                 {".json", "application/json"},
                                                                 {".png", "image/png"},
                                                                 {".jpg", "image/jpeg"},
                                                                 {".jpeg", "image/jpeg"},
                                                                 {".gif", "image/gif"},
                                                                 {".bmp", "image/bmp"},
                                                                 {".webp", "image/webp"},
                                                                 {".svg", "image/svg+xml"},
                                                                 {".ico", "image/x-icon"},
                                                                 {".txt", "text/plain; charset=utf-8"},
                                                                 {".csv", "text/csv; charset=utf-8"},
                                                                 {".pdf", "application/pdf"},
                                                                 {".xml", "application/xml"},
                                                                 {".woff2", "font/woff2"}};
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = kTypes.find(ext);
  return it == kTypes.end() ? std::string_view("application/octet-stream") : it->second;
}

// A user name as a folder name: letters, digits, '-' and '_' only.
std::string FolderName(std::string_view user) {
  std::string out;
  for (char c : user) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return out.empty() ? "_" : out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.empty() || text.size() % 4) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t size = static_cast<size_t>(n);
  if (text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

}  // namespace

class HttpServer::Impl {
 public:
  explicit Impl(ServerOptions options)
      : options_(std::move(options)),
        control_(asio::make_strand(io_)),
        acceptor_(control_),
        idle_timer_(control_),
        work_(static_cast<size_t>(std::max(1, options_.work_threads))) {}

  ~Impl() { Stop(); }

  bool Start(std::string* error);
  uint16_t port() const { return port_; }
  void RunUntilSignalled();
  void Stop();

  // Answers one HTTP request; runs on the work pool, may block.
  Response Handle(Request& req);
  // A WebSocket upgrade: the clerk it belongs to, or null to refuse it.
  std::shared_ptr<Clerk> SocketClerk(const Request& req);
  // One inbound text of a clerk's socket, handled in order on the clerk's
  // strand of the work pool.
  void Inbound(const std::shared_ptr<Clerk>& clerk, std::string text);
  asio::thread_pool& work() { return work_; }
  bool stopping() const { return stopping_; }

 private:
  class HttpConnection;
  class SocketConnection;
  using ClerkStrand = asio::strand<asio::thread_pool::executor_type>;

  void Accept();
  void ScheduleIdleCheck();
  void End(const std::shared_ptr<Clerk>& clerk);
  ClerkStrand& StrandOf(const Clerk& clerk);
  std::shared_ptr<Clerk> SessionOf(const Request& req) { return clerks_.Find(CookieValue(req, kCookieName)); }
  bool CsrfOk(const Request& req, const Clerk& clerk);

  Response ServeIndex(const Request& req);
  Response ServeStatic(const Request& req, std::string_view relative);
  Response ServeOutput(const Request& req, std::string_view name);
  Response ServePhoto(const Request& req, std::string_view name);
  Response SignIn(const Request& req);
  Response SignOut(const Request& req);
  Response Unattended(const Request& req);

  ServerOptions options_;
  asio::io_context io_;
  // The acceptor and the idle timer are used from their handlers and from
  // Stop: all on this strand.
  asio::strand<asio::io_context::executor_type> control_;
  tcp::acceptor acceptor_;
  asio::steady_timer idle_timer_;
  asio::thread_pool work_;
  std::vector<std::thread> network_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  bool started_ = false;
  ClerkSessions clerks_;
  std::mutex strands_mutex_;
  std::map<const Clerk*, std::unique_ptr<ClerkStrand>> strands_;
  // One unattended call at a time per user: the calls share its folder's
  // process log, whose added lines are the answer.
  std::mutex unattended_mutex_;
  std::map<std::string, std::unique_ptr<std::mutex>> unattended_locks_;
};

// A clerk's WebSocket: reads in a loop, writes from a queue on its strand.
class HttpServer::Impl::SocketConnection : public std::enable_shared_from_this<SocketConnection> {
 public:
  SocketConnection(tcp::socket socket, Impl& server, std::shared_ptr<Clerk> clerk)
      : ws_(std::move(socket)), server_(server), clerk_(std::move(clerk)) {}

  void Accept(Request req) {
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kBodyLimit);
    ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
  }

  // From any thread: queues a text for the socket.
  void Post(std::string text) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      if (self->closed_) return;
      self->queue_.push_back(std::move(text));
      if (self->queue_.size() > kSocketQueueLimit) {
        self->Close();  // a browser that does not read loses its socket, not the server's memory
        return;
      }
      if (self->queue_.size() == 1) self->Write();
    });
  }

  void Close() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      if (self->closed_) return;
      self->closed_ = true;
      self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {});
    });
  }

 private:
  void OnAccept(beast::error_code ec) {
    if (ec) return;
    std::weak_ptr<SocketConnection> weak = shared_from_this();
    {
      std::lock_guard guard(clerk_->socket_mutex);
      if (clerk_->close_socket) clerk_->close_socket();  // a newer page takes over
      clerk_->close_socket = [weak] {
        if (auto self = weak.lock()) self->Close();
      };
    }
    attachment_ = clerk_->outbox.Attach([weak](std::string text) {
      if (auto self = weak.lock()) self->Post(std::move(text));
    });
    if (clerk_->ended) Close();
    Read();
  }

  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) {
      Lost();
      return;
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (ws_.got_text()) server_.Inbound(clerk_, std::move(text));
    Read();
  }

  void Write() {
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->Lost();
        return;
      }
      self->queue_.pop_front();
      if (!self->queue_.empty()) self->Write();
    });
  }

  // The socket is gone: what the screen sends waits for the next one.
  void Lost() {
    closed_ = true;
    queue_.clear();
    clerk_->outbox.Detach(attachment_);
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  Impl& server_;
  std::shared_ptr<Clerk> clerk_;
  std::deque<std::string> queue_;
  bool closed_ = false;
  uint64_t attachment_ = 0;
};

// One HTTP connection: reads a request, lets the work pool answer it, writes
// the answer back; upgrades to a clerk's WebSocket on /ws.
class HttpServer::Impl::HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, Impl& server) : stream_(std::move(socket)), server_(server) {}

  void Read() {
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    stream_.expires_after(std::chrono::seconds(60));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(beast::error_code ec) {
    if (ec) {
      if (ec != http::error::end_of_stream) return;
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    auto req = std::make_shared<Request>(parser_->release());
    if (websocket::is_upgrade(*req)) {
      std::string target(req->target());
      auto clerk = target == "/ws" ? server_.SocketClerk(*req) : nullptr;
      if (!clerk) {
        Write(std::make_shared<Response>(Reply(*req, http::status::forbidden, "Forbidden\n")), false);
        return;
      }
      std::make_shared<SocketConnection>(stream_.release_socket(), server_, std::move(clerk))
          ->Accept(std::move(*req));
      return;
    }
    asio::post(server_.work(), [self = shared_from_this(), req] {
      auto res = std::make_shared<Response>(self->server_.Handle(*req));
      asio::post(self->stream_.get_executor(), [self, res] { self->Write(res, res->keep_alive()); });
    });
  }

  void Write(std::shared_ptr<Response> res, bool keep_alive) {
    stream_.expires_after(std::chrono::seconds(60));
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res, keep_alive](beast::error_code ec, size_t) {
                        if (ec) return;
                        if (keep_alive && !self->server_.stopping()) {
                          self->Read();
                        } else {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                        }
                      });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Impl& server_;
};

bool HttpServer::Impl::Start(std::string* error) {
  std::string host = options_.listen, port = "8080";
  size_t colon = options_.listen.rfind(':');
  if (colon != std::string::npos) {
    host = options_.listen.substr(0, colon);
    port = options_.listen.substr(colon + 1);
  }
  if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  beast::error_code ec;
  tcp::resolver resolver(io_);
  auto found = resolver.resolve(host.empty() ? "127.0.0.1" : host, port, ec);
  if (ec || found.empty()) {
    *error = "cannot listen on " + options_.listen + ": " + (ec ? ec.message() : "no address");
    return false;
  }
  tcp::endpoint endpoint = found.begin()->endpoint();
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    *error = "cannot listen on " + options_.listen + ": " + ec.message();
    return false;
  }
  port_ = acceptor_.local_endpoint().port();
  std::error_code fs_error;
  fs::create_directories(options_.work, fs_error);
  started_ = true;
  Accept();
  ScheduleIdleCheck();
  for (int i = 0; i < std::max(1, options_.network_threads); ++i)
    network_.emplace_back([this] { io_.run(); });
  return true;
}

void HttpServer::Impl::RunUntilSignalled() {
  asio::io_context signals_io;
  asio::signal_set signals(signals_io, SIGINT, SIGTERM);
  signals.async_wait([](beast::error_code, int) {});
  signals_io.run();
  Stop();
}

void HttpServer::Impl::Stop() {
  if (!started_ || stopping_.exchange(true)) return;
  asio::post(control_, [this] {
    beast::error_code ignored;
    acceptor_.close(ignored);
    idle_timer_.cancel();
  });
  for (auto& clerk : clerks_.RemoveAll()) End(clerk);
  work_.join();                             // every clerk's module is killed and destroyed
  for (auto& late : clerks_.RemoveAll()) {  // signed in while stopping
    late->ended = true;
    late->outbox.Detach();
    if (late->module) {
      late->module->session().WaitIdle(kSettleMs);
      late->module->Kill();
    }
    late->screen = nullptr;
    late->module.reset();
  }
  io_.stop();
  for (auto& t : network_) t.join();
  network_.clear();
}

void HttpServer::Impl::Accept() {
  acceptor_.async_accept(asio::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (!acceptor_.is_open()) return;
    } else {
      // Window texts go out as soon as they are written: without this, a
      // second text waits for the browser's delayed acknowledgement of the
      // first (some 40 ms a round trip).
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpConnection>(std::move(socket), *this)->Read();
    }
    Accept();
  });
}

void HttpServer::Impl::ScheduleIdleCheck() {
  idle_timer_.expires_after(options_.idle_check);
  idle_timer_.async_wait([this](beast::error_code ec) {
    if (ec || stopping_) return;
    for (auto& clerk : clerks_.RemoveIdle(options_.idle_timeout)) End(clerk);
    ScheduleIdleCheck();
  });
}

HttpServer::Impl::ClerkStrand& HttpServer::Impl::StrandOf(const Clerk& clerk) {
  std::lock_guard guard(strands_mutex_);
  auto& strand = strands_[&clerk];
  if (!strand) strand = std::make_unique<ClerkStrand>(asio::make_strand(work_.get_executor()));
  return *strand;
}

// Ends a clerk removed from the registry: the socket closes, and on the
// clerk's strand (after the inbound texts before it) the module is killed
// and destroyed.
void HttpServer::Impl::End(const std::shared_ptr<Clerk>& clerk) {
  if (clerk->ended.exchange(true)) return;
  clerk->outbox.Detach();
  {
    std::lock_guard guard(clerk->socket_mutex);
    if (clerk->close_socket) clerk->close_socket();
    clerk->close_socket = nullptr;
  }
  asio::post(StrandOf(*clerk), [this, clerk] {
    if (clerk->module) {
      // The procedures started at sign-in first reach their windows: a
      // window that opens after the session began to close would never be
      // asked to close, and its thread would keep the session from ending.
      clerk->module->session().WaitIdle(kSettleMs);
      clerk->module->Kill();
      clerk->screen = nullptr;
      clerk->module.reset();
    }
    std::lock_guard guard(strands_mutex_);
    strands_.erase(clerk.get());
  });
}

bool HttpServer::Impl::CsrfOk(const Request& req, const Clerk& clerk) {
  if (!SameOrigin(req)) return false;
  auto header = req.find("X-CSRF-Token");
  if (header != req.end()) return SameSecret(std::string(header->value()), clerk.csrf);
  std::string_view type(req[http::field::content_type].data(), req[http::field::content_type].size());
  if (type.starts_with("application/json")) {
    auto body = nlohmann::json::parse(req.body(), nullptr, false);
    return body.is_object() && body.contains("csrf") && body["csrf"].is_string() &&
           SameSecret(body["csrf"].get<std::string>(), clerk.csrf);
  }
  auto fields = FormFields(req.body());
  auto it = fields.find("csrf");
  return it != fields.end() && SameSecret(it->second, clerk.csrf);
}

std::shared_ptr<Clerk> HttpServer::Impl::SocketClerk(const Request& req) {
  if (stopping_ || !SameOrigin(req)) return nullptr;
  auto clerk = SessionOf(req);
  if (!clerk || clerk->ended) return nullptr;
  return clerk;
}

void HttpServer::Impl::Inbound(const std::shared_ptr<Clerk>& clerk, std::string text) {
  if (clerk->ended) return;
  asio::post(StrandOf(*clerk), [clerk, text = std::move(text)] {
    if (clerk->ended || !clerk->screen) return;
    clerk->Touch();
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("csrf") || !json["csrf"].is_string() ||
        !SameSecret(json["csrf"].get<std::string>(), clerk->csrf)) {
      clerk->outbox.Send(
          nlohmann::json{{"type", "error"}, {"text", "Solicitud rechazada: falta la ficha CSRF"}}.dump());
      return;
    }
    if (json.value("type", "") == "answer" && json.contains("thread") && json["thread"].is_number_integer()) {
      clerk->outbox.Answered(json["thread"].get<int>());
    }
    // A refused input is answered to the browser by the screen itself.
    clerk->screen->HandleInbound(text);
  });
}

Response HttpServer::Impl::Handle(Request& req) {
  std::string_view target(req.target().data(), req.target().size());
  target = target.substr(0, target.find('?'));
  const bool get = req.method() == http::verb::get;
  const bool post = req.method() == http::verb::post;
  if (stopping_) return Reply(req, http::status::service_unavailable, "Stopping\n");
  if (target == "/" || target == "/index.html") {
    if (get) return ServeIndex(req);
  } else if (target == "/login") {
    if (post) return SignIn(req);
  } else if (target == "/logout") {
    if (post) return SignOut(req);
  } else if (target == "/api/session") {
    if (get) {
      auto clerk = SessionOf(req);
      if (!clerk) return Json(req, http::status::unauthorized, {{"error", "No ha iniciado sesión"}});
      return Json(req, http::status::ok, {{"user", Latin1ToUtf8(clerk->user)}, {"csrf", clerk->csrf}});
    }
  } else if (target == "/api/unattended") {
    if (post) return Unattended(req);
  } else if (target.starts_with("/files/")) {
    if (get) return ServeOutput(req, target.substr(7));
  } else if (target.starts_with("/photos/")) {
    if (get) return ServePhoto(req, target.substr(8));
  } else if (target.starts_with("/")) {
    if (get) return ServeStatic(req, target.substr(1));
  } else {
    return Reply(req, http::status::bad_request, "Bad request\n");
  }
  return Reply(req, http::status::method_not_allowed, "Method not allowed\n");
}

Response HttpServer::Impl::ServeIndex(const Request& req) {
  auto file = FileInside(options_.web, "index.html");
  std::optional<std::string> page = file ? ReadWhole(*file) : std::nullopt;
  if (!page) return Reply(req, http::status::not_found, "Not found\n");
  auto clerk = SessionOf(req);
  const std::string csrf = clerk ? clerk->csrf : "";
  for (size_t at = page->find("{{CSRF}}"); at != std::string::npos;
       at = page->find("{{CSRF}}", at + csrf.size())) {
    page->replace(at, 8, csrf);
  }
  return Reply(req, http::status::ok, std::move(*page), "text/html; charset=utf-8");
}

Response HttpServer::Impl::ServeStatic(const Request& req, std::string_view relative) {
  if (!SafeRelative(relative)) return Reply(req, http::status::bad_request, "Bad path\n");
  auto file = FileInside(options_.web, relative);
  std::optional<std::string> text = file ? ReadWhole(*file) : std::nullopt;
  if (!text) return Reply(req, http::status::not_found, "Not found\n");
  return Reply(req, http::status::ok, std::move(*text), ContentType(*file));
}

Response HttpServer::Impl::ServeOutput(const Request& req, std::string_view name) {
  auto clerk = SessionOf(req);
  if (!clerk) return Reply(req, http::status::unauthorized, "Unauthorized\n");
  if (!SafeRelative(name)) return Reply(req, http::status::bad_request, "Bad path\n");
  const fs::path folder = options_.work / FolderName(clerk->user);
  auto file = FileInside(folder, name);
  std::optional<std::string> text = file ? ReadWhole(*file) : std::nullopt;
  if (!text) return Reply(req, http::status::not_found, "Not found\n");
  return Reply(req, http::status::ok, std::move(*text), ContentType(*file));
}

// A photo for a signed-in clerk: an image file inside the photo folder,
// the URL the screen made for an image control (or any other that passes
// the same checks).
Response HttpServer::Impl::ServePhoto(const Request& req, std::string_view name) {
  auto clerk = SessionOf(req);
  if (!clerk) return Reply(req, http::status::unauthorized, "Unauthorized\n");
  if (!SafeRelative(name)) return Reply(req, http::status::bad_request, "Bad path\n");
  if (options_.photos.empty()) return Reply(req, http::status::not_found, "Not found\n");
  auto file = FileInside(options_.photos, name);
  if (!file || BrowserScreen::PhotoUrl(options_.photos, file->string()).empty())
    return Reply(req, http::status::not_found, "Not found\n");
  std::optional<std::string> image = ReadWhole(*file);
  if (!image) return Reply(req, http::status::not_found, "Not found\n");
  return Reply(req, http::status::ok, std::move(*image), ContentType(*file));
}

Response HttpServer::Impl::SignIn(const Request& req) {
  if (!SameOrigin(req)) return Reply(req, http::status::forbidden, "Forbidden\n");
  auto fields = FormFields(req.body());
  const std::string user = Utf8ToLatin1(fields["user"]);
  const std::string password = fields["password"];
  std::string error;
  auto conn = Connect(options_.database, &error);
  if (!conn) {
    std::cerr << "koru serve: " << error << "\n";
    return Json(req, http::status::service_unavailable, {{"error", "La base de datos no responde"}});
  }
  model::ZUS zus;
  if (!CheckPassword(*conn, user, password, &zus)) {
    return Json(req, http::status::unauthorized, {{"error", "Usuario o clave incorrectos"}});
  }
  conn.reset();

  auto clerk = std::make_shared<Clerk>();
  clerk->token = RandomHex(32);
  clerk->csrf = RandomHex(32);
  clerk->user = Clip(zus.USUARIO.value());
  const fs::path folder = options_.work / FolderName(clerk->user);
  std::error_code ec;
  fs::create_directories(folder, ec);
  auto screen = std::make_unique<BrowserScreen>();
  clerk->screen = screen.get();
  Outbox* outbox = &clerk->outbox;  // the clerk outlives its module
  clerk->screen->SetSender([outbox](std::string text) { outbox->Send(std::move(text)); });
  clerk->module = LoadModule(std::move(screen), options_.database, folder);
  clerk->screen->Attach(clerk->module->session());
  clerk->screen->SetOutputFolder(folder);
  clerk->screen->SetPhotoFolder(options_.photos);
  SignInGlobals(*clerk->module, zus);
  if (options_.agreements) clerk->module->GLO.IND_CONVENIO = "1";
  if (!options_.policies.empty()) clerk->module->GLO.PATHDLL = options_.policies.string();
  // The old sessions of this clerk end before the new module starts its
  // procedures in the same folder.
  for (auto& replaced : clerks_.Add(clerk)) End(replaced);
  asio::post(StrandOf(*clerk), [clerk] {
    if (clerk->ended || !clerk->module) return;
    clerk->module->Init(nullptr, nullptr);
    for (std::string_view name : kStartProcedures) {
      clerk->module->procedures().Start(clerk->module->session(), name);
    }
  });

  std::string_view accept(req[http::field::accept].data(), req[http::field::accept].size());
  Response res =
      accept.find("text/html") != std::string_view::npos && accept.find("json") == std::string_view::npos
          ? Reply(req, http::status::see_other, "")
          : Json(req, http::status::ok, {{"user", Latin1ToUtf8(clerk->user)}, {"csrf", clerk->csrf}});
  if (res.result() == http::status::see_other) res.set(http::field::location, "/");
  res.set(http::field::set_cookie,
          std::string(kCookieName) + "=" + clerk->token + "; HttpOnly; SameSite=Strict; Path=/");
  return res;
}

Response HttpServer::Impl::SignOut(const Request& req) {
  auto clerk = SessionOf(req);
  if (!clerk) return Reply(req, http::status::unauthorized, "Unauthorized\n");
  if (!CsrfOk(req, *clerk)) return Reply(req, http::status::forbidden, "Forbidden: CSRF token\n");
  if (auto removed = clerks_.Remove(clerk->token)) End(removed);
  Response res = Json(req, http::status::ok, {{"signed_out", true}});
  res.set(http::field::set_cookie,
          std::string(kCookieName) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0");
  return res;
}

Response HttpServer::Impl::Unattended(const Request& req) {
  auto refuse = [&req] {
    Response res = Reply(req, http::status::unauthorized, "Unauthorized\n");
    res.set(http::field::www_authenticate, "Basic realm=\"koru\", charset=\"UTF-8\"");
    return res;
  };
  std::string_view auth(req[http::field::authorization].data(), req[http::field::authorization].size());
  std::string error;
  auto conn = Connect(options_.database, &error);
  if (!conn) {
    std::cerr << "koru serve: " << error << "\n";
    return Reply(req, http::status::service_unavailable, "The database does not answer\n");
  }
  model::ZUS zus;
  bool signed_in = false;
  if (auth.starts_with("Basic ")) {
    auto pair = Base64Decode(auth.substr(6));
    size_t colon = pair ? pair->find(':') : std::string::npos;
    if (colon != std::string::npos) {
      signed_in = CheckPassword(*conn, Utf8ToLatin1(pair->substr(0, colon)), pair->substr(colon + 1), &zus);
    }
  } else if (auth.starts_with("Bearer ")) {
    signed_in = CheckApiToken(*conn, auth.substr(7), &zus);
  }
  conn.reset();
  if (!signed_in) return refuse();
  if (req.body().size() > kRecordSize) {
    return Reply(req, http::status::bad_request, "The action record has 66 characters\n");
  }

  const std::string user = Clip(zus.USUARIO.value());
  std::mutex* lock;
  {
    std::lock_guard guard(unattended_mutex_);
    auto& slot = unattended_locks_[user];
    if (!slot) slot = std::make_unique<std::mutex>();
    lock = slot.get();
  }
  std::lock_guard one_call(*lock);
  const fs::path folder = options_.work / FolderName(user) / "unattended";
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string text;
  for (const std::string& line : RunUnattendedCall(options_.database, folder, zus, req.body()))
    text += line + "\n";
  return Reply(req, http::status::ok, std::move(text));
}

HttpServer::HttpServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
HttpServer::~HttpServer() = default;
bool HttpServer::Start(std::string* error) { return impl_->Start(error); }
uint16_t HttpServer::port() const { return impl_->port(); }
void HttpServer::RunUntilSignalled() { impl_->RunUntilSignalled(); }
void HttpServer::Stop() { impl_->Stop(); }

}  // namespace koru
