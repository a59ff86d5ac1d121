#pragma once
// The General tab of the settings window: three sections, in this order.
//
// 1. "Vossa": the switch that shows the application in the panel (its row says what "off" means
//    while it is off), and the open-at-login switch, whose row shows the approval notice and the
//    button that opens the desktop's startup apps while the login item needs approval. The
//    open-at-login switch shows AppModel::opensAtLogin; flipping it asks the model and shows what
//    the model's health says afterwards.
// 2. "Shortcuts, anywhere": one ShortcutRecorder row per global hot key, breathe first, each with
//    the refusal of its last change (kept in `refusals`) or else the system's refusal of its
//    registration, shown as a notice.
// 3. "Appearance": a link that opens the desktop's appearance settings.
//
// Recording: a recorder's start sets `recording` to its shortcut and a stop sets it to none; each
// then calls the router's setShortcutsSuspended (when the shell set one) with the same Bool, so
// the global hot keys never fire while a key is typed. Hiding the pane while a recorder records
// resumes them once; hiding it idle calls nothing. A change stores the key through
// SettingsState::setShortcut: its refusal stays under the row until the next change of that key.
//
// `previewRecording` shows a recorder as recording without any input (the settings window never
// passes one). The pane redraws in place on every change of the model.
//
// Main thread only. The model and the router (and the beeper) must outlive the pane.

#include <VossaFeatures/Settings/SettingsState.h>
#include <VossaFeatures/Settings/ShortcutRecorder.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>

#include <Foundation/Signal.h>

#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vossa::design {
class SettingsRow;
class SettingsSection;
class VossaSwitch;
}  // namespace vossa::design

namespace vossa::features {

class SettingsLink;
class SettingsSwitch;
class VossaCapsuleButton;

class SettingsGeneralPane : public QWidget {
 public:
  using Shortcut = SettingsState::Shortcut;

  static constexpr int spacing = 14;  // between the sections
  static constexpr int loginAccessorySpacing = 8;

  SettingsGeneralPane(appcore::AppModel& model, appcore::Router& router,
                      std::optional<Shortcut> previewRecording = std::nullopt, Beeper& beeper = Beeper::system(),
                      QWidget* parent = nullptr);

  std::optional<Shortcut> recording() const { return recording_; }
  const std::map<Shortcut, std::string>& refusals() const { return refusals_; }

  // The parts, for the window's tests and pictures.
  const std::vector<design::SettingsSection*>& sections() const { return sections_; }
  design::SettingsRow* menuBarRow() const { return menuBarRow_; }
  design::SettingsRow* loginRow() const { return loginRow_; }
  design::SettingsRow* shortcutRow(Shortcut shortcut) const;
  ShortcutRecorder* recorder(Shortcut shortcut) const;
  QWidget* openLoginItemsButton() const;

  // The recorder's two reports.
  void recordingChanged(Shortcut shortcut, bool started);
  void shortcutChanged(Shortcut shortcut, std::optional<blocking::HotKey> key);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  static std::string rowLabel(Shortcut shortcut);

  appcore::AppModel& model_;
  appcore::Router& router_;
  std::optional<Shortcut> previewRecording_;
  std::optional<Shortcut> recording_;
  std::map<Shortcut, std::string> refusals_;

  std::vector<design::SettingsSection*> sections_;
  design::SettingsRow* menuBarRow_ = nullptr;
  design::VossaSwitch* menuBarSwitch_ = nullptr;
  design::SettingsRow* loginRow_ = nullptr;
  VossaCapsuleButton* openLoginItems_ = nullptr;
  SettingsSwitch* loginSwitch_ = nullptr;
  design::SettingsRow* shortcutRows_[2] = {nullptr, nullptr};
  ShortcutRecorder* recorders_[2] = {nullptr, nullptr};
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
