/*
 * Builds and reads the small values that blocking works with, delivers health changes, and hashes
 * the values for unordered containers. Several of them wrap a variant: an accessor tests which
 * alternative is held and gives an empty optional for the others, and the hashes go through the
 * same accessors. A policy is kept as a raw pointer next to a weak reference to its lifetime, and
 * both are replaced together.
 */
#include <VossaBlocking/AppIdentity.h>
#include <VossaBlocking/BlockDecision.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/BlockingService.h>
#include <VossaBlocking/Reach.h>

#include <Foundation/Hash.h>

namespace vossa::blocking {

std::optional<AppIdentity> AppIdentity::from(const platform::RunningApp& app) {
  // An app without a bundle identifier gets no identity, since the name falls back on it below.
  if (!app.bundleIdentifier || app.bundleIdentifier->empty()) return std::nullopt;
  AppIdentity identity;
  identity.bundleID = *app.bundleIdentifier;
  identity.name = app.localizedName && !app.localizedName->empty() ? *app.localizedName : *app.bundleIdentifier;
  identity.pid = app.pid;
  identity.category = app.category;
  return identity;
}

const std::string& ReachTarget::displayName() const {
  if (const App* a = asApp()) return a->identity.name;
  // std::get throws if the variant does not hold a Website, so a third kind of target needs its
  // own branch here.
  return std::get<Website>(value_).host;
}

std::optional<RoomReason> Reach::Presentation::roomReason() const {
  if (const auto* room = std::get_if<Room>(&value_)) return room->reason;
  return std::nullopt;
}

std::optional<Date> PauseOutcome::openUntil() const {
  if (const auto* open = std::get_if<Open>(&value_)) return open->until;
  return std::nullopt;
}

const std::string& BlockDecision::line(Resting situation) const {
  if (situation == Resting::begun && begunLine) return *begunLine;
  return restingLine;
}

// Falls back separately from line(): with begunLine set and begunDetail empty, a begun situation
// shows the begun line with the resting detail.
const std::optional<std::string>& BlockDecision::detail(Resting situation) const {
  if (situation == Resting::begun && begunDetail) return begunDetail;
  return restingDetail;
}

void BlockingService::setPolicy(BlockingPolicy* policy) {
  policy_ = policy;
  // The weak pointer does not keep the policy alive; a null policy leaves it expired.
  policyLifetime_ = policy ? policy->lifetime() : std::weak_ptr<const void>();
}

void BlockingService::updateHealth(BlockingHealth health) {
  // Equal health stops here, so the callback runs only on a change. The new value is stored first,
  // so a nested call compares against it.
  if (health == health_) return;
  health_ = std::move(health);
  // A copy: the callback may replace itself, or change the health again.
  if (auto callback = onHealthChange) {
    BlockingHealth current = health_;
    callback(current);
  }
}

}  // namespace vossa::blocking

using namespace vossa::blocking;
using vossa::hashCombine;
using vossa::hashValues;

std::size_t std::hash<AppIdentity>::operator()(const AppIdentity& a) const {
  return hashValues(a.bundleID, a.name, a.pid, a.category);
}

std::size_t std::hash<ReachTarget>::operator()(const ReachTarget& t) const {
  std::size_t seed = 0;
  // The index goes in first, so the kind of target counts as well as its fields.
  hashCombine(seed, t.value().index());
  if (const auto* app = t.asApp()) {
    hashCombine(seed, app->identity);
  } else {
    const auto& site = *t.asWebsite();
    hashCombine(seed, site.host);
    hashCombine(seed, site.browser);
  }
  return seed;
}

std::size_t std::hash<Reach::Presentation>::operator()(const Reach::Presentation& p) const {
  std::size_t seed = 0;
  hashCombine(seed, p.value().index());
  // Only a Room adds a reason; other presentations are hashed by their index alone.
  if (auto reason = p.roomReason()) hashCombine(seed, *reason);
  return seed;
}

std::size_t std::hash<Reach>::operator()(const Reach& r) const {
  return hashValues(r.id, r.target, r.presentation, r.at);
}

std::size_t std::hash<PauseOutcome>::operator()(const PauseOutcome& o) const {
  std::size_t seed = 0;
  hashCombine(seed, o.value().index());
  if (auto until = o.openUntil()) hashCombine(seed, *until);
  return seed;
}

std::size_t std::hash<BlockDecision>::operator()(const BlockDecision& d) const {
  return hashValues(d.restingLine, d.restingDetail, d.begunLine, d.begunDetail);
}

std::size_t std::hash<BrowserCoverage>::operator()(const BrowserCoverage& c) const {
  return hashValues(c.browser, c.state);
}
