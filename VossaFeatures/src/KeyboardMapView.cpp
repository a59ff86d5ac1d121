/*
 * Shows the keyboard map as a scrolling grid of cards, one card per group, in one to three
 * columns. The view gathers the groups from the current settings, the text size step and its own
 * width, and rebuilds the grid only when the groups, the step or the column count differ from what
 * is shown. Each card stacks a heading and hand-painted lines, and each line works out its own
 * height from the width it is given. Settings changes, resizes, showing, reparenting and
 * environment changes all lead to the same refresh().
 */
#include <VossaFeatures/KeyboardMapView.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>
#include <VossaFeatures/NativeControls.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

using design::MacTypeRole;
namespace Palette = design::Palette;
namespace Map = copy::Copy::KeyboardMap;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A caller's text in a type role and a palette colour, both following the design environment
// (read again when shown, since the label may have been made before its window).
class MapLabel final : public QLabel {
 public:
  MapLabel(const std::string& text, MacTypeRole role, const design::VossaColor& color)
      : role_(role), color_(color) {
    // Plain text stops QLabel from guessing that a text with angle brackets is rich text.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    design::PlainText::setLabel(this, qt(text));
    design::vossaFont(this, role);
    applyColor();
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Show) design::vossaFont(this, role_);
    // The colour depends on the environment around the label, so it is resolved again whenever
    // that may have changed, including when a layout gives the label its parent.
    if (e->type() == design::EnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange ||
        e->type() == QEvent::Show)
      applyColor();
    return QLabel::event(e);
  }

 private:
  void applyColor() {
    const QColor c = color_.resolve(this);
    // Setting a palette sends a change event and repaints, so an unchanged colour stops here.
    if (c == palette().color(QPalette::WindowText)) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
  }

  MacTypeRole role_;
  design::VossaColor color_;
};

void markHeading(QWidget* widget) {
  design::AccessibleElement heading;
  heading.traits.isHeader = true;
  design::setAccessibleElement(widget, heading);
}

// One row of a card, drawn in its environment's text size: the action in `body`, wrapping in the
// width the keys leave, beside the keys in a quiet keycap, both centred in a line at least
// 30 + 2 x steps high; the hairline along its bottom unless it is the card's last line.
class MapLine final : public QWidget {
 public:
  static constexpr double spacing = 10;

  MapLine(const KeyboardMap::Row& row, bool hairline, QWidget* parent)
      : QWidget(parent), action_(qt(row.action)), keys_(qt(row.keys)), hairline_(hairline) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask for heightForWidth(), and wrapped actions
    // would be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The text is painted, not held in child labels, so assistive technology gets the row as one
    // spoken phrase made from action and keys.
    design::setAccessibleElement(this, design::AccessibleElement::ignoringChildren(qt(Map::spoken(row.action, row.keys))));
  }

  QSize sizeHint() const override {
    // The preferred width fits the action on a single line; rounding up keeps a fraction of a
    // pixel from forcing a wrap.
    const double width = naturalWidth() + spacing + keycap().width();
    return QSize(static_cast<int>(std::ceil(width)), heightForWidth(static_cast<int>(std::ceil(width))));
  }
  QSize minimumSizeHint() const override {
    // The narrowest row leaves the action no width at all, so the height asked for is that of the
    // text wrapped as far as it goes.
    const int width = static_cast<int>(std::ceil(keycap().width() + spacing));
    return QSize(width, heightForWidth(width));
  }
  bool hasHeightForWidth() const override { return true; }
  // The tallest of three heights wins: the minimum, the wrapped text and the keycap. At 2 steps
  // the minimum is 34, so three lines with a leading of 18 need 54 and, unless the keycap is
  // taller, the row is 54 high.
  int heightForWidth(int width) const override {
    const design::TypeMetrics m = design::metrics(MacTypeRole::body, this);
    const double text = lines(width - spacing - keycap().width()) * m.leading();
    const double minimum = 30 + 2 * design::environment(this).vossaBiggerText.steps;
    return static_cast<int>(std::ceil(std::max({minimum, text, keycap().height()})));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const design::EnvironmentValues environment = design::environment(this);
    const design::TypeMetrics m = design::metrics(MacTypeRole::body, this);
    const QSizeF cap = keycap();
    const double textWidth = std::max(0.0, width() - spacing - cap.width());
    // Must use the same line count and leading as heightForWidth(), or the text would no longer
    // sit centred in the height the layout granted.
    const double textHeight = lines(textWidth) * m.leading();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Palette::textPrimary.resolve(environment));
    design::drawText(painter, QRectF(0, (height() - textHeight) / 2, textWidth, textHeight), action_, m.font(),
                     m.leading());
    design::Keycap::paint(painter, QRectF(QPointF(width() - cap.width(), (height() - cap.height()) / 2), cap), keys_,
                          design::Keycap::Tone::quiet, environment);
    if (hairline_) painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::line.resolve(environment));
  }
  bool event(QEvent* e) override {
    if (e->type() == design::EnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange) {
      // Line counts hold only for the font they were measured with. updateGeometry() then makes
      // the layout ask for the new heights.
      measured_.clear();
      updateGeometry();
    }
    return QWidget::event(e);
  }

 private:
  QSizeF keycap() const {
    const design::EnvironmentValues e = design::environment(this);
    return design::Keycap::size(keys_, e.vossaBiggerText, e.vossaSystemTextScale);
  }
  // The lines the action takes in a width (at least one); measured once per width while the
  // environment stays.
  int lines(double width) const {
    for (const auto& [measuredWidth, count] : measured_)
      if (measuredWidth == width) return count;
    const int count = measure(width);
    // Layouts ask about several widths while they settle; eight are kept and the oldest goes
    // first, so the list can't grow during a long resize.
    if (measured_.size() >= 8) measured_.erase(measured_.begin());
    measured_.emplace_back(width, count);
    return count;
  }
  int measure(double width) const {
    QTextLayout layout(action_, design::metrics(MacTypeRole::body, this).font());
    QTextOption option;
    // Breaks come only between words, so a single word wider than the space runs over instead of
    // being split.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The text width can be zero or negative when the row is narrower than its keycap; one pixel
      // keeps the line width positive.
      line.setLineWidth(std::max(1.0, width));
      ++count;
    }
    layout.endLayout();
    return std::max(1, count);
  }
  // The action's width on one line.
  double naturalWidth() const {
    return QFontMetricsF(design::metrics(MacTypeRole::body, this).font()).horizontalAdvance(action_);
  }

  QString action_;
  QString keys_;
  bool hairline_;
  mutable std::vector<std::pair<double, int>> measured_;
};

// What the runs' cards and fillers share: equal shares of the run's width.
void shareWidth(QWidget* widget) {
  // Ignoring the size hint sideways stops a card with long texts from taking more than its share.
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHorizontalStretch(1);
  widget->setSizePolicy(policy);
}

// An empty stand-in for a missing card of a short run: no height to speak of, a card's width.
QWidget* filler() {
  // Made without a parent; adding it to the row's layout hands it over.
  auto* widget = new QWidget;
  widget->setMaximumHeight(1);
  design::setAccessibilityHidden(widget);
  shareWidth(widget);
  return widget;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Card

KeyboardMapCard::KeyboardMapCard(KeyboardMap::Group group, QWidget* parent) : QWidget(parent), group_(std::move(group)) {
  using namespace VOSSA_FILE;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(0);
  auto* title = new MapLabel(group_.title, MacTypeRole::headline, Palette::accentText);
  markHeading(title);
  column->addWidget(title);
  column->addSpacing(6);
  for (std::size_t i = 0; i < group_.rows.size(); ++i) {
    // Each line but the last has a hairline: with three rows, the first two.
    auto* line = new MapLine(group_.rows[i], i + 1 < group_.rows.size(), this);
    lines_.push_back(line);
    column->addWidget(line);
  }
  design::setAccessibleElement(this, design::AccessibleElement::container(qt(group_.title)));
  design::vossaCard(this, Palette::surface1, 18, design::LitEdge::resting);
}

// ---- Map view

int KeyboardMapView::columns(double width, int biggerSteps) {
  const double extra = 2.0 * biggerSteps;
  const double fit = std::floor((width - 2 * horizontalPadding + gridSpacing) / (cardWidth + 12 * extra + gridSpacing));
  // Written as a negated comparison because any comparison with NaN is false; this also catches
  // zero and negative fits before the cast to int.
  if (!(fit >= 1)) return 1;  // NaN too
  return fit >= 3 ? 3 : static_cast<int>(fit);
}

KeyboardMapView::KeyboardMapView(appcore::AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  using namespace VOSSA_FILE;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* background = new design::VossaBackground(Palette::bg);
  outer->addWidget(background);

  // Held by a unique_ptr until FitScroll takes it over below; grid_ is a plain pointer to a widget
  // inside this content.
  auto content = std::make_unique<QWidget>();
  auto* stack = new QVBoxLayout(content.get());
  stack->setContentsMargins(static_cast<int>(horizontalPadding), 40, static_cast<int>(horizontalPadding), 40);
  stack->setSpacing(22);
  auto* header = new QWidget;
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(6);
  auto* title = new MapLabel(Map::title(), MacTypeRole::veilTitle, Palette::textPrimary);
  markHeading(title);
  headerColumn->addWidget(title);
  headerColumn->addWidget(new MapLabel(Map::subtitle(), MacTypeRole::body, Palette::textSecondary));
  stack->addWidget(header);
  grid_ = new QWidget;
  auto* rows = new QVBoxLayout(grid_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(static_cast<int>(gridSpacing));
  stack->addWidget(grid_);
  // Takes up spare height, so the cards stay at the top of a tall window.
  stack->addStretch(1);

  auto* backgroundColumn = new QVBoxLayout(background);
  backgroundColumn->setContentsMargins(0, 0, 0, 0);
  scroll_ = new FitScroll(std::move(content));
  backgroundColumn->addWidget(scroll_);

  // The grid is first built when the view gets its size or is shown, at the width it has then.
  settingsChanged_ = model_.settings.changed().connect([this](const appcore::MacSettings&) { refresh(); });
}

void KeyboardMapView::refresh() {
  const appcore::MacSettings& settings = *model_.settings;
  std::vector<KeyboardMap::Group> groups =
      KeyboardMap::groups(settings.breatheShortcut, settings.focusShortcut, KeyText::Style::names);
  const int steps = design::environment(this).vossaBiggerText.steps;
  const int columns = KeyboardMapView::columns(width(), steps);
  // Resizing calls this again and again, but the cards are replaced only when the width crosses
  // into another column count. That spares needless rebuilding while a window is dragged.
  if (groups == groups_ && steps == steps_ && columns == columns_) return;
  groups_ = std::move(groups);
  steps_ = steps;
  columns_ = columns;
  rebuildGrid();
}

void KeyboardMapView::rebuildGrid() {
  using namespace VOSSA_FILE;
  auto* rows = static_cast<QVBoxLayout*>(grid_->layout());
  for (const auto& run : runs_)
    if (!run.empty()) delete run.front()->parentWidget();
  runs_.clear();
  const auto columns = static_cast<std::size_t>(columns_);
  // Steps through the groups one row at a time. Nine groups in two columns make five rows, the
  // last holding one card and one filler. The column count must be at least 1, which columns()
  // ensures, or the loop would not advance.
  for (std::size_t first = 0; first < groups_.size(); first += columns) {
    auto* row = new QWidget(grid_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(gridSpacing));
    std::vector<QWidget*>& run = runs_.emplace_back();
    for (std::size_t i = first; i < first + columns; ++i) {
      QWidget* item = nullptr;
      if (i < groups_.size()) {
        item = new KeyboardMapCard(groups_[i], row);
        shareWidth(item);
      } else {
        // Fills the empty places so that cards in a short last row keep the width of those above.
        item = filler();
      }
      // Top alignment lets each card keep its own height instead of stretching to the tallest in
      // the row.
      layout->addWidget(item, 1, Qt::AlignTop);
      run.push_back(item);
    }
    rows->addWidget(row);
  }
}

void KeyboardMapView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  refresh();
}

bool KeyboardMapView::event(QEvent* e) {
  // The base class handles the event first, so refresh() works with the state it leaves behind.
  const bool handled = QWidget::event(e);
  // Moved under a window whose environment it has not read yet, or that environment changed.
  if (e->type() == design::EnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange ||
      e->type() == QEvent::Show)
    refresh();
  return handled;
}

}  // namespace vossa::features
