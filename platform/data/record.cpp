/*
 * Keeps each record's list of keys and searches it by name, by primary flag or by component, in
 * the order the keys were constructed.
 */
#include "platform/data/record.h"

#include <strings.h>

#include <stdexcept>

namespace koru {

Key::Key(Record* owner, std::string_view name, std::initializer_list<Field*> components, unsigned flags)
    : name_(name), components_(components), flags_(flags) {
  // The list holds plain pointers, so a key must live as long as its record is searched.
  owner->keys_.push_back(this);
}

Key* Record::FindKey(std::string_view name) const {
  size_t colon = name.find(':');
  // The prefix is dropped without being compared.
  if (colon != std::string_view::npos) name = name.substr(colon + 1);
  for (Key* k : keys_)
    if (k->name().size() == name.size() && strncasecmp(k->name().data(), name.data(), name.size()) == 0)
      return k;
  return nullptr;
}

const Key& Record::primary_key() const {
  for (Key* k : keys_)
    if (k->primary()) return *k;
  throw std::logic_error("table " + table_ + " declares no primary key");
}

bool Record::IsKeyComponent(const Field* field) const {
  for (Key* k : keys_)
    for (Field* c : k->components())
      if (c == field) return true;
  return false;
}

}  // namespace koru
