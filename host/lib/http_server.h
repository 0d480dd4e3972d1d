// The browser host: HTTP and WebSocket on one port. Clerks sign in with
// their suite password and get a Module of their own whose windows travel
// as JSON over /ws; /api/unattended runs one hub call for a program that
// signs in with HTTP Basic or an API token.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/lib/sign_in_throttle.h"

namespace koru {

// The shared picture folder inside the server's work folder. A clerk's folder
// name never begins with "_" and a small letter, so no clerk writes into it.
inline constexpr std::string_view kSharedPictureFolder = "_pictures";

struct ServerOptions {
  std::string database;                   // where every module connects
  std::string listen = "127.0.0.1:8080";  // host:port; port 0 picks a free one
  std::filesystem::path work;             // each clerk's module works in a subfolder
  std::filesystem::path web;              // the page and its static files
  // The employees' photos, served at /photos/; empty serves none. An image
  // control shows a photo only when its path names a file inside it.
  std::filesystem::path photos;
  // The report pictures (the logo a clerk names in the output-device dialog)
  // are read only from this folder; empty: kSharedPictureFolder in `work`.
  std::filesystem::path pictures;
  // Whether the payroll works with agreements: every clerk's module starts
  // with GLO:IND_CONVENIO set to 1, as the suite's host sets it.
  bool agreements = false;
  // The folder of the criteria policy libraries (GLO:PATHDLL of every
  // clerk's module); empty for none.
  std::filesystem::path policies;
  std::chrono::milliseconds idle_timeout{30 * 60 * 1000};
  std::chrono::milliseconds idle_check{15 * 1000};  // how often idle clerks are looked for
  int network_threads = 2;
  int work_threads = 4;     // inbound messages, pages, unattended calls
  int sign_in_threads = 2;  // password hashes, on a pool of their own
  // Open connections (sockets included) past which a new one is answered 503.
  int max_connections = 256;
  // Both set: serves HTTPS and WSS with this PEM certificate chain and key.
  std::filesystem::path tls_cert;
  std::filesystem::path tls_key;
  // A TLS proxy in front forwards to plain HTTP: the pages are still https,
  // and a sign-in's address is the last one of X-Forwarded-For.
  bool behind_tls_proxy = false;
  // Other host[:port] names clients reach the server by (a proxy's); besides
  // them only the listen address (and, on loopback, its loopback names) is
  // accepted in the Host header.
  std::vector<std::string> public_hosts;
  ThrottlePolicy user_throttle;
  ThrottlePolicy address_throttle{.free_failures = 10};
};

class HttpServer {
 public:
  explicit HttpServer(ServerOptions options);
  // Stops, ending every clerk's module.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts serving; false with the reason when it cannot listen.
  bool Start(std::string* error);
  // The port listened on, once started.
  uint16_t port() const;
  // Serves until SIGINT or SIGTERM, then stops.
  void RunUntilSignalled();
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace koru
