#include <VossaKeepAlive/Keeper.h>

#include <utility>

namespace vossa::keepalive {

Keeper::Keeper(MainExecutor& executor, KeeperPorts ports) : executor_(executor), ports_(std::move(ports)) {}

void Keeper::start() {
  executor_.assertMainThread();
  tick();
  timer_ = executor_.repeating(checkInterval, 0, [this] {
    if (!stoppedCheck_.isActive()) tick();  // else the closer check does it
  });
}

void Keeper::tick() {
  executor_.assertMainThread();
  auto state = ports_.state.read();
  if (!state) return;
  if (state->pid >= 1 && ports_.probe.isApplication(state->pid)) {
    watch(state->pid);
    if (ports_.probe.isStopped(state->pid))
      onStopped(state->pid);
    else
      stoppedSince_.reset();
    // While stops keep coming, look again soon: each one must be undone quickly.
    if (lastStopped_ && executor_.now() - *lastStopped_ < stoppedWatchPeriod && !stoppedCheck_.isActive())
      stoppedCheck_ = executor_.oneShot(stoppedCheckInterval, 0, [this] {
        stoppedCheck_.detach();  // it has fired; the check may arm the next one
        tick();
      });
    return;
  }
  stoppedSince_.reset();
  maybeRelaunch(*state);
}

void Keeper::onStopped(std::int32_t pid) {
  const TimeInterval now = executor_.now();
  lastStopped_ = now;
  if (!stoppedSince_) stoppedSince_ = now;
  if (now - *stoppedSince_ < stoppedGrace) {
    ports_.control.resume(pid);
    return;
  }
  // Resuming does not take (a tracer holds it): end it; its exit brings the relaunch.
  stoppedSince_.reset();
  ports_.control.end(pid);
}

void Keeper::watch(std::int32_t pid) {
  executor_.assertMainThread();
  if (pid == watchedPID_) return;
  source_.cancel();
  watchedPID_ = pid;
  source_ = ports_.exits.watchExit(pid, [this] { onExit(); });
}

void Keeper::onExit() {
  executor_.assertMainThread();
  source_.cancel();
  watchedPID_ = 0;
  // Nobody cancels this check; it only must not reach a keeper that is gone.
  executor_.oneShot(exitDelay, 0, guarded(lifetime_, [this] { tick(); })).detach();
}

void Keeper::maybeRelaunch(const shared::KeepAliveState& state) {
  executor_.assertMainThread();
  if (!state.shouldRelaunch(ports_.wallClock())) return;
  if (lastLaunch_ && executor_.now() - *lastLaunch_ <= launchSpacing) return;
  if (!state.mayOpen(state.appPath)) return;
  if (!ports_.launcher.exists(state.appPath)) return;
  // Set before the request, so that a request that fails is not repeated before the spacing.
  lastLaunch_ = executor_.now();
  ports_.launcher.open(state.appPath);
}

}  // namespace vossa::keepalive
