#pragma once
// Keeps the widget host's picture of the application current without flooding it with reloads.
//
// The feed watches a snapshot source (the app model). It builds a snapshot once at start and
// hands it on; after that, the first change the source reports starts a settle wait, and only
// when the wait ends is the snapshot built again, so a stream of changes yields at most one
// snapshot per settle time and the snapshot sees every change made meanwhile. A snapshot is
// handed on only when its content differs from the last one handed on: the content leaves out
// when it was written, how far ahead it reaches and when its current phase began, so the model's
// routine clock-driven updates cause no write and no reload.
//
// Each observation step listens once: it connects to the source's `changed` signal and lets go
// at the first emission, so nothing is heard between the first change and the end of the settle.
// Main thread only, like the source's signal.

#include <VossaAppCore/WidgetPublishing.h>
#include <VossaAppCore/WidgetScheduler.h>

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <memory>
#include <optional>

namespace vossa::appcore {

// What the feed needs of the app model.
class WidgetSnapshotSource {
 public:
  virtual ~WidgetSnapshotSource() = default;
  // The snapshot of the model's state now; `isRunning` is false only for the one published as the
  // application quits.
  virtual shared::WidgetSnapshot widgetSnapshot(bool isRunning) = 0;
  // The model's coarse `changed` signal, emitted after every action and pass that changed it.
  virtual Signal<>& modelChanged() = 0;
};

class WidgetFeed {
 public:
  // Hands snapshots of `model` on to `widgets` (the environment's publisher), waiting `settle`
  // seconds on `scheduler` after a change.
  WidgetFeed(std::shared_ptr<WidgetSnapshotSource> model, std::shared_ptr<WidgetPublishing> widgets,
             TimeInterval settle, std::shared_ptr<WidgetScheduler> scheduler);
  ~WidgetFeed();
  WidgetFeed(const WidgetFeed&) = delete;
  WidgetFeed& operator=(const WidgetFeed&) = delete;

  // The first call builds and hands on a snapshot at once and starts listening; later calls do
  // nothing.
  void start();
  // The application quits: a settle in flight is called off, and a snapshot built with
  // `isRunning` false is handed on whether or not its content changed. The feed stops listening,
  // so nothing the quit changes afterwards overwrites it.
  void publishQuit();

  // The snapshot with the three dates that do not count (writtenAt, horizon and the first
  // phase's start) set to the distant past.
  static shared::WidgetSnapshot content(shared::WidgetSnapshot snapshot);

 private:
  void observe();
  void settleStep();

  std::shared_ptr<WidgetSnapshotSource> model_;
  std::shared_ptr<WidgetPublishing> widgets_;
  TimeInterval settle_;
  std::shared_ptr<WidgetScheduler> scheduler_;
  std::shared_ptr<ScheduledWait> pending_;
  std::optional<shared::WidgetSnapshot> lastContent_;
  bool started_ = false;
  Connection tracking_;
  LifetimeToken alive_;
};

}  // namespace vossa::appcore
