// The translator: replaces whole texts of windows (titles, control texts,
// tips, list headings) by their translations. With no translation added
// every text stays as it is. Safe to share between threads.
#pragma once

#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "platform/classlib/window_manager.h"

namespace koru {

class TranslatorClass : public WindowComponent {
 public:
  void Init();
  void Kill();

  // `from` is translated to `to` wherever a whole text equals it.
  void AddTranslation(std::string_view from, std::string_view to);
  // The translation of `text`, or `text` itself. A text with trailing
  // blanks is also found by its clipped form and keeps its blanks.
  std::string TranslateString(std::string_view text) const;
  // The window's title and each control's text, tip, list headings and
  // group headings, translated in place.
  void TranslateWindow(Window& window) const;
  // Translates the window of `manager` as it stands and joins its items.
  void AddTo(WindowManager& manager);

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::string, std::less<>> translations_;
};

}  // namespace koru
