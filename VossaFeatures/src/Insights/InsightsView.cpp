/*
 * Builds the Insights section: a header, the screen time chart and, once there is enough data, a
 * set of cards. Model, range and environment changes all go through one queued rebuild, which
 * makes fresh content, picks a layout from the window width and text size, then updates header,
 * chart and cards in that order. The chart owns the current content, and the cards are filled from
 * its summary, so the chart has to be set first. Its geometry is computed apart from painting by
 * one function, which both the area's fixed height and each paint rely on.
 */
#include <VossaFeatures/Insights/InsightsView.h>

#include "InsightsParts.h"

#include <VossaFeatures/Columns.h>
#include <VossaFeatures/Insights/InsightsCards.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/NativeControls.h>

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/OneTaskPainting.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Insights = copy::Copy::Insights;
using design::MacTypeRole;
namespace Palette = design::Palette;
using design::RoleText;
using Phase = InsightsContent::Phase;

// As a column limit this leaves the full share of the row in use, since the smaller of the two is
// taken.
constexpr double unlimited = std::numeric_limits<double>::infinity();
constexpr double columnSpacing = 4;  // between a column's dots and its bar
constexpr double dotSpacing = 3;
constexpr double lettersSpacing = 8;  // between the bars row and the letters row
constexpr double placeholderSpacing = 14;
constexpr double placeholderMaxWidth = 36;
constexpr double placeholderRadius = 8;
// Leaves the upper fifth of the placeholder row free: a day at half the ceiling in a row 100 high
// gets a bar of 40.
constexpr double placeholderScale = 0.8;
constexpr double todayOpacity = 0.42;
constexpr double dayOpacity = 0.22;
constexpr double legendDot = 7;
constexpr double legendSpacing = 8;
constexpr double headerSpacing = 2;
constexpr double chartSpacing = 12;

using insights::points;
using insights::qt;
using insights::text;

// A length read from outside the chart: no number, infinite or negative is 0.
double length(double value) { return std::isfinite(value) ? std::max(0.0, value) : 0.0; }

// Seconds that count as measured: a finite number, not negative.
std::optional<double> measured(const std::optional<double>& seconds) {
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::nullopt;
  return seconds;
}

QColor withOpacity(QColor color, double opacity) {
  // Multiplies the colour's own alpha instead of replacing it, so a colour already at 0.5 with
  // opacity 0.22 ends at 0.11.
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

// The legend's dot: a circle in the ring colour, not read by assistive technologies.
class Dot final : public QWidget {
 public:
  explicit Dot(QWidget* parent) : QWidget(parent) {
    setFixedSize(points(legendDot), points(legendDot));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    design::setAccessibilityHidden(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::ringProgress.resolve(this));
    // Centred in the widget, whose size is the dot's length rounded up to whole points, so a
    // fractional length would still sit in the middle.
    painter.drawEllipse(QRectF((width() - legendDot) / 2, (height() - legendDot) / 2, legendDot, legendDot));
  }
};

// A column of widgets, `spacing` apart, that takes the width it is offered.
QWidget* stack(double spacing, QWidget* parent = nullptr) {
  // Without a parent the caller has to hand the box to a layout or container, which then takes
  // ownership.
  auto* box = new QWidget(parent);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  box->setSizePolicy(policy);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(points(spacing));
  return box;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- The chart's geometry

ScreenTimeChart::RangeLook ScreenTimeChart::RangeLook::of(domain::InsightsRange range) {
  // A month has many narrow columns, so it gets small gaps, no width limit, no letters and a
  // single dot that says only whether there were breaths. A week has room for letters and up to
  // six dots.
  if (range == domain::InsightsRange::thirtyDays)
    return {.spacing = 4, .maxColumn = VOSSA_FILE::unlimited, .radius = 3, .maxDots = 1, .dot = 5, .letters = false};
  return {.spacing = 14, .maxColumn = 36, .radius = 8, .maxDots = 6, .dot = 7, .letters = true};
}

double ScreenTimeChart::ceiling(const InsightsContent& content) {
  // The scale never drops below this figure, so short days look short instead of filling the
  // chart. The margin keeps the longest bar below the top: 14,400 seconds give a ceiling of
  // 16,560, and with 10,800 or less it is 12,420.
  double largest = 10'800;
  for (const InsightsContent::Bar& bar : content.bars)
    if (const std::optional<double> seconds = VOSSA_FILE::measured(bar.seconds)) largest = std::max(largest, *seconds);
  const double ceiling = largest * 1.15;
  // A day near the largest number there is would make the ceiling infinite: keep it a number.
  return std::isfinite(ceiling) ? ceiling : std::numeric_limits<double>::max();
}

// Collects the rectangles of the whole geometry in one list: for each column its frame, bar and
// dots, then the letters, then the placeholders.
std::vector<QRectF> ScreenTimeChart::Geometry::rectangles() const {
  std::vector<QRectF> all;
  for (const Column& column : columns) {
    all.push_back(column.frame);
    all.push_back(column.bar);
    all.insert(all.end(), column.dots.begin(), column.dots.end());
  }
  for (const Letter& letter : letters) all.push_back(letter.rect);
  for (const Placeholder& placeholder : placeholders) all.push_back(placeholder.rect);
  return all;
}

ScreenTimeChart::Geometry ScreenTimeChart::geometryOf(const InsightsContent& content, double height, double width,
                                                      double letterLineHeight) {
  using namespace VOSSA_FILE;
  // Cleaned up first, so that the divisions and sizes below work with finite lengths of at least
  // 0.
  height = length(height);
  width = length(width);
  letterLineHeight = length(letterLineHeight);
  // Always above zero, because the ceiling starts from a positive figure, so it can be divided by
  // below.
  const double top = ceiling(content);
  Geometry g;

  if (content.phase != Phase::data) {
    // Seven bars at the leading side, each at most 36 wide, standing on the row's bottom.
    g.rowsHeight = height;
    g.radius = placeholderRadius;
    g.size = QSizeF(width, height);
    // At a width of 300, seven bars with six gaps of 14 get about 30.9 each; at 400 the share of
    // about 45.1 is cut to 36. A row narrower than its gaps gives 0 instead of a negative width.
    const double barWidth =
        std::clamp((width - placeholderSpacing * (placeholderHeights.size() - 1)) / placeholderHeights.size(), 0.0,
                   placeholderMaxWidth);
    for (std::size_t i = 0; i < placeholderHeights.size(); ++i) {
      Geometry::Placeholder placeholder;
      // While loading, stored first-week figures are ignored and each bar keeps its soft
      // placeholder look.
      const std::optional<double> value =
          content.phase == Phase::firstWeek ? measured(content.firstWeek[i]) : std::nullopt;
      double barHeight = height * placeholderScale * placeholderHeights[i];
      // A measured day swaps the preset height for its share of the ceiling, with a minimum so
      // that a very short day can still be seen.
      if (value) {
        placeholder.look = Geometry::Placeholder::Look::measured;
        barHeight = std::max(*value / top * height * placeholderScale, minimumFirstWeekBar);
      } else {
        placeholder.look = content.phase == Phase::firstWeek ? Geometry::Placeholder::Look::outline
                                                             : Geometry::Placeholder::Look::soft;
      }
      // The minimum height could exceed a very low row, so the bar is cut to the row before it is
      // placed.
      barHeight = std::min(barHeight, g.rowsHeight);
      placeholder.rect = QRectF(i * (barWidth + placeholderSpacing), height - barHeight, barWidth, barHeight);
      g.placeholders.push_back(placeholder);
    }
    return g;
  }

  const RangeLook look = RangeLook::of(content.range);
  // Bars are scaled to the given height, not to this taller row; the headroom on top leaves space
  // for dots above the tallest bars.
  g.rowsHeight = height + rowsHeadroom;
  g.radius = look.radius;
  g.letterLineHeight = look.letters ? letterLineHeight : 0;
  g.size = QSizeF(width, g.rowsHeight + (look.letters ? lettersSpacing + letterLineHeight : 0));
  const std::size_t count = content.bars.size();
  // Leaves before the count less one, which would wrap around for an unsigned zero, and before the
  // division by the count.
  if (count == 0) return g;
  // The columns share the row's width equally; where the row is too narrow even for the spaces
  // between them, the spaces shrink so that every column stays inside it.
  const double gaps = static_cast<double>(count - 1);
  // Seven columns in a width of 60 get gaps of 10 instead of 14, which leaves no width for the
  // bars but keeps them inside. A single column has no gaps, and the check avoids dividing by
  // zero.
  const double spacing = gaps > 0 ? std::min(look.spacing, width / gaps) : 0.0;
  const double share = std::max(0.0, (width - spacing * gaps) / count);
  // A week at a width of 700 gives shares of 88, so each column is 36 wide with 26 free on both
  // sides. The letters below use the whole share, not the column width.
  const double columnWidth = std::min(share, look.maxColumn);
  for (std::size_t i = 0; i < count; ++i) {
    const InsightsContent::Bar& bar = content.bars[i];
    const double shareX = i * (share + spacing);
    Geometry::Column column;
    column.frame = QRectF(shareX + (share - columnWidth) / 2, 0, columnWidth, g.rowsHeight);
    const std::optional<double> seconds = measured(bar.seconds);
    column.measured = seconds.has_value();
    column.opacity = bar.isToday ? todayOpacity : dayOpacity;
    // A day without a figure gets the minimum height and is told apart by its outline. Dividing by
    // the ceiling before multiplying by the height keeps very large figures from overflowing.
    const double barHeight =
        seconds ? std::min(std::max(*seconds / top * height, minimumBar), g.rowsHeight) : minimumBar;
    column.bar = QRectF(column.frame.left(), g.rowsHeight - barHeight, columnWidth, barHeight);
    // Clamped as a 64-bit number before narrowing, so a huge count cannot wrap. Nine breaths show
    // six dots in a week and one in a month; a negative count shows none.
    const auto dots = static_cast<int>(std::clamp<std::int64_t>(bar.breaths, 0, look.maxDots));
    for (int d = 0; d < dots; ++d) {
      // Dots stack upward from the bar. In a week the first one's top lies 11 above the bar, 4 for
      // the gap and 7 for the dot, and each further one 10 higher.
      const double dotTop = column.bar.top() - columnSpacing - look.dot - d * (look.dot + dotSpacing);
      column.dots.push_back(QRectF(column.frame.center().x() - look.dot / 2, dotTop, look.dot, look.dot));
    }
    g.columns.push_back(std::move(column));
    if (look.letters)
      g.letters.push_back({QRectF(shareX, g.rowsHeight + lettersSpacing, share, letterLineHeight), bar.letter, bar.isToday});
  }
  return g;
}

// ---- The chart area: the bar chart, or the placeholder row

class ScreenTimeChart::Area final : public QWidget {
 public:
  // Holds a reference to the chart, which is also its parent and therefore outlives it.
  Area(const ScreenTimeChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Reports the fixed height set by the chart's apply and asks for no width, leaving that to the
  // expanding policy.
  QSize sizeHint() const override { return QSize(0, height()); }
  QSize minimumSizeHint() const override { return QSize(0, height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    using namespace VOSSA_FILE;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const design::EnvironmentValues environment = design::environment(this);
    // Computed anew at each paint, from the width the area has now, so a resize needs no stored
    // geometry to be refreshed.
    const Geometry g = chart_.areaGeometry();
    const QColor primary = Palette::textPrimary.resolve(environment);
    const QColor line = Palette::line.resolve(environment);
    const QColor dots = Palette::ringProgress.resolve(environment);
    // The bars are tall antialiased shapes: filled in one task (see OneTaskPainting.h).
    design::paintInOneTask(painter, [&](QPainter& shapes) {
      for (const Geometry::Column& column : g.columns) {
        if (column.measured)
          shapes.fillPath(design::continuousRoundedRect(column.bar, g.radius), withOpacity(primary, column.opacity));
        else
          design::paintHairline(shapes, column.bar, g.radius, line);
        // Set for each column instead of once before the loop, so the dots do not depend on the
        // pen and brush left by the bar's outline.
        shapes.setPen(Qt::NoPen);
        shapes.setBrush(dots);
        for (const QRectF& dot : column.dots) shapes.drawEllipse(dot);
      }
    });
    if (!g.letters.empty()) {
      const design::TypeMetrics metrics = design::metrics(MacTypeRole::subheadline, this);
      const QFont regular = metrics.font(design::FontWeight::regular);
      const QFont bold = metrics.font(design::FontWeight::bold);
      const QColor secondary = Palette::textSecondary.resolve(environment);
      for (const Geometry::Letter& letter : g.letters) {
        painter.setPen(letter.today ? primary : secondary);
        design::drawText(painter, letter.rect, qt(letter.text), letter.today ? bold : regular, g.letterLineHeight,
                         Qt::AlignHCenter);
      }
    }
    // The geometry holds either columns or placeholders, never both, which lets one class paint
    // both areas.
    if (g.placeholders.empty()) return;
    const QColor soft = Palette::hoverFill.resolve(environment);
    design::paintInOneTask(painter, [&](QPainter& shapes) {
      for (const Geometry::Placeholder& placeholder : g.placeholders) {
        switch (placeholder.look) {
          case Geometry::Placeholder::Look::soft:
            shapes.fillPath(design::continuousRoundedRect(placeholder.rect, g.radius), soft);
            break;
          case Geometry::Placeholder::Look::outline:
            design::paintHairline(shapes, placeholder.rect, g.radius, line);
            break;
          // A measured day is both filled and outlined, which sets it apart from the empty outline
          // of a day without a figure.
          case Geometry::Placeholder::Look::measured:
            shapes.fillPath(design::continuousRoundedRect(placeholder.rect, g.radius),
                            withOpacity(primary, dayOpacity));
            design::paintHairline(shapes, placeholder.rect, g.radius, line);
            break;
        }
      }
    });
  }

 private:
  const ScreenTimeChart& chart_;
};

// ---- The chart card

ScreenTimeChart::ScreenTimeChart(InsightsContent content, double height, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), height_(height) {
  using namespace VOSSA_FILE;
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(points(sideInset), points(verticalInset), points(sideInset), points(verticalInset));
  column->setSpacing(points(chartSpacing));

  // Title and average are made without a parent because the row below adopts them.
  title_ = text(MacTypeRole::headline, Palette::textPrimary, RoleText::Wrap::single, nullptr);
  title_->setText(qt(Insights::screenTime()));
  average_ = text(MacTypeRole::callout, Palette::textSecondary, RoleText::Wrap::single, nullptr);
  column->addWidget(new insights::BaselineRow(title_, average_, this));

  // Both areas exist from the start and apply shows one of them, so a change of phase needs no new
  // widgets.
  bars_ = new Area(*this, this);
  bars_->setObjectName(QStringLiteral("insights.chart"));
  placeholders_ = new Area(*this, this);
  placeholders_->setObjectName(QStringLiteral("insights.placeholders"));
  design::setAccessibilityHidden(placeholders_);
  column->addWidget(bars_);
  column->addWidget(placeholders_);

  legend_ = new QWidget(this);
  auto* legendRow = new QHBoxLayout(legend_);
  legendRow->setContentsMargins(0, 0, 0, 0);
  legendRow->setSpacing(points(legendSpacing));
  legendDot_ = new Dot(legend_);
  legendText_ = text(MacTypeRole::callout, Palette::textSecondary, RoleText::Wrap::lines, legend_);
  legendRow->addWidget(legendDot_, 0, Qt::AlignVCenter);
  legendRow->addWidget(legendText_, 1, Qt::AlignVCenter);
  firstWeek_ = text(MacTypeRole::body, Palette::textSecondary, RoleText::Wrap::lines, this);
  adding_ = text(MacTypeRole::callout, Palette::textSecondary, RoleText::Wrap::lines, this);
  adding_->setText(qt(Insights::adding()));
  design::AccessibleElement spoken;
  // The line is read out with its own wording, which replaces the visible text for assistive
  // technologies.
  spoken.label = qt(Insights::addingSpoken());
  spoken.traits.isStaticText = true;
  design::setAccessibleElement(adding_, spoken);
  column->addWidget(legend_);
  column->addWidget(firstWeek_);
  column->addWidget(adding_);

  design::vossaCard(this, Palette::surface1, radius, design::LitEdge::resting);
  // Runs last because it sets texts and visibility on the widgets made above.
  apply();
}

ScreenTimeChart::~ScreenTimeChart() = default;

void ScreenTimeChart::set(InsightsContent content, double height) {
  content_ = std::move(content);
  // Stored before apply, which works out the area's height from both the content and this value.
  height_ = height;
  apply();
}

ScreenTimeChart::Geometry ScreenTimeChart::areaGeometry() const {
  const Area* shown = content_.phase == InsightsContent::Phase::data ? bars_ : placeholders_;
  // Measures the area that is visible in this phase; the hidden one may still have an old width.
  return geometryOf(content_, height_, shown->width(), design::metrics(design::MacTypeRole::subheadline, this).leading());
}

QWidget* ScreenTimeChart::area() const { return content_.phase == InsightsContent::Phase::data ? bars_ : placeholders_; }

QWidget* ScreenTimeChart::footer() const {
  switch (content_.phase) {
    case InsightsContent::Phase::data: return legend_;
    case InsightsContent::Phase::firstWeek: return firstWeek_;
    case InsightsContent::Phase::loading: return adding_;
  }
  // Reached only by a value outside the enumeration, since each phase returns above.
  return adding_;
}

QWidget* ScreenTimeChart::legendDot() const { return legendDot_; }

void ScreenTimeChart::apply() {
  using namespace VOSSA_FILE;
  const Phase phase = content_.phase;
  average_->setText(content_.average ? qt(Insights::aboutADay(copy::Format::screenTime(*content_.average))) : QString());
  // Hidden as well as emptied, because the title row gives a hidden text no room and then keeps
  // the title on one line by itself.
  average_->setVisible(content_.average.has_value());

  const bool data = phase == Phase::data;
  bars_->setVisible(data);
  placeholders_->setVisible(!data);
  Area* shown = data ? bars_ : placeholders_;
  const double lineHeight = design::metrics(MacTypeRole::subheadline, this).leading();
  // The width can be 0 here because the geometry's height does not depend on it, so this also
  // works before the widget has been laid out.
  shown->setFixedHeight(points(geometryOf(content_, height_, 0, lineHeight).size.height()));
  // The bars are read as one picture with one sentence. The sentence is refreshed with each new
  // content, or assistive technologies would go on reading the old figures.
  if (data) {
    design::AccessibleElement image = design::AccessibleElement::ignoringChildren(qt(content_.chartSentence()));
    image.role = QAccessible::Graphic;
    design::setAccessibleElement(bars_, image);
  }

  legendText_->setText(qt(content_.range == domain::InsightsRange::thirtyDays ? Insights::legendMonth()
                                                                               : Insights::legend()));
  firstWeek_->setText(qt(Insights::firstWeekSoFar(content_.firstDays)));
  // One of the three footers shows at a time, matching what footer returns for the phase.
  legend_->setVisible(data);
  firstWeek_->setVisible(phase == Phase::firstWeek);
  adding_->setVisible(phase == Phase::loading);
  updateGeometry();
  // New content often leaves the size unchanged, and then no resize would bring a repaint.
  bars_->update();
  placeholders_->update();
}

// ---- The section

InsightsView::Layout InsightsView::sectionLayout(const InsightsContent& content, double windowWidth, design::BiggerText bigger) {
  const bool wide = windowWidth >= wideWindow;
  Layout l{.chartHeight = wide ? tallChart : shortChart, .cardColumns = 0, .leading = {}, .trailing = {}};
  // Before the data phase there are no cards, and a column count of 0 tells placeCards to stop
  // after clearing.
  if (content.phase != InsightsContent::Phase::data) return l;
  const bool reached = !content.summary.mostReachedFor.empty();
  const bool moods = content.summary.moodCount > 0;
  // Two columns need both a wide window and text at most one step larger; larger text goes into a
  // single column even when the window is wide.
  if (wide && bigger.steps <= 1) {
    l.cardColumns = 2;
    l.leading.push_back(Card::stayedOff);
    if (reached) l.leading.push_back(Card::mostReached);
    l.trailing.push_back(Card::daysBreathed);
    if (moods) l.trailing.push_back(Card::moods);
    l.trailing.push_back(Card::also);
    return l;
  }
  l.cardColumns = 1;
  // A single column uses only the leading list. The two cards that are always present come first,
  // and those for reached-for items and moods appear only when the summary has some.
  l.leading = {Card::stayedOff, Card::daysBreathed};
  if (reached) l.leading.push_back(Card::mostReached);
  if (moods) l.leading.push_back(Card::moods);
  l.leading.push_back(Card::also);
  return l;
}

InsightsView::InsightsView(appcore::AppModel& model, domain::InsightsRange range, QWidget* parent)
    : QWidget(parent), model_(model), range_(range) {
  using namespace VOSSA_FILE;
  setObjectName(QStringLiteral("section.insights"));
  InsightsContent content(model_, range_);
  // Needed before the chart is built, since the chart takes its height from the layout.
  layout_ = sectionLayout(content, design::environmentEntry(this, mainWindowMetrics).size.width,
                   design::environment(this).vossaBiggerText);

  // Made without a parent; the reading column inside the scroll view receives it further down.
  page_ = stack(spacing);
  auto* header = stack(headerSpacing, page_);
  heading_ = text(MacTypeRole::hero, Palette::textPrimary, RoleText::Wrap::lines, header);
  summaryLine_ = text(MacTypeRole::body, Palette::textSecondary, RoleText::Wrap::lines, header);
  header->layout()->addWidget(heading_);
  header->layout()->addWidget(summaryLine_);
  chart_ = new ScreenTimeChart(content, layout_.chartHeight, page_);
  page_->layout()->addWidget(header);
  page_->layout()->addWidget(chart_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ContentScroll(false, std::make_unique<ReadingColumn>(ReadingColumn::Value{page_})));

  // Model changes only queue a rebuild, so several in a row cost one pass.
  modelChanged_ = model.changed.connect([this] { scheduleRebuild(); });
  // Construction counts as the first build.
  rebuilds_ = 1;
  showHeader(content);
  // Reads the summary through the chart, which therefore has to exist by now.
  placeCards();
}

// A queued rebuild holds a pointer to this view and was posted under this token, so the token is
// ended before the members are destroyed.
InsightsView::~InsightsView() { alive_.end(); }

void InsightsView::showHeader(const InsightsContent& content) {
  heading_->setText(VOSSA_FILE::qt(content.heading));
  summaryLine_->setText(VOSSA_FILE::qt(content.summaryLine));
  // Comes after the text is set, because the heading's label is copied from the text at this
  // moment.
  insights::markHeading(heading_);
}

void InsightsView::setRange(domain::InsightsRange range) {
  if (range == range_) return;
  range_ = range;
  // The new range shows only after the queued rebuild; until then content still returns the old
  // one.
  scheduleRebuild();
}

const InsightsContent& InsightsView::content() const { return chart_->content(); }

std::vector<QWidget*> InsightsView::cards() const {
  std::vector<QWidget*> shown;
  // In the order the cards were made: the leading column from top to bottom, then the trailing
  // one.
  for (const auto& [kind, card] : cards_) shown.push_back(card);
  return shown;
}

bool InsightsView::event(QEvent* event) {
  // The window's size and the text-size steps come from the environment, which may also change
  // when the view is placed into another parent.
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange)
    scheduleRebuild();
  return QWidget::event(event);
}

void InsightsView::scheduleRebuild() {
  // Further requests fold into the one already queued. It reads the model and the range when it
  // runs, so it still sees their latest state.
  if (pending_) return;
  pending_ = true;
  model_.executor().post(alive_, [this] {
    // Cleared before the rebuild, so that a change arriving during it queues another pass instead
    // of being dropped.
    pending_ = false;
    rebuild();
  });
}

void InsightsView::rebuild() {
  using namespace VOSSA_FILE;
  ++rebuilds_;
  InsightsContent content(model_, range_);
  const Layout next = sectionLayout(content, design::environmentEntry(this, mainWindowMetrics).size.width,
                             design::environment(this).vossaBiggerText);
  // Has to come before the next line, which moves the content away.
  showHeader(content);
  chart_->set(std::move(content), next.chartHeight);
  // The chart's height is left out of the comparison: it has just been applied, and a change in it
  // alone is no reason to replace the cards.
  const bool sameCards = next.cardColumns == layout_.cardColumns && next.leading == layout_.leading &&
                         next.trailing == layout_.trailing;
  // Stored before placeCards, which reads the layout from the member.
  layout_ = next;
  if (!sameCards) {
    placeCards();
    return;
  }
  // The same cards in the same places: each takes the new summary in place.
  const domain::InsightsSummary& summary = chart_->content().summary;
  // The casts hold because placeCards stores each card together with the kind it was built for; a
  // new kind has to be added in both switches with the same class.
  for (const auto& [kind, card] : cards_) {
    switch (kind) {
      case Card::stayedOff: static_cast<StayedOffCard*>(card)->set({summary, range_}); break;
      case Card::mostReached: static_cast<MostReachedCard*>(card)->set({summary}); break;
      case Card::daysBreathed: static_cast<DaysBreathedCard*>(card)->set({summary, range_}); break;
      case Card::moods: static_cast<MoodsCard*>(card)->set({summary}); break;
      case Card::also: static_cast<AlsoCard*>(card)->set({summary}); break;
    }
  }
}

void InsightsView::placeCards() {
  using namespace VOSSA_FILE;
  // Deleting the box also deletes the cards inside it, so the list of pointers is cleared along
  // with it. On the first call there may be no box, and deleting null does nothing.
  delete cardsBox_;
  cardsBox_ = nullptr;
  cards_.clear();
  if (layout_.cardColumns == 0) return;
  const domain::InsightsSummary& summary = chart_->content().summary;
  const auto make = [&](Card kind) -> QWidget* {
    QWidget* card = nullptr;
    switch (kind) {
      case Card::stayedOff: card = new StayedOffCard({summary, range_}); break;
      case Card::mostReached: card = new MostReachedCard(model_, {summary}); break;
      case Card::daysBreathed: card = new DaysBreathedCard({summary, range_}); break;
      case Card::moods: card = new MoodsCard({summary}); break;
      case Card::also: card = new AlsoCard({summary}); break;
    }
    // Recorded as it is made, so that a later rebuild can find the card and update it in place.
    cards_.emplace_back(kind, card);
    return card;
  };
  const auto fill = [&](const std::vector<Card>& kinds) {
    QWidget* box = stack(cardSpacing);
    for (const Card kind : kinds) box->layout()->addWidget(make(kind));
    return box;
  };
  if (layout_.cardColumns == 1) {
    cardsBox_ = fill(layout_.leading);
  } else {
    // Filled before the trailing column, which fixes the order of the card list.
    QWidget* leading = fill(layout_.leading);
    QWidget* trailing = fill(layout_.trailing);
    cardsBox_ = new Columns({2, cardSpacing, leading, trailing});
  }
  page_->layout()->addWidget(cardsBox_);
  // A widget added to a page that is already visible starts hidden, so it is shown explicitly.
  cardsBox_->show();
}

}  // namespace vossa::features
