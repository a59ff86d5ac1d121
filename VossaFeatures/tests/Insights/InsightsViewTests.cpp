// The Insights section and its screen-time chart: the chart's geometry as a value (heights, dots,
// columns, placeholders, bad input), the section's layout over window widths and text sizes, what
// assistive technologies read, the rebuild once per turn, and offscreen pictures of every phase
// (review/insights-view-*.png) whose tallest bar stands where the geometry puts it.
#include <VossaFeatures/Insights/InsightsView.h>

#include <VossaFeatures/Columns.h>
#include <VossaFeatures/Insights/InsightsCards.h>
#include <VossaFeatures/Insights/InsightsContent.h>
#include <VossaFeatures/MainWindowMetrics.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/Insights.h>
#include <DomainModel/LocalDay.h>
#include <DomainModel/ScreenTime.h>
#include <DomainModel/UnlockGrant.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>

#include <support/TodayKit.h>

#include <ComponentTesting.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using domain::ActivityEvent;
using domain::InsightsRange;
using featuretest::TodayKit;
using Phase = InsightsContent::Phase;
using Geometry = ScreenTimeChart::Geometry;
using Look = Geometry::Placeholder::Look;

// The letter line's height handed to the geometry in these tests. A week's chart at height 200 is
// then 248 + 8 + 14 = 270 high.
constexpr double letterLine = 14;

// Only the time and the mood vary between test breaths. Without a mood the breath still counts for
// its day but adds nothing to the moods.
ActivityEvent breath(Date at, std::optional<domain::Mood> mood = std::nullopt) {
  return ActivityEvent::breath(domain::BreathRecord(UUID(), domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::one},
                                                    domain::BreathEntry::breathe, at, 60, true, mood));
}

// The screen time of days counted from the kit's today (0 today, -1 yesterday, ...).
void setScreenTime(TodayKit& kit, const std::map<int, double>& secondsByDay) {
  // The record is built from nothing, so a day missing from the map has no entry at all, which is
  // different from a day of 0 seconds.
  domain::ScreenTime record;
  // Offsets count from the kit's own clock, so the days do not depend on the date the tests run.
  // Each step is 86,400 seconds, and LocalDay then turns the moment into a calendar day.
  const Date wall = kit.model->now->wall;
  for (const auto& [offset, seconds] : secondsByDay)
    record.days[domain::LocalDay(wall + offset * 86'400.0, TodayKit::calendar())][domain::AppID("com.example.mail")] = seconds;
  // A test that already shows the model emits changed itself after this call, as the rebuild test
  // does.
  appcore::AppModelTestAccess::assign(kit.model->screenTime, record);
}

// A model in its data phase (first use 20 days ago) with breaths, moods and reach-fors, or in its
// first week (first use 3 days ago), or still loading (never started).
struct Kits {
  static std::unique_ptr<TodayKit> data() {
    // Breaths fall on today, yesterday (two) and four days ago, two of them with a mood, and there
    // is one reach-for, so all five cards have something to show. Three days ago has no screen
    // time below, which leaves one unmeasured bar within the week.
    auto kit = std::make_unique<TodayKit>(TodayKit::at(18, 0), TodayKit::Stored
                 {.events = {breath(TodayKit::at(9, 0, -1), domain::Mood::calmer), breath(TodayKit::at(10, 0, -1)),
                             breath(TodayKit::at(9, 0, -4), domain::Mood::restless), breath(TodayKit::at(9, 0)),
                             ActivityEvent::reachedFor(domain::UnlockTarget::website("news.example"), TodayKit::at(11, 0, -2)),
                             ActivityEvent::stayedOff(domain::StayedOffSource::picker, TodayKit::at(11, 1, -2)),
                             ActivityEvent::endedEarly("Work", TodayKit::at(12, 0, -3))},
                  .firstUse = TodayKit::at(9, 0, -20)});
    // The tallest day (five days ago) has no breath, so no dot stands on its bar.
    setScreenTime(*kit, {{-6, 3600}, {-5, 14'400}, {-4, 9000}, {-2, 1800}, {-1, 7200}, {0, 2400}});
    return kit;
  }
  static std::unique_ptr<TodayKit> firstWeek() {
    auto kit = std::make_unique<TodayKit>(
        TodayKit::at(18, 0), TodayKit::Stored{.events = {breath(TodayKit::at(9, 0, -1))}, .firstUse = TodayKit::at(9, 0, -3)});
    // Yesterday is left out and so unmeasured, and the day before has just 4 seconds, so the
    // first-week chart shows ordinary, tiny and missing values together.
    setScreenTime(*kit, {{-3, 5400}, {-2, 4}, {0, 3000}});
    return kit;
  }
  static std::unique_ptr<TodayKit> loading() { return std::make_unique<TodayKit>(TodayKit::at(18, 0), std::nullopt); }
};

// A week's content in its data phase whose bars the test then shapes.
InsightsContent weekContent(TodayKit& kit, InsightsRange range = InsightsRange::week) {
  // The letters and the number of bars still come from the model and the range. The seconds,
  // breaths and phase are overwritten, so what the kit has stored cannot reach the expected
  // numbers.
  InsightsContent content(*kit.model, range);
  for (InsightsContent::Bar& bar : content.bars) {
    bar.seconds = std::nullopt;
    bar.breaths = 0;
  }
  content.phase = Phase::data;
  return content;
}

// The ceiling is 1.15 times the longest day, but never less than 1.15 × 10,800 = 12,420 seconds. A
// bar's height is seconds / ceiling × 200: an hour gives 3600 / 12,420 × 200 = 57.97, and six
// hours raise the ceiling to 24,840 and give 173.9. Twenty seconds would give 0.3, so the smallest
// bar height of 6 applies. In the first week the smallest measured height is 12.
TEST(ScreenTimeChartGeometry, BarHeightsFollowTheCeilingAtHeight200) {
  TodayKit kit(TodayKit::at(12, 0), {.firstUse = TodayKit::at(9, 0, -20)});
  const struct {
    const char* name;
    Phase phase;
    std::optional<double> largest;  // the day's seconds (a first-week value in that phase)
    double ceiling;
    double height;
    bool measured;
    std::optional<Look> placeholder;
  } cases[] = {
      {"an hour", Phase::data, 3600, 12'420, 57.97, true, std::nullopt},
      {"six hours", Phase::data, 21'600, 24'840, 173.9, true, std::nullopt},
      {"twenty seconds", Phase::data, 20, 12'420, 6, true, std::nullopt},
      {"not measured", Phase::data, std::nullopt, 12'420, 6, false, std::nullopt},
      {"first week, a few seconds", Phase::firstWeek, 4, 12'420, 12, true, Look::measured},
      {"first week, not measured", Phase::firstWeek, std::nullopt, 12'420, 200 * 0.8 * 0.5, false, Look::outline},
      {"loading", Phase::loading, std::nullopt, 12'420, 200 * 0.8 * 0.5, false, Look::soft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InsightsContent content = weekContent(kit);
    content.phase = c.phase;
    content.firstWeek = {};
    // Only one day gets the value, so it alone can raise the ceiling, and the remaining bars show
    // how an unmeasured day is drawn next to it.
    if (c.phase == Phase::data) content.bars[2].seconds = c.largest;
    // First-week values are kept apart from the bars, and an empty entry stays a placeholder at
    // its fixed fraction, 0.5 for the first day.
    if (c.phase == Phase::firstWeek) content.firstWeek[0] = c.largest;
    EXPECT_NEAR(ScreenTimeChart::ceiling(content), c.ceiling, 1e-9);
    const Geometry g = ScreenTimeChart::geometryOf(content, 200, 600, letterLine);
    if (c.placeholder) {
      ASSERT_EQ(g.placeholders.size(), 7u);
      EXPECT_TRUE(g.columns.empty());
      // Placeholders carry no dots, so their rows have just the reference height, without the 48
      // that a chart with data adds on top.
      EXPECT_EQ(g.rowsHeight, 200);
      EXPECT_EQ(g.placeholders[0].look, *c.placeholder);
      EXPECT_NEAR(g.placeholders[0].rect.height(), c.height, 0.05);
      EXPECT_EQ(g.placeholders[0].rect.bottom(), 200);
      EXPECT_EQ(g.placeholders[0].rect.width(), 36);
      // The bars stand together at the leading side, 14 apart.
      EXPECT_EQ(g.placeholders[0].rect.left(), 0);
      // One bar of 36 and one gap of 14 make a step of 50.
      EXPECT_EQ(g.placeholders[1].rect.left(), 50);
      // The other days of a loading chart keep their fixed fractions.
      EXPECT_NEAR(g.placeholders[3].rect.height(), 200 * 0.8 * 0.8, 1e-9);
      continue;
    }
    ASSERT_EQ(g.columns.size(), 7u);
    EXPECT_TRUE(g.placeholders.empty());
    // The 48 above the reference height is room for dots. Six dots need 4 + 6 × 7 + 5 × 3 = 61,
    // and the tallest bar leaves 200 - 173.9 = 26.1 below the reference height, so 74.1 is free
    // above it.
    EXPECT_EQ(g.rowsHeight, 248);
    EXPECT_EQ(g.size.height(), 248 + 8 + letterLine);
    const Geometry::Column& column = g.columns[2];
    EXPECT_EQ(column.measured, c.measured);
    EXPECT_NEAR(column.bar.height(), c.height, 0.05);
    // Bars stand on the bottom of the rows area. y grows downwards, so a taller bar has a smaller
    // top.
    EXPECT_EQ(column.bar.bottom(), 248);
    // Every other day of this week is unmeasured: a 6-high outline.
    EXPECT_FALSE(g.columns[0].measured);
    EXPECT_EQ(g.columns[0].bar.height(), 6);
  }
}

TEST(ScreenTimeChartGeometry, TodayIsDarkerAndItsLetterBold) {
  TodayKit kit(TodayKit::at(12, 0), {.firstUse = TodayKit::at(9, 0, -20)});
  InsightsContent content = weekContent(kit);
  // With equal seconds on each day, the difference in opacity can come only from which day is
  // today, the last bar.
  for (InsightsContent::Bar& bar : content.bars) bar.seconds = 3600;
  const Geometry g = ScreenTimeChart::geometryOf(content, 150, 600, letterLine);
  ASSERT_EQ(g.letters.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.columns[i].opacity, i == 6 ? 0.42 : 0.22);
    EXPECT_EQ(g.letters[i].today, i == 6);
    EXPECT_EQ(g.letters[i].text, content.bars[i].letter);
    // Each letter stands under its bar.
    EXPECT_DOUBLE_EQ(g.letters[i].rect.center().x(), g.columns[i].bar.center().x());
    // The letters start 8 below the rows area, which is the reference height plus 48: 150 + 48 + 8
    // = 206.
    EXPECT_EQ(g.letters[i].rect.top(), 150 + 48 + 8);
  }
}

TEST(ScreenTimeChartGeometry, DotsAndColumnsFollowTheRange) {
  TodayKit kit(TodayKit::at(12, 0), {.firstUse = TodayKit::at(9, 0, -20)});

  InsightsContent week = weekContent(kit);
  // Eight breaths are more than a week's column draws: the dots stop at six.
  week.bars[1].breaths = 8;
  week.bars[1].seconds = 3600;
  week.bars[2].breaths = 2;
  const Geometry w = ScreenTimeChart::geometryOf(week, 200, 600, letterLine);
  ASSERT_EQ(w.columns[1].dots.size(), 6u);
  for (const QRectF& dot : w.columns[1].dots) EXPECT_EQ(dot.size(), QSizeF(7, 7));
  // Lowest dot 4 above the bar, the next 3 above it, centred on the column.
  EXPECT_EQ(w.columns[1].dots[0].bottom(), w.columns[1].bar.top() - 4);
  EXPECT_EQ(w.columns[1].dots[1].bottom(), w.columns[1].dots[0].top() - 3);
  EXPECT_EQ(w.columns[1].dots[0].center().x(), w.columns[1].frame.center().x());
  EXPECT_EQ(w.columns[2].dots.size(), 2u);  // over an unmeasured day too
  EXPECT_TRUE(w.columns[0].dots.empty());
  // Seven columns at most 36 wide, each centred in its share of the row (share = (600 - 6 × 14) / 7).
  const double share = (600.0 - 6 * 14) / 7;
  EXPECT_EQ(w.radius, 8);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(w.columns[i].frame.width(), 36);
    // Here share is 516 / 7 = 73.71, wider than the 36 limit, so the spare width is split on both
    // sides: the first centre is at 36.86 and each next one 87.71 further.
    EXPECT_NEAR(w.columns[i].frame.center().x(), i * (share + 14) + share / 2, 1e-9);
  }
  // A narrow row: the columns take their shares.
  const Geometry narrow = ScreenTimeChart::geometryOf(week, 200, 250, letterLine);
  // The share is now 166 / 7 = 23.71, below the 36 limit, so the column takes all of it and the 14
  // gaps stay as they are.
  EXPECT_NEAR(narrow.columns[0].frame.width(), (250.0 - 84) / 7, 1e-9);

  InsightsContent month = weekContent(kit, InsightsRange::thirtyDays);
  ASSERT_EQ(month.bars.size(), 30u);
  month.bars[3].breaths = 4;
  month.bars[3].seconds = 1800;
  const Geometry m = ScreenTimeChart::geometryOf(month, 200, 600, letterLine);
  ASSERT_EQ(m.columns.size(), 30u);
  // Over 30 days a dot says only that there was a breath: four breaths still give one, smaller
  // dot.
  ASSERT_EQ(m.columns[3].dots.size(), 1u);
  EXPECT_EQ(m.columns[3].dots[0].size(), QSizeF(5, 5));
  EXPECT_TRUE(m.columns[4].dots.empty());
  EXPECT_EQ(m.radius, 3);
  EXPECT_TRUE(m.letters.empty());
  // Without letters neither the 8 gap nor the letter line is added, so the rows area is the whole
  // height.
  EXPECT_EQ(m.size.height(), 248);
  // 29 gaps of 4 leave (600 - 116) / 30 = 16.13 for each column. They fill the row edge to edge,
  // unlike the week's capped columns, so the last one ends at 600.
  for (std::size_t i = 0; i + 1 < 30; ++i) EXPECT_NEAR(m.columns[i + 1].frame.left() - m.columns[i].frame.right(), 4, 1e-9);
  EXPECT_NEAR(m.columns[29].frame.right(), 600, 1e-9);
}

// Every rectangle finite, and every bar inside the rows area and the width.
void expectSound(const Geometry& g, double width) {
  // Finiteness is checked on its own because infinity would pass the two comparisons with 0 that
  // follow.
  for (const QRectF& r : g.rectangles()) {
    EXPECT_TRUE(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height()))
        << r.x() << " " << r.y() << " " << r.width() << " " << r.height();
    EXPECT_GE(r.width(), 0);
    EXPECT_GE(r.height(), 0);
  }
  for (const Geometry::Column& column : g.columns) {
    EXPECT_GE(column.bar.top(), 0);
    EXPECT_LE(column.bar.bottom(), g.rowsHeight);
    EXPECT_GE(column.bar.left(), 0);
    // Column positions are sums of fractional shares, so the last right edge may miss the width by
    // a rounding error.
    EXPECT_LE(column.bar.right(), width + 1e-9);
  }
  for (const Geometry::Placeholder& placeholder : g.placeholders) {
    EXPECT_GE(placeholder.rect.top(), 0);
    EXPECT_LE(placeholder.rect.bottom(), g.rowsHeight);
  }
  EXPECT_TRUE(std::isfinite(g.size.width()) && std::isfinite(g.size.height()));
}

TEST(ScreenTimeChartGeometry, BadInputGivesFiniteGeometryWithBarsInsideTheRows) {
  TodayKit kit(TodayKit::at(12, 0), {.firstUse = TodayKit::at(9, 0, -20)});
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();

  InsightsContent unreadable = weekContent(kit);
  // NaN, negative and infinite seconds must all read as not measured. No usable value is left in
  // this week, so the ceiling falls back to its least value of 12,420.
  const double seconds[] = {nan, -1, -inf, inf, nan, -3600, nan};
  for (std::size_t i = 0; i < 7; ++i) {
    unreadable.bars[i].seconds = seconds[i];
    // A negative count must give no dots, and the largest 64-bit count must stop at six like any
    // other count above the limit.
    unreadable.bars[i].breaths = i == 0 ? -5 : std::numeric_limits<std::int64_t>::max();
  }
  EXPECT_NEAR(ScreenTimeChart::ceiling(unreadable), 12'420, 1e-9);
  const Geometry g = ScreenTimeChart::geometryOf(unreadable, 200, 600, letterLine);
  for (const Geometry::Column& column : g.columns) {
    EXPECT_FALSE(column.measured);  // read as not measured
    EXPECT_EQ(column.bar.height(), 6);
  }
  EXPECT_TRUE(g.columns[0].dots.empty());
  EXPECT_EQ(g.columns[1].dots.size(), 6u);
  expectSound(g, 600);

  InsightsContent huge = weekContent(kit, InsightsRange::thirtyDays);
  for (InsightsContent::Bar& bar : huge.bars) bar.seconds = 1e12;
  InsightsContent largest = huge;
  // 1.15 times the largest double overflows to infinity, so the ceiling has to be kept finite.
  // Otherwise the division for the bar heights would no longer give usable numbers.
  largest.bars[0].seconds = std::numeric_limits<double>::max();
  EXPECT_TRUE(std::isfinite(ScreenTimeChart::ceiling(largest)));
  expectSound(ScreenTimeChart::geometryOf(largest, 200, 600, letterLine), 600);

  InsightsContent firstWeek = weekContent(kit);
  firstWeek.phase = Phase::firstWeek;
  // Unreadable, enormous, tiny, missing and ordinary values stand side by side, so one bad day
  // must not spoil its neighbours.
  firstWeek.firstWeek = {nan, -2, inf, 1e300, 4, std::nullopt, 60};

  for (const double height : {200.0, 0.0, -50.0, nan, inf}) {
    // Width 20 is finite but smaller than the gaps alone, 6 × 14 = 84 for a week and 29 × 4 = 116
    // for 30 days. A plain share would be negative, (20 - 84) / 7 = -9.14, yet the bars must have
    // no negative width and stay within 20.
    for (const double width : {600.0, 0.0, -10.0, nan, 20.0}) {
      SCOPED_TRACE(testing::Message() << "height " << height << ", width " << width);
      // A negative or non-finite width counts as 0, so each bar must then lie at 0 with no width.
      expectSound(ScreenTimeChart::geometryOf(huge, height, width, letterLine), std::isfinite(width) ? std::max(0.0, width) : 0);
      // This call also passes NaN as the letter line's height, which must not reach the letters or
      // the total size.
      expectSound(ScreenTimeChart::geometryOf(unreadable, height, width, nan), std::isfinite(width) ? std::max(0.0, width) : 0);
      expectSound(ScreenTimeChart::geometryOf(firstWeek, height, width, letterLine), std::isfinite(width) ? std::max(0.0, width) : 0);
    }
  }
  // At the normal height the huge days stand at 1 / 1.15 of it.
  EXPECT_NEAR(ScreenTimeChart::geometryOf(huge, 200, 600, letterLine).columns[5].bar.height(), 200 / 1.15, 1e-6);
}

// ---- The section

// A window of a width, at a text size, with the Insights view of a model in it.
struct Section {
  Section(appcore::AppModel& model, InsightsRange range, double windowWidth, int steps = 0, bool dark = false)
      : window(ts::host(dark)) {
    // The view takes the window's width and text size from these entries, not from its own size.
    // They are set before it is created, so its first layout already uses them.
    design::setEnvironmentEntry(window.get(), mainWindowMetrics, MainWindowMetrics{{windowWidth, 800}});
    design::setVossaBiggerText(window.get(), design::BiggerText(steps));
    // The window's ground, as the main window's detail column has it.
    auto* ground = new design::VossaBackground(design::Palette::bg, window.get());
    // The view is a child of the ground and the ground of the window, so resetting window destroys
    // the view too, and view must not be used afterwards.
    view = new InsightsView(model, range, ground);
    auto* layers = new QVBoxLayout(window.get());
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    // The widget is 220 narrower than the width in the metrics. The generous height gives the
    // cards room to stand at full size when their positions are compared.
    window->resize(static_cast<int>(windowWidth) - 220, 2200);
    QApplication::processEvents();
  }
  std::unique_ptr<QWidget> window;
  InsightsView* view;
};

// Below 1280 the chart is 150 high and the cards stand in one column. From 1280 the chart is 200
// high and there are two columns, unless the text is two steps bigger, which brings back one
// column without changing the chart. Outside the data phase there are no cards, so the column
// count is 0, but the chart's height still follows the width.
TEST(InsightsView, LayoutFollowsTheWindowWidthTheTextSizeAndThePhase) {
  using Card = InsightsView::Card;
  std::unique_ptr<TodayKit> data = Kits::data();
  std::unique_ptr<TodayKit> firstWeek = Kits::firstWeek();
  std::unique_ptr<TodayKit> loading = Kits::loading();
  const struct {
    const char* name;
    TodayKit* kit;
    double width;
    int steps;
    double chart;
    int columns;
  } cases[] = {
      {"1279, steps 0", data.get(), 1279, 0, 150, 1},
      {"1280, steps 1", data.get(), 1280, 1, 200, 2},
      {"1280, steps 2", data.get(), 1280, 2, 200, 1},
      {"1600, steps 0", data.get(), 1600, 0, 200, 2},
      {"first week, wide", firstWeek.get(), 1400, 0, 200, 0},
      {"loading, narrow", loading.get(), 1000, 0, 150, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Section section(*c.kit->model, InsightsRange::week, c.width, c.steps);
    InsightsView& view = *section.view;
    EXPECT_EQ(view.chart()->referenceHeight(), c.chart);
    EXPECT_EQ(view.currentLayout().cardColumns, c.columns);
    const std::vector<QWidget*> cards = view.cards();
    if (c.columns == 0) {
      EXPECT_TRUE(cards.empty());
      continue;
    }
    ASSERT_EQ(cards.size(), 5u);
    // The cards sit in nested widgets, so their positions are mapped into the view before they can
    // be compared.
    const QPoint stayedOff = cards[0]->mapTo(&view, QPoint());
    if (c.columns == 2) {
      EXPECT_EQ(view.currentLayout().leading, (std::vector<Card>{Card::stayedOff, Card::mostReached}));
      EXPECT_EQ(view.currentLayout().trailing, (std::vector<Card>{Card::daysBreathed, Card::moods, Card::also}));
      // Days breathed heads the right column, level with stayed off.
      const QPoint daysBreathed = cards[2]->mapTo(&view, QPoint());
      EXPECT_GT(daysBreathed.x(), stayedOff.x() + cards[0]->width());
      EXPECT_EQ(daysBreathed.y(), stayedOff.y());
      EXPECT_NE(dynamic_cast<DaysBreathedCard*>(cards[2]), nullptr);
    } else {
      EXPECT_EQ(view.currentLayout().leading,
                (std::vector<Card>{Card::stayedOff, Card::daysBreathed, Card::mostReached, Card::moods, Card::also}));
      for (std::size_t i = 1; i < cards.size(); ++i) {
        // A hidden card gets no place from the layout, so its position says nothing about the
        // column.
        if (cards[i]->isHidden()) continue;
        EXPECT_EQ(cards[i]->mapTo(&view, QPoint()).x(), stayedOff.x()) << i;
      }
    }
  }
}

TEST(InsightsView, CardsWithoutReachForsOrMoodsAreLeftOut) {
  // The only event is a breath without a mood, so both the moods card and the most-reached card
  // have nothing to show.
  TodayKit kit(TodayKit::at(18, 0), {.events = {breath(TodayKit::at(9, 0, -1))}, .firstUse = TodayKit::at(9, 0, -20)});
  for (const double width : {1000.0, 1400.0}) {
    Section section(*kit.model, InsightsRange::thirtyDays, width);
    const InsightsView::Layout& layout = section.view->currentLayout();
    // Width 1000 gives one column and 1400 two. Joining both lists makes the same count of three
    // hold for either layout.
    std::vector<InsightsView::Card> all = layout.leading;
    all.insert(all.end(), layout.trailing.begin(), layout.trailing.end());
    EXPECT_EQ(all.size(), 3u) << width;  // stayed off, days breathed, also
    EXPECT_EQ(section.view->cards().size(), 3u);
  }
}

TEST(InsightsView, RebuildsOncePerTurnAndFollowsTheModelTheRangeAndTheWindow) {
  std::unique_ptr<TodayKit> owned = Kits::data();
  TodayKit& kit = *owned;
  Section section(*kit.model, InsightsRange::week, 1000);
  InsightsView& view = *section.view;
  // Work left over from building the section runs first, so the count taken next is settled and
  // later differences come from this test's own changes.
  kit.kit.exec.runUntilIdle();
  const int before = view.rebuilds();
  EXPECT_EQ(view.chart()->referenceHeight(), 150);

  // A wider window, bigger text, a new range and a model change in one turn: one rebuild.
  design::setEnvironmentEntry(section.window.get(), mainWindowMetrics, MainWindowMetrics{{1400, 800}});
  design::setVossaBiggerText(section.window.get(), design::BiggerText(1));
  view.setRange(InsightsRange::thirtyDays);
  kit.model->changed.emit();
  kit.model->changed.emit();
  // Each change so far has only asked for a rebuild. None runs until the executor does, and until
  // then the view still shows the old layout.
  EXPECT_EQ(view.rebuilds(), before);
  kit.kit.exec.runUntilIdle();
  // All the requests end in a single rebuild, which reads the state as it is by then: the wide
  // window, the bigger text and the 30 days together.
  EXPECT_EQ(view.rebuilds(), before + 1);
  EXPECT_EQ(view.chart()->referenceHeight(), 200);
  EXPECT_EQ(view.content().bars.size(), 30u);
  EXPECT_EQ(view.currentLayout().cardColumns, 2);
  EXPECT_EQ(view.heading()->text().toStdString(), copy::Copy::Insights::lastThirtyDays());

  // New figures from the model reach the chart.
  setScreenTime(kit, {{0, 36'000}});
  kit.model->changed.emit();
  kit.kit.exec.runUntilIdle();
  // The last bar is today, the day at offset 0.
  EXPECT_EQ(view.content().bars.back().seconds, 36'000);
  // Ten hours are above the three-hour floor, so the ceiling follows the day itself: 36,000 × 1.15
  // = 41,400 seconds.
  EXPECT_NEAR(ScreenTimeChart::ceiling(view.content()), 36'000 * 1.15, 1e-6);
  EXPECT_EQ(view.rebuilds(), before + 2);

  // Destroyed with a rebuild pending: nothing runs.
  kit.model->changed.emit();
  // The request is still queued while the view goes away. Running the executor now must not call
  // into the destroyed view. The kit lives on until the end of the test, so its model and executor
  // remain usable.
  section.window.reset();
  kit.kit.exec.runUntilIdle();
}

TEST(InsightsView, AssistiveTechnologiesReadTheChartAsOneImage) {
  std::unique_ptr<TodayKit> owned = Kits::data();
  TodayKit& kit = *owned;
  Section section(*kit.model, InsightsRange::week, 1400);
  ScreenTimeChart& chart = *section.view->chart();
  QWidget* area = chart.area();
  EXPECT_EQ(area->objectName(), QStringLiteral("insights.chart"));
  QAccessibleInterface* image = QAccessible::queryAccessibleInterface(area);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->role(), QAccessible::Graphic);
  EXPECT_EQ(image->text(QAccessible::Name).toStdString(), chart.content().chartSentence());
  // No child elements means that a reader meets one sentence for the whole chart instead of a stop
  // at each bar, dot and letter.
  EXPECT_EQ(image->childCount(), 0);
  EXPECT_TRUE(chart.content().chartSentence().starts_with("Screen time, the last 7 days, about "));
  EXPECT_TRUE(design::isAccessibilityHidden(chart.legendDot()));
  EXPECT_TRUE(section.view->findChildren<QWidget*>(QStringLiteral("insights.chart")).size() == 1);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(section.view->heading())->role() == QAccessible::Heading);

  std::unique_ptr<TodayKit> loadingKit = Kits::loading();
  Section loading(*loadingKit->model, InsightsRange::week, 1400);
  ScreenTimeChart& placeholder = *loading.view->chart();
  // While loading, area() is a different widget with its own name, and it is hidden from assistive
  // technologies because its bars stand for no figures.
  EXPECT_EQ(placeholder.area()->objectName(), QStringLiteral("insights.placeholders"));
  EXPECT_TRUE(design::isAccessibilityHidden(placeholder.area()));
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(placeholder.area())->state().invisible);
  // The real chart widget still exists as a child and is merely not shown. isVisibleTo asks about
  // the state relative to the chart card, so the answer does not depend on the window being on
  // screen.
  EXPECT_FALSE(placeholder.findChild<QWidget*>(QStringLiteral("insights.chart"))->isVisibleTo(&placeholder));
  QAccessibleInterface* footer = QAccessible::queryAccessibleInterface(placeholder.footer());
  // With the placeholders hidden, the footer is what tells a reader about the state, using wording
  // made for speech.
  EXPECT_EQ(footer->text(QAccessible::Name).toStdString(), copy::Copy::Insights::addingSpoken());
}

// ---- Pictures

// The section's picture at 2 device pixels per point.
QImage sectionPicture(Section& section) {
  // The search goes through all descendants, and the view has to contain a ReadingColumn, because
  // its height for the window's width decides the picture's height.
  ReadingColumn* column = nullptr;
  for (QWidget* child : section.view->findChildren<QWidget*>())
    if (auto* found = dynamic_cast<ReadingColumn*>(child)) column = found;
  // The section starts 2200 high. It is fitted to its content here, with 40 to spare, and the
  // events that follow lay it out again before the picture is taken.
  section.window->resize(section.window->width(), column->heightForWidth(section.window->width()) + 40);
  QApplication::processEvents();
  return ts::picture(*section.window, 2);
}

TEST(InsightsViewPictures, EveryPhaseInBothRangesAndAppearances) {
  std::unique_ptr<TodayKit> data = Kits::data();
  std::unique_ptr<TodayKit> firstWeek = Kits::firstWeek();
  std::unique_ptr<TodayKit> loading = Kits::loading();
  const struct {
    const char* file;
    TodayKit* kit;
    InsightsRange range;
    // 1400 gives the 200-high chart and 1100 the 150-high one, so the pixel check below runs
    // against both heights.
    double width;
  } pages[] = {
      {"insights-view-week", data.get(), InsightsRange::week, 1400},
      {"insights-view-month", data.get(), InsightsRange::thirtyDays, 1100},
      {"insights-view-first-week", firstWeek.get(), InsightsRange::week, 1100},
      {"insights-view-loading", loading.get(), InsightsRange::thirtyDays, 1100},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.file);
    std::vector<QImage> pictures;
    for (const bool dark : {false, true}) {
      // The appearance is given when the window is made, so each one gets a section of its own on
      // the same kit.
      Section section(*page.kit->model, page.range, page.width, 0, dark);
      pictures.push_back(sectionPicture(section));
      ScreenTimeChart& chart = *section.view->chart();
      // Nothing in the chart card is cut: it has the height its width asks for.
      EXPECT_GE(chart.height(), chart.heightForWidth(chart.width()));
      // The other phases draw placeholders and have no columns to measure, so for them the picture
      // is just saved.
      if (chart.content().phase != Phase::data) continue;
      // The tallest bar's top lies where the geometry puts it, within one device pixel: scan
      // down its middle from the top of the rows area for the first pixel of the bar.
      const Geometry g = chart.areaGeometry();
      // In this data it is the four-hour day: index 1 of the week and 24 of the 30 days, both five
      // places before today. A tie would keep the earlier day.
      std::size_t tallest = 0;
      for (std::size_t i = 0; i < g.columns.size(); ++i)
        if (g.columns[i].bar.height() > g.columns[tallest].bar.height()) tallest = i;
      // A dot above the bar would be the first pixel that differs from the ground, and the scan
      // would take it for the bar's top.
      ASSERT_TRUE(g.columns[tallest].dots.empty()) << "the tallest day has no breath in this data";
      // The geometry counts from the chart area's corner and the picture from the window's, so
      // this offset joins the two.
      const QPoint origin = chart.area()->mapTo(section.window.get(), QPoint());
      const QImage& image = pictures.back();
      // Geometry is in points and the picture has 2 pixels to a point, so positions are doubled
      // before they index the image.
      const int x = static_cast<int>(std::lround((origin.x() + g.columns[tallest].bar.center().x()) * 2));
      // One point below the top of the area is still plain ground: the tallest bar starts 74.1
      // points down in the 200-high chart and 67.6 in the 150-high one. Sampling the colour here
      // lets one scan serve both appearances.
      const QRgb ground = image.pixel(x, static_cast<int>((origin.y() + 1) * 2));
      // If no pixel differs, -1 remains and the comparison with the expected top fails.
      int found = -1;
      for (int y = static_cast<int>(origin.y() * 2); y < static_cast<int>((origin.y() + g.rowsHeight) * 2); ++y)
        if (!ts::near(image.pixel(x, y), ground, 6)) {
          found = y;
          break;
        }
      // For the week this is 248 - 14,400 / 16,560 × 200 = 74.1 points below the area's top, or
      // 148.2 pixels. The edge can fall inside a pixel, hence the allowance of one.
      const double expected = (origin.y() + g.columns[tallest].bar.top()) * 2;
      EXPECT_NEAR(found, expected, 1.0) << "bar " << tallest;
    }
    // The light and the dark picture go into one file per page, so this waits until both have been
    // taken.
    EXPECT_TRUE(ts::saveReview(pictures, QString::fromLatin1(page.file) + QStringLiteral(".png")));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
