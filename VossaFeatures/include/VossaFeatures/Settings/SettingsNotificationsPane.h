#pragma once
// The Notifications tab of the settings window: a banner by the notification permission, then the
// section "Vossa tells you".
//
// Banner: none while notifications are allowed; while they were never asked for, a banner whose
// button asks; while they are denied, one whose button opens the desktop's notification settings.
// The button reads the permission again when pressed and does what the permission then calls for,
// so a press that comes after the permission changed never asks twice for nothing.
//
// Section, five rows: three switches (1 minute left, focus is done, the weekly recap with its
// "Sundays at 18:00." line), each bound through SettingsState::refreshingBinding, so a flip stores
// the setting and then runs one pass that schedules or cancels the notifications at once; and two
// rows without a switch: the breathe break ("Set in Breathing") and the started-again notice
// ("Always"). While notifications are denied the whole section is locked (vossaSettingsLocked):
// the switches are disabled and drawn at half opacity, and keep their values.
//
// The pane keeps no state of its own: it shows the model's settings and permission again on every
// change of either.
//
// Main thread only. The model must outlive the pane.

#include <VossaAppCore/AppModel.h>

#include <Foundation/Signal.h>

#include <QWidget>

#include <vector>

namespace vossa::design {
class SettingsRow;
class SettingsSection;
class SettingsValue;
class VossaSwitch;
}  // namespace vossa::design

namespace vossa::features {

class SettingsLockBanner;

class SettingsNotificationsPane : public QWidget {
 public:
  static constexpr int spacing = 14;  // between the banner and the section

  explicit SettingsNotificationsPane(appcore::AppModel& model, QWidget* parent = nullptr);

  // The parts, for tests and pictures. The banner is hidden while notifications are allowed.
  SettingsLockBanner* banner() const { return banner_; }
  design::SettingsSection* section() const { return section_; }
  design::SettingsRow* oneMinuteLeftRow() const { return rows_[0]; }
  design::SettingsRow* focusDoneRow() const { return rows_[1]; }
  design::SettingsRow* weeklyRecapRow() const { return rows_[2]; }
  design::SettingsRow* breatheBreakRow() const { return rows_[3]; }
  design::SettingsRow* startedAgainRow() const { return rows_[4]; }
  design::VossaSwitch* oneMinuteLeftSwitch() const { return switches_[0]; }
  design::VossaSwitch* focusDoneSwitch() const { return switches_[1]; }
  design::VossaSwitch* weeklyRecapSwitch() const { return switches_[2]; }
  design::SettingsValue* breatheBreakValue() const { return breatheBreakValue_; }

  // The banner's button: asks while the permission was never asked, else opens the settings.
  void fixPermission();

 private:
  void refresh();

  appcore::AppModel& model_;
  SettingsLockBanner* banner_ = nullptr;
  design::SettingsSection* section_ = nullptr;
  design::SettingsRow* rows_[5] = {};
  design::VossaSwitch* switches_[3] = {};
  design::SettingsValue* breatheBreakValue_ = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
