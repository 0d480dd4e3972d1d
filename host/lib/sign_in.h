// Signing suite users in: the salted slow password hash kept in ZUS.CLAVE,
// API tokens kept hashed in ZAT, the module globals a sign-in sets, and the
// one unattended call of the hub that both the command line and the server
// make.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frame/module.h"
#include "model/zus.h"
#include "platform/sql/connection.h"

namespace koru {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" of `password` under a
// fresh random salt.
std::string HashPassword(std::string_view password);
// Whether `password` matches the stored text form; false for an empty or
// malformed one. The hashes are compared in constant time.
bool VerifyPassword(std::string_view password, std::string_view stored);
// Whether `stored` has the text form of a password hash.
bool IsPasswordHash(std::string_view stored);
// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(size_t bytes);

enum class UserLookup { kFound, kUnknown, kUnreachable };
// Reads the user's ZUS row into *zus. kUnreachable with the reason in *error
// when the users cannot be read.
UserLookup FindUser(Connection& conn, std::string_view user, model::ZUS* zus, std::string* error);
// The user's row when `password` is its password and the user is active.
// Costs one password hash whether or not the user exists.
bool CheckPassword(Connection& conn, std::string_view user, std::string_view password, model::ZUS* zus);
// Sets every user's password hash; false with the reason when refused.
bool SetPassword(Connection& conn, std::string_view user, std::string_view password, std::string* error);

// A new API token for `user`, kept as its hash in ZAT; "" when refused.
std::string IssueApiToken(Connection& conn, std::string_view user, std::string* error);
// The user an API token signs in as (ZUS row in *zus); false when the token
// is unknown or its user is not an active user.
bool CheckApiToken(Connection& conn, std::string_view token, model::ZUS* zus);

// The globals a sign-in sets on a module (ZEB user, group, application and
// company; GLO user and company), before Module::Init.
void SignInGlobals(Module& module, const model::ZUS& zus);
// What an unattended call answers: how the hub ended it, and the lines this
// call added to the process log (never those of another call on the same
// folder).
struct UnattendedAnswer {
  UnattendedOutcome outcome = UnattendedOutcome::kNotRun;
  std::vector<std::string> lines;
};
// One call of the hub with an action record (single-byte Latin-1) on an
// initialised unattended module.
UnattendedAnswer RunHubCall(Module& module, const std::string& record);
// One unattended call as the suite's web server makes it: a fresh module
// with no screen in `folder`, signed in as the user of `zus`, under the web
// server's process, running the hub once.
UnattendedAnswer RunUnattendedCall(const std::string& database, const std::filesystem::path& folder,
                                   const model::ZUS& zus, const std::string& record);

}  // namespace koru
