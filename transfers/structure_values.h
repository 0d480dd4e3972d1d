// The values of a structure kind as the transfer and criterion forms check
// them: held once in DTS, or per company in DTX for a kind so flagged. A
// typed value is read by key; a missing one opens the kind's value list
// (YOVAN:BRWDTS or YOVAN:BRWDTX) primed at it, with GLO:INDICE set to the
// kind. The tables belong to the window's set and are lent to the lists.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "frame/thread_table.h"
#include "model/dts.h"
#include "model/dtx.h"
#include "model/glo.h"

namespace koru {

inline constexpr std::string_view kValueList = "YOVAN:BRWDTS";
inline constexpr std::string_view kCompanyValueListName = "YOVAN:BRWDTX";

// Which values: the kind, whether they are held per company, and the company.
struct StructureValueKind {
  std::string kind;
  bool per_company = false;
  std::string company;
};

// Opens a list by name with the select request; answers its response.
using ListOpener = std::function<uint8_t(std::string_view list)>;

class StructureValues {
 public:
  explicit StructureValues(TableSet& set)
      : dts_(set, kTableFile | kTableLent), dtx_(set, kTableFile | kTableLent) {}

  // Whether `value` exists; the kind's buffer is left primed at it.
  bool Exists(const StructureValueKind& kind, std::string_view value);
  // The check of a typed value: true when it exists or the clerk chose one
  // in the list (then in `value`); false when the list was cancelled.
  bool Check(const StructureValueKind& kind, std::string& value, model::GLO& glo, const ListOpener& open);
  // The list always, primed at `value`; true with the chosen value in it.
  bool Choose(const StructureValueKind& kind, std::string& value, model::GLO& glo, const ListOpener& open);
  // The value's description; empty when the value does not exist.
  std::string Description(const StructureValueKind& kind, std::string_view value);

 private:
  bool OpenList(const StructureValueKind& kind, std::string& value, model::GLO& glo, const ListOpener& open);

  ThreadTable<model::DTS> dts_;
  ThreadTable<model::DTX> dtx_;
};

}  // namespace koru
