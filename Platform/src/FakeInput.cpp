/*
 * Keeps hot key grabs in memory and fires them on demand: registering stores a grab under a fresh
 * ref, and a simulated press emits the id of the grab with the same key and modifiers.
 */
#include <Platform/FakeInput.h>
#include <Platform/KeyPositions.h>

namespace vossa::platform {

Input::Registration FakeInput::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
  if (!scancodeForKeyCode(keyCode) || (modifiers & ~key_modifiers::all) != 0) return {input_status::badParameter, 0};
  // Combinations in taken give the same status as ones grabbed here.
  if (taken.count({keyCode, modifiers})) return {input_status::hotKeyExists, 0};
  for (const auto& [ref, grab] : grabs)
    if (grab.keyCode == keyCode && grab.modifiers == modifiers) return {input_status::hotKeyExists, 0};
  HotKeyRef ref = next_++;
  grabs[ref] = {keyCode, modifiers, id};
  return {input_status::noError, ref};
}

void FakeInput::unregisterHotKey(HotKeyRef ref) { grabs.erase(ref); }

std::optional<std::string> FakeInput::keyLabel(std::uint32_t keyCode) {
  if (auto it = labels.find(keyCode); it != labels.end()) return it->second;
  return std::nullopt;
}

bool FakeInput::press(std::uint32_t keyCode, std::uint32_t modifiers) {
  for (const auto& [ref, grab] : grabs) {
    if (grab.keyCode == keyCode && grab.modifiers == modifiers) {
      // The loop ends right after this, so a slot may unregister the very hot key that fired.
      hotKeyPressed.emit(HotKeyEvent{grab.id});
      return true;
    }
  }
  return false;
}

}  // namespace vossa::platform
