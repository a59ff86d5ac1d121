#pragma once
// The breathe window's model as the program's window coordinator uses it: the step it reads to
// decide whether a breath is running, and the call it makes when the window goes away. The
// coordinator keeps one model per breathe window and talks to it only through this interface.
//
// Main thread only.

namespace vossa::features {

// The steps of the breathe window: choosing a breath, playing it, the end.
enum class BreatheWindowStep { picker, player, done };

class BreatheWindowControl {
 public:
  virtual ~BreatheWindowControl() = default;
  virtual BreatheWindowStep step() const = 0;
  // The window went away: pending work is cancelled and a playing breath stops.
  virtual void windowClosed() = 0;
};

}  // namespace vossa::features
