/*
 * Checks the sample moments and the snapshot that WidgetFixtures builds from a calendar. Results
 * are read back as wall-clock components in that same calendar, so expectations are written as
 * dates and times instead of absolute instants. The moment for State::now is the baseline, and the
 * other states are described by how they differ from it.
 */
#include <VossaWidgetsUI/WidgetFixtures.h>

#include <gtest/gtest.h>

#include <string>

#include <support/Calendars.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using shared::WidgetMoment;
using shared::WidgetSnapshot;
using State = WidgetContent::State;
using C = Calendar::Component;

DateComponents dayAndTime(const Calendar& calendar, Date date) {
  // A failed conversion becomes default components, so it surfaces in the caller's comparison
  // instead of as an exception.
  return calendar.dateComponents({C::year, C::month, C::day, C::hour, C::minute}, date).value_or(DateComponents{});
}

DateComponents ymdhm(int year, int month, int day, int hour, int minute) {
  DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  return c;
}

// The samples are the same wall-clock pictures in every zone, on either side of the date line.
TEST(WidgetFixturesTests, SamplesLieOnTwelveOctoberInTheCalendarsZone) {
  for (const char* zone : {"America/New_York", "Pacific/Auckland", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    const Calendar calendar = testsupport::zonedCalendar(zone);
    const WidgetMoment now = WidgetFixtures::moment(State::now, calendar);
    EXPECT_EQ(dayAndTime(calendar, now.date), ymdhm(2026, 10, 12, 10, 48));
    // Fatal, because the loop below indexes the week up to 6. The days run from 6 October (i = 0)
    // to 12 October (i = 6), which makes the last one today.
    ASSERT_EQ(now.week.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(dayAndTime(calendar, now.week[i].start), ymdhm(2026, 10, 6 + i, 0, 0));
    EXPECT_EQ(now.today, now.week.back());
    EXPECT_EQ(now.today, (WidgetSnapshot::Day{now.week.back().start, 4, 9, 6}));
    EXPECT_EQ(now.week[3], (WidgetSnapshot::Day{now.week[3].start, 6, 12, 6}));

    const WidgetMoment next = WidgetFixtures::moment(State::next, calendar);
    const auto* upcoming = next.state.as<WidgetSnapshot::State::Next>();
    ASSERT_TRUE(upcoming);
    // The block crosses midnight, so its end falls on the 13th, nine wall-clock hours later.
    EXPECT_EQ(dayAndTime(calendar, upcoming->upcoming.start), ymdhm(2026, 10, 12, 22, 0));
    EXPECT_EQ(dayAndTime(calendar, upcoming->upcoming.end), ymdhm(2026, 10, 13, 7, 0));

    const WidgetSnapshot snapshot = WidgetFixtures::snapshot(calendar);
    // Asking the snapshot for the moment at the sample's own instant must reproduce the directly
    // built sample.
    EXPECT_EQ(snapshot.moment(now.date, calendar), now);
    EXPECT_EQ(snapshot.horizon, now.date + 86400);
  }
}

TEST(WidgetFixturesTests, EachStateHasItsOwnDifferences) {
  const Calendar calendar = testsupport::zonedCalendar("Europe/Berlin");
  const WidgetMoment now = WidgetFixtures::moment(State::now, calendar);
  EXPECT_EQ(WidgetFixtures::moment(State::breathe, calendar), now);

  const WidgetMoment paused = WidgetFixtures::moment(State::paused, calendar);
  EXPECT_FALSE(paused.isRunning);
  EXPECT_EQ(paused.state, now.state);
  EXPECT_EQ(paused.today, (WidgetSnapshot::Day{now.today.start, 1, 1, 0}));

  const WidgetMoment none = WidgetFixtures::moment(State::none, calendar);
  EXPECT_EQ(none.blockCount, 0);
  // The days keep their starts and only their figures drop to zero.
  for (std::size_t i = 0; i < none.week.size(); ++i)
    EXPECT_EQ(none.week[i], (WidgetSnapshot::Day{now.week[i].start, 0, 0, 0}));

  const WidgetMoment focus = WidgetFixtures::moment(State::focus, calendar);
  const auto* running = focus.state.running();
  ASSERT_TRUE(running);
  EXPECT_EQ(running->listNames, (std::vector<std::string>{"Social", "Chat"}));
  EXPECT_EQ(running->names, (std::vector<std::string>{"Focus"}));
  EXPECT_EQ(focus.focus(), *running);
}

}  // namespace VOSSA_FILE
}  // namespace
