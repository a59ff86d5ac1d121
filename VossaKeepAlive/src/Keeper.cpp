#include <VossaKeepAlive/Keeper.h>

#include <utility>

namespace vossa::keepalive {

Keeper::Keeper(MainExecutor& executor, KeeperPorts ports) : executor_(executor), ports_(std::move(ports)) {}

void Keeper::start() {
  executor_.assertMainThread();
  tick();
  timer_ = executor_.repeating(checkInterval, 0, [this] { tick(); });
}

void Keeper::tick() {
  executor_.assertMainThread();
  auto state = ports_.state.read();
  if (!state) return;
  if (state->pid >= 1 && ports_.probe.isApplication(state->pid)) {
    watch(state->pid);
    return;
  }
  maybeRelaunch(*state);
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
