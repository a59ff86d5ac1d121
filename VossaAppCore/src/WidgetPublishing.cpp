/*
 * Writes each snapshot to the shared file at once but spaces out the widget reloads. The first
 * publish reloads immediately and opens a gap; publishes within it set one flag, which causes a
 * single reload when the gap ends. With a gap of 10, publishes at 0, 3 and 7 reload at 0 and 10.
 */
#include <VossaAppCore/WidgetPublishing.h>

#include <Platform/WidgetCenter.h>

#include <utility>

namespace vossa::appcore {

AppGroupWidgetPublisher::AppGroupWidgetPublisher(shared::SharedFile<shared::WidgetSnapshot> file,
                                                 TimeInterval minimumGap, std::shared_ptr<WidgetScheduler> scheduler,
                                                 std::function<void()> reload)
    : file_(std::move(file)), minimumGap_(minimumGap), scheduler_(std::move(scheduler)), reload_(std::move(reload)) {}

AppGroupWidgetPublisher::~AppGroupWidgetPublisher() {
  if (coolingDown_) coolingDown_->cancel();
}

void AppGroupWidgetPublisher::publish(const shared::WidgetSnapshot& snapshot) {
  // A failed write leaves the previous file in place; the widgets still reload and read it.
  (void)file_.write(snapshot);
  if (!coolingDown_)
    reloadStep();
  else
    reloadWaiting_ = true;
}

void AppGroupWidgetPublisher::reloadStep() {
  reloadWaiting_ = false;
  if (reload_) reload_();
  // Each reload opens a new gap, including one made for waiting publishes, so reloads stay
  // minimumGap_ apart even under steady publishing.
  coolingDown_ = scheduler_->schedule(minimumGap_, guarded(alive_, [this] {
                                        coolingDown_.reset();
                                        if (reloadWaiting_) reloadStep();
                                      }));
}

void AppGroupWidgetPublisher::reloadSystem(platform::WidgetCenter& center) {
  center.reloadAllTimelines();
  center.reloadAllControls();
}

}  // namespace vossa::appcore
