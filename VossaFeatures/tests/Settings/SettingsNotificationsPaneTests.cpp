// The Notifications settings pane on an app model: the banner and the section's lock by the
// permission, the banner's button reading the permission when pressed, a flip storing the setting
// and running exactly one pass, the breathe-break row, and a permission the notifier cannot read
// shown as never asked. Pictures in both appearances, and in German at a 1.4 text scale, go to
// review/settings-notifications-*.png.
#include "Settings/PanePictures.h"
#include "Settings/SettingsKit.h"

#include <VossaFeatures/Settings/SettingsNotificationsPane.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using appcore::NotificationPermission;
using settingstest::AskingNotifier;
using settingstest::SettingsKit;
namespace S = copy::Copy::Settings;

// Members are built in declaration order, which matters here: the kit's constructor calls the
// lambda that reads `notifier`, so `notifier` has to exist first, and the pane needs the model the
// kit has made. Destruction runs the other way, so the pane goes before its model.
struct NotificationsPane {
  explicit NotificationsPane(NotificationPermission permission)
      : notifier(std::make_shared<AskingNotifier>(permission)),
        kit({}, [this](appcore::AppEnvironment& env) { env.notifier = notifier; }),
        pane(*kit.model) {
    // The start's permission read, answered.
    kit.kit.exec.runUntilIdle();
  }

  // Every pass stores the trusted checkpoint once.
  int passes() const { return kit.kit.store->saves("trustedCheckpoint"); }

  // The design switch wraps the widget that takes the clicks. The tests click and read that inner
  // button, and the cast gives null if the form widget is not a QAbstractButton.
  QAbstractButton* toggle(design::VossaSwitch* control) const {
    return dynamic_cast<QAbstractButton*>(control->formWidget());
  }
  // The banner's fix, pressed.
  void pressFix() {
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_TRUE(pane.banner()->value().fix.has_value());
    pane.banner()->value().fix->action();
  }

  std::shared_ptr<AskingNotifier> notifier;
  SettingsKit kit;
  SettingsNotificationsPane pane;
};

TEST(SettingsNotificationsPane, TheBannerAndTheLockFollowThePermission) {
  // Only a denial locks the section; a permission not yet asked for shows the banner but leaves
  // the switches usable. The empty strings in the allowed case are not compared, since its banner
  // is hidden.
  const struct {
    NotificationPermission permission;
    bool banner;
    std::string text;
    std::string fix;
    bool locked;
  } cases[] = {
      {NotificationPermission::allowed, false, "", "", false},
      {NotificationPermission::notAsked, true, S::notificationsNotAsked(), copy::Copy::FirstRun::allow(), false},
      {NotificationPermission::denied, true, S::notificationsOff(), S::openSystemSettings(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(domain::rawValue(c.permission)));
    // A new pane and model for each case, so a setting changed in one cannot reach the next.
    NotificationsPane p(c.permission);
    // Values chosen before, kept whatever the permission.
    p.kit.model->update([](appcore::MacSettings& s) { s.notifyFocusDone = false; });
    // The pane is not shown in this test, so isVisible() would be false even for a banner that is
    // on. isVisibleTo asks whether it would appear once the pane does.
    EXPECT_EQ(p.pane.banner()->isVisibleTo(&p.pane), c.banner);
    if (c.banner) {
      EXPECT_EQ(p.pane.banner()->value().symbol, "bell.slash");
      EXPECT_EQ(p.pane.banner()->value().text.toStdString(), c.text);
      ASSERT_TRUE(p.pane.banner()->value().fix.has_value());
      EXPECT_EQ(p.pane.banner()->value().fix->label.toStdString(), c.fix);
    }
    for (design::SettingsRow* row : {p.pane.oneMinuteLeftRow(), p.pane.focusDoneRow(), p.pane.weeklyRecapRow()}) {
      EXPECT_EQ(row->isLocked(), c.locked);
      EXPECT_EQ(row->accessoryOpacity(), c.locked ? 0.5 : 1.0);
    }
    // The switches keep showing the stored values under the lock: with the permission denied,
    // focus done still reads off and the other two on.
    EXPECT_TRUE(p.toggle(p.pane.oneMinuteLeftSwitch())->isChecked());
    EXPECT_FALSE(p.toggle(p.pane.focusDoneSwitch())->isChecked());
    EXPECT_TRUE(p.toggle(p.pane.weeklyRecapSwitch())->isChecked());
    // Asked relative to the pane, so disabling the switch or a parent of it below the pane counts
    // as locked.
    EXPECT_EQ(p.toggle(p.pane.focusDoneSwitch())->isEnabledTo(&p.pane), !c.locked);
    // The breathe break is set elsewhere, on or off.
    for (const bool on : {false, true}) {
      p.kit.model->update([on](appcore::MacSettings& s) { s.breatheBreak = on; });
      EXPECT_EQ(p.pane.breatheBreakValue()->value().text.toStdString(), "Set in Breathing");
    }
  }
}

TEST(SettingsNotificationsPane, AFlipStoresTheSettingAndRunsExactlyOnePass) {
  NotificationsPane p(NotificationPermission::allowed);
  const struct {
    const char* what;
    design::VossaSwitch* control;
    bool appcore::MacSettings::* member;
  } switches[] = {
      {"1 minute left", p.pane.oneMinuteLeftSwitch(), &appcore::MacSettings::notifyOneMinuteLeft},
      {"focus is done", p.pane.focusDoneSwitch(), &appcore::MacSettings::notifyFocusDone},
      {"weekly recap", p.pane.weeklyRecapSwitch(), &appcore::MacSettings::notifyWeeklyRecap},
  };
  for (const auto& s : switches) {
    SCOPED_TRACE(s.what);
    // Each switch starts on, so the first click must give false and the second true, which leaves
    // it on again.
    for (const bool expected : {false, true}) {
      // Both counts are taken afresh before each click, so one flip is measured alone: 3 saves
      // before must be 4 after, and a flip that ran no pass or two would fail.
      const int saves = p.kit.kit.store->saves("settings");
      const int passes = p.passes();
      p.toggle(s.control)->click();
      // No executor run comes between the click and these checks, so the setting, its save and the
      // pass must all be done when click() returns.
      EXPECT_EQ((*p.kit.model->settings).*s.member, expected);
      EXPECT_EQ(p.toggle(s.control)->isChecked(), expected);
      EXPECT_EQ(p.kit.kit.store->saves("settings"), saves + 1);
      EXPECT_EQ(p.passes(), passes + 1);
    }
  }
  EXPECT_EQ(p.pane.weeklyRecapRow()->value().subtitle, QStringLiteral("Sundays at 18:00."));
}

TEST(SettingsNotificationsPane, TheFixReadsThePermissionWhenPressed) {
  NotificationsPane p(NotificationPermission::notAsked);
  p.pressFix();
  EXPECT_EQ(p.notifier->asks, 1);
  // Pressed again before the answer: asked again.
  p.pressFix();
  EXPECT_EQ(p.notifier->asks, 2);
  // Counted after the two asks, so that the difference below belongs to the last press alone.
  const std::size_t calls = p.kit.kit.setup->calls.size();

  // Denied by the time of the press (the banner not yet redrawn): the settings open instead.
  const auto fix = p.pane.banner()->value().fix->action;
  // The action was copied out first because this change may redraw the banner and replace its fix.
  // Calling the old copy shows that it looks up the permission when pressed, not when the banner
  // was drawn.
  AppModelTestAccess::assign(p.kit.model->notificationPermission, NotificationPermission::denied);
  fix();
  EXPECT_EQ(p.notifier->asks, 2);
  ASSERT_EQ(p.kit.kit.setup->calls.size(), calls + 1);
  EXPECT_EQ(p.kit.kit.setup->calls.back(),
            appcore::FakeSystemSetup::Call::open(appcore::SystemSettingsPane::notifications));

  // Allowed after a re-check: the banner goes, the switches unlock.
  p.notifier->granted = NotificationPermission::allowed;
  // The notifier answers inside the call, so the banner and the rows can be checked at once.
  p.kit.model->recheckNotifications();
  EXPECT_FALSE(p.pane.banner()->isVisibleTo(&p.pane));
  EXPECT_FALSE(p.pane.oneMinuteLeftRow()->isLocked());
}

TEST(SettingsNotificationsPane, APermissionTheNotifierCannotReadShowsAsNeverAskedWithTheButtonToAsk) {
  // The notifier holds a denial that it never reports. Were it to leak through, the model would
  // read denied and the rows would be locked, so the checks below would fail.
  auto notifier = std::make_shared<AskingNotifier>(NotificationPermission::denied);
  notifier->readable = false;
  SettingsKit kit({}, [&](appcore::AppEnvironment& env) { env.notifier = notifier; });
  SettingsNotificationsPane pane(*kit.model);
  kit.kit.exec.runUntilIdle();
  EXPECT_EQ(*kit.model->notificationPermission, NotificationPermission::notAsked);
  ASSERT_TRUE(pane.banner()->isVisibleTo(&pane));
  EXPECT_EQ(pane.banner()->value().text.toStdString(), S::notificationsNotAsked());
  EXPECT_FALSE(pane.oneMinuteLeftRow()->isLocked());
  // `readable` holds back only the answer to a permission read; a request is still counted.
  pane.banner()->value().fix->action();
  EXPECT_EQ(notifier->asks, 1);
}

TEST(SettingsNotificationsPane, TheTabShowsThePane) {
  SettingsKit kit;
  appcore::modeltest::RecordingRouter router;
  SettingsPaneView view(appcore::Router::SettingsPane::notifications, *kit.model, router);
  auto* pane = dynamic_cast<SettingsNotificationsPane*>(view.content()->paneView());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->objectName(), QStringLiteral("settings.notifications"));
  // Adding or removing an item in the section means changing this number.
  EXPECT_EQ(pane->section()->items().size(), 5u);
}

// The pane while notifications are denied, the focus-done switch off.
void picture(bool dark, double scale, const char* file) {
  SettingsKit kit({}, [](appcore::AppEnvironment& env) {
    env.notifier = std::make_shared<AskingNotifier>(NotificationPermission::denied);
  });
  appcore::modeltest::RecordingRouter router;
  kit.model->update([](appcore::MacSettings& s) { s.notifyFocusDone = false; });
  settingstest::reviewPane(appcore::Router::SettingsPane::notifications, *kit.model, router, dark, scale, file);
}

TEST(SettingsNotificationsPane, Pictures) {
  picture(false, 1.0, "settings-notifications-light.png");
  picture(true, 1.0, "settings-notifications-dark.png");
  // The language run picks its test by this suite name, so the two must be renamed together. The
  // DISABLED_ prefix keeps an ordinary run from writing the German picture in another language.
  EXPECT_TRUE(testsupport::passInLanguage("de", "SettingsNotificationsPaneInGerman.*"));
}

// Run under VOSSA_LANGUAGE=de (above).
TEST(SettingsNotificationsPaneInGerman, DISABLED_Pictures) { picture(false, 1.4, "settings-notifications-de.png"); }

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
