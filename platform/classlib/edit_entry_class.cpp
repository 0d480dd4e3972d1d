#include "platform/classlib/edit_entry_class.h"
