#pragma once
// The Blocking tab of the settings window, top to bottom:
//
// 1. The lock banner (symbol "lock", SettingsState::lockedLine, no button), only while the settings
//    lock holds.
// 2. The locked group: the sections "New Blocks" (the mode new Blocks start in, gentle or firm)
//    and "When you stay off" (hide the app when you stay off; the room for small windows, a fixed
//    statement). The group carries `vossaSettingsLocked` exactly while lockedLine gives a text, so
//    its controls are disabled and drawn at half opacity while a firm or Ultra Hard Block or focus
//    runs (and SettingsState's bindings ignore a write meanwhile).
// 3. "This computer": follow windows (with access, the "On" chip and the X11 line; without, the
//    notice and "Turn On…", which asks for access) and websites (a link reading how many browsers
//    are covered, which switches the settings window to the Browsers tab).
// 4. "Ultra Hard mode": the row with "What it does…" (the FAQ's Ultra Hard entry on the product
//    site, its address made once per run on first use), the guard row by the helper's state
//    (enabled: the guard switch, always on, disabled while an Ultra Hard hold runs, switched off it
//    turns the helper off; waiting for approval or switched off: the notice, "Open Startup Apps"
//    and the guard switch; not registered: "Set it up…", which asks the router for the guard
//    sheet's explain page), and the emergency exits left this month (none: until the day they
//    refill). The guard sheet shows over the settings window while the router holds a step
//    (GuardSetupPresenter: 520 pt wide, polls every second, live); closing it by any means clears
//    the step.
// Nothing outside the locked group is ever disabled by the lock.
//
// The pane keeps no state: it shows the model again on every change of its settings, health,
// helper state and on every pass.
//
// Identifiers: "settings.blocking" and "settings.blocking.<part>" (lockBanner, newBlockMode,
// hideOnStayOff, turnOn, websites, whatItDoes, guard, openLoginItems, setUp, emergencyExits).
//
// Main thread only. The model and the router must outlive the pane.

#include <VossaFeatures/NativeControls.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <DomainModel/Strictness.h>

#include <Foundation/Signal.h>

#include <QWidget>

#include <vector>

namespace vossa::design {
class SettingsRow;
class SettingsSection;
class SettingsValue;
class VossaChip;
class VossaSwitch;
}  // namespace vossa::design

namespace vossa::features {

class GuardSetupPresenter;
class SettingsLink;
class SettingsLockBanner;
class SettingsSwitch;

class SettingsBlockingPane : public QWidget {
 public:
  static constexpr int spacing = 14;           // between the banner, the group and the sections
  static constexpr int accessorySpacing = 8;  // between a row's button and its switch or chip

  SettingsBlockingPane(appcore::AppModel& model, appcore::Router& router, QWidget* parent = nullptr);
  ~SettingsBlockingPane() override;

  // The parts, for tests and pictures.
  SettingsLockBanner* banner() const { return banner_; }
  QWidget* lockedGroup() const { return lockedGroup_; }
  const std::vector<design::SettingsSection*>& sections() const { return sections_; }
  VossaSegmented<domain::Mode>* modePicker() const { return mode_; }
  design::VossaSwitch* hideSwitch() const { return hide_; }
  design::SettingsRow* followWindowsRow() const { return followRow_; }
  design::VossaChip* followWindowsChip() const { return followChip_; }
  VossaCapsuleButton* turnOnButton() const { return turnOn_; }
  SettingsLink* websitesLink() const { return websites_; }
  design::SettingsRow* ultraHardRow() const { return ultraHardRow_; }
  SettingsLink* whatItDoesLink() const { return whatItDoes_; }
  design::SettingsRow* guardRow() const { return guardRow_; }
  SettingsSwitch* guardSwitch() const { return guardSwitch_; }
  VossaCapsuleButton* openLoginItemsButton() const { return openLoginItems_; }
  VossaCapsuleButton* setUpButton() const { return setUp_; }
  design::SettingsValue* emergencyExitsValue() const { return exits_; }
  GuardSetupPresenter* guardSetup() const { return guardSetup_; }

 private:
  void refresh();

  appcore::AppModel& model_;
  appcore::Router& router_;
  SettingsLockBanner* banner_ = nullptr;
  QWidget* lockedGroup_ = nullptr;
  std::vector<design::SettingsSection*> sections_;
  VossaSegmented<domain::Mode>* mode_ = nullptr;
  design::VossaSwitch* hide_ = nullptr;
  design::SettingsRow* followRow_ = nullptr;
  design::VossaChip* followChip_ = nullptr;
  VossaCapsuleButton* turnOn_ = nullptr;
  SettingsLink* websites_ = nullptr;
  design::SettingsRow* ultraHardRow_ = nullptr;
  SettingsLink* whatItDoes_ = nullptr;
  design::SettingsRow* guardRow_ = nullptr;
  SettingsSwitch* guardSwitch_ = nullptr;
  VossaCapsuleButton* openLoginItems_ = nullptr;
  VossaCapsuleButton* setUp_ = nullptr;
  design::SettingsValue* exits_ = nullptr;
  GuardSetupPresenter* guardSetup_ = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
