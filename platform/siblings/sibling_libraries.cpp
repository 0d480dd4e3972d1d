/*
 * Both passes walk kSiblingLibraries by index, so slot i of errors_ and settings_ belongs to
 * library i; a repeated InitAll overwrites those pointers while calls_ keeps growing.
 */
#include "platform/siblings/sibling_libraries.h"

namespace koru {

void SiblingLibraries::InitAll(ErrorClass* errors, INIClass* settings) {
  for (size_t i = 0; i < kSiblingLibraries.size(); ++i) {
    errors_[i] = errors;
    settings_[i] = settings;
    calls_.push_back(std::string(kSiblingLibraries[i]) + ":INIT(" + (errors ? "host" : "absent") + "," +
                     (settings ? "host" : "absent") + ")");
  }
}

void SiblingLibraries::KillAll() {
  for (std::string_view library : kSiblingLibraries) calls_.push_back(std::string(library) + ":KILL");
}

ErrorClass* SiblingLibraries::errors_of(std::string_view library) const {
  for (size_t i = 0; i < kSiblingLibraries.size(); ++i)
    if (kSiblingLibraries[i] == library) return errors_[i];
  // An unknown name gives nullptr, as does a library initialised without an error class.
  return nullptr;
}

}  // namespace koru
