/*
 * Builds the breathing page of the settings: pop-ups for style, length, voice, sound and captions,
 * a switch for the breathe break and a link to the system's display settings. The option functions
 * supply the pop-ups' choices to both the constructor and refresh. The pop-ups are bound to the
 * model's settings, whose change signal leads to refresh, which sets the controls and the detail
 * lines that depend on them. The break switch goes through setBreatheBreak instead, as it also
 * involves the notification permission, and changes to that permission refresh the page too.
 */
#include <VossaFeatures/Settings/SettingsBreathingPane.h>

#include <VossaFeatures/Settings/SettingsPaneView.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include <VossaAppCore/Notifier.h>
#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Settings.h>

#include <QVBoxLayout>

#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace S = Copy::Settings;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A row whose accessory is the pop-up, which the row label also names.
template <class T>
VossaPopUp<T>* popUp(const std::string& label, Binding<T> selection, std::vector<VossaOption<T>> options,
                     const char* identifier) {
  auto* picker = new VossaPopUp<T>(PopUpValue<T>{qs(label), std::move(selection), std::move(options), std::nullopt});
  picker->setObjectName(QString::fromLatin1(identifier));
  return picker;
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<VossaOption<domain::BreathStyle>> SettingsBreathingPane::styleOptions() {
  using VOSSA_FILE::qs;
  namespace B = VOSSA_FILE::Copy::BreatheWindow;
  std::vector<VossaOption<domain::BreathStyle>> options;
  for (domain::BreathStyle style : domain::allCases<domain::BreathStyle>()) {
    // There is no default, so a compiler that warns about unhandled enumerators points here when a
    // style is added. Without a case of its own, a new style would be missing from the pop-up.
    switch (style) {
      case domain::BreathStyle::calm: options.push_back({style, qs(B::calm())}); break;
      case domain::BreathStyle::reset: options.push_back({style, qs(B::reset())}); break;
      case domain::BreathStyle::ground: options.push_back({style, qs(B::ground())}); break;
    }
  }
  return options;
}

// The labels are made from the minutes of each length, so a new length needs no change here.
std::vector<VossaOption<domain::BreathLength>> SettingsBreathingPane::lengthOptions() {
  std::vector<VossaOption<domain::BreathLength>> options;
  for (domain::BreathLength length : domain::allCases<domain::BreathLength>())
    options.push_back({length, VOSSA_FILE::qs(VOSSA_FILE::S::minutes(domain::minutes(length)))});
  return options;
}

// Off is the empty optional, which makes it a choice like the others and is why the options hold
// an optional Voice. The list is written by hand, so a new voice has to be added here.
std::vector<VossaOption<std::optional<domain::Voice>>> SettingsBreathingPane::voiceOptions() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  return {{std::nullopt, qs(S::voiceOff())},
          {domain::Voice::lower, qs(S::voiceLower())},
          {domain::Voice::higher, qs(S::voiceHigher())}};
}

std::vector<VossaOption<domain::Ambience>> SettingsBreathingPane::soundOptions() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  std::vector<VossaOption<domain::Ambience>> options;
  for (domain::Ambience ambience : domain::allCases<domain::Ambience>()) {
    // As with the styles, an ambience without a case would be left out of the pop-up. Silence is
    // an enumerator here, unlike the voice, where it is an empty optional.
    switch (ambience) {
      case domain::Ambience::none: options.push_back({ambience, qs(S::soundNone())}); break;
      case domain::Ambience::rain: options.push_back({ambience, qs(S::soundRain())}); break;
      case domain::Ambience::ocean: options.push_back({ambience, qs(S::soundOcean())}); break;
      case domain::Ambience::roomTone: options.push_back({ambience, qs(S::soundRoom())}); break;
    }
  }
  return options;
}

// Written out by hand, so a new CaptionsSetting has to be added here to be offered.
std::vector<VossaOption<appcore::CaptionsSetting>> SettingsBreathingPane::captionOptions() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  return {{appcore::CaptionsSetting::always, qs(S::captionsAlways())},
          {appcore::CaptionsSetting::whenNoHeadphones, qs(S::captionsNoHeadphones())},
          {appcore::CaptionsSetting::off, qs(S::captionsOff())}};
}

SettingsBreathingPane::SettingsBreathingPane(appcore::AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  using VOSSA_FILE::popUp;
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  using appcore::MacSettings;
  setObjectName(QStringLiteral("settings.breathing"));
  const SettingsState state(model_);

  style_ = popUp(S::style(), state.binding(&MacSettings::style), styleOptions(), "settings.breathing.style");
  length_ = popUp(S::length(), state.binding(&MacSettings::length), lengthOptions(), "settings.breathing.length");
  voice_ = popUp(S::voice(), state.binding(&MacSettings::voice), voiceOptions(), "settings.breathing.voice");
  sound_ = popUp(S::sound(), state.binding(&MacSettings::ambience), soundOptions(), "settings.breathing.sound");
  captions_ =
      popUp(S::captions(), state.binding(&MacSettings::captions), captionOptions(), "settings.breathing.captions");
  // The rows start without a detail line; refresh adds those of the voice, captions and break
  // rows, which depend on the settings.
  styleRow_ = new design::SettingsRow({qs(S::style()), std::nullopt, false}, style_);
  lengthRow_ = new design::SettingsRow({qs(S::length()), std::nullopt, false}, length_);
  voiceRow_ = new design::SettingsRow({qs(S::voice()), std::nullopt, false}, voice_);
  soundRow_ = new design::SettingsRow({qs(S::sound()), std::nullopt, false}, sound_);
  captionsRow_ = new design::SettingsRow({qs(S::captions()), std::nullopt, false}, captions_);

  // Starts off and gets the stored value from the refresh below. It calls a setter in place of a
  // binding because turning it on may also have to ask for notifications.
  breakSwitch_ = new SettingsSwitch({qs(S::breakRow()), false, [this](bool on) { setBreatheBreak(on); }});
  breakSwitch_->setObjectName(QStringLiteral("settings.breathing.breatheBreak"));
  breakRow_ = new design::SettingsRow({qs(S::breakRow()), std::nullopt, false}, breakSwitch_);

  // The link just opens the system's settings and shows no state, so refresh does not touch it.
  motionLink_ = new SettingsLink(
      {qs(S::accessibility()), [this] { model_.openSystemSettings(appcore::SystemSettingsPane::display); }});
  motionLink_->setObjectName(QStringLiteral("settings.breathing.motion"));
  design::PlainText::setAccessibleName(motionLink_, qs(S::accessibility()));
  auto* motionRow = new design::SettingsRow({qs(S::motionRow()), std::nullopt, false}, motionLink_);

  sections_ = {
      new design::SettingsSection({qs(S::breathSection())},
                                  {styleRow_, lengthRow_, voiceRow_, soundRow_, captionsRow_}),
      new design::SettingsSection({qs(S::breakSection())}, {breakRow_}),
      new design::SettingsSection({qs(S::motionSection())}, {motionRow}),
  };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  for (design::SettingsSection* section : sections_) column->addWidget(section);

  // Comes after the rows and controls exist, since refresh uses them without a null check.
  refresh();
  connections_.push_back(model_.settings.changed().connect([this](const MacSettings&) { refresh(); }));
  // The permission is not part of the settings and changes on its own, for instance when the user
  // answers the request, and the break row depends on both.
  connections_.push_back(
      model_.notificationPermission.changed().connect([this](const appcore::NotificationPermission&) { refresh(); }));
}

// Stores the choice before asking, so the break stays on whatever the answer is. The request is
// made only when turning on and only while the permission is notAsked; once it has been denied,
// flipping the switch again does not ask, and the row says so instead.
void SettingsBreathingPane::setBreatheBreak(bool on) {
  model_.update([on](appcore::MacSettings& s) { s.breatheBreak = on; });
  // The answer comes later through the model's permission, which this pane shows.
  if (on && *model_.notificationPermission == appcore::NotificationPermission::notAsked) model_.askForNotifications();
}

void SettingsBreathingPane::refresh() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  using appcore::CaptionsSetting;
  const SettingsState state(model_);
  const appcore::MacSettings& settings = *model_.settings;

  // set takes a complete value, so the label, binding and options are given again along with the
  // selection.
  style_->set({qs(S::style()), state.binding(&appcore::MacSettings::style), styleOptions(), std::nullopt});
  length_->set({qs(S::length()), state.binding(&appcore::MacSettings::length), lengthOptions(), std::nullopt});
  voice_->set({qs(S::voice()), state.binding(&appcore::MacSettings::voice), voiceOptions(), std::nullopt});
  sound_->set({qs(S::sound()), state.binding(&appcore::MacSettings::ambience), soundOptions(), std::nullopt});
  captions_->set({qs(S::captions()), state.binding(&appcore::MacSettings::captions), captionOptions(), std::nullopt});

  // Both must be off: no voice with Ambience::rain is not silent and shows no line, while no voice
  // with Ambience::none shows silentFirst under the voice row.
  const bool silent = !settings.voice && settings.ambience == domain::Ambience::none;
  voiceRow_->set({qs(S::voice()), silent ? std::optional(qs(S::silentFirst())) : std::nullopt, false});
  // Stays empty for CaptionsSetting::always, which clears a line left from an earlier choice. The
  // two conditions exclude each other, so their order does not matter.
  std::optional<QString> captionsLine;
  if (settings.captions == CaptionsSetting::whenNoHeadphones) captionsLine = qs(S::captionsNoHeadphonesDetail());
  if (settings.captions == CaptionsSetting::off) captionsLine = qs(S::captionsOffDetail());
  captionsRow_->set({qs(S::captions()), captionsLine, false});

  // Needs both the break on and a denied permission. With notAsked, or with the break off, the row
  // keeps its usual line with the number of minutes, since there is no refused notification to
  // report.
  const bool unreachable =
      settings.breatheBreak && *model_.notificationPermission == appcore::NotificationPermission::denied;
  breakRow_->set({qs(S::breakRow()),
                  qs(unreachable ? S::breakNoNotifications() : S::breakDetail(breakMinutes)), unreachable});
  // Shows the stored choice even when notifications are denied, and stays usable so that the break
  // can be turned off.
  breakSwitch_->set({qs(S::breakRow()), settings.breatheBreak, [this](bool on) { setBreatheBreak(on); }});
}

}  // namespace vossa::features
