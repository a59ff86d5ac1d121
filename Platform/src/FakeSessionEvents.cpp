/*
 * Plays session changes by hand. Each change sets its flag before it emits, so a slot that reads
 * the state sees the new value, and a call that would change nothing emits nothing.
 */
#include <Platform/FakeSessionEvents.h>

namespace vossa::platform {

std::optional<std::string> FakeSessionEvents::sessionState() {
  ++stateReads;
  return state;
}

void FakeSessionEvents::startShutdown() {
  if (shuttingDown_) return;
  shuttingDown_ = true;
  shutdownStarting.emit();
}

void FakeSessionEvents::cancelShutdown() {
  if (!shuttingDown_) return;
  shuttingDown_ = false;
  shutdownCancelled.emit();
}

void FakeSessionEvents::lock() {
  if (locked_) return;
  locked_ = true;
  locked.emit();
}

void FakeSessionEvents::unlock() {
  if (!locked_) return;
  locked_ = false;
  unlocked.emit();
}

void FakeSessionEvents::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  activeChanged.emit(active);
}

}  // namespace vossa::platform
