// The shared library's calendar O_CALENDAR: a small window that starts on a
// date (today for none), lets the clerk move by day and month or type the
// date, and answers the date chosen with "Aceptar".
#pragma once

#include <cstdint>
#include <optional>

#include "platform/runtime/procedure_table.h"
#include "platform/runtime/session.h"

namespace koru {

// The window's title.
inline constexpr std::string_view kCalendarTitle = "Calendario";

// The chosen date; nullopt when the clerk cancelled.
std::optional<int32_t> O_CALENDAR(ThreadContext& thread, int32_t date);

// Registers the calendar under "O_CALENDAR": its argument is the date as a
// day number; completed, it leaves the chosen day number in GlobalAnswer.
void RegisterCalendar(ProcedureTable& procedures);

}  // namespace koru
