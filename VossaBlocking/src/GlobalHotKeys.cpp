/*
 * Keeps one action per hot key id and runs it when the input layer reports a press. Registration
 * turns down system shortcuts first, then asks the input layer for the grab and stores an entry
 * only if that succeeds. A single signal connection serves all ids, and presses are matched by
 * signature and id.
 */
#include <VossaBlocking/GlobalHotKeys.h>

namespace vossa::blocking {

std::optional<std::int32_t> GlobalHotKeys::Registration::failureStatus() const {
  if (const auto* failed = std::get_if<Failed>(&value_)) return failed->status;
  return std::nullopt;
}

GlobalHotKeys::GlobalHotKeys(platform::Input& input) : input_(input) {}

GlobalHotKeys::~GlobalHotKeys() {
  // The input layer may outlive the registry: nothing of ours stays grabbed or connected.
  unregisterAll();
  handler_.reset();
}

GlobalHotKeys::Registration GlobalHotKeys::registerHotKey(std::uint32_t id, const HotKey& hotKey,
                                                          std::function<void()> action) {
  // The old grab goes first, so an id never holds two. A registration that is then refused leaves
  // the id with none.
  unregister(id);
  if (isSystemShortcut(hotKey)) return Registration::takenBySystem();
  // Connected once, on the first request that gets past the system check, and kept when entries
  // go.
  if (!handler_)
    handler_ = input_.hotKeyPressed.connect([this](const platform::HotKeyEvent& event) { handle(&event); });
  auto result = input_.registerHotKey(hotKey.keyCode, hotKey.carbonModifiers, platform::HotKeyID{signature, id});
  if (result.status == hotKeyExists) return Registration::takenByAnotherApp();
  if (result.status != platform::input_status::noError) return Registration::failed(result.status);
  // A reported success without a reference could not be released later, so it counts as a failure.
  // failureStatus() then gives 0, which differs from no failure at all.
  if (result.ref == 0) return Registration::failed(0);
  entries_[id] = Entry{result.ref, std::move(action)};
  return Registration::registered();
}

void GlobalHotKeys::unregister(std::uint32_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  platform::Input::HotKeyRef ref = it->second.ref;
  entries_.erase(it);
  input_.unregisterHotKey(ref);
}

void GlobalHotKeys::unregisterAll() {
  while (!entries_.empty()) unregister(entries_.begin()->first);
}

bool GlobalHotKeys::isSystemShortcut(const HotKey& hotKey) const {
  return isSystemShortcut(hotKey, input_.symbolicHotKeys());
}

bool GlobalHotKeys::isSystemShortcut(const HotKey& hotKey,
                                     const std::optional<std::vector<platform::SymbolicHotKey>>& list) {
  // When the system's list cannot be had, nothing is ruled out and the grab itself decides.
  if (!list) return false;
  for (const auto& entry : *list)
    if (entry.enabled && entry.keyCode == hotKey.keyCode &&
        (entry.modifiers & systemShortcutMask) == (hotKey.carbonModifiers & systemShortcutMask))
      return true;
  return false;
}

std::int32_t GlobalHotKeys::handle(const platform::HotKeyEvent* event) {
  // Presses that carry another signature or no id are passed on. One with this signature counts as
  // handled even if its id has just been unregistered.
  if (!event || !event->hotKeyID || event->hotKeyID->signature != signature) return eventNotHandled;
  auto it = entries_.find(event->hotKeyID->id);
  if (it != entries_.end()) {
    // A copy: the action may unregister its own id.
    auto action = it->second.action;
    if (action) action();
  }
  return platform::input_status::noError;
}

std::vector<std::uint32_t> GlobalHotKeys::registeredIDs() const {
  std::vector<std::uint32_t> ids;
  for (const auto& [id, entry] : entries_) ids.push_back(id);
  return ids;
}

}  // namespace vossa::blocking
