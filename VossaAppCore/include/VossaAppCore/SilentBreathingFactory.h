#pragma once
// The breathing factory of demonstration runs and tests: no sound, no spoken cues, nothing in the
// system's now-playing list, and session time that runs `speed` times faster than the wall clock,
// so a seeded run can show a whole breath in a fraction of its length.
//
// SpeedClock reads a wall clock's elapsed seconds multiplied by its speed and never ends by
// itself; start, pause, resume and stop go to the wall clock unchanged. SilentAnnouncer says
// nothing. Main thread only.

#include <VossaBreathing/SessionPorts.h>
#include <VossaBreathing/WallClock.h>

#include <Foundation/Date.h>

#include <functional>
#include <memory>

namespace vossa::appcore {

class SpeedClock final : public breathing::SessionClock {
 public:
  SpeedClock(double speed, std::shared_ptr<breathing::WallClock> wall);

  double elapsed() const override;
  bool hasEnded() const override { return false; }
  void start() override;
  void pause() override;
  void resume() override;
  void stop() override;

  double speed() const { return speed_; }
  const breathing::WallClock& wall() const { return *wall_; }

 private:
  double speed_;
  std::shared_ptr<breathing::WallClock> wall_;
};

class SilentAnnouncer final : public breathing::PhaseAnnouncer {
 public:
  void announce(breathing::BreathCue) override {}
};

class SilentBreathingFactory final : public breathing::BreathingFactory {
 public:
  // Clocks count the wall time `now` gives (the system's date unless a test injects one).
  explicit SilentBreathingFactory(double speed, std::function<Date()> now = &Date::now);

  // Always null: a silent session runs on its clock.
  std::shared_ptr<breathing::SessionAudio> makeAudio() override { return nullptr; }
  std::shared_ptr<breathing::PhaseAnnouncer> makeAnnouncer() override;
  using breathing::BreathingFactory::script;
  // The session library's script.
  breathing::SessionScript script(const domain::SessionKey& key, breathing::SessionVariant variant) override;
  // A SpeedClock at the factory's speed over a new wall clock.
  std::shared_ptr<breathing::SessionClock> makeClock() override;
  // A SilentNowPlaying with no command handler.
  std::shared_ptr<breathing::NowPlayingCenter> makeNowPlaying() override;

  double speed() const { return speed_; }

 private:
  double speed_;
  std::function<Date()> now_;
};

}  // namespace vossa::appcore
