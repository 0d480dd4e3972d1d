/*
 * Runs a month window around one date and hands back the date the clerk accepts. FECHA is the
 * state everything follows from: the buttons and the typed entry change it in TakeAccepted, and
 * ShowMonth then rebuilds the heading and the week rows from it. The answer is kept apart in
 * chosen_, so moving about and then cancelling yields nothing. RegisterCalendar wraps the same
 * call for callers that pass and receive text.
 */
#include "platform/zeb80/o_calendar.h"

#include <array>
#include <charconv>
#include <string>

#include "platform/classlib/edit_calendar_class.h"
#include "platform/classlib/window_manager.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Enero",      "Febrero", "Marzo",     "Abril",
                                                      "Mayo",       "Junio",   "Julio",     "Agosto",
                                                      "Septiembre", "Octubre", "Noviembre", "Diciembre"};
constexpr std::array<std::string_view, 7> kDays = {"Lu", "Ma", "Mi", "Ju", "Vi", "Sa", "Do"};

struct CalendarFields : FieldGroup {
  CalendarFields() : FieldGroup("CAL") {}
  DateField FECHA{this, "FECHA"};
  CStringField MES{this, "MES", 31};
};

// One week of the month, a day number per weekday (blank outside it).
struct WeekRow : FieldGroup {
  WeekRow() : FieldGroup("SEM") {}
  CStringField D1{this, "D1", 3};
  CStringField D2{this, "D2", 3};
  CStringField D3{this, "D3", 3};
  CStringField D4{this, "D4", 3};
  CStringField D5{this, "D5", 3};
  CStringField D6{this, "D6", 3};
  CStringField D7{this, "D7", 3};
};

class CalendarWindow : public WindowManager {
 public:
  CalendarWindow(ThreadContext& thread, int32_t date) : WindowManager(thread, std::string(kCalendarTitle)) {
    // Zero or a negative number counts as no date, so the window starts on today.
    fields_.FECHA = date > 0 ? date : Today();
  }

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Control& month = w.Add(ControlKind::kString, "?CAL:MES");
    month.use = &fields_.MES;
    Control& weeks = w.Add(ControlKind::kList, "?CAL:DIAS");
    weeks.queue = &queue_;
    // Column i reads value i of a queue row, so the order of kDays must match the order in which
    // WeekRow declares its fields.
    for (size_t i = 0; i < kDays.size(); ++i)
      weeks.columns.push_back(ListColumn{std::string(kDays[i]), "", i, "@s2", 12});
    Control& date = w.Add(ControlKind::kEntry, "?CAL:FECHA");
    date.use = &fields_.FECHA;
    date.picture = "@d6.";
    previous_month_ = Button("?CAL:MesAnterior", "<<");
    previous_day_ = Button("?CAL:DiaAnterior", "<");
    today_ = Button("?CAL:Hoy", "Hoy");
    next_day_ = Button("?CAL:DiaSiguiente", ">");
    next_month_ = Button("?CAL:MesSiguiente", ">>");
    OkControl = Button("?CAL:Aceptar", "&Aceptar");
    CancelControl = Button("?CAL:Cancelar", "&Cancelar");
    ShowMonth();
    w.Open();
    return kLevelBenign;
  }

  // Works on a copy of the date: a control that is not a button, such as the date entry, leaves d
  // as it is and just redraws the month.
  int TakeAccepted() override {
    int32_t d = fields_.FECHA;
    if (field() == previous_day_) d -= 1;
    if (field() == next_day_) d += 1;
    if (field() == previous_month_ || field() == next_month_)
      d = AddMonths(d, field() == next_month_ ? 1 : -1);
    if (field() == today_) d = Today();
    if (field() == OkControl) {
      if (fields_.FECHA <= 0) return kLevelNotify;  // no date to answer
      chosen_ = fields_.FECHA;
      Response = response::kCompleted;
      window().Post(event::kCloseWindow);
      return kLevelBenign;
    }
    // A step that falls to zero or below is dropped: "<" on day number 1 gives 0, and the date
    // stays at 1.
    if (d <= 0) d = fields_.FECHA;
    fields_.FECHA = d;
    ShowMonth();
    return WindowManager::TakeAccepted();
  }

  std::optional<int32_t> chosen() const { return chosen_; }

 private:
  int Button(const std::string& label, const std::string& text) {
    Control& b = window().Add(ControlKind::kButton, label);
    b.text = text;
    return b.id();
  }

  // The same day `months` later, cut to the month's last day.
  static int32_t AddMonths(int32_t d, int months) {
    int m = Month(d) - 1 + months, y = Year(d);
    // Months count from 0 here, and the year must round down for negative ones, which plain
    // division would not do. One month back from January gives m = -1, so (-1 - 11) / 12 takes one
    // year off and the next line turns -1 into 12, December.
    y += m >= 0 ? m / 12 : (m - 11) / 12;
    m = ((m % 12) + 12) % 12 + 1;
    // 31 January plus one month becomes 28 or 29 February; going back from there gives that day in
    // January, not the 31st.
    return DateFromParts(m, std::min(Day(d), DaysInMonth(y, m)), y);
  }

  void ShowMonth() {
    int32_t d = fields_.FECHA;
    // With no date the month last shown stays on screen.
    if (d <= 0) return;
    int m = Month(d), y = Year(d);
    fields_.MES = std::string(kMonths[static_cast<size_t>(m - 1)]) + " " + std::to_string(y);
    queue_.Free();
    int32_t first = DateFromParts(m, 1, y);
    // Blank cells before day 1. For a month that starts on Wednesday, (3 + 6) % 7 = 2; a Sunday
    // start gives 6.
    int offset = (DayOfWeek(first) + 6) % 7;  // Monday first
    std::array<CStringField*, 7> cells = {&week_.D1, &week_.D2, &week_.D3, &week_.D4,
                                          &week_.D5, &week_.D6, &week_.D7};
    int days = DaysInMonth(y, m);
    // With offset 2 and 30 days, start runs -2, 5, 12, 19, 26: five rows, the first with day 1 in
    // its third cell, the last ending in three blanks.
    for (int start = -offset; start < days; start += 7) {
      for (int i = 0; i < 7; ++i) {
        int day = start + i + 1;
        *cells[static_cast<size_t>(i)] = day >= 1 && day <= days ? std::to_string(day) : "";
      }
      queue_.Add();
    }
    window().Display();
  }

  CalendarFields fields_;
  WeekRow week_;
  // Built on week_, which must therefore be declared before it.
  Queue queue_{week_};
  int previous_day_ = 0, next_day_ = 0, previous_month_ = 0, next_month_ = 0, today_ = 0;
  std::optional<int32_t> chosen_;
};

}  // namespace

std::optional<int32_t> O_CALENDAR(ThreadContext& thread, int32_t date) {
  CalendarWindow window(thread, date);
  window.Run();
  return window.chosen();
}

void RegisterCalendar(ProcedureTable& procedures) {
  procedures.Register(std::string(kCalendarProcedure), [](ThreadContext& thread, const ProcedureArgs& args) {
    int64_t date = 0;
    // Text that is not a number, or too large for one, leaves date at 0, which opens the calendar
    // on today.
    if (!args.empty()) std::from_chars(args[0].data(), args[0].data() + args[0].size(), date);
    std::optional<int32_t> chosen = O_CALENDAR(thread, static_cast<int32_t>(date));
    thread.GlobalResponse = chosen ? response::kCompleted : response::kCancelled;
    thread.GlobalAnswer = chosen ? std::to_string(*chosen) : "";
  });
}

}  // namespace koru
