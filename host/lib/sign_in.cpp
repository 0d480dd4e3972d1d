/*
 * Turns passwords and API tokens into a user row, and a user row into a signed-in module that runs
 * one hub call. Password checks look the user up, parse the stored text form and derive the hash
 * again with the salt and count found there; tokens are looked up by their SHA-256 digest and lead
 * to the same user lookup. The row found then feeds the module's globals. An unattended call loads
 * a module, sets those globals, initialises it, runs the hub on a thread of its own, waits for
 * that thread to end, and kills the module after taking the answer.
 */
#include "host/lib/sign_in.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "frame/process_log.h"
#include "frame/vepa_mno220.h"
#include "host/lib/load_module.h"
#include "model/zat.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/levels.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

// The application under which the suite keeps the module's rights.
constexpr std::string_view kApplication = "NOMINA";
constexpr std::string_view kScheme = "pbkdf2-sha256";
// Each stored hash carries its own count, so a change here affects new hashes and old ones still
// verify. kDummyHash spells out the same 210000 and has to change with it, or unknown users would
// cost a different time.
constexpr int kIterations = 210000;
constexpr size_t kSaltBytes = 16;
// The size of one SHA-256 output; PBKDF2 repeats all its iterations for each further 32-byte
// block, so a longer hash would multiply the cost.
constexpr size_t kHashBytes = 32;
// Checked in place of the hash of a user that does not exist, with the same
// cost as a real one; no password matches it that anybody knows.
constexpr std::string_view kDummyHash =
    "pbkdf2-sha256$210000$6b6f72752d64756d6d792d73616c7421$"
    "08a6e4bcc52146a0f36936329af66884cd8371a50937032295d51a0dc32b9390";

std::string Hex(const unsigned char* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
  }
  return out;
}

// Accepts both letter cases and refuses an odd length or any other character; "6b" gives 6 * 16 +
// 11 = 107. Empty text succeeds with no bytes, so ParseHash checks for emptiness itself. After a
// failure *out may hold the bytes decoded so far.
bool Unhex(std::string_view hex, std::vector<unsigned char>* out) {
  if (hex.size() % 2) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return true;
}

std::vector<unsigned char> Derive(std::string_view password, const std::vector<unsigned char>& salt,
                                  int iterations, size_t size) {
  std::vector<unsigned char> out(size);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(size),
                        out.data()) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return Hex(digest, sizeof digest);
}

}  // namespace

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
    throw std::runtime_error("the random generator failed");
  }
  return Hex(raw.data(), raw.size());
}

std::string HashPassword(std::string_view password) {
  std::vector<unsigned char> salt(kSaltBytes);
  // A failed generator throws, so no hash is ever made with the zero-filled salt.
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw std::runtime_error("the random generator failed");
  }
  std::vector<unsigned char> hash = Derive(password, salt, kIterations, kHashBytes);
  return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + Hex(salt.data(), salt.size()) +
         "$" + Hex(hash.data(), hash.size());
}

namespace {

// The parts of a stored hash; false when it is not one.
bool ParseHash(std::string_view stored, int* iterations, std::vector<unsigned char>* salt,
               std::vector<unsigned char>* expected) {
  // scheme$iterations$salt$hash
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t end = stored.find('$', start);
    parts.push_back(
        stored.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // The last part has no "$" after it. Text ending in "$" yields one more, empty part, which the
    // count of four below refuses.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  *iterations = 0;
  for (char c : parts[1]) {
    // The limit is tested before the multiplication: at most 100000000 * 10 + 9 = 1000000009 can
    // result, which fits a 32-bit int. An empty count passes this loop as 0 and is refused after
    // it.
    if (c < '0' || c > '9' || *iterations > 100000000) return false;
    *iterations = *iterations * 10 + (c - '0');
  }
  if (*iterations < 1) return false;
  return Unhex(parts[2], salt) && Unhex(parts[3], expected) && !salt->empty() && !expected->empty();
}

}  // namespace

bool IsPasswordHash(std::string_view stored) {
  int iterations = 0;
  std::vector<unsigned char> salt, expected;
  return ParseHash(stored, &iterations, &salt, &expected);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  int iterations = 0;
  std::vector<unsigned char> salt, expected;
  if (!ParseHash(stored, &iterations, &salt, &expected)) return false;
  // The derived length follows the stored hash, so both buffers compared below have the same size.
  std::vector<unsigned char> actual = Derive(password, salt, iterations, expected.size());
  return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

UserLookup FindUser(Connection& conn, std::string_view user, model::ZUS* zus, std::string* error) {
  ErrorStatus status;
  FileManager users(conn, *zus, status);
  if (users.Open() != kLevelBenign) {
    if (error) *error = "cannot read the users (ZUS): " + status.file_message();
    return UserLookup::kUnreachable;
  }
  // The file manager works on the caller's *zus, so the key is set in that record and the fetched
  // row stays there after Close. Clearing first removes what an earlier user left.
  zus->Clear();
  zus->USUARIO = std::string(user);
  int found = users.TryFetch(zus->ZUSLLAVE);
  users.Close();
  return found == kLevelBenign ? UserLookup::kFound : UserLookup::kUnknown;
}

bool CheckPassword(Connection& conn, std::string_view user, std::string_view password, model::ZUS* zus) {
  // An empty name skips the database, and an unreadable users file counts as not found; both still
  // go through the hash below.
  const bool found = !user.empty() && FindUser(conn, user, zus, nullptr) == UserLookup::kFound;
  const std::string stored = found ? Clip(zus->CLAVE.value()) : "";
  // An unknown user, or one without a usable hash, costs the same hash as a
  // known one: the answer time does not tell them apart.
  const bool usable = found && IsPasswordHash(stored);
  const bool matches = VerifyPassword(password, usable ? std::string_view(stored) : kDummyHash);
  // A match against kDummyHash must not sign anyone in, hence the test of usable. ACTIVO is tested
  // after the hash, so an inactive user costs the same too.
  return usable && matches && zus->ACTIVO.value() != 0;
}

bool SetPassword(Connection& conn, std::string_view user, std::string_view password, std::string* error) {
  model::ZUS zus;
  if (FindUser(conn, user, &zus, error) != UserLookup::kFound) {
    // FindUser writes a reason only for kUnreachable, so an empty *error here means the user is
    // unknown. This relies on the caller passing in an empty string.
    if (error && error->empty()) *error = "unknown user " + std::string(user);
    return false;
  }
  ErrorStatus status;
  FileManager users(conn, zus, status);
  users.Open();
  zus.CLAVE = HashPassword(password);
  bool done = users.TryUpdate() == kLevelBenign;
  if (!done && error)
    *error = "cannot set the password of " + std::string(user) + ": " + status.file_message();
  users.Close();
  return done;
}

std::string IssueApiToken(Connection& conn, std::string_view user, std::string* error) {
  model::ZUS zus;
  if (FindUser(conn, user, &zus, error) != UserLookup::kFound) {
    if (error && error->empty()) *error = "unknown user " + std::string(user);
    return "";
  }
  std::string token = RandomHex(32);
  model::ZAT zat;
  ErrorStatus status;
  FileManager tokens(conn, zat, status);
  if (tokens.Open() != kLevelBenign) {
    if (error) *error = "cannot write the API tokens (ZAT): " + status.file_message();
    return "";
  }
  zat.Clear();
  // The token itself goes only to the caller and cannot be read back from ZAT. A plain digest
  // without salt lets CheckApiToken compute the same key from the token alone.
  zat.HASH = Sha256Hex(token);
  zat.USUARIO = Clip(zus.USUARIO.value());
  bool done = tokens.TryInsert() == kLevelBenign;
  if (!done && error) *error = "cannot write the API token: " + status.file_message();
  tokens.Close();
  return done ? token : "";
}

bool CheckApiToken(Connection& conn, std::string_view token, model::ZUS* zus) {
  // Issued tokens have 64 characters (32 bytes in hex); anything under 32 is refused before the
  // database is touched.
  if (token.size() < 32) return false;
  model::ZAT zat;
  ErrorStatus status;
  FileManager tokens(conn, zat, status);
  if (tokens.Open() != kLevelBenign) return false;
  zat.Clear();
  zat.HASH = Sha256Hex(token);
  int found = tokens.TryFetch(zat.ZATLLAVE);
  tokens.Close();
  if (found != kLevelBenign) return false;
  // The user is read afresh at each check, so deactivating a user also stops that user's tokens.
  if (FindUser(conn, Clip(zat.USUARIO.value()), zus, nullptr) != UserLookup::kFound) return false;
  return zus->ACTIVO.value() != 0;
}

void SignInGlobals(Module& module, const model::ZUS& zus) {
  module.ZEB.USUARIO = Clip(zus.USUARIO.value());
  module.ZEB.GRUPO = Clip(zus.GRUPO.value());
  module.ZEB.APLICACION = kApplication;
  module.ZEB.COMPANIA = Clip(zus.COMPANIA.value());
  module.GLO.USUARIO = Clip(zus.USUARIO.value());
  module.GLO.COMPANIA = Clip(zus.COMPANIA.value());
  module.GLO.CIAUSR = Clip(zus.COMPANIA.value());
}

UnattendedAnswer RunHubCall(Module& module, const std::string& record) {
  // Capture begins before the hub's thread starts, so its first lines are included.
  module.StartLogCapture();
  Session& session = module.session();
  int thread = module.procedures().Start(session, kHubProcedure, {Latin1ToUtf8(record)});
  for (;;) {
    session.WaitIdle(200);
    std::vector<int> live;
    {
      // The lock covers just the copy of the thread list and is released before the sleep, leaving
      // the session free for the hub's thread.
      auto lock = session.Lock();
      live = session.LiveThreads();
    }
    // Idleness alone does not end the wait; the hub's thread must have left the live list, so the
    // outcome and log read below are final.
    if (std::find(live.begin(), live.end(), thread) == live.end()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  UnattendedAnswer answer;
  answer.outcome = module.unattended_outcome();
  answer.lines = module.TakeLogCapture();
  return answer;
}

UnattendedAnswer RunUnattendedCall(const std::string& database, const std::filesystem::path& folder,
                                   const model::ZUS& zus, const std::string& record) {
  std::unique_ptr<Module> module = LoadModule(nullptr, database, folder);
  // The globals go in before Init, as SignInGlobals requires, and so does the process marker.
  SignInGlobals(*module, zus);
  module->ZEB.PROCESO_WEB = kWebServerProcess;
  module->Init(nullptr, nullptr);
  UnattendedAnswer answer = RunHubCall(*module, record);
  // The answer holds its own outcome and lines, so it outlives the module, which is destroyed on
  // return.
  module->Kill();
  return answer;
}

}  // namespace koru
