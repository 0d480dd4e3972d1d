// Events of the window run-time and the key codes the procedures test.
#pragma once

#include <cstdint>

namespace koru {

namespace event {
// Field events: they name the control they happened to.
inline constexpr int kAccepted = 0x01;
inline constexpr int kNewSelection = 0x02;
inline constexpr int kScrollUp = 0x03;
inline constexpr int kScrollDown = 0x04;
inline constexpr int kPageUp = 0x05;
inline constexpr int kPageDown = 0x06;
inline constexpr int kScrollTop = 0x07;
inline constexpr int kScrollBottom = 0x08;
inline constexpr int kLocate = 0x09;
inline constexpr int kExpanded = 0x0B;    // a tree row was expanded
inline constexpr int kContracted = 0x0C;  // a tree row was collapsed
inline constexpr int kAlertKey = 0x0F;
inline constexpr int kSelected = 0x101;
inline constexpr int kHeaderPressed = 0x10A;  // a list's column heading was clicked
// Window events.
inline constexpr int kCloseWindow = 0x201;
inline constexpr int kCloseDown = 0x202;
inline constexpr int kOpenWindow = 0x203;
// NOTIFY from another thread: `control` carries the notification code and
// `keycode` its number.
inline constexpr int kNotify = 0x20A;
inline constexpr int kTimer = 0x20B;
inline constexpr int kSized = 0x231;
// Events a procedure, the host or the suite posts with a number of its own.
inline constexpr int kUser = 0x400;

inline bool IsFieldEvent(int e) { return e < 0x200; }
}  // namespace event

namespace key {
inline constexpr int kEnter = 0x0D;
inline constexpr int kEsc = 0x1B;
inline constexpr int kTab = 0x09;
inline constexpr int kF1 = 0x70;
inline constexpr int kF2 = 0x71;
inline constexpr int kF3 = 0x72;
inline constexpr int kF4 = 0x73;
inline constexpr int kF5 = 0x74;
inline constexpr int kF6 = 0x75;
inline constexpr int kF7 = 0x76;
inline constexpr int kF8 = 0x77;
inline constexpr int kF9 = 0x78;
inline constexpr int kF10 = 0x79;
inline constexpr int kF11 = 0x7A;
inline constexpr int kF12 = 0x7B;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kAlt = 0x400;  // added to a key: Alt+F11 is 047Ah
inline constexpr int kCtrl = 0x200;
inline constexpr int kShift = 0x100;
inline constexpr int kAltF11 = kAlt + kF11;
inline constexpr int kAltF12 = kAlt + kF12;
}  // namespace key

// One event as the window's loop takes it: the event number, the control it
// names (0 for window events) and, for an alert key, the key code.
struct Event {
  int id = 0;
  int control = 0;
  int keycode = 0;
};

}  // namespace koru
