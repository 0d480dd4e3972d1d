/*
 * Keeps procedures under a normalised name and runs them either on the calling thread or on a new
 * one from the session. Call and both forms of Start look the name up with Find and run what they
 * get through RunContained, so exceptions are reported the same way on each path. Unknown names go
 * to SayUnknown, which needs a thread to show its message on.
 */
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

// Runs one procedure on the thread; an exception ends only this procedure,
// and the clerk hears of it. False when it ended so.
bool RunContained(const Procedure& procedure, ThreadContext& thread, std::string_view name,
                  const ProcedureArgs& args) {
  try {
    procedure(thread, args);
    return true;
  } catch (const std::exception& e) {
    thread.session().ReportFailure(thread, name, e.what());
  } catch (...) {
    thread.session().ReportFailure(thread, name, "unknown error");
  }
  return false;
}

}  // namespace

std::string ProcedureTable::Key(std::string_view name) { return Upper(Clip(name)); }

void ProcedureTable::Register(std::string name, Procedure procedure) {
  // The key must be taken before `name` is moved away. Registering an equal key again replaces the
  // earlier entry.
  std::string key = Key(name);
  procedures_[key] = {std::move(name), std::move(procedure)};
}

const Procedure* ProcedureTable::Find(std::string_view name) const {
  auto it = procedures_.find(Key(name));
  // The pointer refers into the map, so registering the same name again changes what it points to.
  return it == procedures_.end() ? nullptr : &it->second.second;
}

bool ProcedureTable::Call(ThreadContext& thread, std::string_view name, const ProcedureArgs& args) const {
  const Procedure* p = Find(name);
  if (!p) {
    SayUnknown(thread, name);
    return false;
  }
  return RunContained(*p, thread, name, args);
}

int ProcedureTable::Start(ThreadContext& caller, std::string_view name, ProcedureArgs args) const {
  const Procedure* p = Find(name);
  if (!p) {
    SayUnknown(caller, name);
    return 0;
  }
  // The new thread gets its own copies of the procedure, name and arguments, because it may
  // outlive this call.
  Procedure procedure = *p;
  return caller.session().Start(
      caller, [procedure, shown = std::string(name), args = std::move(args)](ThreadContext& thread) {
        RunContained(procedure, thread, shown, args);
      });
}

int ProcedureTable::Start(Session& session, std::string_view name, ProcedureArgs args) const {
  const Procedure* p = Find(name);
  std::string shown(name);
  if (!p) {
    // There is no calling thread here, so one is started just to show the message.
    return session.Start([shown](ThreadContext& thread) { SayUnknown(thread, shown); });
  }
  Procedure procedure = *p;
  return session.Start([procedure, shown, args = std::move(args)](ThreadContext& thread) {
    RunContained(procedure, thread, shown, args);
  });
}

std::vector<std::string> ProcedureTable::Names() const {
  std::vector<std::string> out;
  // Names come out in key order but spelled as they were registered.
  for (const auto& [key, entry] : procedures_) out.push_back(entry.first);
  return out;
}

}  // namespace koru
