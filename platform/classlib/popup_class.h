// A context menu as window controls the screen can show: a menu control
// held by the control it belongs to, with one item control per choice (its
// text and its enabled state). Choosing an item is accepting its control.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/event.h"
#include "platform/runtime/window.h"

namespace koru {

class PopupClass {
 public:
  // Adds the menu `label` to `window` as the context menu of control
  // `owner` (0: of the window itself).
  void Init(Window& window, int owner, std::string label);
  bool initialized() const { return window_ != nullptr; }

  // Adds an item named `name` ("Insert") showing `text` ("&Insertar"),
  // translated when a translator is set. Answers the item's control id.
  int AddItem(std::string name, std::string text);
  void SetItemEnable(std::string_view name, bool enabled);
  bool ItemEnabled(std::string_view name) const;
  bool HasItem(std::string_view name) const { return FindItem(name) != nullptr; }
  // Texts pass through `translate` (now and for items added later).
  void SetTranslator(std::function<std::string(std::string_view)> translate);

  // Takes the menu away for the life of the window: its items can no longer
  // be chosen.
  void Remove();
  bool removed() const;

  // The name of the item `e` chose, or "" when `e` is no choice of this menu.
  std::string Choice(const Event& e) const;
  int menu_control() const { return menu_; }

 private:
  struct Item {
    std::string name;
    std::string text;  // untranslated
    int control = 0;
  };
  const Item* FindItem(std::string_view name) const;

  Window* window_ = nullptr;
  int menu_ = 0;
  std::vector<Item> items_;
  std::function<std::string(std::string_view)> translate_;
};

}  // namespace koru
