// The app model's side of the privileged helper: the hold the helper should have, the begin,
// heartbeat and end requests that keep it in step, the application's own guard while the helper
// is not holding (the fallback), and installing, checking and removing the helper.
//
// One sync task runs at a time: a request while it runs only sets `again`, and the task then makes
// one more pass. Every helper answer and the heartbeat timer hold the model's lifetime token; a
// reset drops the timer and a task that has not begun, but an answer already asked for is still
// applied when it comes.
#include <VossaAppCore/AppModel.h>

#include <Foundation/Logger.h>
#include <VossaIdentity.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

// The heartbeat keeps the helper's commitment alive.
constexpr TimeInterval heartbeatInterval = 2.0;
constexpr TimeInterval heartbeatTolerance = 0.2;
// Unanswered heartbeats in a row before the application guards itself.
constexpr int silentBeatsForFallback = 3;
// While the helper is silent, only every this many begin goes out.
constexpr int beginsPerSilentTry = 15;

const Logger& log() {
  static const Logger logger(std::string(identity::identifierPrefix), "Helper");
  return logger;
}

// Passes on the first answer only, whichever copy of the callback it comes through: a setup that
// answered twice must not run a step twice.
template <class T>
std::function<void(T)> firstAnswerOnly(std::function<void(T)> apply) {
  return [answered = std::make_shared<bool>(false), apply = std::move(apply)](T value) {
    if (std::exchange(*answered, true)) return;
    apply(value);
  };
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- The wanted hold ----

std::optional<UltraHardHold> AppModel::ultraHardHold(const domain::BlockPlan& plan, Date wall) {
  std::optional<Date> until;
  std::optional<Date> earliestStart;
  for (const domain::ActiveSource& source : plan.sources()) {
    if (source.strictness != domain::Strictness::ultraHard) continue;
    Date start = source.interval.start();
    if (!earliestStart || start < *earliestStart) earliestStart = start;
    Date end = source.ultraHardUntil.value_or(source.interval.end());
    if (end > wall && (!until || end > *until)) until = end;
  }
  if (!until) return std::nullopt;
  Date candidate = plan.ultraHardCapAt() ? *plan.ultraHardCapAt() - 86'400 : *earliestStart;
  return UltraHardHold{*until, std::min(wall, candidate)};
}

std::optional<UltraHardHold> AppModel::ultraHardHold() const { return ultraHardHold(*plan, now->wall); }

bool AppModel::guardsItself() const { return *helper == HelperState::enabled; }

bool AppModel::isAdministrator() const { return env_.setup->isAdministrator(); }

bool AppModel::canTurnHelperOff() const { return !ultraHardHold().has_value(); }

// ---- The step ----

void AppModel::stepHelperSync() {
  executor_.assertMainThread();
  helper.value_.set(env_.setup->helperState());
  std::optional<UltraHardHold> hold = ultraHardHold();
  HelperSync& sync = helperSync_;

  if (*helper != HelperState::enabled) {
    if (sync.timer.isActive() || sync.told || sync.fallback) resetHelperSync();
    env_.setup->guardApp(hold.has_value());
    return;
  }

  env_.setup->guardApp(hold.has_value() && sync.fallback);
  if (!hold) {
    if (sync.told || sync.endPending) {
      armHelperHeartbeat();
      kickHelperSync();
    } else {
      sync.timer.cancel();
    }
    return;
  }
  bool held = sync.told && sync.told->matches(*hold);
  bool refused = sync.refused && sync.refused->matches(*hold);
  armHelperHeartbeat();
  if (!held && !refused) kickHelperSync();
}

void AppModel::armHelperHeartbeat() {
  if (helperSync_.timer.isActive()) return;
  helperSync_.timer = executor_.repeating(VOSSA_FILE::heartbeatInterval, VOSSA_FILE::heartbeatTolerance,
                                          guarded(alive_, [this] { kickHelperSync(); }));
}

void AppModel::kickHelperSync() {
  HelperSync& sync = helperSync_;
  if (sync.stepping) {
    sync.again = true;
    return;
  }
  sync.stepping = true;
  std::uint64_t task = ++helperTask_;
  // The task begins on a later turn of the main loop, after the code that asked for it.
  sync.step = executor_.oneShot(0, 0, guarded(alive_, [this, task] { runHelperTask(task); }));
}

void AppModel::runHelperTask(std::uint64_t task) {
  helperSync_.again = false;
  syncHelperOnce([this, task] {
    // A reset since this task began: the flags belong to the fresh state now.
    if (task != helperTask_) return;
    if (helperSync_.again) {
      runHelperTask(task);
    } else {
      helperSync_.stepping = false;
    }
  });
}

void AppModel::resetHelperSync() {
  helperSync_ = HelperSync{};
  ++helperTask_;
}

// ---- One pass and its requests ----

template <class T>
std::function<void(T)> AppModel::whileAlive(std::function<void(T)> apply) {
  return VOSSA_FILE::firstAnswerOnly<T>(guarded(alive_, [this, apply = std::move(apply)](T value) {
    executor_.assertMainThread();
    apply(value);
  }));
}

void AppModel::syncHelperOnce(std::function<void()> done) {
  if (*helper != HelperState::enabled) return done();
  HelperSync& sync = helperSync_;
  if (std::optional<UltraHardHold> hold = ultraHardHold()) {
    if (sync.told && sync.told->matches(*hold)) return sendHelperHeartbeat(std::move(done));
    return beginHelperHold(*hold, std::move(done));
  }
  if (!sync.told && !sync.endPending) {
    sync.timer.cancel();
    return done();
  }
  env_.setup->helperEnd(whileAlive<HelperReply>([this, done = std::move(done)](HelperReply reply) {
    HelperSync& s = helperSync_;
    if (reply == HelperReply::silent) {
      // Retried from the next step, which arms the timer again.
      s.endPending = true;
    } else {
      s.told.reset();
      s.refused.reset();
      s.endPending = false;
      s.silentBeats = 0;
      s.skippedBegins = 0;
      leaveHelperFallback();
    }
    s.timer.cancel();
    done();
  }));
}

void AppModel::sendHelperHeartbeat(std::function<void()> done) {
  env_.setup->helperHeartbeat(whileAlive<HelperReply>([this, done = std::move(done)](HelperReply reply) {
    HelperSync& s = helperSync_;
    switch (reply) {
      case HelperReply::holding:
        s.silentBeats = 0;
        if (s.fallback) leaveHelperFallback();
        break;
      case HelperReply::notHolding:
        // The helper lost the commitment: ask again within this pass.
        s.told.reset();
        s.silentBeats = 0;
        if (std::optional<UltraHardHold> hold = ultraHardHold()) return beginHelperHold(*hold, done);
        break;
      case HelperReply::silent:
        s.silentBeats += 1;
        if (s.silentBeats >= VOSSA_FILE::silentBeatsForFallback) enterHelperFallback("it stopped answering");
        break;
    }
    done();
  }));
}

void AppModel::beginHelperHold(const UltraHardHold& hold, std::function<void()> done) {
  HelperSync& sync = helperSync_;
  if (sync.refused && sync.refused->matches(hold)) return done();
  if (sync.silentBeats > 0) {
    sync.skippedBegins += 1;
    if (sync.skippedBegins < VOSSA_FILE::beginsPerSilentTry) return done();
  }
  sync.skippedBegins = 0;
  env_.setup->helperBegin(
      env_.setup->appPath(), hold.until, hold.started,
      whileAlive<HelperReply>([this, hold, done = std::move(done)](HelperReply reply) {
        HelperSync& s = helperSync_;
        switch (reply) {
          case HelperReply::holding:
            s.told = hold;
            s.refused.reset();
            s.silentBeats = 0;
            s.endPending = false;
            leaveHelperFallback();
            break;
          case HelperReply::notHolding:
            s.told.reset();
            s.refused = hold;
            enterHelperFallback("it said no");
            break;
          case HelperReply::silent:
            s.told.reset();
            s.silentBeats += 1;
            enterHelperFallback("it didn't answer");
            break;
        }
        done();
      }));
}

// ---- The fallback ----

void AppModel::leaveHelperFallback() {
  if (helperSync_.fallback) {
    helperSync_.fallback = false;
    VOSSA_FILE::log().notice("The helper holds Ultra Hard mode again");
  }
  env_.setup->guardApp(false);
}

void AppModel::enterHelperFallback(const std::string& reason) {
  if (!helperSync_.fallback) {
    helperSync_.fallback = true;
    VOSSA_FILE::log().error("The helper isn't holding Ultra Hard mode (%{public}s): Vossa locks itself", reason);
  }
  env_.setup->guardApp(ultraHardHold().has_value());
}

// ---- Installing, checking and removing ----

HelperState AppModel::checkHelper() {
  stepHelperSync();
  return *helper;
}

void AppModel::setUpHelper(std::function<void(HelperState)> done) {
  executor_.assertMainThread();
  // The caller hears the state even when the model is gone by then.
  auto apply = guarded(alive_, [this](HelperState state) {
    if (state == HelperState::requiresApproval) env_.setup->open(SystemSettingsPane::loginItems);
    helper.value_.set(state);
    stepHelperSync();
    changed.emit();
  });
  env_.setup->installHelper(
      VOSSA_FILE::firstAnswerOnly<HelperState>([apply, done = std::move(done)](HelperState state) mutable {
        apply(state);
        if (done) done(state);
      }));
}

void AppModel::turnHelperOff(std::function<void(bool)> done) {
  executor_.assertMainThread();
  if (!canTurnHelperOff()) {
    if (done) done(false);
    return;
  }
  helperSync_.timer.cancel();
  resetHelperSync();
  auto apply = guarded(alive_, [this](HelperState state) {
    helper.value_.set(state);
    stepHelperSync();
    changed.emit();
  });
  env_.setup->uninstallHelper(
      VOSSA_FILE::firstAnswerOnly<HelperState>([apply, done = std::move(done)](HelperState state) mutable {
        apply(state);
        if (done) done(true);
      }));
}

void AppModel::sessionIsEnding() {
  executor_.assertMainThread();
  if (*helper == HelperState::enabled && helperSync_.told) env_.setup->helperSessionEnding();
}

}  // namespace vossa::appcore
