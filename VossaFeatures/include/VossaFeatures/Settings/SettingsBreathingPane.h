#pragma once
// The Breathing tab of the settings window: three sections, in this order.
//
// 1. "The breath": five pop-ups, each bound to one field of the user's settings through
//    SettingsState::binding (a choice stores only that field; choosing the value already set
//    stores nothing): the style, the length (1, 3 and 5 minutes), the voice (off, lower, higher),
//    the sound and the captions. The voice row says the breath is silent while the voice is off
//    and the sound is none; the captions row says what "when no headphones" and "off" mean.
// 2. "Breathe break": the reminder's switch. Its line is the 90-minute detail, or, while the
//    reminder is on and notifications are denied, the notice that the reminder cannot reach the
//    user. Turning it on while the permission was never asked asks for it once, without waiting
//    for the answer; any other permission, or turning it off, asks nothing.
// 3. "Motion": a link to the desktop's display settings, where Reduce Motion lives.
//
// The pane keeps no state of its own: it shows the model's settings and notification permission
// again on every change of either.
//
// Main thread only. The model must outlive the pane.

#include <VossaFeatures/NativeControls.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>

#include <DomainModel/Breathing.h>
#include <Foundation/Signal.h>

#include <QWidget>

#include <optional>
#include <vector>

namespace vossa::design {
class SettingsRow;
class SettingsSection;
}  // namespace vossa::design

namespace vossa::features {

class SettingsLink;
class SettingsSwitch;

class SettingsBreathingPane : public QWidget {
 public:
  static constexpr int spacing = 14;  // between the sections
  // The minutes at the computer after which the reminder comes (the model's own rule).
  static constexpr int breakMinutes = static_cast<int>(appcore::MacSettings::breatheBreakAfter / 60);

  explicit SettingsBreathingPane(appcore::AppModel& model, QWidget* parent = nullptr);

  // The pop-ups' options, in menu order.
  static std::vector<VossaOption<domain::BreathStyle>> styleOptions();
  static std::vector<VossaOption<domain::BreathLength>> lengthOptions();
  static std::vector<VossaOption<std::optional<domain::Voice>>> voiceOptions();
  static std::vector<VossaOption<domain::Ambience>> soundOptions();
  static std::vector<VossaOption<appcore::CaptionsSetting>> captionOptions();

  // The parts, for tests and pictures.
  const std::vector<design::SettingsSection*>& sections() const { return sections_; }
  design::SettingsRow* styleRow() const { return styleRow_; }
  design::SettingsRow* lengthRow() const { return lengthRow_; }
  design::SettingsRow* voiceRow() const { return voiceRow_; }
  design::SettingsRow* soundRow() const { return soundRow_; }
  design::SettingsRow* captionsRow() const { return captionsRow_; }
  design::SettingsRow* breakRow() const { return breakRow_; }
  VossaPopUp<domain::BreathStyle>* stylePicker() const { return style_; }
  VossaPopUp<domain::BreathLength>* lengthPicker() const { return length_; }
  VossaPopUp<std::optional<domain::Voice>>* voicePicker() const { return voice_; }
  VossaPopUp<domain::Ambience>* soundPicker() const { return sound_; }
  VossaPopUp<appcore::CaptionsSetting>* captionsPicker() const { return captions_; }
  SettingsSwitch* breakSwitch() const { return breakSwitch_; }
  SettingsLink* motionLink() const { return motionLink_; }

  // The reminder's switch was flipped to `on`.
  void setBreatheBreak(bool on);

 private:
  void refresh();

  appcore::AppModel& model_;
  std::vector<design::SettingsSection*> sections_;
  design::SettingsRow* styleRow_ = nullptr;
  design::SettingsRow* lengthRow_ = nullptr;
  design::SettingsRow* voiceRow_ = nullptr;
  design::SettingsRow* soundRow_ = nullptr;
  design::SettingsRow* captionsRow_ = nullptr;
  design::SettingsRow* breakRow_ = nullptr;
  VossaPopUp<domain::BreathStyle>* style_ = nullptr;
  VossaPopUp<domain::BreathLength>* length_ = nullptr;
  VossaPopUp<std::optional<domain::Voice>>* voice_ = nullptr;
  VossaPopUp<domain::Ambience>* sound_ = nullptr;
  VossaPopUp<appcore::CaptionsSetting>* captions_ = nullptr;
  SettingsSwitch* breakSwitch_ = nullptr;
  SettingsLink* motionLink_ = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
