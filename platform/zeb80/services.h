// The shared library's services as the module's windows call them: over the
// thread's connection, reading and writing the ZEB globals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/zeb.h"
#include "platform/runtime/session.h"

namespace koru {

// O_VERIFI: 0 refused; otherwise 1, with ZEB:A_ADI, A_MOD, A_BOR, A_VERONLY
// holding the user's rights on the procedure.
uint8_t O_VERIFI(ThreadContext& thread, model::ZEB& zeb, std::string_view user, std::string_view application,
                 std::string_view procedure);
std::string LEERSPR(ThreadContext& thread, std::string_view application, std::string_view procedure);
std::string LEERSCC(ThreadContext& thread, std::string_view application, std::string_view procedure,
                    std::string_view control, std::string_view group);

// The calls of O_TRAERTF, which hands a procedure key to the suite's help on
// the procedure; kept so that the suite (and a test) can see them.
struct TraerTfCall {
  std::string key, application, module, procedure;
};
class TraerTfLog {
 public:
  void O_TRAERTF(std::string_view key, std::string_view application, std::string_view module,
                 std::string_view procedure) {
    calls_.push_back(
        {std::string(key), std::string(application), std::string(module), std::string(procedure)});
  }
  const std::vector<TraerTfCall>& calls() const { return calls_; }

 private:
  std::vector<TraerTfCall> calls_;
};

}  // namespace koru
