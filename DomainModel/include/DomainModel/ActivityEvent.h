#pragma once
// One entry of the activity log: something the Today view, the insights and the recap count. A
// plain value; the app model makes events and the stores keep them, dated by date().
//
// The cases, in declaration order (the order hashing feeds first):
//   reachedFor          the user reached for something blocked (the target may be absent)
//   stayedOff           the user stayed off at a pause, from its picker or at the check-in
//   breath              a breathing session ended, completed or not; dated by its startedAt
//   unlock              the user opened something for a while; dated by the grant's start
//   endedEarly          the user ended a Block or focus session early (its display name then)
//   emergencyExit       the user used an emergency exit (the ended source's display name then)
//   ultraHardBypassed   an Ultra Hard commitment was found bypassed at launch
//
// JSON: {"<case>": {...}} with exactly one member named after a case (members with other names are
// not counted; none or several fail with "Invalid number of keys found, expected one."). Inner keys:
//   reachedFor          "target" (UnlockTarget, left out when absent; null reads as absent), "at"
//   stayedOff           "source" ("picker" or "checkIn"), "at"
//   breath, unlock      "_0" (the BreathRecord or the UnlockGrant)
//   endedEarly, emergencyExit   "name", "at"
//   ultraHardBypassed   "at"
// every key but "target" required, other inner keys ignored.
//
// Names are equal when canonically equivalent (same NFC form).
//
// The payload struct of the emergencyExit case is EmergencyExitCase, so that it does not shadow
// the EmergencyExit rules.

#include <DomainModel/BreathRecord.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/UnlockGrant.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vossa::domain {

// How the user stayed off: from the pause's first step without breathing, or at the check-in
// that follows a breath.
enum class StayedOffSource { picker, checkIn };

template <>
struct RawValues<StayedOffSource> {
  static constexpr std::string_view typeName = "StayedOffSource";
  static constexpr std::array<std::pair<StayedOffSource, std::string_view>, 2> table{{
      {StayedOffSource::picker, "picker"},
      {StayedOffSource::checkIn, "checkIn"},
  }};
};

class ActivityEvent {
 public:
  struct ReachedFor {
    std::optional<UnlockTarget> target;
    Date at;
    bool operator==(const ReachedFor&) const = default;
  };
  struct StayedOff {
    StayedOffSource source;
    Date at;
    bool operator==(const StayedOff&) const = default;
  };
  struct Breath {
    BreathRecord record;
    bool operator==(const Breath&) const = default;
  };
  struct Unlock {
    UnlockGrant grant;
    bool operator==(const Unlock&) const = default;
  };
  struct EndedEarly {
    std::string name;
    Date at;
    bool operator==(const EndedEarly& o) const;  // names by canonical equivalence
  };
  struct EmergencyExitCase {
    std::string name;
    Date at;
    bool operator==(const EmergencyExitCase& o) const;  // names by canonical equivalence
  };
  struct UltraHardBypassed {
    Date at;
    bool operator==(const UltraHardBypassed&) const = default;
  };
  using Value = std::variant<ReachedFor, StayedOff, Breath, Unlock, EndedEarly, EmergencyExitCase, UltraHardBypassed>;

  // From one case's payload: ActivityEvent e = ActivityEvent::UltraHardBypassed{at};
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, ActivityEvent>)
  ActivityEvent(Case&& payload) : value_(std::forward<Case>(payload)) {}  // NOLINT(google-explicit-constructor)

  static ActivityEvent reachedFor(std::optional<UnlockTarget> target, Date at) {
    return ReachedFor{std::move(target), at};
  }
  static ActivityEvent stayedOff(StayedOffSource source, Date at) { return StayedOff{source, at}; }
  static ActivityEvent breath(BreathRecord record) { return Breath{std::move(record)}; }
  static ActivityEvent unlock(UnlockGrant grant) { return Unlock{std::move(grant)}; }
  static ActivityEvent endedEarly(std::string name, Date at) { return EndedEarly{std::move(name), at}; }
  static ActivityEvent emergencyExit(std::string name, Date at) { return EmergencyExitCase{std::move(name), at}; }
  static ActivityEvent ultraHardBypassed(Date at) { return UltraHardBypassed{at}; }

  const Value& value() const { return value_; }
  // The payload when the event is of that case, else null: event.as<ActivityEvent::Breath>().
  template <class Case>
  const Case* as() const { return std::get_if<Case>(&value_); }

  // When it happened: `at`, the record's startedAt for a breath, the grant's start for an unlock.
  Date date() const;

  bool operator==(const ActivityEvent&) const = default;

  static ActivityEvent fromJSON(const json::Decoder& d);
  static ActivityEvent fromPlainJSON(json::PlainCursor& c);  // the same, from the plain form (PlainJSON.h)
  void toJSON(json::Encoder& e) const;

 private:
  Value value_;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::ActivityEvent> {
  std::size_t operator()(const vossa::domain::ActivityEvent& e) const noexcept;
};
