/*
 * Publishes a widget snapshot whenever the model's content has really changed. observe() takes a
 * snapshot, connects to the next model change and publishes if the content differs from the last
 * one; the change starts a single settling wait, whose end runs observe() again. Changes during
 * the wait are thus gathered into one look at the model.
 */
#include <VossaAppCore/WidgetFeed.h>

#include <utility>

namespace vossa::appcore {

WidgetFeed::WidgetFeed(std::shared_ptr<WidgetSnapshotSource> model, std::shared_ptr<WidgetPublishing> widgets,
                       TimeInterval settle, std::shared_ptr<WidgetScheduler> scheduler)
    : model_(std::move(model)), widgets_(std::move(widgets)), settle_(settle), scheduler_(std::move(scheduler)) {}

WidgetFeed::~WidgetFeed() {
  if (pending_) pending_->cancel();
}

shared::WidgetSnapshot WidgetFeed::content(shared::WidgetSnapshot snapshot) {
  snapshot.writtenAt = Date::distantPast();
  snapshot.horizon = Date::distantPast();
  // Just the running phase's start is blanked; a moved start in a later phase still counts as new
  // content.
  if (!snapshot.phases.empty()) snapshot.phases.front().start = Date::distantPast();
  return snapshot;
}

void WidgetFeed::start() {
  if (started_) return;
  started_ = true;
  observe();
}

void WidgetFeed::observe() {
  auto snapshot = model_->widgetSnapshot(true);
  // Listen for the first change from here on; the slot lets go of the signal before it acts.
  tracking_ = model_->modelChanged().connect(guarded(alive_, [this] {
    tracking_.disconnect();
    settleStep();
  }));
  auto newContent = content(snapshot);
  if (lastContent_ && *lastContent_ == newContent) return;
  lastContent_ = std::move(newContent);
  widgets_->publish(snapshot);
}

void WidgetFeed::settleStep() {
  if (pending_) return;
  pending_ = scheduler_->schedule(settle_, guarded(alive_, [this] {
                                    pending_.reset();
                                    observe();
                                  }));
}

void WidgetFeed::publishQuit() {
  // The wait and the connection both go first, so no later observe() can publish over the quit
  // snapshot.
  if (auto pending = std::exchange(pending_, nullptr)) pending->cancel();
  tracking_.disconnect();
  auto snapshot = model_->widgetSnapshot(false);
  lastContent_ = content(snapshot);
  widgets_->publish(snapshot);
}

}  // namespace vossa::appcore
