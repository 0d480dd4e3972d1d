// The per-concept variables of a run's concepts, read once: one statement
// loads the CVR rows of every concept, and each read then answers from memory
// exactly as VARCPTGEN answers from the table.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/cvr.h"
#include "platform/runtime/error_status.h"
#include "platform/sql/connection.h"

namespace koru {

// One reader serves one thread (reads normalise their keys in a buffer of
// the reader's own).
class ConceptVariables {
 public:
  // Loads the variables of `concepts`, replacing what was loaded before.
  // False, with `status` set, when the database refused; every read then
  // answers its default, as VARCPTGEN does on a table it cannot read.
  bool Load(Connection& conn, const std::vector<std::string>& concepts, ErrorStatus& status);

  // VARCPTGEN(concept, default, variable) over the loaded rows: the value of
  // the variable, or `default_value` when the concept has none (or its value
  // is NULL, or the concept was not loaded).
  std::string Get(std::string_view concept_code, std::string_view default_value,
                  std::string_view variable) const;

  size_t size() const { return values_.size(); }

 private:
  // Concept and variable as the table's key compares them.
  std::string KeyOf(std::string_view concept_code, std::string_view variable) const;

  mutable model::CVR scratch_;
  std::unordered_map<std::string, std::string> values_;
};

}  // namespace koru
