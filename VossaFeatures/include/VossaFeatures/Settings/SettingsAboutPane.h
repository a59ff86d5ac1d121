#pragma once
// The About tab of the settings window: a header, then three sections.
//
// Header: the application's icon, 84 pt square (the program's own window icon while native
// controls are on and the program has one, else the drawn MiniAppIcon), the wordmark 6 pt below,
// and the version line ("Version 1.0 (1)") in `callout` and the secondary text colour; centred,
// 6 pt apart, 6 pt of padding above and 4 below, read as one element.
//
// Section 1: the phone companion, with a link to the phone page (the one address the sidebar's
// phone card opens).
// Section 2, "Updates": the automatic-check switch and the last-check row with Check Now. Updates
// are available only when an update control is given and says so. Without them the switch shows
// on (or what the control says) and is disabled, Check Now is disabled, and the row says updates
// are off with its detail; with them the switch writes the control's `automaticallyChecks`, and
// Check Now is enabled while the control can check. Each time the pane is shown the switch shows
// the control's own setting again.
// Section 3: privacy, help (the web site's "faq" page, its address made once per run) and Reset
// all data. While the settings lock holds the reset row shows the lock's line and its button is
// disabled; the line goes and the button works again as soon as the lock ends. The button asks
// through the alert presenter (Reset, destructive, and Cancel); Reset erases through
// AppModel::resetAllData and, when that answers true, asks the router for the first-run window.
// A reset the model refuses (a lock that began while the alert was open) erases nothing and opens
// nothing; the row then shows the lock's line in the alert's place.
//
// Main thread only. The model, the router, the update control and the alert presenter must outlive
// the pane. Without a presenter of its own the pane asks through a MessageBoxAlertPresenter.

#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>
#include <VossaFeatures/Settings/UpdatesControl.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>

#include <Foundation/Signal.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace vossa::design {
class RoleText;
class SettingsRow;
class SettingsSection;
}  // namespace vossa::design

namespace vossa::features {

class VossaCapsuleButton;

// The application's icon in the About header: the program's window icon while native controls are
// on and it has one, else the drawn MiniAppIcon. Hidden from assistive technologies.
class AboutAppIcon : public QWidget {
 public:
  static constexpr int side = 84;

  explicit AboutAppIcon(QWidget* parent = nullptr);

  // Whether the program's own icon is drawn now (else the MiniAppIcon).
  bool showsApplicationIcon() const;

  QSize sizeHint() const override { return {side, side}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

class SettingsAboutPane : public QWidget {
 public:
  static constexpr int spacing = 14;        // between the header and the sections
  static constexpr int headerSpacing = 6;   // between the icon, the wordmark and the version
  static constexpr int wordmarkPadding = 6;
  static constexpr int headerTop = 6;
  static constexpr int headerBottom = 4;

  SettingsAboutPane(appcore::AppModel& model, appcore::Router& router, UpdatesControl* updates, AppVersion version,
                    AlertPresenter* alerts = nullptr, QWidget* parent = nullptr);

  // The help page's address: made on the first call and kept for the run.
  static const std::string& helpAddress();

  // The state the pane keeps: whether the reset confirmation is open, and what the switch shows.
  bool confirmingReset() const { return confirmingReset_; }
  bool automatic() const { return automatic_; }

  // The parts, for tests and pictures.
  QWidget* header() const { return header_; }
  AboutAppIcon* icon() const { return icon_; }
  design::RoleText* versionLine() const { return versionLine_; }
  const std::vector<design::SettingsSection*>& sections() const { return sections_; }
  SettingsSwitch* automaticSwitch() const { return automaticSwitch_; }
  design::SettingsRow* updateRow() const { return updateRow_; }
  VossaCapsuleButton* checkNowButton() const { return checkNow_; }
  design::SettingsRow* resetRow() const { return resetRow_; }
  VossaCapsuleButton* resetButton() const { return resetButton_; }
  SettingsLink* phoneLink() const { return phoneLink_; }
  SettingsLink* helpLink() const { return helpLink_; }

  // Reset all data…: asks for the confirmation (nothing while one is open or a lock holds).
  void askToReset();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool available() const;
  void setAutomatic(bool on);
  void answerReset(AlertAnswer answer);
  void refresh();

  appcore::AppModel& model_;
  appcore::Router& router_;
  UpdatesControl* updates_;
  AppVersion version_;
  std::unique_ptr<AlertPresenter> ownAlerts_;
  AlertPresenter& alerts_;
  bool confirmingReset_ = false;
  bool automatic_ = true;

  QWidget* header_ = nullptr;
  AboutAppIcon* icon_ = nullptr;
  design::RoleText* versionLine_ = nullptr;
  std::vector<design::SettingsSection*> sections_;
  SettingsLink* phoneLink_ = nullptr;
  SettingsSwitch* automaticSwitch_ = nullptr;
  design::SettingsRow* updateRow_ = nullptr;
  VossaCapsuleButton* checkNow_ = nullptr;
  SettingsLink* helpLink_ = nullptr;
  design::SettingsRow* resetRow_ = nullptr;
  VossaCapsuleButton* resetButton_ = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
