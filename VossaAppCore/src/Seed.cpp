/*
 * Supplies the fixed moment, locale and calendar that sample data is built on, plus a sample
 * record of a commitment cut short.
 */
#include <VossaAppCore/Seed.h>

#include <Foundation/TimeZone.h>
#include <VossaCopy/Copy.h>

namespace vossa::appcore {

// Matches whole codes only, so es-MX, like no language at all, gives en_GB.
Locale seedLocale(const std::optional<std::string>& language) {
  if (language == "es") return Locale("es_ES");
  if (language == "es-419") return Locale("es_MX");
  if (language == "de") return Locale("de_DE");
  if (language == "ja") return Locale("ja_JP");
  return Locale("en_GB");
}

Date Seeds::defaultNow(const Calendar& calendar) {
  DateComponents moment;
  moment.year = 2026;
  moment.month = 10;
  moment.day = 12;
  moment.hour = 10;
  moment.minute = 48;
  moment.second = 0;
  if (auto date = calendar.date(moment)) return *date;
  return Date::now();
}

const Locale& Seeds::locale() {
  // Made once on first use; a later language change has no effect.
  static const Locale made = seedLocale(copy::Copy::language());
  return made;
}

Calendar Seeds::calendar() {
  Calendar calendar(Calendar::Identifier::gregorian,
                    TimeZone::fromIdentifier("Europe/Madrid").value_or(TimeZone::current()));
  calendar.setFirstWeekday(locale().firstWeekday());
  return calendar;
}

shared::KeepAliveState seededBypass(Date before) {
  shared::KeepAliveState state;
  state.pid = 1;
  state.appPath = "/Applications/Vossa.app";
  state.clean = false;
  // With before at 10:48, the last update is 09:48 and the commitment ran until 10:18.
  state.commitmentUntil = before - 1800.0;
  state.ultraHard = true;
  state.appReleased = false;
  state.bypassNoted = false;
  state.updatedAt = before - 3600.0;
  return state;
}

}  // namespace vossa::appcore
