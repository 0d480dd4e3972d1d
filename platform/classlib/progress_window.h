// The progress window of a long run: a thermometer, a text, a percentage and
// a Cancel button. The run shows the values it keeps (the percentage of
// GLO:TREG, the text of GLO:NMBEMP) and calls Yield() at row boundaries; a
// Cancel pressed meanwhile, or a closing session, is seen at the next yield.
// Without a screen (unattended) no window opens and nothing yields.
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/session.h"
#include "platform/runtime/window.h"

namespace koru {

inline constexpr std::string_view kProgressBarControl = "?Progreso";
inline constexpr std::string_view kProgressTextControl = "?Texto";
inline constexpr std::string_view kProgressPercentControl = "?Porcentaje";
inline constexpr std::string_view kProgressCancelControl = "?Cancel";
inline constexpr std::string_view kProgressCancelText = "Cancelar";

class ProgressWindow {
 public:
  // Opens the window on the run's thread; it closes when the object ends.
  ProgressWindow(ThreadContext& thread, std::string title);
  ~ProgressWindow() = default;
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Shows `percent` (held to 0..100) on the thermometer and as "N %", and
  // `text` beside it. The screen sees it at the next yield.
  void Show(int percent, std::string_view text);
  // Hands the lock over at a row boundary. False once the clerk pressed
  // Cancel or closed the window, or the session is closing: the run stops
  // there and keeps nothing of its work.
  bool Yield();
  bool cancelled() const { return cancelled_; }
  Window& window() { return window_; }

 private:
  // Takes the events queued since the last yield; true on Cancel or close.
  bool CancelAsked();

  ThreadContext& thread_;
  Window window_;
  int cancel_ = 0;
  bool cancelled_ = false;
};

}  // namespace koru
