#pragma once
// The user's settings of the application as one value, stored as JSON under the store key
// "settings".
//
// JSON: every field under its own name. The optional shortcuts and the voice are left out when
// none; an absent one, or a shortcut whose key has no name or whose modifiers hold stray bits, reads
// as none (not as the default). Every other key must be present with a value of its type (captions
// only "always", "whenNoHeadphones" or "off"); a record that breaks this fails as a whole. Unknown keys are ignored.

#include <DomainModel/Breathing.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/Strictness.h>
#include <VossaAppCore/Router.h>
#include <VossaBlocking/HotKey.h>
#include <VossaData/StoredKey.h>

#include <optional>
#include <string>

namespace vossa::appcore {

// When breathing captions are shown.
enum class CaptionsSetting { always, whenNoHeadphones, off };

struct MacSettings {
  bool showInMenuBar = true;
  std::optional<blocking::HotKey> breatheShortcut = blocking::HotKey::breatheNow();
  std::optional<blocking::HotKey> focusShortcut = blocking::HotKey::focusNow();
  domain::Mode newBlockMode = domain::Mode::firm;
  bool hideOnStayOff = true;
  bool blockUncoveredBrowsers = false;
  domain::BreathStyle style = domain::BreathStyle::calm;
  domain::BreathLength length = domain::BreathLength::one;
  std::optional<domain::Voice> voice;
  domain::Ambience ambience = domain::Ambience::none;
  CaptionsSetting captions = CaptionsSetting::whenNoHeadphones;
  bool breatheBreak = false;
  bool notifyOneMinuteLeft = true;
  bool notifyFocusDone = true;
  bool notifyWeeklyRecap = true;
  bool firstRunCompleted = false;
  std::string lastSettingsPane = "general";  // raw value of the pane the settings window showed last
  int textSizeOffset = 0;                    // extra text size in points, from the text-size commands

  // The store key of the record.
  static data::StoredKey<MacSettings> key() { return data::StoredKey<MacSettings>("settings"); }
  // How long the user works before a breathe-break reminder (90 minutes).
  static constexpr TimeInterval breatheBreakAfter = 5400;

  // A voice or an ambience is chosen.
  bool soundOn() const { return voice.has_value() || ambience != domain::Ambience::none; }
  // The default session: the style and the length.
  domain::SessionKey session() const { return {style, length}; }

  // The design's bigger-text steps of 2 points for the text-size offset: whole steps, none
  // below 2, at most 4.
  int biggerTextSteps() const;
  // The pane the settings window shows when opened without one: the last one, or general when
  // the stored word names no pane.
  Router::SettingsPane settingsPane() const;

  bool operator==(const MacSettings&) const = default;

  static MacSettings fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::appcore

namespace vossa::domain {
template <>
struct RawValues<appcore::CaptionsSetting> {
  static constexpr std::string_view typeName = "CaptionsSetting";
  static constexpr std::array<std::pair<appcore::CaptionsSetting, std::string_view>, 3> table{{
      {appcore::CaptionsSetting::always, "always"},
      {appcore::CaptionsSetting::whenNoHeadphones, "whenNoHeadphones"},
      {appcore::CaptionsSetting::off, "off"},
  }};
};
}  // namespace vossa::domain
