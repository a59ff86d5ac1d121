#pragma once
// Emergency exits: an exit ends a running Ultra Hard source at once, two per calendar month.
//
// EmergencyExitLedger remembers when exits were taken and the latest date it has seen, and counts
// against a clock that is never wound back: every operation reckons with the later of the date it
// is given and latestSeen (the ledger clock date) and with that date's calendar month. So setting
// the computer's clock back returns no spent exit (an exit is then recorded at latestSeen, and the
// month of latestSeen keeps counting); setting it forward into a later month moves latestSeen there
// for good and the earlier month's exits are pruned by the next notice.
//
// EmergencyExit holds the breath offered before an exit and the reading of its outcome.
//
// JSON of the ledger: {"used": [<date>...], "latestSeen": <date>}; "used" is required,
// "latestSeen" is left out when absent (missing or null reads as absent), other keys are ignored.
// The app model keeps it in the secure store under the account "emergencyExitLedger".
//
// Names: init(used:latestSeen:) is EmergencyExitLedger{used, latestSeen}; notice(_:calendar:) is
// notice(date, calendar); usedThisMonth(at:calendar:), remaining(at:calendar:),
// nextReset(at:calendar:) and use(at:calendar:) take (date, calendar);
// EmergencyExit.afterBreath(completed:) is afterBreath(completed).

#include <DomainModel/Breathing.h>
#include <DomainModel/UltraHardPolicy.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/JSON.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace vossa::domain {

struct EmergencyExitLedger {
  // The allowance: exits per calendar month.
  static constexpr int perMonth = 2;

  std::vector<Date> used;         // when each exit was taken, in the order taken
  std::optional<Date> latestSeen;  // the latest date noticed; only moves forward

  // The later of the date and latestSeen; the date itself when latestSeen is absent.
  Date clock(Date now) const;

  // Moves latestSeen to the ledger clock date of `now` and removes every used date earlier than the
  // start of that date's month (later ones stay, also those past the month's end), keeping the
  // order of the rest. Without a month interval from the calendar, the dates earlier than the ledger
  // clock date are removed.
  void notice(Date now, const Calendar& calendar);

  // The used dates inside the month of the ledger clock date (start inclusive, end exclusive); all
  // of them without a month interval from the calendar. The ledger is not changed.
  std::size_t usedThisMonth(Date now, const Calendar& calendar) const;
  // perMonth less usedThisMonth, at least 0.
  int remaining(Date now, const Calendar& calendar) const;
  // The end of the ledger clock date's month (the next month's start); the ledger clock date itself
  // without a month interval from the calendar.
  Date nextReset(Date now, const Calendar& calendar) const;

  // Spends an exit when fewer than perMonth were used this month: notices `now`, records the
  // ledger clock date and gives true. Otherwise gives false and changes nothing.
  bool use(Date now, const Calendar& calendar);

  // This ledger and another, as one: every used date that either holds, in ascending order (a date
  // that one of them holds several times is kept as often as the one that holds it most often, so
  // two exits recorded at the same instant are never collapsed into one), and the later latestSeen.
  // The secure store writes this after a write that followed a read it could not make.
  EmergencyExitLedger merged(const EmergencyExitLedger& other) const;

  // used element by element in order, and latestSeen.
  bool operator==(const EmergencyExitLedger&) const = default;

  static EmergencyExitLedger fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

namespace EmergencyExit {

// The breath offered before an emergency exit: a one-minute calm breath.
inline constexpr SessionKey breath{BreathStyle::calm, BreathLength::one};

// confirm when the breath was completed, cancelled when it was not, as EndEarly::afterBreath.
constexpr EndEarly::AfterBreath afterBreath(bool completed) { return EndEarly::afterBreath(completed); }

}  // namespace EmergencyExit

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::EmergencyExitLedger> {
  std::size_t operator()(const vossa::domain::EmergencyExitLedger& l) const noexcept;
};
