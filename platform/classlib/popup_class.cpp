/*
 * Builds a context menu from window controls and ties each item's name to its control id, so that
 * an accepted control can be turned back into a name. Init must come first, as it creates the menu
 * control that the items hang from. Controls are looked up by id in the window at each use.
 */
#include "platform/classlib/popup_class.h"

#include <strings.h>

namespace koru {

void PopupClass::Init(Window& window, int owner, std::string label) {
  window_ = &window;
  Control& menu = window.Add(ControlKind::kMenu, label, owner);
  menu_ = menu.id();
}

int PopupClass::AddItem(std::string name, std::string text) {
  if (!window_) return 0;
  const Control* menu = window_->Get(menu_);
  Control& item = window_->Add(ControlKind::kItem, menu->label() + ":" + name, menu_);
  item.text = translate_ ? translate_(text) : text;
  // The untranslated text is stored, so a translator set later starts from it and not from an
  // earlier translation.
  items_.push_back(Item{std::move(name), std::move(text), item.id()});
  window_->MarkChanged();
  return item.id();
}

const PopupClass::Item* PopupClass::FindItem(std::string_view name) const {
  // Lengths are compared first, so "insert" finds "Insert" but "Ins" does not.
  for (const Item& i : items_)
    if (i.name.size() == name.size() && strncasecmp(i.name.data(), name.data(), name.size()) == 0) return &i;
  return nullptr;
}

void PopupClass::SetItemEnable(std::string_view name, bool enabled) {
  const Item* item = FindItem(name);
  if (!item) return;
  Control* c = window_->Get(item->control);
  // An unchanged state returns early and does not mark the window as changed.
  if (c->disabled() == !enabled) return;
  c->SetDisabled(!enabled);
  window_->MarkChanged();
}

bool PopupClass::ItemEnabled(std::string_view name) const {
  const Item* item = FindItem(name);
  return item && window_->Usable(*window_->Get(item->control));
}

void PopupClass::SetTranslator(std::function<std::string(std::string_view)> translate) {
  translate_ = std::move(translate);
  for (const Item& i : items_) window_->Get(i.control)->text = translate_ ? translate_(i.text) : i.text;
}

void PopupClass::Remove() {
  if (!window_) return;
  // The items stay in items_, so HasItem still finds them.
  window_->Get(menu_)->LockHidden();
  window_->MarkChanged();
}

bool PopupClass::removed() const { return !window_ || window_->Get(menu_)->hidden(); }

std::string PopupClass::Choice(const Event& e) const {
  if (!window_ || e.id != event::kAccepted) return "";
  for (const Item& i : items_)
    if (i.control == e.control) return i.name;
  return "";
}

}  // namespace koru
