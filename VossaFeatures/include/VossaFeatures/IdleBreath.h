#pragma once
// The resting orbs' idle breath, one clock for all: the pause picker, the breathe window's picker,
// the guard setup sheet and the first run's invitation follow the same IdleBreathClock
// (VossaDesign/IdleBreathClock.h), so every idle orb wakes on one timer and only when its pose
// shows a change.
//
// One clock per app model (in the program, one for the process): made when the first orb follows
// it, on the model's executor and wall clock, and let go with the last follower. In the live run
// the orbs rest while nobody uses the computer, as the activity sampler sees it (the input
// layer's idle time, the screens' sleep, the session's lock and its seat); a demonstration run has
// no sampler and its orbs always breathe. Main thread only.

#include <VossaDesign/IdleBreathClock.h>

#include <memory>

namespace vossa::appcore {
class AppModel;
}
namespace vossa::design {
class Orb;
}

namespace vossa::features {

// The model's idle-breath clock.
std::shared_ptr<design::IdleBreathClock> idleBreathClock(const appcore::AppModel& model);

// `orb` follows the model's idle breath, drawn at its size and pool and the device pixel ratio it
// shows at now; `draw` hands it each pose (by default the orb's own setPose). Ends with the handle.
[[nodiscard]] design::IdleBreathClock::Follower followIdleBreath(const appcore::AppModel& model,
                                                                 design::Orb& orb,
                                                                 design::IdleBreathClock::Draw draw = nullptr);

// The rule of every idle orb that breathes only while its page is live and shown: while
// `breathes`, `follower` follows the model's idle breath with `orb` (it keeps following when it
// already does); otherwise it lets go and the orb rests in its rest pose. A null orb only lets go.
void followIdleBreathWhile(bool breathes, design::IdleBreathClock::Follower& follower,
                           const appcore::AppModel& model, design::Orb* orb);

}  // namespace vossa::features
