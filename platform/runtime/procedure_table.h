// The procedures that can be opened by name ("Vepa:FrmNVN"), from the host,
// from another procedure or from a test, always the same way.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace koru {

class ThreadContext;
class Session;

using ProcedureArgs = std::vector<std::string>;
using Procedure = std::function<void(ThreadContext&, const ProcedureArgs&)>;

// The message shown when a name is not a procedure that can be opened.
inline constexpr std::string_view kUnknownProcedureText = "El procedimiento no está disponible: ";
inline constexpr std::string_view kUnknownProcedureCaption = "Atencion";

class ProcedureTable {
 public:
  // Names are matched without regard to letter case, as the suite does.
  void Register(std::string name, Procedure procedure);
  const Procedure* Find(std::string_view name) const;
  // Runs the procedure on the calling thread. An unknown name shows a clear
  // message (a log line when unattended) and answers false. A procedure that
  // throws ends there: the error is logged, the clerk told, the caller goes
  // on, and the answer is false.
  bool Call(ThreadContext& thread, std::string_view name, const ProcedureArgs& args = {}) const;
  // START: runs it on a new thread of the session; answers the thread number,
  // or 0 (after the message) when the name is unknown. A throw ends only
  // that thread, as in Call.
  int Start(ThreadContext& caller, std::string_view name, ProcedureArgs args = {}) const;
  // The same from outside any procedure (the host, a test).
  int Start(Session& session, std::string_view name, ProcedureArgs args = {}) const;
  std::vector<std::string> Names() const;

 private:
  static std::string Key(std::string_view name);
  std::map<std::string, std::pair<std::string, Procedure>> procedures_;
};

}  // namespace koru
