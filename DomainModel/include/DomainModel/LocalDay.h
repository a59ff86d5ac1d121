#pragma once
// One calendar day, as year, month and day in the user's calendar.
//
// Any three integers make a LocalDay; nothing is validated, and arithmetic on an impossible day
// (month 13) is left to the calendar. Days order by year, then month, then day.
//
// Text form (also the JSON form and the form as a key of a JSON object): the three numbers joined
// by "-", the year zero-padded to at least four digits, month and day to at least two
// ("2025-03-07", "0987-01-02", "12345-11-30").
//
// Names: `init(_:calendar:)` is the constructor LocalDay(Date, const Calendar&); `start(in:)` is
// start(Calendar); `init(_:)` from text is LocalDay::parse; `init(codingKey:)` is fromCodingKey.

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/JSON.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::domain {

struct LocalDay {
  std::int64_t year;
  std::int64_t month;
  std::int64_t day;

  LocalDay(std::int64_t year, std::int64_t month, std::int64_t day) : year(year), month(month), day(day) {}
  // The calendar's year, month and day of the date; 1970, 1 and 1 for a component the calendar
  // cannot give.
  LocalDay(Date date, const Calendar& calendar);

  // The first instant of the day in the calendar; Date::distantPast() when the calendar cannot
  // build the day.
  Date start(const Calendar& calendar) const;
  // The day `days` calendar days later (earlier when negative). Counted from the day's noon, so a
  // day of 23 or 25 hours does not shift the result.
  LocalDay adding(std::int64_t days, const Calendar& calendar) const;

  std::string description() const;
  // The day a text names: the text is split at "-", empty pieces are dropped, pieces that are not
  // a whole decimal integer (an optional leading "+" allowed) are skipped, and exactly three
  // integers must remain (year, month, day). No range check: "2025-13-40" is a day.
  static std::optional<LocalDay> parse(std::string_view text);

  // The key under which the day appears in a JSON object: its text form.
  std::string codingKey() const { return description(); }
  static std::optional<LocalDay> fromCodingKey(std::string_view key) { return parse(key); }

  bool operator==(const LocalDay&) const = default;
  std::strong_ordering operator<=>(const LocalDay&) const = default;

  // Reading a string that is not a day fails with "Bad day <text>".
  static LocalDay fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::LocalDay> {
  std::size_t operator()(const vossa::domain::LocalDay& d) const noexcept;
};

namespace vossa::json {

// Objects keyed by day: member names are the days' key form; a member name that is not a day fails
// the whole object. Of several names for one day ("2025-3-7" and "2025-03-07") the first in
// member-name order stays.
template <class T, class C, class A>
struct Coding<std::map<domain::LocalDay, T, C, A>> {
  static std::map<domain::LocalDay, T, C, A> decode(const Decoder& d) {
    if (!d.isObject()) d.fail("Expected to decode a dictionary but found " + d.dump());
    std::map<domain::LocalDay, T, C, A> out;
    for (const auto& name : d.keys()) {
      auto day = domain::LocalDay::fromCodingKey(name);
      if (!day) d.fail("Bad day " + name);
      if (out.contains(*day)) continue;
      out.emplace(*day, d[name].template as<T>());
    }
    return out;
  }
  static void encode(Encoder& e, const std::map<domain::LocalDay, T, C, A>& v) {
    e.emptyObject();
    for (const auto& [day, x] : v) e.encode(day.codingKey(), x);
  }
};

}  // namespace vossa::json
