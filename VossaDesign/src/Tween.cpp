#include <VossaDesign/Tween.h>

#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

MainExecutor* executor = nullptr;  // main thread only

}  // namespace VOSSA_FILE
}  // namespace

void setMotionExecutor(MainExecutor* executor) { VOSSA_FILE::executor = executor; }
MainExecutor* motionExecutor() { return VOSSA_FILE::executor; }

void Tween::run(double from, double to, const Animation& animation, Step step) {
  timer_.cancel();
  MainExecutor* executor = motionExecutor();
  if (!executor || !(animation.duration > 0) || !std::isfinite(animation.duration) || from == to) {
    if (step) step(to);
    return;
  }
  executor->assertMainThread();
  const TimeInterval start = executor->now();
  const UnitCurve curve(animation.curve);
  // The last frame copies what it needs and cancels the timer (which may release this function)
  // before it steps: the step may destroy the tween's owner.
  timer_ = executor->repeating(1 / frameRate, 0.25 / frameRate,
                               [this, executor, start, from, to, duration = animation.duration, curve, step] {
                                 const double progress = (executor->now() - start) / duration;
                                 if (progress >= 1) {
                                   const Step last = step;
                                   const double end = to;
                                   timer_.cancel();
                                   if (last) last(end);
                                   return;
                                 }
                                 if (step) step(from + (to - from) * curve.value(progress));
                               });
}

}  // namespace vossa::design
