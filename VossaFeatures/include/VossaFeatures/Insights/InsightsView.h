#pragma once
// The Insights section of the main window, for one range (the last 7 or the last 30 days): a
// heading with a one-line summary, the screen-time chart card, and under it the five insights
// cards. During the user's first week and while the model has not loaded, the chart card shows a
// row of placeholder bars instead of the chart and no card is shown.
//
// InsightsView works out an InsightsContent from the model and shows it. It works it out again,
// at most once per turn of the model's executor, when the model changes, when its range is set,
// and when the window's size (`mainWindowMetrics`) or the text-size steps of its environment
// change; the widgets it made are updated in place where the layout stays the same. It keeps no
// state of its own and starts no action; the control that switches the range is the shell's.
//
// ScreenTimeChart is the chart card: the title row ("Screen time" and the daily average), the
// chart area by phase (the bar chart for data; the placeholder row while loading and in the first
// week) and the footer by phase, on the cards' shared surface. What the chart area draws is a
// value (`Geometry`) worked out from the content, the reference height and the width; the widget
// only paints it. Assistive technologies read the bar chart as one image named "insights.chart"
// whose name is the content's chart sentence; the placeholder row and the legend's dot are not
// exposed, and the loading footer reads as its spoken form.
//
// Sizes are points. Main thread only; the model must outlive the view.
//
// Names: ScreenTimeChart's `height` is referenceHeight() (QWidget has a height of its own); its
// geometry is geometryOf(content, height, width, letter line height) for any content and
// areaGeometry() as drawn; InsightsView's choice of chart height and card columns is
// sectionLayout().

#include <VossaFeatures/Insights/InsightsContent.h>

#include <DomainModel/Insights.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <VossaDesign/BiggerText.h>

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::design {
class RoleText;
}

namespace vossa::features {

class ScreenTimeChart final : public QWidget {
 public:
  // The fractions of the reference height (times 0.8) that the placeholder bars stand at.
  static constexpr std::array<double, 7> placeholderHeights{0.5, 0.7, 0.45, 0.8, 0.6, 0.35, 0.55};
  static constexpr double minimumBar = 6;             // a measured bar, and an unmeasured day's outline
  static constexpr double minimumFirstWeekBar = 12;   // a measured first-week day
  static constexpr double rowsHeadroom = 48;          // above the reference height, for the dots
  static constexpr double sideInset = 18;
  static constexpr double verticalInset = 14;
  static constexpr double radius = 24;

  // What changes with the range.
  struct RangeLook {
    double spacing;        // between bar columns: 14 for a week, 4 for 30 days
    double maxColumn;      // a column's widest: 36 for a week, unlimited (infinity) for 30 days
    double radius;         // a bar's corners: 8 or 3
    int maxDots;           // breath dots above a bar: 6 or 1
    double dot;            // a dot's diameter: 7 or 5
    bool letters;          // the weekday letters under the bars: a week only
    static RangeLook of(domain::InsightsRange range);
  };

  // What the chart area draws, in its own coordinates (its top-left at 0, 0).
  struct Geometry {
    struct Column {
      QRectF frame;               // the column's width, across the rows area's height
      QRectF bar;                 // at the bottom of the rows area, as wide as the column
      bool measured = false;      // filled; otherwise only a 1-point outline
      double opacity = 0;         // the fill's opacity (0.42 today, 0.22 other days)
      std::vector<QRectF> dots;   // the breath dots, lowest first
    };
    struct Letter {
      QRectF rect;                // under its bar, as wide as the bar's share
      std::string text;
      bool today = false;         // bold in the primary text colour; else regular, secondary
    };
    struct Placeholder {
      enum class Look { soft, outline, measured };  // loading, first-week day without a value, with one
      QRectF rect;
      Look look = Look::soft;
    };

    QSizeF size;                  // the whole area
    double rowsHeight = 0;        // the bars row (height + 48) or the placeholder row (height)
    double radius = 0;            // the bars' (or placeholders') corner radius
    double letterLineHeight = 0;  // the letters row's height when shown
    std::vector<Column> columns;  // phase data: one per bar, in order
    std::vector<Letter> letters;  // phase data, a week only
    std::vector<Placeholder> placeholders;  // phases loading and firstWeek: seven

    // Every rectangle of the geometry, for checks.
    std::vector<QRectF> rectangles() const;
  };

  // The screen time that fills the reference height: the largest measured day, at least 3 hours,
  // times 1.15. A day whose seconds are negative or no number counts as unmeasured.
  static double ceiling(const InsightsContent& content);
  // A reference height that is negative or no number is 0; a width likewise.
  static Geometry geometryOf(const InsightsContent& content, double height, double width, double letterLineHeight);

  ScreenTimeChart(InsightsContent content, double height, QWidget* parent = nullptr);
  ~ScreenTimeChart() override;
  void set(InsightsContent content, double height);

  const InsightsContent& content() const { return content_; }
  double referenceHeight() const { return height_; }
  double ceiling() const { return ceiling(content_); }
  // The chart area's geometry at its present width (and the letters' line height of its
  // environment).
  Geometry areaGeometry() const;

  // The chart area shown now (the bar chart "insights.chart" or the placeholder row), and the
  // footer's widget shown now.
  QWidget* area() const;
  QWidget* footer() const;
  // The legend's dot (data phase).
  QWidget* legendDot() const;

 private:
  class Area;
  void apply();

  InsightsContent content_;
  double height_;
  design::RoleText* title_;
  design::RoleText* average_;
  Area* bars_;
  Area* placeholders_;
  QWidget* legend_;
  QWidget* legendDot_;
  design::RoleText* legendText_;
  design::RoleText* firstWeek_;
  design::RoleText* adding_;
};

class InsightsView final : public QWidget {
 public:
  // The window width from which the chart is taller and the cards may stand in two columns.
  static constexpr double wideWindow = 1280;
  static constexpr double tallChart = 200;
  static constexpr double shortChart = 150;
  static constexpr double spacing = 16;
  static constexpr double cardSpacing = 14;

  // Which of the five cards there are.
  enum class Card { stayedOff, mostReached, daysBreathed, moods, also };

  // How the section is laid out for a content, a window width and text-size steps.
  struct Layout {
    double chartHeight;                  // 200 from a 1280-wide window, else 150
    int cardColumns;                     // 0 (no cards), 1 or 2
    std::vector<Card> leading;           // the cards of the one column, or of the left one
    std::vector<Card> trailing;          // the right column's cards; none in one column
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  static Layout sectionLayout(const InsightsContent& content, double windowWidth, design::BiggerText bigger);

  InsightsView(appcore::AppModel& model, domain::InsightsRange range, QWidget* parent = nullptr);
  ~InsightsView() override;

  domain::InsightsRange range() const { return range_; }
  void setRange(domain::InsightsRange range);

  const InsightsContent& content() const;
  const Layout& currentLayout() const { return layout_; }
  ScreenTimeChart* chart() const { return chart_; }
  design::RoleText* heading() const { return heading_; }
  design::RoleText* summaryLine() const { return summaryLine_; }
  // The cards shown, the leading column's first, in layout order.
  std::vector<QWidget*> cards() const;
  // How many times the content was worked out, the first included.
  int rebuilds() const { return rebuilds_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void scheduleRebuild();
  void rebuild();
  void showHeader(const InsightsContent& content);
  void placeCards();

  const appcore::AppModel& model_;
  domain::InsightsRange range_;
  Layout layout_;
  design::RoleText* heading_;
  design::RoleText* summaryLine_;
  ScreenTimeChart* chart_;
  QWidget* page_;
  QWidget* cardsBox_ = nullptr;
  std::vector<std::pair<Card, QWidget*>> cards_;
  bool pending_ = false;
  int rebuilds_ = 0;
  Connection modelChanged_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
