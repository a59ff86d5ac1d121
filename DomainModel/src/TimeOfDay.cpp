#include <DomainModel/TimeOfDay.h>

namespace vossa::domain {

std::optional<Date> TimeOfDay::on(Date day, const Calendar& calendar) const {
  auto start = calendar.startOfDay(day);
  if (!start) return std::nullopt;
  // Only fields the calendar can take go to it; the int conversions below are then exact.
  if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59)
    if (auto placed = calendar.dateBySettingHour(static_cast<int>(hour), static_cast<int>(minute), 0, *start))
      return placed;
  // In floating point: finite for any 64-bit fields, so no overflow and no NaN.
  double minutes = static_cast<double>(hour) * 60.0 + static_cast<double>(minute);
  return *start + minutes * 60.0;
}

TimeOfDay TimeOfDay::of(Date date, const Calendar& calendar) {
  TimeOfDay t;
  t.hour = calendar.component(Calendar::Component::hour, date).value_or(0);
  t.minute = calendar.component(Calendar::Component::minute, date).value_or(0);
  return t;
}

TimeOfDay TimeOfDay::fromJSON(const json::Decoder& d) {
  TimeOfDay t;
  t.hour = d.decode<std::int64_t>("hour");
  t.minute = d.decode<std::int64_t>("minute");
  return t;
}

void TimeOfDay::toJSON(json::Encoder& e) const {
  e.encode("hour", hour);
  e.encode("minute", minute);
}

}  // namespace vossa::domain
