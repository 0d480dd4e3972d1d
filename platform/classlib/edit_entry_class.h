// The plain cell editor: a typed entry over one column's field, read through
// the column's picture.
#pragma once

#include "platform/classlib/edit_class.h"

namespace koru {

class EditEntryClass : public EditClass {};

}  // namespace koru
