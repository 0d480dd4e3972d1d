// A cell editor with a lookup: the typed code is looked for in a table by a
// key; when it is missing, or the clerk presses the cell's lookup button,
// the select procedure opens with the select request and a completed choice
// puts the chosen row's code into the cell.
#pragma once

#include <string>

#include "platform/classlib/edit_class.h"
#include "platform/data/file_manager.h"

namespace koru {

class EditLookupClass : public EditClass {
 public:
  // `procedure` is opened by name with the select request. `code` is the
  // looked-up table's field that takes the cell's text and gives back the
  // chosen code; `file` and `key` read it (without them nothing is read and
  // a typed code stands).
  void SetLookup(std::string procedure, Field* code = nullptr, FileManager* file = nullptr,
                 const Key* key = nullptr);

  void CreateControl() override;
  int TakeAccepted(int action) override;
  int TakeEvent(const Event& e) override;
  bool Owns(int control) const override {
    return EditClass::Owns(control) || (control != 0 && control == button_);
  }

  // The lookup: kAccepted when the code stands or was chosen, kNone when the
  // select was cancelled (the cell keeps what was typed). `forced`: the
  // clerk asked for the list, which then opens even for a known code.
  virtual int AskLookup(bool forced);
  // Opens the select procedure; answers its response.
  uint8_t CallLookup();

  int button() const { return button_; }

 protected:
  std::string procedure_;
  Field* code_ = nullptr;
  FileManager* file_ = nullptr;
  const Key* key_ = nullptr;
  int button_ = 0;
};

}  // namespace koru
