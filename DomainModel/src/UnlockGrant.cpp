/*
 * Defines what an unlock opens, an app or a website, and the grant that opens it for a window of
 * time. Both types have two readers: fromJSON looks members up by key, while fromPlainJSON walks
 * the text in order. toJSON writes the form that both accept.
 */
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/Websites.h>

#include <Foundation/Hash.h>

#include <algorithm>
#include <array>

namespace vossa::domain {

bool UnlockTarget::opens(const AppID& app) const {
  const App* a = asApp();
  return a != nullptr && a->app == app;
}

// Goes through covers, so a grant for a domain opens its subdomains too.
bool UnlockTarget::opens(std::string_view host) const {
  const Website* w = asWebsite();
  return w != nullptr && Websites::covers(w->domain, host);
}

// Kinds are ordered first. Past that check both sides hold the same kind, which is what makes the
// pointers taken from o valid to follow.
std::strong_ordering UnlockTarget::operator<=>(const UnlockTarget& o) const {
  if (value_.index() != o.value_.index()) return value_.index() <=> o.value_.index();
  if (const App* a = asApp()) return a->app <=> o.asApp()->app;
  return asWebsite()->domain <=> o.asWebsite()->domain;
}

UnlockTarget UnlockTarget::fromJSON(const json::Decoder& d) {
  auto [found, name, payload] = d.oneCase({"app", "website"});
  if (found == 0) return app(payload.decode<AppID>(json::payloadKey));
  return website(payload.decode<std::string>(json::payloadKey));
}

UnlockTarget UnlockTarget::fromPlainJSON(json::PlainCursor& c) {
  static constexpr std::array<std::string_view, 2> caseNames{"app", "website"};
  const std::size_t found = c.oneCase(caseNames);
  c.open();
  UnlockTarget target =
      found == 0 ? app(c.read<AppID>(json::payloadKey)) : website(c.read<std::string>(json::payloadKey));
  // Two objects are open at this point: the payload, closed first, and the one around it that
  // holds the case key.
  c.close();
  c.close();
  return target;
}

void UnlockTarget::toJSON(json::Encoder& e) const {
  if (const App* a = asApp()) {
    e.encodeCase("app", a->app);
  } else {
    e.encodeCase("website", asWebsite()->domain);
  }
}

// Stays at 0 once the grant has ended instead of going negative.
TimeInterval UnlockGrant::remaining(Date date) const { return std::max(0.0, end() - date); }

UnlockGrant UnlockGrant::fromJSON(const json::Decoder& d) {
  auto id = d.decode<UUID>("id");
  auto target = d.decode<UnlockTarget>("target");
  auto blockID = d.decodeIfPresent<UUID>("blockID");
  auto focusID = d.decodeIfPresent<UUID>("focusID");
  auto start = d.decode<Date>("start");
  auto window = d.decode<UnlockWindow>("window");
  return UnlockGrant(id, std::move(target), blockID, focusID, start, window);
}

// The plain form has the keys in ascending order.
UnlockGrant UnlockGrant::fromPlainJSON(json::PlainCursor& c) {
  // These reads cannot be rearranged to follow the constructor, as the cursor does not accept
  // members out of order.
  c.open();
  auto blockID = c.readIfPresent<UUID>("blockID");
  auto focusID = c.readIfPresent<UUID>("focusID");
  auto id = c.read<UUID>("id");
  auto start = c.read<Date>("start");
  auto target = c.read<UnlockTarget>("target");
  auto window = c.read<UnlockWindow>("window");
  c.close();
  return UnlockGrant(id, std::move(target), blockID, focusID, start, window);
}

void UnlockGrant::toJSON(json::Encoder& e) const {
  e.encode("id", id);
  e.encode("target", target);
  e.encodeIfPresent("blockID", blockID);
  e.encodeIfPresent("focusID", focusID);
  e.encode("start", start);
  e.encode("window", window);
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::UnlockTarget>::operator()(const vossa::domain::UnlockTarget& t) const noexcept {
  // Hashes the key rather than the id as typed, since app ids that differ just in letter case are
  // equal and must hash alike. The leading 0 or 1 separates the kinds.
  if (const auto* a = t.asApp()) return vossa::hashValues(0, a->app.key());
  return vossa::hashValues(1, t.asWebsite()->domain);
}

std::size_t std::hash<vossa::domain::UnlockGrant>::operator()(const vossa::domain::UnlockGrant& g) const noexcept {
  return vossa::hashValues(g.id, g.target, g.blockID, g.focusID, g.start, g.window);
}
