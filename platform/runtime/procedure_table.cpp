#include "platform/runtime/procedure_table.h"

#include "platform/runtime/session.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

void SayUnknown(ThreadContext& thread, std::string_view name) {
  MessageBoxSpec box;
  box.text = std::string(kUnknownProcedureText) + std::string(name);
  box.caption = std::string(kUnknownProcedureCaption);
  box.icon = MessageIcon::kExclamation;
  thread.session().Message(thread, box);
}

}  // namespace

std::string ProcedureTable::Key(std::string_view name) { return Upper(Clip(name)); }

void ProcedureTable::Register(std::string name, Procedure procedure) {
  std::string key = Key(name);
  procedures_[key] = {std::move(name), std::move(procedure)};
}

const Procedure* ProcedureTable::Find(std::string_view name) const {
  auto it = procedures_.find(Key(name));
  return it == procedures_.end() ? nullptr : &it->second.second;
}

bool ProcedureTable::Call(ThreadContext& thread, std::string_view name, const ProcedureArgs& args) const {
  const Procedure* p = Find(name);
  if (!p) {
    SayUnknown(thread, name);
    return false;
  }
  (*p)(thread, args);
  return true;
}

int ProcedureTable::Start(ThreadContext& caller, std::string_view name, ProcedureArgs args) const {
  const Procedure* p = Find(name);
  if (!p) {
    SayUnknown(caller, name);
    return 0;
  }
  Procedure procedure = *p;
  return caller.session().Start(
      caller, [procedure, args = std::move(args)](ThreadContext& thread) { procedure(thread, args); });
}

int ProcedureTable::Start(Session& session, std::string_view name, ProcedureArgs args) const {
  const Procedure* p = Find(name);
  std::string shown(name);
  if (!p) {
    return session.Start([shown](ThreadContext& thread) { SayUnknown(thread, shown); });
  }
  Procedure procedure = *p;
  return session.Start(
      [procedure, args = std::move(args)](ThreadContext& thread) { procedure(thread, args); });
}

std::vector<std::string> ProcedureTable::Names() const {
  std::vector<std::string> out;
  for (const auto& [key, entry] : procedures_) out.push_back(entry.first);
  return out;
}

}  // namespace koru
