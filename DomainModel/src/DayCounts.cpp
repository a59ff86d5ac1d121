#include <DomainModel/DayCounts.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

void tally(DayCounts& c, const ActivityEvent& event) {
  if (event.as<ActivityEvent::ReachedFor>()) {
    ++c.reachedFor;
  } else if (event.as<ActivityEvent::StayedOff>()) {
    ++c.stayedOff;
  } else if (const auto* b = event.as<ActivityEvent::Breath>()) {
    if (b->record.completed) ++c.breaths;
    // Only a real, non-negative duration adds; NaN fails the comparison.
    if (b->record.secondsBreathed >= 0) c.secondsBreathed += b->record.secondsBreathed;
  } else if (event.as<ActivityEvent::Unlock>()) {
    ++c.unlocks;
  }
}

// A strict weak order on dates that puts NaN last, so sorting never meets an incomparable pair.
bool earlier(Date a, Date b) {
  double x = a.timeIntervalSinceReferenceDate();
  double y = b.timeIntervalSinceReferenceDate();
  if (std::isnan(x)) return false;
  if (std::isnan(y)) return true;
  return x < y;
}

// Reaches without a target share one key, ordered before every target.
struct TargetKeyLess {
  bool operator()(const std::optional<UnlockTarget>& a, const std::optional<UnlockTarget>& b) const {
    if (!a || !b) return !a && b;
    return *a < *b;
  }
};

}  // namespace VOSSA_FILE
}  // namespace

std::int64_t DayCounts::minutesBreathed() const {
  double minutes = std::round(secondsBreathed / 60.0);
  if (std::isnan(minutes)) return 0;
  constexpr double limit = 0x1p63;  // 2^63, one beyond the largest int64
  if (minutes >= limit) return std::numeric_limits<std::int64_t>::max();
  if (minutes < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(minutes);
}

bool DayCounts::isEmpty() const {
  return reachedFor == 0 && breaths == 0 && secondsBreathed == 0 && stayedOff == 0 && unlocks == 0;
}

DayCounts Counters::counts(std::span<const ActivityEvent> events) {
  DayCounts c;
  for (const auto& event : events) VOSSA_FILE::tally(c, event);
  return c;
}

DayCounts Counters::counts(std::span<const ActivityEvent> events, Date on, const Calendar& calendar) {
  // The day is looked up once: an event is on it exactly when it lies within the day's interval,
  // which spares one calendar computation per event (the log holds thousands).
  const std::optional<DateInterval> day = calendar.dateInterval(Calendar::Component::day, on);
  if (!day) return {};
  return counts(events, *day);
}

DayCounts Counters::counts(std::span<const ActivityEvent> events, const DateInterval& in) {
  DayCounts c;
  for (const auto& event : events)
    if (in.contains(event.date())) VOSSA_FILE::tally(c, event);
  return c;
}

std::vector<ActivityEvent> Counters::deduplicatingReachFors(std::span<const ActivityEvent> events, double window) {
  std::vector<ActivityEvent> sorted(events.begin(), events.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const ActivityEvent& a, const ActivityEvent& b) {
    return VOSSA_FILE::earlier(a.date(), b.date());
  });

  std::map<std::optional<UnlockTarget>, Date, VOSSA_FILE::TargetKeyLess> lastKept;
  std::vector<ActivityEvent> out;
  out.reserve(sorted.size());
  for (auto& event : sorted) {
    if (const auto* reach = event.as<ActivityEvent::ReachedFor>()) {
      auto it = lastKept.find(reach->target);
      if (it != lastKept.end() && reach->at - it->second < window) continue;
      lastKept.insert_or_assign(reach->target, reach->at);
    }
    out.push_back(std::move(event));
  }
  return out;
}

}  // namespace vossa::domain
