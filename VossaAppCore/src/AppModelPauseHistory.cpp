// What the pause screen asks of the past: the breath length last breathed in a pause, and whether
// an unlock of the reached target has just run out. Both read the activity log, where an unlock
// stays after the pass has dropped its grant.
#include <VossaAppCore/AppModel.h>

#include <DomainModel/Websites.h>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

// For this long after its end an unlock counts as just ended.
constexpr TimeInterval justEnded = 300;

// Whether two targets name the same thing: websites by their normalised domain, apps by key.
bool sameTarget(const domain::UnlockTarget& a, const domain::UnlockTarget& b) {
  const auto* siteA = a.asWebsite();
  const auto* siteB = b.asWebsite();
  if (siteA && siteB)
    return domain::Websites::normalizedHost(siteA->domain) == domain::Websites::normalizedHost(siteB->domain);
  const auto* appA = a.asApp();
  const auto* appB = b.asApp();
  return appA && appB && appA->app == appB->app;
}

const domain::BreathRecord* pauseBreath(const domain::ActivityEvent& event) {
  const auto* breath = event.as<domain::ActivityEvent::Breath>();
  return breath && breath->record.entry == domain::BreathEntry::pause ? &breath->record : nullptr;
}

}  // namespace VOSSA_FILE
}  // namespace

domain::BreathLength AppModel::lastPauseLength() const {
  const domain::BreathRecord* latest = nullptr;
  for (const domain::ActivityEvent& event : *events) {
    const domain::BreathRecord* breath = VOSSA_FILE::pauseBreath(event);
    // Strictly later only: on equal starts the earlier event stays.
    if (breath && (!latest || breath->startedAt > latest->startedAt)) latest = breath;
  }
  return latest ? latest->session.length : domain::BreathLength::one;
}

std::optional<domain::UnlockGrant> AppModel::unlockJustEnded(const blocking::Reach& reach) const {
  domain::UnlockTarget wanted = target(reach);
  Date now = env_.clocks->now();

  const domain::UnlockGrant* latest = nullptr;
  for (const domain::ActivityEvent& event : *events) {
    const auto* unlock = event.as<domain::ActivityEvent::Unlock>();
    if (!unlock || !VOSSA_FILE::sameTarget(unlock->grant.target, wanted)) continue;
    if (!latest || unlock->grant.start > latest->start) latest = &unlock->grant;
  }
  if (!latest) return std::nullopt;

  Date end = latest->end();
  if (!(end <= now && now - end <= VOSSA_FILE::justEnded)) return std::nullopt;

  int reaches = 0;
  for (const domain::ActivityEvent& event : *events) {
    if (!(event.date() >= end)) continue;
    if (event.as<domain::ActivityEvent::StayedOff>() || VOSSA_FILE::pauseBreath(event)) return std::nullopt;
    const auto* reached = event.as<domain::ActivityEvent::ReachedFor>();
    if (reached && reached->target && VOSSA_FILE::sameTarget(*reached->target, wanted)) ++reaches;
  }
  if (reaches > 1) return std::nullopt;
  return *latest;
}

}  // namespace vossa::appcore
