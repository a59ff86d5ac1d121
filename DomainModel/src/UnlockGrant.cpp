#include <DomainModel/UnlockGrant.h>
#include <DomainModel/Websites.h>

#include <algorithm>

namespace vossa::domain {

namespace unlockgrant_detail {

std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

std::size_t hashOptionalID(const std::optional<UUID>& id) {
  return id ? combine(1, std::hash<UUID>{}(*id)) : 0;
}

}  // namespace unlockgrant_detail

bool UnlockTarget::opens(const AppID& app) const {
  const App* a = asApp();
  return a != nullptr && a->app == app;
}

bool UnlockTarget::opens(std::string_view host) const {
  const Website* w = asWebsite();
  return w != nullptr && Websites::covers(w->domain, host);
}

std::strong_ordering UnlockTarget::operator<=>(const UnlockTarget& o) const {
  if (value_.index() != o.value_.index()) return value_.index() <=> o.value_.index();
  if (const App* a = asApp()) return a->app <=> o.asApp()->app;
  return asWebsite()->domain <=> o.asWebsite()->domain;
}

UnlockTarget UnlockTarget::fromJSON(const json::Decoder& d) {
  // Only the two case names count; any other member is ignored.
  int cases = 0;
  bool sawApp = false;
  for (const auto& key : d.keys()) {
    if (key == "app") {
      ++cases;
      sawApp = true;
    } else if (key == "website") {
      ++cases;
    }
  }
  if (cases != 1) d.fail("Invalid number of keys found, expected one.");
  if (sawApp) return app(d["app"].decode<AppID>("_0"));
  return website(d["website"].decode<std::string>("_0"));
}

void UnlockTarget::toJSON(json::Encoder& e) const {
  if (const App* a = asApp()) {
    e.encodeWith("app", [a](json::Encoder& payload) { payload.encode("_0", a->app); });
  } else {
    const Website* w = asWebsite();
    e.encodeWith("website", [w](json::Encoder& payload) { payload.encode("_0", w->domain); });
  }
}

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
  using vossa::domain::unlockgrant_detail::combine;
  if (const auto* a = t.asApp()) return combine(0, std::hash<std::string>{}(a->app.key()));
  return combine(1, std::hash<std::string>{}(t.asWebsite()->domain));
}

std::size_t std::hash<vossa::domain::UnlockGrant>::operator()(const vossa::domain::UnlockGrant& g) const noexcept {
  using namespace vossa::domain::unlockgrant_detail;
  std::size_t h = std::hash<vossa::UUID>{}(g.id);
  h = combine(h, std::hash<vossa::domain::UnlockTarget>{}(g.target));
  h = combine(h, hashOptionalID(g.blockID));
  h = combine(h, hashOptionalID(g.focusID));
  h = combine(h, std::hash<vossa::Date>{}(g.start));
  return combine(h, static_cast<std::size_t>(g.window));
}
