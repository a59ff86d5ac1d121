#pragma once
// The small rules asked before an Ultra Hard or firm commitment is loosened.
//
// UltraHardPolicy: whether a Block is held now by a running Ultra Hard run; whether Ultra Hard mode
// may be turned off now, and if so the pending turn-off 24 hours later on both clocks; whether a
// schedule's daily window is short enough for Ultra Hard mode; whether a list edit needs the
// user's confirmation because an Ultra Hard Block uses the list.
//
// EndEarly: the breath before a firm commitment is ended early, for which strictness ending early
// is offered, the record that keeps a Block's occurrence ended, and the answer after the breath.
//
// Everything here is a pure function of its arguments. TurnOff and AfterBreath have no JSON form.
//
// Names: isHeld(_:at:runs:endedOccurrences:) is isHeld(block, moment, runs, endedOccurrences);
// turnOff(_:at:calendar:runs:endedOccurrences:) is turnOff(block, moment, calendar, runs,
// endedOccurrences); needsSafetyCheck(listBefore:listAfter:blocks:at:) is
// needsSafetyCheck(listBefore, listAfter, blocks, moment); EndEarly.isOffered(for:) is
// isOffered(strictness); endedOccurrence(for:at:) is endedOccurrence(source, date);
// afterBreath(completed:) is afterBreath(completed). TurnOff's case `scheduled` holds its
// PendingTurnOff in TurnOff::Scheduled.

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/EndedOccurrence.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/TrustedTime.h>
#include <DomainModel/UltraHardRun.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <optional>
#include <variant>
#include <vector>

namespace vossa::domain::UltraHardPolicy {

// The longest daily window that may run Ultra Hard, in seconds.
inline constexpr double maximumOccurrence = 86400;
// How long after the request a turn-off of Ultra Hard mode takes effect, on both clocks.
inline constexpr double turnOffDelay = 86400;

// The answer to a request to turn Ultra Hard mode off. Equal when the same case with equal
// pending turn-offs.
class TurnOff {
 public:
  // Accepted: in effect at the given instants.
  struct Scheduled {
    PendingTurnOff turnOff;
    bool operator==(const Scheduled&) const = default;
  };
  // Refused: the Block is running now.
  struct NotWhileActive {
    bool operator==(const NotWhileActive&) const = default;
  };
  using Value = std::variant<Scheduled, NotWhileActive>;

  TurnOff(Value value) : value_(value) {}
  static TurnOff scheduled(PendingTurnOff p) { return TurnOff(Scheduled{p}); }
  static TurnOff notWhileActive() { return TurnOff(NotWhileActive{}); }

  const Value& value() const { return value_; }
  // The pending turn-off when scheduled, nullptr when refused.
  const PendingTurnOff* asScheduled() const {
    const auto* s = std::get_if<Scheduled>(&value_);
    return s ? &s->turnOff : nullptr;
  }
  bool isNotWhileActive() const { return std::holds_alternative<NotWhileActive>(value_); }

  bool operator==(const TurnOff&) const = default;

 private:
  Value value_;
};

// Whether the schedule's daily window lasts at most maximumOccurrence: all day is 1440 minutes; a
// range lasts end - start minutes, plus 1440 unless that is at least 1 (so equal times are a full
// day). The weekdays play no part. Exact for any stored times.
bool canRun(const Schedule& schedule);

// Whether a run holds the Block at the moment's trusted instant: the Block is firm with its Ultra
// Hard flag set, no pending turn-off is in effect, and some run of this Block (not of a focus
// session) is active and belongs to an occurrence not ended early (an ended occurrence of the Block
// whose start lies less than 1.0 second from the run's). The switch, the schedule and the wall
// date play no part.
bool isHeld(const Block& block, const Moment& moment, const std::vector<UltraHardRun>& runs,
            const std::vector<EndedOccurrence>& endedOccurrences);

// notWhileActive when the Block is switched on and active now (an occurrence of its schedule
// contains the wall date, even one ended early, or a run holds it); otherwise scheduled at the
// moment plus turnOffDelay on both clocks. Mode and Ultra Hard flag are not looked at.
TurnOff turnOff(const Block& block, const Moment& moment, const Calendar& calendar,
                const std::vector<UltraHardRun>& runs, const std::vector<EndedOccurrence>& endedOccurrences);

// Whether the edit adds something to the list (listBefore.gainsItems(listAfter)) and some Block
// that names the edited list's id in its listIDs is firm, has its Ultra Hard flag set and no
// turn-off in effect at the moment (none pending, or one whose trusted instant is strictly later).
// Only listIDs count, not a Block's own apps or websites; the switch and the schedule play no part.
bool needsSafetyCheck(const AppList& listBefore, const AppList& listAfter, const std::vector<Block>& blocks,
                      const Moment& moment);

}  // namespace vossa::domain::UltraHardPolicy

namespace vossa::domain::EndEarly {

// The breath before ending a commitment early: a three-minute calm breath.
inline constexpr SessionKey breath{BreathStyle::calm, BreathLength::three};

// The outcome of that breath.
enum class AfterBreath {
  confirm,    // the user may now end the commitment
  cancelled,  // the breath was not completed; nothing ends
};

// Only a firm commitment is ended early this way: a gentle one is simply turned off, an Ultra Hard
// one ends early only through an emergency exit.
constexpr bool isOffered(Strictness strictness) { return strictness == Strictness::firm; }

// For a Block's source, the record that keeps its occurrence ended: the Block's id, the source's
// occurrence start and the date of the ending. None for a focus session or the Focus filter.
std::optional<EndedOccurrence> endedOccurrence(const ActiveSource& source, Date date);

constexpr AfterBreath afterBreath(bool completed) {
  return completed ? AfterBreath::confirm : AfterBreath::cancelled;
}

}  // namespace vossa::domain::EndEarly
