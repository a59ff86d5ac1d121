#pragma once
// Screen time: how long each application was in front while the user was at the machine.
//
// ScreenTimeEvent is one thing that happened to the measurement; AppTime one line of a
// per-application list; ScreenTime the record that folds events and current dates into seconds per
// application per local day, keeping the newest entered day and the 60 days before it.
//
// Time counts for the frontmost application only while measuring is on, the machine is awake, the
// screen is unlocked, an application is known to be in front, and no more than idleLimit has passed
// since a known moment of user input. Counted time is split at local midnight and booked to the day
// in which each piece starts. The record reads no clock: every operation that needs calendar
// arithmetic takes the calendar.
//
// Names: `total(on:)` and `total(on:calendar:)` are total(LocalDay) and total(Date, Calendar);
// `apps(on:)` and `apps(weekOf:calendar:)` are apps(LocalDay) and apps(Date, Calendar).

#include <DomainModel/AppID.h>
#include <DomainModel/LocalDay.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/JSON.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::domain {

// JSON: {"<case>": {...}} with "at" in every case, "lastInput" for activity and the optional "_0"
// (the application's bundle identifier) for frontmost. Exactly one member named after a case must
// be present (members with other names are not counted), else decoding fails with
// "Invalid number of keys found, expected one.".
class ScreenTimeEvent {
 public:
  struct Started {
    Date at;
    bool operator==(const Started&) const = default;
  };
  struct Stopped {
    Date at;
    bool operator==(const Stopped&) const = default;
  };
  struct Frontmost {
    std::optional<AppID> app;  // absent when no application is known to be in front
    Date at;
    bool operator==(const Frontmost&) const = default;
  };
  struct Activity {
    Date lastInput;
    Date at;
    bool operator==(const Activity&) const = default;
  };
  struct Slept {
    Date at;
    bool operator==(const Slept&) const = default;
  };
  struct Woke {
    Date at;
    bool operator==(const Woke&) const = default;
  };
  struct Locked {
    Date at;
    bool operator==(const Locked&) const = default;
  };
  struct Unlocked {
    Date at;
    bool operator==(const Unlocked&) const = default;
  };
  using Value = std::variant<Started, Stopped, Frontmost, Activity, Slept, Woke, Locked, Unlocked>;

  // From one case's payload: ScreenTimeEvent e = ScreenTimeEvent::Woke{at};
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, ScreenTimeEvent>)
  ScreenTimeEvent(Case&& payload) : value_(std::forward<Case>(payload)) {}  // NOLINT(google-explicit-constructor)

  static ScreenTimeEvent started(Date at) { return Started{at}; }
  static ScreenTimeEvent stopped(Date at) { return Stopped{at}; }
  static ScreenTimeEvent frontmost(std::optional<AppID> app, Date at) { return Frontmost{std::move(app), at}; }
  static ScreenTimeEvent activity(Date lastInput, Date at) { return Activity{lastInput, at}; }
  static ScreenTimeEvent slept(Date at) { return Slept{at}; }
  static ScreenTimeEvent woke(Date at) { return Woke{at}; }
  static ScreenTimeEvent locked(Date at) { return Locked{at}; }
  static ScreenTimeEvent unlocked(Date at) { return Unlocked{at}; }

  const Value& value() const { return value_; }
  // The moment of the event (its `at`).
  Date date() const;

  bool operator==(const ScreenTimeEvent&) const = default;

  static ScreenTimeEvent fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

 private:
  Value value_;
};

// One line of a per-application list. No JSON form.
struct AppTime {
  AppID app;
  double seconds = 0;

  bool operator==(const AppTime&) const = default;
};

// JSON: {"days": {"2025-03-07": {"<bundle id>": seconds, ...}, ...}, "cursor": date?,
// "isRunning": bool, "isAwake": bool, "isUnlocked": bool, "frontmost": "<bundle id>"?,
// "lastInput": date?}. A member of "days" whose name is not a day fails the whole record.
struct ScreenTime {
  static constexpr double idleLimit = 120;   // seconds of counting after a moment of input, at most
  static constexpr int retentionDays = 60;   // a newly entered day drops days more than this before it

  // Seconds per application per day; a day with an entry (even an empty one) is a measured day.
  std::map<LocalDay, std::map<AppID, double>> days;
  // The moment up to which time has been considered; absent until the first event.
  std::optional<Date> cursor;
  bool isRunning = false;
  bool isAwake = true;
  bool isUnlocked = true;
  std::optional<AppID> frontmost;
  std::optional<Date> lastInput;

  // Folds one event into the record, counting time up to it first where the event calls for it.
  void record(const ScreenTimeEvent& event, const Calendar& calendar);
  // Counts time up to the date; nothing happens without a cursor or when the date is not later
  // than the cursor.
  void advance(Date to, const Calendar& calendar);
  // A copy advanced to the date; this record is unchanged.
  ScreenTime settled(Date at, const Calendar& calendar) const;

  bool isMeasured(const LocalDay& day) const { return days.contains(day); }
  // The day's seconds over all applications; 0 for a day without an entry.
  double total(const LocalDay& on) const;
  double total(Date on, const Calendar& calendar) const;
  // The day's applications with more than 0 seconds, most seconds first, ties by application.
  std::vector<AppTime> apps(const LocalDay& on) const;
  // Per application, its seconds over the Monday-first week that holds the date, ordered as above.
  std::vector<AppTime> apps(Date weekOf, const Calendar& calendar) const;
  // The mean total of the measured days of the date's Monday-first week up to and including the
  // date's day; absent when none of them is measured.
  std::optional<double> dailyAverage(Date weekOf, const Calendar& calendar) const;
  // The mean total of the measured days among the `dayCount` days (at least one) just before the
  // date's day; absent when none of them is measured.
  std::optional<double> recentAverage(Date before, std::int64_t dayCount, const Calendar& calendar) const;

  bool operator==(const ScreenTime&) const = default;

  static ScreenTime fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

 private:
  struct Stretch {
    Date start;
    Date end;
  };

  // The counting step up to `to`, with one optional extra moment of input.
  void advance(Date to, std::optional<Date> input, const Calendar& calendar);
  // Marks every day from the day of `from` through the day of the later of the two dates.
  void markDays(Date from, Date to, const Calendar& calendar);
  // Gives the day an empty entry when it has none, dropping the days that then lie more than
  // retentionDays before it.
  void markDay(const LocalDay& day, const Calendar& calendar);
  static std::vector<Stretch> merged(std::vector<Stretch> stretches);
  void credit(Stretch stretch, const AppID& app, const Calendar& calendar);
  static std::vector<AppTime> sortedApps(const std::map<AppID, double>& seconds);
  static std::vector<LocalDay> week(Date of, const Calendar& calendar);
  std::optional<double> average(const std::vector<LocalDay>& over) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::ScreenTimeEvent> {
  std::size_t operator()(const vossa::domain::ScreenTimeEvent& e) const noexcept;
};

template <>
struct std::hash<vossa::domain::AppTime> {
  std::size_t operator()(const vossa::domain::AppTime& t) const noexcept;
};

template <>
struct std::hash<vossa::domain::ScreenTime> {
  std::size_t operator()(const vossa::domain::ScreenTime& s) const noexcept;
};
