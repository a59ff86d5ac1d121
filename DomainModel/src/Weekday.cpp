/*
 * Supplies the shared sets of days, finds the weekday of a date and sorts a set of days into a
 * form for display.
 */
#include <DomainModel/Weekday.h>

namespace vossa::domain {

// The set is built at the first call and lives until the program ends, so callers may keep the
// reference.
const WeekdaySet& Weekdays::weekdays() {
  static const WeekdaySet set{Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday,
                              Weekday::friday};
  return set;
}

const WeekdaySet& Weekdays::weekend() {
  static const WeekdaySet set{Weekday::saturday, Weekday::sunday};
  return set;
}

const WeekdaySet& Weekdays::everyDay() {
  static const WeekdaySet set(allCases.begin(), allCases.end());
  return set;
}

// Falls back to Sunday when the calendar gives no weekday or a number that matches no case.
Weekday Weekdays::of(Date date, const Calendar& calendar) {
  if (auto number = calendar.component(Calendar::Component::weekday, date))
    if (auto day = fromRawValue<Weekday>(*number)) return *day;
  return Weekday::sunday;
}

// Inside DaySetDescription the name Weekdays is its case; the shared sets are named in full.
DaySetDescription::DaySetDescription(const WeekdaySet& days) {
  using Shared = ::vossa::domain::Weekdays;
  if (days == Shared::everyDay()) {
    value_ = EveryDay{};
  } else if (days == Shared::weekdays()) {
    value_ = Weekdays{};
  } else if (days == Shared::weekend()) {
    value_ = Weekends{};
  } else if (days.empty()) {
    value_ = None{};
  } else if (days.size() == 1) {
    value_ = Single{*days.begin()};
  } else {
    List list;
    // Walks displayOrder rather than the set, so the days are listed in display order. Monday with
    // Wednesday matches no named set and ends up here.
    for (Weekday day : Shared::displayOrder)
      if (days.contains(day)) list.days.push_back(day);
    value_ = std::move(list);
  }
}

}  // namespace vossa::domain
