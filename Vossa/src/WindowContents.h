#pragma once
// What the window coordinator puts into its windows: the models it drives and the views it hosts.
//
// The coordinator makes each window's model and view through these factories and talks to the
// models only through two small interfaces, with exactly the calls it makes. The breathe window's
// model (BreatheWindowControl, from the features) answers its step and is told when the window
// goes away; the first-run model answers whether its window may close, is told when the window
// goes away and finishes the first run. `WindowContents::placeholders()` gives every window a
// titled placeholder view, the real breathe window model, and a plain first-run model;
// `WindowContents::application()`, the program's, puts each real view in as it exists.
//
// Main thread only. A view factory returns a new widget without a parent; the coordinator's
// window takes it over.

#include <DomainModel/Breathing.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaFeatures/Breathe/BreatheWindowControl.h>
#include <VossaFeatures/FirstRun/FirstRunControl.h>
#include <VossaFeatures/Settings/UpdatesControl.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vossa::app {

using features::BreatheWindowControl;
using features::BreatheWindowStep;
using features::FirstRunControl;
using features::UpdatesControl;

struct WindowContents {
  // The breathe window's model; no key starts on the picker, a key starts that breath.
  std::function<std::unique_ptr<BreatheWindowControl>(appcore::AppModel&, std::optional<domain::SessionKey> start)>
      breatheModel;
  // The first-run model.
  std::function<std::unique_ptr<FirstRunControl>(appcore::AppModel&)> firstRunModel;

  std::function<QWidget*(appcore::AppModel&, appcore::Router&)> mainView;
  // One settings pane; the update control may be absent.
  std::function<QWidget*(appcore::Router::SettingsPane, appcore::AppModel&, appcore::Router&, UpdatesControl*)>
      settingsPane;
  std::function<QWidget*(BreatheWindowControl&, appcore::AppModel&, appcore::Router&)> breatheView;
  // The first-run view calls `onFinish` when the user completes the flow.
  std::function<QWidget*(FirstRunControl&, appcore::AppModel&, appcore::Router&, std::function<void()> onFinish)>
      firstRunView;
  std::function<QWidget*(appcore::AppModel&)> keyboardMapView;

  // A titled placeholder for every view; one BreatheWindowModel per breathe window, with the
  // standard pause timing; a first-run model that may always close and, on finish, marks the first
  // run completed through the app model.
  static WindowContents placeholders();
  // What the program shows: the placeholders with every real view put in their place (the main
  // window's root view, the keyboard map, the settings panes, the breathe window's view and the
  // first run's model and view).
  static WindowContents application();
};

}  // namespace vossa::app
