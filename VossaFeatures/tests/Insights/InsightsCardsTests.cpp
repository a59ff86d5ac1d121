// The five insights cards: what each works out from a summary, and how it shows it offscreen.
#include <VossaFeatures/Insights/InsightsCards.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/Insights.h>
#include <DomainModel/UnlockGrant.h>
#include <Foundation/Date.h>
#include <VossaAppCore/AppModel.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/RoleText.h>

#include <support/IconCatalog.h>
#include <support/TodayKit.h>

#include <ComponentTesting.h>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using domain::ActivityEvent;
using domain::InsightsRange;
using domain::InsightsSummary;
using domain::Mood;
using domain::UnlockTarget;
using featuretest::TodayKit;

// Checks how the five insights cards turn a summary into words, shares and dots, and how the
// widgets then lay out and read. The static content() of a card works without a widget, so wording
// and rounding are compared there, while geometry and spoken elements need a card laid out at a
// fixed width. Cards are created with new and handed the host window as parent, which owns them.
// Summaries are mostly filled in by hand, and days() makes one day per breath count, 86,400
// seconds apart, counting as breathing days just the counts above zero: {0, 2, 0, 0, 1, 0, 0}
// gives 2 of 7.
InsightsSummary days(std::vector<std::int64_t> breaths) {
  InsightsSummary summary;
  for (std::size_t i = 0; i < breaths.size(); ++i) {
    summary.days.push_back({Date(86'400.0 * static_cast<double>(i)), breaths[i], false});
    if (breaths[i] > 0) ++summary.breathingDays;
  }
  summary.totalDays = static_cast<std::int64_t>(breaths.size());
  return summary;
}

// The count of stay-offs is capped by the count of reaches, so 7 against 3 reads "3 of 3". With no
// reaches there is no ratio to show, and the 4 stay-offs of the last case are dropped for a
// sentence of its own.
TEST(InsightsCards, StayedOffNeverShowsMoreStayOffsThanReachFors) {
  const struct {
    std::int64_t reachedFor, stayedOff;
    InsightsRange range;
    const char* line;
    const char* explanation;
  } cases[] = {
      {3, 7, InsightsRange::week, "You stayed off 3 of 3 times.",
       "Times you reached for something a Block was keeping quiet, this week."},
      {5, 2, InsightsRange::thirtyDays, "You stayed off 2 of 5 times.",
       "Times you reached for something a Block was keeping quiet, in the last 30 days."},
      {0, 4, InsightsRange::week, "Nothing reached for yet.",
       "Times you reached for something a Block was keeping quiet, this week."},
  };
  // The line depends on the counts and the explanation on the range alone: the first and last
  // cases share a range and an explanation though their lines differ.
  for (const auto& c : cases) {
    InsightsSummary summary;
    summary.reachedFor = c.reachedFor;
    summary.stayedOff = c.stayedOff;
    EXPECT_EQ(StayedOffCard::content({summary, c.range}), (StayedOffCard::Content{c.line, c.explanation}));
  }
  // The card reads as one element; its long explanation wraps and keeps its full height.
  auto window = ts::host();
  InsightsSummary summary;
  summary.reachedFor = 2;
  summary.stayedOff = 1;
  auto* card = new StayedOffCard({summary, InsightsRange::thirtyDays}, window.get());
  ts::lay(*card, 220);
  // The explanation is found as the last RoleText in the card, so a text added after it would be
  // measured here instead.
  const design::RoleText* explanation = ts::descendants<design::RoleText>(*card).back();
  // More than two line heights proves that the text really wrapped at a width of 220. The next
  // check keeps 14 points free below it; geometry() is relative to the label's parent, so it fits
  // the card's height only while the label sits directly in the card.
  EXPECT_GT(explanation->height(), explanation->lineHeight() * 2);
  EXPECT_LE(explanation->geometry().bottom(), card->height() - 14);
  EXPECT_EQ(ts::readElements(*window).size(), 1);
}

TEST(InsightsCards, DaysBreathedShowsADotPerDayFilledWhenTheUserBreathed) {
  auto window = ts::host();
  auto* card = new DaysBreathedCard({days({0, 2, 0, 0, 1, 0, 0}), InsightsRange::week}, window.get());
  // Working the content out from the card's own value ties the expected dots to what the widget
  // was given.
  const DaysBreathedCard::Content content = DaysBreathedCard::content(card->value());
  EXPECT_EQ(content.count, "2 of 7 days");
  EXPECT_EQ(content.filled, (std::vector<bool>{false, true, false, false, true, false, false}));
  ts::lay(*card, 420);
  const std::vector<QWidget*> dots = card->dots();
  ASSERT_EQ(dots.size(), 7u);
  // The picture has to come after lay(), which gives the dots their places. Widget coordinates are
  // multiplied by ts::scale below to reach the picture's pixels.
  const QImage picture = ts::picture(*card);
  // The card between the first two dots, level with their middles.
  const QRgb ground = picture.pixel(dots[0]->mapTo(card, QPoint(28 + 6, 14)) * ts::scale);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    EXPECT_EQ(dots[i]->size(), QSize(28, 28));
    // A filled dot is orb-coloured at its middle; an outline shows the card through it.
    const QPoint middle = dots[i]->mapTo(card, QPoint(14, 14)) * ts::scale;
    // Being close to the card's ground colour, within a tolerance of 3, must go with an unfilled
    // dot. Here dots 1 and 4 have to differ from the ground and the other five have to match it.
    EXPECT_EQ(ts::near(picture.pixel(middle), ground, 3), !content.filled[i]) << i;
  }
  // One element: the title and the count of days, the dots hidden.
  EXPECT_EQ(ts::readElements(*window), QStringList{"Days you breathed, 2 of 7 days"});
}

TEST(InsightsCards, ThirtyDotsWrapOnANarrowCard) {
  auto window = ts::host();
  auto* card = new DaysBreathedCard({days(std::vector<std::int64_t>(30, 1)), InsightsRange::week}, window.get());
  // The card starts as a week and is switched afterwards, so set() itself has to bring the smaller
  // dots of 18 in place of the 28 that a week uses.
  card->set({days(std::vector<std::int64_t>(30, 1)), InsightsRange::thirtyDays});
  ts::lay(*card, 200);
  const std::vector<QWidget*> dots = card->dots();
  ASSERT_EQ(dots.size(), 30u);
  // Distinct top edges stand for rows. Six dots need 6 × 18 + 5 × 8 = 148 points and a seventh
  // would need 174, more than the 164 available, so 30 dots fill five rows.
  std::set<int> rows;
  for (QWidget* dot : dots) {
    const QRect frame(dot->mapTo(card, QPoint(0, 0)), dot->size());
    EXPECT_EQ(frame.size(), QSize(18, 18));
    // The allowed area leaves 18 points free at the left and right and 14 at the top and bottom.
    // Dots are mapped to the card's coordinates first, so the check holds however deeply they are
    // nested.
    EXPECT_TRUE(QRect(18, 14, 200 - 36, card->height() - 28).contains(frame)) << frame.x() << "," << frame.y();
    rows.insert(frame.y());
  }
  // 164 points take six dots of 18 with 8 between them: five rows, 26 apart.
  EXPECT_EQ(rows.size(), 5u);
  // The set is sorted, so its first two entries are neighbouring rows: 18 for the dot and 8 for
  // the gap.
  EXPECT_EQ(*std::next(rows.begin()) - *rows.begin(), 26);
}

TEST(InsightsCards, MostReachedShowsFourTargetsByTheModelsNames) {
  // Paint is no longer installed but still in a list; the Old one is in no list any more (its list
  // was deleted); Mail is installed without an icon of its own.
  TodayKit kit(TodayKit::at(12, 0),
               {.lists = {domain::domaintest::testList({.name = "Art", .apps = {{domain::AppID("com.example.paint"), "Paint"}}})}});
  auto catalog = std::make_shared<featuretest::IconCatalog>();
  catalog->add("com.example.mail");
  // The catalog must be in the environment before makeModel(), so the kit's first model is
  // replaced by one built with it. The replacement comes before the events and the summary, which
  // is read from kit.model.
  appcore::AppEnvironment env = kit.kit.environment();
  env.catalog = catalog;
  kit.model = kit.kit.makeModel(env);
  kit.model->start(false);
  std::vector<ActivityEvent> events;
  // The counts all differ, so the expected order never hangs on how ties are broken. Apps and
  // websites alternate to show that they are ranked together.
  const std::vector<std::pair<UnlockTarget, int>> reaches{{UnlockTarget::app(domain::AppID("com.example.paint")), 5},
                                                          {UnlockTarget::website("news.example"), 4},
                                                          {UnlockTarget::app(domain::AppID("com.example.old")), 3},
                                                          {UnlockTarget::app(domain::AppID("com.example.mail")), 2},
                                                          {UnlockTarget::website("video.example"), 1}};
  for (const auto& [target, count] : reaches)
    for (int i = 0; i < count; ++i) events.push_back(ActivityEvent::reachedFor(target, TodayKit::at(9, i)));
  kit.setEvents(events);
  const InsightsSummary summary = kit.model->rollingInsights(InsightsRange::week);
  // The summary keeps all five targets; the cut to four is the card's doing, and video.example
  // with its single reach is the one that drops out.
  ASSERT_EQ(summary.mostReachedFor.size(), 5u);

  const MostReachedCard::Content content = MostReachedCard::content(*kit.model, {summary});
  ASSERT_EQ(content.rows.size(), 4u);
  const struct {
    const char* name;
    const char* count;
    bool website;
    bool notInstalled;
  } expected[] = {{"Paint", "5 times", false, true},
                  {"news.example", "4 times", true, false},
                  {"com.example.old", "3 times", false, true},
                  {"com.example.mail", "2 times", false, false}};
  // Paint takes its name from the list, while the old app and Mail fall back on their identifiers.
  // Mail was added to the catalog, so it alone of the three apps counts as installed.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(content.rows[i].name, expected[i].name);
    EXPECT_EQ(content.rows[i].count, expected[i].count);
    // A website is recognised by having no icon. The assertion stops the test on a mismatch,
    // before the icon is looked into.
    ASSERT_EQ(!content.rows[i].icon, expected[i].website);
    if (content.rows[i].icon) {
      EXPECT_EQ(content.rows[i].icon->isNotInstalled(), expected[i].notInstalled);
    }
  }

  auto window = ts::host();
  auto* card = new MostReachedCard(*kit.model, {summary}, window.get());
  ts::lay(*card, 360);
  EXPECT_EQ(card->rows().size(), 4u);
  // Dividers stand between rows, so four rows need three, and the single row further down needs
  // none.
  EXPECT_EQ(card->dividers().size(), 3u);
  for (QWidget* row : card->rows()) EXPECT_GE(row->height(), 38);
  EXPECT_EQ(ts::readElements(*card),
            (QStringList{"Most reached for", "Paint, 5 times", "news.example, 4 times", "com.example.old, 3 times",
                         "com.example.mail, 2 times"}));

  InsightsSummary one;
  one.mostReachedFor = {{UnlockTarget::website("news.example"), 1}};
  // Going from four rows to one shows that set() removes the earlier rows and dividers instead of
  // adding to them. A count of 1 is worded "once".
  card->set({one});
  EXPECT_EQ(card->rows().size(), 1u);
  EXPECT_EQ(card->dividers().size(), 0u);
  EXPECT_EQ(MostReachedCard::content(*kit.model, {one}).rows.front().count, "once");
}

// Shares are rounded one by one and never adjusted to add up to 100: the thirds give 99 together,
// and the first case gives 139. Its fractions are exact in binary, so they are true halves, and
// 12.5 becoming 13 rules out rounding halves to even.
TEST(InsightsCards, MoodSharesRoundEachByItselfAndStayWithinTheWhole) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::map<Mood, double> moods;
    std::vector<std::string> percents;  // calmer, same, restless
  } cases[] = {
      {"halves away from zero", {{Mood::calmer, 0.375}, {Mood::same, 0.875}, {Mood::restless, 0.125}}, {"38%", "88%", "13%"}},
      {"thirds", {{Mood::calmer, 1.0 / 3}, {Mood::same, 1.0 / 3}, {Mood::restless, 1.0 / 3}}, {"33%", "33%", "33%"}},
      {"all and none", {{Mood::calmer, 1}, {Mood::same, 0}, {Mood::restless, 0}}, {"100%", "0%", "0%"}},
      {"a mood missing", {{Mood::same, 0.5}}, {"0%", "50%", "0%"}},
      {"out of range", {{Mood::calmer, 1.7}, {Mood::same, -0.2}, {Mood::restless, nan}}, {"100%", "0%", "0%"}},
  };
  // A mood absent from the map still gets its row with 0%. Shares outside the range are clamped,
  // 1.7 to 100% and -0.2 to 0%, and NaN counts as 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InsightsSummary summary;
    summary.moods = c.moods;
    summary.moodCount = 3;
    const MoodsCard::Content content = MoodsCard::content({summary});
    ASSERT_EQ(content.rows.size(), 3u);
    EXPECT_EQ(content.rows[0].mood, Mood::calmer);
    EXPECT_EQ(content.rows[2].mood, Mood::restless);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(content.rows[i].percent, c.percents[i]);
      // NaN fails both comparisons, so this also proves that none is left in a share.
      EXPECT_TRUE(content.rows[i].share >= 0 && content.rows[i].share <= 1) << content.rows[i].share;
    }
    EXPECT_EQ(content.note, "From 3 check-ins with a mood.");
  }
  auto window = ts::host();
  InsightsSummary summary;
  summary.moods = {{Mood::calmer, 0.5}, {Mood::same, 0.25}, {Mood::restless, 0.25}};
  summary.moodCount = 1;
  auto* card = new MoodsCard({summary}, window.get());
  ts::lay(*card, 360);
  EXPECT_EQ(ts::readElements(*card),
            (QStringList{"After a breath", "Calmer, 50%", "Same, 25%", "Restless, 25%", "From 1 check-in with a mood."}));
}

// An empty card must take no room in a layout: besides being hidden, it reports zero for both its
// size hint and its height for a width.
TEST(InsightsCards, AlsoShowsOnlyCountsAboveZeroAndNothingWithoutThem) {
  auto window = ts::host();
  auto* card = new AlsoCard({InsightsSummary{}}, window.get());
  EXPECT_TRUE(AlsoCard::content(card->value()).rows.empty());
  EXPECT_TRUE(card->isHidden());
  EXPECT_EQ(card->sizeHint(), QSize(0, 0));
  EXPECT_EQ(card->heightForWidth(360), 0);

  InsightsSummary exits;
  exits.emergencyExits = 1;
  card->set({exits});
  // The card was hidden until set() gave it a row, so it is laid out again before its height is
  // read.
  ts::lay(*card, 360);
  EXPECT_FALSE(card->isHidden());
  EXPECT_EQ(AlsoCard::content(card->value()).rows, (std::vector<AlsoCard::Row>{{"Emergency exits used", "once"}}));
  EXPECT_EQ(card->rows().size(), 1u);
  EXPECT_GT(card->height(), 0);

  InsightsSummary all;
  all.endedEarly = 4;
  all.emergencyExits = 2;
  all.ultraHardBypassed = 1;
  // The rows come in a fixed order, not sorted by count, and each count is worded by itself: 4 and
  // 2 as "times", 1 as "once".
  EXPECT_EQ(AlsoCard::content({all}).rows,
            (std::vector<AlsoCard::Row>{
                {"Ended early", "4 times"}, {"Emergency exits used", "2 times"}, {"Ultra Hard mode switched off from outside", "once"}}));

  // Emptying a card that has shown a row must hide it again and give its height back.
  card->set({InsightsSummary{}});
  EXPECT_TRUE(card->isHidden());
  EXPECT_EQ(card->heightForWidth(360), 0);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
