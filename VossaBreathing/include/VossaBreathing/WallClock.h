#pragma once
// The two simplest ports: a session clock counting the time a `now` function gives (silent
// sessions and every count-in), and a now-playing entry that shows nothing.

#include <VossaBreathing/SessionPorts.h>

#include <Foundation/Date.h>

#include <functional>
#include <optional>

namespace vossa::breathing {

class WallClock final : public SessionClock {
 public:
  explicit WallClock(std::function<Date()> now);

  // The kept total plus the stretch being counted now, if any.
  double elapsed() const override;
  void start() override;   // drops the total and counts from now
  void pause() override;   // closes the stretch being counted, if any
  void resume() override;  // counts from now when not counting already
  void stop() override;    // the same as pause

  std::optional<Date> startedAt() const { return startedAt_; }
  double accumulated() const { return accumulated_; }

 private:
  std::function<Date()> now_;
  std::optional<Date> startedAt_;
  double accumulated_ = 0;
};

// Accepts every update and clear and never calls onCommand.
class SilentNowPlaying final : public NowPlayingCenter {
 public:
  void update(const NowPlayingInfo&) override {}
  void clear() override {}
};

}  // namespace vossa::breathing
