// The check that keeps a novelty from being stored with a concept that is
// not in the concept table, shared by the novelty form and the fast entry.
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// The caption of the refusal.
inline constexpr std::string_view kUnknownConceptCaption = "Revise";

// Empty when `code` is a concept of the table; otherwise what the clerk is
// told (the concept is missing, or it could not be read).
std::string RefusedConcept(Connection& conn, std::string_view code, ErrorStatus& status);

}  // namespace koru
