/*
 * Serves the browser side of the program over HTTP or TLS: static pages, sign-in and sign-out, a
 * clerk's output files and photos, unattended calls, and one WebSocket per clerk. Network threads
 * accept connections and do the reading and writing, while a request is answered on one of two
 * thread pools, so password hashing and module work do not hold up the network. A sign-in builds a
 * clerk with its own module and screen and registers it under a random cookie token; the socket
 * then carries texts between the browser and that screen. Work on one clerk's module is posted to
 * that clerk's strand, which keeps it in order without a lock. Ending the server has a fixed
 * order: the sign-in pool drains first, then the clerks end, then the work pool, and the network
 * threads come last.
 */
#include "host/lib/http_server.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <climits>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <type_traits>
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
// One mebibyte, applied both to an HTTP request body and to a single WebSocket message.
constexpr size_t kBodyLimit = 1 << 20;
constexpr size_t kHeaderLimit = 16 << 10;
// Sign-ins waiting for the hash pool past which a new one is answered 503.
constexpr int kSignInQueueLimit = 128;
// The wait after a failed accept (descriptors exhausted) doubles up to the most.
constexpr auto kAcceptBackoffFirst = std::chrono::milliseconds(10);
// Successive failures wait 10, 20, 40 and so on up to 640 ms, and then 1000 ms, because doubling
// 640 would pass the cap.
constexpr auto kAcceptBackoffMost = std::chrono::milliseconds(1000);
// A page runs only its own scripts and styles and talks only to its origin.
constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
// The longest body an unattended call may send; Unattended refuses a longer one before it touches
// a folder or a lock.
constexpr size_t kRecordSize = 66;
// Counted in texts, not bytes, and including the text being written at the moment.
constexpr size_t kSocketQueueLimit = 10000;
// How long an ending clerk's procedures may take to settle before the module
// is killed.
constexpr int kSettleMs = 5000;
// The procedures a signed-in clerk starts with: the menu and the menu tree.
constexpr std::string_view kStartProcedures[] = {"Voxu:Mnu", "Korum:TreeApp"};

// Json and Refusal build on this too, so the headers below reach every answer made in this code.
// The keep-alive wish is copied from the request, and HttpConnection later reads it back from the
// response to decide whether to read again.
Response Reply(const Request& req, http::status status, std::string body,
               std::string_view type = "text/plain; charset=utf-8") {
  Response res{status, req.version()};
  res.set(http::field::server, "koru");
  res.set(http::field::content_type, type);
  res.set("X-Content-Type-Options", "nosniff");
  res.set("X-Frame-Options", "DENY");
  res.set(http::field::cache_control, "no-store");
  // A prefix test, because the HTML type carries a charset after it.
  if (type.starts_with("text/html")) res.set("Content-Security-Policy", kContentSecurityPolicy);
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  // Derives Content-Length from the body, so it has to follow the assignment of the body.
  res.prepare_payload();
  return res;
}

Response Json(const Request& req, http::status status, const nlohmann::json& body) {
  return Reply(req, status, body.dump(), "application/json");
}

// Undoes percent-encoding in a single pass: "a%2Fb" becomes "a/b", and "%252e" becomes "%2e", not
// ".". An escape that is cut short or has a non-hex digit is copied as it stands, so "%4" stays
// "%4" and std::stoi never sees bad digits. Form bodies turn '+' into a space; URL paths keep it.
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
  // Names and values are split before they are decoded, so an encoded '&' or '=' stays part of its
  // value: "user=ana&csrf=a%26b" gives "ana" and "a&b". A pair without '=' is dropped, and a
  // repeated name keeps its last value.
  std::map<std::string, std::string> fields;
  while (!body.empty()) {
    size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos) {
      fields[Decode(pair.substr(0, eq), true)] = Decode(pair.substr(eq + 1), true);
    }
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return fields;
}

// Gives the first cookie of that name. A missing header, a missing cookie and an empty cookie all
// come back as the empty string, so a caller cannot tell them apart.
std::string CookieValue(const Request& req, std::string_view name) {
  auto it = req.find(http::field::cookie);
  if (it == req.end()) return "";
  std::string_view text(it->value().data(), it->value().size());
  while (!text.empty()) {
    size_t semi = text.find(';');
    std::string_view part = text.substr(0, semi);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    // The '=' must follow the name directly, so "koru_session2=x" is not taken for "koru_session".
    // The size test comes first because it makes the index valid.
    if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=') {
      return std::string(part.substr(name.size() + 1));
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return "";
}

// Whether a URL path (still percent-encoded) relative to a folder is one the
// file system may see: no "." or ".." segment, no empty segment (so no
// absolute path), no backslash or NUL.
bool SafeRelative(std::string_view relative) {
  // The checks run on the decoded text, so "%2e%2e" is caught as "..". FileInside decodes the same
  // input the same way, so the path checked here is the path it opens.
  std::string path = Decode(relative, false);
  if (path.empty() || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
    return false;
  std::string_view rest = path;
  while (true) {
    size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    // The empty segment covers three shapes at once: a leading slash, a doubled one as in
    // "img//a.png", and a trailing one as in "img/".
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
  // Both sides are made canonical before they are compared, since a symlink in the root itself
  // would otherwise make its own files look foreign. A path that does not exist fails here and
  // gives nullopt.
  fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path file = fs::canonical(base / Decode(relative, false), ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // Compares whole path components, not characters: a root ending in "web" does not match a
  // sibling "web2", though the text has the same beginning. The file is inside exactly when the
  // root's components run out first.
  auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (b != base.end()) return std::nullopt;
  return file;
}

// Holds the whole file in memory, since Response carries a string body. An empty file gives an
// empty string, which is distinct from the nullopt of a file that cannot be opened.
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
  // Lower-cased before the lookup, so "A.PNG" is served as image/png. An unknown extension becomes
  // a plain byte stream, and the nosniff header keeps the browser from guessing another type.
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = kTypes.find(ext);
  return it == kTypes.end() ? std::string_view("application/octet-stream") : it->second;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  // Only padded base64 is accepted: the length must be a multiple of four. Empty input is refused
  // as well, which keeps the text.back() below valid.
  if (text.empty() || text.size() % 4) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts three bytes for each four characters, padding included, so one byte is
  // taken off per '='. For "YTo=" it reports 3, and the result is the 2 bytes "a:".
  size_t size = static_cast<size_t>(n);
  if (text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

// A Host header or a configured host, split into its lower-case name (an
// IPv6 literal without its brackets) and its port, 0 when it names none.
struct HostName {
  std::string name;
  unsigned port = 0;
};

// "localhost:8080" gives the name localhost and port 8080, and "localhost" gives port 0. Refused
// are an empty name, a colon with nothing after it, a port that is not a number up to 65535, and
// an unclosed bracket.
std::optional<HostName> ParseHost(std::string_view text) {
  std::string_view name = text, port;
  if (text.starts_with('[')) {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    name = text.substr(1, close - 1);
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':' || rest.size() == 1) return std::nullopt;
      port = rest.substr(1);
    }
  } else if (size_t colon = text.find(':'); colon != std::string_view::npos) {
    // A second colon outside brackets means a bare IPv6 literal, where the port could not be told
    // from the address.
    if (text.rfind(':') != colon || colon + 1 == text.size()) return std::nullopt;
    name = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  // The limit of five digits bounds the sum below at 99999, so it cannot overflow before the range
  // check.
  if (name.empty() || port.size() > 5) return std::nullopt;
  HostName host;
  for (char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
    host.port = host.port * 10 + static_cast<unsigned>(c - '0');
  }
  if (host.port > 65535) return std::nullopt;
  // Lower-cased so that HostAllowed can compare names with a plain ==; listen_host_ is lower-cased
  // in Start for the same reason.
  for (char c : name) host.name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

// Parses an address literal and looks nothing up, so a DNS name gives nullopt whatever it resolves
// to. HostAllowed relies on this to tell a literal from a name.
std::optional<asio::ip::address> AddressOf(const std::string& name) {
  beast::error_code ec;
  asio::ip::address address = asio::ip::make_address(name, ec);
  if (ec) return std::nullopt;
  return address;
}

bool IsLoopback(const std::string& name) {
  auto address = AddressOf(name);
  return name == "localhost" || (address && address->is_loopback());
}

// Counts an open connection for as long as it lives.
class ConnectionSlot {
 public:
  // HttpConnection hands its slot on to SocketConnection at an upgrade, so a socket goes on
  // counting as the same one connection.
  explicit ConnectionSlot(std::atomic<int>& open) : open_(open) { ++open_; }
  ~ConnectionSlot() { --open_; }
  // A copy would count down a second time for a single count up.
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

 private:
  // Refers to the server's connections_, which therefore has to outlive the connections.
  std::atomic<int>& open_;
};

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
// Lets the connection templates choose the TLS or the plain path with if constexpr, so the plain
// stream is never asked for a handshake it does not have.
template <class Stream>
constexpr bool kIsTls = std::is_same_v<Stream, TlsStream>;

// Runs `job`; what it throws is logged, never let out to end the server.
template <class Job>
bool Contained(std::string_view what, Job&& job) {
  // True means the job ran to its end. Callers use false to send a fallback answer or, in the
  // network threads, to run the loop again.
  try {
    job();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "koru serve: " << what << " failed: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "koru serve: " << what << " failed" << std::endl;
  }
  return false;
}

// A response to a request the parser could not finish reading.
Response Refusal(http::status status, std::string body) {
  // Reply copies version and keep-alive from a request, and here no complete one exists, so an
  // empty HTTP/1.1 request that asks to close takes its place. The version is set first because
  // the meaning of keep-alive depends on it.
  Request req;
  req.version(11);
  req.keep_alive(false);
  return Reply(req, status, std::move(body));
}

// Whole seconds to wait, rounded up.
std::string WaitSeconds(std::chrono::steady_clock::duration wait) {
  // Retry-After takes whole seconds, and rounding down would invite a retry that is still too
  // early: 200 ms gives 1 and 2.1 s gives 3.
  return std::to_string(std::max<int64_t>(1, std::chrono::ceil<std::chrono::seconds>(wait).count()));
}

}  // namespace

// Three groups of threads meet here. The network threads run io_, where each connection has its
// own strand and the acceptor and timers share control_. work_ answers requests and carries the
// clerks' strands, and sign_in_pool_ checks credentials. What they share is either atomic, guarded
// by its own mutex, or touched on one strand.
class HttpServer::Impl {
 public:
  // The pools exist from here on, but nothing listens until Start. Thread counts of zero or less
  // are raised to one, as a pool without threads would never answer.
  explicit Impl(ServerOptions options)
      : options_(std::move(options)),
        control_(asio::make_strand(io_)),
        acceptor_(control_),
        idle_timer_(control_),
        accept_timer_(control_),
        work_(static_cast<size_t>(std::max(1, options_.work_threads))),
        sign_in_pool_(static_cast<size_t>(std::max(1, options_.sign_in_threads))),
        throttle_(options_.user_throttle, options_.address_throttle) {}

  // Stop does nothing when Start did not succeed or when it has already run, so destroying the
  // object is fine in either case.
  ~Impl() { Stop(); }

  bool Start(std::string* error);
  // The port really bound, which differs from the configured one when that was 0.
  uint16_t port() const { return port_; }
  void RunUntilSignalled();
  void Stop();

  // Answers one HTTP request from `address` through `reply`, on the pool it
  // belongs to: sign-ins on the hash pool, the rest on the work pool.
  void Dispatch(std::shared_ptr<Request> req, std::string address, std::function<void(Response)> reply);
  // Whether the Host header names this server: the listen address, a
  // loopback name of a loopback listen, an address literal of a listen on
  // every address, or one of the public hosts.
  bool HostAllowed(const Request& req) const;
  // A WebSocket upgrade: the clerk it belongs to, or null to refuse it.
  std::shared_ptr<Clerk> SocketClerk(const Request& req);
  // One inbound text of a clerk's socket, handled in order on the clerk's
  // strand of the work pool.
  void Inbound(const std::shared_ptr<Clerk>& clerk, std::string text);
  // Read by the connections after each answer, so that kept-alive ones close once the server is
  // stopping.
  bool stopping() const { return stopping_; }

 private:
  template <class Stream>
  class HttpConnection;
  template <class Stream>
  class SocketConnection;
  using ClerkStrand = asio::strand<asio::thread_pool::executor_type>;

  bool StartTls(std::string* error);
  void Accept();
  void ScheduleIdleCheck();
  void End(const std::shared_ptr<Clerk>& clerk);
  ClerkStrand& StrandOf(const Clerk& clerk);
  std::shared_ptr<Clerk> SessionOf(const Request& req) { return clerks_.Find(CookieValue(req, kCookieName)); }
  // A request from this server's own page: its Host is allowed, and its
  // Origin, when sent, is this scheme and host exactly.
  bool SameOrigin(const Request& req) const;
  bool CsrfOk(const Request& req, const Clerk& clerk);
  // The cookie's attributes: Secure whenever the page is https.
  std::string CookieAttributes() const;

  // Answers one request on the work pool; may block.
  Response Handle(Request& req);
  Response ServeIndex(const Request& req);
  Response ServeStatic(const Request& req, std::string_view relative);
  Response ServeOutput(const Request& req, std::string_view name);
  Response ServePhoto(const Request& req, std::string_view name);
  // On the hash pool.
  Response SignIn(const Request& req, const std::string& address);
  // The caller of an unattended call, signed in into *zus, on the hash pool;
  // the refusal when it is not signed in.
  std::optional<Response> UnattendedCaller(const Request& req, const std::string& address, model::ZUS* zus);
  // The call itself, for a signed-in caller, on the work pool.
  Response Unattended(const Request& req, const model::ZUS& zus);
  Response SignOut(const Request& req);

  ServerOptions options_;
  // Before the I/O context: the connections it still holds when it is
  // destroyed count themselves out of connections_ and use the TLS context.
  std::atomic<int> connections_{0};
  // Empty for plain HTTP. Its presence also serves as the test for https when the default port,
  // the expected origin and the Secure cookie flag are chosen.
  std::optional<asio::ssl::context> tls_;
  asio::io_context io_;
  // The acceptor and its timers are used from their handlers and from
  // Stop: all on this strand.
  asio::strand<asio::io_context::executor_type> control_;
  tcp::acceptor acceptor_;
  asio::steady_timer idle_timer_;
  asio::steady_timer accept_timer_;
  std::chrono::milliseconds accept_backoff_{0};
  asio::thread_pool work_;
  asio::thread_pool sign_in_pool_;
  // Counts sign-ins that wait, not those that run: the job takes itself off when it starts.
  std::atomic<int> sign_ins_queued_{0};
  SignInThrottle throttle_;
  // Lower case and without IPv6 brackets, the same form in which ParseHost gives a name.
  std::string listen_host_;
  // A port of 0 here accepts the host on any port.
  std::vector<HostName> public_hosts_;
  std::vector<std::thread> network_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  // Set once Start has the listener; Stop reads it to know whether there is anything to undo.
  bool started_ = false;
  ClerkSessions clerks_;
  std::mutex strands_mutex_;
  // Keyed by the clerk's address. End removes the entry while it still holds the clerk, so the
  // address cannot be reused by a new clerk before the old entry is gone.
  std::map<const Clerk*, std::unique_ptr<ClerkStrand>> strands_;
  // One unattended call at a time per user: the calls share its folder's
  // process log, whose added lines are the answer.
  std::mutex unattended_mutex_;
  // Entries are added and never removed, so a pointer to a user's mutex stays valid after
  // unattended_mutex_ is released.
  std::map<std::string, std::unique_ptr<std::mutex>> unattended_locks_;
};

// A clerk's WebSocket: reads in a loop, writes from a queue on its strand.
template <class Stream>
class HttpServer::Impl::SocketConnection : public std::enable_shared_from_this<SocketConnection<Stream>> {
 public:
  SocketConnection(Stream stream, Impl& server, std::shared_ptr<Clerk> clerk,
                   std::unique_ptr<ConnectionSlot> slot)
      : ws_(std::move(stream)), server_(server), clerk_(std::move(clerk)), slot_(std::move(slot)) {}

  void Accept(Request req) {
    // The deadline HttpConnection set for reading the request would otherwise still run and cut
    // the socket off; from here the WebSocket layer keeps its own timeouts.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kBodyLimit);
    ws_.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
  }

  // From any thread: queues a text for the socket.
  void Post(std::string text) {
    // Posting to the stream's executor puts queue_ and closed_ on the connection's strand, so they
    // need no lock although module threads call this.
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), text = std::move(text)]() mutable {
      if (self->closed_) return;
      self->queue_.push_back(std::move(text));
      if (self->queue_.size() > kSocketQueueLimit) {
        self->Close();  // a browser that does not read loses its socket, not the server's memory
        return;
      }
      // A size of one means that no write is under way, so one is started. With more, the handler
      // of the running write goes on to the next text; the stream allows one write at a time.
      if (self->queue_.size() == 1) self->Write();
    });
  }

  // May be called from any thread and more than once. closed_ is set before the close begins, so a
  // text posted later is dropped and a second call does nothing.
  void Close() {
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] {
      if (self->closed_) return;
      self->closed_ = true;
      self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {});
    });
  }

 private:
  void OnAccept(beast::error_code ec) {
    if (ec) return;
    // The clerk keeps the two callbacks below while this object keeps the clerk; shared pointers
    // in both directions would keep either from ever being freed.
    std::weak_ptr<SocketConnection> weak = this->shared_from_this();
    {
      // End calls and clears close_socket from other threads under the same mutex.
      std::lock_guard guard(clerk_->socket_mutex);
      if (clerk_->close_socket) clerk_->close_socket();  // a newer page takes over
      clerk_->close_socket = [weak] {
        if (auto self = weak.lock()) self->Close();
      };
    }
    attachment_ = clerk_->outbox.Attach([weak](std::string text) {
      if (auto self = weak.lock()) self->Post(std::move(text));
    });
    // The clerk may have ended after SocketClerk let the request through. End sets the flag before
    // it takes socket_mutex, so either End finds the callback stored above or this line finds the
    // flag, and the socket closes in both orders.
    if (clerk_->ended) Close();
    // Started even after a Close, because the read that then fails is what leads to Lost and
    // detaches the outbox.
    Read();
  }

  // The handler's shared pointer is what keeps the connection alive between messages; when no
  // handler holds one, the object is freed.
  void Read() {
    ws_.async_read(buffer_,
                   [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) {
      Lost();
      return;
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    // The text has been copied out, and the next message must start in an empty buffer or it would
    // be appended to this one.
    buffer_.consume(buffer_.size());
    // Binary messages are dropped without an answer. Inbound only posts the text, so reading goes
    // on while the clerk's strand is still busy with it.
    if (ws_.got_text()) server_.Inbound(clerk_, std::move(text));
    Read();
  }

  void Write() {
    ws_.text(true);
    // The buffer points into the front text instead of copying it, so that text stays in the queue
    // until the write has completed. Texts appended to the deque meanwhile do not move it.
    ws_.async_write(asio::buffer(queue_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, size_t) {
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
    // Reached from a failed read or a failed write. Marking the socket closed first makes posts
    // already on their way to this strand fall away.
    closed_ = true;
    queue_.clear();
    clerk_->outbox.Detach(attachment_);
  }

  websocket::stream<Stream> ws_;
  beast::flat_buffer buffer_;
  Impl& server_;
  std::shared_ptr<Clerk> clerk_;
  std::unique_ptr<ConnectionSlot> slot_;
  std::deque<std::string> queue_;
  bool closed_ = false;
  // What Attach returned; Lost hands it back so that Detach is told which attachment is meant.
  uint64_t attachment_ = 0;
};

// One HTTP connection, plain or TLS: reads a request, lets a pool answer it,
// writes the answer back; upgrades to a clerk's WebSocket on /ws. Without a
// slot (past the connection cap) every request is answered 503.
template <class Stream>
class HttpServer::Impl::HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  HttpConnection(Stream stream, Impl& server, std::unique_ptr<ConnectionSlot> slot)
      : stream_(std::move(stream)), server_(server), slot_(std::move(slot)) {
    // The peer is read once while the connection is fresh, and a failure leaves address_ empty
    // instead of throwing. The sign-in throttle counts by this address unless a proxy supplies
    // another.
    beast::error_code ec;
    auto peer = beast::get_lowest_layer(stream_).socket().remote_endpoint(ec);
    if (!ec) address_ = peer.address().to_string();
  }

  void Start() {
    // A client that does not finish the handshake within 30 seconds is dropped, and a failed
    // handshake ends the connection without an answer, since there is no channel to send one on.
    if constexpr (kIsTls<Stream>) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
      stream_.async_handshake(asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (!ec) self->Read();
                              });
    } else {
      Read();
    }
  }

 private:
  void Read() {
    // A parser reads one message, so each request gets a new one with its limits set again.
    // buffer_ is kept, because it may already hold the beginning of the next request.
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    parser_->header_limit(kHeaderLimit);
    // A connection past the cap is kept just long enough to be told so.
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(slot_ ? 60 : 5));
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    // After either limit error the rest of the request is still unread in the stream, so the
    // answer closes the connection; another read would take that remainder for a new request.
    if (ec == http::error::body_limit) {
      Write(std::make_shared<Response>(Refusal(http::status::payload_too_large, "Request body too large\n")),
            false);
      return;
    }
    if (ec == http::error::header_limit) {
      Write(std::make_shared<Response>(
                Refusal(http::status::request_header_fields_too_large, "Request headers too large\n")),
            false);
      return;
    }
    if (ec) {
      // End of stream means the client closed between requests, which gets an orderly shutdown.
      // Other errors, a timeout among them, let the connection go.
      if (ec == http::error::end_of_stream) Shutdown();
      return;
    }
    auto req = std::make_shared<Request>(parser_->release());
    // The order matters: a connection without a slot must be refused before it can take a place in
    // a pool or become a socket.
    if (!slot_) {
      Write(std::make_shared<Response>(
                Reply(*req, http::status::service_unavailable, "Too many connections\n")),
            false);
      return;
    }
    // Checked here once for both plain requests and upgrades, before a path is looked at.
    if (!server_.HostAllowed(*req)) {
      Write(std::make_shared<Response>(Reply(*req, http::status::misdirected_request, "Unknown host\n")),
            false);
      return;
    }
    if (websocket::is_upgrade(*req)) {
      std::string target(req->target());
      // The target is compared whole, so "/ws" with a query string is refused as well.
      auto clerk = target == "/ws" ? server_.SocketClerk(*req) : nullptr;
      if (!clerk) {
        Write(std::make_shared<Response>(Reply(*req, http::status::forbidden, "Forbidden\n")), false);
        return;
      }
      // The stream and the slot move to the new object. No handler is pending on this one any
      // more, so it is freed when OnRead returns.
      std::make_shared<SocketConnection<Stream>>(std::move(stream_), server_, std::move(clerk),
                                                 std::move(slot_))
          ->Accept(std::move(*req));
      return;
    }
    server_.Dispatch(req, address_, [self = this->shared_from_this()](Response answer) {
      auto res = std::make_shared<Response>(std::move(answer));
      // The answer arrives on a pool thread, and the stream may be used only on its own strand.
      // The next read begins after this write, so one connection has one request in work at a
      // time.
      asio::post(self->stream_.get_executor(), [self, res] { self->Write(res, res->keep_alive()); });
    });
  }

  void Write(std::shared_ptr<Response> res, bool keep_alive) {
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(60));
    // The response is captured because the write reads from it until the handler runs.
    http::async_write(stream_, *res,
                      [self = this->shared_from_this(), res, keep_alive](beast::error_code ec, size_t) {
                        if (ec) return;
                        if (keep_alive && !self->server_.stopping()) {
                          self->Read();
                        } else {
                          self->Shutdown();
                        }
                      });
  }

  // TLS says goodbye with its own exchange, bounded to 5 seconds for a peer that does not reply. A
  // plain connection closes its sending side, and the socket itself closes when the object is
  // freed.
  void Shutdown() {
    if constexpr (kIsTls<Stream>) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
    } else {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Impl& server_;
  // Null when the connection was accepted past the cap.
  std::unique_ptr<ConnectionSlot> slot_;
  std::string address_;
};

bool HttpServer::Impl::StartTls(std::string* error) {
  // Neither file named means plain HTTP and is no error; just one of them is a mistake in the
  // options and stops the start.
  if (options_.tls_cert.empty() && options_.tls_key.empty()) return true;
  if (options_.tls_cert.empty() || options_.tls_key.empty()) {
    *error = "TLS needs both a certificate and a key";
    return false;
  }
  tls_.emplace(asio::ssl::context::tls_server);
  // With these versions switched off, TLS 1.2 and newer remain.
  tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                    asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
  beast::error_code ec;
  tls_->use_certificate_chain_file(options_.tls_cert.string(), ec);
  if (ec) {
    *error = "cannot read the TLS certificate " + options_.tls_cert.string() + ": " + ec.message();
    return false;
  }
  tls_->use_private_key_file(options_.tls_key.string(), asio::ssl::context::pem, ec);
  // The check compares the key with the certificate loaded above, so the certificate has to come
  // first. When the file was readable but does not match, ec is empty and the message ends without
  // a reason.
  if (ec || SSL_CTX_check_private_key(tls_->native_handle()) != 1) {
    *error = "cannot use the TLS key " + options_.tls_key.string() + (ec ? ": " + ec.message() : "");
    return false;
  }
  return true;
}

// Everything that can refuse the start comes before started_ is set, and the threads come last. On
// false, *error holds the reason and no thread is running that Stop would have to join.
bool HttpServer::Impl::Start(std::string* error) {
  std::string host = options_.listen, port = "8080";
  // The last colon separates the port, so a bracketed IPv6 literal keeps its own colons.
  // "localhost" alone listens on 8080, and ":9000" has an empty host and falls back to loopback.
  size_t colon = options_.listen.rfind(':');
  if (colon != std::string::npos) {
    host = options_.listen.substr(0, colon);
    port = options_.listen.substr(colon + 1);
  }
  // The resolver wants the bare literal.
  if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  listen_host_ = Lower(host.empty() ? "127.0.0.1" : host);
  for (const std::string& named : options_.public_hosts) {
    auto parsed = ParseHost(named);
    if (!parsed) {
      *error = "not a host[:port]: " + named;
      return false;
    }
    public_hosts_.push_back(std::move(*parsed));
  }
  if (!StartTls(error)) return false;
  beast::error_code ec;
  tcp::resolver resolver(io_);
  auto found = resolver.resolve(listen_host_, port, ec);
  if (ec || found.empty()) {
    *error = "cannot listen on " + options_.listen + ": " + (ec ? ec.message() : "no address");
    return false;
  }
  // Only the first address found is used, even when the name resolves to several.
  tcp::endpoint endpoint = found.begin()->endpoint();
  acceptor_.open(endpoint.protocol(), ec);
  // Each step runs only if the one before it succeeded, so ec still holds the first failure when
  // it is reported. The reuse option takes effect only when set before bind.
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
  // Accept and the idle timer are queued before a thread exists. They give io_ something to wait
  // for, since run() returns at once when it has no work.
  Accept();
  ScheduleIdleCheck();
  for (int i = 0; i < std::max(1, options_.network_threads); ++i) {
    network_.emplace_back([this] {
      // A handler that throws is logged and the thread goes on serving.
      while (!Contained("a network handler", [this] { io_.run(); })) {
      }
    });
  }
  return true;
}

void HttpServer::Impl::RunUntilSignalled() {
  // A separate context on the calling thread: run() returns when its single wait completes, that
  // is, at the first SIGINT or SIGTERM. Stop then runs as ordinary code and not inside a signal
  // handler, so it may lock and wait.
  asio::io_context signals_io;
  asio::signal_set signals(signals_io, SIGINT, SIGTERM);
  signals.async_wait([](beast::error_code, int) {});
  signals_io.run();
  Stop();
}

void HttpServer::Impl::Stop() {
  // The exchange lets one caller through, so a Stop after a signal and the one in the destructor
  // do not both tear down.
  if (!started_ || stopping_.exchange(true)) return;
  asio::post(control_, [this] {
    beast::error_code ignored;
    acceptor_.close(ignored);
    idle_timer_.cancel();
    accept_timer_.cancel();
  });
  sign_in_pool_.join();  // a sign-in in progress adds its clerk before the clerks end
  for (auto& clerk : clerks_.RemoveAll()) End(clerk);
  // join waits for what End posted above. The network threads still run meanwhile, so answers from
  // the pool can still reach their connections.
  work_.join();                             // every clerk's module is killed and destroyed
  for (auto& late : clerks_.RemoveAll()) {  // signed in while stopping
    // The pool's threads are gone, so a task posted to a strand would no longer run; the steps of
    // End are carried out on this thread instead.
    late->ended = true;
    late->outbox.Detach();
    if (late->module) {
      late->module->session().WaitIdle(kSettleMs);
      late->module->Kill();
    }
    late->screen = nullptr;
    late->module.reset();
  }
  // Handlers still pending are not run but destroyed with io_, which is why the members they use
  // are declared before it.
  io_.stop();
  for (auto& t : network_) t.join();
  network_.clear();
}

void HttpServer::Impl::Accept() {
  // Each socket gets a strand of its own, so its handlers never overlap even though several
  // threads run io_. This handler itself runs on control_, the acceptor's executor.
  acceptor_.async_accept(asio::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
    // Stop has closed the acceptor; returning without a new accept ends the loop.
    if (!acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors, say: accepting again at once would only spin.
      accept_backoff_ = accept_backoff_.count() == 0 ? kAcceptBackoffFirst
                                                     : std::min(accept_backoff_ * 2, kAcceptBackoffMost);
      std::cerr << "koru serve: cannot accept a connection: " << ec.message() << std::endl;
      accept_timer_.expires_after(accept_backoff_);
      accept_timer_.async_wait([this](beast::error_code wait) {
        if (!wait && acceptor_.is_open()) Accept();
      });
      return;
    }
    // One success ends the series of failures, so the next failure starts at 10 ms again.
    accept_backoff_ = std::chrono::milliseconds(0);
    // Window texts go out as soon as they are written: without this, a
    // second text waits for the browser's delayed acknowledgement of the
    // first (some 40 ms a round trip).
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::unique_ptr<ConnectionSlot> slot;
    // Slots are taken only here, on one strand, so two accepts cannot both claim the last one.
    // With a cap of 2 and two connections open, a third is still accepted, but without a slot, and
    // gets its 503 from HttpConnection.
    if (connections_ < std::max(1, options_.max_connections))
      slot = std::make_unique<ConnectionSlot>(connections_);
    if (tls_) {
      std::make_shared<HttpConnection<TlsStream>>(TlsStream(std::move(socket), *tls_), *this, std::move(slot))
          ->Start();
    } else {
      std::make_shared<HttpConnection<PlainStream>>(PlainStream(std::move(socket)), *this, std::move(slot))
          ->Start();
    }
    Accept();
  });
}

void HttpServer::Impl::ScheduleIdleCheck() {
  // Re-armed after each pass instead of at a fixed rate, so passes do not overlap. Cancelling the
  // timer in Stop arrives as an error and ends the cycle.
  idle_timer_.expires_after(options_.idle_check);
  idle_timer_.async_wait([this](beast::error_code ec) {
    if (ec || stopping_) return;
    // End leaves the slow part to the clerk's strand, so this handler does not wait for modules to
    // settle.
    for (auto& clerk : clerks_.RemoveIdle(options_.idle_timeout)) End(clerk);
    ScheduleIdleCheck();
  });
}

HttpServer::Impl::ClerkStrand& HttpServer::Impl::StrandOf(const Clerk& clerk) {
  std::lock_guard guard(strands_mutex_);
  // Made on first use. A strand runs its tasks one after the other and in the order posted, though
  // on whichever pool thread is free, and this is what makes a clerk's module effectively
  // single-threaded towards the server.
  auto& strand = strands_[&clerk];
  if (!strand) strand = std::make_unique<ClerkStrand>(asio::make_strand(work_.get_executor()));
  return *strand;
}

// Ends a clerk removed from the registry: the socket closes, and on the
// clerk's strand (after the inbound texts before it) the module is killed
// and destroyed.
void HttpServer::Impl::End(const std::shared_ptr<Clerk>& clerk) {
  // An idle check, a sign-out, a newer sign-in and Stop may reach the same clerk; the first one
  // does the work.
  if (clerk->ended.exchange(true)) return;
  clerk->outbox.Detach();
  {
    std::lock_guard guard(clerk->socket_mutex);
    if (clerk->close_socket) clerk->close_socket();
    clerk->close_socket = nullptr;
  }
  asio::post(StrandOf(*clerk), [this, clerk] {
    Contained("ending a clerk's session", [&] {
      if (clerk->module) {
        // The procedures started at sign-in first reach their windows: a
        // window that opens after the session began to close would never be
        // asked to close, and its thread would keep the session from ending.
        clerk->module->session().WaitIdle(kSettleMs);
        clerk->module->Kill();
        // The screen belongs to the module, so the pointer is cleared before the module goes. A
        // text that still waits on this strand finds null and is dropped.
        clerk->screen = nullptr;
        clerk->module.reset();
      }
    });
    std::lock_guard guard(strands_mutex_);
    strands_.erase(clerk.get());
  });
}

bool HttpServer::Impl::HostAllowed(const Request& req) const {
  auto host = ParseHost(std::string_view(req[http::field::host].data(), req[http::field::host].size()));
  if (!host) return false;
  // Browsers leave the default port out of Host. On a plain server bound to 8080, "localhost:8080"
  // passes, while "localhost" means port 80 and does not.
  const unsigned port = host->port ? host->port : (tls_ ? 443u : 80u);
  for (const HostName& named : public_hosts_)
    if (named.name == host->name && (named.port == 0 || named.port == port)) return true;
  // Placed after the public hosts, since a public name may be reached through a port other than
  // the one bound here.
  if (port != port_) return false;
  if (host->name == listen_host_) return true;
  if (IsLoopback(listen_host_)) return IsLoopback(host->name);
  // Listening on every address, any address literal reaches it; a DNS name
  // (one a rebinding attack would use) must be named a public host.
  auto listen = AddressOf(listen_host_);
  return listen && listen->is_unspecified() && AddressOf(host->name).has_value();
}

bool HttpServer::Impl::SameOrigin(const Request& req) const {
  if (!HostAllowed(req)) return false;
  auto origin = req.find(http::field::origin);
  if (origin == req.end()) return true;
  // Behind a TLS proxy this server speaks plain HTTP, yet the browser's origin is https.
  const bool https = tls_ || options_.behind_tls_proxy;
  const std::string expected =
      std::string(https ? "https://" : "http://") +
      Lower(std::string_view(req[http::field::host].data(), req[http::field::host].size()));
  return Lower(std::string_view(origin->value().data(), origin->value().size())) == expected;
}

// SignIn and SignOut share this text: a browser deletes a cookie only when the path matches the
// one it was set with.
std::string HttpServer::Impl::CookieAttributes() const {
  return std::string("; HttpOnly; SameSite=Strict; Path=/") +
         (tls_ || options_.behind_tls_proxy ? "; Secure" : "");
}

bool HttpServer::Impl::CsrfOk(const Request& req, const Clerk& clerk) {
  if (!SameOrigin(req)) return false;
  auto header = req.find("X-CSRF-Token");
  // A token in the header decides alone; a wrong one is not made good by a right one in the body.
  if (header != req.end()) return SameSecret(std::string(header->value()), clerk.csrf);
  std::string_view type(req[http::field::content_type].data(), req[http::field::content_type].size());
  if (type.starts_with("application/json")) {
    // With exceptions turned off, bad JSON gives a discarded value, which is no object and so
    // fails the test.
    auto body = nlohmann::json::parse(req.body(), nullptr, false);
    return body.is_object() && body.contains("csrf") && body["csrf"].is_string() &&
           SameSecret(body["csrf"].get<std::string>(), clerk.csrf);
  }
  auto fields = FormFields(req.body());
  auto it = fields.find("csrf");
  return it != fields.end() && SameSecret(it->second, clerk.csrf);
}

std::shared_ptr<Clerk> HttpServer::Impl::SocketClerk(const Request& req) {
  // Browsers do not hold WebSocket handshakes to the same-origin rule, so the Origin has to be
  // compared here. The token for each message is checked later, in HandleClerkText.
  if (stopping_ || !SameOrigin(req)) return nullptr;
  auto clerk = SessionOf(req);
  if (!clerk || clerk->ended) return nullptr;
  return clerk;
}

namespace {

// One text of a clerk's socket on the clerk's strand: the CSRF token first,
// then the screen, which checks every field's type before it reads it.
void HandleClerkText(Clerk& clerk, const std::string& text) {
  auto json = nlohmann::json::parse(text, nullptr, false);
  auto csrf = json.is_object() ? json.find("csrf") : json.end();
  if (!json.is_object() || csrf == json.end() || !csrf->is_string() ||
      !SameSecret(csrf->get<std::string>(), clerk.csrf)) {
    clerk.outbox.Send(
        nlohmann::json{{"type", "error"}, {"text", "Solicitud rechazada: falta la ficha CSRF"}}.dump());
    return;
  }
  auto type = json.find("type");
  auto thread = json.find("thread");
  // The range is checked on the 64-bit value, before the cast to int could change it. An "answer"
  // text with an unusable thread skips this block and still goes on to the screen.
  if (type != json.end() && type->is_string() && *type == "answer" && thread != json.end() &&
      thread->is_number_integer() && thread->get<int64_t>() >= 0 && thread->get<int64_t>() <= INT_MAX) {
    clerk.outbox.Answered(static_cast<int>(thread->get<int64_t>()));
  }
  // A refused input is answered to the browser by the screen itself.
  clerk.screen->HandleInbound(text);
}

}  // namespace

void HttpServer::Impl::Inbound(const std::shared_ptr<Clerk>& clerk, std::string text) {
  if (clerk->ended) return;
  asio::post(StrandOf(*clerk), [clerk, text = std::move(text)] {
    // Checked again, because End may have run on this strand while the text was waiting; screen is
    // null from then on.
    if (clerk->ended || !clerk->screen) return;
    clerk->Touch();
    if (!Contained("a clerk's message", [&] { HandleClerkText(*clerk, text); })) {
      clerk->outbox.Send(
          nlohmann::json{{"type", "error"}, {"text", "El servidor no pudo atender el mensaje"}}.dump());
    }
  });
}

void HttpServer::Impl::Dispatch(std::shared_ptr<Request> req, std::string address,
                                std::function<void(Response)> reply) {
  // Runs a handler; what it throws is logged and answered 500.
  auto answer = [req, reply](auto&& handle) {
    std::optional<Response> res;
    Contained("a request", [&] { res = handle(); });
    reply(res ? std::move(*res)
              : Reply(*req, http::status::internal_server_error, "Internal server error\n"));
  };
  std::string_view target(req->target().data(), req->target().size());
  // The query is cut off for routing only; the request keeps its full target.
  target = target.substr(0, target.find('?'));
  const bool login = target == "/login";
  // Just the POSTs of the two sign-in paths go on below. Other methods on those paths go to
  // Handle, which answers 405.
  if (req->method() != http::verb::post || (!login && target != "/api/unattended")) {
    asio::post(work_, [this, req, answer] { answer([&] { return Handle(*req); }); });
    return;
  }
  // Behind the proxy every request comes from the proxy: the client is the
  // address the proxy added last to X-Forwarded-For.
  if (options_.behind_tls_proxy) {
    // For "a, b" the part after the last comma is " b", and with its leading space removed the
    // address is "b". Earlier entries come from the client's side and may hold anything. An empty
    // result keeps the peer's address.
    const std::string forwarded(req->base()["X-Forwarded-For"]);
    const size_t comma = forwarded.rfind(',');
    std::string last = Clip(forwarded.substr(comma == std::string::npos ? 0 : comma + 1));
    last.erase(0, last.find_first_not_of(' '));
    if (!last.empty()) address = std::move(last);
  }
  // A sign-in hashes a password: on the hash pool, whose queue is bounded.
  if (sign_ins_queued_.fetch_add(1) >= kSignInQueueLimit) {
    // Gives back the place that fetch_add took. It returns the count before adding, so with 128
    // waiting the next one is refused; counting first keeps simultaneous arrivals from slipping
    // past the limit together.
    --sign_ins_queued_;
    reply(login ? Json(*req, http::status::service_unavailable,
                       {{"error", "El servidor está ocupado; intente de nuevo en unos segundos"}})
                : Reply(*req, http::status::service_unavailable, "Too many sign-ins at once\n"));
    return;
  }
  asio::post(sign_in_pool_, [this, req, address = std::move(address), answer, reply, login] {
    --sign_ins_queued_;
    if (stopping_) {
      reply(Reply(*req, http::status::service_unavailable, "Stopping\n"));
      return;
    }
    if (login) {
      answer([&] { return SignIn(*req, address); });
      return;
    }
    // Shared, because the row filled here on the hash pool is read later by the task on the work
    // pool.
    auto zus = std::make_shared<model::ZUS>();
    std::optional<Response> refused;
    // An exception while checking the caller must not pass for a sign-in: refused is still empty
    // at that point, so it is filled with a 500.
    if (!Contained("an unattended sign-in", [&] { refused = UnattendedCaller(*req, address, zus.get()); })) {
      refused = Reply(*req, http::status::internal_server_error, "Internal server error\n");
    }
    if (refused) {
      reply(std::move(*refused));
      return;
    }
    // The call may take long, so it leaves the hash pool free for other sign-ins.
    asio::post(work_, [this, req, zus, answer] { answer([&] { return Unattended(*req, *zus); }); });
  });
}

// A known path with the wrong method falls out of its branch to the 405 at the end, while an
// unknown path under GET is tried as a static file and gives 404. The prefixes for files and
// photos have to be tested before the general "/".
Response HttpServer::Impl::Handle(Request& req) {
  std::string_view target(req.target().data(), req.target().size());
  target = target.substr(0, target.find('?'));
  const bool get = req.method() == http::verb::get;
  const bool post = req.method() == http::verb::post;
  if (stopping_) return Reply(req, http::status::service_unavailable, "Stopping\n");
  if (target == "/" || target == "/index.html") {
    if (get) return ServeIndex(req);
  } else if (target == "/logout") {
    if (post) return SignOut(req);
  } else if (target == "/api/session") {
    if (get) {
      auto clerk = SessionOf(req);
      if (!clerk) return Json(req, http::status::unauthorized, {{"error", "No ha iniciado sesión"}});
      // The name is held in Latin-1 and JSON must be UTF-8. The page needs the token here because
      // the session cookie is HttpOnly and scripts cannot read it.
      return Json(req, http::status::ok, {{"user", Latin1ToUtf8(clerk->user)}, {"csrf", clerk->csrf}});
    }
  } else if (target == "/login" || target == "/api/unattended") {
    // Their POST is dispatched to the hash pool.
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
  // The search resumes behind the inserted token, and 8 is the length of "{{CSRF}}". Without a
  // session the marker is replaced by nothing, so it does not show in the page.
  for (size_t at = page->find("{{CSRF}}"); at != std::string::npos;
       at = page->find("{{CSRF}}", at + csrf.size())) {
    page->replace(at, 8, csrf);
  }
  return Reply(req, http::status::ok, std::move(*page), "text/html; charset=utf-8");
}

Response HttpServer::Impl::ServeStatic(const Request& req, std::string_view relative) {
  // FileInside makes the same check, but here a malformed path gets 400, while a missing file gets
  // 404. No session is asked for, as the page has to load before anyone has signed in.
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
  // The folder comes from the session's user and not from the URL, so a clerk can name only files
  // below its own folder.
  const fs::path folder = options_.work / ClerkFolderName(clerk->user);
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
  // The screen's own rule decides what counts as a photo: when it would make no URL for this file,
  // the answer is the same 404 as for a missing one.
  if (!file || BrowserScreen::PhotoUrl(options_.photos, file->string()).empty())
    return Reply(req, http::status::not_found, "Not found\n");
  std::optional<std::string> image = ReadWhole(*file);
  if (!image) return Reply(req, http::status::not_found, "Not found\n");
  return Reply(req, http::status::ok, std::move(*image), ContentType(*file));
}

// Runs cheapest check first: origin, throttle, database, then the hash. The clerk is completed
// before it is registered, so no other request can find it half built.
Response HttpServer::Impl::SignIn(const Request& req, const std::string& address) {
  if (!SameOrigin(req)) return Reply(req, http::status::forbidden, "Forbidden\n");
  auto fields = FormFields(req.body());
  const std::string user = Utf8ToLatin1(fields["user"]);
  const std::string password = fields["password"];
  // Asked before the database is opened, so an attempt that must wait costs neither a connection
  // nor a hash.
  if (auto wait = throttle_.Wait(user, address, std::chrono::steady_clock::now()); wait.count() > 0) {
    const std::string seconds = WaitSeconds(wait);
    Response res = Json(req, http::status::too_many_requests,
                        {{"error", "Demasiados intentos fallidos; espere " + seconds + " segundos"}});
    res.set(http::field::retry_after, seconds);
    return res;
  }
  std::string error;
  auto conn = Connect(options_.database, &error);
  if (!conn) {
    std::cerr << "koru serve: " << error << "\n";
    // A database that does not answer is not counted as a failed attempt, since it says nothing
    // about the password.
    return Json(req, http::status::service_unavailable, {{"error", "La base de datos no responde"}});
  }
  model::ZUS zus;
  if (!CheckPassword(*conn, user, password, &zus)) {
    throttle_.Failed(user, address, std::chrono::steady_clock::now());
    return Json(req, http::status::unauthorized, {{"error", "Usuario o clave incorrectos"}});
  }
  throttle_.Succeeded(user, address);
  conn.reset();

  auto clerk = std::make_shared<Clerk>();
  clerk->token = RandomHex(32);
  clerk->csrf = RandomHex(32);
  // Taken from the row found, not from what was typed, so the folder name does not depend on how
  // the user wrote it.
  clerk->user = Clip(zus.USUARIO.value());
  const fs::path folder = options_.work / ClerkFolderName(clerk->user);
  std::error_code ec;
  fs::create_directories(folder, ec);
  auto screen = std::make_unique<BrowserScreen>();
  clerk->screen = screen.get();
  Outbox* outbox = &clerk->outbox;  // the clerk outlives its module
  // A plain pointer on purpose: the clerk owns the module, which holds the screen and this
  // function, and a shared pointer back to the clerk would close a circle that is never freed.
  clerk->screen->SetSender([outbox](std::string text) { outbox->Send(std::move(text)); });
  clerk->module = LoadModule(std::move(screen), options_.database, folder);
  // The session exists only once the module is loaded, although the module needed the screen to be
  // made; hence the screen is attached afterwards.
  clerk->screen->Attach(clerk->module->session());
  clerk->screen->SetOutputFolder(clerk->module->work_folder());
  clerk->screen->SetPhotoFolder(options_.photos);
  clerk->module->SetPictureFolder(options_.pictures.empty() ? options_.work / kSharedPictureFolder
                                                            : options_.pictures);
  // The globals are filled before the task below runs Init and the start procedures, so those find
  // the user already signed in.
  SignInGlobals(*clerk->module, zus);
  if (options_.agreements) clerk->module->GLO.IND_CONVENIO = "1";
  if (!options_.policies.empty()) clerk->module->GLO.PATHDLL = options_.policies.string();
  // The old sessions of this clerk end before the new module starts its
  // procedures in the same folder.
  for (auto& replaced : clerks_.Add(clerk)) End(replaced);
  // Posted, so the browser gets its answer without waiting for the module to start. Texts of the
  // clerk's socket go to the same strand and are handled after this task.
  asio::post(StrandOf(*clerk), [clerk] {
    // A newer sign-in or Stop may have ended the clerk before its turn came.
    if (clerk->ended || !clerk->module) return;
    const bool started = Contained("starting a clerk's module", [&] {
      clerk->module->Init(nullptr, nullptr);
      for (std::string_view name : kStartProcedures) {
        clerk->module->procedures().Start(clerk->module->session(), name);
      }
    });
    if (!started) {
      clerk->outbox.Send(
          nlohmann::json{{"type", "error"}, {"text", "No se pudo iniciar el módulo; vuelva a ingresar"}}
              .dump());
    }
  });

  std::string_view accept(req[http::field::accept].data(), req[http::field::accept].size());
  // A plain form post, whose Accept names text/html and not json, is sent on to "/" with 303, so
  // that reloading does not post the password again. A script gets the user and token as JSON.
  // Both answers carry the cookie.
  Response res =
      accept.find("text/html") != std::string_view::npos && accept.find("json") == std::string_view::npos
          ? Reply(req, http::status::see_other, "")
          : Json(req, http::status::ok, {{"user", Latin1ToUtf8(clerk->user)}, {"csrf", clerk->csrf}});
  if (res.result() == http::status::see_other) res.set(http::field::location, "/");
  res.set(http::field::set_cookie, std::string(kCookieName) + "=" + clerk->token + CookieAttributes());
  return res;
}

Response HttpServer::Impl::SignOut(const Request& req) {
  auto clerk = SessionOf(req);
  if (!clerk) return Reply(req, http::status::unauthorized, "Unauthorized\n");
  if (!CsrfOk(req, *clerk)) return Reply(req, http::status::forbidden, "Forbidden: CSRF token\n");
  // Null when another request removed the clerk in the meantime; the sign-out is then answered as
  // done all the same.
  if (auto removed = clerks_.Remove(clerk->token)) End(removed);
  Response res = Json(req, http::status::ok, {{"signed_out", true}});
  // An empty value with Max-Age=0 makes the browser drop the cookie at once.
  res.set(http::field::set_cookie, std::string(kCookieName) + "=" + CookieAttributes() + "; Max-Age=0");
  return res;
}

// Returns nullopt when the caller is signed in and *zus is filled; any response it returns is
// final and the call is not run.
std::optional<Response> HttpServer::Impl::UnattendedCaller(const Request& req, const std::string& address,
                                                           model::ZUS* zus) {
  auto refuse = [&req] {
    Response res = Reply(req, http::status::unauthorized, "Unauthorized\n");
    // Tells a client that Basic is accepted and that its user and password are to be sent as
    // UTF-8, which is why the user is converted to Latin-1 below.
    res.set(http::field::www_authenticate, "Basic realm=\"koru\", charset=\"UTF-8\"");
    return res;
  };
  std::string_view auth(req[http::field::authorization].data(), req[http::field::authorization].size());
  // Basic credentials are a password, throttled as on /login; a token is
  // 32 random bytes, which no throttle is needed to keep from being guessed.
  std::optional<std::pair<std::string, std::string>> basic;
  if (auth.starts_with("Basic ")) {
    auto pair = Base64Decode(auth.substr(6));
    size_t colon = pair ? pair->find(':') : std::string::npos;
    // Split at the first colon, so the password may contain others: "ana:b:c" gives "ana" and
    // "b:c". Undecodable credentials become an empty user and password and take the same path as
    // wrong ones, throttle included.
    basic.emplace(colon == std::string::npos ? std::string() : Utf8ToLatin1(pair->substr(0, colon)),
                  colon == std::string::npos ? std::string() : pair->substr(colon + 1));
    if (auto wait = throttle_.Wait(basic->first, address, std::chrono::steady_clock::now());
        wait.count() > 0) {
      const std::string seconds = WaitSeconds(wait);
      Response res = Reply(req, http::status::too_many_requests,
                           "Too many failed sign-ins; retry in " + seconds + " s\n");
      res.set(http::field::retry_after, seconds);
      return res;
    }
  }
  std::string error;
  auto conn = Connect(options_.database, &error);
  if (!conn) {
    std::cerr << "koru serve: " << error << "\n";
    return Reply(req, http::status::service_unavailable, "The database does not answer\n");
  }
  bool signed_in = false;
  if (basic) {
    signed_in = CheckPassword(*conn, basic->first, basic->second, zus);
    if (signed_in) {
      throttle_.Succeeded(basic->first, address);
    } else {
      throttle_.Failed(basic->first, address, std::chrono::steady_clock::now());
    }
  } else if (auth.starts_with("Bearer ")) {
    signed_in = CheckApiToken(*conn, auth.substr(7), zus);
  }
  // A missing or unknown scheme ends here too, since signed_in was never set.
  if (!signed_in) return refuse();
  return std::nullopt;
}

Response HttpServer::Impl::Unattended(const Request& req, const model::ZUS& zus) {
  if (req.body().size() > kRecordSize) {
    return Reply(req, http::status::bad_request, "The action record has 66 characters\n");
  }

  const std::string user = Clip(zus.USUARIO.value());
  std::mutex* lock;
  {
    std::lock_guard guard(unattended_mutex_);
    auto& slot = unattended_locks_[user];
    if (!slot) slot = std::make_unique<std::mutex>();
    // The map's mutex is held only for the lookup. The user's own mutex is locked afterwards and
    // kept for the whole call, so a long call delays that user's next one but nobody else's.
    lock = slot.get();
  }
  std::lock_guard one_call(*lock);
  // A subfolder of the clerk's folder, so a call does not write among the files of a signed-in
  // session of the same user.
  const fs::path folder = options_.work / ClerkFolderName(user) / "unattended";
  std::error_code ec;
  fs::create_directories(folder, ec);
  UnattendedAnswer answer = RunUnattendedCall(options_.database, folder, zus, req.body());
  std::string text;
  for (const std::string& line : answer.lines) text += line + "\n";
  // The lines of the answer are sent whatever the outcome; the fixed texts stand in when there are
  // none. The two outcomes that break out share the 500 below.
  switch (answer.outcome) {
    case UnattendedOutcome::kCarriedOut:
      return Reply(req, http::status::ok, std::move(text));
    case UnattendedOutcome::kNoRight:
      return Reply(req, http::status::forbidden, text.empty() ? "Forbidden: no right to the hub\n" : text);
    case UnattendedOutcome::kNotRun:
    case UnattendedOutcome::kFailed:
      break;
  }
  return Reply(req, http::status::internal_server_error,
               text.empty() ? "The call could not be carried out\n" : text);
}

HttpServer::HttpServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here, where Impl is complete, because destroying the unique_ptr needs its full type.
HttpServer::~HttpServer() = default;
bool HttpServer::Start(std::string* error) { return impl_->Start(error); }
uint16_t HttpServer::port() const { return impl_->port(); }
void HttpServer::RunUntilSignalled() { impl_->RunUntilSignalled(); }
void HttpServer::Stop() { impl_->Stop(); }

}  // namespace koru
