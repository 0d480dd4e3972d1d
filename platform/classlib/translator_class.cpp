/*
 * Looks up whole texts in a map behind a shared mutex: lookups share the lock, while adding and
 * clearing take it alone.
 */
#include "platform/classlib/translator_class.h"

#include <mutex>

namespace koru {

void TranslatorClass::Init() {}

void TranslatorClass::Kill() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  translations_.clear();
}

void TranslatorClass::AddTranslation(std::string_view from, std::string_view to) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  // A second translation of the same text replaces the first.
  translations_.insert_or_assign(std::string(from), std::string(to));
}

std::string TranslatorClass::TranslateString(std::string_view text) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (translations_.empty() || text.empty()) return std::string(text);
  if (auto it = translations_.find(text); it != translations_.end()) return it->second;
  // The exact text has been tried by now. With "Name" translated to "Nombre", "Name  " gives
  // "Nombre  "; a text of blanks only comes back unchanged.
  size_t end = text.find_last_not_of(' ');
  if (end != std::string_view::npos && end + 1 < text.size()) {
    if (auto it = translations_.find(text.substr(0, end + 1)); it != translations_.end())
      return it->second + std::string(text.substr(end + 1));
  }
  return std::string(text);
}

void TranslatorClass::TranslateWindow(Window& window) const {
  // No lock is held here because each TranslateString call takes its own. The originals are
  // overwritten, so a second pass looks up the translated texts.
  window.title = TranslateString(window.title);
  for (const auto& c : window.controls()) {
    c->text = TranslateString(c->text);
    c->tip = TranslateString(c->tip);
    for (ListColumn& column : c->columns) {
      column.heading = TranslateString(column.heading);
      column.group_heading = TranslateString(column.group_heading);
    }
  }
  window.MarkChanged();
}

void TranslatorClass::AddTo(WindowManager& manager) {
  TranslateWindow(manager.window());
  manager.AddItem(*this);
}

}  // namespace koru
