/*
 * Lets the orbs of one app model breathe from a single shared clock. `followIdleBreathWhile`
 * starts or ends an orb's following, `followIdleBreath` turns the clock's poses into drawing, and
 * `idleBreathClock` finds or makes the clock on the main thread. The registry holds clocks weakly,
 * so it keeps none alive by itself. Where the environment has a sampler, the clock also learns
 * from it when nobody can be watching.
 */
#include <VossaFeatures/IdleBreath.h>

#include <VossaAppCore/AppModel.h>
#include <VossaDesign/Orb.h>

#include <QPointer>

#include <vector>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// Whether anybody may see the orbs, from the live run's activity sampler.
class SamplerPresence final : public design::IdleBreathPresence {
 public:
  explicit SamplerPresence(std::shared_ptr<blocking::ActivitySampler> sampler) : sampler_(std::move(sampler)) {
    platform::Workspace& workspace = sampler_->workspace();
    platform::SessionEvents& session = sampler_->session();
    follow(workspace.screensDidSleep, screensAsleep_, true);
    follow(workspace.screensDidWake, screensAsleep_, false);
    follow(workspace.sessionDidResignActive, sessionInactive_, true);
    follow(workspace.sessionDidBecomeActive, sessionInactive_, false);
    follow(session.locked, locked_, true);
    follow(session.unlocked, locked_, false);
  }

  TimeInterval secondsSinceInput() override { return sampler_->secondsSinceInput(); }
  // Any one cause is enough: after an unlock with the screens still asleep this stays true.
  bool isAway() const override { return screensAsleep_ || sessionInactive_ || locked_; }

 private:
  void follow(Signal<>& notice, bool& flag, bool value) {
    connections_.push_back(notice.connect([this, &flag, value] {
      flag = value;
      awayChanged.emit();
    }));
  }

  std::shared_ptr<blocking::ActivitySampler> sampler_;
  bool screensAsleep_ = false;
  bool sessionInactive_ = false;
  bool locked_ = false;
  // Declared last so that it is destroyed first: the connected callbacks write to the flags above.
  std::vector<Connection> connections_;
};

struct Registered {
  std::weak_ptr<const void> model;
  std::weak_ptr<design::IdleBreathClock> clock;
};

// The clocks that live, by the lifetime of their model (never reused, unlike its address).
std::vector<Registered>& registered() {
  static std::vector<Registered> clocks;
  return clocks;
}

// Compares control blocks, which also works for expired pointers.
bool sameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace VOSSA_FILE
}  // namespace

std::shared_ptr<design::IdleBreathClock> idleBreathClock(const appcore::AppModel& model) {
  model.executor().assertMainThread();
  auto& clocks = VOSSA_FILE::registered();
  // Dead entries go first, so the `lock` below finds a living clock, and a clock whose followers
  // are gone is made anew.
  std::erase_if(clocks, [](const VOSSA_FILE::Registered& r) { return r.model.expired() || r.clock.expired(); });
  const std::weak_ptr<const void> lifetime = model.lifetime();
  for (const VOSSA_FILE::Registered& r : clocks)
    if (VOSSA_FILE::sameOwner(r.model, lifetime)) return r.clock.lock();
  std::shared_ptr<design::IdleBreathPresence> presence;
  if (model.env().sampler) presence = std::make_shared<VOSSA_FILE::SamplerPresence>(model.env().sampler);
  auto clock = design::IdleBreathClock::make(
      model.executor(), [clocks = model.env().clocks] { return clocks->now(); }, std::move(presence));
  clocks.push_back({lifetime, clock});
  return clock;
}

design::IdleBreathClock::Follower followIdleBreath(const appcore::AppModel& model, design::Orb& orb,
                                                   design::IdleBreathClock::Draw draw) {
  if (!draw) {
    // The default drawing holds the orb weakly and skips poses that arrive after its deletion.
    draw = [target = QPointer<design::Orb>(&orb)](const design::OrbPose& pose) {
      if (target) target->setPose(pose);
    };
  }
  return idleBreathClock(model)->follow(
      design::OrbPoseSteps::of(orb.orbSize(), orb.devicePixelRatioF(), orb.showsPool()), std::move(draw));
}

void followIdleBreathWhile(bool breathes, design::IdleBreathClock::Follower& follower,
                           const appcore::AppModel& model, design::Orb* orb) {
  if (!breathes || !orb) {
    follower.reset();
    // An orb that stops is put back to rest, not left in mid-breath.
    if (orb) orb->setPose(design::OrbPose::rest);
    return;
  }
  // A running follower is kept, so repeated calls do not restart it. To move to another orb, reset
  // it first.
  if (!follower.isFollowing()) follower = followIdleBreath(model, *orb);
}

}  // namespace vossa::features
