#include "PresenceController.h"

#include "AppActivation.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

constexpr int topFrame = 23;
// Where the falling half leaves the top frame (the value falls below 22.5), and the next cycle's
// first rise (through 0.5), as phases.
constexpr double leaveTopPhase = 0.5471039619282565;
constexpr double nextRisePhase = 1.0471039619282565;

bool usable(double t, double period) { return std::isfinite(t) && std::isfinite(period) && period > 0; }

// The position within the breath, in [0, 1).
double phaseAt(double t, double period) {
  double phase = std::fmod(t, period) / period;
  if (phase < 0) phase += 1;
  // A tiny negative remainder can round up to exactly 1 after adding 1.
  return phase < 1 ? phase : 0;
}

// The phase at which the raised cosine crosses `value` on its rising half.
double risingPhase(double value) {
  return std::acos(1 - 2 * value / topFrame) / (2 * std::numbers::pi);
}

}  // namespace VOSSA_FILE
}  // namespace

PresenceController::PresenceController(appcore::AppModel& model, std::function<bool()> anyVisible)
    : model_(model), anyVisible_(std::move(anyVisible)) {}

platform::ActivationPolicy PresenceController::wantedPolicy() const {
  const bool visible = anyVisible_ && anyVisible_();
  return !visible && model_.settings->showInMenuBar ? platform::ActivationPolicy::accessory
                                                    : platform::ActivationPolicy::regular;
}

void PresenceController::update() { AppActivation::current().policy.set(wantedPolicy()); }

std::function<void()> PresenceController::updateCallback() {
  return guarded(alive_, [this] { update(); });
}

int PresenceController::orbFrame(double t, double period) {
  if (!VOSSA_FILE::usable(t, period)) return 0;
  const double phase = VOSSA_FILE::phaseAt(t, period);
  const double value = (0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase)) * VOSSA_FILE::topFrame;
  return static_cast<int>(std::round(value));
}

double PresenceController::nextFrameChange(double t, double period) {
  if (!VOSSA_FILE::usable(t, period)) return t + 0.001;
  const double phase = VOSSA_FILE::phaseAt(t, period);
  const int d = orbFrame(t, period);
  double x;
  if (phase < 0.5) {
    x = d == VOSSA_FILE::topFrame ? VOSSA_FILE::leaveTopPhase : VOSSA_FILE::risingPhase(d + 0.5);
  } else {
    x = d >= 1 ? 1 - VOSSA_FILE::risingPhase(d - 0.5) : VOSSA_FILE::nextRisePhase;
  }
  const double next = (t - period * phase) + x * period + 0.001;
  return std::max(next, t + 0.001);
}

}  // namespace vossa::app
