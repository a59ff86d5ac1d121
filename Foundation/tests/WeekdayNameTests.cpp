#include <Foundation/WeekdayName.h>

#include <gtest/gtest.h>

#include <cmath>

namespace vossa {
namespace {
namespace VOSSA_FILE {

TEST(WeekdayName, NamesTheWeekdayOfTheZoneInTheLocale) {
  // Friday 6 March 2026, 23:30 UTC: already Saturday in Madrid, still Friday in New York.
  const Date fridayLate = Date::fromTimeIntervalSince1970(1772839800);
  const TimeZone utc = TimeZone::utc();
  const TimeZone madrid = *TimeZone::fromIdentifier("Europe/Madrid");
  const TimeZone newYork = *TimeZone::fromIdentifier("America/New_York");

  struct Case {
    const char* locale;
    const TimeZone* zone;
    const char* name;
  };
  // Alternating locales and zones on one thread: each answer follows its own arguments.
  const Case cases[] = {
      {"en_GB", &utc, "Friday"},   {"en_GB", &madrid, "Saturday"}, {"es_ES", &madrid, "sábado"},
      {"de_DE", &newYork, "Freitag"}, {"en_GB", &utc, "Friday"},  {"ja_JP", &madrid, "土曜日"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekdayName(fridayLate, Locale(c.locale), *c.zone), c.name) << c.locale << " " << c.zone->identifier();
  }
}

TEST(WeekdayName, ADateThatIsNotFiniteHasNoName) {
  EXPECT_EQ(weekdayName(Date(std::nan("")), Locale("en_GB"), TimeZone::utc()), "");
  EXPECT_EQ(weekdayName(Date(INFINITY), Locale("en_GB"), TimeZone::utc()), "");
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa
