// What the Insights section shows for a range, built from app models in Europe/London with en_GB
// texts around Monday 1 June 2026 (TodayKit), and around Wednesday 20 May 2026.
#include <VossaFeatures/Insights/InsightsContent.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/Insights.h>
#include <DomainModel/LocalDay.h>
#include <DomainModel/ScreenTime.h>
#include <Foundation/Date.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>

#include <support/InterfaceLanguage.h>
#include <support/TodayKit.h>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using domain::ActivityEvent;
using domain::InsightsRange;
using featuretest::TodayKit;
using Phase = InsightsContent::Phase;

// Checks what InsightsContent works out from an app model for a range: phase, heading, summary
// line, bars, average and the names of the first days. Each case sets up a TodayKit with a time, a
// first use, events or screen time, and then constructs the content. Days are offsets from Monday
// 1 June, so -12 is 20 May. Screen time goes in before the content is constructed, and a changed
// record is checked with a new content. The helper breath() fixes the style and length, leaving
// time, seconds and mood to vary.
ActivityEvent breath(Date at, double seconds, std::optional<domain::Mood> mood = std::nullopt) {
  return ActivityEvent::breath(domain::BreathRecord(UUID(), domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::one},
                                                    domain::BreathEntry::breathe, at, seconds, true, mood));
}

// The screen time of days counted from the kit's today (0 today, -1 yesterday, ...).
void setScreenTime(TodayKit& kit, const std::map<int, double>& secondsByDay) {
  // The record starts out empty and replaces the model's whole screen time, so days given in an
  // earlier call are gone and an empty map clears everything. Days left out count as not measured,
  // which differs from a day given 0 seconds.
  domain::ScreenTime record;
  const Date wall = kit.model->now->wall;
  for (const auto& [offset, seconds] : secondsByDay)
    record.days[domain::LocalDay(wall + offset * 86'400.0, TodayKit::calendar())][domain::AppID("com.example.mail")] = seconds;
  appcore::AppModelTestAccess::assign(kit.model->screenTime, record);
}

// The phase follows the first use, not the events: the "never used" cases have breaths too and
// still stay in loading. The day of first use is day one, so 4 days ago makes today the fifth day
// and 6 days ago the seventh, where the data phase has already begun. The first week's heading
// replaces that of the range.
TEST(InsightsContent, PhaseHeadingAndSummaryLineFollowTheDaysOfUse) {
  const struct {
    const char* name;
    std::optional<int> firstUseDaysAgo;  // none: no first use at all
    InsightsRange range;
    Phase phase;
    const char* heading;
  } cases[] = {
      {"never used, week", std::nullopt, InsightsRange::week, Phase::loading, "The last 7 days"},
      {"never used, 30 days", std::nullopt, InsightsRange::thirtyDays, Phase::loading, "The last 30 days"},
      {"first use ahead", -2, InsightsRange::week, Phase::loading, "The last 7 days"},
      {"fifth day", 4, InsightsRange::thirtyDays, Phase::firstWeek, "Your first week"},
      {"seventh day", 6, InsightsRange::week, Phase::data, "The last 7 days"},
      {"eighth day", 7, InsightsRange::thirtyDays, Phase::data, "The last 30 days"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Date wall = TodayKit::at(15, 0);
    const std::vector<ActivityEvent> events{breath(TodayKit::at(9, 0), 60), breath(TodayKit::at(9, 0, -1), 120),
                                            ActivityEvent::stayedOff(domain::StayedOffSource::picker, TodayKit::at(10, 0))};
    // A negative "days ago" turns into a positive offset, so -2 puts the first use two days ahead.
    // Without a first use the kit is made bare, and the events have to be added afterwards.
    TodayKit kit = c.firstUseDaysAgo ? TodayKit(wall, {.events = events, .firstUse = TodayKit::at(8, 0, -*c.firstUseDaysAgo)})
                                     : TodayKit(wall, std::nullopt);
    if (!c.firstUseDaysAgo) kit.setEvents(events);
    const InsightsContent content(*kit.model, c.range);
    EXPECT_EQ(content.phase, c.phase);
    EXPECT_EQ(content.heading, c.heading);
    const std::string range = InsightsContent::rangeText(kit.model->rollingInterval(c.range), *kit.model);
    // Both ranges include today: 7 days reach back to 26 May and 30 days to 3 May. Thin spaces
    // surround the dash when the two ends lie in different months; a range within one month, such
    // as "14–20 May", has none.
    EXPECT_EQ(range, c.range == InsightsRange::week ? "26 May\u2009–\u20091 June" : "3 May\u2009–\u20091 June");
    switch (c.phase) {
      case Phase::loading: EXPECT_EQ(content.summaryLine, range); break;
      case Phase::firstWeek: EXPECT_EQ(content.summaryLine, "So far: 2 breaths, and you stayed off once."); break;
      // The two breaths last 60 and 120 seconds, which makes the 3 minutes.
      case Phase::data: EXPECT_EQ(content.summaryLine, range + " · 2 breaths, 3 minutes breathed."); break;
    }
    // Bars and average are worked out in every phase.
    EXPECT_EQ(content.bars.size(), c.range == InsightsRange::week ? 7u : 30u);
  }
}

TEST(InsightsContent, TheDataLineOfAWeekNamesItsDaysBreathsAndTimeBreathed) {
  // Wednesday 20 May 2026: the week runs from Thursday 14 May; the breath of the 13th lies before it.
  TodayKit kit(TodayKit::at(21, 0, -12),
               {.events = {breath(TodayKit::at(9, 0, -18), 1800, domain::Mood::calmer), breath(TodayKit::at(7, 0, -19), 600),
                           breath(TodayKit::at(8, 0, -17), 1800), breath(TodayKit::at(22, 0, -15), 2400),
                           breath(TodayKit::at(20, 0, -12), 1500)},
                .firstUse = TodayKit::at(9, 0, -40)});
  const InsightsContent content(*kit.model, InsightsRange::week);
  EXPECT_EQ(content.phase, Phase::data);
  // The breaths of 14, 15, 17 and 20 May add up to 1800 + 1800 + 2400 + 1500 = 7500 seconds, or 2
  // hours 5 minutes. Counting the 600 seconds of the 13th would give 5 breaths and 2 hours 15
  // minutes.
  EXPECT_EQ(content.summaryLine, "14–20 May · 4 breaths, 2 hours 5 minutes breathed.");
}

TEST(InsightsContent, BarsHoldEachDaysScreenTimeAndTheAverageOnlyMeasuredDays) {
  // Monday 1 June: the week's days run from Tuesday 26 May.
  TodayKit kit(TodayKit::at(18, 0), {.events = {breath(TodayKit::at(9, 0, -3), 60), breath(TodayKit::at(10, 0, -3), 60)},
                                     .firstUse = TodayKit::at(9, 0, -20)});
  // Three days are measured, Sunday with 0 seconds. Offset -3 is Friday 29 May, which is bar 3
  // because the bars run from the oldest day to today.
  setScreenTime(kit, {{-3, 5400}, {-1, 0}, {0, 1800}});
  const InsightsContent content(*kit.model, InsightsRange::week);
  ASSERT_EQ(content.bars.size(), 7u);
  for (std::size_t i = 0; i < content.bars.size(); ++i) {
    EXPECT_EQ(content.bars[i].id, static_cast<int>(i));
    EXPECT_EQ(content.bars[i].isToday, i == 6) << i;
  }
  const InsightsContent::Bar& friday = content.bars[3];
  EXPECT_EQ(friday.seconds, 5400);
  EXPECT_EQ(friday.breaths, 2);
  EXPECT_EQ(friday.letter, "F");
  EXPECT_EQ(friday.spoken, "Friday 1 h 30 m, 2 breaths.");
  const InsightsContent::Bar& tuesday = content.bars[0];
  // A day without a record has no seconds at all and is spoken as "not measured", so it can't be
  // mistaken for a day of no use.
  EXPECT_EQ(tuesday.seconds, std::nullopt);
  EXPECT_EQ(tuesday.spoken, "Tuesday not measured, no breaths.");
  EXPECT_EQ(content.bars[5].seconds, 0);  // measured, and nothing used
  ASSERT_TRUE(content.average);
  // The divisor is the three measured days, Sunday's zero included: 7200 / 3 = 2400 seconds, the
  // "about 40 m" of the sentence below. Dividing by all seven days would give about 17 minutes.
  EXPECT_DOUBLE_EQ(*content.average, (5400 + 0 + 1800) / 3.0);
  // rfind() with position 0 tests for a beginning, as the sentence goes on to name the other days.
  EXPECT_EQ(content.chartSentence().rfind("Screen time, the last 7 days, about 40 m a day. Tuesday not measured", 0), 0u)
      << content.chartSentence();
  EXPECT_TRUE(content.chartSentence().ends_with("Monday 30 m, no breaths.")) << content.chartSentence();

  const InsightsContent month(*kit.model, InsightsRange::thirtyDays);
  ASSERT_EQ(month.bars.size(), 30u);
  EXPECT_TRUE(month.bars.back().isToday);
  EXPECT_FALSE(month.bars[28].isToday);
  // The 23 earlier days have no record, so the longer range leaves the average as it was.
  EXPECT_EQ(month.average, content.average);

  setScreenTime(kit, {});
  const InsightsContent unmeasured(*kit.model, InsightsRange::thirtyDays);
  EXPECT_EQ(unmeasured.average, std::nullopt);
  // Without an average the sentence drops the "a day" part and goes straight to the oldest day,
  // Sunday 3 May.
  EXPECT_EQ(unmeasured.chartSentence().rfind("Screen time, the last 30 days. Sunday not measured", 0), 0u)
      << unmeasured.chartSentence();
}

TEST(InsightsContent, TheFirstWeekHoldsTheDaysReachedSoFar) {
  // First used on Saturday 30 May; Monday 1 June is the third day.
  TodayKit kit(TodayKit::at(12, 0), {.firstUse = TodayKit::at(16, 30, -2)});
  setScreenTime(kit, {{-2, 600}, {0, 1200}});
  // Calendar days count, not spans of 24 hours: from Saturday 16:30 to Monday 12:00 is less than
  // two full days, yet Monday is the third day.
  const InsightsContent content(*kit.model, InsightsRange::week);
  EXPECT_EQ(content.phase, Phase::firstWeek);
  const std::array<std::optional<double>, 7> expected{600, std::nullopt, 1200, std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt};
  // Slot 0 is the day of first use. Sunday is empty because it was reached but not measured, the
  // last four because they are still to come; firstDays tells the two apart by naming Sunday.
  EXPECT_EQ(content.firstWeek, expected);
  EXPECT_EQ(content.firstDays, "Saturday, Sunday and Monday");

  // A first use before the range names every day of it.
  TodayKit longAgo(TodayKit::at(12, 0), {.firstUse = TodayKit::at(9, 0, -40)});
  EXPECT_EQ(InsightsContent(*longAgo.model, InsightsRange::week).firstDays,
            "Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday and Monday");
}

// Run under VOSSA_LANGUAGE=de (below), the environment's locale being en_GB.
TEST(InsightsContentInGerman, DISABLED_namesAndJoinsTheDaysInTheInterfacesLanguage) {
  // The DISABLED_ prefix keeps this out of an ordinary run, where the names would be English. The
  // kit has the same time and first use as the English first-week test, so the language makes the
  // difference in the names and in "und".
  TodayKit kit(TodayKit::at(12, 0), {.firstUse = TodayKit::at(16, 30, -2)});
  const InsightsContent content(*kit.model, InsightsRange::week);
  EXPECT_EQ(content.firstDays, "Samstag, Sonntag und Montag");
  EXPECT_EQ(content.bars.back().letter, "M");
  // The letter M fits both Monday and Montag, so it is the spoken text that proves the bar's
  // language.
  EXPECT_EQ(content.bars.back().spoken.rfind("Montag ", 0), 0u) << content.bars.back().spoken;
}

TEST(InsightsContent, FollowsTheInterfacesLanguage) {
  // The pattern picks the suite above by its name, so the two have to be renamed together.
  EXPECT_TRUE(testsupport::passInLanguage("de", "InsightsContentInGerman.*"));
}

TEST(InsightsContent, BadStoredFiguresNeverGiveANegativeBarOrAnAverage) {
  TodayKit kit(TodayKit::at(12, 0), {.firstUse = TodayKit::at(9, 0, -20)});
  // A negative or NaN figure is treated as not measured, so it leaves both its bar and the
  // average. That leaves 600 / 1 = 600; counting the -300 would give 150, and a NaN in the sum
  // would make the whole average NaN.
  setScreenTime(kit, {{-2, -300}, {-1, std::numeric_limits<double>::quiet_NaN()}, {0, 600}});
  const InsightsContent content(*kit.model, InsightsRange::week);
  EXPECT_EQ(content.bars[4].seconds, std::nullopt);
  EXPECT_EQ(content.bars[5].seconds, std::nullopt);
  EXPECT_EQ(content.bars[5].spoken, "Sunday not measured, no breaths.");
  EXPECT_EQ(content.average, 600);

  // A first use ahead of today (a clock set back): nothing of the first week is reached.
  TodayKit ahead(TodayKit::at(12, 0), {.firstUse = TodayKit::at(9, 0, 3)});
  const InsightsContent waiting(*ahead.model, InsightsRange::week);
  EXPECT_EQ(waiting.phase, Phase::loading);
  EXPECT_EQ(waiting.firstDays, "");
  for (const std::optional<double>& day : waiting.firstWeek) EXPECT_EQ(day, std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
