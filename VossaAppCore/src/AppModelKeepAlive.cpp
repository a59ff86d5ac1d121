// The app model's keep-alive record and the relaunch notice.
//
// The record tells the keep-alive agent whether and until when a commitment holds, and tells the
// next launch how this run ended. It is written on the first opportunity of a run, on any change of
// what it says, and otherwise every 300 s so that its `updatedAt` stays fresh.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <unistd.h>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

// An unchanged record is written again once this much wall time has passed since the last write.
constexpr TimeInterval rewriteInterval = 300;

// Everything the agent and the next launch read from the record, apart from its date and the pid.
bool saysTheSame(const shared::KeepAliveState& a, const shared::KeepAliveState& b) {
  return a.clean == b.clean && a.commitmentUntil == b.commitmentUntil && a.ultraHard == b.ultraHard &&
         a.appPath == b.appPath && a.appReleased == b.appReleased && a.bypassNoted == b.bypassNoted;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::string> AppModel::refusalWords(const std::function<std::string()>& openEnded,
                                                  const TimedRefusalWords& timed) const {
  const domain::QuitDecision decision = quitDecision();
  const domain::QuitRefusal* refusal = decision.refusal();
  if (refusal == nullptr) return std::nullopt;
  if (refusal->isOpenEnded) return openEnded();
  const std::string until = copy::Format::time(refusal->until, env_.locale(), env_.calendar().timeZone());
  return timed(refusal->name, refusal->isUltraHard, until);
}

void AppModel::writeKeepAlive(bool clean) {
  executor_.assertMainThread();
  const domain::QuitDecision decision = quitDecision();
  const domain::QuitRefusal* refusal = decision.refusal();

  // The helper follows the plan in every run, seeded or not, before anything is written.
  stepHelperSync();
  if (env_.isSeeded) return;

  shared::KeepAliveState next;
  next.pid = static_cast<std::int32_t>(::getpid());
  next.appPath = env_.setup->appPath();
  next.appReleased = env_.setup->appReleased();
  next.clean = clean;
  if (refusal != nullptr) {
    next.commitmentUntil = refusal->until;
    next.ultraHard = refusal->isUltraHard;
  }
  next.bypassNoted = next.ultraHard && notedForCurrentHold(bypassNotedAt_);
  next.updatedAt = now->wall;

  // A wall clock set back writes nothing until it is again past the last date plus the interval.
  if (lastKeepAlive_ && VOSSA_FILE::saysTheSame(*lastKeepAlive_, next) &&
      next.updatedAt - lastKeepAlive_->updatedAt < VOSSA_FILE::rewriteInterval) {
    return;
  }
  // Remembered before writing: a failed write is tried again only on a change or after the interval.
  lastKeepAlive_ = next;
  (void)shared::KeepAliveState::file().write(next);

  if (next.commitmentUntil && !health->keepAliveRegistered) {
    // Not awaited, and not deduplicated: the health check shows whether the agent came up, and
    // the next write under a commitment tries again while it did not.
    executor_.post(alive_, [setup = env_.setup, blocking = env_.blocking] {
      setup->setKeepAliveAgent(true, [blocking] { blocking->recheckHealth(); });
    });
  }
}

void AppModel::announceRelaunch() {
  executor_.assertMainThread();
  namespace Copy = copy::Copy;
  std::optional<std::string> body = refusalWords([] { return Copy::FocusFilter::relaunchBody(); },
                                                 [](const std::string& name, bool ultraHard, const std::string& until) {
                                                   return Copy::Notifications::relaunchBody(name, ultraHard, until);
                                                 });
  if (!body) return;
  // Not one of the planned notifications: the plan never cancels or replaces it.
  env_.notifier->schedule(
      VossaNotification{std::string(relaunchNotification), Copy::Notifications::relaunchTitle(), *body, std::nullopt});
}

}  // namespace vossa::appcore
