// The pause flow: what a reach offers, the breaths and moods recorded on the way, and the two ways
// a reach ends: staying off, or opening the target for a while through an unlock grant.
#include <VossaAppCore/AppModel.h>

#include <VossaBreathing/AudioRoute.h>
#include <VossaData/StoredKey.h>

#include <DomainModel/Websites.h>

#include <algorithm>
#include <cmath>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

// The category an application declares, keyed by its lower-cased form; none without one.
std::optional<domain::AppCategory> categoryOf(const blocking::Reach& reach) {
  const auto* app = reach.target.asApp();
  if (!app || !app->identity.category) return std::nullopt;
  return domain::AppCategory(*app->identity.category);
}

// The record as it may be kept: the seconds breathed lie between none and the whole session, so
// a page or a view reporting a wrong figure cannot inflate the totals.
domain::BreathRecord withinSession(domain::BreathRecord record) {
  double most = domain::seconds(record.session.length);
  double held = record.secondsBreathed;
  record.secondsBreathed = std::isfinite(held) ? std::clamp(held, 0.0, most) : 0.0;
  return record;
}

}  // namespace VOSSA_FILE
}  // namespace

domain::UnlockTarget AppModel::target(const blocking::Reach& reach) const {
  if (const auto* site = reach.target.asWebsite())
    return plan->unlockTarget(domain::Websites::normalizedHost(site->host));
  return domain::UnlockTarget::app(domain::AppID(reach.target.asApp()->identity.bundleID));
}

domain::PauseContext AppModel::pauseContext(const blocking::Reach& reach) const {
  return domain::PauseContext::make(*plan, target(reach), VOSSA_FILE::categoryOf(reach));
}

domain::CheckInOptions AppModel::checkInOptions(const blocking::Reach& reach, bool completed) const {
  return domain::CheckInOptions::make(pauseContext(reach), completed, *lastUnlockWindow);
}

void AppModel::stayOff(const blocking::Reach& reach, domain::StayedOffSource source) {
  executor_.assertMainThread();
  // A reach already ended (opened, or hidden by an earlier stay-off) takes no second outcome: a
  // late stay-off must not hide what the user has just opened, nor count twice.
  if (endedReaches_.contains(reach.id)) return;
  record(domain::ActivityEvent::stayedOff(source, env_.clocks->now()));
  if (settings->hideOnStayOff || reach.presentation.isTabPage()) {
    endedReaches_.insert(reach.id);
    env_.blocking->finish(reach, blocking::PauseOutcome::stayOff());
  }
}

void AppModel::open(const blocking::Reach& reach, domain::UnlockWindow window) {
  executor_.assertMainThread();
  // The pause page and the views both report choices, so the model checks what the pause offered:
  // a gentle moment, a target, and a reach that has not ended yet.
  if (endedReaches_.contains(reach.id)) return;
  domain::PauseContext context = pauseContext(reach);
  // The variant is the whole plan's strictness: one firm source anywhere allows no unlock.
  if (context.variant != domain::PauseContext::Variant::gentle || !context.target) return;

  domain::UnlockGrant grant(UUID(), *context.target, context.blockID, context.focusID, env_.clocks->now(), window);
  grants.value_.modify([&](std::vector<domain::UnlockGrant>& all) { all.push_back(grant); });
  env_.store->set(data::StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants(), *grants);
  lastUnlockWindow.value_.set(window);
  env_.store->set(data::StoredKey<domain::UnlockWindow>::lastUnlockWindow(), window);
  record(domain::ActivityEvent::unlock(grant));
  refresh();
  endedReaches_.insert(reach.id);
  env_.blocking->finish(reach, blocking::PauseOutcome::open(grant.end()));
}

void AppModel::recordBreath(const domain::BreathRecord& breath) {
  executor_.assertMainThread();
  record(domain::ActivityEvent::breath(VOSSA_FILE::withinSession(breath)));
}

void AppModel::setMood(std::optional<domain::Mood> mood, const domain::BreathRecord& breath) {
  executor_.assertMainThread();
  // Held within the session as recordBreath keeps it, so the rewrite never brings back a figure
  // that recording refused.
  domain::BreathRecord marked = VOSSA_FILE::withinSession(breath);
  marked.mood = mood;
  env_.store->updateBreath(marked);
  events.value_.modify([&](std::vector<domain::ActivityEvent>& all) {
    for (domain::ActivityEvent& event : all) {
      const auto* kept = event.as<domain::ActivityEvent::Breath>();
      if (kept && kept->record.id == marked.id) event = domain::ActivityEvent::breath(marked);
    }
  });
  changed.emit();
}

bool AppModel::captionsOn() const {
  switch (settings->captions) {
    case CaptionsSetting::always: return true;
    case CaptionsSetting::off: return false;
    case CaptionsSetting::whenNoHeadphones:
      return env_.isSeeded || !breathing::AudioRoute::headphonesConnected(env_.audioRoute.get());
  }
  return true;
}

}  // namespace vossa::appcore
