/*
 * Keeps a monthly allowance of emergency exits that turning the clock back cannot refill. The
 * ledger holds the dates of past exits and the latest time it has seen, and its month calculations
 * go through clock(), which never returns a time before that. use() checks the allowance, then
 * lets notice() move the clock on and prune, then records the exit. merged() joins two ledgers
 * without counting shared exits twice.
 */
#include <DomainModel/EmergencyExit.h>

#include <algorithm>
#include <iterator>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

std::optional<DateInterval> emergencyExitMonth(Date date, const Calendar& calendar) {
  return calendar.dateInterval(Calendar::Component::month, date);
}

}  // namespace VOSSA_FILE
}  // namespace

Date EmergencyExitLedger::clock(Date now) const {
  // With latestSeen on 3 May and now on 28 April, the result is 3 May, so the count stays with
  // May.
  if (latestSeen && now < *latestSeen) return *latestSeen;
  return now;
}

void EmergencyExitLedger::notice(Date now, const Calendar& calendar) {
  const Date c = clock(now);
  latestSeen = c;
  const auto month = VOSSA_FILE::emergencyExitMonth(c, calendar);
  const Date keepFrom = month ? month->start() : c;
  // Exits from before the current month no longer affect the count, so dropping them keeps the
  // ledger short.
  std::erase_if(used, [&](Date d) { return d < keepFrom; });
}

std::size_t EmergencyExitLedger::usedThisMonth(Date now, const Calendar& calendar) const {
  const auto month = VOSSA_FILE::emergencyExitMonth(clock(now), calendar);
  // When the calendar gives no month, all recorded exits count, which errs towards fewer
  // remaining.
  if (!month) return used.size();
  return static_cast<std::size_t>(std::count_if(used.begin(), used.end(), [&](Date d) { return month->contains(d); }));
}

int EmergencyExitLedger::remaining(Date now, const Calendar& calendar) const {
  const std::size_t n = usedThisMonth(now, calendar);
  // A merge can leave more exits than perMonth, so the result is held at 0 instead of going
  // negative.
  return n >= static_cast<std::size_t>(perMonth) ? 0 : perMonth - static_cast<int>(n);
}

Date EmergencyExitLedger::nextReset(Date now, const Calendar& calendar) const {
  const Date c = clock(now);
  const auto month = VOSSA_FILE::emergencyExitMonth(c, calendar);
  return month ? month->end() : c;
}

bool EmergencyExitLedger::use(Date now, const Calendar& calendar) {
  // A refused exit returns before notice(), leaving the ledger unchanged.
  if (usedThisMonth(now, calendar) >= static_cast<std::size_t>(perMonth)) return false;
  notice(now, calendar);
  // notice() has just set latestSeen, so it holds a value here, and the exit is dated by the
  // ledger's clock instead of the raw now.
  used.push_back(*latestSeen);
  return true;
}

// Merging {a, a, b} with {a, c} gives {a, a, b, c}. The inputs are sorted copies because
// std::set_union requires order; the later latestSeen wins, so the merged clock does not run
// backwards.
EmergencyExitLedger EmergencyExitLedger::merged(const EmergencyExitLedger& other) const {
  std::vector<Date> mine = used, theirs = other.used;
  std::sort(mine.begin(), mine.end());
  std::sort(theirs.begin(), theirs.end());
  EmergencyExitLedger out;
  // A sorted multiset union: each date as often as the ledger that holds it most often.
  std::set_union(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(out.used));
  out.latestSeen = latestSeen;
  if (other.latestSeen && (!out.latestSeen || *out.latestSeen < *other.latestSeen)) out.latestSeen = other.latestSeen;
  return out;
}

EmergencyExitLedger EmergencyExitLedger::fromJSON(const json::Decoder& d) {
  EmergencyExitLedger out;
  out.used = d.decode<std::vector<Date>>("used");
  out.latestSeen = d.decodeIfPresent<Date>("latestSeen");
  return out;
}

void EmergencyExitLedger::toJSON(json::Encoder& e) const {
  e.encode("used", used);
  e.encodeIfPresent("latestSeen", latestSeen);
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::EmergencyExitLedger>::operator()(
    const vossa::domain::EmergencyExitLedger& l) const noexcept {
  std::hash<vossa::Date> h;
  std::size_t out = l.used.size();
  for (const auto& d : l.used) out = out * 1000003u ^ h(d);
  // The added 1 keeps a date whose hash is 0 distinct from a missing one.
  return out * 1000003u ^ (l.latestSeen ? h(*l.latestSeen) + 1 : 0);
}
