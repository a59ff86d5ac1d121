/*
 * Measures session time as the sum of finished running stretches plus the current one. A set
 * startedAt_ means the clock is running; pausing adds the stretch to accumulated_ and clears it.
 */
#include <VossaBreathing/WallClock.h>

#include <utility>

namespace vossa::breathing {

WallClock::WallClock(std::function<Date()> now) : now_(std::move(now)) {}

double WallClock::elapsed() const {
  if (!startedAt_) return accumulated_;
  return accumulated_ + now_().timeIntervalSince(*startedAt_);
}

void WallClock::start() {
  accumulated_ = 0;
  startedAt_ = now_();
}

void WallClock::pause() {
  if (!startedAt_) return;
  accumulated_ += now_().timeIntervalSince(*startedAt_);
  startedAt_.reset();
}

void WallClock::resume() {
  // Resuming a running clock must not move its start, or the current stretch would be lost.
  if (!startedAt_) startedAt_ = now_();
}

void WallClock::stop() { pause(); }

std::shared_ptr<SessionClock> BreathingFactory::makeClock() { return std::make_shared<WallClock>(&Date::now); }

std::shared_ptr<NowPlayingCenter> BreathingFactory::makeNowPlaying() { return std::make_shared<SilentNowPlaying>(); }

}  // namespace vossa::breathing
