/*
 * Shows which notifications the application sends: three with a switch and two that only state a
 * fact. A banner above them appears unless permission is allowed, and its button leads to
 * fixPermission(), which either asks or opens the system's settings. Signals from the model, its
 * settings and the permission all end in refresh(), which updates the banner, the switches and the
 * weekly recap line, and locks the section when permission is denied.
 */
#include <VossaFeatures/Settings/SettingsNotificationsPane.h>

#include <VossaFeatures/Settings/SettingsPaneView.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include <VossaAppCore/Notifier.h>
#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>

#include <QVBoxLayout>

#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace S = Copy::Settings;
using appcore::MacSettings;
using appcore::NotificationPermission;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The three notifications the user may turn off, in row order.
struct Toggle {
  // A pointer to member lets one switchValue() serve all three settings.
  bool MacSettings::* member;
  const std::string& (*label)();
  const char* identifier;
};
// The position here is the index into switches_ and the first three rows_, and the constructor
// writes those rows out by hand. Changing the order means changing both.
const Toggle toggles[3] = {
    {&MacSettings::notifyOneMinuteLeft, &S::oneMinuteLeft, "settings.notifications.oneMinuteLeft"},
    {&MacSettings::notifyFocusDone, &S::focusDone, "settings.notifications.focusDone"},
    {&MacSettings::notifyWeeklyRecap, &S::weeklyRecap, "settings.notifications.weeklyRecap"},
};

// The binding refreshes the model after each write, beyond storing the setting.
design::VossaSwitch::Value switchValue(const SettingsState& state, const Toggle& toggle) {
  return {state.refreshingBinding(toggle.member), qs(toggle.label()), design::SwitchSize::regular};
}

}  // namespace VOSSA_FILE
}  // namespace

SettingsNotificationsPane::SettingsNotificationsPane(appcore::AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  setObjectName(QStringLiteral("settings.notifications"));
  const SettingsState state(model_);

  // The text and the action are filled in by refresh() before the banner is shown.
  banner_ = new SettingsLockBanner({"bell.slash", QString(), std::nullopt});
  banner_->setObjectName(QStringLiteral("settings.notifications.permission"));

  for (int i = 0; i < 3; ++i) {
    const VOSSA_FILE::Toggle& toggle = VOSSA_FILE::toggles[i];
    switches_[i] = new design::VossaSwitch(VOSSA_FILE::switchValue(state, toggle));
    switches_[i]->setObjectName(QString::fromLatin1(toggle.identifier));
  }
  rows_[0] = new design::SettingsRow({qs(S::oneMinuteLeft()), qs(S::oneMinuteLeftDetail()), false}, switches_[0]);
  rows_[1] = new design::SettingsRow({qs(S::focusDone()), std::nullopt, false}, switches_[1]);
  rows_[2] = new design::SettingsRow({qs(S::weeklyRecap()), qs(state.weeklyRecapLine()), false}, switches_[2]);
  // The last two rows carry a plain value in place of a switch. Nothing in refresh() sets them
  // again, so their text is fixed at construction.
  breatheBreakValue_ = new design::SettingsValue({qs(S::setInBreathing())});
  rows_[3] = new design::SettingsRow({qs(S::breatheBreak()), std::nullopt, false}, breatheBreakValue_);
  rows_[4] = new design::SettingsRow({qs(S::startedAgain()), qs(S::startedAgainDetail()), false},
                                     new design::SettingsValue({qs(S::always())}));
  // Copies the pointers of all five rows, so each must exist by now.
  section_ = new design::SettingsSection({qs(S::tellsYouSection())}, std::vector<QWidget*>(rows_, rows_ + 5));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(banner_);
  column->addWidget(section_);

  refresh();
  // Every pass too: the recap line's day follows the clock.
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  connections_.push_back(model_.settings.changed().connect([this](const appcore::MacSettings&) { refresh(); }));
  connections_.push_back(
      model_.notificationPermission.changed().connect([this](const appcore::NotificationPermission&) { refresh(); }));
}

// Reads the permission at the moment of the click, not when the banner was filled. Only notAsked
// can still be answered by a prompt; after a denial the way leads through the system's settings.
void SettingsNotificationsPane::fixPermission() {
  if (*model_.notificationPermission == appcore::NotificationPermission::notAsked) {
    // The answer comes later through the model's permission, which this pane shows.
    model_.askForNotifications();
  } else {
    model_.openSystemSettings(appcore::SystemSettingsPane::notifications);
  }
}

void SettingsNotificationsPane::refresh() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  using appcore::NotificationPermission;
  const SettingsState state(model_);
  const NotificationPermission permission = *model_.notificationPermission;

  // When allowed, the banner is hidden and keeps its last text, which the next block replaces
  // before it is needed again.
  banner_->setVisible(permission != NotificationPermission::allowed);
  if (permission != NotificationPermission::allowed) {
    // Text and button title follow the same split as fixPermission(): denied offers the system's
    // settings, notAsked offers to allow.
    const bool asked = permission == NotificationPermission::denied;
    banner_->set({"bell.slash", qs(asked ? S::notificationsOff() : S::notificationsNotAsked()),
                  design::NowAction{qs(asked ? S::openSystemSettings() : copy::Copy::FirstRun::allow()),
                                    [this] { fixPermission(); }}});
  }

  // Sets the values again even when permission is denied, so the locked switches still show what
  // is stored.
  for (int i = 0; i < 3; ++i) switches_[i]->set(VOSSA_FILE::switchValue(state, VOSSA_FILE::toggles[i]));
  // The one row whose detail can change while the pane is open, as it is computed from the model's
  // clock and locale.
  rows_[2]->set({qs(S::weeklyRecap()), qs(state.weeklyRecapLine()), false});
  // Denied: every accessory locked, every value kept.
  design::setEnvironmentEntry(section_, design::vossaSettingsLocked, permission == NotificationPermission::denied);
}

}  // namespace vossa::features
