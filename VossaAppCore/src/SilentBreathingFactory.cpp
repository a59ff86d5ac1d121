/*
 * Supplies breathing sessions with a silent announcer, a silent now-playing centre and a clock
 * that can run faster or slower than the wall. Scripts still come from the shared SessionLibrary,
 * so just the sound and the pace differ.
 */
#include <VossaAppCore/SilentBreathingFactory.h>

#include <VossaBreathing/SessionLibrary.h>

#include <utility>

namespace vossa::appcore {

SpeedClock::SpeedClock(double speed, std::shared_ptr<breathing::WallClock> wall)
    : speed_(speed), wall_(std::move(wall)) {}

// Scales the whole elapsed time, so at speed 10 three wall seconds read as 30. Pauses need no
// scaling, since the wall clock handles them itself.
double SpeedClock::elapsed() const { return wall_->elapsed() * speed_; }
void SpeedClock::start() { wall_->start(); }
void SpeedClock::pause() { wall_->pause(); }
void SpeedClock::resume() { wall_->resume(); }
void SpeedClock::stop() { wall_->stop(); }

SilentBreathingFactory::SilentBreathingFactory(double speed, std::function<Date()> now)
    : speed_(speed), now_(std::move(now)) {}

std::shared_ptr<breathing::PhaseAnnouncer> SilentBreathingFactory::makeAnnouncer() {
  return std::make_shared<SilentAnnouncer>();
}

breathing::SessionScript SilentBreathingFactory::script(const domain::SessionKey& key,
                                                        breathing::SessionVariant variant) {
  return breathing::SessionLibrary::script(key, variant);
}

std::shared_ptr<breathing::SessionClock> SilentBreathingFactory::makeClock() {
  return std::make_shared<SpeedClock>(speed_, std::make_shared<breathing::WallClock>(now_));
}

std::shared_ptr<breathing::NowPlayingCenter> SilentBreathingFactory::makeNowPlaying() {
  return std::make_shared<breathing::SilentNowPlaying>();
}

}  // namespace vossa::appcore
