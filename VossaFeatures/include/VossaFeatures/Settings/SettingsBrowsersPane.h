#pragma once
// The Browsers tab of the settings window, top to bottom:
//
// 1. The introduction (`callout`, secondary colour, wrapped, 4 pt in from both sides).
// 2. "Browsers": "No browser Vossa knows is on this computer yet." when the model lists none; then
//    one row per browser the model lists (AppModel::browsers, in its order), labelled with the
//    browser's name, with by its coverage: covered, the "Covered" chip; needs permission, "Vossa
//    asks you once." and the "Needs permission" chip with Allow…; denied, the line that says to
//    add the extension and the "Not allowed" chip with "Open Settings"; not covered yet, the line
//    that Vossa can't see its tabs and the quiet "Not covered yet" chip.
// 3. Only while some browser is not covered: a section titled with their names as a list, holding
//    the switch that blocks those browsers as whole apps during Blocks. While it is on and the
//    settings lock holds, it is disabled and its line says until when (it can be turned on, never
//    off, during a commitment).
//
// The consent request (Allow…): `asking` becomes the browser, the pane names its window as the one
// that asks (ExtensionPrompt::setRequestingWindow) and calls AppModel::allow, which asks for
// consent (for a Chromium-family browser, the extension prompt) and re-measures the coverage; the
// answer sets `asking` back to none, also after the pane has gone (then nothing is touched). While
// a request runs, its browser's button reads "Vossa is asking…" and every Allow… is disabled, and a
// second press asks nothing. The outcome is not shown by itself: the row changes when the
// re-measured coverage reaches the model.
//
// On Linux the desktop has no separate page where a browser's consent is given: the system setup's
// automation page is this very tab. So a denied browser's "Open Settings" runs the same consent
// request, whose prompt leads to the browser's own extension settings.
//
// Identifiers: "settings.browsers", "settings.browsers.intro", "settings.browsers.<bundle id>"
// (a row), ".allow" and ".openSettings" after a row's identifier, "settings.browsers.blockUncovered".
//
// Main thread only. The model must outlive the pane; a request may outlive it.

#include <VossaAppCore/AppModel.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/KnownBrowser.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace vossa::design {
class RoleText;
class SettingsRow;
class SettingsSection;
class VossaChip;
class VossaSwitch;
}  // namespace vossa::design

namespace vossa::features {

class VossaCapsuleButton;

class SettingsBrowsersPane : public QWidget {
 public:
  static constexpr int spacing = 14;         // between the introduction and the sections
  static constexpr int introPadding = 4;     // beside the introduction
  static constexpr int accessorySpacing = 8;  // between a chip and its button

  explicit SettingsBrowsersPane(appcore::AppModel& model, QWidget* parent = nullptr);
  ~SettingsBrowsersPane() override;

  // The browser whose consent request runs; none while none does.
  const std::optional<blocking::KnownBrowser>& asking() const { return asking_; }

  // Starts the consent request for a browser; nothing while one runs.
  void ask(const blocking::KnownBrowser& browser);

  // The parts, for tests and pictures.
  design::RoleText* intro() const { return intro_; }
  design::SettingsSection* browsersSection() const { return browsersSection_; }
  // The row of a browser the pane shows (by bundle identifier); null when it shows none.
  design::SettingsRow* row(const std::string& bundleID) const;
  // The row's chip, and its button (Allow… or Open Settings); null when it has none.
  design::VossaChip* chip(const std::string& bundleID) const;
  VossaCapsuleButton* button(const std::string& bundleID) const;
  design::SettingsRow* noBrowsersRow() const { return noBrowsers_; }
  // Hidden while every browser is covered.
  design::SettingsSection* uncoveredSection() const { return uncoveredSection_; }
  design::SettingsRow* uncoveredRow() const { return uncoveredRow_; }
  design::VossaSwitch* uncoveredSwitch() const { return uncoveredSwitch_; }

 private:
  struct Row {
    blocking::BrowserCoverage coverage;
    bool asking = false;       // its request runs
    bool anyAsking = false;    // some request runs
    design::SettingsRow* row = nullptr;
    design::VossaChip* chip = nullptr;
    VossaCapsuleButton* button = nullptr;
  };

  void refresh();
  void rebuildRows();
  Row makeRow(const blocking::BrowserCoverage& coverage);

  appcore::AppModel& model_;
  std::optional<blocking::KnownBrowser> asking_;
  design::RoleText* intro_ = nullptr;
  design::SettingsSection* browsersSection_ = nullptr;
  design::SettingsRow* noBrowsers_ = nullptr;
  std::vector<Row> rows_;
  design::SettingsSection* uncoveredSection_ = nullptr;
  design::SettingsRow* uncoveredRow_ = nullptr;
  design::VossaSwitch* uncoveredSwitch_ = nullptr;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
