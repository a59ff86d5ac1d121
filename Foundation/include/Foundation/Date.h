#pragma once
// Instants and half-open intervals between them.

#include <Foundation/Hash.h>

#include <compare>
#include <optional>

namespace vossa {

using TimeInterval = double;  // seconds

// Seconds on the machine's clock that keeps counting while it sleeps (CLOCK_BOOTTIME), from an
// arbitrary origin: only differences mean anything. The executors' now() reads it; only clocks
// (executors and clock ports) call it, as with Date::now().
TimeInterval continuousTime();

// An instant: seconds since 2001-01-01T00:00:00Z as a double, so values the store writes
// round-trip bit for bit.
class Date {
 public:
  static constexpr TimeInterval secondsFrom1970To2001 = 978307200.0;

  constexpr Date() = default;
  constexpr explicit Date(TimeInterval sinceReferenceDate) : seconds_(sinceReferenceDate) {}
  static constexpr Date fromTimeIntervalSince1970(TimeInterval s) { return Date(s - secondsFrom1970To2001); }

  // A date later than every real date (year 4001), and one earlier than every real date (year 0).
  static constexpr Date distantFuture() { return Date(63113904000.0); }
  static constexpr Date distantPast() { return Date(-63114076800.0); }

  // The system's wall clock. Only clock ports call this; rules are given their "now".
  static Date now();

  constexpr TimeInterval timeIntervalSinceReferenceDate() const { return seconds_; }
  constexpr TimeInterval timeIntervalSince1970() const { return seconds_ + secondsFrom1970To2001; }
  constexpr TimeInterval timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
  constexpr Date addingTimeInterval(TimeInterval s) const { return Date(seconds_ + s); }
  bool isFinite() const;

  constexpr Date operator+(TimeInterval s) const { return Date(seconds_ + s); }
  constexpr Date operator-(TimeInterval s) const { return Date(seconds_ - s); }
  constexpr TimeInterval operator-(Date other) const { return seconds_ - other.seconds_; }
  constexpr Date& operator+=(TimeInterval s) { seconds_ += s; return *this; }

  constexpr auto operator<=>(const Date&) const = default;
  constexpr bool operator==(const Date&) const = default;

 private:
  double seconds_ = 0;
};

// A start and an end, the end never before the start. Contains t when start <= t < end.
class DateInterval {
 public:
  DateInterval() = default;
  // end must not be before start and neither may be NaN; a violation is a programming error.
  DateInterval(Date start, Date end);
  DateInterval(Date start, TimeInterval duration);
  // For values from outside: absent when end is before start or either is NaN.
  static std::optional<DateInterval> make(Date start, Date end);

  Date start() const { return start_; }
  Date end() const { return end_; }
  TimeInterval duration() const { return end_ - start_; }
  bool contains(Date t) const { return start_ <= t && t < end_; }
  // The common part; absent when the two do not meet. Intervals that only touch meet in a
  // part of length 0.
  std::optional<DateInterval> intersection(const DateInterval& other) const;

  bool operator==(const DateInterval&) const = default;

 private:
  Date start_;
  Date end_;
};

}  // namespace vossa

template <>
struct std::hash<vossa::Date> {
  size_t operator()(vossa::Date d) const noexcept {
    return vossa::hashOf(d.timeIntervalSinceReferenceDate());
  }
};
