/*
 * Registers global hot keys as key grabs on the root window, turns X events into hot key and
 * screen sleep signals, and maps between key codes and the keyboard layout through xkbcommon. The
 * table of grabs is the shared state: registering fills it, the event handler looks key presses up
 * in it, and unregistering or destruction releases what it holds. Modifier bits are read from the
 * server at each registration. The xkbcommon context is made once, while the keymap is read anew
 * for each query.
 */
#include <Platform/KeyPositions.h>
#include <Platform/X11Input.h>

#include <xcb/screensaver.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <set>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// A reply or error of xcb, freed with it (its own name: X11Connection.cpp shares a unity batch).
template <typename T>
struct OwnedReply {
  // Read directly where an xcb accessor takes the bare pointer; ownership stays here.
  T* p;
  explicit OwnedReply(T* pointer) : p(pointer) {}
  ~OwnedReply() { std::free(p); }
  // A copy would free the same pointer twice.
  OwnedReply(const OwnedReply&) = delete;
  OwnedReply& operator=(const OwnedReply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// The bits above these in an event's state are the pointer buttons, which must not affect the
// match with a grab.
constexpr std::uint16_t kModifierBits = 0xFF;  // Shift, Lock, Control, Mod1..Mod5
constexpr xcb_keysym_t kAltL = 0xffe9, kAltR = 0xffea, kSuperL = 0xffeb, kSuperR = 0xffec, kNumLock = 0xff7f;

}  // namespace VOSSA_FILE
}  // namespace

// xkbcommon's context and the keyboard device of our connection, set up on first use.
struct X11Input::Xkb {
  xkb_context* context = nullptr;
  std::int32_t device = -1;
  ~Xkb() {
    if (context) xkb_context_unref(context);
  }
};

// The server's keymap and keyboard state at one moment.
struct X11Input::Keymap {
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  // Either pointer can be null when building stopped half way, as when the keymap was made but its
  // state was not.
  ~Keymap() {
    if (state) xkb_state_unref(state);
    if (keymap) xkb_keymap_unref(keymap);
  }
};

X11Input::X11Input(X11Connection& x, KeybindingReader keybindings) : x_(x), keybindings_(std::move(keybindings)) {
  xcb_connection_t* c = x_.raw();
  VOSSA_FILE::OwnedReply version(xcb_screensaver_query_version_reply(c, xcb_screensaver_query_version(c, 1, 1), nullptr));
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
  if (version && ext && ext->present) {
    // The server assigns extension event codes at run time, so the notify event is recognised
    // relative to this base. Zero tells onEvent that there are no such events.
    screenSaverEventBase_ = ext->first_event;
    xcb_screensaver_select_input(c, x_.root(), XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
  }
  // Connected before startEvents is called, so that the handler is in place for events delivered
  // from then on.
  eventConnection_ = x_.event.connect([this](const xcb_generic_event_t& e) { onEvent(e); });
  x_.flush();
  x_.startEvents();
}

// Releases the grabs still held, then waits until the server has handled the requests.
X11Input::~X11Input() {
  for (const auto& [ref, grab] : grabs_) ungrab(grab);
  if (!grabs_.empty()) sync();
}

// A round trip to the server; the focus itself is of no interest. The server handles a client's
// requests in order, so once this reply is here, everything sent before it has been processed.
void X11Input::sync() {
  if (x_.isLost()) return;
  xcb_connection_t* c = x_.raw();
  VOSSA_FILE::OwnedReply reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  // While waiting for a reply, xcb may also read events from the socket into its own queue, so the
  // connection is told after the wait.
  x_.afterReplies();
}

// Converts the server's idle time from milliseconds, so 2500 gives 2.5. A missing extension, a
// lost connection and a failed query give 0, which looks the same as input just now.
TimeInterval X11Input::secondsSinceInput() {
  if (!hasScreenSaver() || x_.isLost()) return 0;
  xcb_connection_t* c = x_.raw();
  VOSSA_FILE::OwnedReply info(xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, x_.root()), nullptr));
  x_.afterReplies();
  return info ? info->ms_since_user_input / 1000.0 : 0;
}

// Finds which of Mod1 to Mod5 carry Alt, Super and Num Lock, since keyboards differ in this. Both
// requests go out before either reply is awaited, so together they cost one round trip.
X11Input::ModifierBits X11Input::modifierBits() {
  ModifierBits bits;
  xcb_connection_t* c = x_.raw();
  const xcb_setup_t* setup = xcb_get_setup(c);
  auto mapCookie = xcb_get_modifier_mapping(c);
  // Both ends are included: keycodes 8 to 255 make a count of 248.
  auto symsCookie = xcb_get_keyboard_mapping(c, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1);
  VOSSA_FILE::OwnedReply map(xcb_get_modifier_mapping_reply(c, mapCookie, nullptr));
  VOSSA_FILE::OwnedReply syms(xcb_get_keyboard_mapping_reply(c, symsCookie, nullptr));
  x_.afterReplies();
  if (map && syms && syms->keysyms_per_keycode > 0) {
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(map.p);
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(syms.p);
    int symCount = xcb_get_keyboard_mapping_keysyms_length(syms.p);
    int perKey = syms->keysyms_per_keycode;
    // Rows 3 to 7 are Mod1 to Mod5; Shift, Lock and Control have fixed meanings.
    for (int row = 3; row < 8; ++row) {
      // Row 3 gives 8, the mask of Mod1, and row 7 gives 128, the mask of Mod5.
      std::uint16_t bit = static_cast<std::uint16_t>(1u << row);
      for (int k = 0; k < map->keycodes_per_modifier; ++k) {
        // The mapping is one flat table, row after row: with 4 keycodes per modifier, the second
        // entry of row 3 is at index 13.
        xcb_keycode_t keycode = keycodes[row * map->keycodes_per_modifier + k];
        // Unused slots hold keycode 0, which would make the index below negative.
        if (keycode < setup->min_keycode) continue;
        // With a lowest keycode of 8 and 7 symbols per key, the symbols of keycode 64 start at
        // index 392.
        int first = (keycode - setup->min_keycode) * perKey;
        for (int level = 0; level < perKey && first + level < symCount; ++level) {
          xcb_keysym_t sym = keysyms[first + level];
          // The first match stays, so a symbol found on two rows keeps the lower modifier.
          if ((sym == VOSSA_FILE::kAltL || sym == VOSSA_FILE::kAltR) && !bits.alt) bits.alt = bit;
          if ((sym == VOSSA_FILE::kSuperL || sym == VOSSA_FILE::kSuperR) && !bits.super) bits.super = bit;
          if (sym == VOSSA_FILE::kNumLock && !bits.numLock) bits.numLock = bit;
        }
      }
    }
  }
  // A keymap without them still has the usual assignment.
  if (!bits.alt) bits.alt = XCB_MOD_MASK_1;
  if (!bits.super) bits.super = XCB_MOD_MASK_4;
  // Num Lock gets no default: zero means that there is no such modifier to ignore.
  return bits;
}

// Translates the modifiers to X bits and grabs the key on the root window once for each state of
// the lock keys. It is all or nothing: if one grab fails, the ones made before it are released and
// the returned reference is 0.
Input::Registration X11Input::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
  auto keycode = x11KeycodeForKeyCode(keyCode);
  // Keycodes of the core protocol fit in one byte, and unknown modifier bits are refused instead
  // of dropped.
  if (!keycode || *keycode > 255 || (modifiers & ~key_modifiers::all) != 0) return {input_status::badParameter, 0};
  if (x_.isLost()) return {input_status::internalError, 0};

  ModifierBits bits = modifierBits();
  Grab grab;
  grab.keycode = static_cast<std::uint8_t>(*keycode);
  grab.numLock = bits.numLock;
  // Command becomes X's Control and control becomes Super, so command with shift gives 4 | 1 = 5.
  if (modifiers & key_modifiers::command) grab.modifiers |= XCB_MOD_MASK_CONTROL;
  if (modifiers & key_modifiers::shift) grab.modifiers |= XCB_MOD_MASK_SHIFT;
  if (modifiers & key_modifiers::option) grab.modifiers |= bits.alt;
  if (modifiers & key_modifiers::control) grab.modifiers |= bits.super;
  // Our own grab of the same keys would silently be replaced by the server, not refused.
  for (const auto& [ref, held] : grabs_)
    if (held.keycode == grab.keycode && held.modifiers == grab.modifiers) return {input_status::hotKeyExists, 0};

  // The server matches a grab's modifiers exactly, so Caps Lock or Num Lock would defeat a single
  // grab. Control with Num Lock on Mod2 needs 4, 6, 20 and 22. The set drops the duplicates that
  // arise when there is no Num Lock bit.
  std::set<std::uint16_t> variants;
  for (std::uint16_t lock : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK)})
    for (std::uint16_t numLock : {std::uint16_t(0), grab.numLock}) variants.insert(grab.modifiers | lock | numLock);

  xcb_connection_t* c = x_.raw();
  std::vector<std::uint16_t> made;
  std::int32_t status = input_status::noError;
  for (std::uint16_t mods : variants) {
    auto cookie = xcb_grab_key_checked(c, 1, x_.root(), mods, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    VOSSA_FILE::OwnedReply error(xcb_request_check(c, cookie));
    if (error) {
      // An access error means that another client already holds this combination.
      status = error->error_code == XCB_ACCESS ? input_status::hotKeyExists : input_status::internalError;
      break;
    }
    // A broken connection also yields no error object, so its absence alone does not prove that
    // the grab was made.
    if (xcb_connection_has_error(c)) {
      status = input_status::internalError;
      break;
    }
    made.push_back(mods);
  }
  x_.afterReplies();
  if (status != input_status::noError) {
    // Otherwise these variants would stay grabbed with no entry in the table to release them by.
    for (std::uint16_t mods : made) xcb_ungrab_key(c, grab.keycode, x_.root(), mods);
    x_.flush();
    return {status, 0};
  }
  grab.id = id;
  HotKeyRef ref = next_++;
  grabs_[ref] = grab;
  return {input_status::noError, ref};
}

// Repeats the lock combinations of registerHotKey with the Num Lock bit stored at that time, since
// the server's mapping may have changed. The requests are only buffered, so the callers follow up
// with a sync.
void X11Input::ungrab(const Grab& grab) {
  if (x_.isLost()) return;
  for (std::uint16_t lock : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK)})
    for (std::uint16_t numLock : {std::uint16_t(0), grab.numLock})
      xcb_ungrab_key(x_.raw(), grab.keycode, x_.root(), grab.modifiers | lock | numLock);
}

void X11Input::unregisterHotKey(HotKeyRef ref) {
  auto it = grabs_.find(ref);
  // An unknown or already released reference is ignored.
  if (it == grabs_.end()) return;
  ungrab(it->second);
  grabs_.erase(it);
  sync();
}

void X11Input::onEvent(const xcb_generic_event_t& event) {
  // The top bit marks events sent by a client instead of the server; clearing it treats both
  // alike.
  std::uint8_t type = event.response_type & 0x7f;
  if (type == XCB_KEY_PRESS) {
    const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
    for (const auto& [ref, grab] : grabs_) {
      // Takes out the pointer buttons and the locks to get back the modifiers as registered: with
      // Num Lock on Mod2, 22 becomes 4 again.
      std::uint16_t state = press.state & VOSSA_FILE::kModifierBits & ~(XCB_MOD_MASK_LOCK | grab.numLock);
      if (press.detail == grab.keycode && state == grab.modifiers) {
        HotKeyEvent pressed{grab.id};
        hotKeyPressed.emit(pressed);  // may unregister: the loop ends here
        return;
      }
    }
  } else if (screenSaverEventBase_ != 0 && type == screenSaverEventBase_ + XCB_SCREENSAVER_NOTIFY) {
    const auto& notify = reinterpret_cast<const xcb_screensaver_notify_event_t&>(event);
    // Other states, such as the cycling of a running screen saver, are ignored.
    if (notify.state == XCB_SCREENSAVER_STATE_ON)
      screensDidSleep.emit();
    else if (notify.state == XCB_SCREENSAVER_STATE_OFF)
      screensDidWake.emit();
  }
}

// Reads the keymap and its state anew on each call, so a changed layout is seen without following
// keyboard events. The context and device are stored only when their whole setup has succeeded, so
// a failed attempt is repeated by the next call.
std::unique_ptr<X11Input::Keymap> X11Input::currentKeymap() {
  if (x_.isLost()) return nullptr;
  xcb_connection_t* c = x_.raw();
  if (!xkb_) {
    auto xkb = std::make_unique<Xkb>();
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
      x_.afterReplies();
      return nullptr;
    }
    xkb->device = xkb_x11_get_core_keyboard_device_id(c);
    xkb->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (xkb->device < 0 || !xkb->context) {
      x_.afterReplies();
      return nullptr;
    }
    xkb_ = std::move(xkb);
  }
  auto keymap = std::make_unique<Keymap>();
  keymap->keymap = xkb_x11_keymap_new_from_device(xkb_->context, c, xkb_->device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap->keymap) keymap->state = xkb_x11_state_new_from_device(keymap->keymap, c, xkb_->device);
  x_.afterReplies();
  // Covers both failures, since the state stays null when there is no keymap.
  if (!keymap->state) return nullptr;
  return keymap;
}

// Labels a key with its unshifted symbol in the layout now in effect, turned to upper case: the
// key that types a is labelled A.
std::optional<std::string> X11Input::keyLabel(std::uint32_t keyCode) {
  auto keycode = x11KeycodeForKeyCode(keyCode);
  if (!keycode) return std::nullopt;
  auto keymap = currentKeymap();
  if (!keymap) return std::nullopt;
  xkb_layout_index_t layout = xkb_state_key_get_layout(keymap->state, *keycode);
  if (layout == XKB_LAYOUT_INVALID) return std::nullopt;
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap->keymap, *keycode, layout, 0, &syms) < 1) return std::nullopt;
  xkb_keysym_t sym = xkb_keysym_to_upper(syms[0]);
  std::array<char, 64> text{};
  int written = xkb_keysym_to_utf8(sym, text.data(), text.size());
  // Printable characters are their own label; white space and control keys go by name.
  auto byte = static_cast<unsigned char>(text[0]);
  // The count includes the closing zero, so more than 1 means that there is text. A space, 0x20,
  // fails the test and is labelled by its symbol name.
  if (written > 1 && byte > 0x20 && byte != 0x7f) return std::string(text.data());
  if (xkb_keysym_get_name(sym, text.data(), text.size()) <= 0) return std::nullopt;
  return std::string(text.data());
}

// An empty list means that there are no shortcuts, while no value means that the bindings or the
// keymap could not be read. Single entries that cannot be parsed or found on the keyboard are left
// out.
std::optional<std::vector<SymbolicHotKey>> X11Input::symbolicHotKeys() {
  auto accelerators = keybindings_ ? keybindings_() : std::nullopt;
  if (!accelerators) return std::nullopt;
  std::vector<SymbolicHotKey> out;
  if (accelerators->empty()) return out;
  auto keymap = currentKeymap();
  if (!keymap) return std::nullopt;
  xkb_keycode_t minKey = xkb_keymap_min_keycode(keymap->keymap), maxKey = xkb_keymap_max_keycode(keymap->keymap);
  for (const std::string& text : *accelerators) {
    auto accelerator = parseAccelerator(text);
    if (!accelerator) continue;
    // Case matters in symbol names, as a and A are different symbols, so the exact spelling is
    // tried before the lenient one.
    xkb_keysym_t wanted = xkb_keysym_from_name(accelerator->keyName.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (wanted == XKB_KEY_NoSymbol)
      wanted = xkb_keysym_from_name(accelerator->keyName.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (wanted == XKB_KEY_NoSymbol) continue;
    // The first key (lowest keycode) that shows the symbol at any level of its current layout.
    std::optional<std::uint32_t> keyCode;
    for (xkb_keycode_t key = minKey; key <= maxKey && !keyCode; ++key) {
      xkb_layout_index_t layout = xkb_state_key_get_layout(keymap->state, key);
      if (layout == XKB_LAYOUT_INVALID) continue;
      xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap->keymap, key, layout);
      for (xkb_level_index_t level = 0; level < levels && !keyCode; ++level) {
        const xkb_keysym_t* syms = nullptr;
        int count = xkb_keymap_key_get_syms_by_level(keymap->keymap, key, layout, level, &syms);
        for (int i = 0; i < count; ++i)
          if (syms[i] == wanted) keyCode = keyCodeForX11Keycode(key);
      }
    }
    if (keyCode) out.push_back({true, *keyCode, accelerator->modifiers});
  }
  return out;
}

}  // namespace vossa::platform
