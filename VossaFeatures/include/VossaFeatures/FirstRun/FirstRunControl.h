#pragma once
// The first-run window's model as the program's window coordinator uses it: whether the window
// may close now, the call it makes when the window goes away, and the end of the first run. The
// coordinator keeps one model per first-run window and talks to it only through this interface;
// FirstRunModel implements it.
//
// Main thread only.

namespace vossa::features {

class FirstRunControl {
 public:
  virtual ~FirstRunControl() = default;
  // Whether the window may be closed now.
  virtual bool canClose() const = 0;
  // The window went away: polling and pending work stop, a running breath stops.
  virtual void windowClosed() = 0;
  // Ends the first run: it counts as completed in the settings.
  virtual void finish() = 0;
};

}  // namespace vossa::features
