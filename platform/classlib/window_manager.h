// The class library's window manager: the life of one window procedure.
// Run() calls Init, takes events through Ask until the window closes, then
// Kill; each event is dispatched to the Take* operations that procedures
// override. Forms with a primary table store their row in TakeCompleted.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/file_manager.h"
#include "platform/runtime/levels.h"
#include "platform/runtime/session.h"
#include "platform/runtime/window.h"

namespace koru {

// A part of a window that takes part in its events and resets: browses,
// toolbars, resizers, the translator.
class WindowComponent {
 public:
  virtual ~WindowComponent() = default;
  // Sees every event before the window does; a level other than benign
  // stops the window's own handling of it.
  virtual int TakeEvent(const Event& e) { return kLevelBenign; }
  virtual void Reset(bool force) {}
  virtual void Kill() {}
};

class WindowManager {
 public:
  WindowManager(ThreadContext& thread, std::string title);
  virtual ~WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Init; Ask when Init answered benign; Kill. Answers the response, which
  // is cancelled when nothing set it.
  virtual uint8_t Run();
  // Opens what the window registered under `number` (a lookup or an update
  // form) on this thread with `request` in GlobalRequest; answers the
  // GlobalResponse it leaves.
  virtual uint8_t Run(uint16_t number, uint8_t request);
  virtual int Init();
  virtual int Kill();
  virtual void Ask();

  virtual int TakeEvent();
  virtual int TakeAccepted();
  virtual int TakeSelected();
  virtual int TakeNewSelection();
  virtual int TakeWindowEvent();
  virtual int TakeFieldEvent();
  // The OK control: stores the primary row for the request, then closes.
  // Insert and change first ask for every empty required entry; a delete
  // asks for none. A view request stores nothing and answers cancelled.
  virtual int TakeCompleted();

  // Forms: prepares the primary buffer for the request (insert: cleared,
  // unless the caller primed it, then PrimeFields). Non-zero when the row
  // cannot be prepared.
  virtual int PrimeUpdate();
  virtual void PrimeFields() {}
  // Takes the window's values into their fields.
  virtual void Update();
  // Redisplays the window and resets its components.
  virtual void Reset(bool force = false);
  void AddItem(WindowComponent& component) { components_.push_back(&component); }
  // Registers the procedure that Run(number, request) opens.
  void AddUpdateProcedure(uint16_t number, std::string procedure) {
    procedures_[number] = std::move(procedure);
  }
  // Field history: pressing `keycode` in an entry puts back the value that
  // entry had when this form was last saved in the session.
  void EnableHistory(int keycode);
  // The table a form stores its row in.
  void SetPrimary(FileManager* primary) { primary_ = primary; }
  FileManager* primary() { return primary_; }

  ThreadContext& thread() { return thread_; }
  Session& session() { return thread_.session(); }
  Window& window() { return window_; }

  // The event being handled: EVENT(), FIELD(), KEYCODE().
  int event_id() const { return event_.id; }
  int field() const { return event_.control; }
  int keycode() const { return event_.keycode; }
  // The id of a control by label; 0 when the window has none.
  int Feq(std::string_view label) const;

  MessageButton Message(const std::string& text, const std::string& caption,
                        MessageIcon icon = MessageIcon::kNone, unsigned buttons = kButtonOk,
                        MessageButton default_button = kButtonOk);

  uint8_t Request = 0;
  uint8_t Response = 0;
  int OkControl = 0;
  int CancelControl = 0;
  bool Dead = false;

 protected:
  const std::vector<WindowComponent*>& components() const { return components_; }

 private:
  ThreadContext& thread_;
  Window window_;
  Event event_;
  FileManager* primary_ = nullptr;
  std::vector<WindowComponent*> components_;
  std::map<uint16_t, std::string> procedures_;
  int history_key_ = 0;
};

// The message a form shows when a required entry is empty, and its caption.
inline constexpr std::string_view kRequiredFieldText = "Debe ingresar un valor en este campo";
inline constexpr std::string_view kRequiredFieldCaption = "Revise";

}  // namespace koru
