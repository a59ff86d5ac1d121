#pragma once
// Time zones: by identifier, by offset from GMT, the machine's current zone and UTC.
//
// Names: `TimeZone(identifier:)` is `TimeZone::fromIdentifier`, `TimeZone(secondsFromGMT:)` is
// `TimeZone::fromSecondsFromGMT`, `secondsFromGMT(for:)` is `secondsFromGMT(Date)`.

#include <Foundation/Date.h>

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace vossa {

class TimeZone {
 public:
  // The zone with this tz-database identifier ("Europe/Berlin", "UTC") or a custom "GMT+hh:mm";
  // none for an identifier the database does not know (never the "Etc/Unknown" stand-in).
  static std::optional<TimeZone> fromIdentifier(std::string_view identifier);
  // A fixed zone this many seconds east of GMT, within +-18 hours; none outside. Its identifier is
  // "GMT" for 0, else "GMT+hhmm" or "GMT-hhmm" (with seconds appended when they are not 0).
  static std::optional<TimeZone> fromSecondsFromGMT(int seconds);
  // The machine's zone now (TZ, else /etc/localtime); UTC when it cannot be told.
  static TimeZone current();
  // The zone "UTC".
  static TimeZone utc();

  const std::string& identifier() const;
  // The zone's offset from GMT at the instant, in seconds; none for an instant that is not finite or
  // lies outside the distant past and the distant future.
  std::optional<int> secondsFromGMT(Date date) const;

  // Two zones are equal when their identifiers are.
  bool operator==(const TimeZone& other) const { return identifier() == other.identifier(); }

  // For Foundation's calendar: a new ICU zone with this zone's rules, owned by the caller.
  icu::TimeZone* makeICUZone() const;

  struct Impl;

 private:
  explicit TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;  // never null; immutable, so shared freely between threads
};

}  // namespace vossa
