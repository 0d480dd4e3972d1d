// The PostgreSQL driver over libpq, with standard-conforming strings and ISO
// dates set on every connection.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sql/connection.h"

namespace koru {

std::unique_ptr<Connection> ConnectPostgres(std::string_view url, std::string* error);

}  // namespace koru
