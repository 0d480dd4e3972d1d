// A date cell editor with a calendar button: the button opens the shared
// library's calendar "O_CALENDAR" on the cell's date and the cell takes the
// date it answers.
#pragma once

#include <string_view>

#include "platform/classlib/edit_class.h"

namespace koru {

// The procedure name of the calendar. It takes the date (a day number, as
// text) as its argument and, completed, leaves the chosen day number in the
// thread's GlobalAnswer.
inline constexpr std::string_view kCalendarProcedure = "O_CALENDAR";

class EditCalendarClass : public EditClass {
 public:
  void CreateControl() override;
  int TakeEvent(const Event& e) override;
  bool Owns(int control) const override {
    return EditClass::Owns(control) || (control != 0 && control == button_);
  }

  // Opens the calendar on the cell's date; kAccepted when a date was chosen
  // (the cell then holds it), kNone when the calendar was cancelled.
  virtual int AskCalendar();
  int button() const { return button_; }

 protected:
  int button_ = 0;
};

}  // namespace koru
