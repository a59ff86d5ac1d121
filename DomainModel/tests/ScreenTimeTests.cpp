/*
 * Drives a `ScreenTime` record with hand-written events and dates, then compares day totals, app
 * lists, averages, the cursor and the JSON form with figures worked out by hand. Events enter
 * through `record` and plain passing of time through `advance`. Both work from the cursor the
 * previous call left, so the order of calls within a test matters. The calendar is passed with
 * each call and decides which local day receives the seconds. Long spans are checked against a
 * slow day-by-day model, `markOneByOne`, and some tests fill the public fields directly to reach a
 * state without its events.
 */
#include <DomainModel/ScreenTime.h>

#include <support/Calendars.h>
#include <support/JSONFiles.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <unordered_set>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;
using Event = ScreenTimeEvent;
using Days = std::map<LocalDay, std::map<AppID, double>>;

constexpr auto& zoned = testsupport::zonedCalendar;

constexpr auto& at = testsupport::isoDate;

using testsupport::written;

// Decodes dates as seconds since 2001, the same scale as the number given to `Date`, so
// `{"at":10}` must come back as `Date(10)`.
template <class T>
Expected<T, json::Error> read(const std::string& text) {
  return json::decode<T>(text, json::DateStrategy::secondsSince2001);
}

// The two differ only in the last letter, so A sorts before B; the ordering test relies on this
// for its tie.
const AppID appA("com.example.A");
const AppID appB("com.example.B");

// A record measuring since `start` with `app` in front and input at `start`.
ScreenTime measuring(Date start, const AppID& app, const Calendar& calendar) {
  ScreenTime r;
  // All three events carry the same date, so no time passes between them and the total is still 0.
  // The cursor and the last input both stand at `start`, which lets callers work out their figures
  // from there.
  r.record(Event::started(start), calendar);
  r.record(Event::frontmost(app, start), calendar);
  r.record(Event::activity(start, start), calendar);
  return r;
}

// ---- ScreenTimeEvent ------------------------------------------------------------------------------

TEST(ScreenTimeEvent, JSONFormOfEveryCase) {
  // Each pair is used in both directions: the event must write this JSON, and this JSON must read
  // back as the event.
  struct Case {
    Event event;
    const char* json;
  };
  // A front application that is absent leaves out `_0` altogether instead of writing null, and an
  // application's spelling keeps its capitals even though comparison ignores case.
  const Case cases[] = {
      {Event::started(Date(10)), R"({"started":{"at":10}})"},
      {Event::stopped(Date(11)), R"({"stopped":{"at":11}})"},
      {Event::frontmost(AppID("com.Example.Mail"), Date(12)), R"({"frontmost":{"_0":"com.Example.Mail","at":12}})"},
      {Event::frontmost(std::nullopt, Date(13)), R"({"frontmost":{"at":13}})"},
      {Event::activity(Date(9.5), Date(14)), R"({"activity":{"lastInput":9.5,"at":14}})"},
      {Event::slept(Date(15)), R"({"slept":{"at":15}})"},
      {Event::woke(Date(16)), R"({"woke":{"at":16}})"},
      {Event::locked(Date(17)), R"({"locked":{"at":17}})"},
      {Event::unlocked(Date(18)), R"({"unlocked":{"at":18}})"},
  };
  for (const auto& c : cases) {
    // Comparing parsed documents rather than text keeps member order and number spelling, such as
    // 10 against 10.0, out of the test.
    EXPECT_EQ(nlohmann::json::parse(written(c.event)), nlohmann::json::parse(c.json)) << c.json;
    auto back = read<Event>(c.json);
    // Has to be an assertion that ends the test, since the next lines dereference the result.
    ASSERT_TRUE(back) << back.error().description();
    EXPECT_EQ(*back, c.event) << c.json;
    EXPECT_EQ(back->date(), c.event.date());
  }
  // Members with other names are not counted.
  EXPECT_EQ(read<Event>(R"({"woke":{"at":1},"note":{"at":2}})").value(), Event::woke(Date(1)));
}

TEST(ScreenTimeEvent, DecodingFailures) {
  // Only known event names are counted. The first text has two, the empty object none, and `awake`
  // is unknown and so also counts as none; all three therefore give the same message.
  for (const char* text : {R"({"woke":{"at":1},"slept":{"at":2}})", R"({})", R"({"awake":{"at":1}})"}) {
    auto r = read<Event>(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, "Invalid number of keys found, expected one.") << text;
  }
  // Here exactly one known name is present but its content is wrong, or the outer value is no
  // object at all: a missing `at`, a missing `lastInput`, a number as application, text as date, a
  // number as content, an array. Just the failure is checked, not the message.
  for (const char* text : {R"({"woke":{}})", R"({"activity":{"at":1}})", R"({"frontmost":{"_0":5,"at":1}})",
                           R"({"stopped":{"at":"now"}})", R"({"started":1})", R"([])"})
    EXPECT_FALSE(read<Event>(text)) << text;
}

TEST(ScreenTimeEvent, EqualityAndHash) {
  std::hash<Event> hash;
  Event upper = Event::frontmost(AppID("com.Example.App"), Date(5));
  Event lower = Event::frontmost(AppID("com.example.app"), Date(5));
  EXPECT_EQ(upper, lower);
  // Equality of applications ignores case, so the hash must ignore it too; otherwise equal events
  // could land in different buckets of an unordered set.
  EXPECT_EQ(hash(upper), hash(lower));
  EXPECT_EQ(Event::frontmost(std::nullopt, Date(5)), Event::frontmost(std::nullopt, Date(5)));
  EXPECT_NE(Event::frontmost(std::nullopt, Date(5)), lower);
  EXPECT_NE(Event::woke(Date(5)), Event::slept(Date(5)));
  EXPECT_NE(Event::activity(Date(1), Date(5)), Event::activity(Date(2), Date(5)));
  // Five entries, three distinct values: the second `woke` repeats the first, and `upper` equals
  // `lower`.
  std::unordered_set<Event> set{Event::woke(Date(5)), Event::slept(Date(5)), Event::woke(Date(5)), upper, lower};
  EXPECT_EQ(set.size(), 3u);

  std::hash<AppTime> timeHash;
  // 0.0 and -0.0 compare equal but have different bits, so a hash taken from the raw bits would
  // break the rule that equal values hash alike.
  EXPECT_EQ((AppTime{appA, 0.0}), (AppTime{appA, -0.0}));
  EXPECT_EQ(timeHash(AppTime{appA, 0.0}), timeHash(AppTime{appA, -0.0}));
  EXPECT_EQ((AppTime{AppID("COM.EXAMPLE.A"), 3}), (AppTime{appA, 3}));
}

// ---- Counting -------------------------------------------------------------------------------------

TEST(ScreenTime, EmptyRecordAnswersNothing) {
  ScreenTime r;
  Calendar utc;
  LocalDay day{2025, 3, 7};
  EXPECT_FALSE(r.isMeasured(day));
  EXPECT_EQ(r.total(day), 0);
  EXPECT_EQ(r.total(at("2025-03-07T12:00:00Z"), utc), 0);
  EXPECT_TRUE(r.apps(day).empty());
  EXPECT_TRUE(r.apps(at("2025-03-07T12:00:00Z"), utc).empty());
  // With no measured day there is nothing to divide by, so the averages are absent rather than 0.
  // A day measured with 0 seconds does give 0.0, as the idle case further down shows.
  EXPECT_FALSE(r.dailyAverage(at("2025-03-07T12:00:00Z"), utc));
  EXPECT_FALSE(r.recentAverage(at("2025-03-07T12:00:00Z"), 7, utc));
  EXPECT_TRUE(r.isAwake && r.isUnlocked && !r.isRunning);

  // Without a cursor, advancing changes nothing.
  r.advance(at("2025-03-07T12:00:00Z"), utc);
  EXPECT_EQ(r, ScreenTime());
}

TEST(ScreenTime, WorkedExample) {
  Calendar utc;
  ScreenTime r;
  r.frontmost = appA;
  r.isRunning = true;
  r.cursor = at("2025-03-07T10:00:00Z");
  r.lastInput = at("2025-03-07T09:59:30Z");
  // Indexing creates an empty entry, and an entry, even an empty one, is what makes a day
  // measured.
  r.days[LocalDay{2025, 3, 7}];

  // The stretch 10:00:00 to 10:00:30 counts in full, because the earlier input at 09:59:30 allows
  // counting until 10:01:30. The new input then moves that limit to 10:02:25.
  r.record(Event::activity(at("2025-03-07T10:00:25Z"), at("2025-03-07T10:00:30Z")), utc);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 30);
  EXPECT_EQ(r.lastInput, at("2025-03-07T10:00:25Z"));
  EXPECT_EQ(r.cursor, at("2025-03-07T10:00:30Z"));

  // From the cursor at 10:00:30 counting runs to the limit at 10:02:25, which is 115 s, and 30 +
  // 115 = 145. The rest up to 10:05:00 is idle.
  r.advance(at("2025-03-07T10:05:00Z"), utc);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 145);
  EXPECT_EQ(r.apps(LocalDay{2025, 3, 7}), (std::vector<AppTime>{{appA, 145}}));
}

TEST(ScreenTime, CountsAtMostTheIdleLimitAfterInput) {
  Calendar utc;
  ScreenTime r = measuring(at("2025-03-07T09:00:00Z"), appA, utc);
  // Ten minutes pass after a single input, so the limit and not the elapsed time sets the total.
  r.advance(at("2025-03-07T09:10:00Z"), utc);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), ScreenTime::idleLimit);

  // Without any input nothing counts, but the day is measured with 0 seconds.
  ScreenTime idle;
  idle.record(Event::started(at("2025-03-07T09:00:00Z")), utc);
  idle.record(Event::frontmost(appA, at("2025-03-07T09:00:00Z")), utc);
  idle.advance(at("2025-03-07T09:10:00Z"), utc);
  EXPECT_TRUE(idle.isMeasured(LocalDay{2025, 3, 7}));
  EXPECT_EQ(idle.total(LocalDay{2025, 3, 7}), 0);
  EXPECT_TRUE(idle.apps(LocalDay{2025, 3, 7}).empty());
  EXPECT_EQ(idle.dailyAverage(at("2025-03-07T09:10:00Z"), utc), 0.0);
}

TEST(ScreenTime, CountsOnlyForAKnownFrontApplication) {
  Calendar utc;
  ScreenTime r;
  r.record(Event::started(at("2025-03-07T09:00:00Z")), utc);
  r.record(Event::activity(at("2025-03-07T09:00:00Z"), at("2025-03-07T09:00:00Z")), utc);
  // Neither the first ten seconds, before any front application was reported, nor the time after
  // this event has an application to be credited to. The cursor still moves on, so that time
  // cannot be handed to B later.
  r.record(Event::frontmost(std::nullopt, at("2025-03-07T09:00:10Z")), utc);
  r.advance(at("2025-03-07T09:00:30Z"), utc);
  EXPECT_EQ(r.cursor, at("2025-03-07T09:00:30Z"));
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 0);

  // The input at 09:00:00 allows counting until 09:02:00, and B starts at 09:00:40, which leaves
  // 80 s.
  r.record(Event::frontmost(appB, at("2025-03-07T09:00:40Z")), utc);
  r.advance(at("2025-03-07T09:05:00Z"), utc);
  // B counts from its own event to 120 s after the input.
  EXPECT_EQ(r.apps(LocalDay{2025, 3, 7}), (std::vector<AppTime>{{appB, 80}}));
}

TEST(ScreenTime, LockSleepAndWakeStopAndRestartCounting) {
  Calendar utc;
  ScreenTime r = measuring(at("2025-03-07T11:59:50Z"), appA, utc);
  // Counts the 10 s from 11:59:50 up to the lock. After the unlock at 12:30 the old input has long
  // passed its limit, so the total stays at 10 until new input arrives.
  r.record(Event::locked(at("2025-03-07T12:00:00Z")), utc);
  r.record(Event::unlocked(at("2025-03-07T12:30:00Z")), utc);
  r.advance(at("2025-03-07T12:31:00Z"), utc);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 10);
  EXPECT_EQ(r.cursor, at("2025-03-07T12:31:00Z"));

  r.record(Event::activity(at("2025-03-07T12:31:00Z"), at("2025-03-07T12:31:00Z")), utc);
  // Adds the 20 s since the input at 12:31:00, giving 30; the sleep itself adds nothing.
  r.record(Event::slept(at("2025-03-07T12:31:20Z")), utc);
  r.advance(at("2025-03-07T12:40:00Z"), utc);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 30);
  // A wake drops the time since the cursor even though it repeats.
  r.record(Event::woke(at("2025-03-07T12:40:30Z")), utc);
  r.record(Event::woke(at("2025-03-07T12:40:40Z")), utc);
  r.advance(at("2025-03-07T12:45:00Z"), utc);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 30);

  // Stopped: counts up to the stop, then nothing more.
  r.record(Event::activity(at("2025-03-07T12:45:00Z"), at("2025-03-07T12:45:00Z")), utc);
  // The 5 s since the input at 12:45:00 are counted before the record stops running, hence 35.
  r.record(Event::stopped(at("2025-03-07T12:45:05Z")), utc);
  r.advance(at("2025-03-07T12:50:00Z"), utc);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 35);
  EXPECT_FALSE(r.isRunning);
}

TEST(ScreenTime, ClockSetBackMovesTheCursorAndCountsNothingTwice) {
  Calendar utc;
  ScreenTime r = measuring(at("2025-03-07T10:00:00Z"), appA, utc);
  r.record(Event::activity(at("2025-03-07T10:01:00Z"), at("2025-03-07T10:01:00Z")), utc);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 60);

  // An event dated before the cursor pulls both the cursor and the last input back to its own
  // date. A last input left at 10:01 would keep counting open until 10:03, over an hour with no
  // input behind it. The 60 s already counted stay.
  r.record(Event::frontmost(appB, at("2025-03-07T09:00:00Z")), utc);
  EXPECT_EQ(r.cursor, at("2025-03-07T09:00:00Z"));
  EXPECT_EQ(r.lastInput, at("2025-03-07T09:00:00Z"));
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 60);

  // Unlike an event, `advance` or `settled` with a date before the cursor changes nothing, not
  // even the cursor.
  ScreenTime before = r;
  r.advance(at("2025-03-07T08:00:00Z"), utc);
  EXPECT_EQ(r, before);
  EXPECT_EQ(r.settled(at("2025-03-07T08:00:00Z"), utc), before);
}

TEST(ScreenTime, SplitsAtTheRealLocalMidnight) {
  // The stretch from 30 s before local midnight to 90 s after: 30 s to the first day, 90 s to the next.
  struct Case {
    const char* zone;
    const char* input;
    LocalDay first;
    LocalDay second;
  };
  const Case cases[] = {
      {"UTC", "2025-03-07T23:59:30Z", {2025, 3, 7}, {2025, 3, 8}},
      {"Europe/Berlin", "2025-03-29T22:59:30Z", {2025, 3, 29}, {2025, 3, 30}},  // into the 23-hour day
      {"Europe/Berlin", "2025-03-30T21:59:30Z", {2025, 3, 30}, {2025, 3, 31}},  // out of it
      {"Europe/Berlin", "2025-10-25T21:59:30Z", {2025, 10, 25}, {2025, 10, 26}},  // into the 25-hour day
      {"Europe/Berlin", "2025-10-26T22:59:30Z", {2025, 10, 26}, {2025, 10, 27}},  // out of it
  };
  for (const auto& c : cases) {
    Calendar calendar = zoned(c.zone);
    ScreenTime r = measuring(at(c.input), appA, calendar);
    // Runs 300 s past midnight, but counting ends 120 s after the input: 30 s before midnight and
    // 90 s after. In the Berlin cases a fixed day of 24 hours would put one of the midnights an
    // hour off.
    r.advance(at(c.input) + 330, calendar);
    EXPECT_EQ(r.total(c.first), 30) << c.zone << " " << c.input;
    EXPECT_EQ(r.total(c.second), 90) << c.zone << " " << c.input;
  }
}

TEST(ScreenTime, ATimeZoneChangeAffectsOnlyLaterPieces) {
  Calendar utc;
  Calendar tokyo = zoned("Asia/Tokyo");
  ScreenTime r = measuring(at("2025-03-07T20:00:00Z"), appA, utc);
  r.advance(at("2025-03-07T20:01:00Z"), utc);
  // The event falls exactly on the cursor, so the switch to Tokyo has no elapsed time to assign.
  // The 60 s already booked under UTC stay on 7 March.
  r.record(Event::activity(at("2025-03-07T20:01:00Z"), at("2025-03-07T20:01:00Z")), tokyo);
  r.advance(at("2025-03-07T20:03:00Z"), tokyo);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 60);
  EXPECT_EQ(r.total(LocalDay{2025, 3, 8}), 120);  // 05:01 in Tokyo
}

// ---- Days and retention ------------------------------------------------------------------------------

TEST(ScreenTime, ANewDayDropsDaysMoreThanSixtyDaysBefore) {
  Calendar utc;
  struct Case {
    const char* entered;
    bool keepsFirstOfJanuary;
  };
  // 2 March is exactly 60 days after 1 January 2025 and still keeps it; 3 March is 61 days after
  // and drops it.
  for (const auto& c : {Case{"2025-03-02T09:00:00Z", true}, Case{"2025-03-03T09:00:00Z", false}}) {
    ScreenTime r;
    r.record(Event::started(at("2025-01-01T09:00:00Z")), utc);
    r.record(Event::started(at(c.entered)), utc);
    EXPECT_EQ(r.isMeasured(LocalDay{2025, 1, 1}), c.keepsFirstOfJanuary) << c.entered;
    EXPECT_TRUE(r.isMeasured(LocalDay(at(c.entered), utc)));
  }
}

TEST(ScreenTime, MarksEveryDayOfASpanWhileRunning) {
  Calendar berlin = zoned("Europe/Berlin");
  ScreenTime r;
  r.record(Event::started(at("2025-03-07T09:00:00Z")), berlin);
  r.record(Event::slept(at("2025-03-07T10:00:00Z")), berlin);
  r.record(Event::woke(at("2025-03-10T08:00:00Z")), berlin);
  // 7, 8, 9 and 10 March: the record kept running through the sleep, so days slept through
  // entirely are measured as well, with no seconds.
  EXPECT_EQ(r.days.size(), 4u);
  EXPECT_TRUE(r.isMeasured(LocalDay{2025, 3, 9}));

  // Not running: a wake marks nothing, advancing only moves the cursor.
  r.record(Event::stopped(at("2025-03-10T09:00:00Z")), berlin);
  r.record(Event::woke(at("2025-03-12T08:00:00Z")), berlin);
  r.advance(at("2025-03-14T08:00:00Z"), berlin);
  EXPECT_EQ(r.days.size(), 4u);
  EXPECT_EQ(r.cursor, at("2025-03-14T08:00:00Z"));
}

// The day marking written out one day at a time, as the record's rules define it.
void markOneByOne(Days& days, Date from, Date to, const Calendar& calendar) {
  auto mark = [&](const LocalDay& d) {
    // A known day returns before the trimming below, so old days are dropped only when a day is
    // newly entered.
    if (days.contains(d)) return;
    days[d];
    // `lower_bound` keeps the day exactly `retentionDays` before `d` and erases what lies earlier.
    days.erase(days.begin(), days.lower_bound(d.adding(-ScreenTime::retentionDays, calendar)));
  };
  LocalDay day(from, calendar);
  // The loop below only steps forward until it meets `last`, so an end before the start is raised
  // to the start; otherwise it would never meet it.
  const LocalDay last(std::max(from, to), calendar);
  mark(day);
  while (day != last) {
    day = day.adding(1, calendar);
    mark(day);
  }
}

TEST(ScreenTime, LongSpansGiveTheSameDaysAsMarkingEachDay) {
  // The end day is newly entered: starting the walk 61 days before it changes nothing.
  const Date end = at("2025-06-15T10:00:00Z");
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    Calendar calendar = zoned(zone);
    const LocalDay endDay(end, calendar);
    // The lengths crowd around the 60-day retention and the 61-day reach of the walk, where an
    // error of one day would show.
    for (int span : {1, 2, 59, 60, 61, 62, 63, 64, 122, 200, 3653}) {
      // Before: nothing; a few days around the span's start; the days just before the end.
      const Date start = calendar.date(Calendar::Component::day, -span, end).value();
      const LocalDay startDay(start, calendar);
      // The first of the three stays empty: a record with no earlier days.
      std::vector<Days> befores(3);
      for (int k : {-70, -3, -1, 0, 2, 40}) befores[1][startDay.adding(k, calendar)];
      for (int k = 1; k <= 80; ++k)
        if (endDay.adding(-k, calendar) >= startDay) befores[2][endDay.adding(-k, calendar)];
      for (const auto& before : befores) {
        // An end day that is already known follows another rule, tested separately below. This
        // happens with a span of 2, where the sample two days after the start is the end day
        // itself.
        if (before.contains(endDay)) continue;
        ScreenTime r;
        r.days = before;
        r.isRunning = true;
        r.cursor = start;
        r.advance(end, calendar);

        Days expected = before;
        markOneByOne(expected, start, end, calendar);
        EXPECT_EQ(r.days, expected) << zone << ", span " << span << " days, " << before.size() << " days before";
        // The end day plus the 60 days before it.
        EXPECT_LE(r.days.size(), 61u);
      }
    }
  }
}

TEST(ScreenTime, SpansEndingOnAKnownDayDropOnlyDaysThatCouldNotStay) {
  // The clock was set back years, measuring went on there, and the clock was then put right: the end
  // day is already there. Marking each day would re-enter the 60 days before the known ones; the
  // walk never reaches back more than 61 days, so only days from then on remain.
  Calendar utc;
  const LocalDay today{2025, 6, 15};
  ScreenTime r;
  r.record(Event::started(at("2025-04-16T09:00:00Z")), utc);
  r.advance(at("2025-06-15T09:00:00Z"), utc);
  // 16 April to 15 June is 60 days apart, so 61 entries with both ends and nothing trimmed yet.
  ASSERT_EQ(r.days.size(), 61u);

  r.record(Event::started(at("2015-06-15T09:00:00Z")), utc);  // clock set back
  // Entering the 2015 day trims only what lies before it, so the 61 later days all stay.
  ASSERT_EQ(r.days.size(), 62u);
  Days expected = r.days;
  markOneByOne(expected, at("2015-06-15T09:00:00Z"), at("2025-06-15T10:00:00Z"), utc);

  r.advance(at("2025-06-15T10:00:00Z"), utc);  // clock put right
  // 61 days before 15 June is 15 April, the one day in reach that is not yet known. Entering it
  // triggers the trimming that removes the 2015 day. The day-by-day model also holds days from
  // February to April, which the filter takes out.
  Days withinReach;
  for (const auto& [day, apps] : expected)
    if (day >= today.adding(-61, utc)) withinReach[day] = apps;
  EXPECT_EQ(r.days, withinReach);
  EXPECT_FALSE(r.isMeasured(LocalDay{2015, 6, 15}));

  // A short span onto known days is exactly the same as marking each day.
  ScreenTime shortJump;
  shortJump.record(Event::started(at("2025-06-15T09:00:00Z")), utc);
  shortJump.record(Event::started(at("2025-06-01T09:00:00Z")), utc);
  // The jump covers 14 days, well within the walk's reach, so no filter is needed here.
  Days each = shortJump.days;
  markOneByOne(each, at("2025-06-01T09:00:00Z"), at("2025-06-15T10:00:00Z"), utc);
  shortJump.advance(at("2025-06-15T10:00:00Z"), utc);
  EXPECT_EQ(shortJump.days, each);
}

TEST(ScreenTime, SpansTheCalendarCannotWalkEnd) {
  Calendar utc;
  ScreenTime r;
  r.isRunning = true;
  // The start lies where the calendar gives no day (1970-01-01 is the fallback), the end near the
  // last date it handles: the walk still ends.
  r.cursor = Date(-1e300);
  r.advance(Date::distantFuture() - 3600, utc);
  EXPECT_LE(r.days.size(), 61u);
  // The other way round: the end's day falls back to 1970-01-01, before the start's day.
  ScreenTime back;
  back.isRunning = true;
  back.cursor = at("2025-06-15T10:00:00Z");
  back.advance(Date(1e300), utc);
  // A single entry, not one for each day between 1970 and 2025: an end day before the start day
  // marks no range.
  EXPECT_EQ(back.days.size(), 1u);
}

// ---- Queries ------------------------------------------------------------------------------------

TEST(ScreenTime, AppsAreOrderedBySecondsThenByApplication) {
  ScreenTime r;
  const AppID c("com.example.C"), d("com.example.D");
  // C has an entry with 0 seconds and is left out of the list; A and B tie at 300 and fall back to
  // application order.
  r.days[LocalDay{2025, 3, 7}] = {{appB, 300}, {c, 0}, {d, 600}, {appA, 300}};
  EXPECT_EQ(r.apps(LocalDay{2025, 3, 7}), (std::vector<AppTime>{{d, 600}, {appA, 300}, {appB, 300}}));
  EXPECT_EQ(r.total(LocalDay{2025, 3, 7}), 1200);
}

TEST(ScreenTime, WeeksBeginOnMondayWhateverTheCalendarSays) {
  ScreenTime r;
  r.days[LocalDay{2025, 3, 9}] = {{appA, 1000}};                // Sunday of the week before
  r.days[LocalDay{2025, 3, 10}] = {{appA, 100}, {appB, 50}};    // Monday
  r.days[LocalDay{2025, 3, 11}] = {};                           // Tuesday, measured with 0
  r.days[LocalDay{2025, 3, 12}] = {{appB, 200}};                // Wednesday
  r.days[LocalDay{2025, 3, 13}] = {{appA, 900}};                // Thursday
  r.days[LocalDay{2025, 3, 17}] = {{appA, 5000}};               // next Monday
  const Date wednesday = at("2025-03-12T12:00:00Z");
  // Sunday, Monday, Wednesday and Saturday as first weekday; the results must be the same for
  // each.
  for (int firstWeekday : {1, 2, 4, 7}) {
    Calendar calendar = zoned("Europe/Berlin");
    calendar.setFirstWeekday(firstWeekday);
    // The average covers Monday up to the date's own day: 150, 0 and 200 over three days.
    // Tuesday's empty entry counts in the divisor, and Thursday is still ahead.
    EXPECT_EQ(r.dailyAverage(wednesday, calendar), 350.0 / 3) << firstWeekday;
    // The app list, unlike the average, spans the whole week including days after the date: A has
    // 100 + 900 with Thursday, B has 50 + 200.
    EXPECT_EQ(r.apps(wednesday, calendar), (std::vector<AppTime>{{appA, 1000}, {appB, 250}})) << firstWeekday;
    // Half past midnight on Monday in Berlin is still Sunday in UTC, so the week has to come from
    // the calendar's time zone.
    EXPECT_EQ(r.dailyAverage(at("2025-03-10T00:30:00+01:00"), calendar), 150.0) << firstWeekday;
    // Late on Sunday the sum is 150 + 0 + 200 + 900 = 1250. Friday to Sunday have no entries and
    // so do not enlarge the divisor of 4.
    EXPECT_EQ(r.dailyAverage(at("2025-03-16T23:30:00+01:00"), calendar), 1250.0 / 4) << firstWeekday;
  }
}

TEST(ScreenTime, RecentAverageLooksAtTheDaysBefore) {
  Calendar utc;
  ScreenTime r;
  r.days[LocalDay{2025, 3, 14}] = {{appA, 70}};
  r.days[LocalDay{2025, 3, 13}] = {{appA, 30}};
  r.days[LocalDay{2025, 3, 11}] = {};
  r.days[LocalDay{2025, 3, 7}] = {{appA, 999}};   // eight days before
  r.days[LocalDay{2025, 3, 15}] = {{appA, 999}};  // the date's own day
  const Date saturday = at("2025-03-15T12:00:00Z");
  // The seven days before the 15th are the 8th to the 14th. Three of them are measured, with 70,
  // 30 and 0 seconds, so the sum of 100 is divided by 3, not by 7.
  EXPECT_EQ(r.recentAverage(saturday, 7, utc), 100.0 / 3);
  // Zero or a negative number of days is treated as one, which leaves just the 14th.
  EXPECT_EQ(r.recentAverage(saturday, 0, utc), 70.0);
  EXPECT_EQ(r.recentAverage(saturday, -5, utc), 70.0);
  // The one day asked for, the 12th, has no entry, so there is no average.
  EXPECT_FALSE(r.recentAverage(at("2025-03-13T12:00:00Z"), 1, utc));
}

// ---- Values and JSON ------------------------------------------------------------------------------

TEST(ScreenTime, SettledLeavesTheRecordAlone) {
  Calendar utc;
  ScreenTime r = measuring(at("2025-03-07T09:00:00Z"), appA, utc);
  ScreenTime copy = r;
  // `settled` gives a copy advanced to the date, so it must equal what `advance` later makes of
  // the original, in value and in hash.
  ScreenTime settled = r.settled(at("2025-03-07T09:01:00Z"), utc);
  EXPECT_EQ(r, copy);
  EXPECT_EQ(settled.total(LocalDay{2025, 3, 7}), 60);
  EXPECT_NE(settled, r);
  EXPECT_NE(std::hash<ScreenTime>{}(settled), std::hash<ScreenTime>{}(r));
  r.advance(at("2025-03-07T09:01:00Z"), utc);
  EXPECT_EQ(r, settled);
  EXPECT_EQ(std::hash<ScreenTime>{}(settled), std::hash<ScreenTime>{}(r));
}

TEST(ScreenTime, JSONForm) {
  ScreenTime r;
  r.days[LocalDay{2025, 3, 7}] = {{AppID("com.Example.Mail"), 42.5}};
  // A year below 1000 is padded to four digits in the day key, and an empty day is still written,
  // since its presence marks it as measured.
  r.days[LocalDay{987, 1, 2}] = {};
  r.cursor = Date(789264000);
  r.isRunning = true;
  // Differs from the default, as `isRunning` does, so a member ignored while reading would show up
  // in the comparison.
  r.isAwake = false;
  r.frontmost = AppID("com.Example.Mail");
  const char* full = R"({"days":{"2025-03-07":{"com.Example.Mail":42.5},"0987-01-02":{}},"cursor":789264000,
    "isRunning":true,"isAwake":false,"isUnlocked":true,"frontmost":"com.Example.Mail"})";
  EXPECT_EQ(nlohmann::json::parse(written(r)), nlohmann::json::parse(full));
  EXPECT_EQ(read<ScreenTime>(full).value(), r);

  EXPECT_EQ(nlohmann::json::parse(written(ScreenTime())),
            nlohmann::json::parse(R"({"days":{},"isRunning":false,"isAwake":true,"isUnlocked":true})"));
  // On reading, null for an optional member means the same as leaving it out, and unknown members
  // are ignored.
  auto nulls = read<ScreenTime>(
      R"({"days":{},"isRunning":false,"isAwake":true,"isUnlocked":true,"cursor":null,"frontmost":null,"extra":1})");
  ASSERT_TRUE(nulls) << nulls.error().description();
  EXPECT_EQ(*nulls, ScreenTime());

  // The first four each lack one required member. The others hold a wrong day key, text for
  // seconds, an array for the days, a number for a boolean and text for the cursor: an optional
  // member may be absent, but not of the wrong type.
  for (const char* bad : {
           R"({"isRunning":false,"isAwake":true,"isUnlocked":true})",
           R"({"days":{},"isAwake":true,"isUnlocked":true})",
           R"({"days":{},"isRunning":false,"isUnlocked":true})",
           R"({"days":{},"isRunning":false,"isAwake":true})",
           R"({"days":{"today":{}},"isRunning":false,"isAwake":true,"isUnlocked":true})",
           R"({"days":{"2025-03-07":{"a":"1"}},"isRunning":false,"isAwake":true,"isUnlocked":true})",
           R"({"days":[],"isRunning":false,"isAwake":true,"isUnlocked":true})",
           R"({"days":{},"isRunning":1,"isAwake":true,"isUnlocked":true})",
           R"({"days":{},"isRunning":false,"isAwake":true,"isUnlocked":true,"cursor":"x"})",
       })
    EXPECT_FALSE(read<ScreenTime>(bad)) << bad;
}

}  // namespace VOSSA_FILE
}  // namespace
