/*
 * Checks that one FixedCalendarSource, shared by two readers, gives both the same zone and locale.
 */
#include <Foundation/CalendarSource.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

#include <memory>

namespace vossa {
namespace {
namespace VOSSA_FILE {

// Two readers holding one source see its calendar and locale at each use.
struct CalendarReader {
  std::shared_ptr<const CalendarSource> source;
  // The result is dereferenced unchecked, so the date must be one the calendar can handle.
  int hourOf(Date date) const { return *source->calendar().component(Calendar::Component::hour, date); }
};

TEST(FixedCalendarSource, GivesItsZoneAndLocaleToEveryReader) {
  auto source = std::make_shared<FixedCalendarSource>(testsupport::zonedCalendar("Europe/Berlin"), Locale("en_GB"));
  const CalendarReader first{source}, second{source};
  const Date winterNoonUTC = testsupport::isoDate("2026-01-05T12:00:00Z");
  const Date summerNoonUTC = testsupport::isoDate("2026-07-05T12:00:00Z");
  for (const auto* reader : {&first, &second}) {
    EXPECT_EQ(reader->source->calendar().timeZone().identifier(), "Europe/Berlin");
    // Noon UTC is 13:00 in Berlin in winter and 14:00 in summer, so the source must carry the
    // zone's rules, not a fixed offset.
    EXPECT_EQ(reader->hourOf(winterNoonUTC), 13);
    EXPECT_EQ(reader->hourOf(summerNoonUTC), 14);
    EXPECT_EQ(reader->source->locale().identifier(), "en_GB");
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa
