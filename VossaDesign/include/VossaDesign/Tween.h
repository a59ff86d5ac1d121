#pragma once
// Animations of a look, on the main executor: a `Tween` runs one number from a start to an end
// along a named `Animation` (Motion.h), calling back with each frame's value, on the timers of the
// process's motion executor. The program sets that executor once at start-up (its QtExecutor);
// tests set a ManualExecutor and move virtual time. Without one every tween jumps straight to its
// end, as it does for a zero duration.
//
// Main thread only. A tween stops when it is destroyed, so a widget keeps its tweens as members.

#include <VossaDesign/Motion.h>

#include <Foundation/MainExecutor.h>

#include <functional>

namespace vossa::design {

// The executor whose timers drive every tween (not owned; null for none). Set by the program
// before the first window is made, and cleared before the executor ends.
void setMotionExecutor(MainExecutor* executor);
MainExecutor* motionExecutor();

class Tween {
 public:
  using Step = std::function<void(double value)>;

  // Frames per second while a tween runs.
  static constexpr double frameRate = 60;

  Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Runs from `from` to `to` over the animation, replacing any run in progress. `step` gets the
  // value of each frame, and exactly `to` last; with no motion executor, a zero duration or equal
  // ends it gets `to` at once, before run returns.
  void run(double from, double to, const Animation& animation, Step step);
  // Stops where it is; `step` is not called again.
  void stop() { timer_.cancel(); }
  bool isRunning() const { return timer_.isActive(); }

 private:
  TimerHandle timer_;
};

}  // namespace vossa::design
