/*
 * Checks how Insights turns a list of activity events into the figures for one week or for thirty
 * days. The tests build events with small helpers, pass them to Insights::summary with a range, a
 * now, a calendar and the date of first use, and compare the returned counts, shares and days.
 * Insights::interval is tested beside it, as the half-open window of a range. The usual setting is
 * the Berlin calendar with now at Wednesday noon, so expected values can be worked out by hand.
 */
#include <DomainModel/Insights.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;

constexpr auto& zoned = testsupport::zonedCalendar;

// The offset is part of the text, so a summer date must be written with +02:00 and a winter date
// with +01:00 to mean Berlin midnight.
constexpr auto& at = testsupport::isoDate;

// One id serves all breaths and grants. The two breaths of 10 March share it and still count as 2,
// so events are not merged by id.
const UUID someID = UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301").value();

// Session and entry are fixed because no figure tested here depends on them. With the default of
// 60 seconds a breath adds one whole minute.
ActivityEvent breath(Date startedAt, bool completed, std::optional<Mood> mood = std::nullopt, double seconds = 60) {
  return ActivityEvent::breath(
      BreathRecord(someID, defaultSessionKey, BreathEntry::breathe, startedAt, seconds, completed, mood));
}

ActivityEvent reachApp(const char* app, Date when) {
  return ActivityEvent::reachedFor(UnlockTarget::app(AppID(app)), when);
}

ActivityEvent reachSite(const char* host, Date when) {
  return ActivityEvent::reachedFor(UnlockTarget::website(host), when);
}

std::vector<Date> dayDates(const InsightsSummary& s) {
  std::vector<Date> out;
  for (const auto& d : s.days) out.push_back(d.date);
  return out;
}

// Parses the texts as given and does not move them to midnight. Callers must write midnight
// themselves, with the offset valid on that day.
std::vector<Date> berlinMidnights(std::initializer_list<const char*> days) {
  std::vector<Date> out;
  for (const char* d : days) out.push_back(at(d));
  return out;
}

// Wednesday 12 March 2025, noon in Berlin.
const Date wednesday = at("2025-03-12T12:00:00+01:00");
const Date monday = at("2025-03-10T00:00:00+01:00");
const Date nextMonday = at("2025-03-17T00:00:00+01:00");


TEST(Insights, WeekRunsFromMondayToMondayWhateverTheFirstWeekday) {
  Calendar berlin = zoned("Europe/Berlin");  // first weekday Sunday
  EXPECT_EQ(Insights::interval(InsightsRange::week, wednesday, berlin), DateInterval(monday, nextMonday));
  // On a Sunday the week still began six days before.
  Date sunday = at("2025-03-16T23:00:00+01:00");
  // Sunday 23:00 is the last hour of the week. With weeks counted from the calendar's own first
  // weekday, Sunday here, the window would start on 16 March instead of 10 March.
  EXPECT_EQ(Insights::interval(InsightsRange::week, sunday, berlin), DateInterval(monday, nextMonday));
  berlin.setFirstWeekday(7);
  EXPECT_EQ(Insights::interval(InsightsRange::week, sunday, berlin), DateInterval(monday, nextMonday));
  EXPECT_EQ(Insights::interval(InsightsRange::week, nextMonday, berlin),
            DateInterval(nextMonday, at("2025-03-24T00:00:00+01:00")));
}

TEST(Insights, WeekSummaryHasSevenDaysWithTheDaysAfterTodayInTheFuture) {
  Calendar berlin = zoned("Europe/Berlin");
  std::vector<ActivityEvent> events{
      breath(at("2025-03-10T08:00:00+01:00"), true, Mood::calmer),
      breath(at("2025-03-10T21:00:00+01:00"), true, Mood::calmer),
      breath(at("2025-03-12T07:00:00+01:00"), true, Mood::calmer),
      breath(at("2025-03-12T07:30:00+01:00"), false, Mood::restless, 45),  // abandoned
      breath(at("2025-03-11T09:00:00+01:00"), true),                       // no mood
      breath(at("2025-03-11T23:59:00+01:00"), false),                      // no mood, abandoned
  };
  // Four breaths are completed and two are abandoned. Only completed ones enter the daily count,
  // so Tuesday with one of each gives 1, while moods are taken from abandoned ones too.
  auto s = Insights::summary(events, InsightsRange::week, wednesday, berlin, std::nullopt);
  EXPECT_EQ(dayDates(s), berlinMidnights({"2025-03-10T00:00:00+01:00", "2025-03-11T00:00:00+01:00",
                                          "2025-03-12T00:00:00+01:00", "2025-03-13T00:00:00+01:00",
                                          "2025-03-14T00:00:00+01:00", "2025-03-15T00:00:00+01:00",
                                          "2025-03-16T00:00:00+01:00"}));
  std::vector<bool> future;
  std::vector<std::int64_t> breaths;
  for (const auto& d : s.days) {
    future.push_back(d.isFuture);
    breaths.push_back(d.breaths);
  }
  EXPECT_EQ(future, (std::vector<bool>{false, false, false, true, true, true, true}));
  EXPECT_EQ(breaths, (std::vector<std::int64_t>{2, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(s.totalDays, 7);
  EXPECT_EQ(s.breathingDays, 3);
  EXPECT_EQ(s.moodCount, 4);
  // Shares are of the breaths with a mood, not of all six: 3 calmer out of 4 is 0.75 and 1
  // restless out of 4 is 0.25. Quarters are exact in binary, so no tolerance is needed. A mood
  // nobody chose keeps its entry, with 0.
  EXPECT_EQ(s.moods, (std::map<Mood, double>{{Mood::calmer, 0.75}, {Mood::same, 0.0}, {Mood::restless, 0.25}}));
  // 5 × 60 s + 45 s = 345 s: 5.75 minutes round to 6; the abandoned breaths count here.
  EXPECT_EQ(s.minutesBreathed, 6);
}

TEST(Insights, NoMoodsGiveZeroSharesForAllThree) {
  auto s = Insights::summary({}, InsightsRange::week, wednesday, zoned("Europe/Berlin"), std::nullopt);
  EXPECT_EQ(s.moodCount, 0);
  // With moodCount 0 there is nothing to divide by, so the shares must be plain zeros and not NaN.
  EXPECT_EQ(s.moods, (std::map<Mood, double>{{Mood::calmer, 0.0}, {Mood::same, 0.0}, {Mood::restless, 0.0}}));
  EXPECT_EQ(s.totalDays, 7);
  EXPECT_EQ(s.breathingDays, 0);
  EXPECT_TRUE(s.mostReachedFor.empty());
}

TEST(Insights, ThirtyDaysEndWithTodayAndNoneLiesInTheFuture) {
  Calendar berlin = zoned("Europe/Berlin");
  auto window = Insights::interval(InsightsRange::thirtyDays, wednesday, berlin);
  // 11 to 28 February are 18 days and 1 to 12 March are 12, together 30 with today included.
  EXPECT_EQ(window, DateInterval(at("2025-02-11T00:00:00+01:00"), at("2025-03-13T00:00:00+01:00")));
  auto s = Insights::summary({}, InsightsRange::thirtyDays, wednesday, berlin, std::nullopt);
  ASSERT_EQ(s.days.size(), 30u);
  EXPECT_EQ(s.days.front().date, at("2025-02-11T00:00:00+01:00"));
  EXPECT_EQ(s.days.back().date, at("2025-03-12T00:00:00+01:00"));
  for (const auto& d : s.days) EXPECT_FALSE(d.isFuture);
}

TEST(Insights, DaysBeginAtMidnightAcrossDaylightSavingChanges) {
  // Berlin springs forward on Sunday 30 March 2025 and falls back on Sunday 26 October.
  Calendar berlin = zoned("Europe/Berlin");
  auto spring = Insights::summary({}, InsightsRange::week, at("2025-03-26T12:00:00+01:00"), berlin, std::nullopt);
  EXPECT_EQ(dayDates(spring), berlinMidnights({"2025-03-24T00:00:00+01:00", "2025-03-25T00:00:00+01:00",
                                               "2025-03-26T00:00:00+01:00", "2025-03-27T00:00:00+01:00",
                                               "2025-03-28T00:00:00+01:00", "2025-03-29T00:00:00+01:00",
                                               "2025-03-30T00:00:00+01:00"}));
  // Sunday 30 March has 23 hours, so this week lasts 167 hours. Seven fixed steps of 24 hours from
  // Monday would end at 01:00 on the 31st and not at midnight.
  EXPECT_EQ(Insights::interval(InsightsRange::week, at("2025-03-26T12:00:00+01:00"), berlin).end(),
            at("2025-03-31T00:00:00+02:00"));
  auto autumn = Insights::summary({}, InsightsRange::thirtyDays, at("2025-11-05T12:00:00+01:00"), berlin, std::nullopt);
  ASSERT_EQ(autumn.days.size(), 30u);
  EXPECT_EQ(autumn.days.front().date, at("2025-10-07T00:00:00+02:00"));
  // Index 19 is 7 October plus 19 days, the 25-hour Sunday, which still starts in summer time. The
  // next day starts with the winter offset.
  EXPECT_EQ(autumn.days[19].date, at("2025-10-26T00:00:00+02:00"));
  EXPECT_EQ(autumn.days[20].date, at("2025-10-27T00:00:00+01:00"));
}

TEST(Insights, EventsCountFromTheStartUpToButNotIncludingTheEnd) {
  Calendar berlin = zoned("Europe/Berlin");
  // Events sit on the edges of the week or close to them. monday counts and monday - 0.001 does
  // not; nextMonday - 0.001 counts and nextMonday does not. That leaves two of the four stayed-off
  // events, one from each source.
  std::vector<ActivityEvent> events{
      ActivityEvent::stayedOff(StayedOffSource::picker, monday),
      ActivityEvent::stayedOff(StayedOffSource::checkIn, nextMonday - 0.001),
      ActivityEvent::stayedOff(StayedOffSource::picker, nextMonday),
      ActivityEvent::stayedOff(StayedOffSource::picker, monday - 0.001),
      ActivityEvent::unlock(UnlockGrant(someID, UnlockTarget::website("a.com"), std::nullopt, std::nullopt,
                                        monday + 10, UnlockWindow::five)),
      ActivityEvent::unlock(UnlockGrant(someID, UnlockTarget::website("a.com"), std::nullopt, std::nullopt,
                                        nextMonday, UnlockWindow::five)),
      ActivityEvent::endedEarly("Mornings", monday + 1),
      ActivityEvent::emergencyExit("Mornings", monday + 2),
      ActivityEvent::emergencyExit("Mornings", monday + 3),
      ActivityEvent::ultraHardBypassed(monday + 4),
      ActivityEvent::ultraHardBypassed(nextMonday + 4),
  };
  auto s = Insights::summary(events, InsightsRange::week, wednesday, berlin, std::nullopt);
  EXPECT_EQ(s.stayedOff, 2);
  EXPECT_EQ(s.unlocks, 1);
  EXPECT_EQ(s.endedEarly, 1);
  EXPECT_EQ(s.emergencyExits, 2);
  EXPECT_EQ(s.ultraHardBypassed, 1);
}

TEST(Insights, MostReachedForByCountThenTargetOrderKeepingFive) {
  Calendar berlin = zoned("Europe/Berlin");
  const Date t = monday + 3600;
  std::vector<ActivityEvent> events;
  for (int i = 0; i < 3; ++i) events.push_back(reachApp("com.example.a", t));  // same second: not thinned
  for (int i = 0; i < 3; ++i) events.push_back(reachSite("w.com", t + i));
  // Even i gives b and odd i gives B, three times and twice. Both spellings are one target, so its
  // count is 5.
  for (int i = 0; i < 5; ++i) events.push_back(reachApp(i % 2 ? "com.example.B" : "com.example.b", t + i));
  // A reach without a target adds to the total, 3 + 3 + 5 + 1 = 12, but has no place in the
  // ranking.
  events.push_back(ActivityEvent::reachedFor(std::nullopt, t));
  auto s = Insights::summary(events, InsightsRange::week, wednesday, berlin, std::nullopt);
  EXPECT_EQ(s.reachedFor, 12);
  // App a and w.com both have 3. The order of targets settles the tie and puts apps before
  // websites.
  EXPECT_EQ(s.mostReachedFor, (std::vector<InsightsSummary::TargetCount>{
                                  {UnlockTarget::app(AppID("com.example.b")), 5},
                                  {UnlockTarget::app(AppID("com.example.a")), 3},
                                  {UnlockTarget::website("w.com"), 3},
                              }));

  // Seven targets with one reach each, so the target order alone decides. The four apps come
  // first, a.com takes the fifth place, and b.com and c.com are cut.
  std::vector<ActivityEvent> seven{
      reachSite("b.com", t), reachApp("com.example.z", t), reachSite("a.com", t), reachApp("com.example.Y", t),
      reachApp("com.example.x", t), reachSite("c.com", t), reachApp("com.example.w", t),
  };
  auto top = Insights::summary(seven, InsightsRange::week, wednesday, berlin, std::nullopt).mostReachedFor;
  EXPECT_EQ(top, (std::vector<InsightsSummary::TargetCount>{
                     {UnlockTarget::app(AppID("com.example.w")), 1},
                     {UnlockTarget::app(AppID("com.example.x")), 1},
                     {UnlockTarget::app(AppID("com.example.y")), 1},
                     {UnlockTarget::app(AppID("com.example.z")), 1},
                     {UnlockTarget::website("a.com"), 1},
                 }));
}

TEST(Insights, EnoughDataOnlyOnceTheFirstUseLiesOnAnEarlierDay) {
  Calendar berlin = zoned("Europe/Berlin");
  // Calendar days are compared, not elapsed time. A first use at today's midnight gives false
  // although it lies twelve hours back, and one at 23:59 the evening before gives true.
  struct Case {
    const char* what;
    std::optional<Date> firstUse;
    bool enough;
  } cases[] = {
      {"never used", std::nullopt, false},
      {"first used this morning", at("2025-03-12T00:00:00+01:00"), false},
      {"first used late yesterday", at("2025-03-11T23:59:00+01:00"), true},
      {"first used last year", at("2024-03-12T12:00:00+01:00"), true},
      {"first use after today (clock set back)", at("2025-03-14T09:00:00+01:00"), false},
  };
  for (const auto& c : cases) {
    auto s = Insights::summary({}, InsightsRange::week, wednesday, berlin, c.firstUse);
    EXPECT_EQ(s.hasEnoughData, c.enough) << c.what;
    EXPECT_EQ(s.totalDays, 7) << c.what;  // days before the first use still count
  }
  // From midnight on, yesterday's late first use is enough; a minute before it is not.
  auto lateYesterday = at("2025-03-11T23:59:00+01:00");
  EXPECT_FALSE(Insights::summary({}, InsightsRange::week, at("2025-03-11T23:59:30+01:00"), berlin, lateYesterday)
                   .hasEnoughData);
  EXPECT_TRUE(Insights::summary({}, InsightsRange::week, at("2025-03-12T00:00:00+01:00"), berlin, lateYesterday)
                  .hasEnoughData);
}

TEST(Insights, AnUnplaceableNowGivesAnEmptySummaryInsteadOfFailing) {
  Calendar berlin = zoned("Europe/Berlin");
  // None of these numbers can be turned into a calendar day. The interval then has zero length and
  // the summary no days, even though an event and a first use are supplied.
  for (double now : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    auto window = Insights::interval(InsightsRange::week, Date(now), berlin);
    EXPECT_EQ(window.duration(), 0) << now;
    auto s = Insights::summary(std::vector{breath(Date(0), true)}, InsightsRange::thirtyDays, Date(now), berlin, Date(0));
    EXPECT_EQ(s.totalDays, 0) << now;
    EXPECT_FALSE(s.hasEnoughData) << now;
  }
  EXPECT_EQ(rawValue(InsightsRange::thirtyDays), "thirtyDays");
  EXPECT_EQ(fromRawValue<InsightsRange>("month"), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
