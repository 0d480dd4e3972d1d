/*
 * Lays out the payroll and period controls on a window and keeps the global payroll context in
 * step with the rows the user picks. TakeAccepted routes an accepted control to a typed-key read
 * or a lookup; the dependent fields are then copied from the table buffer to the globals and
 * redrawn. The nom_ and cpr_ buffers are shared state, so a period read or select needs the
 * context's payroll put into cpr_ first.
 */
#include "capture/payroll_context_fields.h"

#include <string>

#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kPayrollPrompt = "Nómina :";
constexpr std::string_view kPeriodPrompt = "Período de Proceso :";
constexpr std::string_view kLookupText = "...";

}  // namespace

void PayrollContextFields::Define(int x, int y, PeriodOrder order) {
  Window& w = window_.window();
  model::GLO& g = window_.module().GLO;
  auto prompt = [&](std::string label, std::string_view text, int top) {
    Control& c = w.Add(ControlKind::kPrompt, std::move(label));
    c.text = std::string(text);
    c.x = x;
    c.y = top;
  };
  auto entry = [&](std::string_view label, Field& use, int chars, int left, int top) {
    Control& c = w.Add(ControlKind::kEntry, std::string(label));
    c.use = &use;
    c.picture = "@s" + std::to_string(chars);
    c.x = left;
    c.y = top;
    // Five units a character plus six: four characters give 26, so the type entry at x + 74 ends
    // at x + 100, two units before the class entry at x + 102.
    c.width = chars * 5 + 6;
    c.height = 10;
  };
  auto button = [&](std::string_view label, int left, int top) {
    Control& c = w.Add(ControlKind::kButton, std::string(label));
    c.text = std::string(kLookupText);
    c.x = left;
    // One unit higher and two taller than an entry, which centres the button on its row.
    c.y = top - 1;
    c.width = 12;
    c.height = 12;
  };
  const int second = y + 16;
  prompt(std::string(kPayrollTypeEntry) + ":PROMPT", kPayrollPrompt, y);
  entry(kPayrollTypeEntry, g.TIPO_NOM, 4, x + 74, y);
  entry(kPayrollClassEntry, g.CLASE_NOM, 4, x + 102, y);
  button(kPayrollButton, x + 158, y);
  prompt(std::string(kYearEntry) + ":PROMPT", kPeriodPrompt, second);
  entry(kYearEntry, g.ANO, 4, x + 74, second);
  entry(kMonthEntry, g.MES, 2, x + 102, second);
  // The order of the Add calls sets the tab order; both branches put the same two controls at the
  // same positions.
  if (order == PeriodOrder::kEntryFirst) {
    entry(kPeriodEntry, g.PRD, 2, x + 120, second);
    button(kPeriodButton, x + 158, second);
  } else {
    button(kPeriodButton, x + 158, second);
    entry(kPeriodEntry, g.PRD, 2, x + 120, second);
  }
}

// A typed key whose lookup is cancelled still gives true, since the control was one of these; the
// dependent fields are then not copied.
bool PayrollContextFields::TakeAccepted(int field) {
  model::GLO& g = window_.module().GLO;
  if (field == window_.Feq(kPayrollTypeEntry)) {
    if (TakeTypedKey(g.TIPO_NOM, nom_.TIPO_NOM, nom_file_, nom_.NOMLLAVE, kPayrollLookup)) TakePayrollRow();
  } else if (field == window_.Feq(kPayrollButton)) {
    TakeLookupButton(g.TIPO_NOM, nom_.TIPO_NOM, kPayrollLookup);
    TakePayrollRow();
  } else if (field == window_.Feq(kYearEntry)) {
    PrimePeriodPayroll();
    if (TakeTypedKey(g.ANO, cpr_.ANO, cpr_file_, cpr_.CPRLLAVE, kPeriodLookup)) TakePeriodRow();
  } else if (field == window_.Feq(kPeriodButton)) {
    PrimePeriodPayroll();
    TakeLookupButton(g.ANO, cpr_.ANO, kPeriodLookup);
    TakePeriodRow();
  } else {
    // The class, month and period have no check of their own.
    return field == window_.Feq(kPayrollClassEntry) || field == window_.Feq(kMonthEntry) ||
           field == window_.Feq(kPeriodEntry);
  }
  return true;
}

bool PayrollContextFields::TakeTypedKey(Field& global, Field& key_field, FileManager& file, const Key& key,
                                        uint16_t lookup) {
  const int entry = window_.field();
  Control* c = window_.window().Get(entry);
  // A blank entry that is not required skips both the read and the lookup and counts as taken.
  if (!Blank(global.Text()) || (c && c->required)) {
    // The other key parts keep the row the buffer last held.
    key_field.SetText(global.Text());
    // On a miss the select starts with the typed key in the buffer; when it completes, the chosen
    // key is there and goes back to the global.
    if (file.TryFetch(key) != kLevelBenign) {
      if (window_.Run(lookup, request::kSelect) != response::kCompleted) {
        window_.window().Select(entry);
        return false;
      }
      global.SetText(key_field.Text());
    }
  }
  window_.Reset();
  return true;
}

// Opens the select without trying the key first; a cancelled select leaves the global key as it
// was.
void PayrollContextFields::TakeLookupButton(Field& global, Field& key_field, uint16_t lookup) {
  window_.Update();
  key_field.SetText(global.Text());
  if (window_.Run(lookup, request::kSelect) == response::kCompleted) global.SetText(key_field.Text());
  window_.Reset(true);
}

void PayrollContextFields::PrimePeriodPayroll() {
  // The period is one of the context's payroll: a row the buffer held for
  // another payroll would give a month and period that the context's payroll
  // does not have, and the period select lists the buffer's payroll.
  const model::GLO& g = window_.module().GLO;
  cpr_.TIPO_NOM = g.TIPO_NOM.value();
  cpr_.CLASE_NOM = g.CLASE_NOM.value();
}

void PayrollContextFields::TakePayrollRow() {
  // The class follows the payroll row, so accepting a payroll type replaces a class typed earlier.
  window_.module().GLO.CLASE_NOM = nom_.CLASE_NOM.value();
  window_.window().Display();
}

void PayrollContextFields::TakePeriodRow() {
  model::GLO& g = window_.module().GLO;
  g.MES = cpr_.MES.value();
  g.PRD = cpr_.PERIODO.value();
  window_.window().Display();
}

}  // namespace koru
