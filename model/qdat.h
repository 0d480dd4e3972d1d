// The row queue of a list export: one row per list row, C1 to C140 holding
// the row's values of columns 1 to 140 as text (at most 255 characters).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/field.h"

namespace koru::model {

struct QDAT : FieldGroup {
  static constexpr int kColumns = 140;
  static constexpr int kWidth = 256;

  QDAT() : FieldGroup("QDAT") {
    cells_.reserve(kColumns);
    for (int n = 1; n <= kColumns; ++n)
      cells_.push_back(std::make_unique<CStringField>(this, "C" + std::to_string(n), kWidth));
  }

  // QDAT:C<n>, n from 1 to kColumns.
  CStringField& C(int n) { return *cells_.at(static_cast<size_t>(n - 1)); }

 private:
  std::vector<std::unique_ptr<CStringField>> cells_;
};

}  // namespace koru::model
