/*
 * Shows a summary of a range of days as five cards on a shared surface. Each card keeps its value
 * and works the same way: a static `content` turns the value into plain words and numbers, and
 * `apply` writes those into widgets. `set` swaps the value and applies it again, so a refresh
 * reuses the labels and rows the constructor made. Rows are built up to their largest number and
 * then shown or hidden; only the day dots are added on demand. The constructors build first and
 * call `apply` last, since it expects the widgets to exist.
 */
#include <VossaFeatures/Insights/InsightsCards.h>

#include "InsightsParts.h"
#include "../CardParts.h"

#include <VossaFeatures/AppIcons.h>
#include <VossaFeatures/EditorControls/FlowLayout.h>

#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/RadialFill.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Insights = copy::Copy::Insights;
using design::MacTypeRole;
namespace Palette = design::Palette;
using design::RoleText;
using insights::BaselineRow;
using insights::points;
using insights::qt;
using insights::text;

RoleText* headline(const std::string& title, QWidget* parent) {
  RoleText* label = text(MacTypeRole::headline, Palette::textPrimary, RoleText::Wrap::lines, parent);
  label->setText(qt(title));
  return label;
}

QHBoxLayout* row(QWidget* owner, double spacing) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(points(spacing));
  return layout;
}

// A row that a reader takes as one element, its children's names joined.
QWidget* combinedRow(QWidget* parent) {
  auto* widget = new QWidget(parent);
  design::setAccessibleElement(widget, design::AccessibleElement::combining());
  return widget;
}

// One day of the days-breathed card: a small orb for a day with a breath, else a thin ring.
class BreathDot final : public QWidget {
 public:
  static constexpr double lineWidth = 1.5;

  BreathDot(bool filled, double side, QWidget* parent) : QWidget(parent), filled_(filled), side_(side) {
    setFixedSize(points(side), points(side));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    design::setAccessibilityHidden(this);
  }

  bool isFilled() const { return filled_; }
  void setFilled(bool filled) {
    // `apply` sets every dot on each refresh, so a repaint is asked for only when the day really
    // changed.
    if (filled == filled_) return;
    filled_ = filled;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const design::EnvironmentValues environment = design::environment(this);
    // The widget has a whole-number size while `side_` is a double, so the drawn square is centred
    // in whatever the widget got.
    const QRectF square((width() - side_) / 2, (height() - side_) / 2, side_, side_);
    if (filled_) {
      // The orb's light sits a little above the middle, as on the breathing orb.
      QRadialGradient gradient(square.left() + side_ * 0.5, square.top() + side_ * 0.45, side_ / 2);
      // With a side of 28 the light's centre lies at 14 across and 12.6 down, and the radius is
      // 14.
      gradient.setColorAt(0, Palette::orbCore.resolve(environment));
      gradient.setColorAt(0.5, Palette::orbBody.resolve(environment));
      gradient.setColorAt(1, Palette::orbGlow.resolve(environment));
      design::radial_fill::fillCircle(painter, square, gradient);
      return;
    }
    QPen pen(Palette::line.resolve(environment), lineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen runs along the middle of the outline, so half of its 1.5 width would fall outside
    // the square. Drawn in by 0.75 on each side, a 28 wide ring has a 26.5 wide outline and its
    // outer edge still measures 28.
    const double inset = lineWidth / 2;
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
  }

 private:
  bool filled_;
  double side_;
};

// The globe of a website's row, as wide as an app's icon, at the size body text sets.
class GlobeMark final : public QWidget {
 public:
  explicit GlobeMark(QWidget* parent) : QWidget(parent) {
    // Fixed to the size hint, whose width is that of an app icon. The names after a globe
    // therefore start at the same place as those after an icon.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    design::setAccessibilityHidden(this);
  }
  QSize sizeHint() const override { return QSize(points(MostReachedCard::iconSide), points(side())); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const double s = side();
    const QRectF square(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s);
    design::Symbols::paint(painter, square, "globe", Palette::textSecondary.resolve(this));
  }
  bool event(QEvent* event) override {
    // The hint's height follows the body font, so a change of environment has to make the layout
    // ask for it again.
    if (event->type() == design::EnvironmentChangeEvent::eventType()) updateGeometry();
    return QWidget::event(event);
  }

 private:
  double side() const { return design::Symbols::side(design::metrics(MacTypeRole::body, this).font()); }
};

using cards::heldShare;
using cards::shown;

}  // namespace VOSSA_FILE
}  // namespace

// ---- The shared surface

InsightsCard::InsightsCard(double spacing, QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The texts on the cards wrap, so a card's height depends on the width it is given and the
  // layout has to ask for it by width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(VOSSA_FILE::points(sideInset), VOSSA_FILE::points(verticalInset),
                              VOSSA_FILE::points(sideInset), VOSSA_FILE::points(verticalInset));
  column_->setSpacing(VOSSA_FILE::points(spacing));
  design::vossaCard(this, design::Palette::surface1, radius, design::LitEdge::resting);
}

// ---- Stayed off

StayedOffCard::Content StayedOffCard::content(const Value& value) {
  namespace Insights = VOSSA_FILE::Insights;
  const domain::InsightsSummary& s = value.summary;
  Content content;
  // Nothing reached for gets its own sentence, and that test also protects the clamp, whose upper
  // bound must not lie below its lower one. The clamp keeps the sentence sensible: 9 stayed off
  // out of 7 is told as 7 of 7, and a negative number as 0.
  content.line = s.reachedFor <= 0 ? Insights::nothingReached()
                                   : Insights::stayedOff(std::clamp<std::int64_t>(s.stayedOff, 0, s.reachedFor), s.reachedFor);
  // Every range other than thirty days gets the week's wording.
  content.explanation =
      value.range == domain::InsightsRange::thirtyDays ? Insights::stayedOffMonth() : Insights::stayedOffWeek();
  return content;
}

StayedOffCard::StayedOffCard(Value value, QWidget* parent) : InsightsCard(4, parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  line_ = text(MacTypeRole::titleSerif, Palette::textPrimary, RoleText::Wrap::lines, this);
  explanation_ = text(MacTypeRole::body, Palette::textSecondary, RoleText::Wrap::lines, this);
  column()->addWidget(line_);
  column()->addWidget(explanation_);
  // Both lines are read as one element.
  design::setAccessibleElement(this, design::AccessibleElement::combining());
  apply();
}

// The labels stay and only their texts change, so the card keeps its place in the layout.
void StayedOffCard::set(Value value) {
  value_ = std::move(value);
  apply();
}

void StayedOffCard::apply() {
  const Content c = content(value_);
  line_->setText(VOSSA_FILE::qt(c.line));
  explanation_->setText(VOSSA_FILE::qt(c.explanation));
}

// ---- Days breathed

DaysBreathedCard::Content DaysBreathedCard::content(const Value& value) {
  namespace Insights = VOSSA_FILE::Insights;
  // As on the stayed-off card, anything but thirty days counts as a week: fewer dots, so they are
  // drawn larger and further apart.
  const bool week = value.range != domain::InsightsRange::thirtyDays;
  Content content{.title = Insights::daysBreathed(),
                  .count = Insights::daysOf(value.summary.breathingDays, value.summary.totalDays),
                  .filled = {},
                  .dotSize = week ? 28.0 : 18.0,
                  .dotSpacing = week ? 12.0 : 8.0};
  // One entry for each day in the summary's own order; a single breath is enough to fill a dot.
  // The count line comes from the summary's totals, not from these entries.
  for (const domain::InsightsSummary::Day& day : value.summary.days) content.filled.push_back(day.breaths > 0);
  return content;
}

DaysBreathedCard::DaysBreathedCard(Value value, QWidget* parent) : InsightsCard(12, parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  title_ = text(MacTypeRole::headline, Palette::textPrimary, RoleText::Wrap::single, nullptr);
  count_ = text(MacTypeRole::callout, Palette::textSecondary, RoleText::Wrap::single, nullptr);
  header_ = new BaselineRow(title_, count_, this);
  column()->addWidget(header_);
  design::setAccessibleElement(this, design::AccessibleElement::combining());
  apply();
}

void DaysBreathedCard::set(Value value) {
  value_ = std::move(value);
  apply();
}

std::vector<QWidget*> DaysBreathedCard::dots() const {
  return VOSSA_FILE::shown(dots_, [](QWidget* dot) { return dot; });
}

// Keeps a pool of dots that only grows while the range's measures stay the same. If seven days
// become five, the first five dots are updated and the last two hidden; if seven come back, the
// same two are shown again.
void DaysBreathedCard::apply() {
  using namespace VOSSA_FILE;
  const Content c = content(value_);
  title_->setText(qt(c.title));
  count_->setText(qt(c.count));
  // The dots' box is made again only when the range's dot size or spacing differs from its own.
  if (!flow_ || flow_->horizontalSpacing() != c.dotSpacing || (!dots_.empty() && dots_.front()->width() != points(c.dotSize))) {
    // Deleting the box also deletes the dots and the flow layout in it, so the list must be
    // emptied at once and `flow_` replaced below. On the first run the box is null and the delete
    // does nothing.
    delete dotsBox_;
    dots_.clear();
    dotsBox_ = new QWidget(this);
    // The dots are only a picture of what the count already says in words, so readers skip them.
    design::setAccessibilityHidden(dotsBox_);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    dotsBox_->setSizePolicy(policy);
    flow_ = new FlowLayout(c.dotSpacing, rowSpacing, dotsBox_);
    column()->addWidget(dotsBox_);
  }
  for (std::size_t i = 0; i < c.filled.size(); ++i) {
    if (i == dots_.size()) {
      // Dots are appended one at a time, so `i` is never past the end of the list here.
      dots_.push_back(new BreathDot(c.filled[i], c.dotSize, dotsBox_));
      flow_->addWidget(dots_.back());
    }
    // The cast holds because `dots_` receives nothing but `BreathDot` objects.
    static_cast<BreathDot*>(dots_[i])->setFilled(c.filled[i]);
    // Needed for both kinds of dot: one hidden by an earlier, shorter summary, and one just made
    // inside a box that is already visible.
    dots_[i]->show();
  }
  for (std::size_t i = c.filled.size(); i < dots_.size(); ++i) dots_[i]->hide();
  updateGeometry();
}

// ---- Most reached for

struct MostReachedCard::RowParts {
  // Plain pointers to widgets that Qt deletes with the card. The unique pointer around the struct
  // owns only the struct, not the widgets.
  QWidget* row;
  QWidget* globe;  // a GlobeMark
  AppIconImage* icon;
  design::RoleText* name;
  design::RoleText* count;
};

MostReachedCard::Content MostReachedCard::content(const appcore::AppModel& model, const Value& value) {
  const std::vector<domain::InsightsSummary::TargetCount>& items = value.summary.mostReachedFor;
  Content content{.title = VOSSA_FILE::Insights::mostReachedFor(), .rows = {}};
  appcore::AppCatalog& catalog = *model.env().catalog;
  // Takes the targets in the order the summary gives them and cuts the list at `maximumRows`;
  // nothing is sorted here.
  for (std::size_t i = 0; i < std::min(items.size(), maximumRows); ++i) {
    const domain::InsightsSummary::TargetCount& item = items[i];
    std::optional<design::AppIcon> icon;
    // The icon stays empty for a target that is not an app, and `apply` takes the empty icon as
    // the sign to show the globe.
    if (const domain::UnlockTarget::App* app = item.target.asApp()) icon = appIcon(app->app, catalog);
    content.rows.push_back(Row{std::move(icon), model.name(item.target), VOSSA_FILE::Insights::times(item.count)});
  }
  return content;
}

MostReachedCard::MostReachedCard(const appcore::AppModel& model, Value value, QWidget* parent)
    : InsightsCard(0, parent), model_(&model), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  RoleText* title = headline(Insights::mostReachedFor(), this);
  insights::markHeading(title);
  column()->addWidget(title);
  column()->addSpacing(4);
  for (std::size_t i = 0; i < maximumRows; ++i) {
    auto parts = std::make_unique<RowParts>(RowParts{combinedRow(this), nullptr, nullptr, nullptr, nullptr});
    parts->row->setMinimumHeight(points(rowHeight));
    QHBoxLayout* layout = row(parts->row, rowSpacing);
    // Every row gets both marks, as a row may hold an app now and a website after the next
    // refresh. `apply` leaves one of them visible.
    parts->globe = new GlobeMark(parts->row);
    // The icon for an app that is not installed only fills the place until `apply` sets a real
    // one.
    parts->icon = new AppIconImage(design::AppIcon::notInstalled(), iconSide, parts->row);
    parts->name = text(MacTypeRole::body, Palette::textPrimary, RoleText::Wrap::lines, parts->row);
    parts->count = text(MacTypeRole::body, Palette::textSecondary, RoleText::Wrap::single, parts->row);
    layout->addWidget(parts->globe, 0, Qt::AlignVCenter);
    layout->addWidget(parts->icon, 0, Qt::AlignVCenter);
    layout->addWidget(parts->name, 1, Qt::AlignVCenter);
    layout->addWidget(parts->count, 0, Qt::AlignVCenter);
    column()->addWidget(parts->row);
    rows_.push_back(std::move(parts));
    // A divider stands between two rows, so there is one fewer than there are rows.
    if (i + 1 < maximumRows) {
      dividers_.push_back(new design::Hairline(this));
      column()->addWidget(dividers_.back());
    }
  }
  apply();
}

// Defaulted here and not in the header, because destroying the unique pointers needs the complete
// `RowParts`.
MostReachedCard::~MostReachedCard() = default;

void MostReachedCard::set(Value value) {
  value_ = std::move(value);
  apply();
}

std::vector<QWidget*> MostReachedCard::rows() const {
  return VOSSA_FILE::shown(rows_, [](const auto& parts) { return parts->row; });
}

std::vector<QWidget*> MostReachedCard::dividers() const {
  return VOSSA_FILE::shown(dividers_, [](QWidget* divider) { return divider; });
}

void MostReachedCard::apply() {
  using namespace VOSSA_FILE;
  // Everything is worked out anew from the stored value, names and icons included, before a widget
  // is touched.
  const Content c = content(*model_, value_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    RowParts& parts = *rows_[i];
    const bool shown = i < c.rows.size();
    parts.row->setVisible(shown);
    // Divider `i` lies below row `i`, so it shows only when another row follows. With three
    // entries the dividers 0 and 1 show and the one under the last row does not.
    if (i < dividers_.size()) dividers_[i]->setVisible(i + 1 < c.rows.size());
    // A hidden row keeps its old texts; they are overwritten before it is shown with new content.
    if (!shown) continue;
    const Row& entry = c.rows[i];
    parts.globe->setVisible(!entry.icon);
    parts.icon->setVisible(entry.icon.has_value());
    if (entry.icon) parts.icon->set({*entry.icon, iconSide});
    parts.name->setText(qt(entry.name));
    parts.count->setText(qt(entry.count));
  }
  // The number of visible rows may have changed, and the card's height with it.
  updateGeometry();
}

// ---- Moods

struct MoodsCard::RowParts {
  // The order of these fields matters, since the constructor fills the struct by position.
  QWidget* row;
  design::RoleText* label;
  cards::ShareBar* bar;
  design::RoleText* percent;
};

MoodsCard::Content MoodsCard::content(const Value& value) {
  namespace Insights = VOSSA_FILE::Insights;
  Content content{.title = Insights::afterBreath(), .rows = {}, .note = Insights::moodsNote(value.summary.moodCount)};
  // The order of this list is the order on the card. The map from the summary is only looked up,
  // so its own order has no effect.
  const std::array<std::pair<domain::Mood, std::string>, 3> moods{{{domain::Mood::calmer, Insights::calmer()},
                                                                    {domain::Mood::same, Insights::same()},
                                                                    {domain::Mood::restless, Insights::restless()}}};
  for (const auto& [mood, label] : moods) {
    // A mood missing from the summary counts as a share of 0 and still gets its row, which keeps
    // the number of rows at three.
    const auto found = value.summary.moods.find(mood);
    const double share = VOSSA_FILE::heldShare(found == value.summary.moods.end() ? 0.0 : found->second);
    // Each share rounded by itself, halves away from zero: the three need not add up to 100.
    content.rows.push_back(Row{mood, label, share, Insights::percent(std::llround(share * 100))});
  }
  return content;
}

MoodsCard::MoodsCard(Value value, QWidget* parent) : InsightsCard(8, parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  column()->addWidget(headline(Insights::afterBreath(), this));
  // Must match the number of moods in `content`: `apply` goes through `rows_` and reads the
  // content's row at the same index without a check.
  for (int i = 0; i < 3; ++i) {
    auto parts = std::make_unique<RowParts>(RowParts{combinedRow(this), nullptr, nullptr, nullptr});
    QHBoxLayout* layout = row(parts->row, rowSpacing);
    parts->label = text(MacTypeRole::body, Palette::textPrimary, RoleText::Wrap::single, parts->row);
    // One fixed width for the labels makes the three bars start at the same place whatever the
    // words.
    parts->label->setFixedWidth(points(labelWidth));
    parts->bar = new cards::ShareBar(barHeight, Palette::ringProgress, parts->row);
    // Digits of every role's face are of equal width, so the percentages line up as they change.
    parts->percent = text(MacTypeRole::callout, Palette::textSecondary, RoleText::Wrap::single, parts->row);
    auto* percentBox = new QWidget(parts->row);
    // The box reserves room for the number and the stretch pushes the number to its far edge. As
    // long as the text fits, the bar keeps its length when a one-digit percentage grows to three
    // digits.
    percentBox->setMinimumWidth(points(percentWidth));
    QHBoxLayout* percentRow = row(percentBox, 0);
    percentRow->addStretch(1);
    parts->percent->setParent(percentBox);
    percentRow->addWidget(parts->percent, 0, Qt::AlignVCenter);
    layout->addWidget(parts->label, 0, Qt::AlignVCenter);
    layout->addWidget(parts->bar, 1, Qt::AlignVCenter);
    layout->addWidget(percentBox, 0, Qt::AlignVCenter);
    column()->addWidget(parts->row);
    rows_.push_back(std::move(parts));
  }
  note_ = text(MacTypeRole::callout, Palette::textSecondary, RoleText::Wrap::lines, this);
  column()->addWidget(note_);
  apply();
}

// Defaulted where `RowParts` is complete, as its unique pointers need.
MoodsCard::~MoodsCard() = default;

void MoodsCard::set(Value value) {
  value_ = std::move(value);
  apply();
}

void MoodsCard::apply() {
  using namespace VOSSA_FILE;
  const Content c = content(value_);
  // No row is ever hidden on this card, so only texts and shares change.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rows_[i]->label->setText(qt(c.rows[i].label));
    rows_[i]->bar->setShare(c.rows[i].share);
    rows_[i]->percent->setText(qt(c.rows[i].percent));
  }
  note_->setText(qt(c.note));
}

// ---- Also

struct AlsoCard::RowParts {
  QWidget* row;
  design::RoleText* text;
  design::RoleText* count;
};

AlsoCard::Content AlsoCard::content(const Value& value) {
  namespace Insights = VOSSA_FILE::Insights;
  const domain::InsightsSummary& s = value.summary;
  Content content{.title = Insights::alsoTitle(), .rows = {}, .note = Insights::alsoNote()};
  // Keeps a fixed order and leaves out what did not happen. With counts 0, 2 and 1 the content has
  // two rows, emergency exits first and bypassed second, so a widget row is not tied to one kind
  // of event.
  for (const auto& [text, count] : {std::pair{Insights::endedEarly(), s.endedEarly},
                                    std::pair{Insights::emergencyExits(), s.emergencyExits},
                                    std::pair{Insights::bypassed(), s.ultraHardBypassed}})
    if (count > 0) content.rows.push_back(Row{text, Insights::times(count)});
  return content;
}

AlsoCard::AlsoCard(Value value, QWidget* parent) : InsightsCard(8, parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  column()->addWidget(headline(Insights::alsoTitle(), this));
  // Three is the most that `content` can return, so each entry finds a widget row.
  for (int i = 0; i < 3; ++i) {
    auto parts = std::make_unique<RowParts>(RowParts{combinedRow(this), nullptr, nullptr});
    QHBoxLayout* layout = row(parts->row, BaselineRow::gap);
    parts->text = VOSSA_FILE::text(MacTypeRole::body, Palette::textPrimary, RoleText::Wrap::lines, parts->row);
    parts->count = VOSSA_FILE::text(MacTypeRole::body, Palette::textSecondary, RoleText::Wrap::single, parts->row);
    layout->addWidget(parts->text, 1, Qt::AlignVCenter);
    layout->addWidget(parts->count, 0, Qt::AlignVCenter);
    column()->addWidget(parts->row);
    rows_.push_back(std::move(parts));
  }
  RoleText* note = text(MacTypeRole::callout, Palette::textSecondary, RoleText::Wrap::lines, this);
  // The title and the note do not depend on the value, so they are set once here and `apply`
  // leaves them alone.
  note->setText(qt(Insights::alsoNote()));
  column()->addWidget(note);
  apply();
}

AlsoCard::~AlsoCard() = default;

void AlsoCard::set(Value value) {
  value_ = std::move(value);
  apply();
}

// Goes by the widget rows that `apply` last put on view, not by the value, so it is right only
// after `apply` has run.
bool AlsoCard::isEmpty() const { return rows().empty(); }

// An empty card answers zero to all three size questions, so a parent that measures it directly
// gives it no room either. Once a row shows, the base class answers again.
QSize AlsoCard::sizeHint() const { return isEmpty() ? QSize(0, 0) : InsightsCard::sizeHint(); }
QSize AlsoCard::minimumSizeHint() const { return isEmpty() ? QSize(0, 0) : InsightsCard::minimumSizeHint(); }
int AlsoCard::heightForWidth(int width) const { return isEmpty() ? 0 : InsightsCard::heightForWidth(width); }

std::vector<QWidget*> AlsoCard::rows() const {
  return VOSSA_FILE::shown(rows_, [](const auto& parts) { return parts->row; });
}

// Fills and shows the rows first, then decides on the card itself. A card without a parent is not
// shown outright, because `show` would open it as a window of its own.
void AlsoCard::apply() {
  using namespace VOSSA_FILE;
  const Content c = content(value_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const bool shown = i < c.rows.size();
    // Rows fill from the top, so the visible ones stand together without a gap.
    rows_[i]->row->setVisible(shown);
    if (!shown) continue;
    rows_[i]->text->setText(qt(c.rows[i].text));
    rows_[i]->count->setText(qt(c.rows[i].count));
  }
  // With nothing to tell the card is not there at all: no surface (its companion follows it) and
  // no room in its parent's layout. A card not placed yet is left to show with its parent.
  if (c.rows.empty())
    hide();
  else if (parentWidget())
    show();
  else
    setAttribute(Qt::WA_WState_ExplicitShowHide, false);
  // The size hints may just have switched between zero and the full size, so the layout has to ask
  // again.
  updateGeometry();
}

}  // namespace vossa::features
