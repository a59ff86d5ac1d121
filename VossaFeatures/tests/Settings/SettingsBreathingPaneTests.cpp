// The Breathing settings pane on an app model: the defaults a fresh user sees, the voice row's
// silent line and the captions line as the choices change (a choice stores only its field, and
// choosing the value already set stores nothing), the breathe break asking for notifications only
// when turned on while never asked, its line by the permission, and the motion link. Pictures in
// both appearances, and in German at a 1.4 text scale, go to review/settings-breathing-*.png.
#include "Settings/PanePictures.h"
#include "Settings/SettingsKit.h"

#include <VossaFeatures/Settings/SettingsBreathingPane.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Settings.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::NotificationPermission;
using settingstest::AskingNotifier;
using settingstest::SettingsKit;

// What a pop-up shows now: the title of its first option matching the selection.
QString shown(const PopUpPicker& picker) {
  const std::optional<int> match = picker.state().firstMatch();
  return match ? picker.state().titles[static_cast<std::size_t>(*match)] : QString();
}

// Chooses the entry titled `title` as a click in the open menu would.
void choose(PopUpPicker& picker, const QString& title) {
  auto* combo = dynamic_cast<QComboBox*>(picker.formWidget());
  ASSERT_NE(combo, nullptr);
  const int index = combo->findText(title);
  ASSERT_GE(index, 0) << title.toStdString();
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
  QApplication::processEvents();  // the choice is written once the combo box's signal is over
}

std::optional<std::string> subtitle(const design::SettingsRow* row) {
  return row->value().subtitle ? std::optional(row->value().subtitle->toStdString()) : std::nullopt;
}

// A model whose notifier answers `permission` and counts the requests.
struct BreathingPane {
  explicit BreathingPane(NotificationPermission permission)
      : notifier(std::make_shared<AskingNotifier>(permission)),
        kit({}, [this](appcore::AppEnvironment& env) { env.notifier = notifier; }),
        pane(*kit.model) {
    // The start's permission read, answered.
    kit.kit.exec.runUntilIdle();
  }

  std::shared_ptr<AskingNotifier> notifier;
  SettingsKit kit;
  SettingsBreathingPane pane;
};

TEST(SettingsBreathingPane, AFreshUserSeesTheDefaultsAndTheSilentLine) {
  BreathingPane p(NotificationPermission::allowed);
  EXPECT_EQ(shown(*p.pane.stylePicker()), "Calm");
  EXPECT_EQ(shown(*p.pane.lengthPicker()), "1 minute");
  EXPECT_EQ(shown(*p.pane.voicePicker()), "Off");
  EXPECT_EQ(shown(*p.pane.soundPicker()), "None");
  EXPECT_EQ(shown(*p.pane.captionsPicker()), "When no headphones");
  EXPECT_EQ(p.pane.lengthPicker()->state().titles,
            (std::vector<QString>{"1 minute", "3 minutes", "5 minutes"}));
  EXPECT_EQ(p.pane.stylePicker()->state().titles, (std::vector<QString>{"Calm", "Reset", "Ground"}));

  EXPECT_EQ(subtitle(p.pane.voiceRow()), "Off: the breath is silent, and the orb and captions carry it.");
  EXPECT_EQ(subtitle(p.pane.captionsRow()), copy::Copy::Settings::captionsNoHeadphonesDetail());
  EXPECT_EQ(subtitle(p.pane.styleRow()), std::nullopt);
  EXPECT_EQ(subtitle(p.pane.soundRow()), std::nullopt);
  EXPECT_EQ(subtitle(p.pane.breakRow()), copy::Copy::Settings::breakDetail(90));
  for (design::SettingsRow* row : {p.pane.voiceRow(), p.pane.captionsRow(), p.pane.breakRow()})
    EXPECT_FALSE(row->value().subtitleIsNotice);
}

TEST(SettingsBreathingPane, ChoicesStoreTheirFieldAndTheLinesFollow) {
  namespace S = copy::Copy::Settings;
  BreathingPane p(NotificationPermission::allowed);
  const auto saves = [&] { return p.kit.kit.store->saves("settings"); };
  const struct {
    const char* what;
    PopUpPicker* picker;
    const char* title;
    std::optional<std::string> voiceLine;
    std::optional<std::string> captionsLine;
  } steps[] = {
      {"Ocean with the voice off", p.pane.soundPicker(), "Ocean", std::nullopt, S::captionsNoHeadphonesDetail()},
      {"no sound again", p.pane.soundPicker(), "None", S::silentFirst(), S::captionsNoHeadphonesDetail()},
      {"a voice with no sound", p.pane.voicePicker(), "Lower voice", std::nullopt, S::captionsNoHeadphonesDetail()},
      {"captions always", p.pane.captionsPicker(), "Always", std::nullopt, std::nullopt},
      {"captions off", p.pane.captionsPicker(), "Off", std::nullopt, S::captionsOffDetail()},
      {"the voice off again", p.pane.voicePicker(), "Off", S::silentFirst(), S::captionsOffDetail()},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = saves();
    choose(*step.picker, QString::fromUtf8(step.title));
    EXPECT_EQ(saves(), before + 1);
    EXPECT_EQ(shown(*step.picker), QString::fromUtf8(step.title));
    EXPECT_EQ(subtitle(p.pane.voiceRow()), step.voiceLine);
    EXPECT_EQ(subtitle(p.pane.captionsRow()), step.captionsLine);
  }
  const appcore::MacSettings& s = *p.kit.model->settings;
  EXPECT_EQ(s.voice, std::nullopt);
  EXPECT_EQ(s.ambience, domain::Ambience::none);
  EXPECT_EQ(s.captions, appcore::CaptionsSetting::off);

  // The style and the length; the value already set stores nothing.
  choose(*p.pane.stylePicker(), "Ground");
  choose(*p.pane.lengthPicker(), "5 minutes");
  EXPECT_EQ(p.kit.model->settings->session(), (domain::SessionKey{domain::BreathStyle::ground, domain::BreathLength::five}));
  const int before = saves();
  choose(*p.pane.lengthPicker(), "5 minutes");
  EXPECT_EQ(saves(), before);

  // A change made elsewhere shows at once.
  p.kit.model->update([](appcore::MacSettings& settings) { settings.ambience = domain::Ambience::rain; });
  EXPECT_EQ(shown(*p.pane.soundPicker()), "Soft rain");
}

TEST(SettingsBreathingPane, TheBreakAsksOnlyWhenTurnedOnBeforeAnyAnswerAndSaysWhenItCannotReach) {
  namespace S = copy::Copy::Settings;
  const struct {
    NotificationPermission permission;
    int asksWhenOn;
  } cases[] = {
      {NotificationPermission::notAsked, 1},
      {NotificationPermission::allowed, 0},
      {NotificationPermission::denied, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(domain::rawValue(c.permission)));
    BreathingPane p(c.permission);
    ASSERT_EQ(*p.kit.model->notificationPermission, c.permission);
    auto* toggle = dynamic_cast<QAbstractButton*>(p.pane.breakSwitch()->formWidget());
    ASSERT_NE(toggle, nullptr);

    toggle->click();
    EXPECT_TRUE(p.kit.model->settings->breatheBreak);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(p.notifier->asks, c.asksWhenOn) << "the switch does not wait for the answer";
    const bool unreachable = c.permission == NotificationPermission::denied;
    EXPECT_EQ(subtitle(p.pane.breakRow()), unreachable ? S::breakNoNotifications() : S::breakDetail(90));
    EXPECT_EQ(p.pane.breakRow()->value().subtitleIsNotice, unreachable);

    toggle->click();
    EXPECT_FALSE(p.kit.model->settings->breatheBreak);
    EXPECT_EQ(p.notifier->asks, c.asksWhenOn) << "turning it off never asks";
    EXPECT_EQ(subtitle(p.pane.breakRow()), S::breakDetail(90)) << "off shows the 90 minutes, even when denied";
  }
}

TEST(SettingsBreathingPane, ARefusedRequestLeavesTheBreakOnAndShowsTheNotice) {
  BreathingPane p(NotificationPermission::notAsked);
  p.pane.setBreatheBreak(true);
  ASSERT_EQ(p.notifier->asks, 1);
  // The user refuses; the next re-check reads it.
  p.notifier->granted = NotificationPermission::denied;
  p.kit.model->recheckNotifications();
  EXPECT_TRUE(p.kit.model->settings->breatheBreak);
  EXPECT_EQ(subtitle(p.pane.breakRow()), "Notifications are off for Vossa, so the reminder can\u2019t reach you.");
  EXPECT_TRUE(p.pane.breakRow()->value().subtitleIsNotice);
}

TEST(SettingsBreathingPane, TheMotionLinkOpensTheDesktopsDisplaySettingsAndTheTabShowsThePane) {
  SettingsKit kit;
  appcore::modeltest::RecordingRouter router;
  SettingsPaneView view(appcore::Router::SettingsPane::breathing, *kit.model, router);
  auto* pane = dynamic_cast<SettingsBreathingPane*>(view.content()->paneView());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->objectName(), QStringLiteral("settings.breathing"));
  ASSERT_EQ(pane->sections().size(), 3u);
  EXPECT_EQ(pane->sections()[0]->items().size(), 5u);

  const auto before = kit.kit.setup->calls.size();
  pane->motionLink()->click();
  ASSERT_EQ(kit.kit.setup->calls.size(), before + 1);
  EXPECT_EQ(kit.kit.setup->calls.back(), appcore::FakeSystemSetup::Call::open(appcore::SystemSettingsPane::display));
}

// The pane with a voice chosen, captions off and the break on while notifications are denied.
void picture(bool dark, double scale, const char* file) {
  SettingsKit kit({}, [](appcore::AppEnvironment& env) {
    env.notifier = std::make_shared<AskingNotifier>(NotificationPermission::denied);
  });
  appcore::modeltest::RecordingRouter router;
  kit.model->update([](appcore::MacSettings& s) {
    s.voice = domain::Voice::lower;
    s.captions = appcore::CaptionsSetting::off;
    s.breatheBreak = true;
  });
  settingstest::reviewPane(appcore::Router::SettingsPane::breathing, *kit.model, router, dark, scale, file);
}

TEST(SettingsBreathingPane, Pictures) {
  picture(false, 1.0, "settings-breathing-light.png");
  picture(true, 1.0, "settings-breathing-dark.png");
  EXPECT_TRUE(testsupport::passInLanguage("de", "SettingsBreathingPaneInGerman.*"));
}

// Run under VOSSA_LANGUAGE=de (above).
TEST(SettingsBreathingPaneInGerman, DISABLED_Pictures) { picture(false, 1.4, "settings-breathing-de.png"); }

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
