/*
 * Reads and writes the application's settings as JSON and turns stored values into usable ones.
 * Shortcuts are checked while decoding, whereas the settings pane and text size are kept as stored
 * and interpreted only when asked for. The keys in fromJSON and toJSON must stay the same on both
 * sides, or a saved setting will not be found again.
 */
#include <VossaAppCore/MacSettings.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

// A stored shortcut that no key press could have made (a key without a name, modifier bits beyond
// the four) is not registered or shown: it reads as none.
std::optional<blocking::HotKey> usable(std::optional<blocking::HotKey> key) {
  constexpr std::uint32_t modifiers =
      blocking::HotKey::commandKey | blocking::HotKey::shiftKey | blocking::HotKey::optionKey | blocking::HotKey::controlKey;
  // The mask test catches any bit outside the four modifiers. A key with no modifiers at all
  // passes, provided its code has a name.
  if (key && (!blocking::HotKey::keyNames().contains(key->keyCode) || (key->carbonModifiers & ~modifiers) != 0))
    return std::nullopt;
  return key;
}

}  // namespace VOSSA_FILE
}  // namespace

// Two units of offset make one step, rounded toward zero and held to 0 through 4: 5 gives 2, 11
// gives 5 and is cut to 4, and -3 gives -1 and is raised to 0.
int MacSettings::biggerTextSteps() const { return std::clamp(textSizeOffset / 2, 0, 4); }

Router::SettingsPane MacSettings::settingsPane() const {
  return domain::fromRawValue<Router::SettingsPane>(std::string_view(lastSettingsPane))
      .value_or(Router::SettingsPane::general);
}

MacSettings MacSettings::fromJSON(const json::Decoder& d) {
  MacSettings s;
  s.showInMenuBar = d.decode<bool>("showInMenuBar");
  // An unusable shortcut becomes none here, and toJSON then leaves it out, so the next save drops
  // it for good.
  s.breatheShortcut = VOSSA_FILE::usable(d.decodeIfPresent<blocking::HotKey>("breatheShortcut"));
  s.focusShortcut = VOSSA_FILE::usable(d.decodeIfPresent<blocking::HotKey>("focusShortcut"));
  s.newBlockMode = d.decode<domain::Mode>("newBlockMode");
  s.hideOnStayOff = d.decode<bool>("hideOnStayOff");
  s.blockUncoveredBrowsers = d.decode<bool>("blockUncoveredBrowsers");
  s.style = d.decode<domain::BreathStyle>("style");
  s.length = d.decode<domain::BreathLength>("length");
  s.voice = d.decodeIfPresent<domain::Voice>("voice");
  s.ambience = d.decode<domain::Ambience>("ambience");
  s.captions = d.decode<CaptionsSetting>("captions");
  s.breatheBreak = d.decode<bool>("breatheBreak");
  s.notifyOneMinuteLeft = d.decode<bool>("notifyOneMinuteLeft");
  s.notifyFocusDone = d.decode<bool>("notifyFocusDone");
  s.notifyWeeklyRecap = d.decode<bool>("notifyWeeklyRecap");
  s.firstRunCompleted = d.decode<bool>("firstRunCompleted");
  // Kept as plain text so that an unknown pane name does not spoil decoding; settingsPane falls
  // back to general instead.
  s.lastSettingsPane = d.decode<std::string>("lastSettingsPane");
  s.textSizeOffset = d.decode<int>("textSizeOffset");
  return s;
}

void MacSettings::toJSON(json::Encoder& e) const {
  e.encode("showInMenuBar", showInMenuBar);
  e.encodeIfPresent("breatheShortcut", breatheShortcut);
  e.encodeIfPresent("focusShortcut", focusShortcut);
  e.encode("newBlockMode", newBlockMode);
  e.encode("hideOnStayOff", hideOnStayOff);
  e.encode("blockUncoveredBrowsers", blockUncoveredBrowsers);
  e.encode("style", style);
  e.encode("length", length);
  e.encodeIfPresent("voice", voice);
  e.encode("ambience", ambience);
  e.encode("captions", captions);
  e.encode("breatheBreak", breatheBreak);
  e.encode("notifyOneMinuteLeft", notifyOneMinuteLeft);
  e.encode("notifyFocusDone", notifyFocusDone);
  e.encode("notifyWeeklyRecap", notifyWeeklyRecap);
  e.encode("firstRunCompleted", firstRunCompleted);
  e.encode("lastSettingsPane", lastSettingsPane);
  e.encode("textSizeOffset", textSizeOffset);
}

}  // namespace vossa::appcore
