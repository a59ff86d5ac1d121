#pragma once
// The seven days of the week, the shared sets and orders of them, and the classification of a set
// of days that the user interface phrases.
//
// Weekday is an enumeration with stored values (see RawValue.h): its number is the calendar's
// weekday number, 1 = Sunday ... 7 = Saturday, whatever the user's first day of the week. Days
// compare by that number (Sunday is the smallest). JSON: the number; any other number fails.
//
// Names: Weekday.rawValue is rawValue(day); Weekday(rawValue:) is fromRawValue<Weekday>(n);
// Weekday.allCases, .displayOrder, .weekdays, .weekend, .everyDay and Weekday(of:in:) are the
// static members of Weekdays (Weekdays::displayOrder, Weekdays::weekdays(), Weekdays::of(date, calendar)).
// A set of days is a WeekdaySet (ordered by number, so it is always written in the same order).

#include <DomainModel/RawValue.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <array>
#include <cstddef>
#include <functional>
#include <set>
#include <variant>
#include <vector>

namespace vossa::domain {

enum class Weekday : int { sunday = 1, monday = 2, tuesday = 3, wednesday = 4, thursday = 5, friday = 6, saturday = 7 };

template <>
struct RawValues<Weekday> {
  static constexpr std::string_view typeName = "Weekday";
  static constexpr std::array<std::pair<Weekday, int>, 7> table{{
      {Weekday::sunday, 1},
      {Weekday::monday, 2},
      {Weekday::tuesday, 3},
      {Weekday::wednesday, 4},
      {Weekday::thursday, 5},
      {Weekday::friday, 6},
      {Weekday::saturday, 7},
  }};
};

using WeekdaySet = std::set<Weekday>;

struct Weekdays {
  // Sunday first, as the calendar numbers the days.
  static constexpr std::array<Weekday, 7> allCases = ::vossa::domain::allCases<Weekday>();
  // Monday first and Sunday last, whatever the calendar's first weekday: the order in which days
  // are shown.
  static constexpr std::array<Weekday, 7> displayOrder{
      Weekday::monday, Weekday::tuesday,  Weekday::wednesday, Weekday::thursday,
      Weekday::friday, Weekday::saturday, Weekday::sunday,
  };

  // The shared sets, each made once on first use (safe under concurrent first use).
  static const WeekdaySet& weekdays();  // Monday to Friday
  static const WeekdaySet& weekend();   // Saturday and Sunday
  static const WeekdaySet& everyDay();  // all seven days

  // The weekday on which the instant falls in the calendar. Sunday when the calendar cannot place
  // the instant (a number outside 1...7 is never given by a calendar).
  static Weekday of(Date date, const Calendar& calendar);
};

// How a set of days reads: every day, the weekdays, the weekend, no day, one day, or a list of
// days in display order (Monday first). Computed whenever needed; never stored.
class DaySetDescription {
 public:
  struct Single {
    Weekday day;
    bool operator==(const Single&) const = default;
  };
  struct List {
    std::vector<Weekday> days;  // two or more, in Weekdays::displayOrder
    bool operator==(const List&) const = default;
  };
  struct EveryDay {
    bool operator==(const EveryDay&) const = default;
  };
  struct Weekdays {
    bool operator==(const Weekdays&) const = default;
  };
  struct Weekends {
    bool operator==(const Weekends&) const = default;
  };
  struct None {
    bool operator==(const None&) const = default;
  };
  using Value = std::variant<Single, List, EveryDay, Weekdays, Weekends, None>;

  // The description of the set: every day, then exactly Monday to Friday, then exactly Saturday
  // and Sunday, then empty, then one day, else the list; the first that holds decides.
  explicit DaySetDescription(const WeekdaySet& days);
  DaySetDescription(Value value) : value_(std::move(value)) {}

  const Value& value() const { return value_; }
  template <class Case>
  bool is() const { return std::holds_alternative<Case>(value_); }
  template <class Case>
  const Case* get() const { return std::get_if<Case>(&value_); }

  bool operator==(const DaySetDescription&) const = default;

 private:
  Value value_;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::Weekday> {
  std::size_t operator()(vossa::domain::Weekday d) const noexcept { return static_cast<std::size_t>(d); }
};
