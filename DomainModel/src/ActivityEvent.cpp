#include <DomainModel/ActivityEvent.h>

#include <Foundation/Text.h>

#include <array>
#include <string_view>

namespace vossa::domain {

namespace activityevent_detail {

// The case names, in the order of ActivityEvent::Value's alternatives.
constexpr std::array<std::string_view, 7> caseNames{
    "reachedFor", "stayedOff", "breath", "unlock", "endedEarly", "emergencyExit", "ultraHardBypassed",
};

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

void combine(std::size_t& seed, std::size_t v) { seed ^= v + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); }

}  // namespace activityevent_detail

bool ActivityEvent::EndedEarly::operator==(const EndedEarly& o) const {
  return at == o.at && text::canonicallyEqual(name, o.name);
}

bool ActivityEvent::EmergencyExitCase::operator==(const EmergencyExitCase& o) const {
  return at == o.at && text::canonicallyEqual(name, o.name);
}

Date ActivityEvent::date() const {
  return std::visit(activityevent_detail::Overloaded{
                        [](const Breath& b) { return b.record.startedAt; },
                        [](const Unlock& u) { return u.grant.start; },
                        [](const auto& payload) { return payload.at; },
                    },
                    value_);
}

ActivityEvent ActivityEvent::fromJSON(const json::Decoder& d) {
  using activityevent_detail::caseNames;
  // Only members named after a case count; exactly one of them must be there.
  std::size_t found = 0;
  int count = 0;
  for (const auto& key : d.keys()) {
    for (std::size_t i = 0; i < caseNames.size(); ++i) {
      if (key == caseNames[i]) {
        found = i;
        ++count;
      }
    }
  }
  if (count != 1) d.fail("Invalid number of keys found, expected one.");
  json::Decoder inner = d[caseNames[found]];
  switch (found) {
    case 0: {
      auto target = inner.decodeIfPresent<UnlockTarget>("target");
      return ReachedFor{std::move(target), inner.decode<Date>("at")};
    }
    case 1: {
      auto source = inner.decode<StayedOffSource>("source");
      return StayedOff{source, inner.decode<Date>("at")};
    }
    case 2: return Breath{inner.decode<BreathRecord>("_0")};
    case 3: return Unlock{inner.decode<UnlockGrant>("_0")};
    case 4: {
      auto name = inner.decode<std::string>("name");
      return EndedEarly{std::move(name), inner.decode<Date>("at")};
    }
    case 5: {
      auto name = inner.decode<std::string>("name");
      return EmergencyExitCase{std::move(name), inner.decode<Date>("at")};
    }
    default: return UltraHardBypassed{inner.decode<Date>("at")};
  }
}

void ActivityEvent::toJSON(json::Encoder& e) const {
  e.encodeWith(activityevent_detail::caseNames[value_.index()], [&](json::Encoder& inner) {
    std::visit(activityevent_detail::Overloaded{
                   [&](const ReachedFor& r) {
                     inner.encodeIfPresent("target", r.target);
                     inner.encode("at", r.at);
                   },
                   [&](const StayedOff& s) {
                     inner.encode("source", s.source);
                     inner.encode("at", s.at);
                   },
                   [&](const Breath& b) { inner.encode("_0", b.record); },
                   [&](const Unlock& u) { inner.encode("_0", u.grant); },
                   [&](const EndedEarly& x) {
                     inner.encode("name", x.name);
                     inner.encode("at", x.at);
                   },
                   [&](const EmergencyExitCase& x) {
                     inner.encode("name", x.name);
                     inner.encode("at", x.at);
                   },
                   [&](const UltraHardBypassed& u) { inner.encode("at", u.at); },
               },
               value_);
  });
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::ActivityEvent>::operator()(const vossa::domain::ActivityEvent& e) const noexcept {
  using namespace vossa::domain;
  using activityevent_detail::combine;
  using Event = ActivityEvent;
  std::hash<vossa::Date> date;
  auto name = [](const std::string& n) { return std::hash<std::string>{}(vossa::text::nfc(n)); };
  std::size_t seed = std::hash<std::size_t>{}(e.value().index());
  std::visit(activityevent_detail::Overloaded{
                 [&](const Event::ReachedFor& r) {
                   combine(seed, r.target.has_value());
                   if (r.target) combine(seed, std::hash<UnlockTarget>{}(*r.target));
                   combine(seed, date(r.at));
                 },
                 [&](const Event::StayedOff& s) {
                   combine(seed, static_cast<std::size_t>(s.source));
                   combine(seed, date(s.at));
                 },
                 [&](const Event::Breath& b) { combine(seed, std::hash<BreathRecord>{}(b.record)); },
                 [&](const Event::Unlock& u) { combine(seed, std::hash<UnlockGrant>{}(u.grant)); },
                 [&](const Event::EndedEarly& x) {
                   combine(seed, name(x.name));
                   combine(seed, date(x.at));
                 },
                 [&](const Event::EmergencyExitCase& x) {
                   combine(seed, name(x.name));
                   combine(seed, date(x.at));
                 },
                 [&](const Event::UltraHardBypassed& u) { combine(seed, date(u.at)); },
             },
             e.value());
  return seed;
}
