#pragma once
// The sample data sets of demonstration runs, each telling one story at one fixed moment: a fresh
// install, a Block that is running, a focus session, an unlock, a setup problem, and so on.
//
// Seed is an enumeration with stored values (see DomainModel/RawValue.h): its stored value is the
// case name. seedNamed(text) takes exactly those names (any other text, another casing or an empty
// one gives no seed, never a default); Seeds::allCases lists them in declaration order.
//
// Names: Seed(rawValue:) is seedNamed; Seed.rawValue is domain::rawValue(seed); Seed.allCases,
// Seed.defaultNow(in:) and Seed.locale are the static members of Seeds.
// KeepAliveState.seededBypass(before:) is seededBypass(before).

#include <DomainModel/RawValue.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <SharedState/KeepAliveState.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::appcore {

enum class Seed {
  fresh,
  running,
  firm,
  ultraHard,
  focus,
  unlock,
  next,
  empty,
  firstDay,
  noAccess,
  browserFix,
  uncovered,
  loginRemoved,
  error,
};

}  // namespace vossa::appcore

namespace vossa::domain {

template <>
struct RawValues<appcore::Seed> {
  using Seed = appcore::Seed;
  static constexpr std::string_view typeName = "Seed";
  static constexpr std::array<std::pair<Seed, std::string_view>, 14> table{{
      {Seed::fresh, "fresh"},
      {Seed::running, "running"},
      {Seed::firm, "firm"},
      {Seed::ultraHard, "ultraHard"},
      {Seed::focus, "focus"},
      {Seed::unlock, "unlock"},
      {Seed::next, "next"},
      {Seed::empty, "empty"},
      {Seed::firstDay, "firstDay"},
      {Seed::noAccess, "noAccess"},
      {Seed::browserFix, "browserFix"},
      {Seed::uncovered, "uncovered"},
      {Seed::loginRemoved, "loginRemoved"},
      {Seed::error, "error"},
  }};
};

}  // namespace vossa::domain

namespace vossa::appcore {

// The seed with exactly this name; none for any other text.
inline std::optional<Seed> seedNamed(std::string_view name) { return domain::fromRawValue<Seed>(name); }

// The locale of seeded runs for an interface language: "es" gives es_ES, "es-419" es_MX, "de"
// de_DE, "ja" ja_JP; any other language or none gives en_GB.
Locale seedLocale(const std::optional<std::string>& language);

struct Seeds {
  static constexpr std::array<Seed, 14> allCases = domain::allCases<Seed>();

  // 12 October 2026 at 10:48:00 (a Monday) in the calendar; the current date when the calendar
  // cannot form that date.
  static Date defaultNow(const Calendar& calendar);
  // seedLocale of the text catalogue's chosen language, made once per process.
  static const Locale& locale();
  // Gregorian in "Europe/Madrid" (the machine's zone when that zone is unknown), with the first
  // weekday of the seed locale.
  static Calendar calendar();
};

// The keep-alive state a previous run left when it stopped during an Ultra Hard commitment before
// `before`: process 1 at "/Applications/Vossa.app", not clean, committed until 30 minutes before,
// Ultra Hard, not released, no bypass noted, last written an hour before.
shared::KeepAliveState seededBypass(Date before);

}  // namespace vossa::appcore
