#pragma once
// The clock of the resting orbs' slow idle breath (OrbPose::idleBreath): every idle orb of the
// process follows one clock, so they all wake on one timer of the main executor (virtual time in
// tests). Plain C++: no widgets.
//
// Frames only when they show. 1/30 s is the shortest wait between two frames, not a rate: after
// each frame the clock finds, on the 1/30 s frame grid, the first moment at which some follower's
// pose differs visibly from the one it drew last (OrbPoseSteps: its disc's or pool's radius moves
// by half a device pixel, or the disc's brightness or the pool's opacity by 1/255), and sleeps
// until then. A follower is handed a pose only when it differs visibly from the one it drew.
//
// Nobody at the computer, no breath. Once the last keyboard or mouse input is `restAfterIdle`
// (60 s) old, the orbs finish the breath they are in, rest exhaled and the frames stop. The idle
// time is then looked at every `inputLookInterval` (5 s), and the first input brings the breath
// back, eased in from exhaled over `returnDuration`. While someone is present the idle time is
// looked at only when it could first reach the limit (never more often than every 5 s). While the
// screens sleep, or the session is locked or gives the seat to another, the orbs rest exhaled at
// once, with no frames and no looks at the idle time, until the presence says they are back.
//
// Without a presence (a demonstration run, tests of other things) someone is always there.
//
// Ownership: each Follower holds the clock (a shared_ptr), so the clock lives while any orb
// follows it; with no followers it arms no timer. The presence is held for the clock's life.
// Main thread only: every call, and every call of a draw function, runs on the executor's thread.

#include <VossaDesign/OrbPose.h>

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vossa::design {

// The smallest change of each pose value that shows on one orb; infinity for a value the orb
// does not draw.
struct OrbPoseSteps {
  double scale;
  double brightness;
  double poolScale;
  double poolOpacity;

  // An orb of `size` points drawn at `devicePixelRatio` device pixels a point, with or without
  // its pool: half a device pixel of the disc's or the pool's radius, 1/255 of brightness and of
  // the pool's opacity.
  static OrbPoseSteps of(double size, double devicePixelRatio, bool showsPool);
  // Whether `a` and `b` differ by at least one step in some value.
  bool differVisibly(const OrbPose& a, const OrbPose& b) const;
};

// Whether anybody may be looking at the orbs.
class IdleBreathPresence {
 public:
  virtual ~IdleBreathPresence() = default;
  // Seconds since the last keyboard or mouse input of any kind.
  virtual TimeInterval secondsSinceInput() = 0;
  // The screens sleep, or the session is locked or not the seat's active one.
  virtual bool isAway() const = 0;
  // Emitted when isAway() may have changed.
  Signal<> awayChanged;
};

class IdleBreathClock : public std::enable_shared_from_this<IdleBreathClock> {
 public:
  static constexpr TimeInterval frameInterval = 1.0 / 30;
  static constexpr TimeInterval restAfterIdle = 60;
  static constexpr TimeInterval inputLookInterval = 5;
  static constexpr TimeInterval returnDuration = 2;

  using Now = std::function<Date()>;
  using Draw = std::function<void(const OrbPose&)>;

  // `now` is the wall clock the breath follows; `presence` may be null.
  static std::shared_ptr<IdleBreathClock> make(MainExecutor& executor, Now now,
                                               std::shared_ptr<IdleBreathPresence> presence);
  ~IdleBreathClock();
  IdleBreathClock(const IdleBreathClock&) = delete;
  IdleBreathClock& operator=(const IdleBreathClock&) = delete;

  // One orb following the clock, until the handle is destroyed or reset. Move-only.
  class Follower {
   public:
    Follower() = default;
    Follower(Follower&& other) noexcept;
    Follower& operator=(Follower&& other) noexcept;
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;
    ~Follower() { reset(); }

    void reset();
    bool isFollowing() const { return clock_ != nullptr; }
    // Whether its orb breathes now (false while it rests, or when it follows nothing).
    bool isBreathing() const;

   private:
    friend class IdleBreathClock;
    Follower(std::shared_ptr<IdleBreathClock> clock, std::uint64_t id) : clock_(std::move(clock)), id_(id) {}
    std::shared_ptr<IdleBreathClock> clock_;
    std::uint64_t id_ = 0;
  };

  // Draws the pose of now at once, then each visible change, until the handle ends.
  [[nodiscard]] Follower follow(OrbPoseSteps steps, Draw draw);

  // The pose every follower is moving to at this moment.
  OrbPose pose() const;
  // Whether frames run: someone follows, someone is at the computer and the screens are on.
  bool isBreathing() const;

 private:
  enum class Phase { stopped, breathing, settling, resting, away };
  struct Entry {
    std::uint64_t id;
    OrbPoseSteps steps;
    Draw draw;
    std::optional<OrbPose> drawn;
  };

  IdleBreathClock(MainExecutor& executor, Now now, std::shared_ptr<IdleBreathPresence> presence);

  void unfollow(std::uint64_t id);
  OrbPose poseAt(Date at) const;
  // Hands each follower the pose of now when it shows (every follower when `all`).
  void deliver(bool all);
  void frame();
  void scheduleFrame();
  void lookAtInput();
  void lookAgainIn(TimeInterval seconds);
  void presenceChanged();
  void start();
  void enter(Phase phase);

  MainExecutor& executor_;
  Now now_;
  std::shared_ptr<IdleBreathPresence> presence_;
  Connection awayChanged_;
  std::vector<Entry> followers_;
  std::uint64_t nextID_ = 1;
  Phase phase_ = Phase::stopped;
  Date breathEnds_;                  // settling: the end of the breath being finished
  std::optional<Date> returnedAt_;   // the breath eases back in from exhaled since then
  TimerHandle frameTimer_;
  TimerHandle lookTimer_;
};

}  // namespace vossa::design
