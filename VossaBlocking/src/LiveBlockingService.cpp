/*
 * Covers the windows of blocked applications with veils and keeps them in step with the workspace.
 * start() connects the workspace events; refresh() compares the running applications with the
 * policy and makes or lifts veils, present() raises a reach on them, and finish() acts on how that
 * reach ended. veils_ holds the current set for each process id, while presenting_, remembered_
 * and presentedWhileHidden_ carry state from one callback to the next. Reaches that are not for an
 * application go to browsers_. Callbacks into the service are guarded by alive_, because they can
 * arrive late.
 */
#include <VossaBlocking/AccessibilityPermission.h>
#include <VossaBlocking/LiveBlockingService.h>
#include <VossaBlocking/LoginItem.h>

#include <VossaIdentity.h>

#include <algorithm>
#include <utility>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// AppVeils behind the service's port.
class RealVeils final : public BlockedAppVeils {
 public:
  explicit RealVeils(std::unique_ptr<AppVeils> veils) : veils_(std::move(veils)) {}
  void present(Date at, const std::vector<platform::QuartzRect>& frames, AppVeils::Completion completion) override {
    veils_->present(at, frames, std::move(completion));
  }
  void show() override { veils_->show(); }
  void bringForward() override { veils_->bringForward(); }
  void lower() override { veils_->lower(); }
  void orderOutAll() override { veils_->orderOutAll(); }
  void lift(bool animated) override { veils_->lift(animated); }
  bool isShowingReach() const override { return veils_->isShowingReach(); }
  void coverNewWindows() override { veils_->coverNewWindows(); }
  std::vector<platform::QuartzRect> frames() const override { return veils_->frames(); }

 private:
  std::unique_ptr<AppVeils> veils_;
};

// Whether the health timer has something to look at again: accessibility or a browser's
// permission is missing.
bool somethingMissing(const BlockingHealth& health) {
  if (!health.accessibility) return true;
  return std::any_of(health.browsers.begin(), health.browsers.end(), [](const BrowserCoverage& coverage) {
    return coverage.state == BrowserCoverage::State::needsPermission ||
           coverage.state == BrowserCoverage::State::denied;
  });
}

}  // namespace VOSSA_FILE
}  // namespace

VeilsFactory appVeilsFactory(AppVeils::Ports ports) {
  // The ports are captured by copy, so the factory can outlive this call and serve one application
  // after another.
  return [ports](const AppIdentity& app, const BlockDecision& decision, VeilStyle style,
                 AppVeils::RestingContent resting, AppVeils::PauseContent content) -> std::unique_ptr<BlockedAppVeils> {
    return std::make_unique<VOSSA_FILE::RealVeils>(
        std::make_unique<AppVeils>(app, decision, std::move(style), std::move(resting), std::move(content), ports));
  };
}

LiveBlockingService::LiveBlockingService(Ports ports)
    : ports_(std::move(ports)),
      browsers_(ports_.executor, ports_.workspace, ports_.defaults, ports_.scripts, ports_.now),
      signposts_(std::string(identity::identifierPrefix), "Veil") {
  browsers_.setService(this);
}

LiveBlockingService::~LiveBlockingService() {
  // Veils go without animation: nothing is left to fade them, and nothing they call back reaches
  // the service from here on.
  alive_.end();
  observers_.clear();
  healthTimer_.cancel();
  retry_.cancel();
  // veils_ is emptied before the first lift, so the loop walks a map that no callback can reach
  // and change.
  auto veils = std::exchange(veils_, {});
  for (auto& [pid, set] : veils) set->lift(false);
}

void LiveBlockingService::start() {
  // A second call would connect every observer twice; stop() clears the flag so that the service
  // can start again.
  if (started_) return;
  started_ = true;
  auto withApp = [this](void (LiveBlockingService::*member)(const platform::RunningApp&)) {
    return guarded(alive_, [this, member](const platform::RunningApp& app) { (this->*member)(app); });
  };
  auto plain = [this](void (LiveBlockingService::*member)()) {
    return guarded(alive_, [this, member] { (this->*member)(); });
  };
  auto& workspace = ports_.workspace;
  observers_.push_back(workspace.didActivate.connect(withApp(&LiveBlockingService::appActivated)));
  observers_.push_back(workspace.didLaunch.connect([refresh = plain(&LiveBlockingService::refresh)](
                                                       const platform::RunningApp&) { refresh(); }));
  observers_.push_back(workspace.didTerminate.connect(withApp(&LiveBlockingService::applicationTerminated)));
  observers_.push_back(workspace.didHide.connect(withApp(&LiveBlockingService::applicationHidden)));
  observers_.push_back(workspace.didUnhide.connect(withApp(&LiveBlockingService::applicationUnhidden)));
  // A change of Space or screens can move or replace the windows under the veils, so the sets are
  // thrown away and made anew instead of being adjusted.
  auto rebuild = guarded(alive_, [this] { liftAllAndRefresh(); });
  observers_.push_back(workspace.activeSpaceDidChange.connect(rebuild));
  observers_.push_back(workspace.screenParametersDidChange.connect(rebuild));
  // This application becoming active: the workspace reports it as an activation of our own
  // process, which appActivated otherwise ignores.
  observers_.push_back(workspace.didActivate.connect(guarded(alive_, [this](const platform::RunningApp& app) {
    if (app.pid == ports_.ownPID) recheckHealth();
  })));

  // The watcher starts before the first health check, because that check reads its coverage.
  browsers_.start();
  recheckHealth();
  healthTimer_ = ports_.executor.repeating(healthInterval, 0, plain(&LiveBlockingService::healthTick));
  refresh();
}

void LiveBlockingService::stop() {
  observers_.clear();
  healthTimer_.cancel();
  retry_.cancel();
  failedPresentations_.clear();
  browsers_.stop();
  auto veils = std::exchange(veils_, {});
  for (auto& [pid, set] : veils) set->lift(false);
  started_ = false;
}

void LiveBlockingService::healthTick() {
  // The services are asked again only while something is missing; in full health the tick skips
  // this.
  if (VOSSA_FILE::somethingMissing(health())) recheckHealth();
  // A window that came on screen while its application's events were lost (a window manager or
  // this process slow under load) is covered at this look at the latest.
  for (const auto& [pid, veils] : std::map(veils_))
    if (!isPresenting(pid, veils)) veils->coverNewWindows();
}

// Brings veils_ in line with the policy for regular applications other than this one. A decision
// without veils makes them, and veils without a decision are lifted. An application that has both
// is left alone, so repeated refreshes do not raise a second reach.
void LiveBlockingService::refresh() {
  auto* policy = this->policy();
  if (!policy) return;
  for (const auto& app : ports_.workspace.runningApplications()) {
    if (app.activationPolicy != platform::ActivationPolicy::regular || app.pid == ports_.ownPID) continue;
    auto identity = AppIdentity::from(app);
    if (!identity) continue;
    auto decision = policy->decision(*identity);
    // Asking may have run anything; the policy may be gone now.
    policy = this->policy();
    // Looked up only after the policy has answered, since an iterator taken earlier could be
    // invalid if the answer changed veils_.
    auto existing = veils_.find(app.pid);
    if (decision && existing == veils_.end()) {
      auto veils = makeVeils(*identity, *decision);
      veils_[app.pid] = veils;
      // Only the active application gets a reach. Others are just covered, and a hidden one has
      // its set stored without showing it.
      if (app.isActive)
        present(veils, app.pid);
      else if (!app.isHidden)
        veils->show();
    } else if (!decision && existing != veils_.end()) {
      // The entry leaves the map before the lift, so a callback from the lift does not find a set
      // that is on its way out.
      auto veils = std::move(existing->second);
      veils_.erase(existing);
      veils->lift(true);
    }
    // Checked at the end of the turn, so the decision already received is still carried out; going
    // on without a policy would dereference null at the next application.
    if (!policy) return;
  }
  browsers_.refresh();
}

void LiveBlockingService::appActivated(const platform::RunningApp& app) {
  if (app.pid == ports_.ownPID) return;
  failedPresentations_.erase(app.pid);  // the user reached for it again: it gets its retries again
  // Repeated activations of one application must not push it into previousApp_. With activations
  // of pids 10, 20 and 20 again, previousApp_ stays 10, which is where finish() can return to.
  if (!currentApp_ || currentApp_->pid != app.pid) {
    previousApp_ = std::move(currentApp_);
    currentApp_ = app;
  }
  browsers_.frontApplicationChanged(app);
  for (auto& [pid, veils] : veils_)
    if (pid != app.pid) veils->lower();

  auto* policy = this->policy();
  if (!policy) return;
  auto identity = AppIdentity::from(app);
  if (!identity) return;
  std::shared_ptr<BlockedAppVeils> veils;
  // The local shared pointer keeps the set alive even if bringing it forward leads to its removal
  // from veils_. A set that is up without a reach, for example one that refresh() only showed,
  // falls through to present() below.
  if (auto found = veils_.find(app.pid); found != veils_.end()) {
    veils = found->second;
    auto interval = ++nextInterval_;
    signposts_.debug("begin Veil raise %d", interval);
    veils->bringForward();
    signposts_.debug("end Veil raise %d", interval);
    // A reach that is up, or still on its way, is the one the user reached for.
    if (veils->isShowingReach() || isPresenting(app.pid, veils)) return;
  } else if (auto decision = policy->decision(*identity)) {
    veils = makeVeils(*identity, *decision);
    veils_[app.pid] = veils;
  } else {
    return;
  }
  present(veils, app.pid);
  // The window system may report an application's activation before it reports the application
  // unhidden: these veils then already cover the windows that come back.
  if (app.isHidden) presentedWhileHidden_[app.pid] = veils;
}

// The set is compared as well as the pid, because the entry may belong to an earlier set of the
// same process. An expired entry locks to null and so never matches a live set.
bool LiveBlockingService::isPresenting(std::int32_t pid, const std::shared_ptr<BlockedAppVeils>& veils) const {
  auto found = presenting_.find(pid);
  return found != presenting_.end() && found->second.lock() == veils;
}

void LiveBlockingService::applicationTerminated(const platform::RunningApp& app) {
  failedPresentations_.erase(app.pid);
  if (auto found = veils_.find(app.pid); found != veils_.end()) {
    auto veils = std::move(found->second);
    // Erased before lifting, and lifted without a fade because the windows beneath are gone with
    // the process.
    veils_.erase(found);
    veils->lift(false);
  }
  browsers_.applicationTerminated(app);
}

void LiveBlockingService::applicationHidden(const platform::RunningApp& app) {
  presentedWhileHidden_.erase(app.pid);
  auto found = veils_.find(app.pid);
  if (found == veils_.end()) return;
  // The frames are read before the veils go out. The set stays in veils_, and the next present()
  // for this pid starts from these frames.
  remembered_[app.pid] = found->second->frames();
  found->second->orderOutAll();
}

void LiveBlockingService::applicationUnhidden(const platform::RunningApp& app) {
  // Veils that the application's activation presented while it was still hidden stay: lifting
  // them would raise a second reach for the one the user made, and their presentation stands at
  // the remembered frames until the windows are found.
  std::optional<std::int32_t> keep;
  if (auto found = presentedWhileHidden_.find(app.pid); found != presentedWhileHidden_.end()) {
    auto kept = found->second.lock();
    presentedWhileHidden_.erase(found);
    auto current = veils_.find(app.pid);
    // Kept only if the very set that was presented is still the current one; a set replaced or
    // freed in between gives no reason to spare its successor.
    if (kept && current != veils_.end() && current->second == kept) keep = app.pid;
  }
  liftAllAndRefresh(keep);
}

void LiveBlockingService::liftAllAndRefresh(std::optional<std::int32_t> keep) {
  auto veils = std::exchange(veils_, {});
  if (keep) {
    // Extracting the node puts the kept set back in veils_ untouched, so refresh() finds it there
    // and does not make another. The rest go without animation, as their replacements follow at
    // once.
    auto kept = veils.extract(*keep);
    if (!kept.empty()) veils_.insert(std::move(kept));
  }
  for (auto& [pid, set] : veils) set->lift(false);
  refresh();
}

std::shared_ptr<BlockedAppVeils> LiveBlockingService::makeVeils(const AppIdentity& app, const BlockDecision& decision) {
  VeilStyle style;
  style.minimumSize = {560, 420};
  style.fallbackRadius = ports_.fallbackRadius;
  style.fillColor = veilFill;
  style.blurred = veilBlurred;
  style.fadeInDuration = 0.4;
  style.liftDuration = 0.4;
  // Both content callbacks ask for the policy each time they run instead of holding the pointer,
  // since it may be gone by then; the veil then gets an empty view. The application and decision
  // are captured by copy because the veils outlive the arguments.
  auto resting = guarded(alive_, [this, app, decision](BlockDecision::Resting situation) {
    auto* current = policy();
    return current ? current->restingContent(app, decision, situation) : platform::AnyView();
  });
  auto content = guarded(alive_, [this](const Reach& reach) {
    auto* current = policy();
    return current ? current->veilContent(reach) : platform::AnyView();
  });
  return ports_.veils(app, decision, std::move(style), std::move(resting), std::move(content));
}

void LiveBlockingService::present(const std::shared_ptr<BlockedAppVeils>& veils, std::int32_t pid) {
  auto interval = ++nextInterval_;
  signposts_.debug("begin Veil %d", interval);
  std::vector<platform::QuartzRect> frames;
  // Remembered frames serve one presentation only: they are moved out and the entry removed.
  // Without an entry the veils get an empty list.
  if (auto found = remembered_.find(pid); found != remembered_.end()) {
    frames = std::move(found->second);
    remembered_.erase(found);
  }
  // The callback is handed to the veils themselves, so a strong pointer in it could keep them
  // alive through their own callback.
  std::weak_ptr<BlockedAppVeils> weakVeils = veils;
  presenting_[pid] = veils;
  // The logger is copied so that the end mark can be written even after the service has gone, when
  // the guarded part no longer runs.
  Logger signposts = signposts_;
  auto presented = guarded(alive_, [this, weakVeils, pid](const std::optional<Reach>& reach) {
    auto veils = weakVeils.lock();
    if (!veils) return;
    // Clears only its own mark; a newer set presenting for the same pid keeps its entry.
    if (isPresenting(pid, veils)) presenting_.erase(pid);
    if (!reach) {
      // No reach came up, so the set is dropped and a later refresh() can make a fresh one. If
      // another set has taken its place, that one is left alone and no retry is asked for.
      if (auto found = veils_.find(pid); found != veils_.end() && found->second == veils) {
        veils_.erase(found);
        // The window may come on screen only later (a window manager slow under load): nothing
        // else would look again while the application stays in front.
        retryPresentation(pid);
      }
      return;
    }
    failedPresentations_.erase(pid);
    if (auto* current = policy()) current->didReach(*reach);
  });
  veils->present(ports_.now(), frames, [presented, interval, signposts](std::optional<Reach> reach) mutable {
    signposts.debug("end Veil %d", interval);
    presented(reach);
  });
}

void LiveBlockingService::retryPresentation(std::int32_t pid) {
  // Failures are counted per process until an activation, a successful reach, the end of the
  // process or stop() clears the count. Past the limit no further retry is scheduled.
  if (++failedPresentations_[pid] > presentationRetries) return;
  if (retry_.isActive()) return;  // one refresh looks at every application
  // The wait grows with the count: the first failure waits one refreshDelay, the second two, if no
  // retry is pending already.
  retry_ = ports_.executor.oneShot(refreshDelay * failedPresentations_[pid], 0, guarded(alive_, [this] { refresh(); }));
}

std::optional<platform::RunningApp> LiveBlockingService::runningApp(std::int32_t pid) const {
  for (auto& app : ports_.workspace.runningApplications())
    if (app.pid == pid) return app;
  return std::nullopt;
}

// Acts on the end of a reach. Staying off hides the application and may bring back the previous
// one; any other outcome just lifts the veils. In both cases a delayed refresh asks the policy
// again.
void LiveBlockingService::finish(const Reach& reach, const PauseOutcome& outcome) {
  const auto* target = reach.target.asApp();
  if (!target) {
    browsers_.finish(reach, outcome);
    return;
  }
  const auto pid = target->identity.pid;
  std::shared_ptr<BlockedAppVeils> veils;
  // The set leaves veils_ before the hide below, so applicationHidden() finds nothing to order
  // out. That is why the frames are remembered here by hand.
  if (auto found = veils_.find(pid); found != veils_.end()) {
    veils = std::move(found->second);
    veils_.erase(found);
  }
  if (outcome.isStayOff() && runningApp(pid)) {
    if (veils)
      remembered_[pid] = veils->frames();
    else
      remembered_.erase(pid);
    ports_.workspace.hide(pid);
    // The workspace is asked again because the hide may not have taken effect. If the application
    // still shows, or the reach was in full screen, the previous application is activated to take
    // the front.
    auto after = runningApp(pid);
    bool stillShown = after && !after->isHidden;
    if (reach.presentation.roomReason() == RoomReason::fullScreen || stillShown) {
      if (previousApp_) ports_.workspace.activate(previousApp_->pid);
    }
  }
  if (veils) veils->lift(true);
  // Detached, because the handle is not kept and the shot must still fire; the guard covers a
  // service destroyed before then.
  ports_.executor.oneShot(refreshDelay, 0, guarded(alive_, [this] { refresh(); })).detach();
}

// Takes a complete new snapshot, so no field is carried over from the last one, and hands it to
// updateHealth() as a whole.
void LiveBlockingService::recheckHealth() {
  BlockingHealth health;
  health.accessibility = AccessibilityPermission::isGranted(ports_.windows);
  health.browsers = browsers_.coverage();
  health.loginItem = LoginItem(ports_.services).state();
  health.keepAliveRegistered = KeepAliveAgent(ports_.services).isRegistered();
  updateHealth(std::move(health));
}

}  // namespace vossa::blocking
