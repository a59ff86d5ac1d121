/*
 * Reads the system's clocks and builds date intervals whose start never lies after their end.
 */
#include <Foundation/Date.h>
#include <Foundation/Fatal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace vossa {

// This clock also counts time spent suspended and is unaffected by changes to the wall clock.
TimeInterval continuousTime() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<TimeInterval>(ts.tv_sec) + static_cast<TimeInterval>(ts.tv_nsec) * 1e-9;
}

Date Date::now() {
  auto since1970 = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return fromTimeIntervalSince1970(since1970);
}

bool Date::isFinite() const { return std::isfinite(seconds_); }

DateInterval::DateInterval(Date start, Date end) : start_(start), end_(end) {
  if (!(start <= end)) fatal("DateInterval: the end is before the start");
}

DateInterval::DateInterval(Date start, TimeInterval duration) : DateInterval(start, start + duration) {}

// For input that may be out of order: gives none where the constructor would be fatal.
std::optional<DateInterval> DateInterval::make(Date start, Date end) {
  if (!(start <= end)) return std::nullopt;
  return DateInterval(start, end);
}

// Intervals that only touch still intersect, with zero length: 1 to 3 and 3 to 5 give 3 to 3.
std::optional<DateInterval> DateInterval::intersection(const DateInterval& other) const {
  Date s = std::max(start_, other.start_);
  Date e = std::min(end_, other.end_);
  if (e < s) return std::nullopt;
  return DateInterval(s, e);
}

}  // namespace vossa
