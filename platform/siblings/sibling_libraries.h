// The sibling libraries of the suite that the module initialises and shuts
// down, in their fixed order. Their entries here only record each call with
// its arguments, which is all the module relies on.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/siblings/lent_buffers.h"

namespace koru {

class ErrorClass;
class INIClass;

inline constexpr std::array<std::string_view, 14> kSiblingLibraries = {
    "RD80", "GARPI", "HELMOTA", "JUPE2", "DUFE", "JUPA3", "RASKO",
    "TEPO", "WIDU",  "FIRU",    "YOVAN", "QUM",  "LOMPA", "NEB1X"};

class SiblingLibraries {
 public:
  // Calls every initialisation entry in order with the two arguments exactly
  // as given (nullptr is an absent argument).
  void InitAll(ErrorClass* errors, INIClass* settings);
  // Calls every shut-down entry in the same order.
  void KillAll();
  // "RD80:INIT(host,absent)", "RD80:KILL" ..., in the order made; `host`
  // stands for an argument that was given.
  const std::vector<std::string>& calls() const { return calls_; }
  ErrorClass* errors_of(std::string_view library) const;
  // The buffers that procedures lend to the selection lists they open.
  LentBuffers& buffers() { return buffers_; }

 private:
  std::vector<std::string> calls_;
  std::array<ErrorClass*, kSiblingLibraries.size()> errors_{};
  std::array<INIClass*, kSiblingLibraries.size()> settings_{};
  LentBuffers buffers_;
};

}  // namespace koru
