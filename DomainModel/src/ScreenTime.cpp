/*
 * Counts seconds of use per app and local day from a stream of events. record moves the cursor,
 * the time up to which use is settled, and advance credits the time since then to the app in
 * front, but only while running, awake and unlocked and within idleLimit after an input. credit
 * splits that time at midnight, and markDay enters days and drops old ones. The queries read days
 * as they stand, so settled gives a copy brought up to a given time where open time should count.
 */
#include <DomainModel/ScreenTime.h>

#include <Foundation/Hash.h>
#include <Foundation/Overloaded.h>

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

// Case names in declaration order; the index is the case's position in ScreenTimeEvent::Value.
constexpr std::array<std::string_view, 8> eventCaseNames = {"started", "stopped", "frontmost", "activity",
                                                            "slept",   "woke",    "locked",    "unlocked"};

template <class Payload>
Payload decodeAtOnly(const json::Decoder& inner) {
  return Payload{inner.decode<Date>("at")};
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- ScreenTimeEvent ---------------------------------------------------------------------------

Date ScreenTimeEvent::date() const {
  return std::visit([](const auto& payload) { return payload.at; }, value_);
}

ScreenTimeEvent ScreenTimeEvent::fromJSON(const json::Decoder& d) {
  auto [found, name, inner] = d.oneCase(VOSSA_FILE::eventCaseNames);
  using VOSSA_FILE::decodeAtOnly;
  // The numbers are positions in eventCaseNames, while toJSON picks the name by the variant's
  // index. These orders have to agree, or an event would be read back as another kind.
  switch (found) {
    case 0: return decodeAtOnly<Started>(inner);
    case 1: return decodeAtOnly<Stopped>(inner);
    case 2: {
      // A missing app is a valid state: no app is in front, and no seconds are credited until one
      // is.
      auto app = inner.decodeIfPresent<AppID>(json::payloadKey);
      return Frontmost{std::move(app), inner.decode<Date>("at")};
    }
    case 3: return Activity{inner.decode<Date>("lastInput"), inner.decode<Date>("at")};
    case 4: return decodeAtOnly<Slept>(inner);
    case 5: return decodeAtOnly<Woke>(inner);
    case 6: return decodeAtOnly<Locked>(inner);
    default: return decodeAtOnly<Unlocked>(inner);
  }
}

void ScreenTimeEvent::toJSON(json::Encoder& e) const {
  std::string_view name = VOSSA_FILE::eventCaseNames[value_.index()];
  e.encodeWith(name, [&](json::Encoder& inner) {
    std::visit(Overloaded{
                   [&](const Frontmost& f) {
                     inner.encodeIfPresent(json::payloadKey, f.app);
                     inner.encode("at", f.at);
                   },
                   [&](const Activity& a) {
                     inner.encode("lastInput", a.lastInput);
                     inner.encode("at", a.at);
                   },
                   [&](const auto& payload) { inner.encode("at", payload.at); },
               },
               value_);
  });
}

// ---- ScreenTime: events and counting -------------------------------------------------------------

void ScreenTime::record(const ScreenTimeEvent& event, const Calendar& calendar) {
  const Date t = event.date();
  if (cursor && t < *cursor) {
    // The clock went back: nothing before t is counted again.
    cursor = t;
    // Left in the future, the last input would open an idle window at a time not yet reached;
    // moved to t, the window starts now.
    if (lastInput && *lastInput > t) lastInput = t;
  }
  std::visit(Overloaded{
                 [&](const ScreenTimeEvent::Started&) {
                   isRunning = true;
                   isAwake = true;
                   isUnlocked = true;
                   // The app and input from an earlier run are forgotten, and the cursor jumps to
                   // t without an advance, so the gap between runs is not credited.
                   frontmost.reset();
                   lastInput.reset();
                   cursor = t;
                   markDay(LocalDay(t, calendar), calendar);
                 },
                 [&](const ScreenTimeEvent::Stopped&) {
                   // Time up to t is settled first, while isRunning still has its old value; the
                   // other way round, advance would drop it. The Frontmost, Slept and Locked cases
                   // keep the same order.
                   advance(t, std::nullopt, calendar);
                   isRunning = false;
                 },
                 [&](const ScreenTimeEvent::Frontmost& f) {
                   advance(t, std::nullopt, calendar);
                   frontmost = f.app;
                 },
                 [&](const ScreenTimeEvent::Activity& a) {
                   // An input can be reported after it happened, so advance gets the input's own
                   // time, at most t, and can credit use between it and the event.
                   Date input = std::min(a.lastInput, t);
                   advance(t, input, calendar);
                   lastInput = lastInput ? std::max(*lastInput, input) : a.lastInput;
                 },
                 [&](const ScreenTimeEvent::Slept&) {
                   advance(t, std::nullopt, calendar);
                   isAwake = false;
                 },
                 [&](const ScreenTimeEvent::Locked&) {
                   advance(t, std::nullopt, calendar);
                   isUnlocked = false;
                 },
                 [&](const ScreenTimeEvent::Woke&) {
                   // The days passed are entered but no seconds credited, and moving the cursor to
                   // t drops the gap even if no Slept came before it.
                   if (cursor && isRunning) markDays(*cursor, t, calendar);
                   isAwake = true;
                   cursor = t;
                 },
                 [&](const ScreenTimeEvent::Unlocked&) {
                   if (cursor && isRunning) markDays(*cursor, t, calendar);
                   isUnlocked = true;
                   cursor = t;
                 },
             },
             event.value());
}

void ScreenTime::advance(Date to, const Calendar& calendar) {
  // Unlike the overload that takes an input, this leaves an unset cursor unset, so asking about a
  // time does not start the counting.
  if (!cursor || !(to > *cursor)) return;
  advance(to, std::nullopt, calendar);
}

ScreenTime ScreenTime::settled(Date at, const Calendar& calendar) const {
  ScreenTime copy = *this;
  copy.advance(at, calendar);
  return copy;
}

void ScreenTime::advance(Date to, std::optional<Date> input, const Calendar& calendar) {
  if (!cursor) {
    cursor = to;
    return;
  }
  const Date c = *cursor;
  // The cursor moves even when nothing is credited below, so time spent stopped, asleep or locked
  // is not credited later.
  cursor = std::max(to, c);
  if (!(to > c && isRunning)) return;
  // Days are entered before the check for use, so a day spent asleep or locked still appears, with
  // no app seconds.
  markDays(c, to, calendar);
  if (!(isAwake && isUnlocked && frontmost)) return;

  std::vector<Stretch> stretches;
  for (const auto& p : {lastInput, input}) {
    if (!p) continue;
    // With an idleLimit of 60, a cursor at 100, to at 300 and inputs at 90 and 250, the stretches
    // are 100 to 150 and 250 to 300, so 100 seconds are credited.
    Stretch s{std::max(*p, c), std::min(*p + idleLimit, to)};
    if (s.end > s.start) stretches.push_back(s);
  }
  // With the same limit, inputs at 110 and 140 give 110 to 170 and 140 to 200; merged they count
  // 90 seconds, not 120.
  for (const auto& s : merged(std::move(stretches))) credit(s, *frontmost, calendar);
}

std::vector<ScreenTime::Stretch> ScreenTime::merged(std::vector<Stretch> stretches) {
  std::sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) { return a.start < b.start; });
  std::vector<Stretch> out;
  for (const auto& s : stretches) {
    if (!out.empty() && s.start <= out.back().end)
      out.back().end = std::max(out.back().end, s.end);
    else
      out.push_back(s);
  }
  return out;
}

void ScreenTime::credit(Stretch stretch, const AppID& app, const Calendar& calendar) {
  Date s = stretch.start;
  while (s < stretch.end) {
    auto dayStart = calendar.startOfDay(s);
    auto midnight = dayStart ? calendar.date(Calendar::Component::day, 1, *dayStart) : std::nullopt;
    // Without a later midnight the loop could not move on, so the rest of the stretch is left
    // uncounted.
    if (!midnight || !(*midnight > s)) return;
    // A stretch from 23:50 to 00:10 gives 600 seconds to each of two days.
    Date pieceEnd = std::min(*midnight, stretch.end);
    LocalDay day(s, calendar);
    markDay(day, calendar);
    days[day][app] += pieceEnd - s;
    s = pieceEnd;
  }
}

// ---- ScreenTime: days and retention --------------------------------------------------------------

void ScreenTime::markDays(Date from, Date to, const Calendar& calendar) {
  const LocalDay last(std::max(from, to), calendar);
  // Every day more than retentionDays before the last one would be entered and dropped again once
  // the last one (or the one before it) is entered, so the walk starts retentionDays + 1 days back
  // at the earliest. A clock jump of years therefore costs a few dozen steps, not thousands.
  const LocalDay windowStart = last.adding(-(retentionDays + 1), calendar);
  LocalDay day = std::max(LocalDay(from, calendar), windowStart);
  markDay(day, calendar);
  while (day < last) {
    LocalDay next = day.adding(1, calendar);
    // Stop where the calendar cannot step forward, so the walk always ends.
    if (!(day < next) || last < next) break;
    day = next;
    markDay(day, calendar);
  }
}

void ScreenTime::markDay(const LocalDay& day, const Calendar& calendar) {
  if (days.contains(day)) return;
  days.emplace(day, std::map<AppID, double>{});
  // The cutoff is counted back from the day just added, so entering an old day drops nothing
  // newer. lower_bound keeps the cutoff day itself.
  const LocalDay cutoff = day.adding(-retentionDays, calendar);
  days.erase(days.begin(), days.lower_bound(cutoff));
}

// ---- ScreenTime: queries ---------------------------------------------------------------------------

double ScreenTime::total(const LocalDay& on) const {
  auto it = days.find(on);
  if (it == days.end()) return 0;
  double sum = 0;
  for (const auto& [app, seconds] : it->second) sum += seconds;
  return sum;
}

double ScreenTime::total(Date on, const Calendar& calendar) const { return total(LocalDay(on, calendar)); }

std::vector<AppTime> ScreenTime::apps(const LocalDay& on) const {
  auto it = days.find(on);
  if (it == days.end()) return {};
  return sortedApps(it->second);
}

std::vector<AppTime> ScreenTime::apps(Date weekOf, const Calendar& calendar) const {
  std::map<AppID, double> sums;
  for (const auto& day : week(weekOf, calendar)) {
    auto it = days.find(day);
    if (it == days.end()) continue;
    for (const auto& [app, seconds] : it->second) sums[app] += seconds;
  }
  return sortedApps(sums);
}

std::optional<double> ScreenTime::dailyAverage(Date weekOf, const Calendar& calendar) const {
  const LocalDay today(weekOf, calendar);
  std::vector<LocalDay> upToToday;
  // Days still to come are left out: on a Wednesday only Monday to Wednesday are averaged.
  for (const auto& day : week(weekOf, calendar))
    if (!(day > today)) upToToday.push_back(day);
  return average(upToToday);
}

std::optional<double> ScreenTime::recentAverage(Date before, std::int64_t dayCount, const Calendar& calendar) const {
  const LocalDay today(before, calendar);
  // A count of 0 or less is taken as 1. The current day is left out: a count of 3 on the 10th
  // looks at the 9th, 8th and 7th.
  const std::int64_t n = std::max<std::int64_t>(dayCount, 1);
  std::vector<LocalDay> previous;
  for (std::int64_t k = 1; k <= n; ++k) previous.push_back(today.adding(-k, calendar));
  return average(previous);
}

std::vector<AppTime> ScreenTime::sortedApps(const std::map<AppID, double>& seconds) {
  std::vector<AppTime> out;
  for (const auto& [app, s] : seconds)
    if (s > 0) out.push_back(AppTime{app, s});
  std::sort(out.begin(), out.end(), [](const AppTime& a, const AppTime& b) {
    // Equal times are ordered by app, so the order does not vary between calls.
    if (a.seconds != b.seconds) return a.seconds > b.seconds;
    return a.app < b.app;
  });
  return out;
}

std::vector<LocalDay> ScreenTime::week(Date of, const Calendar& calendar) {
  Calendar mondayFirst = calendar;
  // Weekday numbers start at 1 for Sunday, so 2 makes weeks begin on Monday whatever the caller's
  // calendar says.
  mondayFirst.setFirstWeekday(2);
  auto interval = mondayFirst.dateInterval(Calendar::Component::weekOfYear, of);
  const LocalDay first(interval ? interval->start() : of, calendar);
  std::vector<LocalDay> out;
  for (int k = 0; k < 7; ++k) out.push_back(first.adding(k, calendar));
  return out;
}

std::optional<double> ScreenTime::average(const std::vector<LocalDay>& over) const {
  double sum = 0;
  int measured = 0;
  for (const auto& day : over) {
    // Unmeasured days stay out of the divisor too: 2 hours, an unmeasured day and 4 hours average
    // 3 hours, not 2.
    if (!isMeasured(day)) continue;
    sum += total(day);
    ++measured;
  }
  if (measured == 0) return std::nullopt;
  return sum / measured;
}

// ---- ScreenTime: JSON -------------------------------------------------------------------------------

ScreenTime ScreenTime::fromJSON(const json::Decoder& d) {
  ScreenTime r;
  r.days = d.decode<std::map<LocalDay, std::map<AppID, double>>>("days");
  // The cursor, the app in front and the last input may be absent, as toJSON leaves them out when
  // unset.
  r.cursor = d.decodeIfPresent<Date>("cursor");
  r.isRunning = d.decode<bool>("isRunning");
  r.isAwake = d.decode<bool>("isAwake");
  r.isUnlocked = d.decode<bool>("isUnlocked");
  r.frontmost = d.decodeIfPresent<AppID>("frontmost");
  r.lastInput = d.decodeIfPresent<Date>("lastInput");
  return r;
}

void ScreenTime::toJSON(json::Encoder& e) const {
  e.encode("days", days);
  e.encodeIfPresent("cursor", cursor);
  e.encode("isRunning", isRunning);
  e.encode("isAwake", isAwake);
  e.encode("isUnlocked", isUnlocked);
  e.encodeIfPresent("frontmost", frontmost);
  e.encodeIfPresent("lastInput", lastInput);
}

}  // namespace vossa::domain

// ---- Hashes ---------------------------------------------------------------------------------------

std::size_t std::hash<vossa::domain::ScreenTimeEvent>::operator()(const vossa::domain::ScreenTimeEvent& e) const noexcept {
  using namespace vossa::domain;
  using vossa::hashCombine;
  std::size_t seed = vossa::hashOf(e.value().index());
  std::visit(vossa::Overloaded{
                 [&](const ScreenTimeEvent::Frontmost& f) { hashCombine(seed, f.app, f.at); },
                 [&](const ScreenTimeEvent::Activity& a) { hashCombine(seed, a.lastInput, a.at); },
                 [&](const auto& payload) { hashCombine(seed, payload.at); },
             },
             e.value());
  return seed;
}

std::size_t std::hash<vossa::domain::AppTime>::operator()(const vossa::domain::AppTime& t) const noexcept {
  return vossa::hashValues(t.app, t.seconds);
}

std::size_t std::hash<vossa::domain::ScreenTime>::operator()(const vossa::domain::ScreenTime& s) const noexcept {
  using namespace vossa::domain;
  using vossa::hashCombine;
  std::size_t seed = 0;
  for (const auto& [day, apps] : s.days) {
    // The day is mixed in even when it has no apps, so an entered but empty day still affects the
    // hash.
    hashCombine(seed, day);
    for (const auto& [app, seconds] : apps) hashCombine(seed, app, seconds);
  }
  hashCombine(seed, s.cursor, s.isRunning, s.isAwake, s.isUnlocked, s.frontmost, s.lastInput);
  return seed;
}
