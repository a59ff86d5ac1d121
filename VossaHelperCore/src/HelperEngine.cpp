#include <VossaHelperCore/HelperEngine.h>

#include <VossaHelperCore/AppLocation.h>
#include <VossaHelperCore/LockState.h>

#include <VossaIdentity.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// Seconds as a whole number for the log, truncated toward zero; values beyond the 64-bit range
// are written as its ends (no real date comes near them, but a bad record must not stop us).
std::int64_t wholeSeconds(double seconds) {
  constexpr double limit = 9223372036854775808.0;  // 2^63
  if (std::isnan(seconds)) return 0;
  if (seconds >= limit) return std::numeric_limits<std::int64_t>::max();
  if (seconds < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(seconds);
}

// A date a request may carry: finite and between the distant past and the distant future.
bool isPlausible(Date date) {
  return date.isFinite() && date >= Date::distantPast() && date <= Date::distantFuture();
}

// Absent times count as minus infinity.
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
double orMinusInfinity(const std::optional<double>& time) { return time.value_or(minusInfinity); }

}  // namespace VOSSA_FILE
}  // namespace

std::string_view HelperEngine::name(Lift lift) {
  switch (lift) {
    case Lift::ended: return "ended";
    case Lift::deadline: return "deadline";
    case Lift::expiredAtStartup: return "expiredAtStartup";
    case Lift::unreadableAtStartup: return "unreadableAtStartup";
  }
  return "unknown";
}

HelperEngine::HelperEngine(std::unique_ptr<HelperClock> clock, std::unique_ptr<FileFlags> flags,
                           std::unique_ptr<CommitmentStore> store, std::unique_ptr<SessionProbe> session,
                           std::unique_ptr<AppOpener> opener)
    : clock_(std::move(clock)),
      flags_(std::move(flags)),
      store_(std::move(store)),
      session_(std::move(session)),
      opener_(std::move(opener)),
      log_(std::string(identity::identifierPrefix), "Helper") {
  startedAt_ = clock_->reading().sinceBoot;
  console_ = session_->consoleUser();
  consoleSince_ = startedAt_;
}

// ---- Requests -------------------------------------------------------------------------------

bool HelperEngine::begin(const std::string& appPath, Date until, Date started, const HelperPeer& peer) {
  ClockReading now = clock_->reading();

  // Only the bundle that holds the caller's executable, spelled exactly as the connection's
  // bundle path is spelled, can be committed.
  if (!peer.bundlePath || !AppLocation::isBundlePath(appPath) || *peer.bundlePath != appPath) {
    log_.error("Refused a begin for a bundle that isn't the caller's own");
    return false;
  }
  // Dates arrive from another process: keep NaN, infinities and absurd values out of the
  // arithmetic and out of the stored record.
  if (!VOSSA_FILE::isPlausible(until) || !VOSSA_FILE::isPlausible(started)) {
    log_.error("Refused a begin with a date out of range");
    return false;
  }

  if (commitment_ && !commitment_->isLive(now)) letGo(Lift::deadline);

  std::optional<HelperCommitment> existing;
  if (commitment_) existing = commitment_->rebased(now);

  if (existing && existing->uid != peer.uid) {
    log_.error("Refused a begin while another person's Ultra Hard mode runs");
    return false;
  }

  // A start in the future would stretch the 24 hours beyond 24 hours from now: the start is
  // never later than now.
  Date start = std::min(started, now.wall);
  double requested = until - now.wall;
  double cap = (start + HelperCommitment::maximum) - now.wall;
  Date startDate = start;
  if (existing) {
    // The owner may move the end, never the 24-hour ceiling of the running commitment.
    cap = std::min(existing->capRemaining, cap);
    startDate = existing->startedWall;
  }
  double total = std::min(cap, requested);

  if (!(total > 0)) {
    if (existing) letGo(Lift::ended);
    return false;
  }

  HelperCommitment record(appPath, peer.uid, startDate, requested, cap, now, false);
  bool lockStep = true;
  if (existing) {
    if (existing->appPath == appPath) {
      record.locked = existing->locked;
      lockStep = !existing->locked;
    } else if (existing->locked) {
      flags_->setLocked(false, existing->appPath);
    }
  }
  if (lockStep && AppLocation::mayLock(appPath) && flags_->state(appPath) == LockState::unlocked) {
    // The file records the lock before the flag is set, so a crash in between still clears it.
    record.locked = true;
    store_->save(record);
    if (!flags_->setLocked(true, appPath)) {
      record.locked = false;
      log_.error("Couldn't lock Vossa's app");
    }
  }

  commitment_ = record;
  store_->save(record);
  lastCheckpoint_ = now.sinceBoot;
  lastHeartbeat_ = now.sinceBoot;
  sessionEndingAt_.reset();
  log_.notice("Holding Ultra Hard mode for %{public}ld s", VOSSA_FILE::wholeSeconds(total));
  return true;
}

bool HelperEngine::heartbeat(bool sessionEnding, const HelperPeer& peer) {
  ClockReading now = clock_->reading();
  if (!commitment_ || commitment_->uid != peer.uid) return false;
  if (commitment_->isLive(now)) {
    lastHeartbeat_ = now.sinceBoot;
    if (sessionEnding)
      sessionEndingAt_ = now.sinceBoot;
    else
      sessionEndingAt_.reset();
    return true;
  }
  letGo(Lift::deadline);
  return false;
}

bool HelperEngine::end(const HelperPeer& peer) {
  if (!commitment_ || commitment_->uid != peer.uid) return false;
  letGo(Lift::ended);
  return true;
}

HelperStatus HelperEngine::status(const HelperPeer& peer) {
  ClockReading now = clock_->reading();
  if (commitment_ && commitment_->uid == peer.uid && commitment_->isLive(now))
    return HelperStatus(true, commitment_->ends(now), commitment_->locked);
  return HelperStatus::idle;
}

void HelperEngine::letGo(Lift lift) {
  if (!commitment_) return;
  if (commitment_->locked) flags_->setLocked(false, commitment_->appPath);
  commitment_.reset();
  store_->remove();
  lastLift_ = lift;
  lastHeartbeat_.reset();
  lastSeenRunning_.reset();
  sessionEndingAt_.reset();
  lastOpen_.reset();
  lastCheckpoint_.reset();
  log_.notice("Ultra Hard mode let go: %{public}s", name(lift));
}

// ---- Life over time -------------------------------------------------------------------------

void HelperEngine::startup() {
  ClockReading now = clock_->reading();
  StoredCommitment stored = store_->load();

  if (const auto* unreadable = stored.asUnreadable()) {
    // Clear only a flag this helper may have set: on a lockable bundle the salvaged record
    // says it locked.
    if (unreadable->locked && unreadable->appPath && AppLocation::mayLock(*unreadable->appPath))
      flags_->setLocked(false, *unreadable->appPath);
    store_->remove();
    lastLift_ = Lift::unreadableAtStartup;
    log_.error("The state file couldn't be read; everything was lifted");
    return;
  }

  const auto* loaded = stored.asCommitment();
  if (!loaded) return;

  const HelperCommitment& c = loaded->commitment;
  if (!c.isLive(now)) {
    commitment_ = c;
    letGo(Lift::expiredAtStartup);
    return;
  }
  HelperCommitment r = c.rebased(now);
  commitment_ = r;
  store_->save(r);
  lastCheckpoint_ = now.sinceBoot;
  if (r.locked) relock(r);
  log_.notice("Holding Ultra Hard mode for another %{public}ld s", VOSSA_FILE::wholeSeconds(r.timeLeft(now)));
}

void HelperEngine::tick() {
  if (!commitment_) return;
  ClockReading now = clock_->reading();
  HelperCommitment c = *commitment_;
  if (!c.isLive(now)) {
    letGo(Lift::deadline);
    return;
  }
  if (now.sinceBoot - VOSSA_FILE::orMinusInfinity(lastCheckpoint_) >= Timing::checkpoint) {
    commitment_ = c.rebased(now);
    store_->save(*commitment_);
    lastCheckpoint_ = now.sinceBoot;
  }
  if (c.locked) relock(c);
  keepAppRunning(c, now.sinceBoot);
}

void HelperEngine::relock(const HelperCommitment& c) {
  if (flags_->state(c.appPath) != LockState::unlocked) return;
  flags_->setLocked(true, c.appPath);
  log_.notice("Locked Vossa's app again");
}

void HelperEngine::keepAppRunning(const HelperCommitment& c, double now) {
  using VOSSA_FILE::orMinusInfinity;

  std::optional<std::uint32_t> user = session_->consoleUser();
  if (user != console_) {
    console_ = user;
    consoleSince_ = now;
    if (user != c.uid) {
      sessionEndingAt_.reset();
      return;
    }
  } else if (!user || *user != c.uid) {
    return;
  }
  // From here on the commitment's owner is the user at the console.
  std::uint32_t owner = c.uid;

  if (sessionEndingAt_) {
    if (now - *sessionEndingAt_ < Timing::sessionEndGrace) return;
    sessionEndingAt_.reset();
  }

  double quietSince = std::max({startedAt_, consoleSince_, orMinusInfinity(lastHeartbeat_),
                                orMinusInfinity(lastSeenRunning_)});
  if (now - quietSince < Timing::silence) return;

  if (session_->isAppRunning(c.appPath, owner)) {
    lastSeenRunning_ = now;
    return;
  }

  if (lastOpen_ && now - *lastOpen_ < Timing::reopenGap) return;

  lastOpen_ = now;
  double lastSignOfLife = std::max(orMinusInfinity(lastHeartbeat_), orMinusInfinity(lastSeenRunning_));
  bool afterQuit = lastSignOfLife >= consoleSince_;
  log_.notice("Vossa isn't running during Ultra Hard mode; opening it");
  opener_->open(c.appPath, owner, afterQuit);
}

// ---- Stop -----------------------------------------------------------------------------------

std::int32_t HelperEngine::terminate() {
  if (!commitment_) return 0;
  ClockReading now = clock_->reading();
  HelperCommitment r = commitment_->rebased(now);
  store_->save(r);
  // The saved record keeps saying locked, so that the next start sets the flag again.
  if (r.locked) flags_->setLocked(false, r.appPath);
  return r.isLive(now) ? exitWhileHolding : 0;
}

}  // namespace vossa::helper
