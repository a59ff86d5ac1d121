/*
 * Supplies two sets of factories for window models and views. The placeholder set is complete on
 * its own, with labels for views; the application set starts as a copy of it and then overwrites
 * slots one by one, so a slot it leaves alone keeps working. A window's model and view slots have
 * to fit together: the real breathe and first-run views need their concrete model class, so their
 * factories test the interface they receive with a dynamic_cast and fall back to the label when it
 * is something else.
 */
#include "WindowContents.h"

#include "SettingsTabsController.h"

#include <DomainModel/RawValue.h>
#include <VossaCopy/Copy.h>
#include <VossaFeatures/Breathe/BreatheSteps.h>
#include <VossaFeatures/Breathe/BreatheWindowView.h>
#include <VossaFeatures/Breathe/BreatheWindowModel.h>
#include <VossaFeatures/FirstRun/FirstRunModel.h>
#include <VossaFeatures/FirstRun/FirstRunView.h>
#include <VossaFeatures/KeyboardMapView.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <QLabel>
#include <VossaBreathing/VoiceOverAnnouncer.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

// The suffix keeps the label's object name apart from that of its window: identifier "main" gives
// "main.placeholder" inside a window named "main".
QWidget* placeholder(const std::string& title, const std::string& identifier) {
  auto* label = new QLabel(QString::fromStdString(title));
  label->setAlignment(Qt::AlignCenter);
  label->setObjectName(QString::fromStdString(identifier + ".placeholder"));
  return label;
}

class PlaceholderFirstRunModel final : public FirstRunControl {
 public:
  // Keeps a reference, so the app model has to outlive this object, which lives as long as the
  // first-run window's content.
  explicit PlaceholderFirstRunModel(appcore::AppModel& model) : model_(model) {}
  // Without the flow's steps there is nothing to hold the user in.
  bool canClose() const override { return true; }
  // Nothing runs in this model, so there is nothing to stop when the window goes.
  void windowClosed() override {}
  // The coordinator calls this after windowClosed() on each close of the first-run window, so with
  // this model simply closing the window marks the first run completed.
  void finish() override {
    model_.update([](appcore::MacSettings& s) { s.firstRunCompleted = true; });
  }

 private:
  appcore::AppModel& model_;
};

// The breathe window's announcements, spoken through the screen reader.
class ScreenReaderStepAnnouncer final : public features::PauseAnnouncer {
 public:
  explicit ScreenReaderStepAnnouncer(MainExecutor& executor) : speaker_(executor) {}
  void announce(const QString& text, features::AnnouncementPriority priority, bool whileScreenReaderRuns) override {
    // The features and the breathing library each have their own priority enum. Low maps to low;
    // any other value becomes medium, including one added to the features enum later.
    speaker_.say(text,
                 priority == features::AnnouncementPriority::low ? breathing::AnnouncementPriority::low
                                                                 : breathing::AnnouncementPriority::medium,
                 whileScreenReaderRuns);
  }

 private:
  breathing::ScreenReaderAnnouncer speaker_;
};

}  // namespace VOSSA_FILE
}  // namespace

WindowContents WindowContents::placeholders() {
  WindowContents c;
  c.breatheModel = [](appcore::AppModel& model, std::optional<domain::SessionKey> start) {
    return std::make_unique<features::BreatheWindowModel>(model, start, features::PauseTiming::standard);
  };
  c.firstRunModel = [](appcore::AppModel& model) {
    return std::make_unique<VOSSA_FILE::PlaceholderFirstRunModel>(model);
  };
  c.mainView = [](appcore::AppModel&, appcore::Router&) { return VOSSA_FILE::placeholder("Vossa", "main"); };
  c.settingsPane = [](appcore::Router::SettingsPane pane, appcore::AppModel&, appcore::Router&, UpdatesControl*) {
    std::string label;
    // Takes the title from the tab list, so label and tab cannot drift apart. A pane without a tab
    // leaves the label empty, while the object name still comes from the pane's raw value.
    for (const auto& tab : SettingsTabsController::tabs())
      if (tab.pane == pane) label = tab.label;
    return VOSSA_FILE::placeholder(label, "settings." + std::string(domain::rawValue(pane)));
  };
  c.breatheView = [](BreatheWindowControl&, appcore::AppModel&, appcore::Router&) {
    return VOSSA_FILE::placeholder(copy::Copy::BreatheWindow::windowTitle(), "breathe");
  };
  c.firstRunView = [](FirstRunControl&, appcore::AppModel&, appcore::Router&, std::function<void()>) {
    return VOSSA_FILE::placeholder(copy::Copy::FirstRun::windowLabel(), "firstRun");
  };
  c.keyboardMapView = [](appcore::AppModel&) {
    return VOSSA_FILE::placeholder(copy::Copy::KeyboardMap::windowTitle(), "keyboardShortcuts");
  };
  return c;
}

WindowContents WindowContents::application() {
  // The breathe model is not replaced below: the placeholder set already makes the real one.
  WindowContents c = placeholders();
  // Every sheet through the sheet host.
  c.mainView = [](appcore::AppModel& model, appcore::Router& router) -> QWidget* {
    return new features::MainWindowView(model, router, features::SectionViews::standard(), features::sheetHost());
  };
  c.keyboardMapView = [](appcore::AppModel& model) -> QWidget* { return new features::KeyboardMapView(model); };
  c.settingsPane = [](appcore::Router::SettingsPane pane, appcore::AppModel& model, appcore::Router& router,
                      UpdatesControl* updates) -> QWidget* {
    // The update control may be null and is passed on as it is.
    return new features::SettingsPaneView(pane, model, router, updates);
  };
  // The breathe window's view: its steps in a window layout, or the floating orb in the shrunk
  // panel (a model of another kind, which only tests give, keeps the placeholder).
  c.breatheView = [placeholder = c.breatheView](BreatheWindowControl& control, appcore::AppModel& model,
                                                appcore::Router& router) -> QWidget* {
    auto* breathe = dynamic_cast<features::BreatheWindowModel*>(&control);
    // The captured factory is the copy taken before this slot was overwritten; calling
    // c.breatheView here instead would not reach the label.
    if (!breathe) return placeholder(control, model, router);
    // The view gets the model by reference and does not own it; the coordinator ties the model's
    // life to the window's content.
    return new features::BreatheWindowView(*breathe, model, router,
                                           std::make_shared<VOSSA_FILE::ScreenReaderStepAnnouncer>(model.executor()));
  };
  // The first run: its model polls every second and rests with the standard pause timing; its
  // view walks the steps (a model of another kind, which only tests give, keeps the placeholder).
  c.firstRunModel = [](appcore::AppModel& model) -> std::unique_ptr<FirstRunControl> {
    return std::make_unique<features::FirstRunModel>(model, std::nullopt, features::PauseTiming::standard,
                                                     features::FirstRunModel::standardPollInterval);
  };
  c.firstRunView = [placeholder = c.firstRunView](FirstRunControl& control, appcore::AppModel& model,
                                                  appcore::Router& router, std::function<void()> onFinish) -> QWidget* {
    auto* firstRun = dynamic_cast<features::FirstRunModel*>(&control);
    // Just one of the two paths runs, so onFinish is moved from once.
    if (!firstRun) return placeholder(control, model, router, std::move(onFinish));
    return new features::FirstRunView(*firstRun, model, router, std::move(onFinish));
  };
  return c;
}

}  // namespace vossa::app
