// Saved formats of a list: the order and widths of its columns, kept by
// name in the settings file. The format "Default" is put back when the
// window opens and saved when it closes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/ini_class.h"
#include "platform/classlib/window_manager.h"

namespace koru {

inline constexpr std::string_view kDefaultListFormat = "Default";

class ListFormatManagerClass : public WindowComponent {
 public:
  // The list labelled `list` of `window`, kept under `section` of
  // `settings`; joins the window's components and loads "Default".
  void Init(WindowManager& window, std::string_view list, INIClass& settings, std::string section);

  // Keeps the list's columns as they are now under `name` (letters and
  // digits, blanks, "_", "-" and "."). False when the name is not one of
  // those or the file cannot be written.
  bool Save(std::string_view name = kDefaultListFormat);
  // Puts back the columns of `name`; columns the format does not know keep
  // their place after the others. False when there is no such format.
  bool Load(std::string_view name = kDefaultListFormat);
  bool Remove(std::string_view name);
  std::vector<std::string> Names();

  // Moves column `from` to position `to` (both from 1), as the clerk drags it.
  void MoveColumn(size_t from, size_t to);

  void Kill() override { Save(); }

 private:
  Control& list();
  std::vector<std::string> declared_;  // the headings in the window's order, which identify columns
  WindowManager* window_ = nullptr;
  int list_ = 0;
  INIClass* settings_ = nullptr;
  std::string section_;
};

}  // namespace koru
