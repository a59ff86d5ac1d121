// What the Today section shows, built from app models in Europe/London with en_GB texts, around
// Monday 1 June 2026 (summer time, an hour ahead of UTC).
#include <VossaFeatures/Today/TodayContent.h>


#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Look.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/ScreenTime.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Date.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>

#include <support/TodayKit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using domain::ActivityEvent;
using domain::Schedule;
using domain::Strictness;
using domain::TimeOfDay;
using domain::Weekday;
using featuretest::TodayKit;
using Now = TodayContent::Now;
using Tag = TodayContent::DayRow::Tag;

// Builds a Block through the shared test builder with one website, so that a test states only what
// it is about. An Ultra Hard flag, a pending turn-off or a look has no parameter here: tests set
// those on the returned Block before they hand it to a kit.
domain::Block block(std::string name, Schedule schedule, domain::Mode mode = domain::Mode::gentle, bool enabled = true) {
  return domain::domaintest::testBlock(
      {.name = std::move(name), .websites = {"news.example"}, .schedule = std::move(schedule), .mode = mode, .enabled = enabled});
}

// An end at or before the start runs past midnight: 23:30 to 01:30 lasts two hours and ends the
// next day, and 07:00 to 07:00 lasts 24 hours. The days name the day a window starts on, not each
// day it touches.
Schedule range(int fromHour, int fromMinute, int toHour, int toMinute, domain::WeekdaySet days = domain::Weekdays::everyDay()) {
  return Schedule::range(std::move(days), TimeOfDay(fromHour, fromMinute), TimeOfDay(toHour, toMinute));
}

// Keeps the rows' order, so one comparison with a list of names checks which rows exist, how many
// there are and how they are sorted.
std::vector<std::string> names(const std::vector<TodayContent::DayRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.name);
  return out;
}

// Each pair of cases sits on both sides of a change of greeting, at 05:00, 12:00 and 18:00, and
// the first and last cases show that evening wraps around midnight. Every time is tried on three
// histories of use, and only the history with exactly one day of use may get the first-day
// wording.
TEST(TodayContent, GreetsByTheHourAndOnTheFirstDayOfUse) {
  const struct {
    int hour, minute;
    const char* normal;
    const char* firstDay;
  } cases[] = {
      {0, 0, "Good evening", "Your first evening with Vossa"},
      {4, 59, "Good evening", "Your first evening with Vossa"},
      {5, 0, "Good morning", "Your first morning with Vossa"},
      {11, 59, "Good morning", "Your first morning with Vossa"},
      {12, 0, "Good afternoon", "Your first afternoon with Vossa"},
      {17, 59, "Good afternoon", "Your first afternoon with Vossa"},
      {18, 0, "Good evening", "Your first evening with Vossa"},
      {23, 59, "Good evening", "Your first evening with Vossa"},
  };
  // The third argument of at() moves the day, so -10 puts the first use ten days before 1 June.
  // That leaves this kit well past its first day at every hour tried below.
  TodayKit usedBefore(TodayKit::at(12, 0), {.firstUse = TodayKit::at(9, 0, -10)});
  // The first use is at midnight because the cases start at 00:00. A later first use would put the
  // early cases before it, and they would no longer test a first day.
  TodayKit firstDay(TodayKit::at(12, 0), {.firstUse = TodayKit::at(0, 0)});
  TodayKit neverUsed(TodayKit::at(12, 0), std::nullopt);  // not started: no first use, 0 days of use
  // The loop means something only if these two kits really stand at 1 and 0 days. Zero must read
  // like ordinary use, so a test for "at most one day" in the content would fail in the loop.
  ASSERT_EQ(firstDay.model->daysOfUse(), 1);
  ASSERT_EQ(neverUsed.model->daysOfUse(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
    // The clock of each kit is moved before any content is built, and each expectation below
    // builds its content anew from the model, so nothing carries over from the case before.
    for (TodayKit* kit : {&usedBefore, &firstDay, &neverUsed}) kit->setWall(TodayKit::at(c.hour, c.minute));
    EXPECT_EQ(TodayContent(*usedBefore.model).greeting, c.normal);
    EXPECT_EQ(TodayContent(*firstDay.model).greeting, c.firstDay);
    EXPECT_EQ(TodayContent(*neverUsed.model).greeting, c.normal);
  }
  // The second calendar day of use is no first day, even less than 24 hours on.
  TodayKit secondDay(TodayKit::at(8, 0), {.firstUse = TodayKit::at(23, 0, -1)});
  // From 23:00 on Sunday to 08:00 on Monday is only nine hours, but the calendar day has changed
  // once, and that makes it day two.
  EXPECT_EQ(TodayContent(*secondDay.model).greeting, "Good morning");
}

TEST(TodayContent, TheDateLineIsTheLocalDayInTheCalendarsZone) {
  // 00:30 in London is still Sunday in UTC.
  TodayKit kit(TodayKit::at(0, 30));
  // The instant is 23:30 UTC on 31 May, so a date formatted in UTC would read Sunday, 31 May here.
  EXPECT_EQ(TodayContent(*kit.model).date, "Monday, 1 June");
}

TEST(TodayContent, DayRowsOfRunningBlocksSortByTheirRunsStart) {
  // 00:45 on Monday: Late began on Sunday and runs on, though Monday is not one of its days.
  TodayKit kit(TodayKit::at(0, 45),
               {.blocks = {block("Dawn", range(0, 30, 0, 40)), block("Late", range(23, 30, 1, 30, {Weekday::sunday})),
                           block("Tuesdays", range(0, 0, 6, 0, {Weekday::tuesday})),
                           block("Off", range(0, 0, 23, 0), domain::Mode::gentle, /*enabled=*/false)}});
  // Two of the four Blocks get no row: Tuesdays has no window that touches Monday, and Off is
  // disabled although its window covers 00:45.
  const TodayContent content(*kit.model);
  // By clock time alone Dawn (00:30) would come before Late (23:30). Late's run started on Sunday
  // evening, an hour before Dawn's window on Monday, so it goes first. This is an ASSERT because
  // the lines below index both rows.
  ASSERT_EQ(names(content.day), (std::vector<std::string>{"Late", "Dawn"}));
  const TodayContent::DayRow& late = content.day[0];
  EXPECT_EQ(late.tag, Tag::now());
  EXPECT_EQ(late.span, "23:30 – 01:30");
  EXPECT_EQ(late.spoken, "23:30 to 01:30");
  // The block() helper sets no look, so this is the tone that the test builder's own look leads
  // to.
  EXPECT_EQ(late.tone, design::IdentityTone::lavender);
  // Dawn's window closed at 00:40, five minutes before the kit's time, and no event says that it
  // was ended early.
  EXPECT_EQ(content.day[1].tag, Tag::done());
}

TEST(TodayContent, DayRowsTagBlocksThatDoNotRunByTheirWindowAndTheLog) {
  // 14:00 on Monday, with no Block running (each was ended, or the plan holds none).
  domain::Block ultraHard = block("Evening guard", range(18, 0, 22, 0), domain::Mode::firm);
  // Ultra Hard is a flag on top of the mode: the Block stays firm, and its row must still show the
  // stricter of the two.
  ultraHard.ultraHard = true;
  TodayKit kit(TodayKit::at(14, 0), std::nullopt);
  // Its turn-off takes effect at 16:00, before its start: it is Ultra Hard now, and shows so.
  const domain::Moment now = *kit.model->now;
  // 7200 seconds after 14:00 is 16:00. The moment carries a wall time and a trusted time, and both
  // are moved by the same amount so that the two agree on when the turn-off is due.
  ultraHard.ultraHardOff = domain::PendingTurnOff{now.wall + 7200, now.trusted + 7200};
  domain::Block allDay = block("All of it", Schedule::allDay(domain::Weekdays::everyDay()));
  // A colour of its own lets the check on the first row's tone below tell this Block from one with
  // the builder's look.
  allDay.look.color = domain::IdentityColor::mauve;
  // The Blocks are deliberately not in order of start, so the content has to sort them. Evening B
  // stands before Evening A here, which lets their equal starts show whether the sort keeps the
  // given order.
  kit.setBlocks({
      block("Evening B", range(18, 0, 19, 0)),
      block("Lunch", range(13, 0, 15, 0)),
      block("Around the clock", range(7, 0, 7, 0)),
      block("Morning", range(9, 0, 12, 0)),
      block("Renamed", range(9, 0, 12, 0)),
      block("Stale", range(9, 0, 12, 0)),
      block("Evening A", range(18, 0, 19, 0), domain::Mode::firm),
      ultraHard,
      allDay,
  });
  // Events are matched by the name they carry and by today's date. Of these four, only Morning's
  // changes a row: Old name and Gone match no Block, and Stale's is from the day before. An event
  // without a Block must not add a row either.
  kit.setEvents({ActivityEvent::endedEarly("Morning", TodayKit::at(10, 0)),
                 ActivityEvent::endedEarly("Old name", TodayKit::at(10, 0)),
                 ActivityEvent::endedEarly("Stale", TodayKit::at(10, 0, -1)),
                 ActivityEvent::endedEarly("Gone", TodayKit::at(9, 30))});
  const TodayContent content(*kit.model);

  // Rows are expected by start: 00:00, 07:00, three at 09:00, 13:00, then three at 18:00. Within
  // an equal start they keep the order given to setBlocks.
  const struct {
    const char* name;
    Tag tag;
  } expected[] = {
      {"All of it", Tag::endedEarly()},         // from midnight, for 24 hours
      {"Around the clock", Tag::endedEarly()},  // 07:00 to 07:00 lasts 24 hours
      {"Morning", Tag::endedEarly()},           // over, ended early by that name today
      {"Renamed", Tag::done()},                 // the event names it as it was
      {"Stale", Tag::done()},                   // the event is yesterday's
      {"Lunch", Tag::endedEarly()},             // its window runs, yet it does not
      {"Evening B", Tag::mode(Strictness::gentle)},  // equal starts keep the model's order
      {"Evening A", Tag::mode(Strictness::firm)},
      {"Evening guard", Tag::mode(Strictness::ultraHard)},
  };
  // Stops the test before the loop if the counts differ, since the loop indexes the expected table
  // by the content's size.
  ASSERT_EQ(content.day.size(), std::size(expected));
  for (std::size_t i = 0; i < content.day.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(content.day[i].name, expected[i].name);
    EXPECT_EQ(content.day[i].tag, expected[i].tag);
  }
  // An all-day schedule has no times to show, so the written and the spoken span are the same
  // words.
  EXPECT_EQ(content.day[0].span, "All day");
  EXPECT_EQ(content.day[0].spoken, "All day");
  EXPECT_EQ(content.day[0].tone, design::IdentityTone::mauve);
  // A range that lasts 24 hours still shows its two times. Only an all-day schedule reads "All
  // day".
  EXPECT_EQ(content.day[1].span, "07:00 – 07:00");
}

// Goes through the cases of what is happening now: no Blocks, nothing this week, a next start, a
// running focus and the Focus filter. Each part makes its own kit, so no state is shared between
// them.
TEST(TodayContent, TheNowCaseFollowsTheModelsStatus) {
  // No Block at all, and only a disabled one.
  TodayKit none(TodayKit::at(12, 0));
  EXPECT_TRUE(TodayContent(*none.model).now.as<Now::NoBlocks>());
  TodayKit disabled(TodayKit::at(12, 0), {.blocks = {block("Off", range(9, 0, 17, 0), domain::Mode::gentle, false)}});
  // A disabled Block still counts as a Block, so this is not the NoBlocks case, although its
  // window covers 12:00.
  EXPECT_TRUE(TodayContent(*disabled.model).now.as<Now::NothingThisWeek>());

  // Later today: the next start.
  domain::Block evening = block("Evening", range(18, 0, 22, 0));
  evening.look = {domain::IdentityColor::sage, domain::IdentitySymbol::moon};
  TodayKit next(TodayKit::at(12, 0), {.blocks = {evening}});
  // The content is kept in a named variable because as() gives a pointer that is read on later
  // lines. Taken from a temporary, it would dangle after this statement.
  const TodayContent later(*next.model);
  const auto* upcoming = later.now.as<Now::Next>();
  ASSERT_TRUE(upcoming);
  EXPECT_EQ(upcoming->name, "Evening");
  EXPECT_EQ(upcoming->look, evening.look);
  EXPECT_EQ(upcoming->startsAt, TodayKit::at(18, 0));

  // A running focus wins over the running Block; its deleted list is left out.
  const domain::AppList reading = domain::domaintest::testList({.name = "Reading", .websites = {"news.example"}});
  // Work runs from 09:00 to 17:00, so at 12:00 both a Block and the focus are active and the
  // content has to choose between them.
  TodayKit focus(TodayKit::at(12, 0), {.blocks = {block("Work", range(9, 0, 17, 0))}, .lists = {reading}});
  // The new UUID belongs to no list in the model and plays the part of a deleted one. The session
  // keeps both identifiers, but only Reading can be given a name.
  focus.model->startFocus(domain::FocusSetup(domain::FocusSession::Duration::short_, {UUID(), reading.id},
                                             domain::Mode::gentle, false, false));
  const TodayContent focused(*focus.model);
  const auto* focusing = focused.now.as<Now::Focus>();
  ASSERT_TRUE(focusing);
  EXPECT_EQ(focusing->session, *focus.model->focus.get());
  EXPECT_EQ(focusing->lists, std::vector<std::string>{"Reading"});

  // The Focus filter, once no Block runs; a list deleted since is left out.
  const domain::AppList news = domain::domaintest::testList({.name = "News", .websites = {"video.example"}});
  // At 20:00 Work's window has been over for three hours, which leaves the filter as the only
  // thing that blocks.
  TodayKit filter(TodayKit::at(20, 0), {.blocks = {block("Work", range(9, 0, 17, 0))}, .lists = {reading, news}});
  // The filter is set while both lists exist, and News is taken away afterwards. The other order
  // would test a filter that names an unknown list from the start.
  filter.model->setFocusFilter({news.id, reading.id}, domain::Mode::firm);
  AppModelTestAccess::setLists(*filter.model, {reading});
  const TodayContent filtered(*filter.model);
  const auto* quiet = filtered.now.as<Now::FocusFilterCase>();
  ASSERT_TRUE(quiet);
  EXPECT_EQ(quiet->lists, std::vector<std::string>{"Reading"});
  EXPECT_EQ(quiet->strictness, Strictness::firm);
  // With no Block running, the plan's first source is the filter itself, so the card must carry
  // the same name as the plan.
  EXPECT_EQ(quiet->name, filter.model->plan->sources().front().name);
}

TEST(TodayContent, RunningBlocksShowThePrimaryRunAndTheLatestOpenUnlock) {
  domain::Block work = block("Work", range(9, 0, 17, 0));
  work.look = {domain::IdentityColor::teal, domain::IdentitySymbol::moon};
  TodayKit kit(TodayKit::at(12, 0), {.blocks = {work}});
  const Date wall = kit.model->now->wall;
  // Makes an unlock of the same website under Work that began the given number of seconds before
  // the kit's present time. Each call makes a new identifier, which is how the grants are told
  // apart below.
  const auto grant = [&](double startedAgo, domain::UnlockWindow window) {
    return domain::UnlockGrant(UUID(), domain::UnlockTarget::website("news.example"), work.id, std::nullopt,
                               wall - startedAgo, window);
  };
  // Both ten-minute grants are open: 200 of 600 seconds have passed for this one and 100 for the
  // next. It stands first in the list, so taking the first open grant would give the wrong answer.
  const domain::UnlockGrant earlier = grant(200, domain::UnlockWindow::ten);
  const domain::UnlockGrant later = grant(100, domain::UnlockWindow::ten);
  // Five minutes are 300 seconds, so a start 301 seconds ago is over by one second.
  const domain::UnlockGrant expired = grant(301, domain::UnlockWindow::five);  // the latest start, run out
  AppModelTestAccess::assign(kit.model->grants, {earlier, later, expired});

  const TodayContent content(*kit.model);
  const auto* running = content.now.as<Now::Blocks>();
  ASSERT_TRUE(running);
  EXPECT_EQ(running->names, std::vector<std::string>{"Work"});
  EXPECT_EQ(running->look, work.look);
  EXPECT_EQ(running->start, TodayKit::at(9, 0));
  EXPECT_EQ(running->until, TodayKit::at(17, 0));
  ASSERT_TRUE(running->unlock);
  // Compared by identifier, since the grants share their website and their Block.
  EXPECT_EQ(running->unlock->id, later.id);

  // With nothing but a grant that has run out, the case stays the running Block and only its
  // unlock is empty.
  AppModelTestAccess::assign(kit.model->grants, {expired});
  const TodayContent expiredOnly(*kit.model);
  ASSERT_TRUE(expiredOnly.now.as<Now::Blocks>());
  EXPECT_FALSE(expiredOnly.now.as<Now::Blocks>()->unlock);

  // An Ultra Hard run that outlasts the window holds until its own end.
  std::vector<domain::ActiveSource> sources = kit.model->plan->sources();
  // The sources are a copy of the plan's, so the change reaches the model only through setPlan
  // below. 20:00 is three hours after the window's end at 17:00, and the later of the two must
  // win.
  sources.front().ultraHardUntil = TodayKit::at(20, 0);
  AppModelTestAccess::setPlan(*kit.model, domain::BlockPlan(sources, {}, {}, {}, std::nullopt, std::nullopt));
  const TodayContent committed(*kit.model);
  ASSERT_TRUE(committed.now.as<Now::Blocks>());
  EXPECT_EQ(committed.now.as<Now::Blocks>()->until, TodayKit::at(20, 0));

  // The primary Block deleted since the plan was made: a neutral look, the run's start kept.
  AppModelTestAccess::assign(kit.model->blocks, {});
  const TodayContent withoutIt(*kit.model);
  // The pointer is moved to the new content. The plan still holds the run, so the case remains
  // Blocks although the model has no Block left.
  running = withoutIt.now.as<Now::Blocks>();
  ASSERT_TRUE(running);
  // Work was teal with a moon, so neither the colour nor the symbol can be left over from it.
  EXPECT_EQ(running->look, (domain::Look{domain::IdentityColor::periwinkle, domain::IdentitySymbol::sun}));
  EXPECT_EQ(running->start, TodayKit::at(9, 0));
}

// The difference counts from 900 seconds, inclusive: 8100 - 7200 = 900 gives the "more" line, and
// 8099 - 7200 = 899 does not. The "less" line also needs the evening, from 18:00, because a low
// figure earlier may only mean that the day is young.
TEST(TodayContent, TheScreenTimeLineComparesTodayWithAUsualDay) {
  const struct {
    const char* name;
    double today;
    std::optional<double> usual;
    int hour, minute;
    const char* line;
  } cases[] = {
      {"15 minutes more", 8100, 7200, 12, 0, "15 m more than usual. Tomorrow’s a new day."},
      {"a second short of 15 more", 8099, 7200, 12, 0, "About the same as a usual Monday."},
      {"15 less in the evening", 6300, 7200, 18, 0, "15 m less than your average."},
      {"15 less before the evening", 6300, 7200, 17, 59, "About the same as a usual Monday."},
      {"no usual day", 8100, std::nullopt, 12, 0, "About the same as a usual Monday."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TodayKit kit(TodayKit::at(c.hour, c.minute));
    // One app holds all of the day's use, so its seconds are also the total that is checked below.
    kit.setScreenTime({{"com.example.mail", c.today}}, c.usual);
    const TodayContent content(*kit.model);
    EXPECT_EQ(content.screenTime, c.today);
    EXPECT_EQ(content.screenTimeLine, c.line);
  }
  TodayKit firstDay(TodayKit::at(12, 0), {.firstUse = TodayKit::at(8, 15)});
  // On the first day the line tells when measuring began instead of comparing, using the local
  // time of the first use.
  EXPECT_EQ(TodayContent(*firstDay.model).screenTimeLine,
            "Measured since 08:15, when Vossa started. Your usual day appears after a week.");
}

TEST(TodayContent, AppRowsAreTheFourMostUsedWithSharesOfTheFirst) {
  // The list writes the identifier with a capital N and the figures below write it in lower case.
  // The name is still expected, so the lookup must not depend on case.
  const domain::AppList mine = domain::domaintest::testList(
      {.name = "Mine", .apps = {domain::AppRef{domain::AppID("com.example.Notes"), "Notebook"}}});
  TodayKit kit(TodayKit::at(12, 0), {.lists = {mine}});
  // Six apps are given, so the two with the least use, 30 and 10 seconds, must drop out.
  kit.setScreenTime({{"com.example.mail", 600},
                     {"com.example.notes", 300},
                     {"com.example.chat", 150},
                     {"com.example.news", 75},
                     {"com.example.game", 30},
                     {"com.example.maps", 10}},
                    std::nullopt);
  const TodayContent content(*kit.model);
  ASSERT_EQ(content.apps.size(), 4u);
  // Each share is the app's seconds divided by the first app's 600: 300, 150 and 75 give 0.5, 0.25
  // and 0.125. These are exact in binary, so plain equality is enough.
  const double shares[] = {1, 0.5, 0.25, 0.125};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(content.apps[i].share, shares[i]) << i;
  EXPECT_EQ(content.apps[0].id, domain::AppID("com.example.mail"));
  // Not installed: the name the user's list gives it, else its identifier.
  EXPECT_EQ(content.apps[1].name, "Notebook");
  EXPECT_EQ(content.apps[0].name, "com.example.mail");
}

// Feeds the content figures, names and times that it cannot rely on, then checks the same rules
// after each: no empty text, no surplus row, and shares above 0 and up to 1.
TEST(TodayContent, OutsideDataStaysWithinTheRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    // Each change is applied to a fresh kit just before the content is built. The lambdas that
    // need the NaN copy it, and the others capture nothing.
    std::function<void(TodayKit&)> change;
  } cases[] = {
      {"events and a focus naming what is gone",
       [](TodayKit& k) {
         k.setEvents({ActivityEvent::endedEarly("Deleted Block", TodayKit::at(9, 30))});
         k.model->startFocus(
             domain::FocusSetup(domain::FocusSession::Duration::short_, {UUID()}, domain::Mode::gentle, false, false));
       }},
      {"an app the catalogue lacks", [](TodayKit& k) { k.setScreenTime({{"org.unknown.App", 60}}, 30); }},
      {"a NaN figure", [=](TodayKit& k) { k.setScreenTime({{"com.example.mail", nan}, {"com.example.chat", 5}}, nan); }},
      {"a NaN average", [=](TodayKit& k) { k.setScreenTime({{"com.example.mail", 60}}, nan); }},
      {"negative figures", [](TodayKit& k) { k.setScreenTime({{"com.example.mail", -50}, {"com.example.chat", 5}}, -900); }},
      {"a zero figure", [](TodayKit& k) { k.setScreenTime({{"com.example.mail", 0}}, 60); }},
      {"a moment before the first use", [](TodayKit& k) { k.setWall(TodayKit::at(23, 0, -2)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TodayKit kit(TodayKit::at(12, 0), {.blocks = {block("Work", range(9, 0, 17, 0))}, .firstUse = TodayKit::at(9, 0, -1)});
    // The change comes after the kit's normal setup, so each case spoils one thing in an otherwise
    // ordinary day.
    c.change(kit);
    const TodayContent content(*kit.model);
    EXPECT_FALSE(content.greeting.empty());
    EXPECT_FALSE(content.date.empty());
    EXPECT_FALSE(content.screenTimeLine.empty());
    // The kit holds one Block, so a second row could only come from an event or a focus that names
    // something else.
    EXPECT_LE(content.day.size(), 1u);
    for (const TodayContent::AppRow& row : content.apps) {
      EXPECT_FALSE(row.name.empty());
      // Every comparison with NaN is false, so this catches a NaN share as well. A share of 0
      // fails too, so an app without a positive figure has to be left out, not shown with an empty
      // bar.
      EXPECT_TRUE(row.share > 0 && row.share <= 1) << row.share;
    }
    if (!content.apps.empty()) {
      // The first row is the measure for the others, so its share of itself is 1 even when bad
      // figures stood beside it.
      EXPECT_EQ(content.apps.front().share, 1);
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
