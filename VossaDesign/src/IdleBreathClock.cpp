#include <VossaDesign/IdleBreathClock.h>

#include <VossaDesign/Motion.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Tokens.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

constexpr double never = std::numeric_limits<double>::infinity();
constexpr double breathPeriod = Tokens::Duration::macOrbBreathe;
// Frames the search for the next visible change looks ahead: one whole breath and one more.
const int framesInABreath = static_cast<int>(std::ceil(breathPeriod / IdleBreathClock::frameInterval)) + 1;

// The end of the breath under way at `at`: the next multiple of the breath's period, where the
// idle breath is fully exhaled (`at` itself on one).
Date breathEnd(Date at) {
  const double s = at.timeIntervalSinceReferenceDate();
  if (!std::isfinite(s)) return at;
  return Date(std::ceil(s / breathPeriod) * breathPeriod);
}

TimeInterval idleSeconds(IdleBreathPresence* presence) {
  if (!presence) return 0;
  const TimeInterval idle = presence->secondsSinceInput();
  return std::isfinite(idle) && idle > 0 ? idle : 0;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Steps

OrbPoseSteps OrbPoseSteps::of(double size, double devicePixelRatio, bool showsPool) {
  using VOSSA_FILE::never;
  // A radius of size x scale / 2 points moves by half a device pixel when the scale moves by
  // 1 / (size x ratio).
  const double pixels = size * devicePixelRatio;
  const bool drawn = std::isfinite(pixels) && pixels > 0;
  const double scale = drawn ? 1.0 / pixels : never;
  const double poolScale = drawn && showsPool ? 1.0 / (OrbDisc::poolRatio * pixels) : never;
  return OrbPoseSteps{scale, 1.0 / 255, poolScale, showsPool ? 1.0 / 255 : never};
}

bool OrbPoseSteps::differVisibly(const OrbPose& a, const OrbPose& b) const {
  auto moved = [](double x, double y, double step) { return std::fabs(x - y) >= step; };
  return moved(a.scale, b.scale, scale) || moved(a.brightness, b.brightness, brightness) ||
         moved(a.poolScale, b.poolScale, poolScale) || moved(a.poolOpacity, b.poolOpacity, poolOpacity);
}

// ---- Follower

IdleBreathClock::Follower::Follower(Follower&& other) noexcept
    : clock_(std::move(other.clock_)), id_(other.id_) {
  other.clock_.reset();
}

IdleBreathClock::Follower& IdleBreathClock::Follower::operator=(Follower&& other) noexcept {
  if (this != &other) {
    reset();
    clock_ = std::move(other.clock_);
    other.clock_.reset();
    id_ = other.id_;
  }
  return *this;
}

void IdleBreathClock::Follower::reset() {
  // Held to the end of the call: the last follower may be the clock's last owner.
  if (auto clock = std::move(clock_)) clock->unfollow(id_);
}

bool IdleBreathClock::Follower::isBreathing() const { return clock_ && clock_->isBreathing(); }

// ---- Clock

std::shared_ptr<IdleBreathClock> IdleBreathClock::make(MainExecutor& executor, Now now,
                                                       std::shared_ptr<IdleBreathPresence> presence) {
  return std::shared_ptr<IdleBreathClock>(new IdleBreathClock(executor, std::move(now), std::move(presence)));
}

IdleBreathClock::IdleBreathClock(MainExecutor& executor, Now now, std::shared_ptr<IdleBreathPresence> presence)
    : executor_(executor), now_(std::move(now)), presence_(std::move(presence)) {
  if (presence_) awayChanged_ = presence_->awayChanged.connect([this] { presenceChanged(); });
}

IdleBreathClock::~IdleBreathClock() = default;

IdleBreathClock::Follower IdleBreathClock::follow(OrbPoseSteps steps, Draw draw) {
  executor_.assertMainThread();
  auto self = shared_from_this();
  const std::uint64_t id = nextID_++;
  followers_.push_back(Entry{id, steps, std::move(draw), std::nullopt});
  Follower follower(self, id);
  if (phase_ == Phase::stopped) start();
  deliver(false);
  scheduleFrame();
  return follower;
}

void IdleBreathClock::unfollow(std::uint64_t id) {
  executor_.assertMainThread();
  std::erase_if(followers_, [id](const Entry& e) { return e.id == id; });
  if (followers_.empty()) enter(Phase::stopped);
}

bool IdleBreathClock::isBreathing() const {
  return !followers_.empty() && (phase_ == Phase::breathing || phase_ == Phase::settling);
}

OrbPose IdleBreathClock::pose() const { return poseAt(now_()); }

OrbPose IdleBreathClock::poseAt(Date at) const {
  switch (phase_) {
    case Phase::resting:
    case Phase::away: return OrbPose::exhaled;
    case Phase::settling:
      if (at >= breathEnds_) return OrbPose::exhaled;
      break;
    case Phase::stopped:
    case Phase::breathing: break;
  }
  const OrbPose breath = OrbPose::idleBreath(at);
  if (returnedAt_ && at < *returnedAt_ + returnDuration) {
    const double amount = VossaMotion::easeBreath((at - *returnedAt_) / returnDuration);
    return OrbPose::mix(OrbPose::exhaled, breath, amount);
  }
  return breath;
}

void IdleBreathClock::deliver(bool all) {
  auto self = shared_from_this();  // a draw may end the last follower
  const OrbPose pose = poseAt(now_());
  std::vector<std::uint64_t> ids;
  ids.reserve(followers_.size());
  for (const Entry& e : followers_) ids.push_back(e.id);
  for (std::uint64_t id : ids) {
    auto it = std::find_if(followers_.begin(), followers_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == followers_.end()) continue;
    const bool shows = !it->drawn || (all ? pose != *it->drawn : it->steps.differVisibly(pose, *it->drawn));
    if (!shows) continue;
    it->drawn = pose;
    Draw draw = it->draw;  // the entry may go while it draws
    draw(pose);
  }
}

void IdleBreathClock::frame() {
  auto self = shared_from_this();
  const Date at = now_();
  if (phase_ == Phase::settling && at >= breathEnds_) {
    enter(Phase::resting);
    return;
  }
  if (returnedAt_ && at >= *returnedAt_ + returnDuration) returnedAt_.reset();
  deliver(false);
  scheduleFrame();
}

// Wakes at the first frame of the grid (1/30 s steps from now) whose pose some follower would
// draw, at the end of the breath being finished, or after one whole breath at the latest.
void IdleBreathClock::scheduleFrame() {
  frameTimer_.cancel();
  if (!isBreathing()) return;
  const Date from = now_();
  int frames = 1;
  for (; frames < VOSSA_FILE::framesInABreath; ++frames) {
    const Date at = from + frames * frameInterval;
    if (phase_ == Phase::settling && at >= breathEnds_) break;
    const OrbPose pose = poseAt(at);
    const bool shows = std::any_of(followers_.begin(), followers_.end(), [&](const Entry& e) {
      return !e.drawn || e.steps.differVisibly(pose, *e.drawn);
    });
    if (shows) break;
  }
  frameTimer_ = executor_.oneShot(frames * frameInterval, 0, [this] { frame(); });
}

void IdleBreathClock::start() {
  if (presence_ && presence_->isAway()) {
    phase_ = Phase::away;
    return;
  }
  const TimeInterval idle = VOSSA_FILE::idleSeconds(presence_.get());
  // An orb that appears while nobody is there rests from the start.
  phase_ = idle < restAfterIdle ? Phase::breathing : Phase::resting;
  lookAgainIn(idle < restAfterIdle ? std::max(inputLookInterval, restAfterIdle - idle) : inputLookInterval);
}

void IdleBreathClock::lookAtInput() {
  if (phase_ == Phase::stopped || phase_ == Phase::away) return;
  auto self = shared_from_this();
  const TimeInterval idle = VOSSA_FILE::idleSeconds(presence_.get());
  const bool present = idle < restAfterIdle;
  const Phase before = phase_;
  if (phase_ == Phase::breathing && !present) {
    phase_ = Phase::settling;
    breathEnds_ = VOSSA_FILE::breathEnd(now_());
  } else if (phase_ == Phase::settling && present) {
    phase_ = Phase::breathing;
  } else if (phase_ == Phase::resting && present) {
    phase_ = Phase::breathing;
    returnedAt_ = now_();
  }
  lookAgainIn(present ? std::max(inputLookInterval, restAfterIdle - idle) : inputLookInterval);
  // Frames keep their grid unless the phase changed.
  if (phase_ != before) scheduleFrame();
}

void IdleBreathClock::lookAgainIn(TimeInterval seconds) {
  lookTimer_ = executor_.oneShot(seconds, std::min(1.0, seconds / 4), [this] { lookAtInput(); });
}

void IdleBreathClock::presenceChanged() {
  if (phase_ == Phase::stopped) return;
  auto self = shared_from_this();
  if (presence_->isAway()) {
    if (phase_ != Phase::away) enter(Phase::away);
  } else if (phase_ == Phase::away) {
    // Back: the breath returns at once when someone is there, else it rests until they are.
    phase_ = Phase::resting;
    lookAtInput();
  }
}

// Enters a phase in which the orbs do not breathe: no frames; they rest exhaled (nothing follows
// when stopped); looks at the input go on only while resting.
void IdleBreathClock::enter(Phase phase) {
  phase_ = phase;
  frameTimer_.cancel();
  returnedAt_.reset();
  if (phase != Phase::resting) lookTimer_.cancel();
  if (phase == Phase::resting && !lookTimer_.isActive()) lookAgainIn(inputLookInterval);
  if (phase != Phase::stopped) deliver(true);
}

}  // namespace vossa::design
