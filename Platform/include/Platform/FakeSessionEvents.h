#pragma once
// Session events scripted by a test or a demonstration run: each scripting call changes the state
// the way logind would and sends the matching signal.

#include <Platform/SessionEvents.h>

#include <optional>
#include <string>

namespace vossa::platform {

class FakeSessionEvents final : public SessionEvents {
 public:
  bool isShuttingDown() const override { return shuttingDown_; }
  // Gives `state` and counts the read.
  std::optional<std::string> sessionState() override;

  // ---- Scripting ----
  void sleep() { willSleep.emit(); }
  void wake() { didWake.emit(); }
  // Sets isShuttingDown and sends shutdownStarting; nothing when it is set already.
  void startShutdown();
  // Clears isShuttingDown and sends shutdownCancelled; nothing when it is clear.
  void cancelShutdown();
  // Sends locked or unlocked when the lock changes.
  void lock();
  void unlock();
  // Sends activeChanged when the value changes (the session starts active).
  void setActive(bool active);
  // What sessionState() answers; none is how a missing logind reads.
  std::optional<std::string> state = std::string("active");

  // ---- Records ----
  int stateReads = 0;

 private:
  bool shuttingDown_ = false;
  bool locked_ = false;
  bool active_ = true;
};

}  // namespace vossa::platform
