#pragma once
// Input on an X11 desktop, on our own X11Connection.
//
// Hot keys are passive key grabs on the root window: the stored key code's position gives the X
// keycode (KeyPositions.h), command is Control, control is Super (the modifier bit the server's
// modifier map gives Super_L/Super_R), option is Alt (likewise), shift is Shift. Each hot key is
// grabbed four times, with and without Lock and the NumLock modifier, so it works whatever the
// lock keys' state; each grab is checked at once, and when the server refuses one (another client
// holds it) the grabs already made are released and the registration answers hotKeyExists. A
// KeyPress of a grabbed keycode, with Lock and NumLock masked out, is a press of that hot key.
//
// Idle time and screen sleep come from the MIT-SCREEN-SAVER extension: the time since the last
// user input, and its notify events (on: the screens went dark; off: they came back). Key labels
// and the keys of the desktop's own shortcuts are read through xkbcommon from the server's
// current keymap, so they follow layout changes (setxkbmap).

#include <Platform/Input.h>
#include <Platform/X11Connection.h>

#include <functional>
#include <map>
#include <memory>

namespace vossa::platform {

// The accelerators of the desktop's keybindings ("<Super>Left"), in their settings' order; none
// when no settings of a known desktop are installed.
using KeybindingReader = std::function<std::optional<std::vector<std::string>>()>;
// GNOME's keybindings (window manager, shell, media keys) through GIO's settings, for the schemas
// that are installed; a binding switched off ("disabled", or an empty list) is left out.
std::optional<std::vector<std::string>> readDesktopKeybindings();

class X11Input final : public Input {
 public:
  explicit X11Input(X11Connection& x, KeybindingReader keybindings = readDesktopKeybindings);
  // Releases every grab still held. Releasing waits for the server, so the keys are free for
  // other clients once unregisterHotKey or the destructor returns.
  ~X11Input() override;
  X11Input(const X11Input&) = delete;
  X11Input& operator=(const X11Input&) = delete;

  TimeInterval secondsSinceInput() override;
  Registration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
  void unregisterHotKey(HotKeyRef ref) override;
  std::optional<std::vector<SymbolicHotKey>> symbolicHotKeys() override;
  std::optional<std::string> keyLabel(std::uint32_t keyCode) override;

  // Whether the server offers the screen-saver extension (idle time reads 0 without it).
  bool hasScreenSaver() const { return screenSaverEventBase_ != 0; }

  // The modifier bits that Alt, Super and NumLock have in the server's modifier map now.
  struct ModifierBits {
    std::uint16_t alt = 0, super = 0, numLock = 0;
  };
  ModifierBits modifierBits();

 private:
  struct Grab {
    std::uint8_t keycode = 0;
    std::uint16_t modifiers = 0;
    std::uint16_t numLock = 0;
    HotKeyID id;
  };
  struct Keymap;
  void onEvent(const xcb_generic_event_t& event);
  void ungrab(const Grab& grab);
  // One round trip: every request sent before it has been handled.
  void sync();
  std::unique_ptr<Keymap> currentKeymap();

  X11Connection& x_;
  KeybindingReader keybindings_;
  std::map<HotKeyRef, Grab> grabs_;
  HotKeyRef next_ = 1;
  std::uint8_t screenSaverEventBase_ = 0;
  Connection eventConnection_;
  struct Xkb;
  std::unique_ptr<Xkb> xkb_;
};

}  // namespace vossa::platform
