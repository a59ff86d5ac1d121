/*
 * Compares, dates, hashes and converts events that are each one of seven alternatives of a
 * variant. The alternative's index holds the parts together: writing picks the case name by that
 * index, and both readers turn a name back into it and switch on it. Reading has two paths, one
 * that looks keys up through a decoder and one that takes them from a cursor in ascending order.
 * Equality and hashing both treat names by canonical equivalence, so they must change together.
 */
#include <DomainModel/ActivityEvent.h>

#include <Foundation/Hash.h>
#include <Foundation/Overloaded.h>
#include <Foundation/Text.h>

#include <array>
#include <string_view>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

// The case names, in the order of ActivityEvent::Value's alternatives.
constexpr std::array<std::string_view, 7> caseNames{
    "reachedFor", "stayedOff", "breath", "unlock", "endedEarly", "emergencyExit", "ultraHardBypassed",
};

}  // namespace VOSSA_FILE
}  // namespace

// An "é" stored as one code point equals an "e" followed by a combining accent. The hash below
// normalises the name for the same reason, so that equal events hash alike.
bool ActivityEvent::EndedEarly::operator==(const EndedEarly& o) const {
  return at == o.at && text::canonicallyEqual(name, o.name);
}

bool ActivityEvent::EmergencyExitCase::operator==(const EmergencyExitCase& o) const {
  return at == o.at && text::canonicallyEqual(name, o.name);
}

// Breath and Unlock have no `at` of their own and take the date from their record or grant. The
// generic lambda serves the other cases, so a new alternative without an `at` member does not
// compile until it gets its own lambda here.
Date ActivityEvent::date() const {
  return std::visit(Overloaded{
                        [](const Breath& b) { return b.record.startedAt; },
                        [](const Unlock& u) { return u.grant.start; },
                        [](const auto& payload) { return payload.at; },
                    },
                    value_);
}

ActivityEvent ActivityEvent::fromJSON(const json::Decoder& d) {
  // `found` is the position in caseNames, so the numbers below follow that array: "breath" stands
  // third and is case 2. Reordering the names means renumbering both switches and the variant.
  auto [found, name, inner] = d.oneCase(VOSSA_FILE::caseNames);
  switch (found) {
    case 0: {
      // The target may be absent; the event is then made without one.
      auto target = inner.decodeIfPresent<UnlockTarget>("target");
      return ReachedFor{std::move(target), inner.decode<Date>("at")};
    }
    case 1: {
      auto source = inner.decode<StayedOffSource>("source");
      return StayedOff{source, inner.decode<Date>("at")};
    }
    case 2: return Breath{inner.decode<BreathRecord>(json::payloadKey)};
    case 3: return Unlock{inner.decode<UnlockGrant>(json::payloadKey)};
    case 4: {
      // This is the name stored in the event; it hides the case name bound above.
      auto name = inner.decode<std::string>("name");
      return EndedEarly{std::move(name), inner.decode<Date>("at")};
    }
    case 5: {
      auto name = inner.decode<std::string>("name");
      return EmergencyExitCase{std::move(name), inner.decode<Date>("at")};
    }
    // Index 6, the last name, lands here. A name added to the array needs a case of its own, or it
    // would be read as UltraHardBypassed.
    default: return UltraHardBypassed{inner.decode<Date>("at")};
  }
}

// The plain form has the keys of each case in ascending order.
ActivityEvent ActivityEvent::fromPlainJSON(json::PlainCursor& c) {
  const std::size_t found = c.oneCase(VOSSA_FILE::caseNames);
  c.open();
  // The lambda lets every case return its own type as an event, while the closing calls after it
  // still run for whichever case was read.
  auto event = [&]() -> ActivityEvent {
    switch (found) {
      case 0: {
        // `at` sorts before "target" but is the second field. Braces evaluate from left to right,
        // so it has to be read into a local first; the cases below do the same for "source" and
        // "name".
        auto at = c.read<Date>("at");
        return ReachedFor{c.readIfPresent<UnlockTarget>("target"), at};
      }
      case 1: {
        auto at = c.read<Date>("at");
        return StayedOff{c.read<StayedOffSource>("source"), at};
      }
      case 2: return Breath{c.read<BreathRecord>(json::payloadKey)};
      case 3: return Unlock{c.read<UnlockGrant>(json::payloadKey)};
      case 4: {
        auto at = c.read<Date>("at");
        return EndedEarly{c.read<std::string>("name"), at};
      }
      case 5: {
        auto at = c.read<Date>("at");
        return EmergencyExitCase{c.read<std::string>("name"), at};
      }
      default: return UltraHardBypassed{c.read<Date>("at")};
    }
  }();
  // Two levels end here: the payload opened above, and the object around it that holds the case
  // name.
  c.close();
  c.close();
  return event;
}

void ActivityEvent::toJSON(json::Encoder& e) const {
  // This needs caseNames and the variant's alternatives in the same order; otherwise an event
  // would be written under another case's name.
  const std::string_view name = VOSSA_FILE::caseNames[value_.index()];
  auto fields = [&](auto&& body) { e.encodeWith(name, body); };
  std::visit(Overloaded{
                 [&](const ReachedFor& r) {
                   fields([&](json::Encoder& inner) {
                     inner.encodeIfPresent("target", r.target);
                     inner.encode("at", r.at);
                   });
                 },
                 [&](const StayedOff& s) {
                   fields([&](json::Encoder& inner) {
                     inner.encode("source", s.source);
                     inner.encode("at", s.at);
                   });
                 },
                 [&](const Breath& b) { e.encodeCase(name, b.record); },
                 [&](const Unlock& u) { e.encodeCase(name, u.grant); },
                 [&](const EndedEarly& x) {
                   fields([&](json::Encoder& inner) {
                     inner.encode("name", x.name);
                     inner.encode("at", x.at);
                   });
                 },
                 [&](const EmergencyExitCase& x) {
                   fields([&](json::Encoder& inner) {
                     inner.encode("name", x.name);
                     inner.encode("at", x.at);
                   });
                 },
                 [&](const UltraHardBypassed& u) { fields([&](json::Encoder& inner) { inner.encode("at", u.at); }); },
             },
             value_);
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::ActivityEvent>::operator()(const vossa::domain::ActivityEvent& e) const noexcept {
  using namespace vossa::domain;
  using vossa::hashCombine;
  using Event = ActivityEvent;
  // Starting from the index keeps cases with the same fields apart: an EndedEarly and an
  // EmergencyExitCase with equal name and date begin from different seeds.
  std::size_t seed = vossa::hashOf(e.value().index());
  std::visit(vossa::Overloaded{
                 [&](const Event::ReachedFor& r) { hashCombine(seed, r.target, r.at); },
                 [&](const Event::StayedOff& s) { hashCombine(seed, s.source, s.at); },
                 [&](const Event::Breath& b) { hashCombine(seed, b.record); },
                 [&](const Event::Unlock& u) { hashCombine(seed, u.grant); },
                 [&](const Event::EndedEarly& x) { hashCombine(seed, vossa::text::nfc(x.name), x.at); },
                 [&](const Event::EmergencyExitCase& x) { hashCombine(seed, vossa::text::nfc(x.name), x.at); },
                 [&](const Event::UltraHardBypassed& u) { hashCombine(seed, u.at); },
             },
             e.value());
  return seed;
}
