#pragma once
// A delegate after launching on a demonstration run's model, as the quit path meets it: the
// model's store counts its writes, the widget feed's publisher keeps every snapshot, and the
// workspace's power-off signal is fed by scripted logind events. Alerts that open are read and
// answered by AlertWatcher.

#include "AppDelegate.h"

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <VossaAppCore/WidgetFeed.h>
#include <VossaAppCore/WidgetPublishing.h>
#include <VossaBlocking/FakeBlockingService.h>

#include <Foundation/ManualExecutor.h>
#include <Platform/FakeSessionEvents.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/WorkspaceSessionFeed.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <support/TempFolder.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vossa::app::quittest {

// Reads every modal alert that opens while it lives, then presses its default button.
class AlertWatcher {
 public:
  struct Seen {
    std::string text;
    std::string informativeText;
    std::vector<std::string> buttons;
  };
  AlertWatcher() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!alert || !alert->isVisible()) return;
      Seen seen{alert->text().toStdString(), alert->informativeText().toStdString(), {}};
      for (auto* button : alert->buttons()) seen.buttons.push_back(button->text().toStdString());
      alerts.push_back(seen);
      if (onAlert) onAlert();
      alert->defaultButton()->click();
    });
    timer_.start();
  }
  std::vector<Seen> alerts;
  // Runs while the alert is still up, before its button is pressed.
  std::function<void()> onAlert;

 private:
  QTimer timer_;
};

// The feed's view of the model: records whether the blocking service had stopped when the quit
// snapshot was asked for.
class SnapshotSource final : public appcore::WidgetSnapshotSource {
 public:
  SnapshotSource(appcore::AppModel& model, const blocking::FakeBlockingService& blocking)
      : model_(model), blocking_(blocking) {}
  shared::WidgetSnapshot widgetSnapshot(bool isRunning) override {
    if (!isRunning) {
      const auto& log = blocking_.log();
      stoppedBeforeQuitSnapshot = !log.empty() && log.back() == "stop";
    }
    shared::WidgetSnapshot snapshot;
    snapshot.isRunning = isRunning;
    return snapshot;
  }
  Signal<>& modelChanged() override { return model_.changed; }
  bool stoppedBeforeQuitSnapshot = false;

 private:
  appcore::AppModel& model_;
  const blocking::FakeBlockingService& blocking_;
};

struct QuitFixture {
  testsupport::TempFolder folder;
  ManualExecutor executor;
  UserDefaults defaults{folder / "defaults.json"};
  AppDelegate delegate{executor, defaults};
  platform::FakeWorkspace workspace;
  platform::FakeSessionEvents session;
  platform::WorkspaceSessionFeed sessionFeed{workspace, session, nullptr};
  std::shared_ptr<appcore::modeltest::CountingStore> store;
  std::shared_ptr<blocking::FakeBlockingService> blocking;
  std::shared_ptr<appcore::FakeSystemSetup> setup;
  std::shared_ptr<appcore::FakeWidgetPublisher> publisher = std::make_shared<appcore::FakeWidgetPublisher>();
  std::shared_ptr<appcore::ManualWidgetScheduler> scheduler = std::make_shared<appcore::ManualWidgetScheduler>();
  std::shared_ptr<SnapshotSource> source;

  // Launching finished on the seed's model: started, with its feed publishing and the power-off
  // observer in place. With `helperEnabled` the pretend helper is installed and holds what the
  // model asks it to.
  void launch(appcore::Seed seed, bool helperEnabled = false) {
    auto env = appcore::AppEnvironment::seeded(seed, std::nullopt, 1.0);
    store = std::make_shared<appcore::modeltest::CountingStore>(env.store);
    env.store = store;
    blocking = std::dynamic_pointer_cast<blocking::FakeBlockingService>(env.blocking);
    setup = std::dynamic_pointer_cast<appcore::FakeSystemSetup>(env.setup);
    if (helperEnabled) setup->setHelperState(appcore::HelperState::enabled);
    delegate.model = std::make_shared<appcore::AppModel>(env, executor);
    delegate.model->start(false);
    executor.runUntilIdle();
    source = std::make_shared<SnapshotSource>(*delegate.model, *blocking);
    delegate.widgetFeed = std::make_shared<appcore::WidgetFeed>(source, publisher, 0.5, scheduler);
    delegate.widgetFeed->start();
    delegate.observePowerOff(workspace, session);
    store->resetCounts();
  }

  // Whether the quit path ran: the blocking service stopped, then the quit snapshot went out.
  bool quitPathRan() const {
    return !publisher->published.empty() && !publisher->published.back().isRunning &&
           source->stoppedBeforeQuitSnapshot;
  }
  int storeWrites() const {
    int n = 0;
    for (const char* key : {"settings", "focus", "unlockGrants", "endedOccurrences", "ultraHardRuns",
                            "trustedCheckpoint", "screenTime", "focusMemory", "focusFilter", "firstUse",
                            "lastUnlockWindow", "loginItemsSwitchNotified", "ultraHardBypassNoted"})
      n += store->saves(key);
    return n;
  }
};

}  // namespace vossa::app::quittest
