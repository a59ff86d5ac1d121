#pragma once
// The settings window's tabs: one tab per settings pane, in the panes' order, each labelled with
// the pane's name and symbol and identified by the pane's raw value. Every switch of tab stores
// the pane as the settings' `lastSettingsPane` and titles the window with the tab's label.
//
// The window follows the selected pane: the tabs ask for the selected page's size alone (a plain
// tab widget asks for its largest page), and when it is shown, on every switch and whenever the
// selected page's content asks for another size, the window is fixed at the size it then asks for.
//
// Main thread only. The model must outlive the controller.

#include "WindowContents.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaFeatures/Settings/UpdatesControl.h>

#include <QTabWidget>

#include <optional>
#include <string>

namespace vossa::app {

using features::UpdatesControl;

class SettingsTabsController final : public QTabWidget {
 public:
  // The tab's label, the symbol's name and the identifier of each pane, in tab order.
  struct Tab {
    appcore::Router::SettingsPane pane;
    std::string label;
    std::string symbol;
    std::string identifier;
  };
  static std::vector<Tab> tabs();

  // Builds the six tabs, each a VossaRoot of the pane's view from `contents`.
  SettingsTabsController(appcore::AppModel& model, appcore::Router& router, UpdatesControl* updates,
                         const WindowContents& contents);

  // The tab's identifier (the page's "identifier" property); none when the tab or the property is missing.
  std::optional<std::string> identifier(int index) const;
  // The index of the tab whose identifier is the pane's raw value; -1 when there is none.
  int indexOf(appcore::Router::SettingsPane pane) const;

  // The model's `lastSettingsPane` becomes the selected tab's identifier (nothing when there is none).
  void storeSelectedPane();

  // The tab bar over the selected page alone.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // No height for a width: a plain tab widget answers its stack's, the tallest page's for that width,
  // which would give every tab the tallest pane's height. The panes are laid out at their own width.
  bool hasHeightForWidth() const override { return false; }
  // Fixes the window (when the tabs sit in one) at the size it asks for now.
  void fitSelectedPane();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void tabSelected(int index);

  appcore::AppModel& model_;
};

}  // namespace vossa::app
